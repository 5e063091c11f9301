/*
 * Runs the shared family report on the TKirokuRevision::H1804 profile, chosen at construction.
 */
#include "Rep_KyotakuSienJissekiKiroku2_H1804.h"

TRepKyotakuSienJissekiKiroku2_H1804* RepKyotakuSienJissekiKiroku2_H1804 = nullptr;

TRepKyotakuSienJissekiKiroku2_H1804::TRepKyotakuSienJissekiKiroku2_H1804(QWidget* owner)
    : TRepKyotakuSienJissekiKiroku(UnitJissekiKiroku::GetKirokuProfile(UnitJissekiKiroku::TKirokuRevision::H1804), owner)
{
}

TRepKyotakuSienJissekiKiroku2_H1804::~TRepKyotakuSienJissekiKiroku2_H1804()
{
    // Without the comparison, deleting one instance would drop the pointer to another.
    if (RepKyotakuSienJissekiKiroku2_H1804 == this)
        RepKyotakuSienJissekiKiroku2_H1804 = nullptr;
}
