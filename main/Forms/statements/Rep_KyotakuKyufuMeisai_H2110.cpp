/*
 * Binds the shared statement report to the H2110 profile; the destructor clears the global pointer
 * only when it still names this instance.
 */
#include "Rep_KyotakuKyufuMeisai_H2110.h"

TRepKyotakuKyufuMeisai_H2110* RepKyotakuKyufuMeisai_H2110 = nullptr;

TRepKyotakuKyufuMeisai_H2110::TRepKyotakuKyufuMeisai_H2110(QWidget* owner)
    : TRepKyotakuKyufuMeisai(UnitKyufuMeisai::GetMeisaiProfile(UnitKyufuMeisai::TMeisaiRevision::H2110), owner)
{
}

TRepKyotakuKyufuMeisai_H2110::~TRepKyotakuKyufuMeisai_H2110()
{
    if (RepKyotakuKyufuMeisai_H2110 == this)
        RepKyotakuKyufuMeisai_H2110 = nullptr;
}
