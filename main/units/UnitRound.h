#pragma once
// Money values with four decimals and the rounding of a money value half away from zero at a
// given digit.
//
// TCurrency holds an exact count of ten-thousandths (as the platform's currency type did), so
// decimal figures such as 1.25 or 0.1 are exact and rounding them never depends on binary
// floating point.

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class TCurrency {
public:
    constexpr TCurrency() = default;
    static constexpr std::int64_t Scale = 10000;

    // From a count of ten-thousandths.
    static constexpr TCurrency fromRaw(std::int64_t raw) { return TCurrency(raw); }
    static constexpr TCurrency fromInt(std::int64_t whole) { return TCurrency(whole * Scale); }
    // A decimal text ("-12.3456", ".5", "7."); more than four decimals are rounded half to
    // even, as the platform's conversion to currency did. Nothing for any other text or a
    // value out of range.
    static std::optional<TCurrency> fromString(const QString& text);
    // The double's shortest decimal form taken exactly (0.1 -> 0.1000, 1.005 -> 1.0050), then
    // to four decimals as fromString does. Nothing for NaN, infinities or out of range.
    static std::optional<TCurrency> fromDouble(double value);

    constexpr std::int64_t raw() const { return raw_; }
    // The whole part, toward zero.
    constexpr std::int64_t truncated() const { return raw_ / Scale; }
    double toDouble() const { return static_cast<double>(raw_) / Scale; }
    // Decimal text without trailing zeros ("3", "1.3", "-0.25").
    QString toString() const;

    friend constexpr TCurrency operator+(TCurrency a, TCurrency b) { return TCurrency(a.raw_ + b.raw_); }
    friend constexpr TCurrency operator-(TCurrency a, TCurrency b) { return TCurrency(a.raw_ - b.raw_); }
    friend constexpr TCurrency operator-(TCurrency a) { return TCurrency(-a.raw_); }
    friend constexpr TCurrency operator*(TCurrency a, std::int64_t k) { return TCurrency(a.raw_ * k); }
    friend constexpr bool operator==(TCurrency, TCurrency) = default;
    friend constexpr auto operator<=>(TCurrency, TCurrency) = default;

private:
    constexpr explicit TCurrency(std::int64_t raw) : raw_(raw) {}
    std::int64_t raw_ = 0;
};

// Rounds half away from zero at `digit`: 1 to a whole number, 2 to one decimal, 3 to two
// decimals, 4 to three, 5 and more leave the value as it is; 0 and -1 round to tens, -2 to
// hundreds, -n to 10^n. (2.5 -> 3, -2.5 -> -3; digit 2: 1.25 -> 1.3.)
TCurrency RoundN(int digit, TCurrency value);
// The same for a value computed in floating point: the double is first taken as its exact
// decimal figure (TCurrency::fromDouble); nothing when it is no finite money value.
std::optional<TCurrency> RoundN(int digit, double value);
