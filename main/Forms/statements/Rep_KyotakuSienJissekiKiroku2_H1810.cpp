/*
 * Runs the shared family report on the TKirokuRevision::H1810 profile, chosen at construction.
 */
#include "Rep_KyotakuSienJissekiKiroku2_H1810.h"

TRepKyotakuSienJissekiKiroku2_H1810* RepKyotakuSienJissekiKiroku2_H1810 = nullptr;

TRepKyotakuSienJissekiKiroku2_H1810::TRepKyotakuSienJissekiKiroku2_H1810(QWidget* owner)
    : TRepKyotakuSienJissekiKiroku(UnitJissekiKiroku::GetKirokuProfile(UnitJissekiKiroku::TKirokuRevision::H1810), owner)
{
}

TRepKyotakuSienJissekiKiroku2_H1810::~TRepKyotakuSienJissekiKiroku2_H1810()
{
    // The comparison keeps the pointer when it names a different, still living instance.
    if (RepKyotakuSienJissekiKiroku2_H1810 == this)
        RepKyotakuSienJissekiKiroku2_H1810 = nullptr;
}
