// The service provision record run on a working database: the month totals of the office with
// used units in kana order, the checked recipients' visit rows at the office in the month
// (addition rows only setting their visit's flags), the qualification class of the month's
// code revision, unreadable times, the paying municipality; then the written file.

#include "claims/UnitSeikyuReader.h"
#include "platform/text/Cp932.h"
#include "tests/support/WorkingDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace nb::claims;

namespace {

void addRows(nb::test::WorkingDatabase& wdb) {
    wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, 'A')"));
    wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, NOT_USE, "
                            "TAJIGYOUSYO) VALUES (901, '1310000901', 'OFFICE', 1, 0, 0)"));
    // The code of the month's revision says class 1, the later revision 3; 119999 is unknown.
    wdb.exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_SIKAKU, "
                            "CHAR_SERVICE_CODE) VALUES (1, 20210401, 111111, 1, '111111')"));
    wdb.exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_SIKAKU, "
                            "CHAR_SERVICE_CODE) VALUES (2, 20240401, 111111, 3, '111111')"));
    // Recipients in kana order; 903's municipality is not in the master.
    const char* sichoson[] = {"131016", "131016", "999999", "131016"};
    for (int r = 1; r <= 4; ++r) {
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                "SIKYU_SICHOSON_ID) VALUES (%1, 1, 'NAME%2', '100000090%2', 'KANA%2', %3)")
                     .arg(900 + r).arg(r).arg(QString::fromLatin1(sichoson[r - 1])));
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU) "
                                "VALUES (%1, 901, 1, %2, 1, 202305, 2)")
                     .arg(9000 + r).arg(900 + r));
    }
    // A total without used units is not listed.
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU) VALUES (9010, 901, 2, 901, 1, 202305, 0)"));
    int id = 0;
    auto visit = [&](int rid, int office, int date, const char* start, const char* end, int helper, int code, int tani,
                     int band, int kasan, const QString& tekiyou) {
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                "RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, "
                                "HELPER_NUMBER, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, KASAN_CODE, TEKIYOU, UNTEN) "
                                "VALUES (%1, %2, 1, %3, 1, %4, 1, %5, '%6', '%7', %8, %9, %10, %11, '%12', 0)")
                     .arg(++id).arg(office).arg(rid).arg(date).arg(code)
                     .arg(QString::fromLatin1(start), QString::fromLatin1(end))
                     .arg(helper).arg(tani).arg(band).arg(kasan).arg(tekiyou));
    };
    // Entered out of order on purpose: the read orders them.
    visit(901, 901, 20230503, "10:00", "11:30", 1, 111111, 1, 2, 0, QString());
    visit(901, 901, 20230502, " 9:00", "10:00", 2, 111111, 2, 1, 0, QString());
    visit(901, 901, 20230502, " 9:00", "10:00", 1, 111111, 2, 1, 0, QStringLiteral("通院"));
    visit(901, 901, 20230502, " 9:00", "10:00", 1, 116020, 0, 0, 1, QString());  // first-time addition
    visit(901, 901, 20230503, "10:00", "11:30", 1, 111111, 4, 1, 0, QString());
    visit(901, 901, 20230503, " 8:00", " 9:00", 1, 119999, 2, 1, 0, QString());
    visit(901, 901, 20230505, "9:7x", "11:00", 1, 111111, 2, 1, 0, QString());
    visit(901, 902, 20230506, "10:00", "11:00", 1, 111111, 2, 1, 0, QString());  // another office
    visit(901, 901, 20230601, "10:00", "11:00", 1, 111111, 2, 1, 0, QString());  // the next month
    visit(903, 901, 20230502, "10:00", "11:00", 1, 111111, 2, 1, 0, QString());
    visit(904, 901, 20230502, "10:00", "11:00", 1, 111111, 2, 1, 0, QString());
}

const QStringList kChecked{QStringLiteral("1000000901"), QStringLiteral("1000000902"), QStringLiteral("1000000903")};

} // namespace

TEST(JissekiDatabase, ReadsTheCheckedRecipientsVisitRows) {
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    const TJissekiRunInput in = ReadJissekiInput(wdb.connection(), 202305, 20230601, 901, kChecked);
    ASSERT_TRUE(in.Office);
    EXPECT_EQ(in.Office->JigyosyaNo1.toStdString(), "1310000901");
    ASSERT_EQ(in.Totals.size(), 4u);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(in.Totals[r].JyukyusyaNo.toStdString(), "100000090" + std::to_string(r + 1));
    const TJissekiTotal& a = in.Totals[0];
    EXPECT_EQ(a.SichosonId, 131016);
    // Date, start, worker, band; the addition row and the other office's and month's rows left out.
    ASSERT_EQ(a.Visits.size(), 6u);
    struct Want { int date; std::optional<int> start, end; int helper, tani; std::optional<int> sikaku; int syokai; };
    const Want want[] = {{20230502, 900, 1000, 1, 2, 1, 1},          {20230502, 900, 1000, 2, 2, 1, 1},
                         {20230503, 800, 900, 1, 2, std::nullopt, 0}, {20230503, 1000, 1130, 1, 4, 1, 0},
                         {20230503, 1000, 1130, 1, 1, 1, 0},          {20230505, std::nullopt, 1100, 1, 2, 1, 0}};
    for (std::size_t i = 0; i < 6; ++i) {
        const TJissekiVisit& v = a.Visits[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(v.ServiceDate, want[i].date);
        EXPECT_EQ(v.Start, want[i].start);
        EXPECT_EQ(v.End, want[i].end);
        EXPECT_EQ(v.HelperNumber, want[i].helper);
        EXPECT_EQ(v.JikanTani, want[i].tani);
        EXPECT_EQ(v.Sikaku, want[i].sikaku);
        EXPECT_EQ(v.SyokaiKasan, want[i].syokai);
        EXPECT_EQ(v.KinkyuTaiou + v.FukusiSenmon, 0);
    }
    EXPECT_EQ(a.Visits[0].Tekiyou, QStringLiteral("通院"));
    EXPECT_TRUE(in.Totals[1].Visits.empty());
    EXPECT_FALSE(in.Totals[2].SichosonId);
    EXPECT_TRUE(in.Totals[3].Visits.empty()) << "not checked: not read";

    // Office 0 reads nothing and the run refuses it.
    EXPECT_FALSE(ReadJissekiInput(wdb.connection(), 202305, 20230601, 0, kChecked).Office);
}

TEST(JissekiDatabase, WritesTheFileAndTellsWhoWasLeftOut) {
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("JISSEKI.CSV"));
    TSeikyuWriteOutcome o = WriteJissekiFile(wdb.connection(), 202305, 20230601, 901, kChecked, [&] { return path; });
    ASSERT_EQ(o.Kind, TSeikyuWriteOutcome::Written) << o.Message.toStdString();
    ASSERT_EQ(o.Run.LeftOut.size(), 1u);
    EXPECT_EQ(o.Run.LeftOut[0].RecipientNo.toStdString(), "1000000903");
    EXPECT_TRUE(o.Run.LeftOut[0].Reason.contains(QStringLiteral("999999")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = nb::text::fromCp932(f.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8);  // the last is empty after the final CR LF
    EXPECT_EQ(lines[0].toStdString(), "1,1,0,5,\"J61\",0,1310000901,0,\"1\",202306,");
    EXPECT_EQ(lines[6].toStdString(), "3,7");
    // The basic record: both workers' units, the unknown code's pending units, the second band,
    // the unreadable time's visit (13 quarter hours, in hundredths of an hour).
    const QString head = QStringLiteral("\"J611\",%1,202305,131016,1310000901,\"1000000901\",0101,");
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2,2,") + head.arg(QStringLiteral("01")) +
                                    QStringLiteral("0,0,0,0,0,0,0,0,00325,00000,00000,00325,")))
        << lines[1].toStdString();
    // Lines up to the remark: the two-worker visit as one line of worker 2 with the first
    // worker's units and the first-time flag; the unknown code's line (mark 0, units 0) and the
    // next visit under the same number with the pending units; the unreadable start as 0000.
    const char* want[] = {
        "1,2,1,111000,11,0,0900,1000,0050,0,0,2,0,0,0,0000,0,0,0,0000,0,0,0,0,0,0,0,\"通院\",",
        "2,3,0,111000,11,0,0800,0900,0000,0,0,1,0,0,0,0000,0,0,0,0000,0,0,0,0,0,0,0,\"\",",
        "2,3,0,111000,11,0,1000,1130,0175,0,0,1,0,0,0,0000,0,0,0,0000,0,0,0,0,0,0,0,\"\",",
        "3,5,1,111000,11,0,0000,1100,0050,0,0,1,0,0,0,0000,0,0,0,0000,0,0,0,0,0,0,0,\"\","};
    for (int i = 0; i < 4; ++i) {
        const QString prefix = QStringLiteral("2,%1,").arg(i + 3) + head.arg(QStringLiteral("02")) + QString::fromUtf8(want[i]);
        EXPECT_TRUE(lines[i + 2].startsWith(prefix)) << lines[i + 2].toStdString();
        const QStringList cells = lines[i + 2].split(QLatin1Char(','));
        ASSERT_EQ(cells.size(), 2 + 113);
        EXPECT_EQ(cells[71].toStdString(), i == 0 ? "1" : "0") << "first-time flag";
    }

    // Nothing checked has visits: no file.
    const QString none = out.filePath(QStringLiteral("NONE.CSV"));
    o = WriteJissekiFile(wdb.connection(), 202305, 20230601, 901, {QStringLiteral("1000000902")}, [&] { return none; });
    EXPECT_EQ(o.Kind, TSeikyuWriteOutcome::Stopped);
    EXPECT_TRUE(o.Message.contains(QStringLiteral("見つかりませんでした")));
    EXPECT_FALSE(QFile::exists(none));
    // A month without totals: no file.
    o = WriteJissekiFile(wdb.connection(), 202304, 20230601, 901, kChecked, [&] { return none; });
    EXPECT_EQ(o.Kind, TSeikyuWriteOutcome::Stopped);
    EXPECT_FALSE(QFile::exists(none));
}

// The rows of a recipient come in the order the database gives them for ORDER BY date, start,
// worker, band, line: start times with and without a leading blank, with trailing blanks, empty
// and NULL, workers and bands NULL; and still so when start times are texts of other
// characters (kana, kanji, full-width digits), which the database orders.
TEST(JissekiDatabase, VisitRowsComeInTheDatabasesOrder) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "with a full-width time" : "plain times");
        nb::test::WorkingDatabase wdb;
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, NOT_USE, "
                                "TAJIGYOUSYO) VALUES (901, '1310000901', 'OFFICE', 1, 0, 0)"));
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA) "
                                "VALUES (901, 1, 'NAME', '1000000901', 'KANA')"));
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU) "
                                "VALUES (9001, 901, 1, 901, 1, 202305, 2)"));
        // The line's id also stands in its units, to name the row read.
        struct Line {
            int date;
            const char* start;  // nullptr: NULL
            const char* helper;
            const char* band;
        };
        std::vector<Line> lines{{20230503, "10:00", "1", "1"}, {20230502, " 9:00", "2", "1"}, {20230502, "9:00", "1", "1"},
                                {20230502, " 9:00", "1", "2"}, {20230502, " 9:00", "NULL", "1"},
                                {20230502, " 9:00", "1", "NULL"}, {20230502, "9:0 ", "1", "1"}, {20230502, "9:0", "1", "1"},
                                {20230502, "", "1", "1"},     {20230502, nullptr, "1", "1"},  {20230502, "9:0!", "1", "1"},
                                {20230502, "23:59", "1", "1"}, {20230501, "10:00", "1", "1"}, {20230502, " 9:00", "1", "1"}};
        if (wide) {  // half-width katakana sorts before a second-level kanji in the database, after it here
            lines.push_back({20230502, "\xe6\xbc\xbe:00", "1", "1"});
            lines.push_back({20230502, "\xef\xbd\xb1:00", "1", "1"});
            lines.push_back({20230502, "\xef\xbc\x99:00", "1", "1"});
        }
        int id = 0;
        for (const Line& l : lines)
            wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                    "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                    "START_JIKAN, END_JIKAN, HELPER_NUMBER, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, "
                                    "KASAN_CODE, UNTEN) VALUES (%1, 901, 1, 901, 1, %2, 1, 111111, %3, '11:00', %4, %1, "
                                    "%5, 0, 0)")
                         .arg(++id)
                         .arg(l.date)
                         .arg(l.start ? QStringLiteral("'%1'").arg(QString::fromUtf8(l.start)) : QStringLiteral("NULL"),
                              QString::fromLatin1(l.helper), QString::fromLatin1(l.band)));
        std::vector<int> want;
        nb::db::Query q(wdb.connection());
        q.setSql(QStringLiteral("SELECT SERVICE_MEISAI_ID FROM R_SERVICE_MEISAI ORDER BY RIYOUSYA_ID, SERVICE_DATE, "
                                "START_JIKAN, HELPER_NUMBER, SERVICE_JIKANTAI, SERVICE_MEISAI_ID"));
        for (q.open(); !q.eof(); q.next()) want.push_back(q.field(0).asInteger());
        q.close();

        const TJissekiRunInput in =
            ReadJissekiInput(wdb.connection(), 202305, 20230601, 901, {QStringLiteral("1000000901")});
        ASSERT_EQ(in.Totals.size(), 1u);
        std::vector<int> got;
        for (const TJissekiVisit& v : in.Totals[0].Visits) got.push_back(v.JikanTani);
        EXPECT_EQ(got, want);
    }
}
