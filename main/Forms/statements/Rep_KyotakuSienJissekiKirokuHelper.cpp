/*
 * Runs the shared family report on the TKirokuRevision::Helper profile, chosen at construction.
 */
#include "Rep_KyotakuSienJissekiKirokuHelper.h"

TRepKyotakuSienJissekiKirokuHelper* RepKyotakuSienJissekiKirokuHelper = nullptr;

TRepKyotakuSienJissekiKirokuHelper::TRepKyotakuSienJissekiKirokuHelper(QWidget* owner)
    : TRepKyotakuSienJissekiKiroku(UnitJissekiKiroku::GetKirokuProfile(UnitJissekiKiroku::TKirokuRevision::Helper), owner)
{
}

TRepKyotakuSienJissekiKirokuHelper::~TRepKyotakuSienJissekiKirokuHelper()
{
    // Reset the global if it names this object, and leave it for any other instance.
    if (RepKyotakuSienJissekiKirokuHelper == this)
        RepKyotakuSienJissekiKirokuHelper = nullptr;
}
