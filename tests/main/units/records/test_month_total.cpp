// Month totals as one table: units, reduction, top-up, additions, cost, co-payment against
// the ceiling and the upper-limit result, claim; and the columns a month writes.
#include "records/UnitMonthTotal.h"
#include "../DecimalText.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

// Takes the rate as decimal text and passes it on in ten-thousandths, so 0.274 becomes 2740 and no
// binary fraction can disturb a result that lies on a rounding edge.
TRate rate(const char* decimal) { return RateOf(testing_units::tenThousandths(decimal)); }

// The cases fill this struct by position. A new field in the middle would shift the values behind
// it, often without a compile error because most neighbours are integers, so the rows of kCases
// must be changed together with it.
struct Case {
    const char* why;
    int kind, month;
    int total, kihon;          // line sums: all lines, lines without addition code
    // The ratio is the price of a unit in hundredths of a yen: 90 units at 1090 cost 90 x 1090 /
    // 100 = 981 yen. Grade 1 adds 20 % and grade 2 adds 10 % of the base units.
    int ratio, grade;
    bool career, syogu2;
    // The first two are decimal fractions for months from 2019-10. oldRate serves the months
    // before and counts hundredths of a percent, so 400 is 4 %, and with the factor 0.9 it gives
    // 36 units on 1000.
    const char* syoguRate; const char* factor; int oldRate;
    int tokClass; const char* tokRate;
    int baseUp; const char* baseRate;
    // tatemono holds the stored value, not the class number in the case names: 1 takes off 10 %, 3
    // takes off 15 %. On 333 units that is 49.95, rounded to 50, leaving 283.
    int tatemono, ceiling, kekka, gaku;  // gaku -1: the field is empty
    // expected
    int serviceTotal, kihonOut, tokutei, syoguPt, tokSyogu, baseupPt, cost, hutanDefault, honnin, claim;
};

// The worked month in steps: 10 % of 2000 is 200, and the three rates apply to the 2200 units so
// reached. 0.274 gives 602.8, rounded to 603; 0.074 gives 162.8, rounded to 163; 0.045 gives 99.
// The sum of 3065 units at 10.72 yen is 32856.8, cut to 32856. A tenth, cut again, is 3285, below
// the ceiling of 9300, and 29571 remains to claim. Units are thus rounded to the nearest, yen are
// cut.
const Case kCases[] = {
    {"worked month 2023-05", 1, 202305, 2000, 2000, 1072, 2, true, false, "0.274", "0", 0, 1, "0.074", 1, "0.045",
     0, 9300, -1, -1, 2000, 2000, 200, 603, 163, 99, 32856, 3285, 3285, 29571},
    {"mobility with a ceiling of 0", 2, 202305, 2000, 2000, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 0, -1, -1, 2000, 2000, 0, 0, 0, 0, 20000, 2000, 0, 20000},
    {"corona with grade 1: top-up on the base lines", 1, 202104, 1150, 1000, 1000, 1, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 1151, 1001, 200, 0, 0, 0, 13510, 1351, 1351, 12159},
    {"corona without additions: top-up on all lines", 1, 202104, 1150, 1000, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 1151, 1000, 0, 0, 0, 0, 11510, 1151, 1151, 10359},
    {"corona month without lines gets no top-up (mended: was 1 unit)", 1, 202106, 0, 0, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"corona month without lines, with additions", 1, 202106, 0, 0, 1000, 1, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"building class 2 (15 %) on 333 units", 1, 202204, 333, 333, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     3, 99999, -1, -1, 283, 283, 0, 0, 0, 0, 2830, 283, 283, 2547},
    {"building class 1 (10 %) on 1000 units", 1, 202204, 1000, 1000, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     1, 99999, -1, -1, 900, 900, 0, 0, 0, 0, 9000, 900, 900, 8100},
    {"no reduction before 2021-04", 1, 202103, 1000, 1000, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     3, 99999, -1, -1, 1000, 1000, 0, 0, 0, 0, 10000, 1000, 1000, 9000},
    {"ratio 1090 on 90 units", 1, 202305, 90, 90, 1090, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 90, 90, 0, 0, 0, 0, 981, 98, 98, 883},
    {"ratio 1000 on 1234 units", 1, 202305, 1234, 1234, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 1234, 1234, 0, 0, 0, 0, 12340, 1234, 1234, 11106},
    {"ratio 1045 on 180 units is 1881 yen, not 1880", 1, 202305, 180, 180, 1045, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 180, 180, 0, 0, 0, 0, 1881, 188, 188, 1693},
    {"ratio 1070 on 130 units", 1, 202305, 130, 130, 1070, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 130, 130, 0, 0, 0, 0, 1391, 139, 139, 1252},
    {"ratio 1120 on 115 units", 1, 202305, 115, 115, 1120, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 115, 115, 0, 0, 0, 0, 1288, 128, 128, 1160},
    {"co-payment 3100 above a ceiling of 3000", 1, 202305, 3100, 3100, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 3000, -1, -1, 3100, 3100, 0, 0, 0, 0, 31000, 3100, 3000, 28000},
    {"upper-limit result 1 with an empty amount charges 0", 1, 202305, 1000, 1000, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, 1, -1, 1000, 1000, 0, 0, 0, 0, 10000, 1000, 0, 10000},
    {"upper-limit result 2 with 600 yen", 1, 202305, 1000, 1000, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, 2, 600, 1000, 1000, 0, 0, 0, 0, 10000, 1000, 600, 9400},
    {"result 0 ignores the amount", 1, 202305, 1000, 1000, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, 0, 600, 1000, 1000, 0, 0, 0, 0, 10000, 1000, 1000, 9000},
    {"an amount above the cost gives no negative claim (mended)", 1, 202305, 100, 100, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, 1, 5000, 100, 100, 0, 0, 0, 0, 1000, 100, 1000, 0},
    {"mobility 123 units", 2, 202305, 123, 123, 1000, 2, true, false, "0.274", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 123, 123, 12, 37, 0, 0, 1230, 123, 123, 1107},
    {"mobility adjusted amount 0 replaces the co-payment", 2, 202305, 123, 123, 1000, 0, false, false, "0", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, 0, 123, 123, 0, 0, 0, 0, 1230, 123, 0, 1230},
    {"improvement from 2019-10, rate 0.122 factor 0.9: two roundings", 1, 202001, 1000, 1000, 1000, 0, true, false, "0.122", "0.9", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 1000, 1000, 0, 110, 0, 0, 11100, 1110, 1110, 9990},
    {"improvement rate 0.302 on 250", 1, 202001, 250, 250, 1000, 0, true, false, "0.302", "0", 0, 0, "0", 0, "0",
     0, 99999, -1, -1, 250, 250, 0, 76, 0, 0, 3260, 326, 326, 2934},
    {"before 2019-10, rate 4.00 % factor 0.9: one rounding", 1, 201904, 1000, 1000, 1000, 0, true, false, "0", "0.9", 400, 0, "0", 0, "0",
     0, 99999, -1, -1, 1000, 1000, 0, 36, 0, 0, 10360, 1036, 1036, 9324},
    {"specific improvement class 1 at 0.074", 1, 202001, 1000, 1000, 1000, 0, true, false, "0", "0", 0, 1, "0.074", 0, "0",
     0, 99999, -1, -1, 1000, 1000, 0, 0, 74, 0, 10740, 1074, 1074, 9666},
    {"no specific improvement with a reduction factor", 1, 202001, 1000, 1000, 1000, 0, true, false, "0.122", "0.9", 0, 1, "0.074", 0, "0",
     0, 99999, -1, -1, 1000, 1000, 0, 110, 0, 0, 11100, 1110, 1110, 9990},
    {"base-up before 2022-10 gives nothing", 1, 202209, 1000, 1000, 1000, 0, false, false, "0", "0", 0, 0, "0", 1, "0.045",
     0, 99999, -1, -1, 1000, 1000, 0, 0, 0, 0, 10000, 1000, 1000, 9000},
    {"base-up from 2022-10", 1, 202210, 1000, 1000, 1000, 0, false, false, "0", "0", 0, 0, "0", 1, "0.045",
     0, 99999, -1, -1, 1000, 1000, 0, 0, 0, 45, 10450, 1045, 1045, 9405},
    {"from 2024-06 no base-up and no specific improvement", 1, 202406, 1000, 1000, 1000, 0, true, false, "0.137", "0", 0, 1, "0.074", 1, "0.045",
     0, 99999, -1, -1, 1000, 1000, 0, 137, 0, 0, 11370, 1137, 1137, 10233},
};

// An empty fixture is enough: a case builds its own input and shares no state with the next.
class MonthTotalTable : public ::testing::TestWithParam<Case> {};

TEST_P(MonthTotalTable, Computes)
{
    const Case& c = GetParam();
    TMonthTotalInput in;
    in.Kind = c.kind;
    in.YMonth = c.month;
    in.Lines.TotalPoint = c.total;
    in.Lines.KihonPoint = c.kihon;
    // No case expects 77, so co-payments of the lines that slipped into the charge or the claim
    // would show up as a wrong amount.
    in.Lines.TotalHonninHutan = 77;
    in.TiikiWariai = c.ratio;
    in.TokuteiKasan = c.grade;
    in.CareerPathFound = c.career;
    in.SyoguKaizen2 = c.syogu2;
    // A fixed class will do here because this table compares units and yen only; the addition
    // codes are checked in PanelsAndCodes.
    in.CareerClass = 6;
    in.SyoguKaizenRate = rate(c.syoguRate);
    in.SyoguKaizenFactor = rate(c.factor);
    in.SyoguKaizenRateOld = c.oldRate;
    in.TokuteiKasanClass = c.tokClass;
    in.TokuteiRate = rate(c.tokRate);
    in.BaseUp = c.baseUp;
    in.BaseUpRate = rate(c.baseRate);
    in.Tatemono = c.tatemono;
    // Both ceilings receive the same value, since home care is held against HonninGendoYen and
    // mobility against GaisyutuGendoYen. The case then needs one column for either kind.
    in.HonninGendoYen = c.ceiling;
    in.GaisyutuGendoYen = c.ceiling;
    in.JogenKanriKekka = c.kekka;
    // 0 must get through as a typed amount: in mobility it replaces the co-payment of 123 and the
    // claim rises to the full 1230. Only the -1 leaves the field unset.
    if (c.gaku >= 0)
        in.JogenKanriGaku = c.gaku;

    const TMonthTotals t = CalcMonthTotals(in);
    SCOPED_TRACE(c.why);
    EXPECT_EQ(t.ServiceTotal, c.serviceTotal);
    EXPECT_EQ(t.KihonPoint, c.kihonOut);
    EXPECT_EQ(t.KyotakuTokuteiPoint, c.tokutei);
    EXPECT_EQ(t.SyoguKaizenPoint, c.syoguPt);
    EXPECT_EQ(t.TokuteiSyoguKaizenPoint, c.tokSyogu);
    EXPECT_EQ(t.BaseupKasanPoint, c.baseupPt);
    // The total counts the additions even where the cost does not. Mobility with 123 units has 123
    // + 12 + 37 = 172 units here, yet its cost stays at 1230 yen.
    EXPECT_EQ(t.GokeiPoint, c.serviceTotal + c.tokutei + c.syoguPt + c.tokSyogu + c.baseupPt);
    EXPECT_EQ(t.SienhiTotalYen, c.cost);
    EXPECT_EQ(t.RiyousyaHutanDefault, c.hutanDefault);
    EXPECT_EQ(t.HonninRiyousyaHutan, c.honnin);
    EXPECT_EQ(t.SienhiSeikyuYen, c.claim);
    // Charge and claim must add up to the cost. This also covers the typed 5000 on a cost of 1000,
    // where the charge stops at 1000 and the claim at 0.
    EXPECT_EQ(t.SienhiTotalYen, t.HonninRiyousyaHutan + t.SienhiSeikyuYen);
}

// The cases run as separate tests named by their index in kCases; the readable name comes from the
// trace in the test body.
INSTANTIATE_TEST_SUITE_P(Cases, MonthTotalTable, ::testing::ValuesIn(kCases));

// A month without additions at 10 yen a unit, in which the lines are base lines throughout and the
// home-care ceiling is out of reach. The mobility ceiling keeps its default, so a mobility test
// has to set GaisyutuGendoYen itself.
TMonthTotalInput plain(int kind, int month, int units)
{
    TMonthTotalInput in;
    in.Kind = kind;
    in.YMonth = month;
    in.Lines.TotalPoint = units;
    in.Lines.KihonPoint = units;
    in.TiikiWariai = 1000;
    in.HonninGendoYen = 99999;
    return in;
}

TEST(MonthTotal, PanelsAndCodes)
{
    // The worked month: the improvement panel shows the three additions together.
    TMonthTotalInput in = plain(1, 202305, 2000);
    in.TiikiWariai = 1072;
    in.TokuteiKasan = 2;
    in.CareerPathFound = true;
    in.CareerClass = 6;
    in.SyoguKaizenRate = rate("0.274");
    in.TokuteiKasanClass = 1;
    in.TokuteiRate = rate("0.074");
    in.BaseUp = 1;
    in.BaseUpRate = rate("0.045");
    TMonthTotals t = CalcMonthTotals(in);
    ASSERT_TRUE(t.SyoguSeikyuGaku.has_value());
    // 603 + 163 + 99 units of the three improvement additions; the 200 of the specific-office
    // addition are not part of it.
    EXPECT_EQ(*t.SyoguSeikyuGaku, 865);
    EXPECT_EQ(t.KyotakuTokuteiCode, 116011);
    EXPECT_EQ(t.BaseupKasanCode, 116766);
    EXPECT_EQ(t.TokuteiSyoguKaizenCode % 10000, 6772);
    EXPECT_GT(t.SyoguKaizenCode, 0);

    // A specific-office grade alone leaves the improvement panel empty.
    in = plain(1, 202305, 1000);
    in.TokuteiKasan = 1;
    t = CalcMonthTotals(in);
    // No value differs from 0 here: the panel stays empty when none of the three additions
    // applies, although the month has 200 addition units.
    EXPECT_FALSE(t.SyoguSeikyuGaku.has_value());
    EXPECT_EQ(t.KyotakuTokuteiPoint, 200);

    // Mobility: the line co-payments are shown; the ceiling decides the red mark.
    in = plain(2, 202305, 2000);
    in.Lines.TotalHonninHutan = 1234;
    in.GaisyutuGendoYen = 0;
    t = CalcMonthTotals(in);
    // The computed share of 2000 is above the ceiling of 0. IdouHutan is taken from the lines,
    // hence 1234 and not the computed 2000.
    EXPECT_TRUE(t.HutanOverCeiling);
    EXPECT_EQ(t.IdouHutan, 1234);
}

TEST(MonthTotal, KindOtherThanOneOrTwoIsAnError)
{
    // The current rules refuse such a kind outright, whereas the computation for the older eras
    // returns its units with a cost of 0.
    EXPECT_THROW(CalcMonthTotals(plain(3, 202305, 100)), RecordsError);
    EXPECT_THROW(CalcMonthTotals(plain(0, 202305, 100)), RecordsError);
}

// Keeps the order of the columns and drops the values, so presence can be tested with contains().
QStringList names(const TColumnValues& cols)
{
    QStringList n;
    for (const auto& [name, v] : cols)
        n << name;
    return n;
}

TEST(MonthTotal, ColumnsFollowTheMonth)
{
    TMonthTotalRecord rec;
    rec.Key = {7, 1, 9, 202103};
    // The code is filled in before the first check on purpose: for 202103 the column must be left
    // out because of the month, not because the value is empty.
    rec.Totals.CoronaCode = QStringLiteral("11ZZ01");
    QStringList n = names(MonthTotalColumns(rec));
    EXPECT_FALSE(n.contains(QStringLiteral("CORONA_CODE")));
    EXPECT_FALSE(n.contains(QStringLiteral("BASEUP_KASAN_POINT")));
    EXPECT_FALSE(n.contains(QStringLiteral("OUTPUT_FLAG")));

    // The record stays the same and only the month of its key moves, so a column that appears now
    // is due to the month alone. The base-up columns are still absent and join at 202210.
    rec.Key.YMonth = 202104;
    n = names(MonthTotalColumns(rec));
    EXPECT_TRUE(n.contains(QStringLiteral("CORONA_CODE")));
    EXPECT_TRUE(n.contains(QStringLiteral("TATEMONO_GENSAN_POINT")));
    EXPECT_FALSE(n.contains(QStringLiteral("BASEUP_KASAN_CODE")));

    rec.Key.YMonth = 202210;
    // The columns are kept in a variable because both their names and, further down, their values
    // are examined.
    const TColumnValues cols = MonthTotalColumns(rec);
    n = names(cols);
    EXPECT_TRUE(n.contains(QStringLiteral("BASEUP_KASAN_CODE")));
    // An empty adjusted amount stores NULL; no selection stores -1.
    for (const auto& [name, v] : cols) {
        if (name == QLatin1String("JOGEN_KANRI_GAKU")) {
            EXPECT_TRUE(v.isNull());
        }
        if (name == QLatin1String("JOGEN_KANRI_KEKKA")) {
            EXPECT_EQ(v.toInt(), -1);
        }
    }

    // Outside the corona window the code text is stored with 0 units.
    TMonthTotalInput in = plain(1, 202110, 500);
    const TMonthTotals t = CalcMonthTotals(in);
    EXPECT_EQ(t.CoronaCode, QStringLiteral("11ZZ01"));
    EXPECT_EQ(t.CoronaPoint, 0);
}

} // namespace
