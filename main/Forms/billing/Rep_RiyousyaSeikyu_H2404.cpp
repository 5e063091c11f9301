/*
 * Runs the shared invoice layout with the H2404 profile; its destructor leaves the global pointer
 * alone when another instance holds it.
 */
#include "Rep_RiyousyaSeikyu_H2404.h"

TRepRiyousyaSeikyu_H2404* RepRiyousyaSeikyu_H2404 = nullptr;

TRepRiyousyaSeikyu_H2404::TRepRiyousyaSeikyu_H2404(QWidget* parent)
    : TRepRiyousyaSeikyuBase(nb::billing::TSeikyuRevision::H2404, parent)
{
}

TRepRiyousyaSeikyu_H2404::~TRepRiyousyaSeikyu_H2404()
{
    if (RepRiyousyaSeikyu_H2404 == this)
        RepRiyousyaSeikyu_H2404 = nullptr;
}
