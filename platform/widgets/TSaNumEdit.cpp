#include "TSaNumEdit.h"

#include <QRegularExpressionValidator>

TSaNumEdit::TSaNumEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateValidator();
}

void TSaNumEdit::setDigits(int digits)
{
    digits_ = digits < 1 ? 1 : digits;
    updateValidator();
}

void TSaNumEdit::setAllowMinus(bool allow)
{
    allowMinus_ = allow;
    updateValidator();
}

void TSaNumEdit::updateValidator()
{
    const QString pattern = (allowMinus_ ? QStringLiteral("-?") : QString())
                            + QStringLiteral("[0-9]{0,%1}").arg(digits_);
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    setMaxLength(digits_ + (allowMinus_ ? 1 : 0));
}

bool TSaNumEdit::hasValue() const
{
    bool ok = false;
    text().toInt(&ok);
    return ok;
}

int TSaNumEdit::value() const
{
    bool ok = false;
    const int v = text().toInt(&ok);
    return ok ? v : 0;
}

void TSaNumEdit::setValue(int v)
{
    setText(QString::number(v));
}
