/*
 * Binds the shared statement report to the R0304 profile; the destructor clears the global pointer
 * only when it still names this instance.
 */
#include "Rep_KyotakuKyufuMeisai_R0304.h"

TRepKyotakuKyufuMeisai_R0304* RepKyotakuKyufuMeisai_R0304 = nullptr;

TRepKyotakuKyufuMeisai_R0304::TRepKyotakuKyufuMeisai_R0304(QWidget* owner)
    : TRepKyotakuKyufuMeisai(UnitKyufuMeisai::GetMeisaiProfile(UnitKyufuMeisai::TMeisaiRevision::R0304), owner)
{
}

TRepKyotakuKyufuMeisai_R0304::~TRepKyotakuKyufuMeisai_R0304()
{
    if (RepKyotakuKyufuMeisai_R0304 == this)
        RepKyotakuKyufuMeisai_R0304 = nullptr;
}
