// The benefit statements and the print dialog on a working database: month totals, visit
// lines and masters inserted straight into the tables, the reports entered as the dialog
// enters them, the dialog driven through its controls.
// With NB_SCREENSHOT_DIR set, the dialog is saved there as a PNG.
#include "DataModule1.h"
#include "InsertRow.h"
#include "Form_ServiceJissekiPrint.h"
#include "Rep_KyotakuKyufuMeisai_H1904.h"
#include "Rep_KyotakuKyufuMeisai_H2110.h"
#include "Rep_KyotakuKyufuMeisai_R0304.h"
#include "Rep_KyotakuKyufuSeikyu_H1810.h"
#include "Rep_KyotakuSienMeisai2.h"
#include "Rep_KyotakuSienMeisai2_H1804.h"
#include "UnitHistory.h"
#include "UnitKyufuMeisaiQuery.h"
#include "UnitShare.h"
#include "claims/UnitMeisaiRecords.h"
#include "claims/UnitSeikyuReader.h"

#include "platform/report/PageRenderer.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include "platform/win/SaveDialog.h"

#include <QMessageBox>
#include <QTimer>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <utility>

using namespace nb::test::drive;
using namespace UnitKyufuMeisai;

namespace {

using statementtest::insert;

// The number is the fixed prefix 13100000 plus the id padded to two digits, so office 5 becomes
// 1310000005; ids have to stay below 100 to keep it at ten digits. The caller chooses
// TIIKI_KUBUN_WARIAI_5 because office 3 passes a null there, which is what the missing unit price
// test relies on.
QVariantMap office(int id, const QString& name, int sienKubun, const QVariant& wariai5)
{
    return {{"JIGYOSYA_ID", id}, {"JIGYOSYA_NO1", QStringLiteral("13100000%1").arg(id, 2, 10, QLatin1Char('0'))},
            {"JIGYOSYA_NAME", name}, {"SIEN_KUBUN_ID", sienKubun}, {"JIGYO_SERVICE_ID", 1}, {"TIIKI_KUBUN_ID", 3},
            {"TIIKI_KUBUN_WARIAI", 0}, {"TIIKI_KUBUN_WARIAI_4", 1120}, {"TIIKI_KUBUN_WARIAI_5", wariai5},
            {"NOT_USE", 0}, {"TAJIGYOUSYO", 0}, {"FUTAN_JOUGEN_JIGYOUSYO", 0}, {"SYAFUKU_KEIGEN", 1}};
}

// Three-digit ids give an eight-character certificate number, 101 becoming 00000101, and tests
// select and match recipients by that text. Each row starts as history 1 with office 5 in
// RIYOUSYA_FUTAN_JIGYOUSYO; a caller that needs a second history row copies the map and overwrites
// the fields that differ.
QVariantMap recipient(int id, const QString& name, const QString& kana, int houKubun, int sichoson)
{
    return {{"RIYOUSYA_ID", id}, {"HISTORY_NO", 1}, {"RIYOUSYA_NAME", name}, {"KANA", kana}, {"HOU_KUBUN", houKubun},
            {"JYUKYUSYA_NO", QStringLiteral("00000%1").arg(id)}, {"SIKYU_SICHOSON_ID", sichoson},
            {"RIYOUSYA_FUTAN_JIGYOUSYO", 5}, {"RIYOUSYA_FUTAN_JOSEI", 0}, {"KYOTAKU_SUPPLY_START_DATE", 20210401}};
}

// All the money fields derive from cost by integer division: 33000 gives 3000 units, 29700 claimed
// and 3300 as the recipient's share. Use multiples of 110 where a test checks the figures, since
// 45000 / 11 is cut to 4090. Only service 1 gets the specific-office code 116010 with 55 points,
// so its statement carries one line more than its visits produce.
QVariantMap total(int id, int office, int service, int rid, int month, int cost)
{
    return {{"R_SERVICE_TOTAL_ID", id}, {"JIGYOSYA_ID", office}, {"JIGYO_SERVICE_ID", service}, {"RIYOUSYA_ID", rid},
            {"RIYOUSYA_HISTORY_NO", 1}, {"SERVICE_YMONTH", month}, {"SERVICE_TOTAL_YEN", cost / 11},
            {"SIENHI_TOTAL_YEN", cost}, {"SIENHI_SEIKYU_YEN", cost * 9 / 10}, {"HONNIN_RIYOUSYA_HUTAN", cost / 10},
            {"RIYOUSYA_HUTAN_DEFAULT", cost / 10}, {"RIYOUSYA_JOUGEN_GAKU", 9300}, {"KEIKAKU_USED_SU", 4},
            {"JISSEKI_USED_SU", 3}, {"JOGEN_KANRI_KEKKA", 1}, {"JOGEN_KANRI_GAKU", cost / 10},
            {"KYOTAKU_TOKUTEI_CODE", service == 1 ? 116010 : 0}, {"KYOTAKU_TOKUTEI_POINT", service == 1 ? 55 : 0}};
}

// Shared by visit() and the lines inserted by hand in addTwoRowMonth(), so that SERVICE_MEISAI_ID
// stays distinct over the whole run.
int g_lineId = 1;
// Writes one service line, tied to history 1 of the recipient; a line for another history row has
// to be inserted directly. The name takes the last two digits of the code, so 111111 is stored as
// 身体介護11. Nothing is committed here, that is left to the caller.
void visit(nb::db::Connection& db, int office, int service, int rid, int date, int code, int points)
{
    insert(db, QStringLiteral("R_SERVICE_MEISAI"),
           {{"SERVICE_MEISAI_ID", g_lineId++}, {"JIGYOSYA_ID", office}, {"JIGYO_SERVICE_ID", service}, {"RIYOUSYA_ID", rid},
            {"RIYOUSYA_HISTORY_NO", 1}, {"SERVICE_DATE", date}, {"SERVICE_CODE", code},
            {"SERVICE_NAME", QStringLiteral("身体介護%1").arg(code % 100)}, {"SERVICE_POINT", points},
            {"SERVICE_CHOUSEI_YEN", 0}, {"HELPER_NUMBER", 1}});
}

// Adds one code to the code table dated supplyDate, which is how a test decides which month's
// table knows the code. The static id keeps rising across calls, so the same code can be entered
// under several dates without two rows sharing a SERVICE_ID.
void code(nb::db::Connection& db, int supplyDate, int code, int naiyo)
{
    static int id = 900000;
    insert(db, QStringLiteral("M_KYOTAKU_SERVICE_CODE"),
           {{"SERVICE_ID", id++}, {"SUPPLY_DATE", supplyDate}, {"SERVICE_CODE", code}, {"CHAR_SERVICE_CODE", QString::number(code)},
            {"SERVICE_NAME", QStringLiteral("コード%1").arg(code)}, {"KYOTAKU_SERVICE_NAIYO_ID", naiyo}});
}

} // namespace

// One database serves the whole run: initTestCase() fills it, some tests add rows of their own,
// and nothing is removed between tests. Qt Test runs the slots in the order they are declared, so
// a test that expects an empty month has to stand before the one that fills it. A new test should
// take its own recipient ids, total ids and month, or the counts checked elsewhere will change.
class TestStatementsDb : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb_;
    // Set once the 2023-05 rows are in, because they stay in the shared database for the rest of
    // the run.
    bool twoRowMonth_ = false;

    // 2023-05 at office 1 (once): Sato on his one row; Tanaka (106) on row 1 in 世田谷区 with
    // his home care and on row 2 in 横浜市 with his kind-2 total; Kato (107) in one municipality
    // on row 1 (0000107) with his home care and row 2 (0000177) with his kind-2 total. Every
    // total holds management result 1 of office 5.
    void addTwoRowMonth()
    {
        // exchange() returns the old value while setting the flag, so the first caller inserts and
        // later ones leave at once. Both tests of this month call the method, which lets either
        // run alone without the rows being entered twice with the same ids.
        if (std::exchange(twoRowMonth_, true))
            return;
        nb::db::Connection& db = wdb_->connection();
        insert(db, QStringLiteral("M_RIYOUSYA"), recipient(106, QStringLiteral("田中　三郎"), QStringLiteral("ﾀﾅｶ"), 1, 132012));
        // The move is made of two rows with one RIYOUSYA_ID: history 1 pays through 132012,
        // history 2 through 141003. A total picks its side through RIYOUSYA_HISTORY_NO.
        QVariantMap moved = recipient(106, QStringLiteral("田中　三郎"), QStringLiteral("ﾀﾅｶ"), 1, 141003);
        moved["HISTORY_NO"] = 2;
        insert(db, QStringLiteral("M_RIYOUSYA"), moved);
        insert(db, QStringLiteral("M_RIYOUSYA"), recipient(107, QStringLiteral("加藤　五郎"), QStringLiteral("ｶﾄｳ"), 1, 132012));
        QVariantMap renumbered = recipient(107, QStringLiteral("加藤　五郎"), QStringLiteral("ｶﾄｳ"), 1, 132012);
        renumbered["HISTORY_NO"] = 2;
        // Only the certificate number differs from history 1; the municipality stays 132012, which
        // sets this case apart from the move above.
        renumbered["JYUKYUSYA_NO"] = QStringLiteral("0000177");
        insert(db, QStringLiteral("M_RIYOUSYA"), renumbered);
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(81, 1, 1, 102, 202305, 22000));
        visit(db, 1, 1, 102, 20230502, 111111, 250);
        // The loop uses two ids per recipient: 82 and 83 for 106, 84 and 85 for 107. Id 81 is
        // Sato's.
        int id = 82;
        for (const int rid : {106, 107}) {
            insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(id++, 1, 1, rid, 202305, 22000));
            QVariantMap second = total(id++, 1, 2, rid, 202305, 11000);
            // total() always writes history 1, so the kind-2 total is moved to the second history
            // row here. That splits the month's upper-limit management over two rows of one
            // person.
            second["RIYOUSYA_HISTORY_NO"] = 2;
            insert(db, QStringLiteral("R_SERVICE_TOTAL"), second);
            visit(db, 1, 1, rid, 20230503, 111111, 250);
            // Written out instead of calling visit(), which would tie the line to history 1 and
            // leave the second row's total without its service line.
            insert(db, QStringLiteral("R_SERVICE_MEISAI"),
                   {{"SERVICE_MEISAI_ID", g_lineId++}, {"JIGYOSYA_ID", 1}, {"JIGYO_SERVICE_ID", 2}, {"RIYOUSYA_ID", rid},
                    {"RIYOUSYA_HISTORY_NO", 2}, {"SERVICE_DATE", 20230520}, {"SERVICE_CODE", 121111},
                    {"SERVICE_NAME", QStringLiteral("家事援助")}, {"SERVICE_POINT", 300}, {"SERVICE_CHOUSEI_YEN", 0},
                    {"HELPER_NUMBER", 1}});
        }
        // If 2023-05 uses the same code table as 2021-04, initTestCase() has already entered both
        // codes under that date, and adding them again would put each code into the table twice.
        if (const int supply = UnitHistory::GetSupplyDate(202305).value(); supply != UnitHistory::GetSupplyDate(202104).value()) {
            code(db, supply, 111111, 1);
            code(db, supply, 121111, 2);
        }
        // The rows were written through the connection's default transaction, while the data
        // module reads through its own IBTransaction1. The commit has to come first, so that the
        // transaction started next by the data module can see them.
        db.defaultTransaction().commit();
        // The data module's next reads take a fresh look at the database.
        if (DM1->IBTransaction1.active())
            DM1->IBTransaction1.commit();
    }

private slots:
    // Runs once before the tests. The rows are inserted and committed before the data module is
    // created and attached, so its first read already finds them.
    void initTestCase()
    {
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
        wdb_ = std::make_unique<nb::test::WorkingDatabase>();
        nb::db::Connection& db = wdb_->connection();
        // Emptying these five tables makes the counts in the tests depend on the inserted rows
        // alone. The service code table is not among them, so code() adds to whatever it already
        // holds.
        for (const char* t : {"M_JIGYOSYA", "M_SICHOSON", "M_RIYOUSYA", "R_SERVICE_TOTAL", "R_SERVICE_MEISAI"})
            wdb_->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        insert(db, QStringLiteral("M_SICHOSON"), {{"SICHOSON_ID", 132012}, {"SICHOSON_NAME", QStringLiteral("世田谷区")}});
        insert(db, QStringLiteral("M_SICHOSON"), {{"SICHOSON_ID", 141003}, {"SICHOSON_NAME", QStringLiteral("横浜市")}});
        insert(db, QStringLiteral("M_JIGYOSYA"), office(1, QStringLiteral("ひまわり介護"), 1, 1130));
        insert(db, QStringLiteral("M_JIGYOSYA"), office(2, QStringLiteral("あおぞら移動支援"), 2, 1130));
        // The empty QVariant leaves this office without its TIIKI_KUBUN_WARIAI_5 value. Only the
        // 2024-04 total below belongs to it.
        insert(db, QStringLiteral("M_JIGYOSYA"), office(3, QStringLiteral("単価未登録事業所"), 1, QVariant()));
        // Office 5 manages the upper limit for the recipients, whose rows point to it. The two
        // flags mark it as another operator's office: its number appears on the statements, but
        // the dialog does not list it.
        QVariantMap kanri = office(5, QStringLiteral("上限管理センター"), 1, 1130);
        kanri["TAJIGYOUSYO"] = 1;
        kanri["FUTAN_JOUGEN_JIGYOUSYO"] = 1;
        insert(db, QStringLiteral("M_JIGYOSYA"), kanri);
        insert(db, QStringLiteral("M_RIYOUSYA"), recipient(101, QStringLiteral("山田　花子"), QStringLiteral("ﾔﾏﾀﾞ"), 1, 132012));
        // Sato has the higher id but the earlier kana, ｻﾄｳ before ﾔﾏﾀﾞ, so a list sorted by id
        // would show up in the tests. He also differs from Yamada in HOU_KUBUN and municipality,
        // which gives the municipality filter something to separate.
        insert(db, QStringLiteral("M_RIYOUSYA"), recipient(102, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 4, 141003));
        // 2021-04 at office 1: Yamada with two service rows, Sato with one.
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(11, 1, 1, 101, 202104, 33000));
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(12, 1, 2, 101, 202104, 11000));
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(13, 1, 1, 102, 202104, 22000));
        for (int d : {20210401, 20210408, 20210415})
            visit(db, 1, 1, 101, d, 111111, 250);
        visit(db, 1, 2, 101, 20210420, 121111, 300);
        visit(db, 1, 1, 102, 20210402, 111111, 250);
        visit(db, 1, 1, 102, 20210409, 111111, 250);
        // The date of the code table in force for 2021-04 is looked up, not written as a constant,
        // so the two codes land in the table that the statements of that month read.
        const int supply = UnitHistory::GetSupplyDate(202104).value();
        code(db, supply, 111111, 1);
        code(db, supply, 121111, 2);
        code(db, 20180401, 111111, 1);
        code(db, 20180401, 121111, 2);
        // 2008-01 at office 1 (April 2007 revision), 2024-04 at the office without its unit price.
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(21, 1, 1, 101, 200801, 8800));
        visit(db, 1, 1, 101, 20080110, 111111, 250);
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(31, 3, 1, 101, 202404, 8800));
        visit(db, 3, 1, 101, 20240410, 111111, 250);
        // 2006-03 (support statements): Yamada at office 1 with 10 grouped lines.
        QVariantMap old = total(41, 1, 1, 101, 200603, 45000);
        old["HONNIN_RIYOUSYA_HUTAN_TANKA"] = 100;
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), old);
        // Ten different codes, 110000 to 110009, on ten different days keep the lines from being
        // grouped together. Ten lines remain for office 1 and the line of office 2 below makes
        // eleven, the two counts the support statements are told apart by.
        for (int i = 0; i < 10; ++i)
            visit(db, 1, 1, 101, 20060301 + i, 110000 + i, 4020);
        visit(db, 2, 1, 101, 20060320, 119999, 1000);  // another office's line
        // 2006-12 (the October 2006 claim layout): Yamada at office 1.
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(51, 1, 1, 101, 200612, 8800));
        visit(db, 1, 1, 101, 20061205, 111111, 800);
        db.defaultTransaction().commit();

        DM1 = new TDM1;
        wdb_->attach(*DM1);
        // The dialog's buttons find their reports through these registrations, so they have to be
        // in place before a test clicks a print button.
        RegisterStatementForms();
    }

    // A failed check returns from its test at once and can leave the dialog and its reports alive.
    // These deletes pick up what is left, and deleting a null pointer does nothing. The forms go
    // first, while the data module and the database still exist.
    void cleanupTestCase()
    {
        delete FormServiceJissekiPrint;
        delete RepKyotakuKyufuMeisai_R0304;
        delete RepKyotakuKyufuMeisai_H2110;
        delete RepKyotakuKyufuMeisai_H1904;
        wdb_.reset();  // detaches the data module first
        delete DM1;
        DM1 = nullptr;
    }

    // The arguments of PrepareMonth() are the month, the office id as text and the municipality as
    // text, where 0 stands for all of them. It fills Statements() without opening the preview, so
    // the computed columns and lines can be checked directly.
    void oneStatementPerRecipientWithItsOwnColumns()
    {
        nb::win::MessageRecorder rec;
        TRepKyotakuKyufuMeisai_R0304 rep;
        QVERIFY(rep.PrepareMonth(202104, QStringLiteral("1"), QStringLiteral("0")));
        QCOMPARE(rec.count(), 0);
        const auto& st = rep.Statements();
        QCOMPARE(int(st.size()), 2);
        QCOMPARE(st[0].Input.Recipient.RiyousyaName, QStringLiteral("佐藤　一郎"));  // by kana
        const TMeisaiStatement& yamada = st[1];
        QCOMPARE(yamada.Columns[0].ServiceClass, 11);
        QCOMPARE(yamada.Columns[1].ServiceClass, 12);
        // Each of Yamada's totals rows fills its own column: 33000 for kind 1 and 11000 for kind
        // 2. The municipality's part of the second is 11000 * 9 / 10 = 9900.
        QCOMPARE(yamada.Columns[0].Hiyou, 33000);
        QCOMPARE(yamada.Columns[1].Hiyou, 11000);
        QCOMPARE(yamada.Columns[1].SichousonSeikyu, 9900);
        QCOMPARE(yamada.Columns[0].Tanka, 1120);
        // Two grouped detail lines (three visits of one code, one of another), then the
        // specific-office addition of the first totals row.
        QCOMPARE(int(yamada.Lines.size()), 3);
        QCOMPARE(yamada.Lines[0].CodeText, QStringLiteral("111111"));
        QCOMPARE(yamada.Lines[0].ServiceCount, 3);
        // Three visits of 250 points with the same code are merged into one line of 750.
        QCOMPARE(yamada.Lines[0].ServiceGokei, 750);
        QCOMPARE(yamada.Lines[1].CodeText, QStringLiteral("121111"));
        QCOMPARE(yamada.Lines[2].CodeText, QStringLiteral("116010"));
        QVERIFY(yamada.Input.KanriOffice.Found);
        QCOMPARE(MeisaiSheet(yamada, 0).text(QStringLiteral("itmJogenJigyosyo")), QStringLiteral("1310000005"));
        QCOMPARE(int(rep.LayoutAllSheets().size()), 2);
    }

    // The statement's class-column units and the claim file's totals records (field 10
    // the units: cell 11, after the record type) are computed by their own rules; for rows saved by the
    // record form they must agree, column by column, for every recipient.
    void statementUnitsEqualClaimFileTotals()
    {
        nb::win::MessageRecorder rec;
        TRepKyotakuKyufuMeisai_R0304 rep;
        QVERIFY(rep.PrepareMonth(202104, QStringLiteral("1"), QStringLiteral("0")));
        // The last argument picks the recipients by certificate number; both are named so that the
        // claim side covers the same people as the statements.
        const nb::claims::TSeikyuRunInput in =
            nb::claims::ReadSeikyuInput(DM1->db(), 202104, 20210510, 1, {QStringLiteral("00000101"), QStringLiteral("00000102")});
        QVERIFY(in.Office.has_value());
        QCOMPARE(int(in.Recipients.size()), 2);
        int compared = 0;
        for (const nb::claims::TStatementInput& r : in.Recipients) {
            const nb::claims::TStatementRecords claim = nb::claims::BuildStatement({202104, *in.Office}, r);
            const TMeisaiStatement* st = nullptr;
            for (const TMeisaiStatement& s : rep.Statements())
                if (s.Input.Recipient.JyukyusyaNo == r.Recipient.JyukyusyaNo)
                    st = &s;
            QVERIFY(st);
            // The claim must hold as many totals records as the statement has totals rows, because
            // the loop below pairs record i with totals row i.
            QCOMPARE(int(claim.Syukei.size()), int(st->Input.Totals.size()));
            for (size_t i = 0; i < claim.Syukei.size(); ++i) {
                // The claim's totals records follow the recipient's totals rows in order.
                const int service = r.Totals[i].JigyoServiceId;
                const auto& t = claim.Syukei[i];
                const TSyukeiColumn* col = nullptr;
                // The column is looked up by its service id and not by position, so the comparison
                // does not depend on the order in which the statement fills its columns.
                for (const TSyukeiColumn& c : st->Columns)
                    if (c.JigyoServiceId == service)
                        col = &c;
                QVERIFY2(col, qPrintable(QStringLiteral("service %1").arg(service)));
                QCOMPARE(col->Tani, int(t.Int(11)));
                ++compared;
            }
        }
        // Guards against a pass in which the loops ran over too little: the checks inside them
        // prove nothing for a recipient or a kind that was never reached.
        QCOMPARE(compared, 3);  // Yamada's two kinds, Sato's one
    }

    // The claim form: one sheet per paying municipality with the claim file's figures; the
    // run ends after the last sheet.
    void claimFormPerMunicipality()
    {
        nb::win::MessageRecorder rec;
        TRepKyotakuKyufuSeikyu_H1810 rep;
        QVERIFY(rep.PrepareMonth(202104, QStringLiteral("0"), 1, 1));
        QCOMPARE(rec.count(), 0);
        QCOMPARE(int(rep.Sheets().size()), 2);
        const auto& setagaya = rep.Sheets()[0];
        QCOMPARE(setagaya.SichosonName, QStringLiteral("世田谷区"));
        QCOMPARE(setagaya.Form.JigyosyaNo, QStringLiteral("1310000001"));
        // Yamada's kind-2 total of 11000 is left out of these rows and of the form's total as
        // well: the amount is 29700, not 39600.
        QCOMPARE(int(setagaya.Form.Kaigo.size()), 1);  // service kind 1 only
        const UnitKyufuSeikyu::TSeikyuFormRow& row = setagaya.Form.Kaigo[0];
        QCOMPARE(row.Count, 1);
        QCOMPARE(row.Units, 3055LL);     // 3000 units and the specific-office addition
        QCOMPARE(row.Cost, 33000LL);
        QCOMPARE(row.Seikyu, 29700LL);
        QCOMPARE(row.Riyousya, 3300LL);
        QCOMPARE(setagaya.Form.Total.Seikyu, 29700LL);
        QCOMPARE(setagaya.Form.Amount, 29700LL);
        QCOMPARE(rep.Sheets()[1].SichosonName, QStringLiteral("横浜市"));
        const auto pages = rep.LayoutAllSheets();
        QCOMPARE(int(pages.size()), 2);
        QVERIFY(pages[0].findText(QStringLiteral("世田谷区")));
        QVERIFY(pages[0].findText(QStringLiteral("29,700")));
        QVERIFY(pages[0].findText(QStringLiteral("令和")));
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(nb::report::renderPageImage(pages[0], 1.6).save(dir + QStringLiteral("/claim_form.png")));
        // Only Sato belongs to 141003, so one sheet remains.
        QVERIFY(rep.PrepareMonth(202104, QStringLiteral("141003"), 1, 0));
        QCOMPARE(int(rep.Sheets().size()), 1);
        // The October 2006 layout's totals records.
        QVERIFY2(rep.PrepareMonth(200612, QStringLiteral("0"), 1, 1), qPrintable(rec.texts().join(QLatin1Char('|'))));
        QCOMPARE(int(rep.Sheets().size()), 1);
        const UnitKyufuSeikyu::TSeikyuFormRow& old = rep.Sheets()[0].Form.Kaigo.at(0);
        // The total of 8800 gives 8800 / 11 = 800 units, 7920 claimed and 880 as the recipient's
        // share. The 55 points of the specific-office addition are not in the units of this
        // layout, in contrast to the 3055 above.
        QCOMPARE(old.Units, 800LL);
        QCOMPARE(old.Cost, 8800LL);
        QCOMPARE(old.Seikyu, 7920LL);
        QCOMPARE(old.Riyousya, 880LL);
        QCOMPARE(rep.Sheets()[0].Form.Amount, 7920LL);
        // The era follows the service month: 2006 prints as 平成, spelled here with a space between
        // the characters, while the 2021 sheet shows 令和.
        QVERIFY(rep.LayoutAllSheets()[0].findText(QStringLiteral("平 成")));
        QCOMPARE(rec.count(), 0);
        // Office 1 has no rows for 2021-05 at this point; detailLinesOnlyOfCodesInTheMonthsTable()
        // adds some later in the run. Moving that test ahead of this one would make the month
        // print.
        QVERIFY(!rep.PrepareMonth(202105, QStringLiteral("0"), 1, 1));
        QCOMPARE(rec.last().text, QStringLiteral("2021年5月分の印刷データは見つかりませんでした。"));
    }

    // A new install holds only the newest code table: the service kind of a line comes from
    // the table of its month (or any imported one holding the code), so the totals area is
    // filled; a code that no table holds is named and nothing prints.
    void newInstallStatementHasItsTotals()
    {
        nb::db::Connection& db = wdb_->connection();
        insert(db, QStringLiteral("M_RIYOUSYA"), recipient(103, QStringLiteral("鈴木　次郎"), QStringLiteral("ｽｽﾞｷ"), 1, 132012));
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(61, 1, 1, 103, 202406, 22000));
        for (int d : {20240603, 20240610})
            visit(db, 1, 1, 103, d, 114444, 1000);
        // The code is entered under 20240401 alone. Entering 119876 from the July rows here as
        // well would remove the unknown code that the second half of the test needs.
        code(db, 20240401, 114444, 1);  // in the newest table only
        // 2024-07: a line whose code no table holds, next to one that is known.
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(62, 1, 1, 103, 202407, 22000));
        visit(db, 1, 1, 103, 20240701, 114444, 1000);
        visit(db, 1, 1, 103, 20240702, 119876, 1000);
        db.defaultTransaction().commit();
        // The data module's next reads take a fresh look at the database.
        if (DM1->IBTransaction1.active())
            DM1->IBTransaction1.commit();

        nb::win::MessageRecorder rec;
        // The dialog takes its opening month from this global, so it has to be set before
        // ShowDialog().
        ServiceYMonth = 202406;
        auto* f = new TFormServiceJissekiPrint;
        FormServiceJissekiPrint = f;
        f->ShowDialog(1);
        QCOMPARE(f->shownMonth(), 202406);
        // The click goes through the registered report and leaves it in
        // RepKyotakuKyufuMeisai_R0304, which the rest of the test reads.
        QVERIFY(click(f->BitBtnIdouPrint));
        QVERIFY2(rec.count() == 0, qPrintable(rec.texts().join(QLatin1Char('|'))));
        QVERIFY(RepKyotakuKyufuMeisai_R0304);
        QCOMPARE(int(RepKyotakuKyufuMeisai_R0304->Statements().size()), 1);
        const TMeisaiStatement& st = RepKyotakuKyufuMeisai_R0304->Statements().front();
        QCOMPARE(st.Columns[0].ServiceClass, 11);
        QCOMPARE(st.Lines.front().ServiceCount, 2);
        const TMeisaiSheet sheet = MeisaiSheet(st, 0);
        // Returns the texts of the row with the given key, or five empty strings when the sheet
        // has no such row. A missing row then fails the comparison with a readable message and
        // nothing is read out of range.
        const auto totalsRow = [&sheet](const char* key) {
            for (const TSyukeiRow& r : sheet.Syukei)
                if (r.Key == QLatin1String(key))
                    return r.Texts;
            return std::array<QString, 5>{};
        };
        QCOMPARE(totalsRow("ServiceClass")[0], QStringLiteral("11"));
        // The printed texts are compared with their padding: amounts are right-aligned to six
        // characters, so 22000 has one leading space and 2200 has two. The shares are 22000 / 10 =
        // 2200 and 22000 * 9 / 10 = 19800.
        QCOMPARE(totalsRow("Hiyou")[4], QStringLiteral(" 22000"));
        QCOMPARE(totalsRow("JogenGetugaku")[0], QStringLiteral("  2200"));
        QCOMPARE(totalsRow("KetteiRiyousyaFutan")[4], QStringLiteral("  2200"));
        QCOMPARE(totalsRow("SichousonSeikyu")[4], QStringLiteral(" 19800"));
        const std::vector<nb::report::Page> pages = RepKyotakuKyufuMeisai_R0304->LayoutAllSheets();
        QCOMPARE(int(pages.size()), 1);
        QVERIFY(pages[0].findText(QStringLiteral("居宅介護")));  // the kind's name in the totals area
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(nb::report::renderPageImage(pages[0], 1.6).save(dir + QStringLiteral("/statement_new_install.png")));

        // No printer needed: the preview's printer menu offers a PDF file; 印刷 asks for the
        // file with the report's title and month proposed and writes the statement into it.
        TBaseLRep* preview = RepKyotakuKyufuMeisai_R0304;
        QAction* toPdf = preview->findChild<QAction*>(QStringLiteral("MenuPrintToPdf"));
        QVERIFY(toPdf);
        toPdf->trigger();
        QVERIFY(toPdf->isChecked());
        QTemporaryDir out;
        QString proposed;
        const QString pdfPath = out.filePath(QStringLiteral("statement.pdf"));
        // The hook answers in place of the save dialog, which would otherwise wait for a user. It
        // notes the proposed name but returns another path, so the test shows both that the
        // proposal is right and that the chosen path is the one written.
        nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest& r) {
            proposed = r.fileName;
            return pdfPath;
        });
        QVERIFY(click(preview->findChild<QPushButton*>(QStringLiteral("btnPrint"))));
        // The hook holds references to locals of this test, so it has to be removed before they go
        // out of scope.
        nb::win::setSaveDialogHook({});
        QVERIFY2(rec.count() == 0, qPrintable(rec.texts().join(QLatin1Char('|'))));
        QCOMPARE(proposed, preview->LightRep1.Title + QStringLiteral("_2024年06月.pdf"));
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with these five characters; an empty file or one in another format
        // fails here.
        QVERIFY(pdf.read(5) == "%PDF-");
        pdf.close();
        // The directory is new and private to the test, so exactly one entry means that nothing
        // was written beside the chosen file.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("statement.pdf")});
        // The rendering is an extra for looking at the result: it runs only with a screenshot
        // directory set and pdftoppm installed, and then its exit code has to be 0.
        if (!dir.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"),
                                        pdfPath, dir + QStringLiteral("/statement_pdf_page1")}),
                     0);

        QTest::keyClick(f, Qt::Key_Plus);
        // The plus key moves the dialog from 2024-06 to 2024-07, the month with the unknown code.
        QCOMPARE(f->shownMonth(), 202407);
        QVERIFY(click(f->BitBtnIdouPrint));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().kind, nb::win::MsgKind::Warning);
        // The warning names the recipient, his certificate number and the unknown code, while the
        // known code of the same month must not appear. One unknown code is enough to stop the
        // month, so the statements of June may not linger in the report either.
        QVERIFY2(rec.last().text.contains(QStringLiteral("鈴木　次郎（00000103）：119876")), qPrintable(rec.last().text));
        QVERIFY(!rec.last().text.contains(QStringLiteral("114444")));
        QVERIFY(RepKyotakuKyufuMeisai_R0304->Statements().empty());
        delete f;
        // The dialog clears the global pointer when it is destroyed, so the next test starts
        // without a stale one.
        QVERIFY(!FormServiceJissekiPrint);
    }

    void municipalityTextSelects()
    {
        nb::win::MessageRecorder rec;
        TRepKyotakuKyufuMeisai_R0304 rep;
        // Text that is not a positive number selects every municipality: zero, an empty text,
        // letters and a negative number all list both recipients. Only a real id such as 141003
        // narrows the list.
        for (const char* all : {"0", "", "abc", "-5"}) {
            QVERIFY(rep.PrepareMonth(202104, QStringLiteral("1"), QString::fromLatin1(all)));
            QCOMPARE(int(rep.Statements().size()), 2);
        }
        QVERIFY(rep.PrepareMonth(202104, QStringLiteral("1"), QStringLiteral("141003")));
        QCOMPARE(int(rep.Statements().size()), 1);
    }

    void noDataAndMissingUnitPrice()
    {
        nb::win::MessageRecorder rec;
        TRepKyotakuKyufuMeisai_R0304 rep;
        // This needs 2021-05 to be still empty for office 1, so the test has to run before
        // detailLinesOnlyOfCodesInTheMonthsTable(), which fills that month.
        rep.PreviewMonth(202105, 0, QStringLiteral("1"), QStringLiteral("0"), 1);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().text, QStringLiteral("2021年5月分の印刷データは見つかりませんでした。"));
        QCOMPARE(rec.last().kind, nb::win::MsgKind::Information);
        QVERIFY(!rep.isVisible());
        // Office 3 has a total and a visit in 2024-04 but no unit price, so the message must name
        // the office and must not claim that there is no data. The preview stays closed in both
        // cases.
        rep.PreviewMonth(202404, 0, QStringLiteral("3"), QStringLiteral("0"), 1);
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.last().text.contains(QStringLiteral("単価未登録事業所")));
        QVERIFY(!rep.isVisible());
        // An unknown office lists nothing.
        rep.PreviewMonth(202104, 0, QString(), QStringLiteral("0"), 1);
        QCOMPARE(rec.last().text, QStringLiteral("2021年4月分の印刷データは見つかりませんでした。"));
    }

    // From 2018-04 a statement line shows the character code of the month's code table: a code
    // that table lacks (held only by an older one) is left out of the lines, a code it holds
    // is kept, whatever the order of the office's lines.
    void detailLinesOnlyOfCodesInTheMonthsTable()
    {
        nb::db::Connection& db = wdb_->connection();
        insert(db, QStringLiteral("M_RIYOUSYA"), recipient(104, QStringLiteral("高橋　三郎"), QStringLiteral("ﾀｶﾊｼ"), 1, 132012));
        // These are the rows that put data into 2021-05 at office 1. Two earlier tests expect that
        // month to be empty, so this slot has to stay behind them.
        insert(db, QStringLiteral("R_SERVICE_TOTAL"), total(71, 1, 1, 104, 202105, 22000));
        // The two codes alternate, starting with the one the month's table lacks, so a loader that
        // lets the first line decide for the rest would fail.
        visit(db, 1, 1, 104, 20210503, 131313, 400);
        visit(db, 1, 1, 104, 20210504, 111111, 250);
        visit(db, 1, 1, 104, 20210510, 131313, 400);
        visit(db, 1, 1, 104, 20210511, 111111, 250);
        code(db, 20180401, 131313, 1);  // in an older table only
        db.defaultTransaction().commit();
        if (DM1->IBTransaction1.active())
            DM1->IBTransaction1.commit();

        const TMeisaiProfile* profile = FindMeisaiProfile(QStringLiteral("TRepKyotakuKyufuMeisai_R0304"));
        QVERIFY(profile);
        // The loader is called directly with the profile of the report, which shows the grouped
        // lines before a statement is built from them. The last two arguments are office 1 and 0
        // for all municipalities.
        const std::vector<TMeisaiInput> inputs = LoadKyufuMeisai(DM1->db(), *profile, 202105, 1, 0);
        QCOMPARE(int(inputs.size()), 1);
        const TMeisaiInput& in = inputs.front();
        QCOMPARE(int(in.Details.size()), 1);
        QCOMPARE(in.Details[0].ServiceCode.value_or(0), 111111);
        QCOMPARE(in.Details[0].CharServiceCode, QStringLiteral("111111"));
        QCOMPARE(in.Details[0].ServiceCount, 2);
        // Two visits of 250 points make 500; the two of 400 points are gone together with their
        // code, not added to the remaining line.
        QCOMPARE(in.Details[0].ServiceSum, 500);
    }

    void april2007RevisionReadsByCode()
    {
        nb::win::MessageRecorder rec;
        TRepKyotakuKyufuMeisai_H1904 rep;
        QVERIFY(rep.PrepareMonth(200801, QStringLiteral("1"), QStringLiteral("0")));
        QCOMPARE(int(rep.Statements().size()), 1);
        const TMeisaiStatement& s = rep.Statements().front();
        QCOMPARE(s.Columns[0].ServiceClass, 11);
        QCOMPARE(s.Columns[0].Seikyu, 7920);
        // This price is not stored in the office row, which holds 0, 1120 and 1130. Those columns
        // must not be used for a month of this revision.
        QCOMPARE(s.Columns[0].Tanka, 1036);
        QCOMPARE(s.Lines.back().CodeText, QStringLiteral("116010"));
    }

    void supportStatementsFromTheirEntry()
    {
        nb::win::MessageRecorder rec;
        // Both reports print the same month from the same rows and differ in whose lines they
        // take: the first adds the line of office 2 to the ten of office 1, which also carries it
        // on to a second sheet.
        TRepKyotakuSienMeisai2 first;
        QVERIFY(first.PrepareMonth(200603, QStringLiteral("0"), 1));
        QCOMPARE(int(first.Inputs().size()), 1);
        QCOMPARE(int(first.Inputs()[0].Lines.size()), 11);  // every office's lines of the kind
        QCOMPARE(first.Inputs()[0].SichosonName, QStringLiteral("世田谷区"));
        QCOMPARE(int(first.LayoutAllSheets().size()), 2);
        TRepKyotakuSienMeisai2_H1804 april;
        QVERIFY(april.PrepareMonth(200603, QStringLiteral("0"), 1));
        QCOMPARE(int(april.Inputs()[0].Lines.size()), 10);  // the total's office only
        QCOMPARE(first.windowTitle(), QStringLiteral("居宅生活支援費明細書（居宅介護）"));
        QCOMPARE(rec.count(), 0);
        QVERIFY(!april.PrepareMonth(200603, QStringLiteral("0"), 2));
        QCOMPARE(rec.last().text, QStringLiteral("2006年3月分の印刷データは見つかりませんでした。"));
        // Yamada, the only recipient of 2006-03, belongs to 132012, so a run for 141003 has
        // nothing to print.
        QVERIFY(!april.PrepareMonth(200603, QStringLiteral("141003"), 1));
    }

    void dialogPrintsThroughItsButtons()
    {
        nb::win::MessageRecorder rec;
        ServiceYMonth = 202104;
        FormServiceJissekiPrint = new TFormServiceJissekiPrint;
        TFormServiceJissekiPrint* f = FormServiceJissekiPrint;
        f->ShowDialog(1);
        QCOMPARE(f->windowTitle(), QStringLiteral("サービス明細印刷"));
        QCOMPARE(f->SaNumEditYear->value(), 2021);
        QCOMPARE(f->SaNumEditMonth->value(), 4);
        QCOMPARE(f->ComboBoxJigyosya->count(), 3);  // the other office (5) is not listed
        QCOMPARE(f->ComboBoxSikyuSichosonID->itemFull(0), QStringLiteral("0\t[全て表示]"));
        // The grid shows one row per recipient and not one per total: three totals make two rows.
        QCOMPARE(f->GridList->filledRows(), 2);
        QCOMPARE(f->GridList->cell(0, 4), QStringLiteral("佐藤　一郎"));
        QCOMPARE(f->GridList->cell(0, 7), QStringLiteral("◎"));  // HOU_KUBUN 4 from 2006-10: 児童
        QCOMPARE(f->GridList->cell(1, 5), QStringLiteral("◎"));
        // Each total carries 4 planned and 3 actual days, so Yamada's two totals add up to 8 and
        // 6.
        QCOMPARE(f->GridList->cell(1, 9), QStringLiteral("8"));   // plan days over both rows
        QCOMPARE(f->GridList->cell(1, 10), QStringLiteral("6"));
        // isVisibleTo() asks whether the button would show if the form did, so the check does not
        // depend on the form being on screen.
        QVERIFY(!f->BitBtnPrint->isVisibleTo(f));
        QVERIFY(!f->BitBtnHelperPrint->isVisibleTo(f));
        QCOMPARE(f->BitBtnIdouPrint->text(), QStringLiteral("給付費\n請求明細印刷"));
        QCOMPARE(f->BitBtnIdouPrint->x(), f->BitBtnPrint->x());

        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(grabPng(f, dir + QStringLiteral("/dialog_mode1.png")));

        // Entry 0 is the line for all municipalities, so the two municipalities are entries 1 and
        // 2.
        choose(f->ComboBoxSikyuSichosonID, 2);  // 横浜市
        QCOMPARE(f->GridList->filledRows(), 1);
        choose(f->ComboBoxSikyuSichosonID, 0);

        QVERIFY(click(f->BitBtnIdouPrint));
        QVERIFY(RepKyotakuKyufuMeisai_R0304);
        QCOMPARE(int(RepKyotakuKyufuMeisai_R0304->Statements().size()), 2);
        QVERIFY(RepKyotakuKyufuMeisai_R0304->isVisible());
        QCOMPARE(rec.count(), 0);

        // The mobility office gets the October 2009 statement (no data there in 2021-04).
        choose(f->ComboBoxJigyosya, 1);
        QCOMPARE(f->GridList->filledRows(), 0);
        QVERIFY(click(f->BitBtnIdouPrint));
        QVERIFY(RepKyotakuKyufuMeisai_H2110);
        QCOMPARE(rec.last().text, QStringLiteral("2021年4月分の印刷データは見つかりませんでした。"));
        choose(f->ComboBoxJigyosya, 0);

        // Stepping back to 2008-01 prints the April 2007 statement; "-" steps too.
        for (int i = 0; i < 12 * 13 + 2; ++i)
            click(f->BitBtnDown);
        QCOMPARE(f->shownMonth(), 200802);
        QTest::keyClick(f, Qt::Key_Minus);
        QCOMPARE(f->shownMonth(), 200801);
        QCOMPARE(f->GridList->filledRows(), 1);
        QVERIFY(click(f->BitBtnIdouPrint));
        QVERIFY(RepKyotakuKyufuMeisai_H1904);
        QCOMPARE(int(RepKyotakuKyufuMeisai_H1904->Statements().size()), 1);
        // 2006-09: the same button reads "移動支援" / "実績記録印刷" again.
        for (int i = 0; i < 16; ++i)
            click(f->BitBtnDown);
        QCOMPARE(f->shownMonth(), 200609);
        QCOMPARE(f->BitBtnIdouPrint->text(), QStringLiteral("移動支援\n実績記録印刷"));
        f->close();
        // The pointer is checked only after settle(), which lets the pending events of the close
        // run.
        settle();
        QVERIFY(!FormServiceJissekiPrint);
        QVERIFY2(!RepKyotakuKyufuMeisai_R0304, "the dialog's reports go with it");
    }

    // 2023-05 at office 1: Tanaka moved within the month and Kato's certificate number changed,
    // both under upper-limit management, so the claim run leaves both out; Sato prints. The
    // statement print leaves out the same two, naming them with the claim run's sentences in
    // one warning shown before the preview.
    void statementsLeaveOutWhomTheClaimLeavesOut()
    {
        nb::db::Connection& db = wdb_->connection();
        addTwoRowMonth();
        nb::win::MessageRecorder rec;
        // Starts as true so that the check below fails if the handler is never called. The handler
        // runs at the moment of the message, which is the only time the order of warning and
        // preview can be seen.
        bool previewShownAtTheWarning = true;
        rec.onMessage([&](const nb::win::MessageRequest&) {
            previewShownAtTheWarning = RepKyotakuKyufuMeisai_R0304 && RepKyotakuKyufuMeisai_R0304->isVisible();
        });
        ServiceYMonth = 202305;
        FormServiceJissekiPrint = new TFormServiceJissekiPrint;
        TFormServiceJissekiPrint* f = FormServiceJissekiPrint;
        f->ShowDialog(1);
        QVERIFY(click(f->BitBtnIdouPrint));
        QVERIFY(RepKyotakuKyufuMeisai_R0304);
        QVERIFY2(RepKyotakuKyufuMeisai_R0304->isVisible(), qPrintable(rec.texts().join(QLatin1Char('|'))));
        QCOMPARE(rec.count(), 1);
        QVERIFY(!previewShownAtTheWarning);
        QCOMPARE(rec.last().kind, nb::win::MsgKind::Warning);

        QStringList numbers;
        // The first read passes an empty list to get everybody in the month. Their certificate
        // numbers then go into the claim run, so the claim decides by itself whom to leave out and
        // the test does not tell it.
        for (const auto& r : nb::claims::ReadSeikyuInput(db, 202305, 0, 1, {}).Recipients)
            numbers << r.Recipient.JyukyusyaNo;
        const nb::claims::TSeikyuRunResult claim =
            nb::claims::CreateSeikyuFile(nb::claims::ReadSeikyuInput(db, 202305, 20230601, 1, numbers));
        QVERIFY(claim.ok());
        QStringList claimLeftOut;
        for (const nb::claims::TSeikyuLeftOut& l : claim.LeftOut)
            claimLeftOut << l.Message();
        QCOMPARE(claimLeftOut.size(), 2);
        // The warning is a heading followed by the claim run's own messages, one per line. Taking
        // the expected text from the claim result keeps both outputs to the same wording and the
        // same order.
        QCOMPARE(rec.last().text, QStringLiteral("次の利用者は明細書に含めていません。\n\n") + claimLeftOut.join(QLatin1Char('\n')));
        // The flag picks the sentence: false for the changed certificate number, true for the
        // changed municipality. Kato comes first by kana.
        QCOMPARE(claimLeftOut[0], nb::claims::SplitUnderJougenMessage(QStringLiteral("加藤　五郎"), false));
        QCOMPARE(claimLeftOut[1], nb::claims::SplitUnderJougenMessage(QStringLiteral("田中　三郎"), true));
        const auto& printed = RepKyotakuKyufuMeisai_R0304->Statements();
        QCOMPARE(int(printed.size()), 1);
        QCOMPARE(printed[0].Input.Recipient.RiyousyaName, QStringLiteral("佐藤　一郎"));

        // Tanaka's second municipality, Sato's: the warning names Tanaka alone.
        rec.clear();
        QVERIFY(RepKyotakuKyufuMeisai_R0304->PrepareMonth(202305, QStringLiteral("1"), QStringLiteral("141003")));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("次の利用者は明細書に含めていません。\n\n") + claimLeftOut[1]});
        QCOMPARE(int(RepKyotakuKyufuMeisai_R0304->Statements().size()), 1);
        f->close();
        settle();
        QVERIFY(!FormServiceJissekiPrint);
    }

    // With a real screen and NB_SCREENSHOT_DIR: the warning as the clerk sees it, saved to a PNG.
    void leftOutWarningAsShown()
    {
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (dir.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("needs NB_SCREENSHOT_DIR and a screen");
        addTwoRowMonth();
        bool grabbed = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Once a picture is saved the short circuit keeps it, so a later box is closed without
            // overwriting the file.
            grabbed = grabbed || grabPng(box, dir + QStringLiteral("/statements_left_out.png"));
            box->buttons().first()->click();
        });
        // Has to start before PreviewMonth(), which does not return while the box is open;
        // otherwise nothing would close it.
        poll.start(300);
        TRepKyotakuKyufuMeisai_R0304 rep;
        rep.PreviewMonth(202305, 0, QStringLiteral("1"), QStringLiteral("0"), 1);
        poll.stop();
        QVERIFY(grabbed);
    }

    void recordSheetModeSteps()
    {
        nb::win::MessageRecorder rec;
        ServiceYMonth = 200610;
        auto* f = new TFormServiceJissekiPrint;
        FormServiceJissekiPrint = f;
        f->ShowDialog(0);
        QCOMPARE(f->windowTitle(), QStringLiteral("サービス実績印刷"));
        QVERIFY(!f->BitBtnHelperPrint->isVisibleTo(f));
        QVERIFY(f->BitBtnIdouPrint->isVisibleTo(f));
        // Five steps lead from 2006-10 to 2006-05, where the helper button appears that was hidden
        // at the opening month.
        for (int i = 0; i < 5; ++i)
            click(f->BitBtnDown);
        QCOMPARE(f->shownMonth(), 200605);
        QVERIFY2(f->BitBtnHelperPrint->isVisibleTo(f), "decided again at every step");
        // The 2006-04 record sheet opens (or says that the month has nothing to print).
        QVERIFY(click(f->BitBtnPrint));
        // Either outcome of the click is accepted, an opened sheet or a message, as long as the
        // message does not say that the function cannot be used.
        QVERIFY(rec.count() == 0 || !rec.last().text.contains(QStringLiteral("使用できません")));
        for (int i = 0; i < 2; ++i)
            click(f->BitBtnDown);
        QCOMPARE(f->shownMonth(), 200603);
        QVERIFY(!f->BitBtnIdouPrint->isVisibleTo(f));
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(grabPng(f, dir + QStringLiteral("/dialog_mode0.png")));
        // More steps than there are months: 35 already reach 2003-04 from 2006-03, and the
        // remaining ones must leave the month there. The plus key then shows that the dialog can
        // still leave that limit.
        for (int i = 0; i < 40; ++i)
            click(f->BitBtnDown);
        QCOMPARE(f->shownMonth(), 200304);
        QTest::keyClick(f, Qt::Key_Plus);
        QCOMPARE(f->shownMonth(), 200305);
        delete f;
        QVERIFY(!FormServiceJissekiPrint);
    }

    void badProvisionMonthOpensOnTheCurrentMonth()
    {
        nb::win::MessageRecorder rec;
        // Month 13 does not exist. The dialog must fall back to today's month without a message.
        ServiceYMonth = 202113;
        TFormServiceJissekiPrint f;
        f.ShowDialog(1);
        const QDate d = QDate::currentDate();
        QCOMPARE(f.shownMonth(), d.year() * 100 + d.month());
        QCOMPARE(rec.count(), 0);
    }

    void failureShowsItsOwnText()
    {
        nb::win::MessageRecorder rec;
        // This replaces the registered R0304 report and is not undone, so every later print of
        // that report through the dialog would fail too. Keep this slot behind all tests that
        // print through the dialog.
        TFormServiceJissekiPrint::RegisterReport(QStringLiteral("TRepKyotakuKyufuMeisai_R0304"),
                                                 [](const TPrintRequest&, QWidget*) -> QWidget* {
                                                     throw nb::db::DbError(QStringLiteral("接続が切断されました"));
                                                 });
        ServiceYMonth = 202104;
        TFormServiceJissekiPrint f;
        f.ShowDialog(1);
        // The exception thrown while the report is being created must end inside the dialog's
        // click handling. It is shown as one error message that keeps the text of the DbError.
        QVERIFY(click(f.BitBtnIdouPrint));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().kind, nb::win::MsgKind::Error);
        QVERIFY2(rec.last().text.contains(QStringLiteral("接続が切断されました")), qPrintable(rec.last().text));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestStatementsDb)
#include "tst_statements_db.moc"
