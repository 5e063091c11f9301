/*
 * Binds the shared statement report to the H2404 profile; the destructor clears the global pointer
 * only when it still names this instance.
 */
#include "Rep_KyotakuKyufuMeisai_H2404.h"

TRepKyotakuKyufuMeisai_H2404* RepKyotakuKyufuMeisai_H2404 = nullptr;

TRepKyotakuKyufuMeisai_H2404::TRepKyotakuKyufuMeisai_H2404(QWidget* owner)
    : TRepKyotakuKyufuMeisai(UnitKyufuMeisai::GetMeisaiProfile(UnitKyufuMeisai::TMeisaiRevision::H2404), owner)
{
}

TRepKyotakuKyufuMeisai_H2404::~TRepKyotakuKyufuMeisai_H2404()
{
    if (RepKyotakuKyufuMeisai_H2404 == this)
        RepKyotakuKyufuMeisai_H2404 = nullptr;
}
