/*
 * Reuses the 2007-04 cap-day dialog for the 2006-04 form, moving the instance from the base
 * class's global to its own.
 */
#include "Form_ServiceJissekiGendo_H1804.h"

TFormServiceJissekiGendo_H1804* FormServiceJissekiGendo_H1804 = nullptr;

TFormServiceJissekiGendo_H1804::TFormServiceJissekiGendo_H1804(TGendoHost& host, QWidget* owner)
    : TFormServiceJissekiGendo_H1904(host, owner)
{
    setObjectName(QStringLiteral("FormServiceJissekiGendo_H1804"));
    // One dialog at a time: the 2007-04 global belongs to the 2007-04 form.
    if (FormServiceJissekiGendo_H1904 == this)
        FormServiceJissekiGendo_H1904 = nullptr;
    FormServiceJissekiGendo_H1804 = this;
    boldConsequence();
}

TFormServiceJissekiGendo_H1804::~TFormServiceJissekiGendo_H1804()
{
    // Cleared just for the registered instance, so destroying another one leaves the pointer
    // alone.
    if (FormServiceJissekiGendo_H1804 == this)
        FormServiceJissekiGendo_H1804 = nullptr;
}
