/*
 * Runs the shared family report on the TKirokuRevision::First profile.
 */
#include "Rep_KyotakuSienJissekiKiroku2.h"

TRepKyotakuSienJissekiKiroku2* RepKyotakuSienJissekiKiroku2 = nullptr;

TRepKyotakuSienJissekiKiroku2::TRepKyotakuSienJissekiKiroku2(QWidget* owner)
    : TRepKyotakuSienJissekiKiroku(UnitJissekiKiroku::GetKirokuProfile(UnitJissekiKiroku::TKirokuRevision::First), owner)
{
}

TRepKyotakuSienJissekiKiroku2::~TRepKyotakuSienJissekiKiroku2()
{
    // Destroying a second instance must leave a pointer to another one alone.
    if (RepKyotakuSienJissekiKiroku2 == this)
        RepKyotakuSienJissekiKiroku2 = nullptr;
}
