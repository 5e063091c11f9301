/*
 * Runs the shared family report on the TKirokuRevision::H2404 profile, chosen at construction.
 */
#include "Rep_KyotakuSienJissekiKiroku2_H2404.h"

TRepKyotakuSienJissekiKiroku2_H2404* RepKyotakuSienJissekiKiroku2_H2404 = nullptr;

TRepKyotakuSienJissekiKiroku2_H2404::TRepKyotakuSienJissekiKiroku2_H2404(QWidget* owner)
    : TRepKyotakuSienJissekiKiroku(UnitJissekiKiroku::GetKirokuProfile(UnitJissekiKiroku::TKirokuRevision::H2404), owner)
{
}

TRepKyotakuSienJissekiKiroku2_H2404::~TRepKyotakuSienJissekiKiroku2_H2404()
{
    // Clearing avoids a dangling global; the comparison spares a pointer to another instance.
    if (RepKyotakuSienJissekiKiroku2_H2404 == this)
        RepKyotakuSienJissekiKiroku2_H2404 = nullptr;
}
