// The pay settings dialog driven offscreen through its controls on a working database: the
// first period of an empty table, overwriting and adding periods, the list greatest first, the
// refused start months, pay days and footers (nothing written), a database error keeping the
// dialog open, Enter moving on. NB_SCREENSHOT_DIR set: the dialog is saved there as a PNG.

#include "DataModule1.h"
#include "Form_HelperSetPrint.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace nb::test::drive;
using nb::win::MessageRecorder;

namespace {
// Reads the literal as UTF-8. The Japanese texts here are multi-byte, so a Latin-1 conversion
// would turn each byte into a character of its own. A null pointer gives an empty text.
QString Q(const char* s) { return QString::fromUtf8(s); }
} // namespace

// Unlike a test class with one shared database, each test and each data row here gets a new one
// from init. Rows, triggers and exceptions made by a test need no undoing for the next.
class TestHelperSetPrint : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<nb::test::WorkingDatabase> wdb_;

    // Returns a QPointer because the dialog is deleted after a successful save or a cancel. The
    // pointer then turns null, so the tests can check !f after settle(); a plain pointer would be
    // left dangling.
    QPointer<TFormHelperSetPrint> open()
    {
        FormHelperSetPrint = new TFormHelperSetPrint(nullptr);
        FormHelperSetPrint->show();
        return FormHelperSetPrint;
    }
    // The fields as the user types them; empty texts leave a field empty.
    void fill(TFormHelperSetPrint* f, const char* start, const char* day, const char* sintai,
              const char* kaji, const char* idou, const char* kaigo, bool jikangai)
    {
        type(f->ComboStartDate->lineEdit(), Q(start));
        enter(f->SaEditDay, Q(day));
        enter(f->NumEditSintai, Q(sintai));
        enter(f->NumEditKaji, Q(kaji));
        enter(f->NumEditIdou, Q(idou));
        enter(f->NumEditIdouKaigo, Q(kaigo));
        tick(f->chkJikangai, jikangai);
    }
    // Joins one period into a single text, so that one comparison checks seven columns: pay day,
    // the four prices, the JIKANGAI flag and the end month, as in "25/1000/0/800/1200/1/999999".
    // In SQL a NULL in one of them makes the whole text NULL, so a column left unset fails the
    // comparison too.
    QString rowText(int start)
    {
        return wdb_->scalar(QStringLiteral(
                   "SELECT SIKYU_DAY || '/' || SINTAI_TANKA || '/' || KAJI_TANKA || '/' || IDOU_TANKA || '/' || "
                   "IDOU_KAIGO_TANKA || '/' || JIKANGAI || '/' || END_DATE FROM M_HELPER_TANKA WHERE START_DATE = %1")
                                .arg(start))
            .toString();
    }
    // The table name is put into the SQL text because a name cannot be passed as a bound value.
    // Callers pass plain ASCII names.
    int count(const char* table) { return wdb_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }

private slots:
    // Both tables are emptied so that a test starts without a period or a footer, whatever the
    // working database came with. DM1 is attached before a test opens the dialog.
    void init()
    {
        wdb_ = std::make_unique<nb::test::WorkingDatabase>();
        wdb_->exec(QStringLiteral("DELETE FROM M_HELPER_TANKA"));
        wdb_->exec(QStringLiteral("DELETE FROM P_HELPER_FOOTER"));
        DM1 = new TDM1;
        wdb_->attach(*DM1);
    }
    // Deletes the dialog first, while the database and DM1 are still there, then releases those
    // two. After a save or a cancel the global is already null and the delete does nothing.
    void cleanup()
    {
        delete FormHelperSetPrint;
        settle();
        wdb_.reset();
        delete DM1;
        DM1 = nullptr;
    }

    // With no period stored, the start month, pay day and footer are empty and the price fields
    // show defaults. Saving then has to insert both the price row and the footer row.
    void firstPeriodOfAnEmptyTable()
    {
        MessageRecorder rec;
        auto f = open();
        QCOMPARE(f->windowTitle(), Q("各種設定"));
        QCOMPARE(f->ComboStartDate->count(), 0);
        // The cast fixes the element type of the list: the braces need one common type, and
        // SaEditDay is of a class derived from QLineEdit.
        for (QLineEdit* e : {static_cast<QLineEdit*>(f->SaEditDay), f->EditFooter, f->ComboStartDate->lineEdit()})
            QVERIFY(e->text().isEmpty());
        // No period yet: the prices the computation pays are shown.
        QCOMPARE(f->NumEditSintai->text(), Q("700"));
        QCOMPARE(f->NumEditKaji->text(), Q("550"));
        QCOMPARE(f->NumEditIdou->text(), Q("550"));
        QCOMPARE(f->NumEditIdouKaigo->text(), Q("700"));
        QVERIFY(f->chkJikangai->isChecked());

        // The empty second price clears the 550 shown as a default. The row therefore has to hold
        // 0 there and not the default, which shows that the fields are stored as they stand.
        fill(f, "2006.04", "25", "1000", "", "800", "1200", true);
        type(f->EditFooter, Q("株式会社ノベルサ介護"));
        if (const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR"); !dir.isEmpty())
            grabPng(f, dir + QStringLiteral("/helper_set_print.png"));
        QVERIFY(click(f->btnOk));
        settle();
        QCOMPARE(rec.count(), 0);
        QVERIFY(!f);  // saved and closed
        QCOMPARE(count("M_HELPER_TANKA"), 1);
        QCOMPARE(rowText(200604), Q("25/1000/0/800/1200/1/999999"));  // empty price stored as 0
        QCOMPARE(wdb_->scalar(QStringLiteral("SELECT FOOTER_NAME FROM P_HELPER_FOOTER WHERE FOOTER_ID = 1")).toString(),
                 Q("株式会社ノベルサ介護"));
    }

    // Starts from two valid periods and one row with month 13. It loads both periods, overwrites
    // the older one and then adds a third, checking after each save that the other rows are as
    // they were.
    void periodsOverwrittenAddedAndListed()
    {
        wdb_->exec(QStringLiteral("INSERT INTO M_HELPER_TANKA (START_DATE, END_DATE, SIKYU_DAY, SINTAI_TANKA, KAJI_TANKA, "
                                  "IDOU_TANKA, IDOU_KAIGO_TANKA, JIKANGAI) VALUES (200604, 999999, 25, 1000, 900, 800, 700, 1)"));
        wdb_->exec(QStringLiteral("INSERT INTO M_HELPER_TANKA (START_DATE, END_DATE, SIKYU_DAY, SINTAI_TANKA, KAJI_TANKA, "
                                  "IDOU_TANKA, IDOU_KAIGO_TANKA, JIKANGAI) VALUES (201204, 999999, 30, 1400, 1100, 1000, 1300, 0)"));
        // This row is in the table but not in the list, so the row counts below are one higher
        // than the number of periods offered.
        wdb_->exec(QStringLiteral("INSERT INTO M_HELPER_TANKA (START_DATE, SIKYU_DAY) VALUES (200613, 1)"));
        wdb_->exec(QStringLiteral("INSERT INTO P_HELPER_FOOTER (FOOTER_ID, FOOTER_NAME) VALUES (1, 'ABC')"));
        MessageRecorder rec;
        auto f = open();
        QCOMPARE(f->ComboStartDate->count(), 2);  // 200613 is no month
        QCOMPARE(f->ComboStartDate->itemText(0), Q("2012.04"));
        QCOMPARE(f->ComboStartDate->itemText(1), Q("2006.04"));
        QCOMPARE(f->ComboStartDate->currentText(), Q("2012.04"));  // the latest period is loaded
        QCOMPARE(f->SaEditDay->text(), Q("30"));
        QCOMPARE(f->NumEditSintai->text(), Q("1400"));
        QVERIFY(!f->chkJikangai->isChecked());
        QCOMPARE(f->EditFooter->text(), Q("ABC"));

        // Index 1 is the older period, since the list runs from the latest to the oldest. Choosing
        // it has to replace the loaded values: pay day 30 becomes 25, and the flag goes from off
        // to on.
        choose(f->ComboStartDate, 1);
        QCOMPARE(f->SaEditDay->text(), Q("25"));
        QCOMPARE(f->NumEditKaji->text(), Q("900"));
        QVERIFY(f->chkJikangai->isChecked());

        // Overwrite 2006.04.
        enter(f->NumEditKaji, Q("950"));
        QVERIFY(click(f->btnOk));
        settle();
        QVERIFY(!f);
        // Only the changed price differs from the row inserted above: 900 has become 950.
        QCOMPARE(rowText(200604), Q("25/1000/950/800/700/1/999999"));
        // Still three rows, the two periods and the row of month 13: a start month that exists is
        // updated in place.
        QCOMPARE(count("M_HELPER_TANKA"), 3);

        // A new start month adds a row; the others stay.
        f = open();
        fill(f, "2024.06", "30", "1500", "1200", "1100", "1400", true);
        QVERIFY(click(f->btnOk));
        settle();
        QVERIFY(!f);
        QCOMPARE(count("M_HELPER_TANKA"), 4);
        QCOMPARE(rowText(202406), Q("30/1500/1200/1100/1400/1/999999"));
        // The period before the new one keeps its end month 999999. Adding 2024.06 does not close
        // it, so periods overlap by their end months and the start month has to tell them apart.
        QCOMPARE(rowText(201204), Q("30/1400/1100/1000/1300/0/999999"));
        // Two saves have gone by and there is still a single footer row, the one with id 1.
        QCOMPARE(count("P_HELPER_FOOTER"), 1);
        QCOMPARE(rec.count(), 0);
    }

    // Three groups of bad entries: the start month, the pay day outside 1 to 30, and the footer.
    // Apart from the tested one the entries are valid, so the expected message can come from that
    // field alone.
    void refusedEntriesWriteNothing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("message");
        const QString badStart = Q("開始年月日は正確な年月を入力してください。\n（入力例：2024.04、2024/04、2024/04/01、2024年4月）");
        const QString badDay = Q("支給日は１～３０で入力してください。");
        QTest::newRow("month 13") << Q("2006.13") << Q("25") << Q("") << badStart;
        // Refused on registering, although leaving the field with the same text raises no message,
        // as leavingTheStartMonth shows.
        QTest::newRow("one month digit") << Q("2006.1") << Q("25") << Q("") << badStart;
        QTest::newRow("three year digits") << Q("999.01") << Q("25") << Q("") << badStart;
        QTest::newRow("empty start") << Q("") << Q("25") << Q("") << badStart;
        QTest::newRow("day 0") << Q("2006.04") << Q("0") << Q("") << badDay;
        QTest::newRow("day 31") << Q("2006.04") << Q("31") << Q("") << badDay;
        QTest::newRow("no day") << Q("2006.04") << Q("") << Q("") << badDay;
        // 41 full-width characters count as 82 half-width ones, just over the limit of 80.
        QTest::newRow("footer too long") << Q("2006.04") << Q("25") << QString(41, QChar(0x6771))
                                         << Q("社名などは全角４０文字（半角８０文字）以内で入力してください。");
    }
    // Each row has to end in one error message, an open dialog with its entries and two empty
    // tables.
    void refusedEntriesWriteNothing()
    {
        QFETCH(QString, start);
        QFETCH(QString, day);
        QFETCH(QString, footer);
        QFETCH(QString, message);
        MessageRecorder rec;
        auto f = open();
        // An empty footer in the data row means that a valid one is typed here. The footer count
        // of 0 below then shows that a refused start month or pay day holds back the footer as
        // well.
        type(f->EditFooter, footer.isEmpty() ? Q("社名") : footer);
        enter(f->SaEditDay, day);
        enter(f->NumEditSintai, Q("1000"));
        type(f->ComboStartDate->lineEdit(), start);  // the register button is pressed from here
        QVERIFY(click(f->btnOk));
        settle();
        // Exactly one message: pressing the button straight from a bad start month must not add
        // the message of leaving the field to the one of registering.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().text, message);
        QCOMPARE(rec.last().kind, nb::win::MsgKind::Error);
        QVERIFY(f && f->isVisible());  // stays open with its entries
        QCOMPARE(f->ComboStartDate->currentText(), start);
        QCOMPARE(count("M_HELPER_TANKA"), 0);
        QCOMPARE(count("P_HELPER_FOOTER"), 0);
    }

    // The month texts the other month fields take are accepted; the day, when typed, is not
    // kept.
    void startMonthInTheOtherFieldsForms_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("slash") << Q("2006/04");
        QTest::newRow("slash and day") << Q("2006/04/01");
        QTest::newRow("kanji") << Q("2006年4月");
    }
    void startMonthInTheOtherFieldsForms()
    {
        QFETCH(QString, start);
        MessageRecorder rec;
        auto f = open();
        // Fills the other fields first with an empty start month; the text under test is typed
        // afterwards, so it is the last entry before the field is left.
        fill(f, "", "25", "1000", "900", "800", "1200", false);
        type(f->ComboStartDate->lineEdit(), start);
        leave(f->ComboStartDate);
        settle();
        // Checked once after leaving the field and again after the button, since the two steps
        // have checks of their own and both must accept the text.
        QCOMPARE(rec.count(), 0);
        QVERIFY(click(f->btnOk));
        settle();
        QCOMPARE(rec.count(), 0);
        QVERIFY(!f);
        // The three spellings end in the same key, 200604, so a typed day such as the 01 in
        // 2006/04/01 is dropped.
        QCOMPARE(rowText(200604), Q("25/1000/900/800/1200/0/999999"));
        wdb_->exec(QStringLiteral("DELETE FROM M_HELPER_TANKA"));
        wdb_->exec(QStringLiteral("DELETE FROM P_HELPER_FOOTER"));
    }

    // Tests the check made on leaving the field, apart from registering. It lets "2006.1" pass and
    // refuses "999.01" with a wording of its own, leaving the typed text as it was.
    void leavingTheStartMonth()
    {
        MessageRecorder rec;
        auto f = open();
        type(f->ComboStartDate->lineEdit(), Q("2006.1"));   // October when read as a number
        leave(f->ComboStartDate);
        settle();
        QCOMPARE(rec.count(), 0);
        type(f->ComboStartDate->lineEdit(), Q("999.01"));
        leave(f->ComboStartDate);
        settle();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().text, Q("開始年月を入力してください。\n（入力例：2024.04、2024/04、2024/04/01、2024年4月）"));
        QCOMPARE(f->ComboStartDate->currentText(), Q("999.01"));  // nothing changed
    }

    // Makes the server refuse the price row by a trigger and checks that nothing is stored, that
    // the message gives the server's text after the dialog's own, and that the dialog stays open.
    void databaseErrorKeepsTheDialogOpen()
    {
        wdb_->exec(QStringLiteral("CREATE EXCEPTION E_TANKA_TEST 'price row refused'"));
        // The trigger fires on INSERT only. That is enough because init emptied the table, so
        // saving has to insert; with 2006.04 already stored the dialog would update and the
        // trigger would not run.
        wdb_->exec(QStringLiteral("CREATE TRIGGER M_HELPER_TANKA_TEST FOR M_HELPER_TANKA BEFORE INSERT AS "
                                  "BEGIN EXCEPTION E_TANKA_TEST; END"));
        MessageRecorder rec;
        auto f = open();
        fill(f, "2006.04", "25", "1000", "900", "800", "700", true);
        type(f->EditFooter, Q("社名"));
        QVERIFY(click(f->btnOk));
        settle();
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.startsWith(Q("登録できませんでした。")));
        QVERIFY(rec.last().text.contains(QStringLiteral("price row refused")));
        QVERIFY(f && f->isVisible());
        QCOMPARE(count("P_HELPER_FOOTER"), 0);  // the footer went back with the price row
    }

    // Enter in the pay-day field has to move the focus on and not press the register button. The
    // dialog stays visible and no row is written, and a cancel after that writes none either.
    void enterMovesOnWithoutSaving()
    {
        MessageRecorder rec;
        auto f = open();
        // A widget reports hasFocus only inside the active window, so the dialog is made active
        // first. The focus may arrive later through the event loop, which is why the check below
        // waits for it.
        QApplication::setActiveWindow(f);
        f->SaEditDay->setFocus();
        QTRY_VERIFY(f->SaEditDay->hasFocus());
        pressEnter(f->SaEditDay);
        QVERIFY(!f->SaEditDay->hasFocus());
        QVERIFY(f->isVisible());
        QCOMPARE(count("M_HELPER_TANKA"), 0);
        QVERIFY(click(f->btnCancel));
        settle();
        QVERIFY(!f);
        QCOMPARE(count("M_HELPER_TANKA"), 0);
    }
};

QTEST_MAIN(TestHelperSetPrint)
#include "tst_helper_set_print.moc"
