#include "TSaNumEdit.h"

#include <QFocusEvent>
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

void TSaNumEdit::setDecimals(int decimals)
{
    decimals_ = qBound(0, decimals, 9);
    updateValidator();
}

void TSaNumEdit::setGrouping(bool on)
{
    grouping_ = on;
    updateValidator();
}

void TSaNumEdit::updateValidator()
{
    QString pattern = allowMinus_ ? QStringLiteral("-?") : QString();
    pattern += grouping_ ? QStringLiteral("[0-9,]{0,%1}").arg(digits_ + (digits_ - 1) / 3)
                         : QStringLiteral("[0-9]{0,%1}").arg(digits_);
    if (decimals_ > 0) pattern += QStringLiteral("(\\.[0-9]{0,%1})?").arg(decimals_);
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    int len = digits_ + (allowMinus_ ? 1 : 0) + (decimals_ > 0 ? decimals_ + 1 : 0);
    if (grouping_) len += (digits_ - 1) / 3;
    setMaxLength(len);
}

std::optional<qint64> TSaNumEdit::parseUnits(const QString& text, int decimals, bool allowMinus)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    bool negative = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        if (negative && !allowMinus) return std::nullopt;
        i = 1;
    }
    qint64 whole = 0;
    int intDigits = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++intDigits) {
        if (intDigits >= 17) return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - '0');
    }
    qint64 frac = 0;
    int fracDigits = 0;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++fracDigits) {
            if (fracDigits >= decimals) return std::nullopt;
            frac = frac * 10 + (t[i].unicode() - '0');
        }
        if (decimals == 0) return std::nullopt;
    }
    if (i != t.size() || intDigits + fracDigits == 0) return std::nullopt;
    for (int k = fracDigits; k < decimals; ++k) frac *= 10;
    qint64 scale = 1;
    for (int k = 0; k < decimals; ++k) scale *= 10;
    const qint64 v = whole * scale + frac;
    return negative ? -v : v;
}

QString TSaNumEdit::formatUnits(qint64 units, int decimals, bool grouping)
{
    const bool negative = units < 0;
    quint64 u = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    quint64 scale = 1;
    for (int k = 0; k < decimals; ++k) scale *= 10;
    QString whole = QString::number(u / scale);
    if (grouping)
        for (int pos = whole.size() - 3; pos > 0; pos -= 3) whole.insert(pos, QLatin1Char(','));
    QString out = (negative ? QStringLiteral("-") : QString()) + whole;
    if (decimals > 0)
        out += QLatin1Char('.') + QStringLiteral("%1").arg(u % scale, decimals, 10, QLatin1Char('0'));
    return out;
}

std::optional<qint64> TSaNumEdit::unitValue() const
{
    return parseUnits(text(), decimals_, allowMinus_);
}

void TSaNumEdit::setUnitValue(qint64 units)
{
    setText(formatUnits(units, decimals_, grouping_));
}

bool TSaNumEdit::hasValue() const
{
    return unitValue().has_value();
}

int TSaNumEdit::value() const
{
    const auto v = unitValue();
    if (!v || *v > INT_MAX || *v < INT_MIN) return 0;
    return int(*v);
}

void TSaNumEdit::normalize()
{
    if (const auto v = unitValue()) {
        const QString t = formatUnits(*v, decimals_, grouping_);
        if (t != text()) setText(t);
    }
}

void TSaNumEdit::focusOutEvent(QFocusEvent* e)
{
    if (formatOnLeave_ && !isReadOnly()) normalize();
    QLineEdit::focusOutEvent(e);
}
