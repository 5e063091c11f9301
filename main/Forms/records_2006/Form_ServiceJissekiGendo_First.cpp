/*
 * Reuses the 2007-04 cap-day dialog under its own object name, moving the instance from that
 * dialog's global to this namespace's.
 */
#include "Form_ServiceJissekiGendo_First.h"

namespace nb::records_first {

TFormServiceJissekiGendo* FormServiceJissekiGendo = nullptr;

TFormServiceJissekiGendo::TFormServiceJissekiGendo(TGendoHost& host, QWidget* owner)
    : TFormServiceJissekiGendo_H1904(host, owner)
{
    setObjectName(QStringLiteral("FormServiceJissekiGendo"));
    // One dialog at a time: the 2007-04 global belongs to the 2007-04 form.
    if (FormServiceJissekiGendo_H1904 == this)
        FormServiceJissekiGendo_H1904 = nullptr;
    FormServiceJissekiGendo = this;
    boldConsequence();
}

TFormServiceJissekiGendo::~TFormServiceJissekiGendo()
{
    // An older instance destroyed late must not empty the global once a newer one holds it.
    if (FormServiceJissekiGendo == this)
        FormServiceJissekiGendo = nullptr;
}

} // namespace nb::records_first
