// The rows of a visit, the mobility co-payment against the cap, the input checks, the
// overlap test and the two-hour joins.
#include "records/UnitVisitLines.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

// Use it with literals that parse: the result is dereferenced without a check, so a text that is
// no time has no value to return.
int T(const char* hhmm) { return *ParseTimeText(QString::fromLatin1(hhmm)); }

// Builds a service with a non-empty default name, so a row that takes over the service can be told
// from one whose name is left blank.
TService code(int c, int points, const char* name = "x")
{
    TService s;
    s.ServiceCode = c;
    s.ServicePoint = points;
    s.ServiceName = QString::fromUtf8(name);
    return s;
}

// The ids and prices are all different, so a value copied into the wrong column shows up. The
// remarks are filled so that the test can see them left out of an addition row.
TVisitRowValues values(int content, const char* s, const char* e)
{
    TVisitRowValues v;
    v.JigyosyaId = 3;
    v.Kind = 1;
    v.RiyousyaId = 9;
    v.ServiceDate = 20230510;
    v.Content = content;
    v.StartMinutes = T(s);
    v.EndMinutes = T(e);
    v.HelperId = 42;
    v.HonninTanka = 6;
    v.HuyouTanka = 7;
    v.Tekiyou = QStringLiteral("備考");
    return v;
}

TEST(VisitLines, RowsOfAVisit)
{
    // Eight units for two hours, so one unit is a quarter of an hour. The first two bands have
    // four each, and Units must be their sum. There is one code for both bands and one addition,
    // which makes two band rows and one addition row.
    TVisitCoding c;
    c.BandUnits = {4, 4, 0, 0};
    c.Units = 8;
    c.Codes = {code(111111, 400, "身体")};
    c.BaseSum = 400;
    c.Kasan = {code(116020, 200, "初回")};
    // The id is passed by reference and advanced by one per row: three rows take 100 to 102 and
    // leave 103 for the next call further down.
    int id = 100;
    const std::vector<TMeisaiRow> rows = BuildVisitRows(ProfileR0304(), values(1, "7:00", "9:00"), c, true, id);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(id, 103);
    EXPECT_EQ(rows[0].ServiceMeisaiId, 100);
    EXPECT_EQ(rows[0].ServiceCode, 111111);
    EXPECT_EQ(rows[0].ServiceJikanTani, 4);
    EXPECT_EQ(rows[0].ServiceJikantai, 0);
    // The start hour is padded with a blank, while the duration is padded with a zero. The
    // duration is that of the whole visit, not of the hour in this band.
    EXPECT_EQ(rows[0].StartJikan, QStringLiteral(" 7:00"));
    EXPECT_EQ(rows[0].ServiceJikan, QStringLiteral("02:00"));
    EXPECT_EQ(rows[0].HelperId1, 42);
    // The single code covers both bands, so the second band's row exists for its units alone and
    // has code 0 and no name.
    EXPECT_EQ(rows[1].ServiceCode, 0);
    EXPECT_TRUE(rows[1].ServiceName.isEmpty());
    EXPECT_EQ(rows[1].ServiceJikanTani, 4);
    EXPECT_EQ(rows[1].ServiceJikantai, 1);
    EXPECT_EQ(rows[1].ServiceYen, 400);
    EXPECT_EQ(rows[2].KasanCode, 116020);
    // An addition belongs to no time band, hence -1, and it has no units, no helper and no
    // remarks.
    EXPECT_EQ(rows[2].ServiceJikantai, -1);
    EXPECT_EQ(rows[2].ServiceJikanTani, 0);
    EXPECT_EQ(rows[2].HelperId1, 0);
    EXPECT_TRUE(rows[2].Tekiyou.isEmpty());
    // This is the base sum of the visit again, not the 200 points of the addition itself.
    EXPECT_EQ(rows[2].ServiceYen, 400);

    // Without additions (a later picked day), and the second care worker.
    TVisitRowValues v = values(1, "7:00", "9:00");
    // The helper number decides which id column is filled. As second worker, helper 42 goes to
    // HelperId2 and HelperId1 stays 0. The coding still contains the addition; the false argument
    // is what leaves its row out.
    v.HelperNumber = 2;
    const std::vector<TMeisaiRow> day2 = BuildVisitRows(ProfileR0304(), v, c, false, id);
    ASSERT_EQ(day2.size(), 2u);
    EXPECT_EQ(day2[0].ServiceMeisaiId, 103);
    EXPECT_EQ(day2[0].HelperId1, 0);
    EXPECT_EQ(day2[0].HelperId2, 42);
    EXPECT_EQ(day2[0].HelperNumber, 2);

    // 通院等乗降介助 across two bands: the rows after the first carry no units.
    TVisitCoding c5;
    // Bands 1 and 2 have two units each. The first row is for band 1 and has its 2 units, while
    // the row of band 2 is still written but with 0.
    c5.BandUnits = {0, 2, 2, 0};
    c5.Units = 4;
    c5.Codes = {code(115000, 97)};
    const std::vector<TMeisaiRow> r5 = BuildVisitRows(ProfileR0304(), values(5, "17:30", "18:30"), c5, true, id);
    ASSERT_EQ(r5.size(), 2u);
    EXPECT_EQ(r5[0].ServiceJikanTani, 2);
    EXPECT_EQ(r5[0].ServiceJikantai, 1);
    EXPECT_EQ(r5[1].ServiceJikanTani, 0);

    // Driving rows carry no units.
    v = values(1, "7:00", "9:00");
    v.Unten = true;
    TVisitCoding cu = c;
    cu.Codes = {code(0, 0, "運転")};
    cu.Kasan.clear();
    for (const TMeisaiRow& r : BuildVisitRows(ProfileR0304(), v, cu, true, id)) {
        EXPECT_EQ(r.ServiceJikanTani, 0);
        EXPECT_EQ(r.Unten, 1);
    }

    // Mobility: the money values on the money row only.
    v = values(1, "10:00", "12:00");
    v.Kind = 2;
    v.HonninHutan = 300;
    v.KyufuIkougaku = 500;
    v.HonninHutanOver = 1;
    TVisitCoding cm;
    cm.BandUnits = {0, 8, 0, 0};
    cm.Units = 8;
    cm.Codes = {code(711100, 800)};
    // The base sum equals the two money values set above, 300 paid by the recipient and 500
    // transferred. With one band and one code there is a single row, and it must have both.
    cm.BaseSum = 800;
    const std::vector<TMeisaiRow> rm = BuildVisitRows(ProfileH2704(), v, cm, false, id);
    ASSERT_EQ(rm.size(), 1u);
    EXPECT_EQ(rm[0].HonninHutan, 300);
    EXPECT_EQ(rm[0].KyufuIkougaku, 500);
    EXPECT_EQ(rm[0].HonninHutanOver, 1);
}

// The first six numbers are the input and the last three fields the expected result. capDay and
// capTime say when the cap was reached, with capDay 0 for not reached so far. capTime is hours
// times 100 plus minutes, so a start at 10:00 is later than 900 and earlier than 1100.
struct SplitCase {
    const char* why;
    int cap, soFar, amount, capDay, capTime, day;
    const char* start;
    int honnin, transfer;
    bool reached;
};

// The recipient pays what is left under the cap and the rest is transferred: 4600 - 4000 leaves
// 600 of 800, so 200 are transferred. Reached is true just for the visit that crosses the cap; a
// visit that starts at the cap, or after the recorded point, is transferred whole with the flag
// false.
const SplitCase kSplits[] = {
    {"no cap: everything transferred", 0, 0, 800, 0, 0, 10, "10:00", 0, 800, false},
    {"below the cap", 4600, 1000, 800, 0, 0, 10, "10:00", 800, 0, false},
    {"the cap is reached with this visit", 4600, 4000, 800, 0, 0, 10, "10:00", 600, 200, true},
    {"already at the cap", 4600, 4600, 800, 0, 0, 10, "10:00", 0, 800, false},
    {"after the cap-reached time on that day", 4600, 0, 800, 10, 900, 10, "10:00", 0, 800, false},
    {"after the cap-reached day", 4600, 0, 800, 5, 1500, 10, "10:00", 0, 800, false},
    {"before the cap-reached point: never a negative transfer", 4600, 1000, 800, 12, 900, 10, "10:00", 800, 0, false},
    {"before the cap-reached time on that day", 4600, 4400, 800, 10, 1100, 10, "10:00", 200, 600, true},
};

TEST(VisitLines, SplitHonninHutan)
{
    for (const SplitCase& c : kSplits) {
        SCOPED_TRACE(c.why);
        const THonninSplit s = SplitHonninHutan(c.cap, c.soFar, c.amount, c.capDay, c.capTime, c.day, T(c.start));
        EXPECT_EQ(s.HonninHutan, c.honnin);
        EXPECT_EQ(s.Transfer, c.transfer);
        EXPECT_EQ(s.Reached, c.reached);
        // The split must neither lose nor add money, whatever the branch taken.
        EXPECT_EQ(s.HonninHutan + s.Transfer, c.amount);
    }
}

// A valid entry that the cases below damage one field at a time. The start is written with a dot
// on purpose: it has to be accepted and read as 9:30, which the "start equals end" case relies on.
TVisitEntry entry()
{
    TVisitEntry e;
    e.Content = 1;
    e.StartText = QStringLiteral("9.30");
    e.EndText = QStringLiteral("10:30");
    return e;
}

TEST(VisitLines, CheckInput)
{
    // An empty result means the entry is accepted; otherwise the result has the message and the
    // field to focus.
    EXPECT_FALSE(CheckInput(ProfileR0304(), entry()));
    struct Bad {
        const char* why;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(TVisitEntry&);
        TEntryFocus focus;
        const char* message;
    };
    // The remarks case has 101 kana, which take three bytes each in UTF-8, while the message
    // speaks of characters. The band case sets ManualBands too, because it is about texts typed
    // into the band cells by hand.
    const Bad bad[] = {
        {"no content", [](TVisitEntry& e) { e.Content = 0; }, TEntryFocus::Content, "サービス内容を選択してください。"},
        {"24:00 is no time", [](TVisitEntry& e) { e.StartText = QStringLiteral("24:00"); }, TEntryFocus::Start, "提供開始時間を確認してください。"},
        {"9:75 is no time", [](TVisitEntry& e) { e.EndText = QStringLiteral("9:75"); }, TEntryFocus::End, "提供終了時間を確認してください。"},
        {"start equals end", [](TVisitEntry& e) { e.EndText = QStringLiteral("09:30"); }, TEntryFocus::Start, "開始時間と終了時間は同じ時間に設定されています。"},
        {"both emergency boxes", [](TVisitEntry& e) { e.Kasan = {TKasanBox::Kinkyu, TKasanBox::KinkyuTiiki}; }, TEntryFocus::Kinkyu,
         "緊急時対応加算は１つのみチェックしてください。\n\r地域生活拠点の場合は一方のチェックを外してください。"},
        {"remarks over 100 characters", [](TVisitEntry& e) { e.Tekiyou = QString(101, QChar(0x3042)); }, TEntryFocus::Tekiyou, "備考は１００文字以内で入力してください。"},
        {"car fare not whole yen", [](TVisitEntry& e) { e.CarFareText = QStringLiteral("120.5"); }, TEntryFocus::CarFare, "交通費は円単位の金額で入力してください。"},
        {"a hand-entered band that is no time", [](TVisitEntry& e) { e.ManualBands = true; e.BandCellTexts[1] = QStringLiteral("1:7x"); },
         TEntryFocus::BandCells, "時間帯は３０分単位で入力してください。"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        // A fresh valid entry per case, so that the fault of one case cannot hide that of the
        // next.
        TVisitEntry e = entry();
        b.change(e);
        const auto p = CheckInput(ProfileR0304(), e);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->Focus, b.focus);
        EXPECT_EQ(p->Message, QString::fromUtf8(b.message));
    }
    // The older rules have one emergency box: no pair check.
    TVisitEntry e = entry();
    e.Kasan = {TKasanBox::Kinkyu, TKasanBox::KinkyuTiiki};
    EXPECT_FALSE(CheckInput(ProfileH2704(), e));
    // The thousands separator is accepted, and an empty amount counts as 0 and not as an error.
    EXPECT_EQ(ParseYenText(QStringLiteral("1,500")), 1500);
    EXPECT_EQ(ParseYenText(QString()), 0);
}

TEST(VisitLines, CheckPickedDays)
{
    // The start of the contract is inclusive, since the 5th passes with a start on the 5th. An end
    // of 0 means the contract is open.
    EXPECT_FALSE(CheckPickedDays(202104, {5, 10}, 20210405, 0));
    const auto p = CheckPickedDays(202104, {3, 10, 5}, 20210405, 20220331);
    ASSERT_TRUE(p.has_value());
    // Of the three picked days the 3rd lies before the start, and the message names that day. The
    // days are written without a leading zero in the picked date, but month and day have two
    // digits in the contract dates.
    EXPECT_EQ(p->Message, QStringLiteral("指定された日付（４月３日）は契約年月日の範囲外です。\n\r"
                                         "契約開始年月日（０４月０５日）\n\r契約終了年月日（０３月３１日）"));
    EXPECT_TRUE(CheckPickedDays(202104, {30}, 20210401, 20210420).has_value());

    // A day the month does not have is refused before the contract is looked at, also with no
    // contract bounds; February of a leap year has its 29th.
    struct Case {
        int month;
        std::vector<int> days;
        const char* message;  // empty: accepted
    };
    // The bounds are 0 for all of these, so the calendar is the only reason for a refusal. In {3,
    // 10, 31} the first two days exist and the list is still refused for the last one.
    const Case cases[] = {
        {202104, {0}, "指定された日付（４月０日）は存在しません。"},
        {202104, {31}, "指定された日付（４月３１日）は存在しません。"},
        {202104, {3, 10, 31}, "指定された日付（４月３１日）は存在しません。"},
        {202302, {29}, "指定された日付（２月２９日）は存在しません。"},
        {202402, {29}, ""},
        {202104, {30, 1}, ""},
    };
    for (const Case& c : cases) {
        const auto problem = CheckPickedDays(c.month, c.days, 0, 0);
        // A null QString equals an empty one, so the accepted cases are covered by the same
        // comparison through their empty message.
        EXPECT_EQ(problem ? problem->Message : QString(), QString::fromUtf8(c.message)) << c.month;
        if (problem) {
            EXPECT_EQ(problem->Focus, TEntryFocus::Days);
        }
    }
    // The 3rd comes first and lies before the contract start, yet the 31st is named: the whole
    // list is checked against the calendar before any day is compared with the contract.
    EXPECT_EQ(CheckPickedDays(202104, {3, 31}, 20210405, 0)->Message,
              QStringLiteral("指定された日付（４月３１日）は存在しません。"));
    // Duplicates go and the order of picking stays: the first 5, 3 and 10 are kept, unsorted.
    EXPECT_EQ(PickedDaysOnce({5, 3, 5, 10, 3}), (std::vector<int>{5, 3, 10}));
}

// The defaults are kind 1, the first care worker and no units, so a call names just what matters
// for its case.
TDayVisit dv(int content, const char* s, const char* e, int kind = 1, int helper = 1, TBandArray units = {})
{
    TDayVisit v;
    v.Kind = kind;
    v.Content = content;
    v.HelperNumber = helper;
    v.StartMinutes = T(s);
    v.EndMinutes = T(e);
    v.BandUnits = units;
    return v;
}

TEST(VisitLines, Overlap)
{
    const std::vector<TDayVisit> stored = {
        dv(1, "10:00", "11:00"),            // inside the new visit
        dv(2, "12:00", "13:00"),            // starts when the new one ends
        dv(1, "09:00", "12:00", 1, 2),      // the other care worker
        dv(1, "23:00", "01:00", 2),         // mobility across midnight
    };
    // The result lists indexes into the stored visits. Of the first three, index 1 touches the new
    // visit at 12:00 without overlapping, and index 2 has another helper number, so only index 0
    // is left.
    EXPECT_EQ(CheckTimeOverlap(stored, dv(1, "09:00", "12:00")), std::vector<int>{0});
    // The stored visit from 23:00 to 01:00 does not block the first hour of the same day, because
    // its part after midnight belongs to the next day. At 23:30 it does count, even though the new
    // visit is of another kind.
    EXPECT_EQ(CheckTimeOverlap(stored, dv(1, "00:00", "00:30")), std::vector<int>{});
    EXPECT_EQ(CheckTimeOverlap(stored, dv(1, "23:30", "23:45")), std::vector<int>{3});
    // The last argument is the index of a stored visit to leave out, so a visit is not reported as
    // overlapping with itself.
    EXPECT_EQ(CheckTimeOverlap(stored, dv(1, "09:00", "12:00"), 0), std::vector<int>{});
    EXPECT_EQ(OverlapQuestion(2, {}, 0), QStringLiteral("移動支援サービスでこの時間範囲は登録されています。\n\r登録を行いますか？"));
    EXPECT_EQ(OverlapQuestion(1, {3, 10}, 202305),
              QStringLiteral("居宅サービスでこの時間範囲は登録されています。（５月３日・１０日）\n\r登録を行いますか？"));
}

TEST(VisitLines, TwoHourRule)
{
    // A chain of three: the last carries the units of both others; an unrelated visit stays.
    const std::vector<TDayVisit> visits = {
        dv(1, "12:30", "13:00", 1, 1, {0, 2, 0, 0}),
        dv(1, "08:00", "09:00", 1, 1, {0, 4, 0, 0}),
        dv(1, "10:00", "11:00", 1, 1, {0, 4, 0, 0}),
        dv(2, "09:00", "09:30", 1, 1, {0, 2, 0, 0}),
        dv(1, "18:00", "19:00", 1, 1, {0, 0, 4, 0}),
    };
    const TJoinPlan plan = CheckTwoHourRule(ProfileR0304(), visits);
    // In time order the chain is index 1, 2, 0 with gaps of 60 and 90 minutes, both under two
    // hours. The latest visit, index 0, carries it. The housework visit at index 3 and the one at
    // 18:00, five hours after the chain ends, point to themselves, which means not joined.
    EXPECT_EQ(plan.CarrierOf, (std::vector<int>{0, 0, 0, 3, 4}));
    // The 4 + 4 units of the two earlier visits, band by band. The carrier's own 2 units are not
    // part of the extra.
    EXPECT_EQ(plan.Extra[0], (TBandArray{0, 8, 0, 0}));
    EXPECT_EQ(plan.Extra[4], (TBandArray{}));

    // Another office's visit in the same chain joins nothing: each office claims its own.
    std::vector<TDayVisit> offices = {dv(1, "10:00", "11:00", 1, 1, {0, 4, 0, 0}), dv(1, "11:30", "12:00", 1, 1, {0, 2, 0, 0})};
    // The gap is 30 minutes, so time alone would join the two. Giving both the same office below
    // does join them, with the later one as carrier.
    offices[0].JigyosyaId = 3;
    offices[1].JigyosyaId = 4;
    EXPECT_EQ(CheckTwoHourRule(ProfileR0304(), offices).CarrierOf, (std::vector<int>{0, 1}));
    offices[1].JigyosyaId = 3;
    EXPECT_EQ(CheckTwoHourRule(ProfileR0304(), offices).CarrierOf, (std::vector<int>{1, 1}));
}

} // namespace
