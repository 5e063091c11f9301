#pragma once
// Exact rates and the integer roundings the fee rules use.
//
// A rate is kept as an integer count of ten-thousandths of one (0.9 -> 9000, 0.302 -> 3020,
// 12.3 % -> 1230), which is also hundredths of a percent. There is no implicit conversion
// from or to floating point, so a rate cannot silently enter money arithmetic as a double;
// toDouble()/toPercent() exist for display only.

#include <cstdint>

struct TRate {
    int PerTenThousand = 0;

    constexpr double toDouble() const { return PerTenThousand / 10000.0; }
    constexpr double toPercent() const { return PerTenThousand / 100.0; }
    constexpr bool isZero() const { return PerTenThousand == 0; }
    friend constexpr bool operator==(TRate, TRate) = default;
};

// TRate from ten-thousandths of one.
constexpr TRate RateOf(int perTenThousand) { return TRate{perTenThousand}; }

namespace FeeRate {

// numerator / denominator rounded half away from zero (denominator > 0).
constexpr std::int64_t DivRoundHalfAwayFromZero(std::int64_t num, std::int64_t den)
{
    const std::int64_t half = den / 2;
    return num >= 0 ? (num + half) / den : -((-num + half) / den);
}

// Integer part of (numerator / denominator + 0.5), the integer part taken toward zero
// (denominator > 0, even). Equal to half-up rounding for values of -0.5 and above.
constexpr std::int64_t DivTruncPlusHalf(std::int64_t num, std::int64_t den)
{
    return (num + den / 2) / den;
}

// units x rate, rounded half away from zero to whole units.
constexpr std::int64_t ApplyRateHalfAwayFromZero(std::int64_t units, TRate rate)
{
    return DivRoundHalfAwayFromZero(units * rate.PerTenThousand, 10000);
}

} // namespace FeeRate
