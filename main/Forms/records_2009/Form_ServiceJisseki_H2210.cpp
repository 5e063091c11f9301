/*
 * Runs the record-form frame with the H2210 profile and tracks the open form in a global.
 */
#include "Form_ServiceJisseki_H2210.h"

TFormServiceJisseki_H2210* FormServiceJisseki_H2210 = nullptr;

TFormServiceJisseki_H2210::TFormServiceJisseki_H2210(QWidget* owner)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileH2210(), nullptr)
{
    setObjectName(QStringLiteral("FormServiceJisseki_H2210"));
    FormServiceJisseki_H2210 = this;
    // The form has no Qt parent, so its owner's destruction deletes it here.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TFormServiceJisseki_H2210::~TFormServiceJisseki_H2210()
{
    if (FormServiceJisseki_H2210 == this)
        FormServiceJisseki_H2210 = nullptr;
}
