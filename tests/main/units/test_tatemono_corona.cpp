// Same-building reduction and the temporary top-up of April to September 2021.
#include "UnitCorona.h"
#include "UnitTatemono.h"

#include <gtest/gtest.h>

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// The reduction class lives in a namespace-level variable that outlasts a test.
class Tatemono : public ::testing::Test {
protected:
    // Resets the class after each test, so that the next one does not inherit a reduction.
    void TearDown() override { UnitTatemono::TatemonoGensanKubun = 0; }
};

TEST_F(Tatemono, ClassFromBuildingKind)
{
    EXPECT_EQ(UnitTatemono::TatemonoGensanKubun, 0);
    const struct {
        int kind, kubun;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {0, 0}, {4, 0}, {-1, 0}};
    // The unknown kinds come after kind 3 has set class 2, so they pass only if the setter writes
    // 0 rather than keeping the old class.
    for (const auto& c : cases) {
        UnitTatemono::SetTatemonoGensanKubun(c.kind);
        EXPECT_EQ(UnitTatemono::TatemonoGensanKubun, c.kubun) << c.kind;
    }
}

// The calls belong together in this order: the setter stores the class, then the lookup reads it
// and takes only the units. The amount is negative, and its size is rounded with halves going up:
// 15 % of 1010 is 151.5, which gives -152.
TEST_F(Tatemono, ReductionRoundsHalfAwayFromZero)
{
    const struct {
        int kind, units, kubun, percent, amount;
        const char* name;
    } cases[] = {
        {3, 1005, 2, 15, -151, "居介同一建物減算２"},  // 150.75
        {3, 1010, 2, 15, -152, "居介同一建物減算２"},  // 151.5
        {3, 1002, 2, 15, -150, "居介同一建物減算２"},  // 150.3
        {1, 1005, 1, 10, -101, "居介同一建物減算１"},  // 100.5
        {2, 1004, 1, 10, -100, "居介同一建物減算１"},  // 100.4
        {1, 0, 1, 10, 0, "居介同一建物減算１"},
    };
    for (const auto& c : cases) {
        UnitTatemono::SetTatemonoGensanKubun(c.kind);
        UnitTatemono::TKyotakuTatemono out;
        // Success depends on the class and not on the amount, so 0 units still return true with an
        // amount of 0.
        EXPECT_TRUE(UnitTatemono::GetKyotakuTatemono(c.units, out));
        EXPECT_EQ(out.Kubun, c.kubun) << c.kind << " " << c.units;
        // Both classes share one code; the class, name and percentage tell them apart.
        EXPECT_EQ(out.Code, Q("11Z011"));
        EXPECT_EQ(out.Name, Q(c.name));
        EXPECT_EQ(out.Percent, c.percent);
        EXPECT_EQ(out.Amount, c.amount) << c.kind << " " << c.units;
    }

    UnitTatemono::SetTatemonoGensanKubun(0);
    // Filled with leftovers to show that class 0 clears the whole row.
    UnitTatemono::TKyotakuTatemono out{9, Q("x"), Q("x"), 9, 9};
    EXPECT_FALSE(UnitTatemono::GetKyotakuTatemono(1005, out));
    EXPECT_EQ(out.Kubun, 0);
    EXPECT_TRUE(out.Code.isEmpty());
    EXPECT_TRUE(out.Name.isEmpty());
    EXPECT_EQ(out.Percent, 0);
    EXPECT_EQ(out.Amount, 0);

    EXPECT_EQ(UnitTatemono::GetKyotakuTatemonoName(1), Q("居介同一建物減算１"));
    EXPECT_EQ(UnitTatemono::GetKyotakuTatemonoName(2), Q("居介同一建物減算２"));
    EXPECT_EQ(UnitTatemono::GetKyotakuTatemonoName(0), QString());
    EXPECT_EQ(UnitTatemono::GetKyotakuTatemonoName(3), QString());
}

// The top-up is a thousandth of the units, rounded half up but at least 1 inside the months: 1500
// units give 1.5 and so 2, while 0 units still give 1. Outside the months the minimum does not
// apply and the amount is 0.
TEST(Corona, TopUpOnlyFromApril2021ToSeptember2021)
{
    const struct {
        int month, units, amount;
        bool inWindow;
    } cases[] = {
        {202103, 5000, 0, false},
        {202104, 0, 1, true},      // below one unit: 1
        {202104, 999, 1, true},
        {202104, 1000, 1, true},   // 1.0
        {202104, 1499, 1, true},   // 1.499
        {202104, 1500, 2, true},   // 1.5
        {202106, 2499, 2, true},
        {202109, 2500, 3, true},   // 2.5
        {202109, 123456, 123, true},
        {202110, 5000, 0, false},
        {0, 5000, 0, false},
    };
    for (const auto& c : cases) {
        UnitCorona::TKyotakuCorona out;
        EXPECT_EQ(UnitCorona::GetKyotakuCorona(c.month, c.units, out), c.inWindow) << c.month;
        EXPECT_EQ(out.Amount, c.amount) << c.month << " " << c.units;
        // outside the months the row keeps its code and name
        EXPECT_EQ(out.Code, Q("11ZZ01"));
        EXPECT_EQ(out.Name, Q("令和３年９月３０日までの上乗せ分（居介）"));
        EXPECT_EQ(out.StartYMonth, 202104);
        EXPECT_EQ(out.EndYMonth, 202109);
        // The comparison of doubles is exact, so toPercent has to return the very value of the
        // literal 0.1, meaning 0.1 % and not a tenth.
        EXPECT_EQ(out.Rate.toPercent(), 0.1);
    }
    EXPECT_EQ(UnitCorona::GetKyotakuCoronaName(), Q("令和３年９月３０日までの上乗せ分（居介）"));
}

} // namespace
