// The service record sheets on a working database: month totals, visit lines and code rows
// inserted straight into the tables; the sheets read through their entries, the print
// dialog's record-sheet button per month, the record forms' entry, the lines-per-sheet
// setting stored and read back, one laid-out sheet checked item by item and a PDF read back.
// With NB_SCREENSHOT_DIR set, the first sheet of each revision is saved there as a PNG.
#include "DataModule1.h"
#include "InsertRow.h"
#include "Form_ServiceJissekiPrint.h"
#include "Rep_KyotakuSienJissekiKiroku2.h"
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810.h"
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_H1804.h"
#include "Rep_KyotakuSienJissekiKiroku2_H1804.h"
#include "Rep_KyotakuSienJissekiKiroku2_H1810.h"
#include "Rep_KyotakuSienJissekiKirokuHelper.h"
#include "Rep_KyotakuSienJissekiKiroku2_H2404.h"
#include "Rep_KyotakuSienJissekiKiroku2_H3004.h"
#include "UnitHistory.h"
#include "UnitShare.h"

#include "platform/report/PageRenderer.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "tests/support/ReportPages.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace nb::test::drive;
using namespace UnitJissekiKiroku;

namespace {

using statementtest::insert;

// The number is padded to two digits, so id 2 becomes 1310000002. Ids above 99 would make it
// longer than the ten digits the sheets expect.
QVariantMap office(int id, const QString& name)
{
    return {{"JIGYOSYA_ID", id}, {"JIGYOSYA_NO1", QStringLiteral("13100000%1").arg(id, 2, 10, QLatin1Char('0'))},
            {"JIGYOSYA_NAME", name}, {"SIEN_KUBUN_ID", 1}, {"JIGYO_SERVICE_ID", 1}, {"TIIKI_KUBUN_ID", 3},
            {"TIIKI_KUBUN_WARIAI", 0}, {"NOT_USE", 0}, {"TAJIGYOUSYO", 0}, {"FUTAN_JOUGEN_JIGYOUSYO", 0}};
}

// The caller supplies a row id not used before. The contracted amounts are minutes: 600 prints as
// 10.0 hours and 15 as 0.3, a quarter hour rounded to one decimal. History number 1 matches the
// recipient rows inserted by initTestCase.
QVariantMap total(int id, int office, int rid, int month)
{
    return {{"R_SERVICE_TOTAL_ID", id}, {"JIGYOSYA_ID", office}, {"JIGYO_SERVICE_ID", 1}, {"RIYOUSYA_ID", rid},
            {"RIYOUSYA_HISTORY_NO", 1}, {"SERVICE_YMONTH", month}, {"KEIYAKU_SIKYU_RYO1", 600}, {"KEIYAKU_SIKYU_RYO2", 15},
            {"SERVICE_TOTAL_YEN", 1000}, {"SIENHI_TOTAL_YEN", 11000}};
}

// Numbers the visit lines in rising order for the whole run. Tests note its value before inserting
// and then update all lines from that id on, so it must not be reset or counted backwards.
int g_lineId = 1;
// Inserts one visit line, always under service 1; lines of the mobility service are moved to 2
// afterwards by an UPDATE. The unit of tani depends on the month: in 2021-04 it is a quarter hour,
// so 4 prints as 1.0, while in 2007-04 it is a half hour and 3 prints as 1.5.
void visit(nb::db::Connection& db, int office, int rid, int date, int naiyo, const char* start, const char* end, int tani,
           int code = 111111, int kasan = 0)
{
    insert(db, QStringLiteral("R_SERVICE_MEISAI"),
           {{"SERVICE_MEISAI_ID", g_lineId++}, {"JIGYOSYA_ID", office}, {"JIGYO_SERVICE_ID", 1}, {"RIYOUSYA_ID", rid},
            {"RIYOUSYA_HISTORY_NO", 1}, {"SERVICE_DATE", date}, {"SERVICE_NAIYO_ID", naiyo}, {"SERVICE_CODE", code},
            {"SERVICE_NAME", QStringLiteral("身体介護")}, {"START_JIKAN", QString::fromLatin1(start)},
            {"END_JIKAN", QString::fromLatin1(end)}, {"SERVICE_JIKAN_TANI", tani}, {"HELPER_NUMBER", 1}, {"UNTEN", 0},
            {"KASAN_CODE", kasan}});
}

// Stores the code under the revision in force in the given month, not under the month itself. The
// code table is not emptied by initTestCase, so the ids count up from 910000 and must stay clear
// of rows already in it.
void code(nb::db::Connection& db, int month, int code, int sikaku)
{
    static int id = 910000;
    insert(db, QStringLiteral("M_KYOTAKU_SERVICE_CODE"),
           {{"SERVICE_ID", id++}, {"SUPPLY_DATE", UnitHistory::GetSupplyDate(month).value()}, {"SERVICE_CODE", code},
            {"CHAR_SERVICE_CODE", QString::number(code)}, {"SERVICE_NAME", QStringLiteral("コード%1").arg(code)},
            {"SERVICE_SIKAKU", sikaku}});
}

// Opens the key without creating it and returns -1 when key or value is missing, so that "nothing
// stored" can be told from a stored 0.
int storedWidth()
{
    nb::win::TRegistry reg;
    if (!reg.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), false) || !reg.ValueExists(QStringLiteral("JissekiWidth")))
        return -1;
    return reg.ReadInteger(QStringLiteral("JissekiWidth"));
}

void storeWidth(int v)
{
    nb::win::TRegistry reg;
    reg.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), true);
    reg.WriteInteger(QStringLiteral("JissekiWidth"), v);
}

// The bar between the texts keeps a search from matching across two neighbouring cells. Searches
// in the result are substring searches, so unlike findText they also succeed when the wanted words
// are only part of a cell.
QString sheetText(const nb::report::Page& p)
{
    QStringList all;
    for (const auto& t : p.texts())
        all << t.text;
    return all.join(QLatin1Char('|'));
}

} // namespace

// All tests work on one database and one DM1, set up once. Rows a test adds stay for the tests
// after it, and so does the stored lines-per-sheet value, so the order of the slots and the months
// they use matter when a test is added.
class TestRecordSheetsDb : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb_;
    QTemporaryDir settings_;

private slots:
    void initTestCase()
    {
        // The lines-per-sheet setting of this test only.
        qputenv("NOBELSA_SETTINGS_DIR", settings_.path().toLocal8Bit());
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
        wdb_ = std::make_unique<nb::test::WorkingDatabase>();
        nb::db::Connection& db = wdb_->connection();
        // The counts checked later, such as one report per month row, hold only if these tables
        // contain nothing but the rows inserted here.
        for (const char* t : {"M_JIGYOSYA", "M_SICHOSON", "M_RIYOUSYA", "R_SERVICE_TOTAL", "R_SERVICE_MEISAI"})
            wdb_->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        insert(db, QStringLiteral("M_SICHOSON"), {{"SICHOSON_ID", 132012}, {"SICHOSON_NAME", QStringLiteral("世田谷区")}});
        insert(db, QStringLiteral("M_JIGYOSYA"), office(1, QStringLiteral("ひまわり介護")));
        insert(db, QStringLiteral("M_JIGYOSYA"), office(2, QStringLiteral("あおぞら介護")));
        // The child's name is filled for this recipient, which makes the sheets print both names,
        // the second in brackets. History number 1 ties the row to the month totals and visit
        // lines.
        insert(db, QStringLiteral("M_RIYOUSYA"),
               {{"RIYOUSYA_ID", 101}, {"HISTORY_NO", 1}, {"RIYOUSYA_NAME", QStringLiteral("山田　花子")}, {"KANA", QStringLiteral("ﾔﾏﾀﾞ")},
                {"JIDOU_NAME", QStringLiteral("山田　太郎")}, {"HOU_KUBUN", 1}, {"JYUKYUSYA_NO", QStringLiteral("0000000101")},
                {"SIKYU_SICHOSON_ID", 132012}});
        // 2021-04: the recipient at both offices. Office 1: a visit with a 70 % code and an
        // emergency addition of 116026, a second visit; office 2: one visit of its own.
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(1, 1, 101, 202104));
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(2, 2, 101, 202104));
        // The addition on the next line has the same times as this visit and no units of its own.
        // It must not become a row: office 1 shows two rows for three lines, the first with its
        // emergency mark set.
        visit(db, 1, 101, 20210405, 1, "0900", "1000", 4, 111222);
        visit(db, 1, 101, 20210405, 1, "0900", "1000", 0, 116026, 116026);
        visit(db, 1, 101, 20210412, 2, "1400", "1530", 6, 121111);
        visit(db, 2, 101, 20210406, 1, "1000", "1100", 4, 111111);
        code(db, 202104, 111222, 2);
        code(db, 202104, 121111, 1);
        // The same code under an older revision with another pay class: not the month's.
        code(db, 201504, 111222, 3);
        // 2015-04 and 2007-04 at office 1.
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(3, 1, 101, 201504));
        // Nine quarter hours agree with 9:00 to 11:15 and print as 2.25, a value that whole or
        // half hours could not show.
        visit(db, 1, 101, 20150401, 2, "0900", "1115", 9, 121111);
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(4, 1, 101, 200704));
        visit(db, 1, 101, 20070402, 1, "0900", "1030", 3, 111111);
        // 2005-04 (first revision, with a care worker), 2006-04 (home care and an outing line)
        // and 2021-04 mobility lines at office 1 of a municipality with the ⅠＢ rows.
        wdb_->exec(QStringLiteral("DELETE FROM M_HELPER WHERE HELPER_ID = 7"));
        insert(db, QStringLiteral("M_SICHOSON"), {{"SICHOSON_ID", 343020}, {"SICHOSON_NAME", QStringLiteral("広島市")}});
        insert(db, QStringLiteral("M_HELPER"), {{"HELPER_ID", 7}, {"HELPER_NAME", QStringLiteral("佐藤　一郎")}});
        insert(db, QStringLiteral("M_RIYOUSYA"),
               {{"RIYOUSYA_ID", 102}, {"HISTORY_NO", 1}, {"RIYOUSYA_NAME", QStringLiteral("広島　次郎")}, {"KANA", QStringLiteral("ﾋﾛｼﾏ")},
                {"JYUKYUSYA_NO", QStringLiteral("0000000102")}, {"GAISYUTU_JYUKYUSYA_NO", QStringLiteral("9900000102")},
                {"GAISYUTU_HONNIN_GENDO_YEN", 9300}, {"SIKYU_SICHOSON_ID", 343020}});
        // Both months are used by the dialog test and by the line sheet test; the rows get the
        // fixed ids 21 and 22, away from 5 and 6, which a later test inserts.
        for (int m : {200505, 200605})
            insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(m == 200505 ? 21 : 22, 1, 101, m));
        QVariantMap book = total(30, 1, 102, 202104);
        // Replaces the service 1 that total() has put into the map, turning the row into a month
        // total of the mobility service.
        book.insert(QStringLiteral("JIGYO_SERVICE_ID"), 2);
        book.insert(QStringLiteral("KEIYAKU_SIKYU_RYO3"), 120);
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), book);
        // Six lines exist by now, so the UPDATE below starts at id 7 and reaches just the six
        // visits that follow. The lines of 2021-04, 2015-04 and 2007-04 above keep their values.
        const int first = g_lineId;
        visit(db, 1, 101, 20050502, 1, "0900", "1000", 2, 111123);
        visit(db, 1, 101, 20060501, 1, "0900", "1000", 2, 111111);
        visit(db, 1, 101, 20060502, 4, "1300", "1500", 4, 114444);
        visit(db, 1, 102, 20210405, 1, "1000", "1130", 6, 991111);
        visit(db, 1, 102, 20210405, 1, "1000", "1130", 2, 991112);  // the same visit: hours summed
        visit(db, 1, 102, 20210406, 3, "1000", "1100", 4, 993333);
        // The care worker expected on the helper sheet is the one with id 7, entered here as the
        // second helper; 99 is not among the rows inserted above. The 500 is the benefit shift
        // looked for on the 2006-05 sheet.
        wdb_->exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HELPER_ID1 = 99, HELPER_ID2 = 7, HUYOU_HUTAN_OVER = 1, "
                                  "KYUFU_IKOUGAKU = 500 WHERE SERVICE_MEISAI_ID >= %1").arg(first));
        // Marks the one line of content 3 as a school commute. The filter goes by recipient and
        // content, not by service, so it also works after the next statement has moved the
        // remaining lines of recipient 102 to service 2.
        wdb_->exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET JIGYO_SERVICE_ID = 2, GAISYUTU_TUGAKU = 1 "
                                  "WHERE RIYOUSYA_ID = 102 AND SERVICE_NAIYO_ID = 3"));
        wdb_->exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET JIGYO_SERVICE_ID = 2 WHERE RIYOUSYA_ID = 102"));
        // Other transactions do not see uncommitted rows, so the set-up is committed before the
        // data module is attached and the forms start reading.
        db.defaultTransaction().commit();
        DM1 = new TDM1;
        wdb_->attach(*DM1);
        RegisterStatementForms();
    }

    void cleanupTestCase()
    {
        // The dialog and reports go before the database and DM1 they were used with. A form that
        // was never opened, or whose pointer was cleared on closing, is null here, and deleting
        // null does nothing.
        delete FormServiceJissekiPrint;
        delete RepKyotakuSienJissekiKiroku2_H3004;
        delete RepKyotakuSienJissekiKiroku2_H2404;
        delete RepKyotakuSienJissekiKiroku2_H1810;
        delete RepKyotakuSienJissekiKiroku2_H1804;
        delete RepKyotakuSienJissekiKiroku2;
        delete RepKyotakuSienJissekiKirokuHelper;
        delete RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804;
        delete RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810;
        wdb_.reset();
        delete DM1;
        DM1 = nullptr;
    }

    void linesOfTheMonthRowsOwnOffice()
    {
        // Takes the place of the message boxes, so a message neither blocks the run nor goes
        // unnoticed: a count of 0 shows that none came up, and last() gives the text of the
        // latest.
        nb::win::MessageRecorder rec;
        TRepKyotakuSienJissekiKiroku2_H3004 rep;
        // Month and service are set; the zeros restrict nothing, so the month rows of both offices
        // come back, each as a report of its own.
        TKirokuSelection sel{202104, 1, 0, 0, 0};
        QVERIFY(rep.Prepare(sel));
        QCOMPARE(int(rep.Reports().size()), 2);  // one per month row
        const TKirokuReport& one = rep.Reports()[0];
        const TKirokuReport& two = rep.Reports()[1];
        QCOMPARE(one.JigyosyaName, QStringLiteral("ひまわり介護"));
        QCOMPARE(int(one.Sheets[0].Rows.size()), 2);
        // Recipient and month are the same for both offices, so this fails if lines are matched
        // without the office: each report would then show the other's visits too.
        QCOMPARE(int(two.Sheets[0].Rows.size()), 1);
        QCOMPARE(two.Sheets[0].Rows[0].Day, QStringLiteral("6"));
        // The month's code revision gives the 70 % class; the emergency addition of 116026.
        QCOMPARE(one.Sheets[0].Totals[0].Rates[2], QStringLiteral("1.0"));
        // The visit's 4 quarter hours make 1.0; the addition line contributes 0 units. The second
        // visit's 6 make the 1.5 checked below.
        QCOMPARE(one.Sheets[0].Totals[0].Provided, QStringLiteral("1.0"));
        QCOMPARE(one.Sheets[0].Rows[0].Kinkyu, QStringLiteral("1"));
        QCOMPARE(one.Sheets[0].Totals[2].Provided, QStringLiteral("1.5"));
        QCOMPARE(one.Name, QStringLiteral("山田　花子（山田　太郎）"));
        QCOMPARE(one.SichosonName, QStringLiteral("世田谷区"));
        QCOMPARE(one.KeiyakuText, QStringLiteral("居宅介護（身体介護中心）：10.0時間/月　　　居宅介護（家事援助中心）： 0.3時間/月"));
        // The dialog's office restricts the month rows.
        sel.OfficeId = 2;
        // Prepare is called again on the same report and replaces the earlier reports; were they
        // kept, the count would be three.
        QVERIFY(rep.Prepare(sel));
        QCOMPARE(int(rep.Reports().size()), 1);
        QCOMPARE(rep.Reports()[0].JigyosyaNo, QStringLiteral("1310000002"));
        QCOMPARE(rec.count(), 0);
        // No month total of the service, or none of the municipality: the no-data message.
        sel = {202105, 1, 0, 0, 0};
        QVERIFY(!rep.Prepare(sel));
        QCOMPARE(rec.last().text, QStringLiteral("2021年5月分の印刷データは見つかりませんでした。"));
        // Neither recipient belongs to municipality 141003, so the month has totals but none to
        // print. The same message as for an empty month is expected, and the preview window stays
        // closed.
        rep.PreviewMonth(202104, QStringLiteral("141003"), 1);
        QCOMPARE(rec.last().text, QStringLiteral("2021年4月分の印刷データは見つかりませんでした。"));
        QVERIFY(!rep.isVisible());
    }

    void sheetsBefore2006OneRowPerLine()
    {
        // 2005-04 at office 1 with co-payments, a cap-reached flag and daily-life support of
        // 66 minutes; 2006-04 with a benefit shift and an outing line left out.
        nb::db::Connection& db = wdb_->connection();
        // The fifth contracted amount is 66 minutes; 66 / 60 gives the " 1.1H" checked in the cell
        // with index 4.
        QVariantMap t = total(5, 1, 101, 200504);
        t.insert(QStringLiteral("KEIYAKU_SIKYU_RYO5"), 66);
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), t);
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(6, 1, 101, 200604));
        // The UPDATE further down starts at this id, so co-payment, cap flag and benefit shift go
        // to the five lines added here, including the other office's line and the outing line.
        // Neither may show up in the sums.
        const int first = g_lineId;
        visit(db, 1, 101, 20050405, 1, "0900", "1000", 3, 111123);
        visit(db, 1, 101, 20050405, 1, "0900", "1000", 3, 111124);
        visit(db, 2, 101, 20050406, 1, "0900", "1000", 2, 111111);  // another office's line
        visit(db, 1, 101, 20060403, 1, "0900", "1000", 2, 111111);
        visit(db, 1, 101, 20060404, 3, "0900", "1000", 2, 113333);
        wdb_->exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN = 150, HUYOU_HUTAN = 20, HONNIN_HUTAN_OVER = 1, "
                                  "KYUFU_IKOUGAKU = 1200 WHERE SERVICE_MEISAI_ID >= %1").arg(first));
        db.defaultTransaction().commit();

        // Loading and building are called directly, without a report window: LoadKiroku reads one
        // input per month total, and BuildKiroku spreads its lines over sheets of the given
        // length, here 22 and later 31.
        std::vector<TKirokuInput> in = LoadKiroku(db, {200504, 1, 0, 0, 0});
        QCOMPARE(int(in.size()), 1);
        TKirokuReport r = BuildKiroku(GetKirokuProfile(TKirokuRevision::First), in[0], 22);
        QCOMPARE(r.KeiyakuCells[4], QStringLiteral(" 1.1H"));
        // Sixteen cells: the ten-digit office number with four zeros in front and two blanks
        // behind.
        QCOMPARE(r.JigyosyaNo16, QStringLiteral("00001310000001  "));
        QCOMPARE(int(r.Sheets[0].Rows.size()), 2);  // the own office's two lines of one visit
        QCOMPARE(r.Sheets[0].Rows[0].Hutan, QStringLiteral("150"));
        QVERIFY(r.Sheets[0].Rows[0].HutanOver);
        QVERIFY(r.Sheets[0].Rows[1].Continuation);
        QCOMPARE(r.Sheets[0].Totals[0].Provided, QStringLiteral("1.5"));
        // Both lines of the visit hold 150 and 20, yet the sums are not 300 and 40: amounts of one
        // visit count once, and the continuation row adds nothing.
        QCOMPARE(r.Sheets[0].HutanSum, QStringLiteral("150"));
        QCOMPARE(r.Sheets[0].HuyouSum, QStringLiteral("20"));

        in = LoadKiroku(db, {200604, 1, 0, 0, 0});
        QCOMPARE(int(in.size()), 1);
        r = BuildKiroku(GetKirokuProfile(TKirokuRevision::H1804), in[0], 31);
        // The outing line of 4 April is left out of the home care sheet. That is also why the
        // benefit shift sums to 1,200 and not 2,400, and the time to 1.0, from two half hours.
        QCOMPARE(int(r.Sheets[0].Rows.size()), 1);
        QCOMPARE(r.Sheets[0].IkouSum, QStringLiteral("1,200"));
        QCOMPARE(r.Sheets[0].Totals[0].Provided, QStringLiteral("1.0"));
    }

    void sheetLaidOutPerRevision_data()
    {
        // The hours column shows the change of unit: 6 quarter hours give 1.5 and 9 give 2.25 in
        // the first two rows, but 3 half hours give 1.5 in the 2007-04 row. The blanks in the
        // titles are the padding of year and month to two places.
        QTest::addColumn<int>("rev");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hours");
        QTest::newRow("H3004") << int(TKirokuRevision::H3004) << 202104 << "令和  3 年  4 月分" << "1.5";
        QTest::newRow("H2404") << int(TKirokuRevision::H2404) << 201504 << "平成 27 年  4 月分" << "2.25";
        QTest::newRow("H1810") << int(TKirokuRevision::H1810) << 200704 << "平成 19 年  4 月分" << "1.5";
    }
    void sheetLaidOutPerRevision()
    {
        QFETCH(int, rev);
        QFETCH(int, month);
        QFETCH(QString, title);
        QFETCH(QString, hours);
        nb::win::MessageRecorder rec;
        std::unique_ptr<TRepKyotakuSienJissekiKiroku> rep;
        // QFAIL ends the test at once, so the null pointer left by an unknown revision is not used
        // below.
        switch (TKirokuRevision(rev)) {
        case TKirokuRevision::H3004: rep = std::make_unique<TRepKyotakuSienJissekiKiroku2_H3004>(); break;
        case TKirokuRevision::H2404: rep = std::make_unique<TRepKyotakuSienJissekiKiroku2_H2404>(); break;
        case TKirokuRevision::H1810: rep = std::make_unique<TRepKyotakuSienJissekiKiroku2_H1810>(); break;
        default: QFAIL("no record sheet of this revision in the table");
        }
        // Office 1 is selected, because 2021-04 also has a total for office 2 and would otherwise
        // give a second page.
        QVERIFY(rep->Prepare({month, 1, 0, 1, 0}));
        const std::vector<nb::report::Page> pages = rep->LayoutAllSheets();
        QCOMPARE(int(pages.size()), 1);
        const nb::report::Page& p = pages[0];
        const QString all = sheetText(p);
        for (const QString& s : {title, QStringLiteral("居宅介護サービス提供実績記録票"), QStringLiteral("山田　花子（山田　太郎）"),
                                 QStringLiteral("ひまわり介護"), QStringLiteral("世田谷区"), QStringLiteral("枚中"), hours})
            QVERIFY2(all.contains(s), qPrintable(s));
        // Title at the top left, the sheet count and number at the foot, digits one per cell.
        const auto* t = p.findText(title);
        // The limits are loose on purpose of the areas checked: the title belongs in the top left
        // corner, and the sheet count, below 1000 units, at the foot of the page.
        QVERIFY(t && t->rect.top() < 70 && t->rect.left() < 100);
        const auto* maxNo = p.findText(QStringLiteral("枚中"));
        QVERIFY(maxNo && maxNo->rect.top() > 1000);
        QCOMPARE(rep->windowTitle(), rep->Profile().Caption);
        // The emergency caption belongs to the newest of the three layouts; the comparison also
        // fails when it turns up on an older one.
        const bool marks = TKirokuRevision(rev) == TKirokuRevision::H3004;
        QCOMPARE(all.contains(QStringLiteral("緊急時")), marks);
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(nb::report::renderPageImage(p, 1.6).save(dir + QStringLiteral("/record_sheet_%1.png").arg(QTest::currentDataTag())));
        QCOMPARE(rec.count(), 0);
    }

    void dialogRecordSheetButtonPerMonth_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("cls");
        QTest::newRow("2021-04") << 202104 << "H3004";
        QTest::newRow("2015-04") << 201504 << "H2404";
        QTest::newRow("2007-04") << 200704 << "H1810";
    }
    void dialogRecordSheetButtonPerMonth()
    {
        QFETCH(int, month);
        QFETCH(QString, cls);
        nb::win::MessageRecorder rec;
        // The dialog gets no month as an argument: it works on this global, which therefore has to
        // be set before the dialog is created and shown.
        ServiceYMonth = month;
        FormServiceJissekiPrint = new TFormServiceJissekiPrint;
        TFormServiceJissekiPrint* f = FormServiceJissekiPrint;
        f->ShowDialog(0);
        choose(f->ComboBoxJigyosya, 0);
        QVERIFY(click(f->BitBtnPrint));
        // The button puts the report into the global of its own class, so the test picks the
        // pointer by the expected class name. The casts give the branches one common type; sibling
        // classes have none of their own.
        TRepKyotakuSienJissekiKiroku* rep = cls == QLatin1String("H3004")   ? static_cast<TRepKyotakuSienJissekiKiroku*>(RepKyotakuSienJissekiKiroku2_H3004)
                                            : cls == QLatin1String("H2404") ? static_cast<TRepKyotakuSienJissekiKiroku*>(RepKyotakuSienJissekiKiroku2_H2404)
                                                                            : RepKyotakuSienJissekiKiroku2_H1810;
        QVERIFY(rep);
        QCOMPARE(rec.count(), 0);
        QVERIFY(rep->isVisible());
        QCOMPARE(int(rep->Reports().size()), 1);  // the dialog's office only
        QCOMPARE(rep->Reports()[0].JigyosyaName, QStringLiteral("ひまわり介護"));
        f->close();
        settle();
    }

    void recordFormEntryAndTheLinesSetting()
    {
        nb::win::MessageRecorder rec;
        // Has to be stored before the preview is opened, since the setting is read on entry. Index
        // 1 means 22 lines, index 0 means 31.
        storeWidth(1);
        QWidget* w = PreviewJissekiKiroku(1, 101, 202104, 1);
        QVERIFY(w);
        auto* rep = RepKyotakuSienJissekiKiroku2_H3004;
        // The entry picks the class by month and returns the window held in the global, so the
        // caller and the global refer to the same object.
        QCOMPARE(w, static_cast<QWidget*>(rep));
        QCOMPARE(rep->LinesPerSheet(), 22);
        QCOMPARE(rep->ComboBoxMeisaiLine->currentIndex(), 1);
        QCOMPARE(rep->ComboBoxMeisaiLine->itemText(0), QStringLiteral("３１行印刷"));
        QCOMPARE(int(rep->Reports().size()), 1);
        QCOMPARE(int(rep->Reports()[0].Sheets[0].Rows.size()), 2);
        QVERIFY(rep->isVisible());
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            rep->resize(1366, 740);
            settle();
            QVERIFY(grabPng(rep, dir + QStringLiteral("/record_sheet_preview.png")));
        }
        // The choice changed in the tool bar is stored on close and read at the next entry.
        rep->ComboBoxMeisaiLine->setCurrentIndex(0);
        // The choice takes effect at once in the open preview, while the setting is written on
        // closing; hence the stored value is compared only after close and settle.
        QCOMPARE(rep->LinesPerSheet(), 31);
        rep->close();
        settle();
        // Closing also clears the global. From here on the local rep no longer points to a usable
        // window, so nothing below may touch it.
        QVERIFY(!RepKyotakuSienJissekiKiroku2_H3004);
        QCOMPARE(storedWidth(), 0);
        // A value of another type counts as 0.
        {
            nb::win::TRegistry reg;
            reg.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), true);
            // Text where a number is expected. The block ends before the report is created, so the
            // key is released by the time the setting is read.
            reg.WriteString(QStringLiteral("JissekiWidth"), QStringLiteral("abc"));
        }
        TRepKyotakuSienJissekiKiroku2_H2404 old;
        // Uses a report of another revision: the lines setting is shared by the record sheets, and
        // the unreadable value leads to index 0, that is 31 lines.
        QVERIFY(old.Prepare({201504, 1, 0, 1, 101}));
        QCOMPARE(old.LinesPerSheet(), 31);
    }

    void lineSheetsLaidOut()
    {
        struct Case {
            const char* tag;
            std::function<TRepKyotakuSienJissekiKiroku*()> make;
            int month, service;
            QStringList texts;
        };
        // The figures come from the set-up rows: 10.0H from 600 contracted minutes, 500 from the
        // benefit shift, 2.0 on the outing sheet from 4 half hours. The h1804 and gaisyutu cases
        // read the same month total of 2006-05; one takes the home care line, the other the outing
        // line.
        const std::vector<Case> cases = {
            {"first", [] { return new TRepKyotakuSienJissekiKiroku2; }, 200505, 1,
             {QStringLiteral("平成 １７ 年 　５ 月分"), QStringLiteral("居宅介護サービス提供実績記録票"), QStringLiteral("（参考様式２８号）"),
              QStringLiteral("合計"), QStringLiteral("1 名"), QStringLiteral("上限"), QStringLiteral("10.0H")}},
            {"h1804", [] { return new TRepKyotakuSienJissekiKiroku2_H1804; }, 200605, 1,
             {QStringLiteral("平成 １８ 年 　５ 月分"), QStringLiteral("身体介護合計"), QStringLiteral("通院乗降介助合計"),
              QStringLiteral("合　　　　計"), QStringLiteral("500"), QStringLiteral("有・無"), QStringLiteral("0 円")}},
            {"helper", [] { return new TRepKyotakuSienJissekiKirokuHelper; }, 200505, 1,
             {QStringLiteral("ヘルパー名"), QStringLiteral("佐藤　一郎")}},
            {"gaisyutu", [] { return new TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804; }, 200605, 1,
             {QStringLiteral("外出介護サービス提供実績記録票"), QStringLiteral("外出身体"), QStringLiteral("身体介護を伴う"),
              QStringLiteral("2.0"), QStringLiteral("0 円")}},
            {"book", [] { return new TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810; }, 202104, 2,
             {QStringLiteral("令和 3 年  4 月分"), QStringLiteral("広島市障害者（児）移動支援事業提供実績記録簿"),
              QStringLiteral("移動個別支援ⅠＢ"), QStringLiteral("うち通学・通所利用"), QStringLiteral("9,300 円"),
              QStringLiteral("■"), QStringLiteral("受領委任払に係る委任状"), QStringLiteral("2.0"), QStringLiteral("1.0")}},
        };
        // Each report is created inside the loop and owned by its pointer, so one is gone before
        // the next is built, and each has its own message recorder.
        for (const Case& c : cases) {
            nb::win::MessageRecorder rec;
            std::unique_ptr<TRepKyotakuSienJissekiKiroku> rep(c.make());
            QVERIFY2(rep->Prepare({c.month, c.service, 0, 1, 0}), c.tag);
            const std::vector<nb::report::Page> pages = rep->LayoutAllSheets();
            QCOMPARE(int(pages.size()), 1);
            const QString all = sheetText(pages[0]);
            for (const QString& t : c.texts)
                QVERIFY2(all.contains(t), qPrintable(QStringLiteral("%1: %2 in %3").arg(QLatin1String(c.tag), t, all.left(600))));
            // The six code cells and the sheet numbers.
            QVERIFY2(pages[0].findText(QStringLiteral("枚中")), c.tag);
            const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
            if (!dir.isEmpty())
                QVERIFY(nb::report::renderPageImage(pages[0], 1.6).save(dir + QStringLiteral("/record_sheet_%1.png").arg(QLatin1String(c.tag))));
            QCOMPARE(rec.count(), 0);
        }
        // The record book: the two lines of one visit print once with the summed units
        // halved (8 quarter hours -> 4 -> 2.0 hours), the second as a continuation.
        TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810 book2;
        QVERIFY(book2.Prepare({202104, 2, 0, 1, 0}));
        const TKirokuSheet& bs = book2.Reports()[0].Sheets[0];
        // Three lines give three rows here: the second line of a visit keeps a row for its code,
        // unlike the emergency addition on the H3004 sheet, which only sets a mark.
        QCOMPARE(int(bs.Rows.size()), 3);
        QCOMPARE(bs.Rows[0].Hours, QStringLiteral("2.0"));
        QVERIFY(bs.Rows[1].Continuation);
        QCOMPARE(bs.Rows[1].Code, QStringLiteral("991112"));
        // The suffix comes from the school commute flag that initTestCase sets on the line of
        // content 3.
        QCOMPARE(bs.Rows[2].Naiyo.contains(QStringLiteral("（通学）")), true);
        QCOMPARE(bs.Totals[1].Provided, QStringLiteral("1.0"));  // ⅠＢ: 4 quarter hours
        QCOMPARE(bs.Totals[3].Provided, QStringLiteral("1.0"));  // school commute
        QCOMPARE(book2.Reports()[0].SichosonNo, QStringLiteral("343020"));
    }

    // The first-revision sheets (with and without care-worker names) print inside one
    // rectangle 720 units wide around the whole sheet, the form number above it; the 2006-04
    // sheet has no frame. Checked on the pages of the print path.
    void firstRevisionSheetFramed()
    {
        struct Case {
            const char* tag;
            std::function<TRepKyotakuSienJissekiKiroku*()> make;
            int month;
            bool framed;
        };
        const std::vector<Case> cases = {
            {"first", [] { return new TRepKyotakuSienJissekiKiroku2; }, 200505, true},
            {"helper", [] { return new TRepKyotakuSienJissekiKirokuHelper; }, 200505, true},
            {"h1804", [] { return new TRepKyotakuSienJissekiKiroku2_H1804; }, 200605, false},
        };
        for (const Case& c : cases) {
            nb::win::MessageRecorder rec;
            std::unique_ptr<TRepKyotakuSienJissekiKiroku> rep(c.make());
            QVERIFY2(rep->Prepare({c.month, 1, 0, 1, 0}), c.tag);
            // Goes through the print path, not LayoutAllSheets as in the other layout tests,
            // because the frame has to be on the printed pages.
            const std::vector<nb::report::Page> pages = nb::test::printAll(*rep);
            QCOMPARE(int(pages.size()), 1);
            nb::test::savePageImages(QStringLiteral("record_sheet_frame_%1").arg(QLatin1String(c.tag)), pages);
            const nb::report::Page& page = pages[0];
            // The frame's sides: the only lines 720 units long across or of the sheet's height.
            std::vector<QLineF> across, down;
            for (const auto& l : page.lines()) {
                // A line may be drawn in either direction, so lengths are compared without sign.
                // Shorter rules inside the table fail both conditions and are ignored.
                if (qAbs(l.line.dy()) < 0.01 && qAbs(qAbs(l.line.dx()) - 720) < 0.01)
                    across.push_back(l.line);
                else if (qAbs(l.line.dx()) < 0.01 && qAbs(l.line.dy()) > 600)
                    down.push_back(l.line);
            }
            if (!c.framed) {
                // The unframed layout must have neither kind of line, and the remaining checks,
                // which need a frame, are skipped for it.
                QVERIFY2(across.empty() && down.empty(), c.tag);
                continue;
            }
            QCOMPARE(int(across.size()), 2);
            QCOMPARE(int(down.size()), 2);
            // Starts as a null rectangle, which a union ignores, and grows by each side. A line
            // has no height or no width, so it gets a thickness of 0.001; that stays well within
            // the 0.01 allowed when the frame is measured.
            QRectF frame;
            for (const QLineF& l : across)
                frame |= QRectF(l.p1(), l.p2()).normalized().adjusted(0, 0, 0, 0.001);
            for (const QLineF& l : down)
                frame |= QRectF(l.p1(), l.p2()).normalized().adjusted(0, 0, 0.001, 0);
            QVERIFY2(qAbs(frame.width() - 720) < 0.01, c.tag);
            // Every text but the form number lies inside; the form number sits above.
            int inside = 0;
            for (const auto& t : page.texts()) {
                if (t.text.isEmpty())
                    continue;
                if (t.text == QStringLiteral("（参考様式２８号）")) {
                    QVERIFY2(t.rect.bottom() <= frame.top() + 0.01, c.tag);
                    continue;
                }
                QVERIFY2(frame.adjusted(-0.01, -0.01, 0.01, 0.01).contains(t.rect),
                         qPrintable(QStringLiteral("%1: %2 outside").arg(QLatin1String(c.tag), t.text)));
                ++inside;
            }
            // Makes sure the loop has really compared a filled sheet; with hardly any texts on the
            // page the check above would pass without proving anything.
            QVERIFY(inside > 50);
            // The sheet numbers are the last area inside the frame.
            const auto* no = page.findText(QStringLiteral("枚目"));
            // Less than one unit may remain below the sheet number, so no further area fits
            // between it and the bottom of the frame.
            QVERIFY(no && frame.bottom() - no->rect.bottom() < 1);
            QCOMPARE(rec.count(), 0);
        }
    }

    void careWorkerSheetRefusedFromOctober2006()
    {
        // There is no month total for 2006-10, so the wording matters: the no-data message would
        // read 2006年10月分の, while the refusal begins with 2006年10月分は. Exactly one message shows
        // that the refusal is not followed by the other.
        nb::win::MessageRecorder rec;
        TRepKyotakuSienJissekiKirokuHelper rep;
        rep.PreviewMonth(200610, QStringLiteral("0"), 1);
        QVERIFY(!rep.isVisible());
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.startsWith(QStringLiteral("2006年10月分は")));
    }

    void dialogButtonsBefore2006AndMobility_data()
    {
        // Month and button together decide the sheet: 2005-05 gives two different ones by button,
        // and so does 2006-05, while the mobility button leads to different sheets in 2006 and
        // 2021.
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("button");
        QTest::newRow("first") << 200505 << "print";
        QTest::newRow("h1804") << 200605 << "print";
        QTest::newRow("helper") << 200505 << "helper";
        QTest::newRow("gaisyutu") << 200605 << "idou";
        QTest::newRow("book") << 202104 << "idou";
    }
    void dialogButtonsBefore2006AndMobility()
    {
        QFETCH(int, month);
        QFETCH(QString, button);
        nb::win::MessageRecorder rec;
        ServiceYMonth = month;
        FormServiceJissekiPrint = new TFormServiceJissekiPrint;
        TFormServiceJissekiPrint* f = FormServiceJissekiPrint;
        f->ShowDialog(0);
        choose(f->ComboBoxJigyosya, 0);
        QVERIFY(click(button == QLatin1String("print") ? f->BitBtnPrint : button == QLatin1String("helper") ? f->BitBtnHelperPrint : f->BitBtnIdouPrint));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // The row's tag names the global the click should have filled. If the dialog chose another
        // sheet, this pointer is null or its window is not visible, and the checks below fail.
        TRepKyotakuSienJissekiKiroku* rep = tag == QLatin1String("first")   ? static_cast<TRepKyotakuSienJissekiKiroku*>(RepKyotakuSienJissekiKiroku2)
                                            : tag == QLatin1String("h1804")  ? RepKyotakuSienJissekiKiroku2_H1804
                                            : tag == QLatin1String("helper") ? RepKyotakuSienJissekiKirokuHelper
                                            : tag == QLatin1String("gaisyutu") ? static_cast<TRepKyotakuSienJissekiKiroku*>(RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804)
                                                                               : RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810;
        QVERIFY(rep);
        QCOMPARE(rec.count(), 0);
        QVERIFY(rep->isVisible());
        QCOMPARE(int(rep->Reports().size()), 1);
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty() && tag == QLatin1String("book")) {
            rep->resize(1366, 740);
            settle();
            QVERIFY(grabPng(rep, dir + QStringLiteral("/record_book_preview.png")));
        }
        // The report is closed as well, since the next row may open the same sheet and check that
        // it is visible.
        rep->close();
        f->close();
        settle();
    }

    void recordFormOpensTheMobilityBook()
    {
        nb::win::MessageRecorder rec;
        // The arguments are office, recipient, month and service. Service 2 selects the record
        // book, although 2021-04 opens the H3004 sheet for service 1.
        QWidget* w = PreviewJissekiKiroku(1, 102, 202104, 2);
        QVERIFY(w);
        QCOMPARE(w, static_cast<QWidget*>(RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810));
        QCOMPARE(int(RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810->Reports().size()), 1);
        QCOMPARE(rec.count(), 0);
        w->close();
        settle();
        // A mobility month before 2006-04 has no sheet.
        QVERIFY(!PreviewJissekiKiroku(1, 101, 200504, 2));
        // The month does have a home care total from an earlier test; the call is refused for the
        // service and month, returns null and says so in a message.
        QVERIFY(rec.last().text.contains(QStringLiteral("このバージョンではまだ使用できません")));
    }

    void pdfReadsBack()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        nb::win::MessageRecorder rec;
        TRepKyotakuSienJissekiKiroku2_H3004 rep;
        // Limited to office 1, whose name is among the texts looked for below.
        QVERIFY(rep.Prepare({202104, 1, 0, 1, 0}));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("kiroku.pdf"));
        QString error;
        QVERIFY2(nb::report::writePdf(pdf, rep.LayoutAllSheets(), rep.Profile().Caption, &error), qPrintable(error));
        QProcess proc;
        proc.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(proc.waitForFinished(20000));
        // Folded to NFKC before white space is removed, because that step turns ideographic spaces
        // into ordinary blanks. The expected strings contain no blanks and only need the same
        // folding.
        QString text = QString::fromUtf8(proc.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char* s : {"居宅介護サービス提供実績記録票", "ひまわり介護", "居宅における身体介護"})
            QVERIFY2(text.contains(QString::fromUtf8(s).normalized(QString::NormalizationForm_KC)), s);
    }
};

QTEST_MAIN(TestRecordSheetsDb)
#include "tst_record_sheets_db.moc"
