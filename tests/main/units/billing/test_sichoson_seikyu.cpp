/*
 * Checks the monthly claims per SICHOSON: the boxes of the claim month, the SQL for list and
 * breakdown, the splitting into pages, the totals and the stepping from month to month. The
 * functions are called directly with plain numbers and vectors. No query is run; the SQL is only
 * searched for fragments that must or must not appear for a month.
 */
#include "UnitSichosonSeikyu.h"

#include <gtest/gtest.h>

using namespace nb::billing;

TEST(SichosonSeikyu, ClaimMonthBoxes)
{
    struct Case { int month; const char* era; const char* yt; const char* yu; const char* mt; const char* mu; };
    // The first year of Reiwa is written as 1 here, without a special form. A one-digit year or
    // month leaves a blank in the tens box, not a zero.
    const Case cases[] = {
        {201904, "平成", "3", "1", " ", "4"},
        {201905, "令和", " ", "1", " ", "5"},
        {201912, "令和", " ", "1", "1", "2"},
        {201204, "平成", "2", "4", " ", "4"},
    };
    for (const Case& c : cases) {
        const TClaimMonthBoxes b = ClaimMonthBoxes(c.month);
        EXPECT_EQ(b.EraName, QString::fromUtf8(c.era)) << c.month;
        EXPECT_EQ(b.EraYearTens, QString::fromUtf8(c.yt)) << c.month;
        EXPECT_EQ(b.EraYearUnits, QString::fromUtf8(c.yu)) << c.month;
        EXPECT_EQ(b.MonthTens, QString::fromUtf8(c.mt)) << c.month;
        EXPECT_EQ(b.MonthUnits, QString::fromUtf8(c.mu)) << c.month;
    }
}

TEST(SichosonSeikyu, ListSqlUnitsByMonthAndBoundMonth)
{
    // One month from each of three periods, since the unit columns in the query grow with the
    // service month.
    const QString before = SichosonListSql(201203);
    const QString from = SichosonListSql(201204);
    const QString baseup = SichosonListSql(202210);
    for (const QString& s : {before, from, baseup}) {
        EXPECT_TRUE(s.contains(":SERVICE_MONTH"));
        EXPECT_TRUE(s.contains("HAVING SUM(R_SERVICE_TOTAL.SERVICE_TOTAL_YEN)<>0"));
        EXPECT_TRUE(s.contains("ORDER BY M_JIGYOSYA.JIGYOSYA_ID, M_SICHOSON.SICHOSON_ID"));
    }
    EXPECT_FALSE(before.contains("SYOGU_KAIZEN_POINT"));
    EXPECT_FALSE(before.contains("COALESCE"));
    EXPECT_TRUE(from.contains("TOKUTEI_SYOGU_KAIZEN_POINT"));
    EXPECT_FALSE(from.contains("BASEUP_KASAN_POINT"));
    // The last month before the third period, to fix the boundary at 202210.
    EXPECT_FALSE(SichosonListSql(202209).contains("BASEUP_KASAN_POINT"));
    EXPECT_TRUE(baseup.contains("BASEUP_KASAN_POINT"));
    // The breakdown lines follow the same rule and select the group's rows.
    EXPECT_FALSE(SichosonDetailSql(201203, false).contains("SYOGU_KAIZEN_POINT"));
    EXPECT_TRUE(SichosonDetailSql(202210, false).contains("BASEUP_KASAN_POINT"));
    EXPECT_TRUE(SichosonDetailSql(201204, false).contains(":SICHOSON_ID"));
    // Rows without a SICHOSON need IS NULL, because in SQL an equality test against null matches
    // nothing.
    EXPECT_FALSE(SichosonDetailSql(201204, true).contains(":SICHOSON_ID"));
    EXPECT_TRUE(SichosonDetailSql(201204, true).contains("M_SICHOSON.SICHOSON_ID IS NULL"));
}

TEST(SichosonSeikyu, ListPagesAndTotals)
{
    EXPECT_TRUE(SichosonListPages(0).empty());
    // The values are first row, row count and whether it is the last page. A full page has 35
    // rows.
    EXPECT_EQ(SichosonListPages(1), (std::vector<TListPage>{{0, 1, true}}));
    EXPECT_EQ(SichosonListPages(35), (std::vector<TListPage>{{0, 35, true}}));
    EXPECT_EQ(SichosonListPages(36), (std::vector<TListPage>{{0, 35, false}, {35, 1, true}}));

    std::vector<TSichosonRow> rows(2);
    // Three thousand million does not fit in 32 bits signed, so a narrower sum would overflow.
    rows[0].RiyouSu = 2; rows[0].ServiceTotalYen = 3000000000LL; rows[0].SienhiTotalYen = 10;
    rows[1].RiyouSu = 1; rows[1].ServiceTotalYen = 5; rows[1].SienhiSeikyuYen = 9; rows[1].HonninHutan = 1;
    EXPECT_EQ(SichosonTotals(rows), (TSichosonTotals{3, 3000000005LL, 10, 9, 1}));
}

TEST(SichosonSeikyu, DetailPagesContinueLargeGroups)
{
    // The values are group, first row, row count and whether the page continues a group. Each
    // group starts its own page of up to 32 rows, and an empty group still gets one.
    EXPECT_EQ(SichosonDetailPages({3}), (std::vector<TDetailPage>{{0, 0, 3, false}}));
    EXPECT_EQ(SichosonDetailPages({32, 0}),
              (std::vector<TDetailPage>{{0, 0, 32, false}, {1, 0, 0, false}}));
    EXPECT_EQ(SichosonDetailPages({33, 1}),
              (std::vector<TDetailPage>{{0, 0, 32, false}, {0, 32, 1, true}, {1, 0, 1, false}}));
    // 65 = 32 + 32 + 1.
    EXPECT_EQ(SichosonDetailPages({65}).size(), 3u);
}

TEST(SichosonSeikyu, MonthSteps)
{
    struct Case { int year, month, down, up; };
    // Stepping down stops at 200304, and an earlier month such as 200201 stays put. An invalid
    // year or month is treated as 200304, so stepping up gives 200305.
    const Case cases[] = {
        {2003, 4, 200304, 200305}, {2003, 5, 200304, 200306}, {2002, 1, 200201, 200202},
        {2019, 1, 201812, 201902}, {2019, 12, 201911, 202001},
        {2019, 13, 200304, 200305}, {2019, 0, 200304, 200305}, {0, 4, 200304, 200305},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SichosonStepDown(c.year, c.month), c.down) << c.year << "/" << c.month;
        EXPECT_EQ(SichosonStepUp(c.year, c.month), c.up) << c.year << "/" << c.month;
    }
}
