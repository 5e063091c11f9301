// Month totals of the 2006-10 and 2007-04 record forms as a table: mobility at 10 yen a unit
// with the ceiling and a typed adjusted amount (only above 0 replaces the charge), home care
// in integers by the region's unit price, the 2006-10 social-welfare reduction.
#include "records/UnitMonthTotal2006.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

TEST(MonthTotal2006, Mobility)
{
    struct Case {
        const char* name;
        TMonthTotals (*calc)(const TMonthTotalInput&);
        int units, ceiling;
        std::optional<int> typed;
        int cost, share, charge, claim;
        bool red;
    };
    const Case cases[] = {
        {"2006-10 under the ceiling", CalcMonthTotalsH1810, 1235, 37200, std::nullopt, 12350, 1235, 1235, 11115, false},
        {"2006-10 ceiling 1,000", CalcMonthTotalsH1810, 1235, 1000, std::nullopt, 12350, 1235, 1000, 11350, true},
        {"2006-10 typed 800", CalcMonthTotalsH1810, 1235, 1000, 800, 12350, 1235, 800, 11550, true},
        {"2006-10 typed 5,000", CalcMonthTotalsH1810, 1235, 1000, 5000, 12350, 1235, 5000, 7350, true},
        {"2007-04 under the ceiling", CalcMonthTotalsH1904, 1234, 37200, std::nullopt, 12340, 1234, 1234, 11106, false},
        {"2007-04 over 9,300", CalcMonthTotalsH1904, 9999, 9300, std::nullopt, 99990, 9999, 9300, 90690, true},
        {"2007-04 typed 3,000", CalcMonthTotalsH1904, 9999, 9300, 3000, 99990, 9999, 3000, 96990, true},
        {"2007-04 typed 0: the ceiling again", CalcMonthTotalsH1904, 9999, 9300, 0, 99990, 9999, 9300, 90690, true},
        {"share equal to the ceiling is not over", CalcMonthTotalsH1904, 9300, 9300, std::nullopt, 93000, 9300, 9300, 83700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMonthTotalInput in;
        in.Kind = KindIdou;
        in.Lines.TotalPoint = c.units;
        in.Lines.TotalHonninHutan = 777;
        in.GaisyutuGendoYen = c.ceiling;
        in.JogenKanriGaku = c.typed;
        const TMonthTotals t = c.calc(in);
        EXPECT_EQ(t.ServiceTotal, c.units);
        EXPECT_EQ(t.SienhiTotalYen, c.cost);
        EXPECT_EQ(t.RiyousyaHutanDefault, c.share);
        EXPECT_EQ(t.HonninRiyousyaHutan, c.charge);
        EXPECT_EQ(t.SienhiSeikyuYen, c.claim);
        EXPECT_EQ(t.HutanOverCeiling, c.red);
        EXPECT_EQ(t.IdouHutan, 777);
        EXPECT_EQ(t.SyafukuGen, 0);
    }
}

TEST(MonthTotal2006, HomeCareInIntegersAndTheReduction)
{
    struct Case {
        const char* name;
        TMonthTotals (*calc)(const TMonthTotalInput&);
        int units, price, ceiling, syafuku;
        int cost, share, claim, gen;
    };
    const Case cases[] = {
        {"1,000 x 10.73", CalcMonthTotalsH1810, 1000, 1073, 9300, 0, 10730, 1073, 9657, 0},
        {"300 x 10.73", CalcMonthTotalsH1904, 300, 1073, 9300, 0, 3219, 322, 2897, 0},
        {"375 x 10.36", CalcMonthTotalsH1904, 375, 1036, 9300, 0, 3885, 389, 3496, 0},
        {"2007-04 ignores the reduction", CalcMonthTotalsH1904, 1000, 1073, 9300, 2, 10730, 1073, 9657, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMonthTotalInput in;
        in.Kind = KindKyotaku;
        in.Lines.TotalPoint = c.units;
        in.TiikiWariai = c.price;
        in.HonninGendoYen = c.ceiling;
        in.SyafukuKeigen = c.syafuku;
        in.RiyosyaKaisouId = 2;
        const TMonthTotals t = c.calc(in);
        EXPECT_EQ(t.SienhiTotalYen, c.cost);
        EXPECT_EQ(t.RiyousyaHutanDefault, c.share);
        EXPECT_EQ(t.SienhiSeikyuYen, c.claim);
        EXPECT_EQ(t.SyafukuGen, c.gen);
    }
    // Burden class 2: cap 15,000, half 7,500.
    EXPECT_EQ(SyafukuGenH1810(2, 2, 9000, 9300), 1500);
    EXPECT_EQ(SyafukuGenH1810(2, 2, 20000, 7000), 7500);
    EXPECT_EQ(SyafukuGenH1810(2, 2, 7000, 9300), 0);
    EXPECT_EQ(SyafukuGenH1810(0, 2, 9000, 9300), 0);
    // An upper-limit result other than none charges the typed amount.
    TMonthTotalInput in;
    in.Kind = KindKyotaku;
    in.Lines.TotalPoint = 1000;
    in.TiikiWariai = 1073;
    in.HonninGendoYen = 9300;
    in.JogenKanriKekka = 2;
    in.JogenKanriGaku = 500;
    EXPECT_EQ(CalcMonthTotalsH1810(in).SienhiSeikyuYen, 10230);
    in.JogenKanriGaku.reset();
    EXPECT_EQ(CalcMonthTotalsH1810(in).HonninRiyousyaHutan, 0);
    in.Kind = 3;
    EXPECT_THROW(CalcMonthTotalsH1810(in), RecordsError);
}

} // namespace
