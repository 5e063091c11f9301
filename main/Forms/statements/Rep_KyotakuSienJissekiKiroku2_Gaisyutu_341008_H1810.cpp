/*
 * Runs the shared family report on the Gaisyutu341008 profile, which the constructor hands to the
 * base class.
 */
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810.h"

TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810* RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810 = nullptr;

TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810::TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810(QWidget* owner)
    : TRepKyotakuSienJissekiKiroku(UnitJissekiKiroku::GetKirokuProfile(UnitJissekiKiroku::TKirokuRevision::Gaisyutu341008), owner)
{
}

TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810::~TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810()
{
    // The pointer is cleared just when it names this object, so deleting another instance leaves
    // it usable.
    if (RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810 == this)
        RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810 = nullptr;
}
