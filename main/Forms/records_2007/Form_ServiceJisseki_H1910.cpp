/*
 * Runs the record-form frame with the 2007-10 profile and tracks the open form in a global.
 */
#include "Form_ServiceJisseki_H1910.h"

TFormServiceJisseki_H1910* FormServiceJisseki_H1910 = nullptr;

TFormServiceJisseki_H1910::TFormServiceJisseki_H1910(QWidget* owner)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileH1910(), nullptr)
{
    setObjectName(QStringLiteral("FormServiceJisseki_H1910"));
    FormServiceJisseki_H1910 = this;
    // The frame has no parent, so this deletes the form after its owner.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TFormServiceJisseki_H1910::~TFormServiceJisseki_H1910()
{
    if (FormServiceJisseki_H1910 == this)
        FormServiceJisseki_H1910 = nullptr;
}
