/*
 * Binds the shared statement report to the H1810 profile; the destructor clears the global pointer
 * only when it still names this instance.
 */
#include "Rep_KyotakuKyufuMeisai_H1810.h"

TRepKyotakuKyufuMeisai_H1810* RepKyotakuKyufuMeisai_H1810 = nullptr;

TRepKyotakuKyufuMeisai_H1810::TRepKyotakuKyufuMeisai_H1810(QWidget* owner)
    : TRepKyotakuKyufuMeisai(UnitKyufuMeisai::GetMeisaiProfile(UnitKyufuMeisai::TMeisaiRevision::H1810), owner)
{
}

TRepKyotakuKyufuMeisai_H1810::~TRepKyotakuKyufuMeisai_H1810()
{
    if (RepKyotakuKyufuMeisai_H1810 == this)
        RepKyotakuKyufuMeisai_H1810 = nullptr;
}
