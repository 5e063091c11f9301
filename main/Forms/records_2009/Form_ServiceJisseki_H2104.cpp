/*
 * Runs the record-form frame with the H2104 profile and tracks the open form in a global.
 */
#include "Form_ServiceJisseki_H2104.h"

TFormServiceJisseki_H2104* FormServiceJisseki_H2104 = nullptr;

TFormServiceJisseki_H2104::TFormServiceJisseki_H2104(QWidget* owner)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileH2104(), nullptr)
{
    setObjectName(QStringLiteral("FormServiceJisseki_H2104"));
    FormServiceJisseki_H2104 = this;
    // With no parent given to the frame, the owner's destruction is followed here.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TFormServiceJisseki_H2104::~TFormServiceJisseki_H2104()
{
    if (FormServiceJisseki_H2104 == this)
        FormServiceJisseki_H2104 = nullptr;
}
