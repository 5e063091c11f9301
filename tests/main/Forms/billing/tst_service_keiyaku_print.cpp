// The service contract report form driven through its controls on a working database: the
// lists of offices and municipalities, the recipient grid by view and office, the data
// button and report revision by submission date, the contract data file (compared byte for
// byte with a golden file) and the marks it sets on exactly the written contracts, with and
// without the check box, office 0 meaning every office, the overwrite question, a cancelled
// save, an unwritable folder, nothing to report, and the report's pages of both revisions.
#include "BillingFixture.h"
#include "DataModule1.h"
#include "Form_Menu.h"
#include "Form_Seikyu_RyousyuPrint.h"
#include "Form_Service_KeiyakuPrint.h"
#include "ReportCapture.h"
#include "Rep_ServiceKeiyaku2.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QMdiArea>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using billing_test::insert;
using billing_test::u;
using namespace nb::test::drive;

namespace {

// One row of M_KEIYAKU, filled by position in initTestCase(), so a new field belongs at the end
// with a default; put in the middle, it would shift the values of the rows there. Dates are
// numbers such as 20060401, and an end of 0 means that the contract is still running.
struct Contract {
    int id, history, kind, service, keiyakuHistory, office;
    // The unit depends on the service: the report shows 1805 as 30.08 with 時間, which is 1805 / 60,
    // while the 10 of the day service goes with 日.
    qint64 su;
    int start, end, reason, kisai;
    qint64 used = 0;
    int yobi = 0, flag = 0;
};

// Rests on NB_SOURCE_DIR. Without it the path starts at /tests, and opening the file fails with
// that path in the test's message.
QString goldenPath(const QString& name)
{
    return qEnvironmentVariable("NB_SOURCE_DIR") + QStringLiteral("/tests/main/Forms/billing/golden/") + name;
}

} // namespace

// The contracts are inserted once and shared; what the tests change in them is the submission date
// and flag, which init() puts back each time. A test steers the form through its controls, and the
// save dialog through savePath, then compares the written file, the messages and marks() with what
// it expects.
class TestServiceKeiyakuPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;
    // A plain pointer: a test that deletes the form has to clear or replace it, because cleanup()
    // deletes whatever it points to.
    TFormServiceKeiyakuPrint* form = nullptr;
    QTemporaryDir dir;
    // What the replaced save dialog answers. It is read at the moment of the click, so a test can
    // change it at any time; an empty path stands for a cancelled dialog.
    QString savePath;

    // The flag given here lasts only until the first init(), where resetMarks() writes all flags
    // anew. Another contract that should start as submitted has to be added there too.
    void contract(const Contract& c)
    {
        insert(wdb->connection(), "M_KEIYAKU",
               {{"RIYOUSYA_ID", c.id}, {"RIYOUSYA_HISTORY_NO", c.history}, {"JIGYO_SERVICE_NAIYOU_ID", c.kind},
                {"KEIYAKU_SERVICE_ID", c.service}, {"HISTORY_NO", c.keiyakuHistory}, {"JIGYOSYA_ID", c.office},
                {"KEIYAKU_SERVICE_SU", c.su}, {"START_DATE", c.start}, {"END_DATE", c.end},
                {"HENKOU_RIYUU_ID", c.reason}, {"KISAI_NO", c.kisai}, {"USED_SERVICE_SU", c.used},
                {"YOBI_KUBUN", c.yobi}, {"OUTPUT_FLAG", c.flag}, {"OUTPUT_DATE", 0}});
    }
    // "date/flag" of every contract in key order.
    QStringList marks()
    {
        // Recipient 1's service 2, written on 2006-09-15 and flagged as submitted, becomes
        // "1.2:20060915/1". The label leaves out kind and history, which is enough as long as no
        // two contracts share recipient and service.
        QStringList out;
        nb::db::Connection& db = wdb->connection();
        // Each call reads in a transaction of its own and ends it, so the next call starts a new
        // one and can see what the form has stored in between.
        nb::db::Transaction tr(db);
        nb::db::Query q(db, &tr);
        // The fixed order is what lets the tests compare the result with a written-out list.
        q.setSql(QStringLiteral("SELECT RIYOUSYA_ID, KEIYAKU_SERVICE_ID, OUTPUT_DATE, OUTPUT_FLAG FROM M_KEIYAKU "
                                "ORDER BY RIYOUSYA_ID, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, HISTORY_NO"));
        for (q.open(); !q.eof(); q.next())
            out << QStringLiteral("%1.%2:%3/%4")
                       .arg(q.fieldByName(QStringLiteral("RIYOUSYA_ID")).asInteger())
                       .arg(q.fieldByName(QStringLiteral("KEIYAKU_SERVICE_ID")).asInteger())
                       .arg(q.fieldByName(QStringLiteral("OUTPUT_DATE")).asInteger())
                       .arg(q.fieldByName(QStringLiteral("OUTPUT_FLAG")).asInteger());
        q.close();
        tr.commit();
        return out;
    }
    void resetMarks()
    {
        wdb->exec(QStringLiteral("UPDATE M_KEIYAKU SET OUTPUT_DATE = 0, OUTPUT_FLAG = 0"));
        // Has to follow the general reset, which would clear this flag again. It leaves one
        // contract as submitted before the test starts.
        wdb->exec(QStringLiteral("UPDATE M_KEIYAKU SET OUTPUT_FLAG = 1 WHERE RIYOUSYA_ID = 1 AND KEIYAKU_SERVICE_ID = 2"));
        DM1->IBTransaction1.commit(); // the data module's next snapshot sees them
    }
    void setDate(int y, int m, int d) { form->DateTimePicker1->setDate(QDate(y, m, d)); }
    // The three mark columns are joined, so "2:◎" says that recipient 2 has exactly one mark but
    // not in which column; listsAndGrid() checks a column by itself for that.
    QStringList gridIds()
    {
        QStringList ids;
        for (int r = 0; r < form->GridList->filledRows(); ++r)
            ids << form->GridList->cell(r, 0) + QLatin1Char(':') + form->GridList->cell(r, 3)
                       + form->GridList->cell(r, 4) + form->GridList->cell(r, 5);
        return ids;
    }

private slots:
    void initTestCase()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        DM1 = new TDM1;
        wdb->attach(*DM1);
        auto& db = wdb->connection();
        // Offices 1 and 3 are in use and office 2 is not, so the office list has these two and the
        // entry for all offices. Office 1 has the short second number "5", which the report prints
        // as two digits.
        insert(db, "M_JIGYOSYA", {{"JIGYOSYA_ID", 1}, {"JIGYOSYA_NAME", u("ひまわり居宅介護")}, {"JIGYOSYA_NO1", u("1312345678")},
                                  {"JIGYOSYA_NO2", u("5")}, {"TEIIN_KIBO_ID", 0}, {"SITEI_KIJYUN_KUBUN_ID", 1},
                                  {"NOT_USE", 0}, {"TAJIGYOUSYO", 0}});
        insert(db, "M_JIGYOSYA", {{"JIGYOSYA_ID", 2}, {"JIGYOSYA_NAME", u("休止中の事業所")}, {"JIGYOSYA_NO1", u("1300000002")},
                                  {"NOT_USE", 1}, {"TAJIGYOUSYO", 0}});
        insert(db, "M_JIGYOSYA", {{"JIGYOSYA_ID", 3}, {"JIGYOSYA_NAME", u("ひまわりデイサービス")}, {"JIGYOSYA_NO1", u("1398765432")},
                                  {"JIGYOSYA_NO2", u("")}, {"TEIIN_KIBO_ID", 1}, {"SITEI_KIJYUN_KUBUN_ID", 2},
                                  {"NOT_USE", 0}, {"TAJIGYOUSYO", 0}});
        insert(db, "M_SICHOSON", {{"SICHOSON_ID", 131016}, {"SICHOSON_NAME", u("千代田区")}, {"HUKUSI_JIMUSYO_CODE", 3}});
        insert(db, "M_SICHOSON", {{"SICHOSON_ID", 131024}, {"SICHOSON_NAME", u("中央区")}});
        // The recipient number is built from the id: 2 * 11111 gives 0000022222. Ids up to 9 keep
        // it at ten digits.
        auto recipient = [&](int id, const char* name, const char* kana, int hou, int sichoson, const char* jidou,
                             const char* jidouKana) {
            insert(db, "M_RIYOUSYA", {{"RIYOUSYA_ID", id}, {"HISTORY_NO", 1}, {"USED_FLAG", 1}, {"RIYOUSYA_NAME", u(name)},
                                      {"KANA", u(kana)}, {"HOU_KUBUN", hou}, {"SIKYU_SICHOSON_ID", sichoson},
                                      {"JYUKYUSYA_NO", QStringLiteral("00000%1").arg(id * 11111, 5, 10, QLatin1Char('0'))},
                                      {"JIDOU_NAME", u(jidou)}, {"JIDOU_KANA", u(jidouKana)},
                                      {"TANKI_MANEN_SYOGAI", 0}, {"TANKI_JYUDO_SYOGAI", 0}});
        };
        // The three recipients have the classes 1, 3 and 2 in HOU_KUBUN, so each class occurs
        // once. The second one's JIDOU_KANA contains a double quote, a character with a meaning of
        // its own in CSV files.
        recipient(1, "青木一郎", "ｱｵｷ ｲﾁﾛｳ", 1, 131016, "", "");
        recipient(2, "伊藤花子", "ｲﾄｳ ﾊﾅｺ", 3, 131016, "伊藤みどり", "ｲﾄｳ\"ﾐﾄﾞﾘ");
        recipient(3, "上田三郎", "ｳｴﾀﾞ ｻﾌﾞﾛｳ", 2, 131024, "", "");
        // The rows are laid out around 2006-09-15, the date init() sets. In the view the form
        // starts with, the first four are written to the file, the ended and submitted one among
        // them; the last two are left out, one for its office and one for its later start.
        contract({1, 1, 1, 1, 1, 1, 1805, 20060401, 0, 1, 1, 0, 1});           // physical care, reserve entry
        contract({1, 1, 1, 3, 1, 1, 1800, 20060401, 0, 3, 2});                 // mobility from 2006-04: 161000
        contract({1, 1, 1, 2, 1, 1, 600, 20050401, 20060331, 2, 3, 300, 0, 1}); // ended, already submitted
        contract({2, 1, 2, 1, 1, 3, 10, 20060501, 0, 1, 1});                   // day service at office 3
        contract({3, 1, 1, 1, 1, 2, 900, 20060101, 0, 1, 1});                  // office not in use
        contract({3, 1, 1, 2, 1, 1, 900, 20061101, 0, 1, 2});                  // starts after 2006-09
        RegisterBillingOpeners();
        // Takes the place of the real save dialog, which would wait for a user.
        TFormServiceKeiyakuPrint::SaveDialogHook = [this](QWidget*) { return savePath; };
    }
    void cleanupTestCase()
    {
        // The hook is static and holds this object's address, so it must not outlive the test
        // object.
        TFormServiceKeiyakuPrint::SaveDialogHook = nullptr;
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }
    void init()
    {
        // Comes before the form is built, so that the form starts from the restored marks and not
        // from those of the test before.
        resetMarks();
        savePath = dir.filePath(QStringLiteral("keiyaku.csv"));
        // A file left by the test before would bring up the overwrite question in tests that do
        // not expect it.
        QFile::remove(savePath);
        form = new TFormServiceKeiyakuPrint;
        form->show();
        // A new form starts on today's date, where the data button is hidden and other contracts
        // apply, so the date is fixed for all tests.
        setDate(2006, 9, 15);
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
        QVERIFY(!FormServiceKeiyakuPrint);
        // The test never deletes a report itself; both have to go together with the form.
        QVERIFY(!RepServiceKeiyaku2);
        QVERIFY(!RepServiceKeiyaku2_H1810);
    }

    void listsAndGrid()
    {
        QCOMPARE(form->ComboBoxJigyosya->count(), 3);
        QCOMPARE(form->ComboBoxJigyosya->itemText(0), QStringLiteral("[全ての事業者]"));
        QCOMPARE(form->ComboBoxJigyosya->itemText(2), QStringLiteral("ひまわりデイサービス"));
        QCOMPARE(form->ComboBoxSikyuSichosonID->count(), 3);
        QCOMPARE(form->ComboBoxSikyuSichosonID->itemText(0), QStringLiteral(" [全ての市町村]"));
        QCOMPARE(form->GridList->columnCount(), 6);
        QVERIFY(form->GridList->isColumnHidden(0));
        // Before 2006-10 the "児童" column marks class 3.
        QCOMPARE(gridIds(), (QStringList{"1:◎", "2:◎", "3:◎"}));
        QCOMPARE(form->GridList->cell(1, 5), QStringLiteral("◎"));
        // Office 1 leaves recipient 1 alone: recipient 2 is at office 3, and recipient 3's
        // contract with office 1 does not start until 2006-11-01.
        chooseCode(form->ComboBoxJigyosya, 1);
        QCOMPARE(gridIds(), (QStringList{"1:◎"}));
        // This view lists contracts not yet submitted whatever their start, so recipient 3 comes
        // back although the contract lies in the future.
        form->RadioView1->click();
        QCOMPARE(gridIds(), (QStringList{"1:◎", "3:◎"}));
        chooseCode(form->ComboBoxSikyuSichosonID, 131024);
        QCOMPARE(gridIds(), (QStringList{"3:◎"}));
    }

    // The limit is tested to the day: 2006-09-30 still has the data button and the first report,
    // 2006-10-01 hides the button and opens the other report, which has no LRImage1.
    void dataButtonAndRevisionByDate()
    {
        nb::win::MessageRecorder msgs;
        QVERIFY(form->btnKeiyakuData->isVisible());
        setDate(2006, 9, 30);
        QVERIFY(form->btnKeiyakuData->isVisible());
        click(form->BitBtnPrint);
        QVERIFY(RepServiceKeiyaku2);
        QCOMPARE(QString::fromLatin1(RepServiceKeiyaku2->metaObject()->className()), QStringLiteral("TRepServiceKeiyaku2"));
        QVERIFY(RepServiceKeiyaku2->LRImage1);
        setDate(2006, 10, 1);
        QVERIFY(!form->btnKeiyakuData->isVisible());
        click(form->BitBtnPrint);
        QVERIFY(RepServiceKeiyaku2_H1810);
        QVERIFY(!RepServiceKeiyaku2_H1810->LRImage1);
        QCOMPARE(msgs.count(), 0);
        delete form;
        form = new TFormServiceKeiyakuPrint;
        QCOMPARE(form->DateTimePicker1->date(), QDate::currentDate());
        // This form is not shown, so isVisible() would be false for any button; isHidden() asks
        // for the state of the button itself. Today's date is past the limit.
        QVERIFY(form->btnKeiyakuData->isHidden());
    }

    void dataFileOfEveryOfficeWithoutTheCheckBox()
    {
        const QStringList before = marks();
        nb::win::MessageRecorder msgs;
        QVERIFY(click(form->btnKeiyakuData));
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("保存先を設定してください")});
        QFile f(savePath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString golden = goldenPath(QStringLiteral("keiyaku_data.csv"));
        // With NB_WRITE_GOLDEN set, this run's output becomes the golden file, so the comparison
        // below is then bound to hold and says nothing about the content. The inner g is closed at
        // the end of the block, before the file is opened again for reading.
        if (qEnvironmentVariableIsSet("NB_WRITE_GOLDEN")) {
            QFile g(golden);
            QVERIFY(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
            g.write(bytes);
        }
        QFile g(golden);
        QVERIFY2(g.open(QIODevice::ReadOnly), qPrintable(golden));
        QCOMPARE(bytes, g.readAll());
        // One line for each of the four contracts and no heading line. The file is opened without
        // text mode, so the line ends are seen as written.
        QCOMPARE(bytes.count("\r\n"), 4);
        // The written contracts get the date; the flags stay; the office not in use and the
        // contract after the date are left alone.
        QCOMPARE(marks(), (QStringList{"1.1:20060915/0", "1.2:20060915/1", "1.3:20060915/0", "2.1:20060915/0",
                                       "3.1:0/0", "3.2:0/0"}));
        QVERIFY(before != marks());
        // The marks are stored as a unit of work on the data module; none may be left open
        // afterwards.
        QCOMPARE(DM1->WorkDepth(), 0);
    }

    void checkBoxMarksSubmittedAndTheGridFollows()
    {
        // In this view the file takes the contracts not yet submitted, including the one that
        // starts later, which is why the marks differ from those of the test before.
        form->RadioView1->click();
        form->CheckOutputOK->setChecked(true);
        nb::win::MessageRecorder msgs;
        // The answer is set before the click, because the message is answered while the click is
        // still being handled.
        msgs.answer(nb::win::MsgResult::Cancel);
        click(form->btnKeiyakuData);                                 // the warning, cancelled
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.last().kind, nb::win::MsgKind::Warning);
        QCOMPARE(msgs.last().defaultButton, nb::win::MsgResult::Cancel);
        QVERIFY(!QFile::exists(savePath));
        msgs.answer(nb::win::MsgResult::Ok);
        click(form->btnKeiyakuData);
        QVERIFY(QFile::exists(savePath));
        // 1.2 was already submitted and is not written, so its date stays 0. 3.2 is written and
        // marked although it starts on 2006-11-01. 3.1 belongs to the office not in use and stays
        // as it was.
        QCOMPARE(marks(), (QStringList{"1.1:20060915/1", "1.2:0/1", "1.3:20060915/1", "2.1:20060915/1",
                                       "3.1:0/0", "3.2:20060915/1"}));
        QCOMPARE(gridIds(), (QStringList{"3:◎"}));               // only the office not in use is left
    }

    void refusalsMarkNothing()
    {
        // Compared again after the refusals, so that a mark set by any one of them would show up.
        const QStringList before = marks();
        // An existing file and No.
        QFile f(savePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        {
            nb::win::MessageRecorder msgs;
            // The answers are used in the order of the messages: Ok for the notice about where to
            // save, No for the overwrite question.
            msgs.answer(nb::win::MsgResult::Ok);
            msgs.answer(nb::win::MsgResult::No);
            click(form->btnKeiyakuData);
            QCOMPARE(msgs.texts(), (QStringList{"保存先を設定してください",
                                                "すでに同名のデータが存在します。keiyaku.csv\n上書きしてもよろしいですか？",
                                                "契約書のデータ作成はキャンセルされました。"}));
            QCOMPARE(msgs.messages()[1].defaultButton, nb::win::MsgResult::No);
        }
        // Still the three bytes of "old", so the file was not emptied before the question was
        // answered.
        QCOMPARE(QFile(savePath).size(), 3);
        // A cancelled save dialog: no further message.
        savePath.clear();
        {
            nb::win::MessageRecorder msgs;
            click(form->btnKeiyakuData);
            // Only the notice shown ahead of the save dialog.
            QCOMPARE(msgs.count(), 1);
        }
        // A folder that cannot be written: the file is named, nothing marked, no file left.
        savePath = dir.filePath(QStringLiteral("missing/keiyaku.csv"));
        {
            nb::win::MessageRecorder msgs;
            click(form->btnKeiyakuData);
            QCOMPARE(msgs.count(), 2);
            QCOMPARE(msgs.last().kind, nb::win::MsgKind::Error);
            QVERIFY(msgs.last().text.contains(QStringLiteral("missing")));
        }
        QVERIFY(!QFile::exists(savePath));
        QCOMPARE(marks(), before);
        // Nothing matches.
        chooseCode(form->ComboBoxSikyuSichosonID, 131024);
        // Only recipient 3 belongs to municipality 131024, and the contract with office 1 starts
        // after the chosen date, so the two choices together match nothing.
        chooseCode(form->ComboBoxJigyosya, 1);
        {
            nb::win::MessageRecorder msgs;
            click(form->btnKeiyakuData);
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("提出できる契約情報は存在しません")});
            QCOMPARE(msgs.last().caption, QStringLiteral("サービス契約報告書印刷"));
            // The report button has its own wording for an empty result, and no report may be left
            // open behind it.
            click(form->BitBtnPrint);
            QCOMPARE(msgs.last().text, QStringLiteral("契約情報は存在しませんでした"));
        }
        QVERIFY(!RepServiceKeiyaku2);
        QCOMPARE(marks(), before);
    }

    void reportPagesOfBothRevisions()
    {
        nb::win::MessageRecorder msgs;
        click(form->BitBtnPrint);
        QVERIFY(RepServiceKeiyaku2);
        auto pages = billing_test::printAll(*RepServiceKeiyaku2);
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(int(pages.size()), 2); // 青木 at office 1, 伊藤 at office 3
        const QString p1 = billing_test::dump({pages[0]});
        // The values come from recipient 1's contracts: 1805 / 60 is 30.08, the service code
        // 161000 is printed one digit to a box, and 20060401 becomes H18.4.1, as 2006 - 1988 = 18.
        // H17.4.1 and H18.3.31 belong to the ended contract, which is printed too.
        for (const char* t : {"（身体障害者）　居宅支援", "予備1", "30.08", "1\n6\n1\n0\n0\n0\n", "H18.4.1", "H17.4.1", "H18.3.31",
                              "千代田区", "ひまわり居宅介護", "青木一郎", "時間"})
            QVERIFY2(p1.contains(QString::fromUtf8(t)), t);
        // The end of this run is office 1's number, 1312345678, followed by its second number "5"
        // filled up to 05.
        QVERIFY(p1.contains(QStringLiteral("0\n0\n0\n0\n1\n3\n1\n2\n3\n4\n5\n6\n7\n8\n0\n5\n")));
        QVERIFY(billing_test::dump({pages[1]}).contains(QStringLiteral("（児童）　居宅支援")));
        QVERIFY(billing_test::dump({pages[1]}).contains(QStringLiteral("\n日\n")));
        billing_test::saveImages(QStringLiteral("keiyaku_first"), pages);

        // By this date recipient 3's contract with office 1 has started, so there is a page for
        // recipient 3 besides the one for recipient 1.
        setDate(2006, 11, 15);
        chooseCode(form->ComboBoxJigyosya, 1);
        click(form->BitBtnPrint);
        QVERIFY(RepServiceKeiyaku2_H1810);
        pages = billing_test::printAll(*RepServiceKeiyaku2_H1810);
        QCOMPARE(int(pages.size()), 2); // 青木, 上田 (office 1 only)
        const QString h1 = billing_test::dump({pages[0]});
        QVERIFY(h1.contains(QStringLiteral("1\n3\n1\n2\n3\n4\n5\n6\n7\n8\n0\n5\n")));
        QVERIFY(h1.contains(QStringLiteral("30.08")));
        QVERIFY(billing_test::dump({pages[1]}).contains(QStringLiteral("（知的障害者）　居宅支援")));
        QVERIFY(billing_test::dump({pages[1]}).contains(QStringLiteral("H18.11.1")));
        billing_test::saveImages(QStringLiteral("keiyaku_h1810"), pages);
        // A second print with the window open replaces the rows.
        click(form->BitBtnPrint);
        // Three contracts of recipient 1 and one of recipient 3. Had the second print added its
        // rows to the first, there would be 8.
        QCOMPARE(int(RepServiceKeiyaku2_H1810->Rows().size()), 4);
    }

    void menuOpensTheForm()
    {
        // Frees the global first, so that the form found after the click can only be the one the
        // menu opened.
        delete form;
        form = nullptr;
        TFormMenu menu;
        menu.show();
        menu.pageButton(QStringLiteral("BitBtnServiceKeiyakuPrint"))->click();
        QCOMPARE(menu.lastOpened(), QStringLiteral("TFormServiceKeiyakuPrint"));
        QVERIFY(FormServiceKeiyakuPrint);
        QVERIFY(!menu.PanelSheet->isVisible());
        TFormServiceKeiyakuPrint* opened = FormServiceKeiyakuPrint;
        if (!qEnvironmentVariable("NB_SCREENSHOT_DIR").isEmpty()) {
            menu.resize(1366, 740);
            // A date before October 2006, so that the picture shows the form with its data button.
            opened->DateTimePicker1->setDate(QDate(2006, 9, 15));
            QTest::qWait(200);
            opened->grab().save(qEnvironmentVariable("NB_SCREENSHOT_DIR") + QStringLiteral("/keiyaku_form.png"));
        }
        opened->BitBtnCloseClick();
        // Waits with the event loop running until the form is really gone; only then is the menu's
        // panel expected back. The pointer opened is no longer valid from here on.
        QTRY_VERIFY(!FormServiceKeiyakuPrint);
        QVERIFY(menu.PanelSheet->isVisible());
        form = new TFormServiceKeiyakuPrint;
    }
};

QTEST_MAIN(TestServiceKeiyakuPrint)
#include "tst_service_keiyaku_print.moc"
