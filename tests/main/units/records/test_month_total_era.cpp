// Month totals of the older record forms as one table over their eras, beside the current
// computation; the era lookup; the month row's column sets.
#include "records/UnitMonthTotalEra.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

struct EraCase {
    const char* why;
    const TMonthTotalEraProfile* era;
    int kind, month;
    int total, kihon;            // line sums: all lines, lines without addition code
    // tanka is the price of a unit in hundredths of a yen, so 1040 on 90 units is 936 yen.
    // Mobility cases leave it at 0 and still cost 10 yen a unit.
    int tanka, grade;
    int ceiling, kekka, gaku;    // gaku -1: the field holds no integer
    // The grant rate counts hundredths of a percent of the cost: 12340 x 400 / 10000 = 493.6, cut
    // to 493. The start month is compared with the service month, and the start month itself
    // already qualifies.
    int syogu, syoguStart, koufuritu;  // contract grant
    // careerKbn selects the factor applied to the grant in the 2010-10 rules; career tells whether
    // a career-path row was found at all.
    bool career; int careerKbn;
    // expected
    int tokutei, cost, share, charged, claim, grant;
};

// Grade 2 on 1234 units adds 123.4, rounded to 123, and (1234 + 123) x 10 = 13570 yen; on 1235
// units 123.5 becomes 124. With 80 units at 10.40 the addition is 8, and 88 units cost 915.2, cut
// to 915. The grant on 123456 yen at 1230 is 15185.088, cut to 15185; class 2 keeps 0.8 of it,
// 12148, and class 3 keeps 0.9, 13666.58 cut to 13666.
const EraCase kCases[] = {
    {"1,234 units at 1000", &MonthTotalEra_H1910, 1, 200710, 1234, 1234, 1000, 0, 9300, -1, -1, 0, 0, 0, false, 0,
     0, 12340, 1234, 1234, 11106, 0},
    {"1,040 x 90 is 936 yen exactly (not 935)", &MonthTotalEra_H1910, 1, 200710, 90, 90, 1040, 0, 9300, -1, -1, 0, 0, 0, false, 0,
     0, 936, 94, 94, 842, 0},
    {"1073 x 300 is 3,219 yen exactly", &MonthTotalEra_H1910, 1, 200710, 300, 300, 1073, 0, 9300, -1, -1, 0, 0, 0, false, 0,
     0, 3219, 322, 322, 2897, 0},
    {"cost 12,345: the tenth rounded up", &MonthTotalEra_H1910, 1, 200710, 12345, 12345, 100, 0, 9300, -1, -1, 0, 0, 0, false, 0,
     0, 12345, 1235, 1235, 11110, 0},
    {"ceiling 0 charges nothing", &MonthTotalEra_H1910, 1, 200710, 100, 100, 1000, 0, 0, -1, -1, 0, 0, 0, false, 0,
     0, 1000, 100, 0, 1000, 0},
    {"result 3 with 1,500 typed", &MonthTotalEra_H1910, 1, 200710, 1234, 1234, 1000, 0, 100, 3, 1500, 0, 0, 0, false, 0,
     0, 12340, 1234, 1500, 10840, 0},
    {"result 3 with the field empty charges 0", &MonthTotalEra_H1910, 1, 200710, 1234, 1234, 1000, 0, 9300, 3, -1, 0, 0, 0, false, 0,
     0, 12340, 1234, 0, 12340, 0},
    {"result 0 ignores the typed amount", &MonthTotalEra_H1910, 1, 200710, 1234, 1234, 1000, 0, 9300, 0, 500, 0, 0, 0, false, 0,
     0, 12340, 1234, 1234, 11106, 0},
    {"mobility 500 units", &MonthTotalEra_H1910, 2, 200710, 500, 500, 0, 0, 37200, -1, -1, 0, 0, 0, false, 0,
     0, 5000, 500, 500, 4500, 0},
    {"mobility with 0 typed", &MonthTotalEra_H1910, 2, 200710, 500, 500, 0, 0, 37200, -1, 0, 0, 0, 0, false, 0,
     0, 5000, 500, 0, 5000, 0},
    {"mobility ceiling 300", &MonthTotalEra_H1910, 2, 200710, 500, 500, 0, 0, 300, -1, -1, 0, 0, 0, false, 0,
     0, 5000, 500, 300, 4700, 0},
    {"mobility below 0 typed counts as empty", &MonthTotalEra_H1910, 2, 200710, 500, 500, 0, 0, 37200, -1, -5, 0, 0, 0, false, 0,
     0, 5000, 500, 500, 4500, 0},
    {"kind 3: units only", &MonthTotalEra_H1910, 3, 200710, 500, 500, 1000, 0, 37200, -1, -1, 0, 0, 0, false, 0,
     0, 0, 0, 0, 0, 0},
    {"2009-04 grade 2 on 1,234: 123 priced in", &MonthTotalEra_H2104, 1, 200905, 1234, 1234, 1000, 2, 99999, -1, -1, 0, 0, 0, false, 0,
     123, 13570, 1357, 1357, 12213, 0},
    {"2009-04 grade 2 on 1,235: 124", &MonthTotalEra_H2104, 1, 200905, 1235, 1235, 1000, 2, 99999, -1, -1, 0, 0, 0, false, 0,
     124, 13590, 1359, 1359, 12231, 0},
    {"2009-04 the 115010 line out of the base", &MonthTotalEra_H2104, 1, 200905, 1150, 1000, 1000, 2, 99999, -1, -1, 0, 0, 0, false, 0,
     100, 12500, 1250, 1250, 11250, 0},
    {"2009-04 1,040 x 90 with the addition units exact", &MonthTotalEra_H2104, 1, 200905, 80, 80, 1040, 2, 99999, -1, -1, 0, 0, 0, false, 0,
     8, 915, 92, 92, 823, 0},
    {"2009-04 mobility: the addition is not priced", &MonthTotalEra_H2104, 2, 200905, 500, 500, 0, 1, 99999, -1, -1, 0, 0, 0, false, 0,
     100, 5000, 500, 500, 4500, 0},
    {"2009-04 grade 5: none", &MonthTotalEra_H2104, 1, 200905, 1000, 1000, 1000, 5, 99999, -1, -1, 0, 0, 0, false, 0,
     0, 10000, 1000, 1000, 9000, 0},
    {"2009-10 grant 123,456 at 1230", &MonthTotalEra_H2110, 1, 201001, 123456, 123456, 100, 0, 999999, -1, -1, 1, 200910, 1230, false, 0,
     0, 123456, 12346, 12346, 111110, 15185},
    {"2009-10 grant 100,000 at 1230", &MonthTotalEra_H2110, 1, 201001, 100000, 100000, 100, 0, 999999, -1, -1, 1, 200910, 1230, false, 0,
     0, 100000, 10000, 10000, 90000, 12300},
    {"2009-10 grant 12,340 at 400", &MonthTotalEra_H2110, 1, 201001, 1234, 1234, 1000, 0, 999999, -1, -1, 1, 200910, 400, false, 0,
     0, 12340, 1234, 1234, 11106, 493},
    {"2009-10 grant from the service month on", &MonthTotalEra_H2110, 1, 201001, 1234, 1234, 1000, 0, 999999, -1, -1, 1, 201001, 400, false, 0,
     0, 12340, 1234, 1234, 11106, 493},
    {"2009-10 service month before the start: no grant", &MonthTotalEra_H2110, 1, 200912, 1234, 1234, 1000, 0, 999999, -1, -1, 1, 201001, 400, false, 0,
     0, 12340, 1234, 1234, 11106, 0},
    {"2009-10 grade 2 does not switch it on", &MonthTotalEra_H2110, 1, 201001, 1234, 1234, 1000, 0, 999999, -1, -1, 2, 200910, 400, false, 0,
     0, 12340, 1234, 1234, 11106, 0},
    {"2010-10 class 1 (no reduction)", &MonthTotalEra_H2210, 1, 201011, 123456, 123456, 100, 0, 999999, -1, -1, 0, 0, 1230, true, 1,
     0, 123456, 12346, 12346, 111110, 15185},
    {"2010-10 class 2 (0.8)", &MonthTotalEra_H2210, 1, 201011, 123456, 123456, 100, 0, 999999, -1, -1, 0, 0, 1230, true, 2,
     0, 123456, 12346, 12346, 111110, 12148},
    {"2010-10 class 3 (0.9)", &MonthTotalEra_H2210, 1, 201011, 123456, 123456, 100, 0, 999999, -1, -1, 0, 0, 1230, true, 3,
     0, 123456, 12346, 12346, 111110, 13666},
    {"2010-10 class 4 (0.9)", &MonthTotalEra_H2210, 1, 201011, 123456, 123456, 100, 0, 999999, -1, -1, 0, 0, 1230, true, 4,
     0, 123456, 12346, 12346, 111110, 13666},
    {"2010-10 no career-path row: no grant", &MonthTotalEra_H2210, 1, 201011, 123456, 123456, 100, 0, 999999, -1, -1, 1, 200910, 1230, false, 0,
     0, 123456, 12346, 12346, 111110, 0},
    {"2010-10 the grant on the cost with the specific-office units", &MonthTotalEra_H2210, 1, 201011, 1234, 1234, 1000, 2, 999999, -1, -1, 0, 0, 1230, true, 0,
     123, 13570, 1357, 1357, 12213, 1669},
};

TEST(MonthTotalEra, TableOfEras)
{
    for (const EraCase& c : kCases) {
        SCOPED_TRACE(c.why);
        TMonthTotalEraInput in;
        in.Kind = c.kind;
        in.YMonth = c.month;
        in.Lines.TotalPoint = c.total;
        in.Lines.KihonPoint = c.kihon;
        in.TiikiTanka = c.tanka;
        in.TokuteiKasan = c.grade;
        in.HonninGendoYen = c.ceiling;
        // Set alike for both kinds, so the ceiling column works for home care and for mobility.
        in.GaisyutuGendoYen = c.ceiling;
        in.JogenKanriKekka = c.kekka;
        // Only -1 means empty. The test must not be for values below 0, because one mobility case
        // types -5 to show that a negative amount is treated like an empty field and the share of
        // 500 is charged.
        if (c.gaku != -1)
            in.JogenKanriGaku = c.gaku;
        // The two grant eras read different inputs. In 2009-10 the contract setting must be 1 and
        // the start month reached; in 2010-10 the career-path row decides, and a contract setting
        // of 1 without such a row gives no grant.
        in.Grant.SyoguKaizen = c.syogu;
        in.Grant.SyoguKaizenStartMonth = c.syoguStart;
        in.Grant.SyoguKaizenKoufuritu = c.koufuritu;
        in.Grant.CareerPathFound = c.career;
        in.Grant.CareerPassKbn = c.careerKbn;
        const TMonthTotalsEra t = CalcMonthTotalsEra(*c.era, in);
        EXPECT_EQ(t.TotalPoint, c.total);
        EXPECT_EQ(t.TokuteiPoint, c.tokutei);
        // The addition units count in the total even where they are not priced: mobility with 500
        // units and grade 1 has 600 units but costs 5000 yen.
        EXPECT_EQ(t.GokeiPoint, c.total + c.tokutei);
        EXPECT_EQ(t.SouhiyouYen, c.cost);
        // The share is the tenth before ceiling and typed amount; the charge comes after both.
        // Result 3 with 1500 typed keeps a share of 1234 beside a charge of 1500.
        EXPECT_EQ(t.RiyousyaHutanDefault, c.share);
        EXPECT_EQ(t.HonninRiyousyaHutan, c.charged);
        EXPECT_EQ(t.SeikyuYen, c.claim);
        EXPECT_EQ(t.SyoguKaizenSeikyuGaku, c.grant);
        // The flag follows the amount, so a month in which the grant is switched off and a grant
        // of 0 look the same.
        EXPECT_EQ(t.SyoguKaizenFlag, c.grant > 0);
    }
}

// At a price of 100 a unit costs exactly one yen, so both forms start from 12345 yen and the
// difference can only come from the tenth of 1234.5: 1235 in the older form, 1234 in the current
// one.
TEST(MonthTotalEra, ShareRoundsUpWhereTheCurrentFormFloors)
{
    TMonthTotalEraInput in;
    in.Kind = KindKyotaku;
    in.YMonth = 200710;
    in.Lines.TotalPoint = in.Lines.KihonPoint = 12345;
    in.TiikiTanka = 100;
    in.HonninGendoYen = 99999;
    EXPECT_EQ(CalcMonthTotalsEra(MonthTotalEra_H1910, in).RiyousyaHutanDefault, 1235);

    TMonthTotalInput cur;
    cur.Kind = KindKyotaku;
    // 201204 is the first month for which MonthTotalEraFor has no profile for either kind.
    cur.YMonth = 201204;
    cur.Lines.TotalPoint = cur.Lines.KihonPoint = 12345;
    cur.TiikiWariai = 100;
    cur.HonninGendoYen = 99999;
    EXPECT_EQ(CalcMonthTotals(cur).RiyousyaHutanDefault, 1234);
}

TEST(MonthTotalEra, SpecificOfficeCodeAndClassNames)
{
    TMonthTotalEraInput in;
    in.Kind = KindKyotaku;
    in.YMonth = 200905;
    in.TiikiTanka = 1000;
    in.TokuteiKasan = 2;
    in.Lines.TotalPoint = in.Lines.KihonPoint = 1234;
    EXPECT_EQ(CalcMonthTotalsEra(MonthTotalEra_H2104, in).TokuteiCode, 116011);
    in.TokuteiKasan = 1;
    in.Lines.TotalPoint = in.Lines.KihonPoint = 2;  // 20 % of 2 rounds to 0: no code either
    const TMonthTotalsEra small = CalcMonthTotalsEra(MonthTotalEra_H2104, in);
    EXPECT_EQ(small.TokuteiPoint, 0);
    EXPECT_EQ(small.TokuteiCode, 0);
    // The 2007-10 rules know no specific-office addition.
    in.Lines.TotalPoint = in.Lines.KihonPoint = 1234;
    // The profile decides here, not the month 200905 left in the input. Under the 2009-04 rules
    // grade 1 on 1234 units would give 246.8, rounded to 247.
    EXPECT_EQ(CalcMonthTotalsEra(MonthTotalEra_H1910, in).TokuteiPoint, 0);

    // The name starts with some text so that the check for class 0 proves it is cleared and not
    // merely left alone.
    TRate f; QString name = QStringLiteral("前");
    CareerClassOf(0, f, name);
    EXPECT_TRUE(f.isZero());
    EXPECT_TRUE(name.isEmpty());
    CareerClassOf(2, f, name);
    // The factor is the part that is kept, 8000 of 10000, while the name states the part taken
    // off, 20 %.
    EXPECT_EQ(f.PerTenThousand, 8000);
    EXPECT_EQ(name, QStringLiteral("20%減算"));
}

TEST(MonthTotalEra, EraOfKindAndMonth)
{
    // Home care passes through four profiles between 200709 and 201203. Mobility stays with that
    // of 2007-10 for the whole span, so the kind has to be part of the lookup.
    struct { int kind, ym; const TMonthTotalEraProfile* want; } rows[] = {
        {2, 200708, &MonthTotalEra_H1904}, {2, 200709, &MonthTotalEra_H1910}, {2, 201011, &MonthTotalEra_H1910},
        {2, 201203, &MonthTotalEra_H1910}, {2, 201204, nullptr},
        {1, 200709, &MonthTotalEra_H1910}, {1, 200903, &MonthTotalEra_H1910}, {1, 200904, &MonthTotalEra_H2104},
        {1, 200910, &MonthTotalEra_H2110}, {1, 201009, &MonthTotalEra_H2110}, {1, 201010, &MonthTotalEra_H2210},
        {1, 201203, &MonthTotalEra_H2210}, {1, 201204, nullptr},
    };
    for (const auto& r : rows)
        EXPECT_EQ(MonthTotalEraFor(r.kind, r.ym), r.want) << r.kind << " " << r.ym;
}

TEST(MonthTotalEra, ColumnSetsOfTheEras)
{
    // One record is written under four profiles. Its grant and addition values are filled in
    // throughout, so the different sizes come from the profile and not from empty fields.
    TMonthTotalEraRecord rec;
    rec.Key = {7, 1, 3, 201011};
    rec.Totals.TokuteiPoint = 123;
    rec.Totals.TokuteiCode = 116011;
    rec.Totals.SyoguKaizenFlag = true;
    rec.Totals.SyoguKaizenSeikyuGaku = 1669;
    rec.SyoguKaizenKoufuritu = 1230;
    rec.JoseiSeikyu = 800;
    // three key columns are written apart: 28, 30 and 33 in all
    EXPECT_EQ(MonthTotalEraColumns(MonthTotalEra_H1910, rec).size(), 25u);
    EXPECT_EQ(MonthTotalEraColumns(MonthTotalEra_H2104, rec).size(), 27u);
    // Three columns more than for 2009-04, which are those of the grant; the 2010-10 rules change
    // how it is computed but not the number of columns.
    EXPECT_EQ(MonthTotalEraColumns(MonthTotalEra_H2110, rec).size(), 30u);
    const TColumnValues c = MonthTotalEraColumns(MonthTotalEra_H2210, rec);
    ASSERT_EQ(c.size(), 30u);
    // Looks a column up by name. A name that is not there must be reported as a failure, because
    // the null value returned in that case would satisfy the isNull() checks below.
    auto value = [&](const char* name) {
        for (const auto& [n, v] : c)
            if (n == QLatin1String(name))
                return v;
        ADD_FAILURE() << name;
        return QVariant();
    };
    EXPECT_TRUE(value("JOGEN_KANRI_GAKU").isNull());     // no integer typed: NULL
    EXPECT_TRUE(value("JOSEI_RIYOUSYA_FUTAN").isNull());
    // The subsidy claim was set and is stored, while the subsidy share beside it was left empty
    // and becomes NULL: the two are written independently.
    EXPECT_EQ(value("JOSEI_SEIKYU").toInt(), 800);
    EXPECT_EQ(value("KYOTAKU_TOKUTEI_CODE").toInt(), 116011);
    EXPECT_EQ(value("SYOGU_KAIZEN").toInt(), 1);
    EXPECT_EQ(value("SYOGU_KAIZEN_KOUFURITU").toInt(), 1230);
    EXPECT_EQ(value("SYOGU_KAIZEN_SEIKYU_GAKU").toInt(), 1669);
    // The position matters for the check at the end, which counts back from the last column.
    EXPECT_EQ(c.back().first, QStringLiteral("SYOGU_KAIZEN_SEIKYU_GAKU"));
    // the grant off stores zeros
    rec.Totals.SyoguKaizenFlag = false;
    // Only the flag has changed; the record still holds the rate 1230 and the amount 1669, so the
    // zero is due to the flag.
    const TColumnValues off = MonthTotalEraColumns(MonthTotalEra_H2210, rec);
    EXPECT_EQ(off[off.size() - 2].second.toInt(), 0);
}

} // namespace
