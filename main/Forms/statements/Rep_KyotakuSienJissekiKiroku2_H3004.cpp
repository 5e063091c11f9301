/*
 * Runs the shared family report on the TKirokuRevision::H3004 profile, chosen at construction.
 */
#include "Rep_KyotakuSienJissekiKiroku2_H3004.h"

TRepKyotakuSienJissekiKiroku2_H3004* RepKyotakuSienJissekiKiroku2_H3004 = nullptr;

TRepKyotakuSienJissekiKiroku2_H3004::TRepKyotakuSienJissekiKiroku2_H3004(QWidget* owner)
    : TRepKyotakuSienJissekiKiroku(UnitJissekiKiroku::GetKirokuProfile(UnitJissekiKiroku::TKirokuRevision::H3004), owner)
{
}

TRepKyotakuSienJissekiKiroku2_H3004::~TRepKyotakuSienJissekiKiroku2_H3004()
{
    // The global must not outlast its object, nor be reset by a different one.
    if (RepKyotakuSienJissekiKiroku2_H3004 == this)
        RepKyotakuSienJissekiKiroku2_H3004 = nullptr;
}
