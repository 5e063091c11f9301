// What the pay documents compute: pay dates and titles, captions and masks, activity pages
// and sums, the ledger table.
#include "UnitHelperPayPrint.h"

#include <gtest/gtest.h>

using namespace UnitHelperPayPrint;

// A pay date falls in the month after the service month and is held as a yyyymmdd number. The era
// text pads one-digit years, months and days with a half-width space, so the expected strings must
// match space for space.
TEST(HelperPayPrint, PayDatesAndPeriods)
{
    struct Case { int month; int payDay; int date; const char* text; };
    // Pay day 30 stands for the last day of the month, not the 30th: 200712 with 30 gives
    // 20080131. Other days are only cut back when the month is too short, so 29 stays 29 in
    // February 2020 but becomes 28 in February 2019. The rows on both sides of May 2019 check the
    // change of era.
    const Case cases[] = {
        {200604, 25, 20060525, "平成18年 5月25日"},
        {200601, 30, 20060228, "平成18年 2月28日"},   // pay day 30: last day of February
        {200701, 30, 20070228, "平成19年 2月28日"},
        {200712, 30, 20080131, "平成20年 1月31日"},
        {200604, 30, 20060531, "平成18年 5月31日"},
        {201812, 10, 20190110, "平成31年 1月10日"},   // December rolls into the next year
        {201901, 29, 20190228, "平成31年 2月28日"},   // no 29 February 2019: the last day
        {202001, 29, 20200229, "令和 2年 2月29日"},
        {202003, 31, 20200430, "令和 2年 4月30日"},
    };
    for (const Case& c : cases) {
        // Joins month and pay day into one number, such as 20060425, so a failure names its case.
        SCOPED_TRACE(c.month * 100 + c.payDay);
        EXPECT_EQ(SikyuDate(c.month, c.payDay), c.date);
        EXPECT_EQ(EraDayText(SikyuDate(c.month, c.payDay)), QString::fromUtf8(c.text));
    }
    // Pay day 0 yields the date 0 instead of a day in the next month.
    EXPECT_EQ(SikyuDate(200604, 0), 0);
    EXPECT_EQ(PeriodText(200604), QStringLiteral("平成18年 4月 1日　～　平成18年 4月30日"));
    // February 2008 checks that the period ends on the 29th in a leap year.
    EXPECT_EQ(PeriodText(200802), QStringLiteral("平成20年 2月 1日　～　平成20年 2月29日"));
}

TEST(HelperPayPrint, Titles)
{
    // The ledger title takes a year without a month, so 2019 keeps the era it began in, although
    // the era changed that May. A one-digit era year is padded with a full-width space, as in
    // 2020.
    EXPECT_EQ(TinginTitle(2006), QStringLiteral("（平成１８年）給　与　賃　金　台　帳"));
    EXPECT_EQ(TinginTitle(2019), QStringLiteral("（平成３１年）給　与　賃　金　台　帳"));
    EXPECT_EQ(TinginTitle(2020), QStringLiteral("（令和　２年）給　与　賃　金　台　帳"));
    // The argument is the service month, but the title names the following month: 200604 is shown
    // as May and 201812 as January of the next era year.
    EXPECT_EQ(SyukeiTitle(200604), QStringLiteral("ヘルパー支給集計（平成18年 5月分）"));
    EXPECT_EQ(SyukeiTitle(201812), QStringLiteral("ヘルパー支給集計（平成31年 1月分）"));
    const auto days = TinginDayHeadings();
    // Index 0 is January. The padding is not uniform: the headings at indexes 2 and 8 start with a
    // full-width space, those at 0 and 6 with a half-width one. Evening them out would fail here.
    EXPECT_EQ(days[0], QStringLiteral(" 1月25日"));
    EXPECT_EQ(days[2], QStringLiteral("　3月25日"));
    EXPECT_EQ(days[6], QStringLiteral(" 7月25日"));
    EXPECT_EQ(days[8], QStringLiteral("　9月25日"));
    EXPECT_EQ(days[11], QStringLiteral("12月25日"));
    // The print dialog's month line: era year and month without leading zeros, full width.
    EXPECT_EQ(PrintMonthText(200610), QStringLiteral("平成１８年１０月分を印刷します。"));
    // May 2019 is the first month of the new era and April the last of the old one, so these two
    // lines pin the switch to the month.
    EXPECT_EQ(PrintMonthText(201905), QStringLiteral("令和１年５月分を印刷します。"));
    EXPECT_EQ(PrintMonthText(201904), QStringLiteral("平成３１年４月分を印刷します。"));
}

TEST(HelperPayPrint, RevisionsByMonth)
{
    // A month takes the latest revision that has started by then. The months just before and at
    // each change are checked: 200603 and 200604, then 200609 and 200610.
    EXPECT_EQ(JissekiRevisionForMonth(200603), TJissekiRevision::First);
    EXPECT_EQ(JissekiRevisionForMonth(200604), TJissekiRevision::H1804);
    EXPECT_EQ(JissekiRevisionForMonth(200609), TJissekiRevision::H1804);
    EXPECT_EQ(JissekiRevisionForMonth(200610), TJissekiRevision::H1810);
    EXPECT_EQ(JissekiRevisionForMonth(201204), TJissekiRevision::H1810);
    EXPECT_EQ(JissekiHeadings(TJissekiRevision::First).front(), QStringLiteral("区分"));
    EXPECT_EQ(JissekiHeadings(TJissekiRevision::First).size(), 11u);
    const auto h1810 = JissekiHeadings(TJissekiRevision::H1810);
    // The size is asserted, not just expected, because the lines below index up to 10.
    ASSERT_EQ(h1810.size(), 11u);
    EXPECT_EQ(h1810[0], QStringLiteral("訪問日"));
    EXPECT_EQ(h1810[6], QStringLiteral("移動ⅠＡ"));
    EXPECT_EQ(h1810[10], QStringLiteral("その他"));
}

TEST(HelperPayPrint, CaptionsAndMasks)
{
    // Empty table: the statement's own table; item 11 交通費 prints 0, item 5 prints blank.
    const TMeisaiFormats s = SiharaiFormats({});
    // Item numbers count from 1 and are used directly as indexes, so Sikyu[11] is item 11. The
    // mask alone decides how zero looks: "#,##0" prints 0 and "#,###" prints nothing.
    EXPECT_EQ(s.Sikyu[11].Caption, QStringLiteral("交通費"));
    EXPECT_EQ(FormatAmount(s.Sikyu[11].Mask, 0), QStringLiteral("0"));
    EXPECT_EQ(FormatAmount(s.Sikyu[5].Mask, 0), QString());
    EXPECT_EQ(s.Sikyu[4].Caption, QStringLiteral("居宅介護"));
    EXPECT_EQ(s.Koujo[3].Caption, QStringLiteral("社会保険料"));
    EXPECT_EQ(s.Koujo[3].Mask, QStringLiteral("#,###"));
    EXPECT_EQ(s.Sikyu[6].Mask, QStringLiteral("#,###"));
    // The other readers' defaults.
    const TMeisaiCaptions d = DefaultMeisaiCaptions();
    // These defaults are a separate set from the statement's own: item 4 and deduction 3 have
    // other captions, and item 11, captioned there, is empty here.
    EXPECT_EQ(d.Sikyu[4], QStringLiteral("移動介護"));
    EXPECT_EQ(d.Koujo[3], QStringLiteral("社会保険"));
    EXPECT_TRUE(d.Sikyu[11].isEmpty());
    // Rows from the table: other kinds and item numbers are left aside, items without a row
    // are empty and print zero blank.
    const TMeisaiRow rows[] = {{1, 1, QStringLiteral("基本給")}, {3, 2, QStringLiteral("保険")},
                               {16, 1, QStringLiteral("x")}, {2, 3, QStringLiteral("y")}};
    // A row holds item number, kind, caption, in that order. Kind 1 goes to Sikyu and kind 2 to
    // Koujo, so {3, 2, ...} fills Koujo[3]. Item 16 and kind 3 are dropped. Once the table has
    // rows, the built-in captions no longer fill the gaps.
    const TMeisaiFormats t = SiharaiFormats(rows);
    EXPECT_EQ(t.Sikyu[1].Caption, QStringLiteral("基本給"));
    EXPECT_EQ(t.Sikyu[1].Mask, QStringLiteral("#,##0"));
    EXPECT_EQ(t.Koujo[3].Mask, QStringLiteral("#,##0"));
    EXPECT_TRUE(t.Sikyu[2].Caption.isEmpty());
    EXPECT_EQ(t.Sikyu[2].Mask, QStringLiteral("#,###"));
    // Amounts.
    EXPECT_EQ(FormatAmount(QStringLiteral("#,##0"), 1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(FormatAmount(QStringLiteral("#,###"), 999), QStringLiteral("999"));
    EXPECT_EQ(FormatAmount(QStringLiteral("#,##0"), -1500), QStringLiteral("-1,500"));
    // A missing amount prints blank even under a mask that prints zero as 0, so null and zero stay
    // distinct on paper.
    EXPECT_EQ(FormatAmount(QStringLiteral("#,##0"), std::nullopt), QString());
}

namespace {
// Builds a row from its day, its time in half hours and its amounts, which fill Kingaku from index
// 1. A shorter list leaves the later amounts at their defaults.
TJissekiPrintRow Row(int dd, double halfHours, std::initializer_list<std::int64_t> kingaku)
{
    TJissekiPrintRow r;
    r.Dd = dd;
    r.ServiceJikan = halfHours;
    int k = 1;
    for (std::int64_t v : kingaku)
        r.Kingaku[k++] = v;
    return r;
}
} // namespace

TEST(HelperPayPrint, ActivityCategoriesAndSums)
{
    const auto rev = TJissekiRevision::H1810;
    // The category is the number of the first non-zero amount column, so {0, 500} gives 2 and
    // {1200, 0, 300} gives 1, whatever follows. The First revision does not count column 5 and
    // returns 0 for the same row.
    EXPECT_EQ(JissekiCategory(rev, Row(1, 2, {0, 500})), 2);
    EXPECT_EQ(JissekiCategory(rev, Row(1, 2, {1200, 0, 300})), 1);
    EXPECT_EQ(JissekiCategory(rev, Row(1, 2, {0, 0, 0, 0, 800})), 5);
    EXPECT_EQ(JissekiCategory(TJissekiRevision::First, Row(1, 2, {0, 0, 0, 0, 800})), 0);

    // Each amount sum is the sum of its column; the hours go to the row's first category.
    const TJissekiPrintRow rows[] = {Row(1, 3, {1200, 0, 300, 0, 0, 150, 20}),
                                     Row(2, 1.5, {0, 500}),
                                     Row(2, 1.5, {0, 500})};  // an equal row counts again
    // The first row has amounts in columns 1 and 3, but its 3 half hours count once, under
    // category 1. The two equal rows add 1.5 each to category 2, giving 3, and their amounts add
    // up to 1000.
    const TJissekiSums s = JissekiSums(rev, rows);
    EXPECT_EQ(s.Kingaku[1], 1200);
    EXPECT_EQ(s.Kingaku[2], 1000);
    EXPECT_EQ(s.Kingaku[3], 300);
    EXPECT_EQ(s.Kingaku[6], 150);
    EXPECT_EQ(s.Kingaku[7], 20);
    EXPECT_EQ(s.HalfHours[1], 3);
    EXPECT_EQ(s.HalfHours[2], 3);
    EXPECT_EQ(s.HalfHours[3], 0);

    // First revision: a row with only KINGAKU_5 adds only its carfare and other.
    const TJissekiPrintRow first[] = {Row(1, 2, {0, 0, 0, 0, 800, 100, 5})};
    // With category 0 the row's hours go nowhere, which is why the whole HalfHours array is
    // compared with zeros.
    const TJissekiSums f = JissekiSums(TJissekiRevision::First, first);
    EXPECT_EQ(f.Kingaku[5], 0);
    EXPECT_EQ(f.Kingaku[6], 100);
    EXPECT_EQ(f.Kingaku[7], 5);
    EXPECT_EQ(f.HalfHours, (OneBasedArray<double, 5>{}));

    // The argument is in half hours and is halved for display: 3 gives 1.5 and 1.5 gives 0.75. At
    // least one decimal is kept, and zero prints blank.
    EXPECT_EQ(HoursText(3), QStringLiteral("1.5"));
    EXPECT_EQ(HoursText(1.5), QStringLiteral("0.75"));
    EXPECT_EQ(HoursText(2), QStringLiteral("1.0"));
    EXPECT_EQ(HoursText(0.5), QStringLiteral("0.25"));
    EXPECT_EQ(HoursText(0), QString());
}

TEST(HelperPayPrint, ActivityPages)
{
    const auto rev = TJissekiRevision::H1810;
    // A page holds 37 rows. The counts cover a part page, exactly one and two full pages, and one
    // row more than each.
    for (int n : {3, 37, 38, 74, 75}) {
        SCOPED_TRACE(n);
        std::vector<TJissekiPrintRow> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back(Row(1 + i % 28, 2, {100}));
        const auto pages = JissekiPages(rev, rows);
        // Rounds up in integer arithmetic: 37 rows give 73 / 37 = 1 page and 38 give 74 / 37 = 2.
        // It is an assertion because pages.back() below needs at least one page.
        ASSERT_EQ(static_cast<int>(pages.size()), (n + 36) / 37);
        int seen = 0;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].LastOfWorker, p + 1 == pages.size());
            seen += static_cast<int>(pages[p].Rows.size());
            EXPECT_LE(pages[p].Rows.size(), 37u);
            if (!pages[p].LastOfWorker) {
                // Pages before the last carry default sums, so no partial total can be taken for
                // the worker's total.
                EXPECT_EQ(pages[p].Sums, TJissekiSums{});
            }
        }
        EXPECT_EQ(seen, n);
        // The last page totals the rows of all pages, not just its own: for 38 rows it holds one
        // row but shows 3800 and 76 half hours.
        EXPECT_EQ(pages.back().Sums.Kingaku[1], 100 * n);
        EXPECT_EQ(pages.back().Sums.HalfHours[1], 2 * n);
    }
    EXPECT_TRUE(JissekiPages(rev, {}).empty());
}

TEST(HelperPayPrint, LedgerAprilToJune)
{
    std::vector<TSalaryMonth> rows;
    for (int m = 4; m <= 6; ++m) {
        TSalaryMonth r;
        r.Yyyymm = 200600 + m;
        // The amounts differ by month and by item, so a value put in the wrong row or column is
        // noticed.
        r.Salary.Sikyu[1] = 1000 * m;
        r.Salary.Sikyu[15] = 1000 * m + 5;
        r.Salary.Koujo[15] = 900 * m;
        rows.push_back(r);
    }
    const TTinginTable t = TinginTable(rows);
    for (int col = 0; col < 12; ++col) {
        const int m = col + 1;
        const bool has = m >= 4 && m <= 6;
        // The table counts from 0: column = month - 1, Sikyu items 1 to 15 are rows 0 to 14, and
        // Koujo item 15 is row 29. May lands in column 4 with 5000, 5005 and 4500. Months without
        // a salary row stay 0.
        EXPECT_EQ(t[0][col], has ? 1000 * m : 0);
        EXPECT_EQ(t[14][col], has ? 1000 * m + 5 : 0);
        EXPECT_EQ(t[29][col], has ? 900 * m : 0);
        EXPECT_EQ(t[1][col], 0);
    }
    // The other months: a captioned item prints 0, an uncaptioned one blank.
    const TMeisaiFormats f = FormatsOfCaptions(DefaultMeisaiCaptions());
    // The table holds 0 both for a missing month and for an unused item, so only the item's mask
    // can tell them apart when printing.
    EXPECT_EQ(FormatAmount(f.Sikyu[1].Mask, t[0][0]), QStringLiteral("0"));
    EXPECT_EQ(FormatAmount(f.Sikyu[5].Mask, t[4][0]), QString());
}
