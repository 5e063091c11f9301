/*
 * Passes the H1804 revision to the base report, which picks captions and values by it.
 */
#include "Rep_MasRiyousya_H1804.h"

TRepMasRiyousya_H1804* RepMasRiyousya_H1804 = nullptr;

TRepMasRiyousya_H1804::TRepMasRiyousya_H1804(QWidget* owner)
    : TRepMasRiyousya(owner, nb::recipients::LedgerRevision::H1804)
{
}

TRepMasRiyousya_H1804::~TRepMasRiyousya_H1804()
{
    if (RepMasRiyousya_H1804 == this) RepMasRiyousya_H1804 = nullptr;
}
