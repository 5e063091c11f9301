/*
 * Runs the shared invoice layout with the H1804 profile and clears the global pointer if it names
 * this form.
 */
#include "Rep_RiyousyaSeikyu_H1804.h"

TRepRiyousyaSeikyu_H1804* RepRiyousyaSeikyu_H1804 = nullptr;

TRepRiyousyaSeikyu_H1804::TRepRiyousyaSeikyu_H1804(QWidget* parent)
    : TRepRiyousyaSeikyuBase(nb::billing::TSeikyuRevision::H1804, parent)
{
}

TRepRiyousyaSeikyu_H1804::~TRepRiyousyaSeikyu_H1804()
{
    if (RepRiyousyaSeikyu_H1804 == this)
        RepRiyousyaSeikyu_H1804 = nullptr;
}
