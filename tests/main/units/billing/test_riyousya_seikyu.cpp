// The invoice engine: revisions by month, titles and dates, hours from integer units, content
// names, the pages of 20 lines, the slot rules of each revision, the amount and the cost
// summary (with a recipient holding two month totals), the addressee and child rules.
#include "UnitRiyousyaSeikyu.h"

#include <gtest/gtest.h>

using namespace nb::billing;

namespace {

// Passes on a reference, and several tables below store its address, so a profile has to outlive
// the test that uses it.
const TSeikyuProfile& P(TSeikyuRevision r) { return SeikyuProfile(r); }

// The units are a stored integer whose length in time depends on the profile: 4 is one hour in
// quarter hours but two in half hours. Times are five characters wide, with a leading blank before
// a one-digit hour.
TSeikyuVisitRow visit(int id, int date, const char* start, const char* end, int code, int units,
                      int helper = 1, std::int64_t hutan = 0, int naiyo = 1, std::int64_t huyou = 0)
{
    TSeikyuVisitRow r;
    r.ServiceMeisaiId = id;
    r.ServiceNaiyoId = naiyo;
    r.ServiceDate = date;
    r.StartJikan = QString::fromUtf8(start);
    r.EndJikan = QString::fromUtf8(end);
    r.ServiceCode = code;
    r.ServiceJikanTani = units;
    r.HelperNumber = helper;
    r.HonninHutan = hutan;
    r.HuyouHutan = huyou;
    return r;
}

TSeikyuInput inputWithVisits(int month, int count)
{
    TSeikyuInput in;
    in.BillingMonth = month;
    in.Office = {1, 1};
    in.Recipient = TSeikyuRecipient{};
    // Gives each visit a slot of its own, so that rows are not merged into one line. Days run from
    // 1 to 28, which exist in each month, and the hour moves on after 28 visits: i = 20 is day 21
    // at 6:00, i = 28 is day 1 at 7:00.
    for (int i = 0; i < count; ++i)
        in.Visits.push_back(visit(i + 1, month * 100 + 1 + i % 28, QString::asprintf("%2d:00", 6 + i / 28).toUtf8().constData(),
                                  QString::asprintf("%2d:00", 7 + i / 28).toUtf8().constData(), 111111, 4, 1, 100));
    return in;
}

} // namespace

TEST(SeikyuRevision, ByBillingMonth)
{
    // The months come in pairs on both sides of a change, such as 201203 and 201204, so a boundary
    // moved by one month fails.
    const struct { int month; TSeikyuRevision rev; const char* cls; } rows[] = {
        {202404, TSeikyuRevision::H2404, "TRepRiyousyaSeikyu_H2404"},
        {201204, TSeikyuRevision::H2404, "TRepRiyousyaSeikyu_H2404"},
        {201203, TSeikyuRevision::H1810, "TRepRiyousyaSeikyu_H1810"},
        {200610, TSeikyuRevision::H1810, "TRepRiyousyaSeikyu_H1810"},
        {200609, TSeikyuRevision::H1804, "TRepRiyousyaSeikyu_H1804"},
        {200604, TSeikyuRevision::H1804, "TRepRiyousyaSeikyu_H1804"},
        {200603, TSeikyuRevision::First, "TRepRiyousyaSeikyu"},
        {200304, TSeikyuRevision::First, "TRepRiyousyaSeikyu"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(SeikyuRevisionOf(r.month), r.rev) << r.month;
        // Compares the characters of the names, not the pointers.
        EXPECT_STREQ(SeikyuProfileOf(r.month).ClassName, r.cls) << r.month;
    }
}

TEST(SeikyuTitles, MonthTitlesAndDates)
{
    // The date is the 10th of the month after the billing month, so 201912 runs over into January
    // of the next year. Era and year are worked out separately for title and date, which is why
    // 201904 has a Heisei title and a Reiwa date. One-digit numbers in the date are padded with a
    // full-width space.
    const struct { TSeikyuRevision rev; int month; const char* title; const char* date; } rows[] = {
        {TSeikyuRevision::H2404, 201204, "平成２４年４月分", "平成 ２４年 　５月 １０日"},
        {TSeikyuRevision::H2404, 201903, "平成３１年３月分", "平成 ３１年 　４月 １０日"},
        {TSeikyuRevision::H2404, 201904, "平成３１年４月分", "令和 元年 　５月 １０日"},   // 10 April 2019 is Heisei
        {TSeikyuRevision::H2404, 201905, "令和元年５月分", "令和 元年 　６月 １０日"},
        {TSeikyuRevision::H2404, 201912, "令和元年１２月分", "令和 　２年 　１月 １０日"},
        {TSeikyuRevision::H1810, 200610, "平成１８年１０月分", "平成 １８年 １１月 １０日"},
        {TSeikyuRevision::H1810, 201905, "令和０１年５月分", "令和 　１年 　６月 １０日"},  // no "元年" form
        {TSeikyuRevision::First, 200303, "平成１５年３月分", "平成 １５年 　４月 １０日"},
    };
    for (const auto& r : rows) {
        // The last argument selects the document: 1 for an invoice, 0 for a receipt.
        const TSeikyuTitles t = SeikyuTitles(P(r.rev), r.month, 1);
        EXPECT_EQ(t.MonthTitle, QString::fromUtf8(r.title)) << r.month;
        EXPECT_EQ(t.Date, QString::fromUtf8(r.date)) << r.month;
        EXPECT_EQ(t.Title, QStringLiteral("請　　　求　　　書"));
        EXPECT_EQ(t.AmountTitle, QStringLiteral("御請求金額"));
    }
    const TSeikyuTitles receipt = SeikyuTitles(P(TSeikyuRevision::H2404), 201904, 0);
    EXPECT_EQ(receipt.Title, QStringLiteral("領　　　収　　　書"));
    EXPECT_EQ(receipt.AmountTitle, QStringLiteral("領収金額"));
    EXPECT_EQ(receipt.Message, QStringLiteral("上記のとおり領収いたしました。"));
    // A receipt leaves year, month and day blank but still prints the era. It is that of the
    // following month, Reiwa here, although April 2019 itself is Heisei.
    EXPECT_EQ(receipt.Date, QStringLiteral("令和 　年　 　月　 　日"));
    EXPECT_EQ(receipt.Caption, QStringLiteral("利用者領収書"));
}

TEST(SeikyuHours, FromIntegerUnits)
{
    const auto& q = P(TSeikyuRevision::H2404);
    const auto& h = P(TSeikyuRevision::H1810);
    // A line shows units / 4 or units / 2 in the shortest form, while the total has one fixed
    // decimal. The ties matter: 1 / 4 = 0.25 must give 0.3 and 4001 / 4 = 1000.25 must give
    // 1,000.3, where rounding ties to even would give 0.2 and 1,000.2.
    const struct { const TSeikyuProfile* p; int units; const char* line; const char* total; const char* why; } rows[] = {
        {&q, 4, "1", "1.0", "quarter hours, shortest form"},
        {&q, 6, "1.5", "1.5", ""},
        {&q, 3, "0.75", "0.8", "0.75 rounds half away from zero"},
        {&q, 1, "0.25", "0.3", "0.25 -> 0.3"},
        {&q, 7, "1.75", "1.8", "1.75 -> 1.8"},
        {&q, 0, "0", "0.0", ""},
        {&q, 4001, "1000.25", "1,000.3", "thousands separated on the totals row"},
        {&h, 3, "1.5", "1.5", "half hours"},
        {&h, 7, "3.5", "3.5", ""},
        {&h, 1, "0.5", "0.5", ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(SeikyuLineHours(*r.p, r.units), QString::fromUtf8(r.line)) << r.units << " " << r.why;
        EXPECT_EQ(SeikyuTotalHours(*r.p, r.units), QString::fromUtf8(r.total)) << r.units << " " << r.why;
    }
}

TEST(SeikyuContent, NamesPerProfile)
{
    const TSeikyuOffice home{1, 1}, mobility{2, 1};
    // An id without a name gives empty text, not an error. For the mobility office ids 2 and 3 are
    // not in letter order: 2 is Ｃ and 3 is Ｂ.
    const struct { TSeikyuRevision rev; TSeikyuOffice office; int id; const char* name; } rows[] = {
        {TSeikyuRevision::H2404, home, 3, "通院(伴う)"},
        {TSeikyuRevision::H2404, home, 5, "通院乗降"},
        {TSeikyuRevision::H2404, home, 6, ""},
        {TSeikyuRevision::H2404, home, 0, ""},
        {TSeikyuRevision::H2404, mobility, 1, "移動ⅠＡ"},
        {TSeikyuRevision::H2404, mobility, 2, "移動ⅠＣ"},
        {TSeikyuRevision::H2404, mobility, 3, "移動ⅠＢ"},
        {TSeikyuRevision::H2404, mobility, 4, ""},
        {TSeikyuRevision::H1810, home, 5, "居宅日常"},
        {TSeikyuRevision::H1810, mobility, 1, "移動ⅠＡ"},
        {TSeikyuRevision::H1804, home, 3, "外出基本"},
        {TSeikyuRevision::H1804, mobility, 1, "居宅身体"}, // no outing-support names before 2006-10
        {TSeikyuRevision::First, home, 3, "居宅移動"},
        {TSeikyuRevision::First, home, 4, "居宅移動介護"},
    };
    // The month stays at 201204 for each row, so differences between revisions come from the
    // profile alone.
    for (const auto& r : rows)
        EXPECT_EQ(SeikyuContentName(P(r.rev), r.office, 201204, r.id), QString::fromUtf8(r.name))
            << int(r.rev) << " id " << r.id;
}

TEST(SeikyuPages, TwentyLinesAPage)
{
    const auto& p = P(TSeikyuRevision::H2404);
    // Exactly 20 visits must fill one page without opening an empty second one.
    const TSeikyuDocument one = BuildSeikyuDocument(p, inputWithVisits(201204, 20));
    ASSERT_EQ(one.Pages.size(), 1u);
    EXPECT_EQ(one.Pages[0].Lines.size(), 20u);
    EXPECT_EQ(one.Pages[0].TotalsTitle, QStringLiteral("合　　計"));
    // 20 visits of 4 quarter hours are 20.0 hours, and 20 times 100 yen is 2,000.
    EXPECT_EQ(one.Pages[0].TotalsHours, QStringLiteral("20.0"));
    EXPECT_EQ(one.Pages[0].TotalsHutan, QStringLiteral("2,000"));

    const TSeikyuDocument two = BuildSeikyuDocument(p, inputWithVisits(201204, 21));
    ASSERT_EQ(two.Pages.size(), 2u);
    EXPECT_EQ(two.Pages[0].Lines.size(), 20u);
    EXPECT_EQ(two.Pages[0].TotalsTitle, QStringLiteral("小　　計"));
    // The subtotal covers the 20 lines printed so far.
    EXPECT_EQ(two.Pages[0].TotalsHutan, QStringLiteral("2,000"));
    // The amount to pay is printed on the first page only, so a later page leaves it empty.
    EXPECT_FALSE(two.Pages[0].Amount.isEmpty());
    EXPECT_EQ(two.Pages[1].Lines.size(), 1u);
    EXPECT_EQ(two.Pages[1].TotalsTitle, QStringLiteral("合　　計"));
    // The last page totals the whole document, 21 times 100, and not just its own single line.
    EXPECT_EQ(two.Pages[1].TotalsHutan, QStringLiteral("2,100"));
    EXPECT_EQ(two.Pages[1].TotalsHours, QStringLiteral("21.0"));
    EXPECT_TRUE(two.Pages[1].Amount.isEmpty());
    // The page number within the recipient counts from zero.
    EXPECT_EQ(two.Pages[1].RecipientPage, 1);

    // No visit lines: one page of ruled rows and a zero "合　　計".
    const TSeikyuDocument none = BuildSeikyuDocument(p, inputWithVisits(201204, 0));
    ASSERT_EQ(none.Pages.size(), 1u);
    EXPECT_TRUE(none.Pages[0].Lines.empty());
    EXPECT_EQ(none.Pages[0].TotalsTitle, QStringLiteral("合　　計"));
    // A co-payment total of zero prints as empty text, although the title of the row is still
    // there.
    EXPECT_EQ(none.Pages[0].TotalsHutan, QString());
}

TEST(SeikyuLines, OneVisitLine)
{
    TSeikyuInput in;
    in.BillingMonth = 201204;
    in.Office = {1, 1};
    // Both rows share date, times and helper, so they form one slot and one printed line. Units
    // add up to 4 + 2 = 6, co-payments to 250 + 0.
    in.Visits = {visit(7, 20120401, " 9:00", "10:30", 111234, 4, 2, 250, 2),
                 visit(8, 20120401, " 9:00", "10:30", 111235, 2, 2, 0, 2)};
    // The fare refers to the first row by id and also repeats its date and times, which have to
    // agree with the slot.
    in.CarFares = {{7, 20120401, QStringLiteral(" 9:00"), QStringLiteral("10:30"), 480}};
    const TSeikyuDocument d = BuildSeikyuDocument(P(TSeikyuRevision::H2404), in);
    ASSERT_EQ(d.Pages[0].Lines.size(), 1u);
    const TSeikyuLine& l = d.Pages[0].Lines[0];
    // 1 April 2012 was a Sunday. Month and day are padded to two places with a blank.
    EXPECT_EQ(l.Date, QStringLiteral(" 4月 1日(日)"));
    EXPECT_EQ(l.Time, QStringLiteral(" 9:00～10:30"));
    EXPECT_EQ(l.Content, QStringLiteral("居宅家事"));
    EXPECT_EQ(l.Hours, QStringLiteral("1.5"));  // the slot's rows summed: 6 quarter hours
    EXPECT_EQ(l.Helper, QStringLiteral("2"));
    EXPECT_EQ(l.Hutan, QStringLiteral("250"));
    EXPECT_EQ(l.CarFare, QStringLiteral("480"));
    // The remark explains the helper column, and appears because a helper number above 1 is
    // printed.
    EXPECT_EQ(d.Pages[0].Remarks, QStringLiteral(" 派遣人数欄の数字は人目を表します。"));
    EXPECT_EQ(d.Pages[0].TotalsCarFare, QStringLiteral("480"));

    // A car-fare line with other times does not belong to the slot; zero co-payment prints nothing.
    in.CarFares[0].StartJikan = QStringLiteral("11:00");
    in.Visits[0].HonninHutan = 0;
    // Without a helper number above 1 the remark disappears again.
    in.Visits[0].HelperNumber = in.Visits[1].HelperNumber = 1;
    const TSeikyuDocument e = BuildSeikyuDocument(P(TSeikyuRevision::H2404), in);
    EXPECT_EQ(e.Pages[0].Lines[0].CarFare, QString());
    EXPECT_EQ(e.Pages[0].Lines[0].Hutan, QString());
    EXPECT_EQ(e.Pages[0].Remarks, QString());
}

TEST(SeikyuLines, SlotRulesPerRevision)
{
    // One visit of three code rows as the older dialogs store it: the carrier (lowest code)
    // holds the visit's units (4) and the money; the band rows hold their own units.
    auto input = [](int month) {
        TSeikyuInput in;
        in.BillingMonth = month;
        in.Office = {1, 1};
        const int d = month * 100 + 3;
        // The rows are deliberately out of code order. A builder that took the first row instead
        // of the lowest positive code would read 1 unit and no money. The last two rows carry 9
        // units and 999 yen so that including one by mistake changes the sums.
        in.Visits = {visit(12, d, "10:00", "12:00", 111300, 1, 1, 0),
                     visit(10, d, "10:00", "12:00", 111100, 4, 1, 300, 1, 0),
                     visit(11, d, "10:00", "12:00", 111200, 3, 1, 0),
                     visit(13, d, "10:00", "12:00", 0, 9, 1, 999),        // no service line
                     visit(14, d, "10:00", "12:00", 1000001, 9, 1, 999)}; // beyond the first revision's codes
        // Carries the id of the carrier but no times; the two older revisions still give this fare
        // to the visit.
        in.CarFares = {{10, d, QString(), QString(), 500}};
        return in;
    };
    // 2006-04: one line per slot, the lowest positive code's row alone (rows with codes of a
    // million and more are read like any other).
    const TSeikyuDocument h = BuildSeikyuDocument(P(TSeikyuRevision::H1804), input(200604));
    ASSERT_EQ(h.Pages[0].Lines.size(), 1u);
    // The carrier's 4 units are half hours, so 2.0.
    EXPECT_EQ(h.Pages[0].Lines[0].Hours, QStringLiteral("2.0"));
    EXPECT_EQ(h.Pages[0].Lines[0].Hutan, QStringLiteral("300"));
    EXPECT_EQ(h.Pages[0].Lines[0].CarFare, QStringLiteral("500"));
    // The sums keep raw units, 4, and not hours; conversion happens only when the text is made.
    EXPECT_EQ(h.RecipientSums, (TSeikyuSums{4, 300, 0, 500}));

    // First revision: every stored row with a code from 1 to 999999 prints; the hours count
    // the slot once, from its carrier; co-payments and car fare are summed as stored.
    const TSeikyuDocument f = BuildSeikyuDocument(P(TSeikyuRevision::First), input(200603));
    ASSERT_EQ(f.Pages[0].Lines.size(), 3u);
    // Lines come out in code order, not in stored order: 111100, 111200 and 111300 with 4, 3 and 1
    // half hours.
    EXPECT_EQ(f.Pages[0].Lines[0].Hours, QStringLiteral("2.0"));
    EXPECT_EQ(f.Pages[0].Lines[1].Hours, QStringLiteral("1.5"));
    EXPECT_EQ(f.Pages[0].Lines[2].Hours, QStringLiteral("0.5"));
    EXPECT_EQ(f.Pages[0].Lines[0].CarFare, QStringLiteral("500"));
    // The fare is printed on the line of its own row only, so one slot does not show it three
    // times.
    EXPECT_EQ(f.Pages[0].Lines[1].CarFare, QString());
    EXPECT_EQ(f.RecipientSums, (TSeikyuSums{4, 300, 0, 500}));
    // The printed lines add up to 4.0 hours, but the two band rows split the time already held by
    // the carrier, so the total is 2.0.
    EXPECT_EQ(f.Pages[0].TotalsHours, QStringLiteral("2.0"));
    EXPECT_EQ(f.Pages[0].Remarks, QString()); // the first revision has no remark

    // From 2006-10 every row of the slot is summed (no code filter).
    const TSeikyuDocument s = BuildSeikyuDocument(P(TSeikyuRevision::H1810), input(200610));
    ASSERT_EQ(s.Pages[0].Lines.size(), 1u);
    // Here the trap rows count as well: 1 + 4 + 3 + 9 + 9 = 26 half hours.
    EXPECT_EQ(s.Pages[0].Lines[0].Hours, QStringLiteral("13.0"));
    // 300 + 999 + 999 = 2,298.
    EXPECT_EQ(s.Pages[0].Lines[0].Hutan, QStringLiteral("2,298"));
}

TEST(SeikyuLines, FirstRevisionHuyouHutanOnTheTotalOnly)
{
    // 22 visits make two pages, and the two amounts sit on the first and the last visit. The total
    // on page two therefore has to include a row from page one.
    TSeikyuInput in = inputWithVisits(200510, 22);
    in.Visits[0].HuyouHutan = 300;
    in.Visits[21].HuyouHutan = 200;
    const TSeikyuDocument d = BuildSeikyuDocument(P(TSeikyuRevision::First), in);
    ASSERT_EQ(d.Pages.size(), 2u);
    // The subtotal page leaves this cell empty even though it holds the 300.
    EXPECT_EQ(d.Pages[0].TotalsUntitled, QString());
    EXPECT_EQ(d.Pages[1].TotalsUntitled, QStringLiteral("500"));
    // The same input under the next revision prints nothing here.
    EXPECT_EQ(BuildSeikyuDocument(P(TSeikyuRevision::H1804), in).Pages[1].TotalsUntitled, QString());
}

TEST(SeikyuAmount, SubsidyAndTwoTotals)
{
    // An absent joseiFutan is not the same as 0: without a value the normal co-payments are
    // charged, while 0 means nothing is left to pay.
    auto total = [](std::int64_t honnin, std::int64_t huyo, int josei, std::optional<std::int64_t> joseiFutan) {
        TSeikyuTotal t;
        t.HonninRiyousyaHutan = honnin;
        t.HuyoRiyousyaHutan = huyo;
        t.JoseiJititai = josei;
        t.JoseiRiyousyaFutan = joseiFutan;
        return t;
    };
    const auto& cur = P(TSeikyuRevision::H2404);
    const auto& old = P(TSeikyuRevision::H1804);
    // Without a subsidy the amount is 1500 + 200 + 800 = 2500. With one, the stored 300 replaces
    // both co-payments but not the other costs: 300 + 800 = 1100. The choice is made for each
    // total, so a subsidised 0 beside an ordinary 900 gives 900. An absent third value adds
    // nothing.
    const struct { const TSeikyuProfile* p; std::vector<TSeikyuTotal> totals; std::optional<std::int64_t> gai; std::int64_t amount; const char* why; } rows[] = {
        {&cur, {total(1500, 200, 0, std::nullopt)}, 800, 2500, "co-payments and every non-benefit cost"},
        {&cur, {total(1500, 200, 1, 300)}, 800, 1100, "the subsidised co-payment"},
        {&cur, {total(1500, 200, 1, std::nullopt)}, std::nullopt, 1700, "subsidy flag without a stored amount"},
        {&cur, {total(1500, 0, 0, std::nullopt), total(1500, 0, 0, std::nullopt)}, 100, 3100, "two totals with equal co-payments both count"},
        {&cur, {total(1500, 0, 1, 0), total(900, 0, 0, std::nullopt)}, std::nullopt, 900, "subsidy per total"},
        {&old, {total(1500, 200, 1, 300)}, 800, 2500, "no subsidy rule before 2006-10"},
        {&cur, {}, std::nullopt, 0, "no totals"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SeikyuAmountYen(*r.p, r.totals, r.gai), r.amount) << r.why;
}

TEST(SeikyuCost, TenthAndCapPerTotal)
{
    // A tenth of 12345 is 1234.5, so the two rules differ by one yen; on a multiple of ten they
    // agree.
    EXPECT_EQ(SeikyuTenth(TTenthRule::RoundDown, 12345), 1234);
    EXPECT_EQ(SeikyuTenth(TTenthRule::RoundUp, 12345), 1235);
    EXPECT_EQ(SeikyuTenth(TTenthRule::RoundUp, 12340), 1234);
    EXPECT_EQ(SeikyuTenth(TTenthRule::RoundDown, 0), 0);

    TSeikyuTotal a;
    a.SienhiTotalYen = 12345;
    a.HonninRiyousyaHutan = 1234;
    TSeikyuTotal b;
    b.SienhiTotalYen = 20005;
    b.HonninRiyousyaHutan = 2000;
    // With this result the 700 below replaces the co-payment of 2000 in the adjusted figure. The
    // first total has no such entry and keeps its 1234.
    b.JogenKanriKekka = 2;
    b.JogenKanriGaku = 700;
    const TSeikyuCost cur = SeikyuCost(P(TSeikyuRevision::H2404), {a, b});
    EXPECT_EQ(cur.Total, 32350);
    // The tenth is rounded for each total and then added. Rounding the sum instead would give
    // 32350 / 10 = 3235, one yen more than 3234.
    EXPECT_EQ(cur.Tenth, 1234 + 2000);
    EXPECT_EQ(cur.Adjusted, 1234 + 700);
    // Stays unset while no total is subsidised, which keeps the fourth row out of the box.
    EXPECT_FALSE(cur.Josei);
    // The older profile rounds up, so both totals gain a yen.
    EXPECT_EQ(SeikyuCost(P(TSeikyuRevision::H1810), {a, b}).Tenth, 1235 + 2001);

    // The document: the box on the first page only, the fourth row while subsidised.
    TSeikyuInput in = inputWithVisits(201204, 21);
    // The subsidy changes only the second total: 1234 + 100 = 1334 in the fourth row, while the
    // adjusted figure stays at 1234 + 700 = 1934.
    b.JoseiJititai = 1;
    b.JoseiRiyousyaFutan = 100;
    in.Totals = {a, b};
    const TSeikyuDocument d = BuildSeikyuDocument(P(TSeikyuRevision::H2404), in);
    ASSERT_EQ(d.Pages.size(), 2u);
    EXPECT_EQ(d.Pages[0].Cost.Total, QStringLiteral("32,350 円"));
    EXPECT_EQ(d.Pages[0].Cost.Tenth, QStringLiteral("3,234 円"));
    EXPECT_EQ(d.Pages[0].Cost.Adjusted, QStringLiteral("1,934 円"));
    EXPECT_EQ(d.Pages[0].Cost.JoseiTitle, QStringLiteral("助成後利用者負担額"));
    EXPECT_EQ(d.Pages[0].Cost.Josei, QStringLiteral("1,334 円"));
    // The amount follows the subsidised figure from the totals, not the 2,100 yen on the visit
    // lines, and is written in full-width digits.
    EXPECT_EQ(d.Pages[0].Amount, QStringLiteral("￥ １，３３４．－"));
    EXPECT_EQ(d.Pages[1].Cost.Total, QString());
    // The row title is repeated on the second page although its figure is left empty.
    EXPECT_EQ(d.Pages[1].Cost.JoseiTitle, QStringLiteral("助成後利用者負担額"));
    EXPECT_EQ(d.Pages[1].Cost.Josei, QString());
    EXPECT_TRUE(d.CostBox);
    in.Office.SienKubunId = 2; // a mobility-support office prints no box
    EXPECT_FALSE(BuildSeikyuDocument(P(TSeikyuRevision::H2404), in).CostBox);
    EXPECT_FALSE(BuildSeikyuDocument(P(TSeikyuRevision::H1804), in).CostBox);
}

TEST(SeikyuAddressee, GuardianAndChildRules)
{
    TSeikyuRecipient r;
    r.PostNumber = QStringLiteral("100-0001");
    r.Address1 = QStringLiteral("本人住所");
    r.RiyousyaName = QStringLiteral("山田太郎");
    r.JidouName = QStringLiteral("山田花子");
    r.HuyoPostNumber = QStringLiteral("200-0002");
    r.HuyoAddress1 = QStringLiteral("扶養者住所");
    r.HuyoName = QStringLiteral("山田一郎");
    // The current profile prints the child's name whenever it is not blank, whatever HouKubun
    // says, and a full-width space counts as blank. The older ones also require the child
    // category, which is 3 up to H1804 and 4 from H1810.
    const struct { TSeikyuRevision rev; int hou; const char* jidou; const char* name; } rows[] = {
        {TSeikyuRevision::H2404, 1, "山田花子", "山田花子"},
        {TSeikyuRevision::H2404, 4, "　", "山田太郎"},   // blank child's name
        {TSeikyuRevision::H1810, 4, "山田花子", "山田花子"}, // 障害児 from 2006-10
        {TSeikyuRevision::H1810, 4, "", ""},
        {TSeikyuRevision::H1810, 3, "山田花子", "山田太郎"}, // 精神障害者 from 2006-10
        {TSeikyuRevision::H1804, 3, "山田花子", "山田花子"}, // 児童 in the older registers
        {TSeikyuRevision::First, 4, "山田花子", "山田太郎"},
    };
    for (const auto& row : rows) {
        TSeikyuInput in;
        in.BillingMonth = 201204;
        r.HouKubun = row.hou;
        r.JidouName = QString::fromUtf8(row.jidou);
        in.Recipient = r;
        const TSeikyuDocument d = BuildSeikyuDocument(P(row.rev), in);
        EXPECT_EQ(d.RiyousyaName, QString::fromUtf8(row.name)) << int(row.rev) << " " << row.hou;
        // The addressee is the guardian in each of these rows, whichever name is printed as the
        // recipient.
        EXPECT_EQ(d.AddresseeName, QStringLiteral("山田一郎"));
        EXPECT_EQ(d.AddresseePost, QStringLiteral("200-0002"));
    }
    TSeikyuInput in;
    // Name and address fall back together: the guardian's address is still filled in, yet without
    // a guardian's name the recipient's own is used. The child's name left from the last row must
    // not become the addressee.
    r.HuyoName.clear();
    in.Recipient = r;
    const TSeikyuDocument self = BuildSeikyuDocument(P(TSeikyuRevision::H2404), in);
    EXPECT_EQ(self.AddresseeName, QStringLiteral("山田太郎"));
    EXPECT_EQ(self.AddresseeAddress1, QStringLiteral("本人住所"));
    // A document without a recipient must still build, with empty name fields.
    in.Recipient.reset();
    EXPECT_EQ(BuildSeikyuDocument(P(TSeikyuRevision::H2404), in).AddresseeName, QString());
}
