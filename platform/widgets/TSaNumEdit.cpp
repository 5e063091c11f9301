#include "TSaNumEdit.h"

#include <QFocusEvent>
#include <QValidator>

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

namespace {

// What may be typed into a numeric field: an optional minus, at most `digits` integer digits
// (with thousands separators between them where the field groups), and with decimals a point
// and at most that many decimal digits. The separators are not digits: a grouped field of six
// digits takes "123,456" and refuses a seventh digit however it is typed, so the text it
// shows once formatted is always the number it holds.
class TSaNumValidator : public QValidator {
public:
    TSaNumValidator(int digits, int decimals, bool allowMinus, bool grouping, QObject* parent)
        : QValidator(parent), digits_(digits), decimals_(decimals), allowMinus_(allowMinus), grouping_(grouping)
    {
    }

    State validate(QString& input, int&) const override
    {
        int i = 0;
        const int n = int(input.size());
        if (allowMinus_ && i < n && input[i] == QLatin1Char('-')) ++i;
        int whole = 0, separators = 0;
        for (; i < n; ++i) {
            const QChar c = input[i];
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                if (++whole > digits_) return Invalid;
            } else if (grouping_ && c == QLatin1Char(',')) {
                // No more separators than the longest number has groups.
                if (++separators > (digits_ - 1) / 3) return Invalid;
            } else {
                break;
            }
        }
        if (i < n && decimals_ > 0 && input[i] == QLatin1Char('.')) {
            int fraction = 0;
            for (++i; i < n; ++i) {
                const QChar c = input[i];
                if (c < QLatin1Char('0') || c > QLatin1Char('9') || ++fraction > decimals_) return Invalid;
            }
        }
        return i == n ? Acceptable : Invalid;
    }

private:
    int digits_, decimals_;
    bool allowMinus_, grouping_;
};

} // namespace

void TSaNumEdit::updateValidator()
{
    // The validator alone bounds what is typed, by digits rather than characters. No length is
    // set: a length would cut the text when it is formatted or set, and a cut text shows (and
    // gives) another number.
    if (auto* old = validator(); old && old->parent() == this) {
        setValidator(nullptr);
        delete old;
    }
    setValidator(new TSaNumValidator(digits_, decimals_, allowMinus_, grouping_, this));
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
