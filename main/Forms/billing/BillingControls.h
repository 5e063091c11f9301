#pragma once
// Controls the billing dialogs build alike: a month or year field that takes digits only, a
// styled button placed at its rectangle, and the year and month read from the two fields.
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"

#include <QDate>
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

// The year and month of the fields; false when they do not name a month.
inline bool readFields(const TSaNumEdit* yearEdit, const TSaNumEdit* monthEdit, int& year, int& month)
{
    bool okY = false, okM = false;
    month = monthEdit->text().trimmed().toInt(&okM);
    year = yearEdit->text().trimmed().toInt(&okY);
    return okY && okM && year > 0 && QDate(year, month, 1).isValid();
}

} // namespace nb::billingforms
