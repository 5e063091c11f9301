// The service-code import: classification, the file's field table, bad lines, and the
// one-transaction import into a real database.

#include "ServiceCodeFixture.h"
#include "UnitMaster.h"
#include "UnitServiceCodeImport.h"
#include "tests/support/TempDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shelltest;

TEST(ServiceCodeClassify, ByItemDigitAndRanges)
{
    struct Case { int code; const char* text; int expected; };
    const Case cases[] = {
        {111111, "111111", 1}, {112000, "112000", 1}, {113000, "113000", 3}, {114999, "114999", 3},
        {115000, "115000", 2}, {116000, "116000", 2},
        {117650, "117650", 4}, {117651, "117651", 2}, {117999, "117999", 2},
        {118000, "118000", 2}, {118110, "118110", 2}, {118111, "118111", 5}, {118130, "118130", 5},
        {118131, "118131", 2}, {118836, "118836", 2}, {118837, "118837", 5},
        {119001, "119001", 4},
        // Not numbers: placeholders, classified by the item code.
        {-1, "11A001", 1}, {-2, "11BV26", 1}, {-3, "11BW61", 3}, {-4, "11DT16", 3},
        {-5, "11DT21", 2}, {-6, "11DT61", 2}, {-7, "11G756", 2}, {-8, "11G761", 4},
        {-9, "11H936", 4}, {-10, "11H937", 0}, {-11, "11Z001", 0},
        // Placeholders from the 1000th on have a negative item digit: still by the item code.
        {-1000, "11A001", 1}, {-1234, "11DT61", 2}, {-5678, "11G761", 4}, {-9999, "11BW61", 3},
        {110100, "110100", 0},   // digit 0 with an item code that is in no range
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyServiceNaiyo(c.code, QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(ServiceCodeSupply, KnownRevisionsOnly)
{
    EXPECT_EQ(ServiceCodeSupplyDate(5), 20061001);
    EXPECT_EQ(ServiceCodeSupplyDate(10), 20180401);
    EXPECT_EQ(ServiceCodeSupplyDate(13), 20240401);
    EXPECT_EQ(ServiceCodeSupplyDate(4), 0);
    EXPECT_EQ(ServiceCodeSupplyDate(14), 0);
}

TEST(ServiceCodeParse, FieldsOfRevisionTen)
{
    const QByteArray file = cp932Lines({
        csvLine("11", "1111", QStringLiteral("身体日０．５")),
        csvLine("11", "A001", QStringLiteral("身体介護１・基")),
        // Blanks read as 0; the fields the line leaves off at its end read as empty.
        QStringLiteral(" 11 , DT61 ,\"家事援助\", ,,,, ,,,2,99"),
    });
    ServiceCodeParseResult r = ParseServiceCodeFile(file, 13);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.rows[2].tatemono, 0);
    EXPECT_EQ(r.rows[2].syoninsya, 0);

    r = ParseServiceCodeFile(file, 9);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[2].serviceCode, -2);
    EXPECT_EQ(r.rows[2].codeText, QStringLiteral("11DT61"));
    EXPECT_EQ(r.rows[2].naiyoId, 2);
    EXPECT_EQ(r.rows[2].souchou, 0);
    EXPECT_EQ(r.rows[2].helperNumber, 2);
    EXPECT_EQ(r.rows[2].servicePoint, 99);

    r = ParseServiceCodeFile(file.left(file.lastIndexOf("11 ,")), 13);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.rows.size(), 2u);
    const ServiceCodeRow& a = r.rows[0];
    EXPECT_EQ(a.serviceCode, 111111);
    EXPECT_EQ(a.serviceName, QStringLiteral("身体日０．５"));
    EXPECT_EQ(a.naiyoId, 1);
    const int got[] = {a.souchou, a.nicchuu, a.yakan, a.sinya, a.matagi, a.zoubun, a.sikaku,
                       a.helperNumber, a.servicePoint, a.souchou15, a.nicchuu15, a.yakan15,
                       a.sinya15, a.matagi15, a.tatemono, a.syoninsya};
    const int want[] = {1, 2, 3, 4, 5, 6, 7, 1, 250, 8, 9, 10, 11, 12, 90, 70};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(got[i], want[i]) << "field " << i + 3;
    EXPECT_EQ(r.rows[1].serviceCode, -1);
    EXPECT_EQ(r.rows[1].naiyoId, 1);
}

TEST(ServiceCodeParse, BadLinesNameTheirLine)
{
    const QByteArray good = cp932Lines({csvLine("11", "1111", QStringLiteral("身体"))});
    struct Case { QByteArray line; const char* expect; };
    const Case cases[] = {
        {"11,1112,abc,1,2\r\n", "項目の数が足りません"},
        {cp932Lines({csvLine("11", "1113", "x", "1,2,3,4,5,6,7,1,2S0,8,9,10,11,12,90,70")}), "単位数"},
        {cp932Lines({csvLine("11", "1114", "x", "1,2,3,4,5,6,7,1,250,8,9,10,11,12,abc,70")}), "同一建物減算"},
        {QByteArray("11,1115,\x83") + "\r\n", "Shift-JIS"},
        // The line is checked as a whole without decoding, the name alone is decoded: a
        // malformed pair, or a code the code page leaves unassigned, refuses the line with the
        // same message wherever it stands, in the name, in a number or past the last column.
        {QByteArray("11,1117,\x82") + " x,1,2,3,4,5,6,7,1,250\r\n", "Shift-JIS"},
        {QByteArray("11,1118,\x85") + "\x40,1,2,3,4,5,6,7,1,250\r\n", "Shift-JIS"},
        {QByteArray("11,1119,x,1,2,\xEB") + "\x40,4,5,6,7,1,250\r\n", "Shift-JIS"},
        {QByteArray("11,1120,x,1,2,3,4,5,6,7,1,250,8,9,10,11,12,90,70,\xEF") + "\x40\r\n", "Shift-JIS"},
        {cp932Lines({csvLine("", "1116", "x")}), "サービスコードがありません"},
        // The code text is stored in 16 characters: 17 (and up to 32) are refused here.
        {cp932Lines({csvLine("11", "123456789012345", "x")}), "1項目目と2項目目（サービス種類コード・サービス項目コード）が長すぎます（合わせて16文字までのところ17文字です）"},
        {cp932Lines({csvLine("11", "123456789012345678901234567890", "x")}), "32文字です"},
    };
    for (const Case& c : cases) {
        const ServiceCodeParseResult r = ParseServiceCodeFile(good + good + c.line + good, 13);
        EXPECT_FALSE(r.ok) << c.expect;
        EXPECT_EQ(r.failedLine, 3) << c.expect;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.expect))) << r.error.toStdString();
        EXPECT_TRUE(r.rows.empty());
    }    // Sixteen characters fit.
    const ServiceCodeParseResult fits =
        ParseServiceCodeFile(good + cp932Lines({csvLine("11", "12345678901234", "x")}), 13);
    ASSERT_TRUE(fits.ok) << fits.error.toStdString();
    EXPECT_EQ(fits.rows.back().codeText, QStringLiteral("1112345678901234"));
}

// Quoted fields are trimmed once more inside their quotes; a name is refused in the parser
// when it is longer than its column; a file without lines is no import.
TEST(ServiceCodeParse, QuotesNamesAndEmptyFiles)
{
    ServiceCodeParseResult r = ParseServiceCodeFile(
        cp932Lines({QStringLiteral("\"11\",\" 1111 \",\"  身体介護  \",1,2,3,4,5,6,7,1,\" 250 \"")}), 13);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.rows[0].serviceCode, 111111);
    EXPECT_EQ(r.rows[0].serviceName, QStringLiteral("身体介護"));
    EXPECT_EQ(r.rows[0].servicePoint, 250);

    const QString fits = QString(100, QChar(0x8EAB));      // 身 x 100: 200 bytes
    const QString tooLong = fits + QStringLiteral("a");   // 201 bytes
    r = ParseServiceCodeFile(cp932Lines({csvLine("11", "1111", fits), csvLine("11", "1112", tooLong)}), 13);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.failedLine, 2);
    EXPECT_TRUE(r.error.contains(QStringLiteral("サービス名称"))) << r.error.toStdString();

    for (const QByteArray& empty : {QByteArray(), QByteArray("\r\n  \r\n\t\n")}) {
        r = ParseServiceCodeFile(empty, 13);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failedLine, 0);
        EXPECT_FALSE(r.error.isEmpty());
    }
}

TEST(ServiceCodeParse, BlankLinesAndLineEnds)
{
    const QByteArray file = "11,1111,a,,,,,,,,,1\n\n11,1112,b,,,,,,,,,2\r11,1113,c,,,,,,,,,3";
    const ServiceCodeParseResult r = ParseServiceCodeFile(file, 9);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.lineCount, 4);
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[2].lineNo, 4);
    EXPECT_EQ(r.rows[2].servicePoint, 3);
}

TEST(ServiceCodeVersion, NewestByNumber)
{
    QTemporaryDir dir;
    for (const char* name : {"5", "10", "13", "abc", "12x"})
        QDir(dir.path()).mkdir(QString::fromLatin1(name));
    QFile f(dir.path() + QStringLiteral("/.20"));
    f.open(QIODevice::WriteOnly);
    EXPECT_EQ(GetNewestVersionNo(dir.path()), 13);
    QFile g(dir.path() + QStringLiteral("/14"));   // files count as well
    g.open(QIODevice::WriteOnly);
    EXPECT_EQ(GetNewestVersionNo(dir.path()), 14);
    EXPECT_EQ(GetNewestVersionNo(dir.path() + QStringLiteral("/none")), 0);
}

class ServiceCodeImportDb : public ::testing::Test {
protected:
    void SetUp() override { createServiceCodeTable(db.connection()); }
    ServiceCodeImportResult run()
    {
        auto& c = db.connection();
        return ImportServiceCodes(c, c.defaultTransaction(), version.path(), 20250115);
    }
    nb::test::TempDatabase db;
    QTemporaryDir version;
};

TEST_F(ServiceCodeImportDb, ImportsOnceWithEveryColumn)
{
    writeRevision(version.path(), 12, cp932Lines({csvLine("11", "1111", "x")}));
    writeRevision(version.path(), 13, cp932Lines({
        csvLine("11", "1111", QStringLiteral("身体日０．５")),
        csvLine("11", "A001", QStringLiteral("髙橋加算")),   // an IBM code stored as its NEC twin
    }));
    ServiceCodeImportResult r = run();
    ASSERT_EQ(r.outcome, ServiceCodeImportOutcome::Imported) << r.message.toStdString();
    EXPECT_EQ(r.historyNo, 13);
    EXPECT_EQ(countRows(db.connection(), 13), 2);
    EXPECT_EQ(countRows(db.connection(), 12), 0);

    nb::db::Query q(db.connection());
    q.setSql(QStringLiteral("SELECT * FROM M_KYOTAKU_SERVICE_CODE WHERE HISTORY_NO = 13 ORDER BY SERVICE_CODE DESC"));
    q.open();
    auto v = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asInteger(); };
    EXPECT_EQ(v("SUPPLY_DATE"), 20240401);
    EXPECT_EQ(v("ENTRY_DATE"), 20250115);
    EXPECT_EQ(v("SERVICE_CODE"), 111111);
    EXPECT_EQ(v("SERVICE_POINT"), 250);
    EXPECT_EQ(v("TIIKI_KUBUN_ID"), 0);
    EXPECT_EQ(v("JIGYO_SERVICE_ID"), 1);
    EXPECT_EQ(v("KYOTAKU_SERVICE_NAIYO_ID"), 1);
    EXPECT_EQ(v("KYOTAKU_SERVICE_JIKAN_SINYA"), 4);
    EXPECT_EQ(v("SERVICE_SIKAKU"), 7);
    EXPECT_EQ(v("KYOTAKU_SERVICE_JIKAN_SOUCHOU15"), 8);
    EXPECT_EQ(v("SERVICE_MATAGI15"), 12);
    EXPECT_EQ(v("TATEMONO"), 90);
    EXPECT_EQ(v("SYONINSYA"), 70);
    EXPECT_EQ(q.fieldByName(QStringLiteral("CHAR_SERVICE_CODE")).asString().trimmed(), QStringLiteral("111111"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("SERVICE_NAME")).asString(), QStringLiteral("身体日０．５"));
    q.next();
    EXPECT_EQ(v("SERVICE_CODE"), -1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("CHAR_SERVICE_CODE")).asString().trimmed(), QStringLiteral("11A001"));
    q.close();
    db.connection().defaultTransaction().commit();

    // Once loaded, the file is not read again (it may even be gone).
    QFile::remove(version.path() + QStringLiteral("/13/m_service_code.csv"));
    writeRevision(version.path(), 13, "garbage");
    EXPECT_EQ(run().outcome, ServiceCodeImportOutcome::NothingToDo);
    EXPECT_EQ(countRows(db.connection(), 13), 2);
}

// The code look-ups are planned with statistics of the codes just loaded, not of the empty
// table the index had before.
TEST_F(ServiceCodeImportDb, ImportBringsTheCodeIndexStatisticsUpToDate)
{
    auto& c = db.connection();
    c.executeImmediate(QStringLiteral("CREATE INDEX M_KYOTAKU_SERVICE_CODE_IDX1 ON M_KYOTAKU_SERVICE_CODE (SERVICE_CODE, SUPPLY_DATE)"));
    c.defaultTransaction().commit();
    auto statistics = [&] {
        nb::db::Query q(c);
        q.setSql(QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'M_KYOTAKU_SERVICE_CODE_IDX1'"));
        q.open();
        const double v = q.field(0).asDouble();
        q.close();
        c.defaultTransaction().commit();
        return v;
    };
    EXPECT_EQ(statistics(), 0.0);
    writeRevision(version.path(), 13, cp932Lines({csvLine("11", "1111", "a"), csvLine("11", "1112", "b"),
                                                  csvLine("11", "1113", "c"), csvLine("11", "1114", "d")}));
    ASSERT_EQ(run().outcome, ServiceCodeImportOutcome::Imported);
    EXPECT_NEAR(statistics(), 1.0 / 4, 1e-6);
}

// After the last line the commit writes the rows to the disk and the index statistics are
// brought up to date; the counter stands still meanwhile, so each step is told as it begins.
TEST_F(ServiceCodeImportDb, StepsAfterTheLastLineAreToldAsTheyBegin)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << csvLine("11", QString::number(1000 + i), QStringLiteral("行%1").arg(i));
    writeRevision(version.path(), 13, cp932Lines(lines));
    const auto other = db.openAnother();
    struct Step { QString what; int counter; int committedRows; };
    std::vector<Step> steps;
    int counter = 0;
    ServiceCodeImportHooks hooks;
    hooks.progress = [&](int i, int) { counter = i; };
    hooks.phase = [&](const QString& what) { steps.push_back({what, counter, countRows(*other, 13)}); };
    auto& c = db.connection();
    const ServiceCodeImportResult r = ImportServiceCodes(c, c.defaultTransaction(), version.path(), 20250115, hooks);
    ASSERT_EQ(r.outcome, ServiceCodeImportOutcome::Imported) << r.message.toStdString();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].what, QStringLiteral("マスターを書き込んでいます．．．"));
    EXPECT_EQ(steps[0].counter, 300);
    EXPECT_EQ(steps[0].committedRows, 0);   // told before the commit
    EXPECT_EQ(steps[1].what, QStringLiteral("マスターの索引を更新しています．．．"));
    EXPECT_EQ(steps[1].committedRows, 300);
    EXPECT_EQ(r.message, QString());
    EXPECT_EQ(countRows(c, 13), 300);

    // A failed line ends the import before any of these steps.
    steps.clear();
    lines[41] = lines[3];
    writeRevision(version.path(), 12, cp932Lines(lines));
    QDir(version.path() + QStringLiteral("/13")).removeRecursively();
    const ServiceCodeImportResult failed = ImportServiceCodes(c, c.defaultTransaction(), version.path(), 20250115, hooks);
    EXPECT_EQ(failed.outcome, ServiceCodeImportOutcome::LineFailed);
    EXPECT_TRUE(steps.empty());
}

TEST_F(ServiceCodeImportDb, FailedLineLeavesNothing)
{
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << csvLine("11", QString::number(1000 + i), QStringLiteral("行%1").arg(i));
    lines[41] = lines[3];   // a duplicate code at line 42: the database refuses it
    writeRevision(version.path(), 13, cp932Lines(lines));
    const ServiceCodeImportResult r = run();
    EXPECT_EQ(r.outcome, ServiceCodeImportOutcome::LineFailed);
    EXPECT_FALSE(r.loginMayComplete());
    EXPECT_EQ(r.failedLine, 42);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("マスターデータは正常に取り込めませんでした。\n\r42行目：同じ番号")))
        << r.message.toStdString();
    EXPECT_EQ(countRows(db.connection(), 13), 0);
    EXPECT_FALSE(db.connection().defaultTransaction().active());
}

TEST_F(ServiceCodeImportDb, OutcomesWithoutImport)
{
    // No folder, then a folder without the file: nothing to do.
    EXPECT_EQ(run().outcome, ServiceCodeImportOutcome::NothingToDo);
    QDir(version.path()).mkdir(QStringLiteral("13"));
    EXPECT_EQ(run().outcome, ServiceCodeImportOutcome::NothingToDo);

    // A revision this program cannot date: the user is told and may go on.
    writeRevision(version.path(), 14, cp932Lines({csvLine("11", "1111", "x")}));
    ServiceCodeImportResult r = run();
    EXPECT_EQ(r.outcome, ServiceCodeImportOutcome::UnknownRevision);
    EXPECT_TRUE(r.loginMayComplete());
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(countRows(db.connection(), 14), 0);

    // A bad line: nothing half-imported.
    writeRevision(version.path(), 9, cp932Lines({csvLine("11", "1111", "x"), QStringLiteral("11,2222,y")}));
    QDir(version.path() + QStringLiteral("/14")).removeRecursively();
    QDir(version.path() + QStringLiteral("/13")).removeRecursively();
    r = run();
    EXPECT_EQ(r.outcome, ServiceCodeImportOutcome::LineFailed);
    EXPECT_TRUE(r.message.contains(QStringLiteral("2行目")));
    EXPECT_EQ(countRows(db.connection(), 9), 0);

    // An empty file is refused, not counted as imported.
    writeRevision(version.path(), 9, QByteArray("\r\n"));
    r = run();
    EXPECT_EQ(r.outcome, ServiceCodeImportOutcome::LineFailed);
    EXPECT_FALSE(r.loginMayComplete());
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("マスターデータは正常に取り込めませんでした。\n\r"))) << r.message.toStdString();
}

// Before revision 10 the reductions stay empty, but the code as text is written as for
// every revision: the column takes no empty value in an upgraded database.
TEST_F(ServiceCodeImportDb, RevisionBeforeTenWritesTheCodeTextButNoReductions)
{
    writeRevision(version.path(), 9, cp932Lines({csvLine("11", "1111", "x"), csvLine("11", "A001", "y")}));
    ASSERT_EQ(run().outcome, ServiceCodeImportOutcome::Imported);
    nb::db::Query q(db.connection());
    q.setSql(QStringLiteral("SELECT SUPPLY_DATE, TATEMONO, SYONINSYA, CHAR_SERVICE_CODE FROM M_KYOTAKU_SERVICE_CODE "
                            "ORDER BY SERVICE_CODE DESC"));
    q.open();
    for (const char* code : {"111111", "11A001"}) {
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldByName(QStringLiteral("SUPPLY_DATE")).asInteger(), 20150401);
        EXPECT_TRUE(q.fieldByName(QStringLiteral("TATEMONO")).isNull());
        EXPECT_TRUE(q.fieldByName(QStringLiteral("SYONINSYA")).isNull());
        EXPECT_EQ(q.fieldByName(QStringLiteral("CHAR_SERVICE_CODE")).asString().trimmed(), QString::fromLatin1(code));
        q.next();
    }
    q.close();
    db.connection().defaultTransaction().commit();
}
