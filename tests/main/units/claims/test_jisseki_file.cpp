// The service provision record file: visits rebuilt from their rows, the three layouts'
// records and the run's stops.

#include "claims/UnitJissekiFile.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace nb::claims;

namespace {

TJissekiVisit row(int date, int naiyo, int start, int end, int helper, int units, std::optional<int> sikaku = 1,
                  int jigyo = 1) {
    TJissekiVisit v;
    v.ServiceDate = date;
    v.JigyoServiceId = jigyo;
    v.ServiceNaiyoId = naiyo;
    v.Start = start;
    v.End = end;
    v.HelperNumber = helper;
    v.JikanTani = units;
    v.Sikaku = sikaku;
    return v;
}

TJissekiTotal total(std::vector<TJissekiVisit> visits, int jigyo = 1, QString no = QStringLiteral("0000000001")) {
    TJissekiTotal t;
    t.JyukyusyaNo = no;
    t.RiyousyaName = QStringLiteral("山田");
    t.JigyoServiceId = jigyo;
    t.SichosonId = 132001;
    t.Visits = std::move(visits);
    return t;
}

QStringList fields(const std::string& rec) { return QString::fromStdString(rec).split(','); }

// Position p (from 1) of a record.
QString at(const std::string& rec, int p) { return fields(rec).value(p - 1); }

struct TLayoutCase {
    int month;
    int kihonFields, lineFields;
    QString timeTotal;   // basic position 16 (class 1 of physical care) for 3 units + 3 units
    QString lineUnits;   // line position 16 for 3 units
};

} // namespace

// One worker's visit over two time bands is one line of their sum; a second worker with the
// same day, times, content and qualification merges into it as worker 2 with the first
// worker's units, while the totals hold both workers' units.
TEST(JissekiRecords, VisitsRebuiltInEveryLayout) {
    const TLayoutCase cases[] = {
        {201910, 172, 113, "00150", "0075"},
        {201804, 143, 87, "00150", "0075"},
        {201204, 111, 68, "00150", "0075"},
        {201203, 111, 68, "0030", "015"},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.month);
        const int d = c.month * 100 + 5;
        const auto recs = BuildJissekiRecords(c.month, QStringLiteral("1310000001"), total({
            row(d, 1, 1000, 1100, 1, 2), row(d, 1, 1000, 1100, 1, 1),  // first worker, two bands
            row(d, 1, 1000, 1100, 2, 2), row(d, 1, 1000, 1100, 2, 1),  // second worker, two bands
        }));
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(fields(recs[0]).size(), c.kihonFields);
        EXPECT_EQ(fields(recs[1]).size(), c.lineFields);
        EXPECT_EQ(fields(recs[0]).mid(0, 7).join(','), "\"J611\",01," + QString::number(c.month) + ",132001,1310000001,\"0000000001\",0101");
        EXPECT_EQ(at(recs[0], 16), c.timeTotal);  // physical care, class 1: both workers
        EXPECT_EQ(at(recs[0], 19), c.timeTotal);  // physical care, all classes
        EXPECT_EQ(at(recs[0], 17), c.timeTotal.size() == 5 ? "00000" : "0000");
        EXPECT_EQ(at(recs[0], 77), "0000");
        EXPECT_EQ(at(recs[0], 84), "0000");
        // line number 1, day 5, mark 1, content 111000, qualification 11, start, end, units, worker 2
        EXPECT_EQ(fields(recs[1]).mid(7, 9).join(','), "1,5,1,111000,11,0,1000,1100," + c.lineUnits);
        EXPECT_EQ(at(recs[1], 19), "2");
        EXPECT_EQ(at(recs[1], 23), "0000");
        EXPECT_EQ(at(recs[1], 27), "0000");
        EXPECT_EQ(at(recs[1], 46), "0000");
    }
}

// A second worker's entry with other times stays a line of its own, worker 1; within the
// first worker's span it is marked as overlapping.
TEST(JissekiRecords, SecondWorkerWithOtherTimesOverlaps) {
    for (int month : {201910, 201203}) {
        SCOPED_TRACE(month);
        const int d = month * 100 + 5;
        const auto recs = BuildJissekiRecords(month, "1310000001", total({
            row(d, 1, 1000, 1200, 1, 4), row(d, 1, 1030, 1100, 2, 1)}));
        ASSERT_EQ(recs.size(), 3u);
        EXPECT_EQ(at(recs[2], 8), "2");   // line number
        EXPECT_EQ(at(recs[2], 10), "2");  // overlap mark
        EXPECT_EQ(at(recs[2], 19), "1");  // worker number
    }
}

// A recipient with two businesses at the office: each basic record carries only its own
// business's visits, none written twice.
TEST(JissekiRecords, EachBusinessTakesOnlyItsOwnVisits) {
    const std::vector<TJissekiVisit> visits = {row(20191003, 1, 900, 1000, 1, 4, 1, 1),
                                               row(20191004, 1, 900, 1000, 1, 4, 0, 2)};
    const auto care = BuildJissekiRecords(201910, "1310000001", total(visits, 1));
    const auto mobility = BuildJissekiRecords(201910, "1310000001", total(visits, 2));
    ASSERT_EQ(care.size(), 2u);
    ASSERT_EQ(mobility.size(), 2u);
    EXPECT_EQ(at(care[1], 11), "111000");
    EXPECT_EQ(at(mobility[1], 11), "711100");
    EXPECT_EQ(at(mobility[1], 12), "0");       // mobility support has no qualification code
    EXPECT_EQ(at(mobility[0], 19), "00100");   // but counts in its content's total
}

// The first worker of one recipient does not make the next recipient's lone second worker a
// merged pair: its two entries at the same time stay one worker's line with both units.
TEST(JissekiRecords, FirstWorkerIsNotCarriedIntoTheNextRecipient) {
    TJissekiRunInput in;
    in.Month = 201910;
    in.ClaimDate = 20191101;
    in.Office = TSeikyuOffice{};
    in.Office->JigyosyaId = 1;
    in.Office->JigyosyaNo1 = "1310000001";
    in.Totals = {total({row(20191005, 1, 1000, 1100, 1, 2)}, 1, "0000000001"),
                 total({row(20191005, 1, 1000, 1100, 2, 2), row(20191005, 1, 1000, 1100, 2, 3)}, 1, "0000000002")};
    in.Checked = {"0000000001", "0000000002"};
    const auto b = BuildJissekiRecords(201910, "1310000001", in.Totals[1]);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(at(b[1], 16), "0125");  // 5 units
    EXPECT_EQ(at(b[1], 19), "1");
    const TSeikyuRunResult r = CreateJissekiFile(in);
    ASSERT_TRUE(r.ok()) << r.StopMessage.toStdString();
    EXPECT_EQ(r.DataCount, 4);
    EXPECT_NE(r.FileBytes.find("\"0000000002\",0101,1,5,1,111000,11,0,1000,1100,0125,0,0,1,"), std::string::npos);
}

// Rows with an unknown service code: their time goes to the next known line; in the later
// layouts the line shows 0 units, mark 0 and the next line's number; totals count it once.
TEST(JissekiRecords, UnknownCodeTimeGoesToTheNextKnownLine) {
    {
        const auto recs = BuildJissekiRecords(201910, "1310000001", total({
            row(20191005, 1, 900, 930, 1, 2, std::nullopt), row(20191006, 1, 900, 1000, 1, 4, 2)}));
        ASSERT_EQ(recs.size(), 3u);
        EXPECT_EQ(fields(recs[1]).mid(7, 9).join(','), "1,5,0,111000,12,0,0900,0930,0000");
        EXPECT_EQ(fields(recs[2]).mid(7, 9).join(','), "1,6,0,111000,12,0,0900,1000,0150");
        EXPECT_EQ(at(recs[0], 17), "00150");  // class 2: 6 units, once
    }
    {
        // First layout, two unknown rows before the known one: each counted once.
        const auto recs = BuildJissekiRecords(201710, "1310000001", total({
            row(20171005, 1, 900, 930, 1, 2, std::nullopt), row(20171006, 1, 900, 930, 1, 1, std::nullopt),
            row(20171007, 1, 900, 1000, 1, 4, 1)}));
        ASSERT_EQ(recs.size(), 4u);
        EXPECT_EQ(at(recs[0], 16), "00175");  // 7 units
        EXPECT_EQ(at(recs[3], 16), "0175");
        EXPECT_EQ(at(recs[3], 8), "3");
    }
}

// Flags, boarding units, unreadable times and remarks.
TEST(JissekiRecords, LineCells) {
    TJissekiVisit a = row(20191005, 1, 900, 1000, 1, 4);
    a.KinkyuTaiou = 1;
    a.SyokaiKasan = 1;
    a.Tekiyou = QString(60, QChar(0x3042));  // 120 bytes
    TJissekiVisit b = row(20191006, 5, 900, 1000, 1, 3);
    b.Start.reset();
    b.Tekiyou = QStringLiteral("a,\"b");
    const auto recs = BuildJissekiRecords(201910, "1310000001", total({a, b}));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(at(recs[0], 112), "1");  // emergency
    EXPECT_EQ(at(recs[0], 113), "1");  // first time
    EXPECT_EQ(at(recs[0], 114), "0");
    EXPECT_EQ(at(recs[1], 69), "1");
    EXPECT_EQ(at(recs[1], 70), "1");
    std::string cut;  // cut at 100 bytes: 50 of the 60 characters
    for (int i = 0; i < 50; ++i) cut += "\x82\xa0";
    EXPECT_NE(recs[1].find(",\"" + cut + "\","), std::string::npos);
    EXPECT_EQ(at(recs[2], 14), "0000");         // start unreadable
    EXPECT_EQ(at(recs[2], 16), "0000");         // boarding: no time units
    EXPECT_EQ(at(recs[2], 17), "1");            // half of 3 boarding units
    EXPECT_NE(recs[2].find(",\"a,\"b\","), std::string::npos);
    EXPECT_EQ(at(recs[2], 69 + 2), "0");        // flags only from the row that starts a line
}

// An identifier a record cannot hold as it is (longer than its field, or with a comma or a
// double quote, which the file cannot carry) leaves the recipient out with the reason the
// statements of the same run give, rather than being cut into another office's, municipality's
// or recipient's number.
TEST(JissekiRecords, IdentifierTheFieldCannotHoldIsRefusedNotCut) {
    const struct {
        const char* what;
        QString office, recipient;
        int municipality;
        QString reason;
    } cases[] = {
        {"office of fourteen digits", QStringLiteral("13123456789012"), QStringLiteral("0000000001"), 132001,
         QStringLiteral("事業所番号「13123456789012」が 10 桁を超えています。")},
        {"office with a comma", QStringLiteral("131000,001"), QStringLiteral("0000000001"), 132001,
         QStringLiteral("事業所番号「131000,001」に請求データに使えない文字「,」があります。")},
        {"recipient in full-width digits", QStringLiteral("1310000001"), QStringLiteral("０００００００００１"), 132001,
         QStringLiteral("受給者番号「０００００００００１」が 10 桁を超えています。")},
        {"recipient with a double quote", QStringLiteral("1310000001"), QStringLiteral("00000\"0001"), 132001,
         QStringLiteral("受給者番号「00000\"0001」に請求データに使えない文字「\"」があります。")},
        {"municipality of seven digits", QStringLiteral("1310000001"), QStringLiteral("0000000001"), 1310169,
         QStringLiteral("市町村番号「1310169」が 6 桁を超えています。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int month : {201910, 201804, 201710}) {
            TJissekiTotal t = total({row(month * 100 + 5, 1, 900, 1000, 1, 4)}, 1, c.recipient);
            t.SichosonId = c.municipality;
            try {
                const auto recs = BuildJissekiRecords(month, c.office, t);
                ADD_FAILURE() << month << ": written as " << recs.front();
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(QString::fromStdString(e.what()), c.reason) << month;
            }
        }
    }
}

TEST(JissekiRun, StopsWithoutWritingAFile) {
    TJissekiRunInput in;
    in.Month = 201910;
    in.ClaimDate = 20191101;
    in.Office = TSeikyuOffice{};
    in.Office->JigyosyaId = 1;
    in.Office->JigyosyaNo1 = "1310000001";
    EXPECT_EQ(CreateJissekiFile(in).StopMessage, NoCheckedMessage());
    in.Checked = {"0000000001"};
    EXPECT_EQ(CreateJissekiFile(in).StopMessage, QStringLiteral("２０１９年１０月分のサービス提供実績は見つかりませんでした。"));
    in.Totals = {total({}, 1, "0000000001"), total({row(20191005, 1, 900, 1000, 1, 4)}, 1, "0000000009")};
    const TSeikyuRunResult r = CreateJissekiFile(in);
    EXPECT_EQ(r.StopMessage, QStringLiteral("２０１９年１０月分の作成するサービス提供実績記録票データは見つかりませんでした。"));
    EXPECT_TRUE(r.FileBytes.empty());
}

// A whole recipient in the first layout from 2012-04, written out by hand.
TEST(JissekiRecords, GoldenFirstLayout) {
    TJissekiVisit v = row(20171005, 1, 900, 1000, 1, 4, 1);
    v.Tekiyou = QStringLiteral("memo");
    const auto recs = BuildJissekiRecords(201710, "1310000001", total({v}));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0],
              "\"J611\",01,201710,132001,1310000001,\"0000000001\",0101,"
              "0,0,0,0,0,0,0,0,"
              "00100,00000,00000,00100,00000,00000,00000,00000,00000,00000,00000,00000,00000,00000,"
              "0,0,0,"
              "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
              "0000,0,0,0,0,0,0,0000,"
              "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(recs[1],
              "\"J611\",02,201710,132001,1310000001,\"0000000001\",0101,"
              "1,5,1,111000,11,0,0900,1000,0100,0,0,1,0,0,0,0000,0,0,0,0000,0,0,0,0,0,0,0,"
              "\"memo\","
              "0,0,0,0,0,0,0,0,0,0,0000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
}
