/*
 * Runs the shared invoice layout with the First profile and keeps the global pointer from
 * dangling.
 */
#include "Rep_RiyousyaSeikyu.h"

TRepRiyousyaSeikyu* RepRiyousyaSeikyu = nullptr;

TRepRiyousyaSeikyu::TRepRiyousyaSeikyu(QWidget* parent)
    : TRepRiyousyaSeikyuBase(nb::billing::TSeikyuRevision::First, parent)
{
}

TRepRiyousyaSeikyu::~TRepRiyousyaSeikyu()
{
    if (RepRiyousyaSeikyu == this)
        RepRiyousyaSeikyu = nullptr;
}
