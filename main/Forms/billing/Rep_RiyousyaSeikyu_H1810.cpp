/*
 * Runs the shared invoice layout with the H1810 profile; on destruction it resets the global
 * pointer only if that is its own.
 */
#include "Rep_RiyousyaSeikyu_H1810.h"

TRepRiyousyaSeikyu_H1810* RepRiyousyaSeikyu_H1810 = nullptr;

TRepRiyousyaSeikyu_H1810::TRepRiyousyaSeikyu_H1810(QWidget* parent)
    : TRepRiyousyaSeikyuBase(nb::billing::TSeikyuRevision::H1810, parent)
{
}

TRepRiyousyaSeikyu_H1810::~TRepRiyousyaSeikyu_H1810()
{
    if (RepRiyousyaSeikyu_H1810 == this)
        RepRiyousyaSeikyu_H1810 = nullptr;
}
