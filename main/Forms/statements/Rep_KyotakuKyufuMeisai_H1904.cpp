/*
 * Binds the shared statement report to the H1904 profile; the destructor clears the global pointer
 * only when it still names this instance.
 */
#include "Rep_KyotakuKyufuMeisai_H1904.h"

TRepKyotakuKyufuMeisai_H1904* RepKyotakuKyufuMeisai_H1904 = nullptr;

TRepKyotakuKyufuMeisai_H1904::TRepKyotakuKyufuMeisai_H1904(QWidget* owner)
    : TRepKyotakuKyufuMeisai(UnitKyufuMeisai::GetMeisaiProfile(UnitKyufuMeisai::TMeisaiRevision::H1904), owner)
{
}

TRepKyotakuKyufuMeisai_H1904::~TRepKyotakuKyufuMeisai_H1904()
{
    if (RepKyotakuKyufuMeisai_H1904 == this)
        RepKyotakuKyufuMeisai_H1904 = nullptr;
}
