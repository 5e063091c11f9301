/*
 * Turns decimal text and doubles into exact counts of ten-thousandths, and rounds such counts at a
 * chosen digit. Both inputs pass through parseDecimal, a double by way of its shortest decimal
 * text, so 1.005 enters as 10050. Parsing settles a tie beyond the fourth decimal to the even
 * neighbour, while RoundN moves a tie away from zero. Sums run in 128 bits and are compared with
 * the 64-bit limit before they are narrowed.
 */
#include "UnitRound.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <algorithm>

namespace {

using i128 = __int128;

constexpr i128 kMaxRaw = std::numeric_limits<std::int64_t>::max();

// Parses [-]digits[.digits][e[-]digits] (at least one digit) into ten-thousandths, half to
// even beyond four decimals. Nothing when out of range.
std::optional<std::int64_t> parseDecimal(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string intDigits, fracDigits;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') intDigits += s[i++];
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') fracDigits += s[i++];
    }
    if (intDigits.empty() && fracDigits.empty()) return std::nullopt;
    int exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        // from_chars reads a minus but refuses a plus, which to_chars writes in forms such as
        // "1e+20".
        if (i < s.size() && s[i] == '+') ++i;
        const auto res = std::from_chars(s.data() + i, s.data() + s.size(), exponent);
        if (res.ec != std::errc() || res.ptr == s.data() + i) return std::nullopt;
        i = static_cast<std::size_t>(res.ptr - s.data());
    }
    if (i != s.size()) return std::nullopt;
    // The two exponent limits also bound how many zeros are padded in below.
    if (exponent > 40) return std::nullopt;
    if (exponent < -40) return 0;  // far below a ten-thousandth

    std::string all = intDigits + fracDigits;
    // Index of the decimal point within the joined digits. "12.5e-3" gives "125" and -1, so one
    // zero goes in front and the fraction "0125" becomes raw 125.
    long point = static_cast<long>(intDigits.size()) + exponent;
    if (point < 0) {
        all.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    if (point > static_cast<long>(all.size())) all.append(static_cast<std::size_t>(point) - all.size(), '0');
    std::string intPart = all.substr(0, static_cast<std::size_t>(point));
    std::string fracPart = all.substr(static_cast<std::size_t>(point));
    // For an empty or all-zero part the search returns npos, and min cuts that to the length so
    // the whole part is erased.
    intPart.erase(0, std::min(intPart.find_first_not_of('0'), intPart.size()));
    // At most 19 digits plus four decimals fit easily in 128 bits; the exact range test follows on
    // raw.
    if (intPart.size() > 19) return std::nullopt;

    i128 raw = 0;
    for (char c : intPart) raw = raw * 10 + (c - '0');
    if (fracPart.size() < 4) fracPart.append(4 - fracPart.size(), '0');
    for (int k = 0; k < 4; ++k) raw = raw * 10 + (fracPart[k] - '0');
    const std::string_view rest = std::string_view(fracPart).substr(4);
    if (!rest.empty()) {
        // True when a nonzero digit follows the first dropped one, so it is no tie: 0.00005 gives
        // 0, 0.000051 gives 1 and 0.00015 gives 2.
        const bool beyondHalf = rest.find_first_not_of('0', 1) != std::string_view::npos;
        if (rest[0] > '5' || (rest[0] == '5' && (beyondHalf || raw % 2 == 1))) raw += 1;
    }
    if (raw > kMaxRaw) return std::nullopt;
    return static_cast<std::int64_t>(negative ? -raw : raw);
}

} // namespace

std::optional<TCurrency> TCurrency::fromString(const QString& text) {
    const auto raw = parseDecimal(text.trimmed().toStdString());
    if (!raw) return std::nullopt;
    return TCurrency(*raw);
}

std::optional<TCurrency> TCurrency::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);  // shortest round-trip form
    if (res.ec != std::errc()) return std::nullopt;
    const auto raw = parseDecimal(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
    if (!raw) return std::nullopt;
    return TCurrency(*raw);
}

QString TCurrency::toString() const {
    const bool negative = raw_ < 0;
    // Negated in 128 bits because the lowest 64-bit value has no positive counterpart in 64.
    const i128 a = negative ? -static_cast<i128>(raw_) : static_cast<i128>(raw_);
    const long long whole = static_cast<long long>(a / Scale);
    int frac = static_cast<int>(a % Scale);
    QString s = QString::number(whole);
    if (frac != 0) {
        // Padding to four digits keeps the leading zeros: raw 10050 leaves 50, which becomes
        // "0050" and then "005", giving "1.005".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QChar('0'));
        while (f.endsWith('0')) f.chop(1);
        s += '.' + f;
    }
    return negative ? '-' + s : s;
}

TCurrency RoundN(int digit, TCurrency value) {
    // The rounding step in ten-thousandths: digit d >= 1 keeps d - 1 decimals; 0 and -1
    // round to tens, -n to 10^n.
    const int exponent = digit >= 1 ? 5 - digit : 4 - std::min(digit, -1);
    if (exponent <= 0) return value;
    const i128 a = value.raw() < 0 ? -static_cast<i128>(value.raw()) : static_cast<i128>(value.raw());
    // Half of such a step exceeds any 64-bit count, so the result is zero; returning here also
    // keeps step within 128 bits.
    if (exponent > 30) return TCurrency();
    i128 step = 1;
    for (int k = 0; k < exponent; ++k) step *= 10;
    // Adding half a step to the magnitude and restoring the sign later sends ties away from zero.
    // Digit 2 has step 1000: 12500 becomes 13500, then 13000, so 1.25 gives 1.3.
    const i128 rounded = (a + step / 2) / step * step;
    if (rounded > kMaxRaw) return value;  // cannot be held; the value is left as it is
    const auto r = static_cast<std::int64_t>(rounded);
    return TCurrency::fromRaw(value.raw() < 0 ? -r : r);
}

std::optional<TCurrency> RoundN(int digit, double value) {
    const auto c = TCurrency::fromDouble(value);
    if (!c) return std::nullopt;
    return RoundN(digit, *c);
}
