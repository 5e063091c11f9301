/*
 * Reuses the 2007-04 cap-day dialog for the 2006-10 form, moving the instance from the base
 * class's global to its own.
 */
#include "Form_ServiceJissekiGendo_H1810.h"

TFormServiceJissekiGendo_H1810* FormServiceJissekiGendo_H1810 = nullptr;

TFormServiceJissekiGendo_H1810::TFormServiceJissekiGendo_H1810(TGendoHost& host, QWidget* owner)
    : TFormServiceJissekiGendo_H1904(host, owner)
{
    setObjectName(QStringLiteral("FormServiceJissekiGendo_H1810"));
    // One dialog at a time: the 2007-04 global belongs to the 2007-04 form.
    if (FormServiceJissekiGendo_H1904 == this)
        FormServiceJissekiGendo_H1904 = nullptr;
    FormServiceJissekiGendo_H1810 = this;
    boldConsequence();
}

TFormServiceJissekiGendo_H1810::~TFormServiceJissekiGendo_H1810()
{
    // The comparison matters when a second instance has replaced this one in the global.
    if (FormServiceJissekiGendo_H1810 == this)
        FormServiceJissekiGendo_H1810 = nullptr;
}
