/*
 * Sets up the shared statement report with the H1804 profile and clears the global pointer when
 * the report it names is destroyed.
 */
#include "Rep_KyotakuSienMeisai2_H1804.h"

TRepKyotakuSienMeisai2_H1804* RepKyotakuSienMeisai2_H1804 = nullptr;

TRepKyotakuSienMeisai2_H1804::TRepKyotakuSienMeisai2_H1804(QWidget* owner)
    : TRepKyotakuSienMeisai(UnitSienMeisai::GetSienProfile(UnitSienMeisai::TSienRevision::H1804), owner)
{
}

TRepKyotakuSienMeisai2_H1804::~TRepKyotakuSienMeisai2_H1804()
{
    if (RepKyotakuSienMeisai2_H1804 == this)
        RepKyotakuSienMeisai2_H1804 = nullptr;
}
