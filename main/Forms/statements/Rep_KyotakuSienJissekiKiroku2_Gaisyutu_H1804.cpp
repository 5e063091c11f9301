/*
 * Runs the shared family report on the GaisyutuH1804 profile; the base class does the layout and
 * filling.
 */
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_H1804.h"

TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804* RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804 = nullptr;

TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804::TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804(QWidget* owner)
    : TRepKyotakuSienJissekiKiroku(UnitJissekiKiroku::GetKirokuProfile(UnitJissekiKiroku::TKirokuRevision::GaisyutuH1804), owner)
{
}

TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804::~TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804()
{
    // An instance the global does not name must not reset it on destruction.
    if (RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804 == this)
        RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804 = nullptr;
}
