// Month totals of the 2006-10 and 2007-04 eras as a table: mobility at 10 yen a unit with the
// ceiling and a typed adjusted amount (only above 0 replaces the charge, where the 2007-10
// rules take 0 too), home care in integers by the region's unit price, the 2006-10
// social-welfare reduction; the eras of their months and their 25-column month row.
#include "records/UnitMonthTotalEra.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

TEST(MonthTotal2006, Mobility)
{
    // typed is optional so that an empty field and a typed 0 remain two different inputs, which is
    // the point where the eras part.
    struct Case {
        const char* name;
        const TMonthTotalEraProfile* era;
        int units, ceiling;
        std::optional<int> typed;
        int cost, share, charge, claim;
        bool red;
    };
    // 1235 units cost 12350 yen and the share is 1235. A ceiling of 1000 lowers the charge to 1000
    // and leaves 11350 to claim. A typed 5000 is taken although it exceeds both share and ceiling.
    // The red mark compares the share with the ceiling and ignores the typed amount, so it stays
    // on with 800 typed. A typed 0 gives 9300 under the 2007-04 rules and 0 under those of
    // 2007-10.
    const Case cases[] = {
        {"2006-10 under the ceiling", &MonthTotalEra_H1810, 1235, 37200, std::nullopt, 12350, 1235, 1235, 11115, false},
        {"2006-10 ceiling 1,000", &MonthTotalEra_H1810, 1235, 1000, std::nullopt, 12350, 1235, 1000, 11350, true},
        {"2006-10 typed 800", &MonthTotalEra_H1810, 1235, 1000, 800, 12350, 1235, 800, 11550, true},
        {"2006-10 typed 5,000", &MonthTotalEra_H1810, 1235, 1000, 5000, 12350, 1235, 5000, 7350, true},
        {"2007-04 under the ceiling", &MonthTotalEra_H1904, 1234, 37200, std::nullopt, 12340, 1234, 1234, 11106, false},
        {"2007-04 over 9,300", &MonthTotalEra_H1904, 9999, 9300, std::nullopt, 99990, 9999, 9300, 90690, true},
        {"2007-04 typed 3,000", &MonthTotalEra_H1904, 9999, 9300, 3000, 99990, 9999, 3000, 96990, true},
        {"2007-04 typed 0: the ceiling again", &MonthTotalEra_H1904, 9999, 9300, 0, 99990, 9999, 9300, 90690, true},
        {"2007-10 typed 0 charges nothing", &MonthTotalEra_H1910, 9999, 9300, 0, 99990, 9999, 0, 99990, true},
        {"share equal to the ceiling is not over", &MonthTotalEra_H1904, 9300, 9300, std::nullopt, 93000, 9300, 9300, 83700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMonthTotalEraInput in;
        in.Kind = KindIdou;
        // The first month of the profile keeps month and rules in agreement without another column
        // in the table.
        in.YMonth = c.era->FirstYMonth;
        in.Lines.TotalPoint = c.units;
        in.Lines.TotalHonninHutan = 777;
        in.GaisyutuGendoYen = c.ceiling;
        in.JogenKanriGaku = c.typed;
        in.SyafukuKeigen = 2;  // never applied to mobility
        in.RiyosyaKaisouId = 2;
        const TMonthTotalsEra t = CalcMonthTotalsEra(*c.era, in);
        EXPECT_EQ(t.TotalPoint, c.units);
        EXPECT_EQ(t.SouhiyouYen, c.cost);
        EXPECT_EQ(t.RiyousyaHutanDefault, c.share);
        EXPECT_EQ(t.HonninRiyousyaHutan, c.charge);
        EXPECT_EQ(t.SeikyuYen, c.claim);
        EXPECT_EQ(t.HutanOverCeiling, c.red);
        // The sum of the lines is passed through as it stands; 777 appears in none of the expected
        // charges or claims.
        EXPECT_EQ(t.IdouHutan, 777);
        EXPECT_EQ(t.SyafukuGen, 0);
    }
}

TEST(MonthTotal2006, HomeCareInIntegersAndTheReduction)
{
    struct Case {
        const char* name;
        const TMonthTotalEraProfile* era;
        int units, price, ceiling, syafuku;
        int cost, share, claim, gen;
    };
    // The price is in hundredths of a yen: 300 x 1073 / 100 = 3219. A tenth of that is 321.9 and
    // becomes a share of 322, which leaves 2897. For 375 units at 10.36 the cost is 3885 and the
    // tenth of 388.5 becomes 389.
    const Case cases[] = {
        {"1,000 x 10.73", &MonthTotalEra_H1810, 1000, 1073, 9300, 0, 10730, 1073, 9657, 0},
        {"300 x 10.73", &MonthTotalEra_H1904, 300, 1073, 9300, 0, 3219, 322, 2897, 0},
        {"375 x 10.36", &MonthTotalEra_H1904, 375, 1036, 9300, 0, 3885, 389, 3496, 0},
        {"2007-04 ignores the reduction", &MonthTotalEra_H1904, 1000, 1073, 9300, 2, 10730, 1073, 9657, 0},
        // burden class 2: cap 15,000, half 7,500; share 10,000 against 9,300: 2,500 off the claim
        {"2006-10 reduction off the claim", &MonthTotalEra_H1810, 10000, 1000, 9300, 2, 100000, 10000, 88200, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMonthTotalEraInput in;
        in.Kind = KindKyotaku;
        in.YMonth = c.era->FirstYMonth;
        in.Lines.TotalPoint = c.units;
        in.TiikiTanka = c.price;
        in.HonninGendoYen = c.ceiling;
        in.SyafukuKeigen = c.syafuku;
        in.RiyosyaKaisouId = 2;
        const TMonthTotalsEra t = CalcMonthTotalsEra(*c.era, in);
        EXPECT_EQ(t.SouhiyouYen, c.cost);
        EXPECT_EQ(t.RiyousyaHutanDefault, c.share);
        // In the reduced case the claim loses both the charge and the reduction: 100000 - 9300 -
        // 2500 = 88200. The 2500 is the share of 10000 less 7500; starting from the charge of 9300
        // would give 1800.
        EXPECT_EQ(t.SeikyuYen, c.claim);
        EXPECT_EQ(t.SyafukuGen, c.gen);
    }
    // Burden class 2: cap 15,000, half 7,500.
    EXPECT_EQ(SyafukuGenH1810(2, 2, 9000, 9300), 1500);
    // A share of 20000 counts only up to the cap, so 15000 - 7500 = 7500.
    EXPECT_EQ(SyafukuGenH1810(2, 2, 20000, 7000), 7500);
    // 7000 does not reach the half of 7500, and the result stops at 0 instead of turning negative.
    EXPECT_EQ(SyafukuGenH1810(2, 2, 7000, 9300), 0);
    // The first argument is the reduction setting; with 0 nothing is taken off a share that
    // otherwise gives 1500.
    EXPECT_EQ(SyafukuGenH1810(0, 2, 9000, 9300), 0);
    // An upper-limit result other than none charges the typed amount.
    TMonthTotalEraInput in;
    in.Kind = KindKyotaku;
    in.YMonth = 200610;
    in.Lines.TotalPoint = 1000;
    in.TiikiTanka = 1073;
    in.HonninGendoYen = 9300;
    in.JogenKanriKekka = 2;
    in.JogenKanriGaku = 500;
    // The cost of 10730 less the typed 500; the share of 1073 no longer matters.
    EXPECT_EQ(CalcMonthTotalsEra(MonthTotalEra_H1810, in).SeikyuYen, 10230);
    // The result stays at 2 while the amount is cleared, so the empty field counts as 0 and does
    // not bring the computed share back.
    in.JogenKanriGaku.reset();
    EXPECT_EQ(CalcMonthTotalsEra(MonthTotalEra_H1810, in).HonninRiyousyaHutan, 0);
    // Kinds 3 to 5: the units, no cost.
    in.Kind = 3;
    const TMonthTotalsEra other = CalcMonthTotalsEra(MonthTotalEra_H1810, in);
    EXPECT_EQ(other.TotalPoint, 1000);
    EXPECT_EQ(other.SouhiyouYen, 0);
    EXPECT_EQ(other.SeikyuYen, 0);
}

TEST(MonthTotal2006, ErasOfTheMonths)
{
    // The profiles are compared by address, so the lookup has to return the shared objects and not
    // copies. The rules called 2007-10 already begin with 200709 for both kinds, and 200609 has no
    // profile.
    struct { int kind, ym; const TMonthTotalEraProfile* want; } rows[] = {
        {2, 200609, nullptr}, {2, 200610, &MonthTotalEra_H1810}, {2, 200703, &MonthTotalEra_H1810},
        {2, 200704, &MonthTotalEra_H1904}, {2, 200708, &MonthTotalEra_H1904}, {2, 200709, &MonthTotalEra_H1910},
        {1, 200610, &MonthTotalEra_H1810}, {1, 200704, &MonthTotalEra_H1904}, {1, 200709, &MonthTotalEra_H1910},
    };
    for (const auto& r : rows)
        EXPECT_EQ(MonthTotalEraFor(r.kind, r.ym), r.want) << r.kind << " " << r.ym;
}

// The month row of these eras: 22 columns beside the three key columns, in the row's order,
// no subsidy columns, an empty typed amount stored as 0.
TEST(MonthTotal2006, MonthRowColumns)
{
    TMonthTotalEraRecord rec;
    rec.Key = {7, 2, 3, 200610};
    rec.JogenKanriGaku.reset();
    const char* const want[] = {
        "JIGYOSYA_ID", "RIYOUSYA_HISTORY_NO", "RIYOUSYA_HUTAN_DEFAULT", "RIYOUSYA_JOUGEN_GAKU",
        "HONNIN_RIYOUSYA_HUTAN", "HUYO_RIYOUSYA_HUTAN", "SERVICE_TOTAL_YEN", "SIENHI_TOTAL_YEN",
        "SIENHI_SEIKYU_YEN", "KEIKAKU_USED_SU", "JISSEKI_USED_SU", "KEIYAKU_SIKYU_RYO1",
        "KEIYAKU_SIKYU_RYO2", "KEIYAKU_SIKYU_RYO3", "KEIYAKU_SIKYU_RYO4", "KEIYAKU_SIKYU_RYO5",
        "HONNIN_RIYOUSYA_HUTAN_TANKA", "HUYO_RIYOUSYA_HUTAN_TANKA", "KEIKAKU_JISSEKI",
        "JOGEN_KANRI_KEKKA", "JOGEN_KANRI_CHOSEI_GAKU", "JOGEN_KANRI_GAKU",
    };
    // One record with the month 200610 serves both profiles: the profile handed over decides the
    // columns, not the month in the key.
    for (const TMonthTotalEraProfile* era : {&MonthTotalEra_H1810, &MonthTotalEra_H1904}) {
        SCOPED_TRACE(era->Name);
        const TColumnValues c = MonthTotalEraColumns(*era, rec);
        // The sizes must agree before the loop, which indexes want by the position in c.
        ASSERT_EQ(c.size(), std::size(want));
        for (std::size_t i = 0; i < c.size(); ++i)
            EXPECT_EQ(c[i].first, QLatin1String(want[i]));
        // Both checks are needed, because a NULL would also convert to 0.
        EXPECT_FALSE(c.back().second.isNull());
        EXPECT_EQ(c.back().second.toInt(), 0);
    }
}

} // namespace
