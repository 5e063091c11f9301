/*
 * Runs the record-form frame with the H2110 profile and tracks the open form in a global.
 */
#include "Form_ServiceJisseki_H2110.h"

TFormServiceJisseki_H2110* FormServiceJisseki_H2110 = nullptr;

TFormServiceJisseki_H2110::TFormServiceJisseki_H2110(QWidget* owner)
    : TFormServiceJissekiFrame(nb::records::RecordFormProfileH2110(), nullptr)
{
    setObjectName(QStringLiteral("FormServiceJisseki_H2110"));
    FormServiceJisseki_H2110 = this;
    // Replaces parent ownership, as the frame is built with a null parent.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

TFormServiceJisseki_H2110::~TFormServiceJisseki_H2110()
{
    if (FormServiceJisseki_H2110 == this)
        FormServiceJisseki_H2110 = nullptr;
}
