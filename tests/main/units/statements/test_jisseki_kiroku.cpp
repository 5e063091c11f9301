// The service record sheet engine over its three revision profiles: sheet counts, visit
// groups and continuation rows, hours and rides from integer units, the totals by content
// and pay-rate column with their struck cells, the addition marks and counts, and the header
// texts (title, name, contract text, digit cells).
#include "UnitJissekiKiroku.h"

#include <gtest/gtest.h>

using namespace UnitJissekiKiroku;

namespace {

// Returns a reference on purpose: two tests further down compare addresses, which works as long as
// a revision has one profile object that is handed out each time.
const TKirokuProfile& P(TKirokuRevision r) { return GetKirokuProfile(r); }

// The times are given without a colon. With the default 4 units a visit is one hour on the newer
// sheets, where a unit is a quarter of an hour. Qualification 1 puts the hours in the first rate
// column.
TKirokuVisitLine line(int date, int naiyo, const char* start, const char* end, int tani, int helper = 1, int code = 111111)
{
    TKirokuVisitLine l;
    l.ServiceDate = date;
    l.ServiceNaiyoId = naiyo;
    l.StartJikan = QString::fromLatin1(start);
    l.EndJikan = QString::fromLatin1(end);
    l.JikanTani = tani;
    l.HelperNumber = helper;
    l.ServiceCode = code;
    l.ServiceName = QStringLiteral("身体介護");
    l.ServiceSikaku = 1;
    return l;
}

// Generated visits run through days 1 to 28 and then begin again at day 1. The start text goes up
// by one per visit, so visits 0 and 28 share a date but start at "800" and "828" and stay
// separate. The temporary byte array lives until the call ends, and the helper copies it into a
// QString.
TKirokuInput input(int ym, int visits = 0)
{
    TKirokuInput in;
    in.ServiceYM = ym;
    in.RiyousyaName = QStringLiteral("山田　花子");
    in.JyukyusyaNo = QStringLiteral("1234567890");
    in.SichosonId = QStringLiteral("132012");
    in.JigyosyaNo1 = QStringLiteral("1310000001");
    for (int i = 0; i < visits; ++i)
        in.Lines.push_back(line(ym * 100 + 1 + i % 28, 1, QString::number(800 + i).toLatin1().constData(), "1000", 4));
    return in;
}

// The row is counted from 1 as on the printed sheet, the sheet from 0. Both go through at(), so a
// wrong number throws and does not read past the end.
const TKirokuTotalsRow& totals(const TKirokuReport& r, int row, int sheet = 0) { return r.Sheets.at(sheet).Totals.at(row - 1); }

} // namespace

TEST(JissekiKiroku, SheetCountsAtLeastOne)
{
    struct Case {
        int visits, lines, sheets, lastRows;
    };
    // The number of sheets is the visits divided by the lines per sheet, rounded up, and at least
    // one: 32 / 31 gives 2, while 44 / 22 gives exactly 2.
    const Case cases[] = {
        {0, 31, 1, 0},   // no line: one sheet of empty rows, "1 枚中 1 枚目"
        {31, 31, 1, 31}, // exactly one sheet
        {32, 31, 2, 1},  // the second sheet with one line
        {44, 22, 2, 22}, // two full sheets, no third
    };
    for (const Case& c : cases) {
        const TKirokuReport r = BuildKiroku(P(TKirokuRevision::H3004), input(202104, c.visits), c.lines);
        EXPECT_EQ(r.SheetCount, c.sheets) << c.visits;
        ASSERT_EQ(int(r.Sheets.size()), c.sheets);
        EXPECT_EQ(int(r.Sheets.back().Rows.size()), c.lastRows) << c.visits;
        EXPECT_EQ(r.Sheets.back().SheetNo, c.sheets);
    }
}

TEST(JissekiKiroku, DrivingLineIsAContinuationAndAddsItsUnitsToTheVisit)
{
    TKirokuInput in = input(202104);
    in.Lines.push_back(line(20210405, 1, "0900", "1000", 4));
    // The driving line has the date, times and helper number of the visit before it, and that is
    // what makes it part of the same visit. The addition line below repeats them for the same
    // reason.
    TKirokuVisitLine drive = line(20210405, 1, "0900", "1000", 2);
    drive.Unten = 1;
    in.Lines.push_back(drive);
    TKirokuVisitLine kinkyu = line(20210405, 1, "0900", "1000", 0, 1, 116026);
    kinkyu.KasanCode = 116026;
    in.Lines.push_back(kinkyu);
    in.Lines.push_back(line(20210405, 1, "1400", "1500", 4));   // same day: no day or weekday
    const TKirokuReport r = BuildKiroku(P(TKirokuRevision::H3004), in, 31);
    const auto& rows = r.Sheets[0].Rows;
    ASSERT_EQ(rows.size(), 3u);  // the addition line prints only as a mark
    EXPECT_EQ(rows[0].Day, QStringLiteral("5"));
    EXPECT_EQ(rows[0].Week, QStringLiteral("月"));
    EXPECT_EQ(rows[0].Naiyo, QStringLiteral("身体"));
    EXPECT_EQ(rows[0].Hours, QStringLiteral("1.5"));  // 4 + 2 units
    EXPECT_EQ(rows[0].Kinkyu, QStringLiteral("1"));   // 116026 counts from 2021-04
    EXPECT_TRUE(rows[1].Day.isEmpty());
    EXPECT_TRUE(rows[1].Naiyo.isEmpty());
    EXPECT_TRUE(rows[1].Hours.isEmpty());
    EXPECT_EQ(rows[1].Kinkyu, QStringLiteral("1"));   // continuations keep their marks
    EXPECT_TRUE(rows[2].Day.isEmpty());
    EXPECT_EQ(rows[2].Hours, QStringLiteral("1"));
    // The units of both visits, 4 + 2 + 4 = 10 quarter hours. The continuation row shows no hours,
    // but its units are in the sum through the first row.
    EXPECT_EQ(totals(r, 1).Provided, QStringLiteral("2.5"));
    // There is one addition line but the count is 2, as both rows of the first visit have the
    // mark.
    EXPECT_EQ(r.Sheets[0].KinkyuCount, QStringLiteral("2"));

    // Before 2021-04 only 116025 is an emergency response; the 2012-04 sheet leaves driving
    // lines out but still counts their units in the visit's time.
    in.ServiceYM = 202004;
    for (auto& l : in.Lines)
        l.ServiceDate -= 10000;
    EXPECT_TRUE(BuildKiroku(P(TKirokuRevision::H3004), in, 31).Sheets[0].Rows[0].Kinkyu.isEmpty());
    const TKirokuReport old = BuildKiroku(P(TKirokuRevision::H2404), in, 31);
    // The driving row is gone, which leaves the two visits, and the first still shows 1.5 hours
    // from its 4 + 2 units.
    ASSERT_EQ(old.Sheets[0].Rows.size(), 2u);
    EXPECT_EQ(old.Sheets[0].Rows[0].Hours, QStringLiteral("1.5"));
}

TEST(JissekiKiroku, LineTextsPerRevision)
{
    struct Case {
        TKirokuRevision rev;
        int naiyo, tani, helper;
        const char *name, *hours, *rides, *helperText;
    };
    using R = TKirokuRevision;
    // H3004 and H2404 divide the units by four, so 9 gives 2.25 and 5 gives 1.25. H1810 divides by
    // two, so 3 gives 1.5. Boarding help, content 5, fills the rides and not the hours. The worker
    // count is cut to 1 on H3004, where 3 prints as 1, but H2404 prints 2 as it is.
    const Case cases[] = {
        {R::H3004, 1, 10, 0, "身体", "2.5", "", "0"},
        {R::H3004, 2, 9, 3, "家事", "2.25", "", "1"},       // two or more workers print 1
        {R::H3004, 7, 8, 1, "身体(重訪)", "2", "", "1"},
        {R::H3004, 5, 4, 1, "通院乗降", "", "2", "1"},       // rides: half the units
        {R::H3004, 12, 4, 1, "", "1", "", ""},               // content outside the table
        {R::H2404, 2, 5, 2, "家事援助", "1.25", "", "2"},
        {R::H1810, 1, 3, 1, "身体介護", "1.5", "", "1"},     // half hours
        {R::H1810, 5, 2, 1, "通院乗降", "", "1", "1"},
    };
    for (const Case& c : cases) {
        // The profile is passed in directly and not chosen from the month, so the H2404 cases can
        // run with 2021-04.
        TKirokuInput in = input(c.rev == R::H1810 ? 200704 : 202104);
        in.Lines.push_back(line(in.ServiceYM * 100 + 3, c.naiyo, "0900", "1000", c.tani, c.helper));
        const TKirokuReport report = BuildKiroku(P(c.rev), in, 31);
        const TKirokuRow& row = report.Sheets[0].Rows.at(0);
        EXPECT_EQ(row.Naiyo, QString::fromUtf8(c.name)) << c.naiyo;
        EXPECT_EQ(row.Hours, QString::fromLatin1(c.hours)) << c.naiyo;
        // The plan column is expected to show the same hours as the provided one, also blank where
        // those are blank.
        EXPECT_EQ(row.PlanHours, QString::fromLatin1(c.hours)) << c.naiyo;
        EXPECT_EQ(row.Rides, QString::fromLatin1(c.rides)) << c.naiyo;
        EXPECT_EQ(row.Helper, QString::fromLatin1(c.helperText)) << c.naiyo;
    }
}

TEST(JissekiKiroku, TotalsByContentAndRateColumn)
{
    // One line per content, so a totals row can be checked by itself: row 1 is body care, row 3
    // housework and row 5 boarding help. The qualification selects the rate column, and it is not
    // a plain index: 1 goes to Rates[0], 2 to Rates[2] and 3 to Rates[3].
    TKirokuInput in = input(202104);
    TKirokuVisitLine kaji = line(20210401, 2, "0900", "1115", 9);
    kaji.ServiceSikaku = 3;                                      // 重訪 column of 家事援助
    in.Lines.push_back(kaji);
    TKirokuVisitLine shintai = line(20210402, 1, "0900", "1000", 9);
    shintai.ServiceSikaku = 2;                                   // 70%
    in.Lines.push_back(shintai);
    in.Lines.push_back(line(20210403, 5, "0900", "0930", 6));   // 3 rides
    in.Lines.push_back(line(20210404, 6, "0900", "1000", 4));   // content 6: no total
    const TKirokuReport r = BuildKiroku(P(TKirokuRevision::H3004), in, 31);
    EXPECT_EQ(totals(r, 1).Provided, QStringLiteral("2.3"));    // 9 / 4 half away from zero; content 6 not added
    EXPECT_EQ(totals(r, 1).Rates[2], QStringLiteral("2.3"));
    EXPECT_TRUE(totals(r, 1).Rates[0].isEmpty());
    EXPECT_TRUE(totals(r, 1).StruckRate[1]);                    // 90% of 身体
    EXPECT_EQ(totals(r, 3).Provided, QStringLiteral("2.25"));   // row 3 keeps two decimals
    EXPECT_EQ(totals(r, 3).Rates[3], QStringLiteral("2.25"));
    EXPECT_FALSE(totals(r, 3).StruckRate[3]) << "a filled 重訪 cell is printed, not struck";
    // Six units are three rides; the total uses the divisor of the line and not that of the hours.
    EXPECT_EQ(totals(r, 5).Plan, QStringLiteral("3"));          // rides halved as on the line
    EXPECT_EQ(totals(r, 5).Rates[0], QStringLiteral("3"));
    EXPECT_TRUE(totals(r, 5).StruckRate[3]);

    // Removes the housework line, which was added first. With nothing left in that row the cell is
    // empty, and whether it is struck depends on exactly that.
    in.Lines.erase(in.Lines.begin());
    EXPECT_TRUE(totals(BuildKiroku(P(TKirokuRevision::H3004), in, 31), 3).StruckRate[3]) << "an empty 重訪 cell is struck";
    EXPECT_EQ(totals(BuildKiroku(P(TKirokuRevision::H2404), input(202104, 0), 31), 3).Provided, QString());

    // The same 9 units on the older sheet: there row 3 is rounded to one decimal like the others,
    // so 2.25 becomes 2.3.
    TKirokuInput k = input(201504);
    k.Lines.push_back(line(20150401, 2, "0900", "1115", 9));
    EXPECT_EQ(totals(BuildKiroku(P(TKirokuRevision::H2404), k, 31), 3).Provided, QStringLiteral("2.3"));
}

TEST(JissekiKiroku, TotalsPerSheetAndAdditionCountsPerRecipient)
{
    // Three visits, each with a first-visit addition, on sheets of two lines. The addition lines
    // take no row of their own, so six stored lines fill three rows and need two sheets.
    TKirokuInput in = input(202104);
    for (int d = 1; d <= 3; ++d) {
        in.Lines.push_back(line(20210400 + d, 1, "0900", "1000", 4));
        TKirokuVisitLine first = line(20210400 + d, 1, "0900", "1000", 0, 1, 116020);
        first.KasanCode = 116020;
        in.Lines.push_back(first);
    }
    const TKirokuReport r = BuildKiroku(P(TKirokuRevision::H3004), in, 2);
    ASSERT_EQ(r.SheetCount, 2);
    // The hours start again on each sheet, 2.0 and then 1.0, while the addition count below runs
    // on from 2 to 3. The last sheet therefore has the count for the whole month. A kind of
    // addition that did not occur stays blank and does not print 0.
    EXPECT_EQ(totals(r, 1, 0).Provided, QStringLiteral("2.0"));
    EXPECT_EQ(totals(r, 1, 1).Provided, QStringLiteral("1.0"));
    EXPECT_EQ(r.Sheets[0].SyokaiCount, QStringLiteral("2"));
    EXPECT_EQ(r.Sheets[1].SyokaiCount, QStringLiteral("3"));
    EXPECT_TRUE(r.Sheets[1].KinkyuCount.isEmpty());
}

TEST(JissekiKiroku, HeaderTexts)
{
    // The office number is too short and the municipality number too long: the first is filled
    // with zeros on the left to ten digits, the second is cut to its first six.
    TKirokuInput in = input(202104);
    in.JidouName = QStringLiteral("山田　太郎");
    in.JigyosyaNo1 = QStringLiteral("123");
    in.SichosonId = QStringLiteral("1320123");
    // Minutes per month, printed as hours with one decimal: 600 is 10.0, and 15 is 0.25, which
    // rounds up to 0.3.
    in.KeiyakuSikyuRyo = {600, 15, 90, 1200};
    in.Lines.push_back(line(20210231, 1, "0900", "1000", 4));  // not in the month
    const TKirokuReport r = BuildKiroku(P(TKirokuRevision::H3004), in, 31);
    EXPECT_EQ(r.Title, QStringLiteral("令和  3 年  4 月分"));
    EXPECT_EQ(r.Name, QStringLiteral("山田　花子（山田　太郎）"));
    EXPECT_EQ(r.JigyosyaNo, QStringLiteral("0000000123"));
    EXPECT_EQ(r.SichosonNo, QStringLiteral("132012"));
    EXPECT_EQ(r.KeiyakuText, QStringLiteral("居宅介護（身体介護中心）：10.0時間/月　　　居宅介護（家事援助中心）： 0.3時間/月\n\r"
                                            "通院介護（身体伴う）： 1.5時間/月　　　通院介護　　　　　　：20.0時間/月"));
    EXPECT_TRUE(r.Sheets[0].Rows.empty());
    EXPECT_EQ(KeiyakuText({0, 0, 0, 0}), QString());
    // An amount of 0 is left out together with its label and separator, so one filled amount gives
    // a single entry. 45 minutes are 0.75 hours, printed as 0.8.
    EXPECT_EQ(KeiyakuText({0, 0, 45, 0}), QStringLiteral("通院介護（身体伴う）： 0.8時間/月"));
    // The Reiwa era began in May 2019, so April 2019 still counts as Heisei 31, while 2021 above
    // is Reiwa 3.
    EXPECT_EQ(KirokuTitle(201904), QStringLiteral("平成 31 年  4 月分"));
    // 4001 / 4 is 1000.25, which becomes 1,000.3 with one decimal rounded half up and a thousands
    // separator.
    EXPECT_EQ(FormatUnits(4001, 4, 1, 1), QStringLiteral("1,000.3"));

}

// The changes of 2018-04, 2012-04, 2006-10 and 2006-04 are checked with the month before and the
// first month, so a shifted limit fails on one of the two.
TEST(JissekiKiroku, RevisionOfTheMonth)
{
    EXPECT_EQ(KirokuRevisionForMonth(201804), TKirokuRevision::H3004);
    EXPECT_EQ(KirokuRevisionForMonth(201803), TKirokuRevision::H2404);
    EXPECT_EQ(KirokuRevisionForMonth(201204), TKirokuRevision::H2404);
    EXPECT_EQ(KirokuRevisionForMonth(201203), TKirokuRevision::H1810);
    EXPECT_EQ(KirokuRevisionForMonth(200610), TKirokuRevision::H1810);
    EXPECT_EQ(KirokuRevisionForMonth(200609), TKirokuRevision::H1804);
    EXPECT_EQ(KirokuRevisionForMonth(200604), TKirokuRevision::H1804);
    EXPECT_EQ(KirokuRevisionForMonth(200603), TKirokuRevision::First);
    // The mobility sheets change in the same months of 2006 but have profiles of their own. Before
    // 2006-04 there is none, so a caller has to check the result before using it.
    EXPECT_EQ(IdouRevisionForMonth(200610), TKirokuRevision::Gaisyutu341008);
    EXPECT_EQ(IdouRevisionForMonth(200604), TKirokuRevision::GaisyutuH1804);
    EXPECT_FALSE(IdouRevisionForMonth(200603).has_value());
    // An empty text means the helper sheet is allowed; otherwise the text is the reason for the
    // refusal. The limit lies between 2006-09 and 2006-10.
    EXPECT_TRUE(HelperSheetRefusal(200609).isEmpty());
    EXPECT_FALSE(HelperSheetRefusal(200610).isEmpty());
    EXPECT_TRUE(IsIdou1BSichoson(343020));
    EXPECT_FALSE(IsIdou1BSichoson(341002));
    // Compares addresses: the lookup by name must return the very object that the lookup by
    // revision returns, not an equal copy.
    EXPECT_EQ(FindKirokuProfile(QStringLiteral("TRepKyotakuSienJissekiKiroku2_H2404")), &P(TKirokuRevision::H2404));
}

// ---- the sheets before 2006-10: one row per stored line ----

namespace {

// Makes the code a required argument, since these sheets print it on the row, and adds the
// co-payment that their sums need.
TKirokuVisitLine oldLine(int date, int naiyo, const char* start, const char* end, int tani, int code, int hutan = 0)
{
    TKirokuVisitLine l = line(date, naiyo, start, end, tani, 1, code);
    l.HonninHutan = hutan;
    return l;
}

} // namespace

TEST(JissekiKirokuPerLine, SheetsRowsAndContinuations)
{
    // Both old revisions run through the same cases. The one difference is the totals row that is
    // read at the end.
    for (TKirokuRevision rev : {TKirokuRevision::First, TKirokuRevision::H1804}) {
        const TKirokuProfile& p = P(rev);
        ASSERT_TRUE(p.PerLine);
        struct Case {
            int lines, sheets, lastRows;
        };
        // The lines-per-sheet choice does not apply: always 31 rows.
        for (const Case c : {Case{0, 1, 0}, Case{31, 1, 31}, Case{32, 2, 1}}) {
            TKirokuInput in = input(200504);
            // Start time and code differ from line to line, so even lines on the same date are
            // visits of their own and none becomes a continuation.
            for (int i = 0; i < c.lines; ++i)
                in.Lines.push_back(oldLine(20050401 + i % 28, 1, QString::number(800 + i).toLatin1().constData(), "1000", 3, 111000 + i));
            // Asks for 22 lines per sheet. If that were used, 31 lines would need two sheets and
            // not one.
            const TKirokuReport r = BuildKiroku(p, in, 22);
            EXPECT_EQ(r.SheetCount, c.sheets) << c.lines;
            EXPECT_EQ(int(r.Sheets.back().Rows.size()), c.lastRows) << c.lines;
        }

        // A visit of two lines: the second row has only its code; its hours and co-payment
        // are not summed. The next sheet's first row on the same date has no day.
        TKirokuInput in = input(200504);
        // Equal date and times make these two lines one visit, although the codes differ. Each
        // line has 3 units and a co-payment of 100, so adding both by mistake would show as 3.0
        // hours and 200.
        in.Lines.push_back(oldLine(20050405, 1, "0900", "1000", 3, 111123, 100));
        in.Lines.push_back(oldLine(20050405, 1, "0900", "1000", 3, 1111124, 100));
        const TKirokuReport r = BuildKiroku(p, in, 31);
        ASSERT_EQ(r.Sheets[0].Rows.size(), 2u);
        const TKirokuRow& a = r.Sheets[0].Rows[0];
        const TKirokuRow& b = r.Sheets[0].Rows[1];
        EXPECT_EQ(a.Day, QStringLiteral("5"));
        EXPECT_EQ(a.Week, QStringLiteral("火"));
        EXPECT_EQ(a.Naiyo, QStringLiteral("身体介護"));
        EXPECT_EQ(a.Hours, QStringLiteral("1.5"));
        EXPECT_EQ(a.Code, QStringLiteral("111123"));
        EXPECT_TRUE(b.Continuation);
        EXPECT_TRUE(b.Day.isEmpty() && b.Naiyo.isEmpty() && b.Hours.isEmpty() && b.Hutan.isEmpty());
        // 1111124 has seven digits; the remainder after division by 1000000 is 111124.
        EXPECT_EQ(b.Code, QStringLiteral("111124"));  // the code mod 1000000
        // On the first revision the total is read from the first row. On H1804 the first four rows
        // are for single contents and the sum of all is the last one, index 4.
        const int totalsRow = rev == TKirokuRevision::First ? 0 : 4;
        EXPECT_EQ(r.Sheets[0].Totals[totalsRow].Provided, QStringLiteral("1.5"));
        EXPECT_EQ(r.Sheets[0].HutanSum, QStringLiteral("100"));
    }
}

TEST(JissekiKirokuPerLine, MemoryRunsAcrossSheets)
{
    TKirokuInput in = input(200504);
    for (int i = 0; i < 31; ++i)
        in.Lines.push_back(oldLine(20050401 + i / 2, 1, QString::number(800 + i).toLatin1().constData(), "1000", 2, 111000 + i));
    in.Lines.push_back(oldLine(20050416, 1, "1200", "1300", 2, 111999));  // same date as line 31
    const TKirokuReport r = BuildKiroku(P(TKirokuRevision::First), in, 31);
    ASSERT_EQ(r.SheetCount, 2);
    EXPECT_EQ(r.Sheets[0].Rows.back().Day, QStringLiteral("16"));
    // The last printed date is remembered from sheet to sheet, so the first row of the new sheet
    // has no day. If it were reset at the page break, the 16th would be printed twice.
    EXPECT_TRUE(r.Sheets[1].Rows[0].Day.isEmpty());
    EXPECT_FALSE(r.Sheets[1].Rows[0].Continuation);  // other times: a new visit
    EXPECT_EQ(r.Sheets[1].Rows[0].Naiyo, QStringLiteral("身体介護"));
}

// Five lines with contents 1 to 5 go in and three rows come out: on the 2006-04 sheet contents 3
// and 5 get no row. The first revision, at the end of this test, prints all five.
TEST(JissekiKirokuPerLine, April2006TotalsAndOutingLinesLeftOut)
{
    TKirokuInput in = input(200604);
    TKirokuVisitLine body = oldLine(20060403, 1, "0900", "1000", 2, 111111, 300);
    body.KyufuIkougaku = 1200;
    in.Lines.push_back(body);
    in.Lines.push_back(oldLine(20060403, 2, "1100", "1230", 3, 112222, 200));
    in.Lines.push_back(oldLine(20060404, 3, "0900", "1000", 2, 113333));  // outing: its own sheet
    in.Lines.push_back(oldLine(20060405, 4, "0900", "1000", 2, 114444));
    TKirokuVisitLine boarding = oldLine(20060406, 5, "0900", "0930", 1, 115555);
    in.Lines.push_back(boarding);
    const TKirokuReport r = BuildKiroku(P(TKirokuRevision::H1804), in, 31);
    const TKirokuSheet& s = r.Sheets[0];
    ASSERT_EQ(s.Rows.size(), 3u);
    EXPECT_EQ(s.Rows[2].Naiyo, QStringLiteral("日常生活"));
    EXPECT_EQ(s.Rows[0].Helper, QStringLiteral("1"));
    EXPECT_EQ(s.Rows[0].Ikou, QStringLiteral("1,200"));
    const char* labels[] = {"身体介護合計", "家事援助合計", "日常生活支援合計", "通院乗降介助合計", "合　　　　計"};
    // Body care and housework count half hours, so 2 and 3 units are 1.0 and 1.5. Daily-life
    // support counts quarter hours, so its 2 units are 0.5. The boarding line adds nothing, and
    // the last row is 1.0 + 1.5 + 0.5 = 3.0.
    const char* hours[] = {"1.0", "1.5", "0.5", "", "3.0"};
    for (int i = 0; i < TotalsRows; ++i) {
        EXPECT_EQ(s.Totals[i].Label, QString::fromUtf8(labels[i]));
        EXPECT_EQ(s.Totals[i].Plan, QString::fromLatin1(hours[i])) << i;
        EXPECT_EQ(s.Totals[i].Provided, QString::fromLatin1(hours[i])) << i;
    }
    // The sum of the two co-payments on printed rows, 300 + 200.
    EXPECT_EQ(s.HutanSum, QStringLiteral("500"));
    EXPECT_EQ(s.IkouSum, QStringLiteral("1,200"));

    // The first revision keeps every content and prints workers with " 名"; a sheet without
    // co-payments sums "0".
    const TKirokuReport f = BuildKiroku(P(TKirokuRevision::First), input(200504), 31);
    EXPECT_EQ(f.Sheets[0].HutanSum, QStringLiteral("0"));
    EXPECT_EQ(f.Sheets[0].HuyouSum, QStringLiteral("0"));
    // Moves the month and the dates back together by one year; changing one without the other
    // would leave the lines outside the month.
    in.ServiceYM = 200504;
    for (auto& l : in.Lines)
        l.ServiceDate -= 10000;  // the same days of 2005-04
    const TKirokuReport g = BuildKiroku(P(TKirokuRevision::First), in, 31);
    ASSERT_EQ(g.Sheets[0].Rows.size(), 5u);
    // Index 2 is the outing line here; on the 2006-04 sheet the same index held daily-life
    // support, because the outing was left out.
    EXPECT_EQ(g.Sheets[0].Rows[2].Naiyo, QStringLiteral("移動援助"));
    EXPECT_EQ(g.Sheets[0].Rows[0].Helper, QStringLiteral("1 名"));
}

TEST(JissekiKirokuPerLine, HeaderCells)
{
    // The cell takes minutes and prints hours with one decimal, padded on the left: 15 minutes are
    // 0.25 and become 0.3. An amount of 0 leaves the cell empty.
    EXPECT_EQ(KeiyakuCell(60, 0), QStringLiteral(" 1.0H"));
    EXPECT_EQ(KeiyakuCell(15, 0), QStringLiteral(" 0.3H"));
    EXPECT_EQ(KeiyakuCell(0, 0), QString());
    EXPECT_EQ(KeiyakuCell(60, 10), QString());      // daily-life support: only above one hour
    EXPECT_EQ(KeiyakuCell(66, 10), QStringLiteral(" 1.1H"));
    // Sixteen characters: four zeros, the ten-digit office number and two places for the branch.
    // Branch 3 is written as 03, while 0 and a text that is no number leave two blanks. Without an
    // office number the whole result is empty and not a row of zeros.
    EXPECT_EQ(JigyosyaNo16(QStringLiteral("1310000001"), QStringLiteral("0")), QStringLiteral("00001310000001  "));
    EXPECT_EQ(JigyosyaNo16(QStringLiteral("1310000001"), QStringLiteral("3")), QStringLiteral("0000131000000103"));
    EXPECT_EQ(JigyosyaNo16(QStringLiteral("1310000001"), QStringLiteral("x")), QStringLiteral("00001310000001  "));
    EXPECT_EQ(JigyosyaNo16(QString(), QStringLiteral("3")), QString());

    TKirokuInput in = input(200504);
    in.KeiyakuSikyuRyo = {60, 0, 0, 0};
    // The fifth amount is a field of its own and not part of the list, and it lands in the last
    // header cell. It is 66 and not 60 because exactly one hour would leave that cell blank.
    in.KeiyakuSikyuRyo5 = 66;
    in.JigyosyaNo2 = QStringLiteral("0");
    const TKirokuReport r = BuildKiroku(P(TKirokuRevision::First), in, 31);
    EXPECT_EQ(r.KeiyakuCells[0], QStringLiteral(" 1.0H"));
    EXPECT_EQ(r.KeiyakuCells[4], QStringLiteral(" 1.1H"));
    EXPECT_EQ(r.JigyosyaNo16, QStringLiteral("00001310000001  "));
    EXPECT_EQ(FindKirokuProfile(QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1804")), &P(TKirokuRevision::H1804));
    EXPECT_EQ(P(TKirokuRevision::First).Caption, QStringLiteral("RepKyotakuSienJissekiKiroku2"));
}
