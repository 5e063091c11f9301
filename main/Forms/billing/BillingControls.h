#pragma once
// Controls the billing dialogs build alike: a month or year field that takes digits only, and a
// styled button placed at its rectangle.
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"

#include <QRect>
#include <QString>
#include <QWidget>

namespace nb::billingforms {

inline TSaNumEdit* numField(QWidget* parent, const char* name, int digits)
{
    auto* e = new TSaNumEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDigits(digits);
    e->setAllowMinus(false);
    e->setGrouping(false);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    return e;
}

inline TStyledButton* button(QWidget* parent, const char* name, const QString& caption, QRect r)
{
    auto* b = new TStyledButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    return b;
}

} // namespace nb::billingforms
