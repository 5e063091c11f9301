// The claim run on a real embedded database (the seed brought up by the upgrader): the rows
// are read with their layout's queries, the written file marks exactly its month totals,
// committed (seen from a second connection), and a cancelled or failing write marks nothing.
// Round trip: the merge tool reads the written file and writes back the same lines.

#include "claims/UnitSeikyuReader.h"
#include "merge/UnitMerge.h"
#include "platform/text/Cp932.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/WorkingDatabase.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

using namespace nb::claims;

namespace {

constexpr int kOffice = 901;
constexpr int kMonth = 202305;

// Five recipients with one month total and two visit lines each at the office, and the
// first recipient with a second total at another office.
void addRows(nb::test::WorkingDatabase& wdb) {
    wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, 'A')"));
    wdb.exec(QStringLiteral(
        "INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, TIIKI_KUBUN_ID, "
        "TIIKI_KUBUN_WARIAI_4, NOT_USE, TAJIGYOUSYO) VALUES (901, '1310000901', 'OFFICE', 1, 3, 1072, 0, 0)"));
    wdb.exec(QStringLiteral(
        "INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, TIIKI_KUBUN_ID, "
        "TIIKI_KUBUN_WARIAI_4, NOT_USE, TAJIGYOUSYO) VALUES (902, '1310000902', 'OTHER', 1, 3, 1072, 0, 0)"));
    int line = 90000;
    for (int r = 1; r <= 5; ++r) {
        const int id = 900 + r;
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE) "
                                "VALUES (%1, 1, 'NAME%2', '100000090%2', 'KANA%2', 131016, 3, 20230401)")
                     .arg(id)
                     .arg(r));
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, "
                                "SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                                "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA) "
                                "VALUES (%1, 901, 1, %2, 1, 202305, 2, 400, 4288, 3860, 428, 428, 9300, 0)")
                     .arg(9000 + r)
                     .arg(id));
        for (int d = 1; d <= 2; ++d)
            wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                    "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                    "SERVICE_NAME, SERVICE_POINT) VALUES (%1, 901, 1, %2, 1, %3, 1, 111111, 'X', 200)")
                         .arg(++line)
                         .arg(id)
                         .arg(20230500 + d));
    }
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                            "SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU) "
                            "VALUES (9100, 902, 1, 901, 1, 202305, 1, 100, 1072, 965, 107, 107, 9300)"));
}

// The marked month totals as another user sees them.
QString markedTotals(const nb::test::WorkingDatabase& wdb) {
    auto other = wdb.openAnother();
    nb::db::Query q(*other);
    q.setSql(QStringLiteral("SELECT R_SERVICE_TOTAL_ID FROM R_SERVICE_TOTAL WHERE OUTPUT_FLAG = 1 ORDER BY 1"));
    QStringList ids;
    for (q.open(); !q.eof(); q.next()) ids << QString::number(q.fieldByName(QStringLiteral("R_SERVICE_TOTAL_ID")).asInteger());
    q.close();
    return ids.join(QLatin1Char(','));
}

const QStringList kChecked{QStringLiteral("1000000902"), QStringLiteral("1000000904")};

} // namespace

TEST(ClaimDatabase, WrittenFileMarksExactlyItsTotalsCommitted) {
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("SEIKYU.CSV"));
    const TSeikyuWriteOutcome o =
        WriteSeikyuFile(wdb.connection(), kMonth, 20230601, kOffice, kChecked, [&] { return path; });
    ASSERT_EQ(o.Kind, TSeikyuWriteOutcome::Written) << o.Message.toStdString();
    EXPECT_EQ(o.Run.StatementCount, 2);
    EXPECT_EQ(markedTotals(wdb).toStdString(), "9002,9004");

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("1,1,0,10,\"J11\",0,1310000901,0,\"1\",202306,\r\n"));
    EXPECT_TRUE(bytes.contains("\"J121\",04,202305,131016,1310000901,\"1000000902\",11,1,2,400,10720,0,4288,428,428,428,"));
    EXPECT_TRUE(bytes.endsWith("3,12\r\n"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";

    // The merge tool reads the file and writes the same lines back.
    nb::merge::TMergeSources src;
    src.files = {path.toStdString()};
    nb::merge::TCsvFile csv;
    using namespace nb::merge;
    csv.SetCSVFlags(coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate);  // as the tool's window
    const nb::merge::TMergeResult merged = nb::merge::MergeSeikyu(src, csv);
    EXPECT_EQ(nb::merge::MergedFileText(merged), bytes.toStdString());
}

TEST(ClaimDatabase, CancelOrFailedWriteMarksNothing) {
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    TSeikyuWriteOutcome o = WriteSeikyuFile(wdb.connection(), kMonth, 20230601, kOffice, kChecked, [] { return QString(); });
    EXPECT_EQ(o.Kind, TSeikyuWriteOutcome::Cancelled);
    QTemporaryDir out;
    const QString missing = out.filePath(QStringLiteral("no-such-folder/SEIKYU.CSV"));
    o = WriteSeikyuFile(wdb.connection(), kMonth, 20230601, kOffice, kChecked, [&] { return missing; });
    EXPECT_EQ(o.Kind, TSeikyuWriteOutcome::WriteFailed);
    EXPECT_FALSE(o.Message.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    // Nothing checked, or office 0 (every office under one number): nothing written.
    o = WriteSeikyuFile(wdb.connection(), kMonth, 20230601, kOffice, {}, [&] { return out.filePath("X.CSV"); });
    EXPECT_EQ(o.Kind, TSeikyuWriteOutcome::Stopped);
    o = WriteSeikyuFile(wdb.connection(), kMonth, 20230601, 0, kChecked, [&] { return out.filePath("X.CSV"); });
    EXPECT_EQ(o.Kind, TSeikyuWriteOutcome::Stopped);
    EXPECT_FALSE(QFile::exists(out.filePath("X.CSV")));
    EXPECT_EQ(markedTotals(wdb).toStdString(), "");
}

// A full disk while the claim file is written (cut at its first byte, inside the first
// record, inside a later one): the write fails with the reason, no file is left under the
// name nor any temporary file, and no month total is marked as sent. The disk is "full" only
// from the moment the file is chosen until the run returns.
TEST(ClaimDatabase, FullDiskLeavesNoFileAndMarksNothing) {
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("SEIKYU.CSV"));
    for (rlim_t cut : {rlim_t(0), rlim_t(20), rlim_t(150)}) {
        SCOPED_TRACE(cut);
        std::optional<nb::test::FileSizeLimit> full;
        const TSeikyuWriteOutcome o = WriteSeikyuFile(wdb.connection(), kMonth, 20230601, kOffice, kChecked, [&] {
            full.emplace(cut);
            return path;
        });
        full.reset();
        EXPECT_EQ(o.Kind, TSeikyuWriteOutcome::WriteFailed) << o.Message.toStdString();
        EXPECT_TRUE(o.Message.contains(QStringLiteral("ディスクの空き容量が足りません"))) << o.Message.toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 0);
        EXPECT_EQ(markedTotals(wdb).toStdString(), "");
    }
    // With room again the same run writes and marks.
    const TSeikyuWriteOutcome o =
        WriteSeikyuFile(wdb.connection(), kMonth, 20230601, kOffice, kChecked, [&] { return path; });
    EXPECT_EQ(o.Kind, TSeikyuWriteOutcome::Written) << o.Message.toStdString();
    EXPECT_EQ(markedTotals(wdb).toStdString(), "9002,9004");
}

// The layout before 2006-10 reads its own columns (branch number, welfare office, law class,
// unit co-payments, adjustments, the lines' service business); the older claim data form
// writes the same records with the first day of the next month as the claim date, and
// marks only its own row.
TEST(ClaimDatabase, LayoutBefore200610ReadsItsColumnsInBothForms) {
    nb::test::WorkingDatabase wdb;
    wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) VALUES (131016, 'A', 4)"));
    wdb.exec(QStringLiteral(
        "INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NO2, JIGYOSYA_NAME, SIEN_KUBUN_ID, PAY_TYPE_ID, "
        "NOT_USE, TAJIGYOUSYO) VALUES (901, '1310000901', '02', 'OFFICE', 1, 1, 0, 0)"));
    wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, HOU_KUBUN, "
                            "SIKYU_SICHOSON_ID) VALUES (901, 1, 'NAME', '1000000901', 'アイ', 1, 131016)"));
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                            "HONNIN_RIYOUSYA_HUTAN, HUYO_RIYOUSYA_HUTAN, HONNIN_RIYOUSYA_HUTAN_TANKA, "
                            "HUYO_RIYOUSYA_HUTAN_TANKA) VALUES (9001, 901, 1, 901, 1, 200603, 2, 400, 4000, 300, 100, 150, 50)"));
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU) VALUES (9002, 901, 1, 902, 1, 200603, 1)"));
    for (int d = 1; d <= 2; ++d)
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                "SERVICE_NAME, SERVICE_POINT, SERVICE_CHOUSEI_YEN) "
                                "VALUES (%1, 901, 1, 901, 1, %2, 1, 111111, 'X', 200, -50)")
                     .arg(90000 + d)
                     .arg(20060300 + d));
    const QStringList checked{QStringLiteral("1000000901")};
    const QString basic = QStringLiteral(
        "S002,1,1001,%1,%2,1,200603,1310000901,02,131016,4,1000000901,ｱｲ,,,,,,,,0000,150,,,,300,,0000,50,,,,100,,0,"
        "4000,400,3550,,1,,,0,,,,,,,1\r\n"
        "S002,2,1001,%1,%2,1,200603,1310000901,02,131016,4,1000000901,111111,,200,2,03,400,-50,,,,,,\r\n");
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("S002.CSV"));
    TSeikyuWriteOutcome o = WriteSeikyuFile(wdb.connection(), 200603, 20060410, kOffice, checked, [&] { return path; });
    ASSERT_EQ(o.Kind, TSeikyuWriteOutcome::Written) << o.Message.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(nb::text::fromCp932(f.readAll()).toStdString(), basic.arg(20060410).arg(200604).toStdString());
    f.close();
    EXPECT_EQ(markedTotals(wdb).toStdString(), "9001");

    o = WriteSeikyuFile(wdb.connection(), 200603, 0, kOffice, checked, [&] { return path; }, TSeikyuForm::Older);
    ASSERT_EQ(o.Kind, TSeikyuWriteOutcome::Written) << o.Message.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(nb::text::fromCp932(f.readAll()).toStdString(), basic.arg(20060401).arg(200604).toStdString());
    EXPECT_EQ(markedTotals(wdb).toStdString(), "9001");
}

// A recipient left out for an empty stored amount is told the item by the name the statement
// gives it, never by the column's name; the others are written.
TEST(ClaimDatabase, LeftOutForAnEmptyAmountNamesTheItem) {
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    struct Case { const char* column; const char* item; };
    const Case cases[] = {
        {"SIENHI_TOTAL_YEN", "総費用額"},
        {"SIENHI_SEIKYU_YEN", "請求額"},
        {"SERVICE_TOTAL_YEN", "給付単位数"},
    };
    QTemporaryDir out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET OUTPUT_FLAG = 0, SIENHI_TOTAL_YEN = 4288, SIENHI_SEIKYU_YEN = 3860, "
                                "SERVICE_TOTAL_YEN = 400 WHERE JIGYOSYA_ID = 901"));
        wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET %1 = NULL WHERE R_SERVICE_TOTAL_ID = 9002")
                     .arg(QString::fromLatin1(c.column)));
        const TSeikyuWriteOutcome o = WriteSeikyuFile(wdb.connection(), kMonth, 20230601, kOffice, kChecked,
                                                      [&] { return out.filePath(QStringLiteral("SEIKYU.CSV")); });
        ASSERT_EQ(o.Kind, TSeikyuWriteOutcome::Written) << o.Message.toStdString();
        ASSERT_EQ(o.Run.LeftOut.size(), 1u);
        EXPECT_EQ(o.Run.LeftOut[0].Message().toStdString(),
                  std::string("NAME2さんのデータに異常があります。確認してください。\n\r") + c.item + "が空です。");
        EXPECT_EQ(o.Run.StatementCount, 1);
    }
}

// Two PCs on the server: a visit of a recipient in the file changed by the other PC while the
// save dialog of the claim was open. The file is kept but nothing is marked, and the clerk is
// told whose month changed; run again, the claim marks exactly its rows.
TEST(ClaimDatabase, RowsChangedByAnotherPcSinceTheReadAreNotMarked) {
    QString why;
    if (!nb::test::FirebirdServer::available(&why)) GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    wdb.connection().close();
    const QString file = server.dir() + QStringLiteral("/claim.fdb");
    ASSERT_TRUE(QFile::copy(wdb.path(), file));
    nb::db::Connection pcA, pcB;
    pcA.open(server.remote(file), nb::test::WorkingDatabase::user(), server.password());
    pcB.open(server.remote(file), nb::test::WorkingDatabase::user(), server.password());
    auto marked = [&] {
        nb::db::Transaction tr(pcB);
        tr.start();
        nb::db::Query q(pcB, &tr);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE OUTPUT_FLAG = 1"));
        q.open();
        const int n = q.field(0).asInteger();
        q.close();
        tr.commit();
        return n;
    };

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("SEIKYU.CSV"));
    TSeikyuWriteOutcome o = WriteSeikyuFile(pcA, kMonth, 20230601, kOffice, kChecked, [&] {
        // While the save dialog is open, PC B adds a visit of NAME4 and writes its total.
        nb::db::Transaction tr(pcB);
        tr.start();
        nb::db::Query q(pcB, &tr);
        q.setSql(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                "SERVICE_NAME, SERVICE_POINT) VALUES (99999, 901, 1, 904, 1, 20230503, 1, 111111, 'X', 200)"));
        q.execute();
        nb::db::Query t(pcB, &tr);
        t.setSql(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JISSEKI_USED_SU = 3, SERVICE_TOTAL_YEN = 600 "
                                "WHERE R_SERVICE_TOTAL_ID = 9004"));
        t.execute();
        tr.commit();
        return path;
    });
    ASSERT_EQ(o.Kind, TSeikyuWriteOutcome::WrittenNotMarked) << o.Message.toStdString();
    EXPECT_EQ(o.Changed, QStringList{QStringLiteral("NAME4")});
    EXPECT_TRUE(o.Message.contains(QStringLiteral("NAME4")));
    EXPECT_EQ(marked(), 0);

    // Run again: the file holds the new figures and exactly its two rows are marked.
    o = WriteSeikyuFile(pcA, kMonth, 20230601, kOffice, kChecked, [&] { return path; });
    ASSERT_EQ(o.Kind, TSeikyuWriteOutcome::Written) << o.Message.toStdString();
    EXPECT_EQ(marked(), 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(",3,600,"));
}

// --- a recipient who moved within the month ----------------------------------------------

namespace {

// Recipient 950 moved from 131016 to 132012 on the 10th: the home-care total (days 1 and 2)
// was saved under history row 1 (131016), the mobility total (day 20) under history row 2
// (132012). Recipient 901 stays in 131016.
void addMovedRecipient(nb::test::WorkingDatabase& wdb) {
    addRows(wdb);
    wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (132012, 'B')"));
    for (const char* code : {"111111", "121111"})
        wdb.exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_SIKAKU, "
                                "CHAR_SERVICE_CODE) VALUES (%1, 20210401, %1, 1, '%1')")
                     .arg(QString::fromLatin1(code)));
    for (int h = 1; h <= 2; ++h)
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE) "
                                "VALUES (950, %1, 'MOVED', '1000000950', 'KANA50', %2, 3, 20230401)")
                     .arg(h)
                     .arg(h == 1 ? 131016 : 132012));
    auto total = [&](int id, int kind, int history, int days, int units) {
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, "
                                "SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                                "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA) "
                                "VALUES (%1, 901, %2, 950, %3, 202305, %4, %5, %6, %7, 0, 0, 9300, 0)")
                     .arg(id).arg(kind).arg(history).arg(days).arg(units)
                     .arg(units * 1072 / 100).arg(units * 1072 / 100 * 9 / 10));
    };
    total(9501, 1, 1, 2, 400);
    total(9502, 2, 2, 1, 100);
    int line = 95000;
    auto visit = [&](int kind, int history, int day, int code, int point) {
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                "SERVICE_NAME, SERVICE_POINT, START_JIKAN, END_JIKAN, HELPER_NUMBER, SERVICE_JIKAN_TANI, "
                                "SERVICE_JIKANTAI, UNTEN) VALUES (%1, 901, %2, 950, %3, %4, 1, %5, 'X', %6, '10:00', "
                                "'11:00', 1, 4, 1, 0)")
                     .arg(++line).arg(kind).arg(history).arg(20230500 + day).arg(code).arg(point));
    };
    visit(1, 1, 1, 111111, 200);
    visit(1, 1, 2, 111111, 200);
    visit(2, 2, 20, 121111, 100);
}

// The data records of a transmission file, cells without their quotes.
std::vector<QStringList> dataRecords(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    std::vector<QStringList> out;
    for (const QString& line : nb::text::fromCp932(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        QStringList cells = line.split(QLatin1Char(','));
        for (QString& c : cells) c.remove(QLatin1Char('"'));
        if (cells.value(0) == QStringLiteral("2")) out.push_back(cells);
    }
    return out;
}

} // namespace

// The claim file and the service provision record file of one run agree for the moved
// recipient: one statement per municipality, each with the totals and detail lines of the
// business saved under that municipality's history row, the record file's basic record of
// that business under the same municipality, with as many days as the statement's total
// claims; each municipality has its own claim summary. Both ways of reading give the same
// file, and both totals are marked.
TEST(ClaimDatabase, MovedRecipientIsClaimedUnderEachTotalsOwnMunicipality) {
    nb::test::WorkingDatabase wdb;
    addMovedRecipient(wdb);
    const QStringList checked{QStringLiteral("1000000901"), QStringLiteral("1000000950")};
    QTemporaryDir out;
    const QString claimPath = out.filePath(QStringLiteral("SEIKYU.CSV"));
    const QString recordPath = out.filePath(QStringLiteral("JISSEKI.CSV"));
    std::vector<std::string> bytes;
    for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
        const TSeikyuRunResult run =
            CreateSeikyuFile(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked, TSeikyuForm::Claim, way));
        EXPECT_TRUE(run.LeftOut.empty());
        EXPECT_EQ(run.StatementCount, 3);
        bytes.push_back(run.FileBytes);
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    const TSeikyuWriteOutcome claim =
        WriteSeikyuFile(wdb.connection(), kMonth, 20230601, kOffice, checked, [&] { return claimPath; });
    ASSERT_EQ(claim.Kind, TSeikyuWriteOutcome::Written) << claim.Message.toStdString();
    EXPECT_TRUE(claim.Run.LeftOut.empty());
    const TSeikyuWriteOutcome record =
        WriteJissekiFile(wdb.connection(), kMonth, 20230601, kOffice, checked, [&] { return recordPath; });
    ASSERT_EQ(record.Kind, TSeikyuWriteOutcome::Written) << record.Message.toStdString();
    EXPECT_EQ(markedTotals(wdb).toStdString(), "9001,9501,9502");

    // Per municipality of the moved recipient: the statement's totals (kind, days, units), its
    // detail codes, and the record file's days.
    struct TSide {
        int Statements = 0, Basics = 0;
        QStringList Totals, Codes;
        QSet<QString> Days;
    };
    std::map<QString, TSide> side;
    QStringList claims;
    for (const QStringList& c : dataRecords(claimPath)) {
        if (c[2] == QStringLiteral("J111") && c[3] == QStringLiteral("01")) claims << c[5];
        if (c[2] != QStringLiteral("J121") || c[7] != QStringLiteral("1000000950")) continue;
        TSide& s = side[c[5]];
        if (c[3] == QStringLiteral("01")) ++s.Statements;
        if (c[3] == QStringLiteral("03")) s.Codes << c[8];
        if (c[3] == QStringLiteral("04")) s.Totals << c[8] + QLatin1Char('/') + c[10] + QLatin1Char('/') + c[11];
    }
    for (const QStringList& c : dataRecords(recordPath)) {
        if (c[2] != QStringLiteral("J611") || c[7] != QStringLiteral("1000000950")) continue;
        TSide& s = side[c[5]];
        if (c[3] == QStringLiteral("01")) ++s.Basics;
        if (c[3] == QStringLiteral("02")) s.Days.insert(c[10]);
    }
    EXPECT_EQ(claims, (QStringList{QStringLiteral("131016"), QStringLiteral("132012")}));
    ASSERT_EQ(side.size(), 2u);
    const TSide& a = side[QStringLiteral("131016")];
    const TSide& b = side[QStringLiteral("132012")];
    EXPECT_EQ(a.Statements, 1);
    EXPECT_EQ(b.Statements, 1);
    EXPECT_EQ(a.Basics, 1);
    EXPECT_EQ(b.Basics, 1);
    EXPECT_EQ(a.Codes, QStringList{QStringLiteral("111111")});
    EXPECT_EQ(b.Codes, QStringList{QStringLiteral("121111")});
    // kind / days / units
    EXPECT_EQ(a.Totals, QStringList{QStringLiteral("11/2/400")});
    EXPECT_EQ(b.Totals, QStringList{QStringLiteral("71/1/100")});
    EXPECT_EQ(a.Days.size(), 2);
    EXPECT_EQ(b.Days.size(), 1);
}

// Where the month cannot be split by municipality (here lines of a business that has no
// month total, so neither municipality's statement can be told to hold them), the recipient
// is left out with a message naming both municipalities; the others are written and only
// their totals marked.
TEST(ClaimDatabase, MovedRecipientThatCannotBeSplitIsLeftOutNamingBothMunicipalities) {
    nb::test::WorkingDatabase wdb;
    addMovedRecipient(wdb);
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT) "
                            "VALUES (95100, 901, 5, 950, 2, 20230515, 1, 111113, 'X', 100)"));
    const QStringList checked{QStringLiteral("1000000901"), QStringLiteral("1000000950")};
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("SEIKYU.CSV"));
    for (const TSeikyuReadWay way : {TSeikyuReadWay::ByRecipient, TSeikyuReadWay::ByOffice}) {
        const TSeikyuRunResult run =
            CreateSeikyuFile(ReadSeikyuInput(wdb.connection(), kMonth, 20230601, kOffice, checked, TSeikyuForm::Claim, way));
        ASSERT_EQ(run.LeftOut.size(), 1u);
        EXPECT_EQ(run.StatementCount, 1);
    }
    const TSeikyuWriteOutcome o = WriteSeikyuFile(wdb.connection(), kMonth, 20230601, kOffice, checked, [&] { return path; });
    ASSERT_EQ(o.Kind, TSeikyuWriteOutcome::Written) << o.Message.toStdString();
    ASSERT_EQ(o.Run.LeftOut.size(), 1u);
    const QString message = o.Run.LeftOut[0].Message();
    EXPECT_TRUE(message.startsWith(QStringLiteral("MOVEDさんのデータに異常があります。"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("131016")) && message.contains(QStringLiteral("132012")))
        << message.toStdString();
    EXPECT_EQ(o.Run.StatementCount, 1);
    EXPECT_EQ(markedTotals(wdb).toStdString(), "9001");
    for (const QStringList& c : dataRecords(path)) EXPECT_NE(c.value(7), QStringLiteral("1000000950"));
}
