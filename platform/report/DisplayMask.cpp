/*
 * Formats an exact decimal by a mask using integer arithmetic alone, so no floating-point error
 * can reach the printed digits. formatMask cuts the mask into sections, parses the one for the
 * value's sign, rounds the magnitude to that section's decimals and renders the digits between the
 * section's prefix and suffix. The sign is kept apart from the digits: it shows through the
 * negative section or a leading '-'.
 */
#include "platform/report/DisplayMask.h"

#include <QStringList>

namespace nb::report {
namespace {

// The mask "#,##0.0#" gives minInt 1, minDec 1, maxDec 2 and thousands true.
struct Section {
    QString prefix, suffix;
    int minInt = 0;       // '0' placeholders in the integer part (from the first '0')
    int minDec = 0;       // decimals always shown
    int maxDec = 0;       // decimals shown at most
    bool thousands = false;
    bool hasDigits = false;
};

// Splits at ';' outside quotes.
QStringList splitSections(const QString& mask)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            // The quotes stay in the section, because parseSection needs them to tell literal text
            // from placeholders.
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

Section parseSection(const QString& s)
{
    Section sec;
    bool seenPoint = false;
    bool seenZeroInt = false;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (sec.hasDigits ? sec.suffix : sec.prefix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            sec.hasDigits = true;
            if (seenPoint) {
                ++sec.maxDec;
                // A '0' also forces the decimals before it: ".#0" always shows two.
                if (c == QLatin1Char('0'))
                    sec.minDec = sec.maxDec;
            } else if (c == QLatin1Char('0') || seenZeroInt) {
                // Once a '0' was seen, each later '#' counts as a forced digit too, so "0##" pads
                // to three digits.
                seenZeroInt = true;
                ++sec.minInt;
            }
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            sec.hasDigits = true;
        } else if (c == QLatin1Char(',') && !seenPoint) {
            sec.thousands = true;
        } else {
            (sec.hasDigits ? sec.suffix : sec.prefix) += c;
        }
    }
    return sec;
}

std::uint64_t pow10u(int n)
{
    std::uint64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// |mantissa| / 10^scale rounded half away from zero to `decimals` places, as an integer
// count of 10^-decimals.
std::uint64_t roundTo(std::int64_t mantissa, int scale, int decimals)
{
    // Adding 1 before negating keeps the smallest 64-bit value from overflowing; its magnitude
    // fits only the unsigned type.
    std::uint64_t a = mantissa < 0 ? std::uint64_t(-(mantissa + 1)) + 1 : std::uint64_t(mantissa);
    if (scale > decimals) {
        const std::uint64_t d = pow10u(scale - decimals);
        // 1235 with scale 2 at one decimal: d is 10, the quotient 123, the remainder 5 rounds up,
        // giving 124, which is 12.4.
        return a / d + ((a % d) * 2 >= d ? 1 : 0);
    }
    return a * pow10u(decimals - scale);
}

// `scaled` must count units of 10^-maxDec of this same section: 1234567 with maxDec 2 splits into
// 12345 and 67.
QString render(const Section& sec, std::uint64_t scaled)
{
    const std::uint64_t unit = pow10u(sec.maxDec);
    const std::uint64_t intPart = scaled / unit;
    std::uint64_t frac = scaled % unit;

    // Zero starts as no digits, so only minInt makes a 0 appear; "#,###" prints nothing for zero.
    QString digits = intPart == 0 ? QString() : QString::number(intPart);
    while (digits.size() < sec.minInt)
        digits.prepend(QLatin1Char('0'));
    if (sec.thousands && digits.size() > 3) {
        QString grouped;
        const qsizetype n = digits.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A comma goes before each digit that has a multiple of three digits from itself to
            // the end: 12345 becomes 12,345.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += QLatin1Char(',');
            grouped += digits.at(i);
        }
        digits = grouped;
    }
    QString fracText;
    if (sec.maxDec > 0) {
        // Padding restores leading zeros lost in the number: a fraction of 5 with maxDec 2 is
        // "05".
        fracText = QString::number(frac).rightJustified(sec.maxDec, QLatin1Char('0'));
        while (fracText.size() > sec.minDec && fracText.endsWith(QLatin1Char('0')))
            fracText.chop(1);
    }
    QString out = digits;
    if (!fracText.isEmpty())
        out += QLatin1Char('.') + fracText;
    return out;
}

} // namespace

QString formatMask(const QString& mask, std::int64_t mantissa, int scale)
{
    if (scale < 0)
        scale = 0;
    if (mask.isEmpty()) {
        // No mask: the plain decimal value.
        const std::uint64_t a = roundTo(mantissa, scale, scale);
        Section plain;
        plain.minInt = 1;
        plain.maxDec = scale;
        plain.minDec = 0;
        QString t = render(plain, a);
        return (mantissa < 0 && a != 0) ? QLatin1Char('-') + t : t;
    }
    const QStringList parts = splitSections(mask);
    const Section pos = parseSection(parts.value(0));
    const bool hasNeg = parts.size() >= 2 && !parts.at(1).isEmpty();
    const bool hasZero = parts.size() >= 3 && !parts.at(2).isEmpty();
    // Without a negative section the positive one is used, and the '-' is added at the end.
    const Section neg = hasNeg ? parseSection(parts.at(1)) : pos;

    const Section& first = mantissa < 0 ? neg : pos;
    const std::uint64_t scaled = roundTo(mantissa, scale, first.maxDec);
    // The test is on the rounded value, so -0.4 under "#,##0;▲#,##0;0" takes the zero section and
    // prints "0".
    if (scaled == 0 && hasZero) {
        const Section zero = parseSection(parts.at(2));
        return zero.prefix + render(zero, 0) + zero.suffix;
    }
    QString body = first.prefix + render(first, scaled) + first.suffix;
    // The sign goes before the prefix, and a value rounded to zero gets none.
    if (mantissa < 0 && !hasNeg && scaled != 0)
        body.prepend(QLatin1Char('-'));
    return body;
}

} // namespace nb::report
