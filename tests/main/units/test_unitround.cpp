/*
 * Checks rounding on a fixed-point number that keeps four decimals in a 64-bit integer, its raw
 * value. Texts and doubles are first brought to that form, and RoundN then rounds at a chosen
 * digit with halves going away from zero. Inputs that cannot be represented give an empty optional
 * instead of a number.
 */
#include "UnitRound.h"

#include <gtest/gtest.h>

namespace {
// Dereferences the result unchecked, so the text must be one that fromString accepts.
TCurrency C(const char* text) { return *TCurrency::fromString(text); }
} // namespace

// The digit names the place that is rounded away: 1 is the first decimal, so 2.5 becomes 3, and -2
// is the tens, so 150 becomes 200. Both 0 and -1 round to tens. From 5 on the value stays as it
// is. The last row lies close to the 64-bit limit.
TEST(UnitRound, HalfAwayFromZeroAtADigit) {
    struct Case { int digit; const char* value; const char* result; };
    const Case cases[] = {
        {1, "2.5", "3"}, {1, "-2.5", "-3"}, {1, "2.4999", "2"}, {1, "-2.4999", "-2"}, {1, "0.5", "1"},
        {1, "-0.5", "-1"}, {1, "0", "0"},
        {2, "1.25", "1.3"}, {2, "-1.25", "-1.3"}, {2, "1.24", "1.2"},
        {3, "1.005", "1.01"}, {3, "-1.005", "-1.01"}, {3, "2.675", "2.68"},
        {4, "0.0005", "0.001"}, {5, "1.2345", "1.2345"}, {9, "1.2345", "1.2345"},
        {0, "15", "20"}, {0, "14.99", "10"}, {-1, "-15", "-20"}, {-1, "25", "30"},
        {-2, "150", "200"}, {-2, "149.9999", "100"}, {-3, "-1500", "-2000"},
        {1, "922337203685476.5", "922337203685477"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundN(c.digit, C(c.value)).toString(), QString(c.result)) << c.digit << " " << c.value;
    // So far beyond the number's size the result is 0; the power of ten must not overflow on the
    // way.
    EXPECT_EQ(RoundN(-30, C("123")).raw(), 0);
}

TEST(UnitRound, DoublesAreTakenAsTheirDecimalFigure) {
    struct Case { int digit; double value; const char* result; };
    const Case cases[] = {
        {3, 1.005, "1.01"},     // binary 1.00499999... but the figure is 1.005
        {3, 2.675, "2.68"},
        {1, 0.1 * 3 * 5, "2"},  // 1.5000000000000002 -> 1.5 -> 2
        {2, -1.25, "-1.3"},
        {1, 1e-9, "0"},
    };
    for (const Case& c : cases) {
        const auto r = RoundN(c.digit, c.value);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->toString(), QString(c.result)) << c.value;
    }
    // NaN and a value far beyond the 64-bit range have no fixed-point form.
    EXPECT_FALSE(RoundN(1, std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_FALSE(RoundN(1, 1e300).has_value());
}

// The raw value is the number times 10000. Surplus decimals in a text round half to even, unlike
// in RoundN: 1.00005 stays at 10000 while 1.00015 goes up to 10002.
TEST(UnitRound, DecimalTexts) {
    struct Case { const char* text; bool ok; std::int64_t raw; };
    const Case cases[] = {
        {"12.3456", true, 123456}, {"-0.0001", true, -1}, {".5", true, 5000}, {"7.", true, 70000},
        {"1.00005", true, 10000}, {"1.00015", true, 10002}, {"1.000051", true, 10001},  // half to even
        {"", false, 0}, {".", false, 0}, {"-", false, 0}, {"1.2.3", false, 0}, {"1e3", true, 10000000},
        {"abc", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        const auto v = TCurrency::fromString(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_EQ(v->raw(), c.raw) << c.text;
        }
    }
    EXPECT_EQ(C("-0.25").toString(), "-0.25");
    EXPECT_EQ(C("100").toString(), "100");
    // The sum is exact because raw integers are added, 1000 and 2000 giving 3000.
    EXPECT_EQ((C("0.1") + C("0.2")), C("0.3"));
}
