// The care-worker print dialog driven offscreen through its controls on a working database:
// the activity record's revision by month, the month line, the ledger year with its steps
// and a year that is no number, "選択されているヘルパー" offered only with a worker row, and
// the chosen worker or every worker handed to the report, open reports reused.
// NB_SCREENSHOT_DIR set: the dialog is saved there as PNG files.
#include "DataModule1.h"
#include "Form_HelprtPrint.h"
#include "PayReportsFixture.h"
#include "Rep_HelperJisseki.h"
#include "Rep_HelperJisseki_H1804.h"
#include "Rep_HelperJisseki_H1810.h"
#include "Rep_HelperSiharai.h"
#include "Rep_HelperTingin.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"
#include "tests/support/ReportPages.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QLabel>
#include <QRadioButton>
#include <QtTest>

using namespace nb::test::drive;

namespace {

// Makes the kind and title that Prepare takes. The ledger has kind 3, and a number other than 0 or
// 1 ends there too: choice(2) would give the ledger.
THelperPrint choice(std::uint8_t kind)
{
    switch (kind) {
    case 0: return {0, QStringLiteral("ヘルパー活動実績印刷")};
    case 1: return {1, QStringLiteral("ヘルパー支給明細書印刷")};
    default: return {3, QStringLiteral("ヘルパー賃金台帳印刷")};
    }
}

// Opens the dialog through its global, as cleanup and the closing checks expect. Prepare runs
// before show, so the title, month line and choices are set when the dialog appears. month is
// YYYYMM; selected is the worker's id, 0 for no worker row.
TFormHelperPrint* openDialog(std::uint8_t kind, int month, int selected)
{
    FormHelperPrint = new TFormHelperPrint(nullptr);
    FormHelperPrint->Prepare(choice(kind), month, selected);
    FormHelperPrint->show();
    return FormHelperPrint;
}

// Does nothing unless NB_SCREENSHOT_DIR is set, so tests may call it at any point where the dialog
// is in a state worth seeing.
void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        grabPng(w, dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Deletes whichever reports a test left open; deleting a null pointer does nothing. The globals
// are not reset here, so this relies on their turning null when the report dies: the next cleanup
// deletes them again, and the tests check them for null.
void closeReports()
{
    delete RepHelperJisseki;
    delete RepHelperJisseki_H1804;
    delete RepHelperJisseki_H1810;
    delete RepHelperSiharai;
    delete RepHelperTingin;
    settle();
}

} // namespace

// The database is filled once and shared, while the dialog and the reports are removed after each
// test. A test can therefore take a report global that is set as the work of its own dialog.
class TestHelperPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;

private slots:
    // Empties the three tables before the fixture fills the database, so the page counts expected
    // below depend on the fixture's rows and not on what the working database came with.
    void initTestCase()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        wdb->exec(QStringLiteral("DELETE FROM M_HELPER_TANKA"));
        wdb->exec(QStringLiteral("DELETE FROM P_HELPER_FOOTER"));
        wdb->exec(QStringLiteral("DELETE FROM T_SIKYU_MEISAI"));
        DM1 = new TDM1;
        wdb->attach(*DM1);
        pay_test::Fixture(wdb->connection()).fill();
    }
    // Qt runs this after each data row too, and also after a failed check, so a dialog left open
    // by an early return does not reach the next test. After a normal print or cancel the dialog
    // global is already null.
    void cleanup()
    {
        delete FormHelperPrint;
        closeReports();
    }
    void cleanupTestCase()
    {
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }

    // The months sit on both sides of the two changes of form: 2006-03 and 2006-04, then 2006-09
    // and 2006-10. The texts use full-width digits without padding, and the era year: 2006 is 平成18
    // (2006 - 1988), and 2019-05 is the first month of 令和.
    void activityRevisionByMonth_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("text");
        QTest::newRow("2006-03: first revision") << 200603 << "TRepHelperJisseki" << "平成１８年３月分を印刷します。";
        QTest::newRow("2006-04") << 200604 << "TRepHelperJisseki_H1804" << "平成１８年４月分を印刷します。";
        QTest::newRow("2006-09") << 200609 << "TRepHelperJisseki_H1804" << "平成１８年９月分を印刷します。";
        QTest::newRow("2006-10") << 200610 << "TRepHelperJisseki_H1810" << "平成１８年１０月分を印刷します。";
        QTest::newRow("2019-05") << 201905 << "TRepHelperJisseki_H1810" << "令和１年５月分を印刷します。";
    }
    void activityRevisionByMonth()
    {
        QFETCH(int, month);
        QFETCH(QString, report);
        QFETCH(QString, text);
        nb::win::MessageRecorder msgs;
        TFormHelperPrint* f = openDialog(0, month, 1);
        QCOMPARE(f->windowTitle(), QStringLiteral("ヘルパー活動実績印刷"));
        QCOMPARE(f->lblMsg->text(), text);
        QVERIFY(f->lblMsg->isVisible());
        // The year field belongs to the ledger; the activity record shows the month line instead.
        QVERIFY(!f->SaNumEditYear->isVisible());
        QVERIFY(click(f->btnPrint));
        settle();
        QVERIFY(!FormHelperPrint);   // the dialog has gone
        QCOMPARE(TFormHelperPrint::JissekiReportFor(month), report);
        // Picks the global that matches the expected name. The casts give the branches one common
        // type, the shared base class, which the conditional operator needs.
        TRepHelperJissekiBase* open = report == QLatin1String("TRepHelperJisseki") ? static_cast<TRepHelperJissekiBase*>(RepHelperJisseki)
                                    : report == QLatin1String("TRepHelperJisseki_H1804") ? static_cast<TRepHelperJissekiBase*>(RepHelperJisseki_H1804)
                                                                                          : RepHelperJisseki_H1810;
        QVERIFY(open);
        // Counts the open reports. Exactly one may exist, so the dialog has not opened a second
        // revision beside the expected one.
        QCOMPARE(int(!!RepHelperJisseki) + int(!!RepHelperJisseki_H1804) + int(!!RepHelperJisseki_H1810), 1);
        QCOMPARE(open->Revision(), UnitHelperPayPrint::JissekiRevisionForMonth(month));
    }

    // Prints twice from two dialogs in a row. The first, for worker 2, gives one page; the second,
    // for everyone, has to prepare the same report object again and gives three.
    void selectedWorkerOrEveryWorkerAndReuse()
    {
        nb::win::MessageRecorder msgs;
        TFormHelperPrint* f = openDialog(1, 201905, 2);
        QVERIFY(f->rbSelect->isEnabled());
        QVERIFY(f->rbSelect->isChecked());
        shot(f, QStringLiteral("helper_print_statement"));
        QVERIFY(click(f->btnPrint));
        settle();
        QVERIFY(RepHelperSiharai);
        // Kept to compare addresses after the second print: an equal pointer shows that the open
        // report was used again and not replaced.
        TRepHelperSiharai* first = RepHelperSiharai;
        QCOMPARE(int(nb::test::printAll(*first).size()), 1);   // worker 2 only

        f = openDialog(1, 201905, 2);
        tick(f->rbAll, true);
        QVERIFY(click(f->btnPrint));
        settle();
        QCOMPARE(RepHelperSiharai, first);                        // the open report is reused
        QCOMPARE(int(nb::test::printAll(*first).size()), 3);   // every worker of the month
        QCOMPARE(msgs.count(), 0);
    }

    // The heading row or the list's empty last row: no worker, so only "全員".
    void withoutAWorkerRowOnlyEveryWorker()
    {
        nb::win::MessageRecorder msgs;
        TFormHelperPrint* f = openDialog(0, 201905, 0);
        QVERIFY(!f->rbSelect->isEnabled());
        QVERIFY(f->rbAll->isChecked());
        // click gives false on a disabled button, so the choice cannot be made by hand either.
        QVERIFY(!click(f->rbSelect));
        QVERIFY(click(f->btnPrint));
        settle();
        QVERIFY(RepHelperJisseki_H1810);
        // Three pages for everyone: the 38 rows of the first worker take two, and worker 2 takes
        // one.
        QCOMPARE(int(nb::test::printAll(*RepHelperJisseki_H1810).size()), 3);
    }

    // Follows one dialog through the year field: the year is taken from the month passed in
    // (200304 gives 2003), stepped, emptied, refused and at last printed.
    void ledgerYearSteps()
    {
        nb::win::MessageRecorder msgs;
        TFormHelperPrint* f = openDialog(3, 200304, 1);
        QCOMPARE(f->windowTitle(), QStringLiteral("ヘルパー賃金台帳印刷"));
        QVERIFY(!f->lblMsg->isVisible());
        QVERIFY(f->SaNumEditYear->isVisible() && f->lblTingin->isVisible());
        QCOMPARE(f->SaNumEditYear->text(), QStringLiteral("2003"));
        shot(f, QStringLiteral("helper_print_ledger"));
        QVERIFY(click(f->BitBtnMonthDown));
        QCOMPARE(f->SaNumEditYear->value(), 2002);
        QVERIFY(click(f->BitBtnMonthDown));
        QCOMPARE(f->SaNumEditYear->value(), 2002);   // stops at 2002
        // From 2002, two steps up give 2003 and then 2004, so the refused step down left nothing
        // behind.
        QVERIFY(click(f->BitBtnMonthUp));
        QVERIFY(click(f->BitBtnMonthUp));
        QCOMPARE(f->SaNumEditYear->value(), 2004);
        enter(f->SaNumEditYear, QString());
        QVERIFY(click(f->BitBtnMonthUp));             // no number: the current year
        QCOMPARE(f->SaNumEditYear->value(), QDate::currentDate().year());

        // A year that is no number: a message naming the field, no report, the dialog stays.
        enter(f->SaNumEditYear, QString());
        QVERIFY(click(f->btnPrint));
        // One message in total: the step up from an empty field above raised none, and only the
        // print button asks for a year.
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().text.contains(QStringLiteral("年")));
        QVERIFY(!RepHelperTingin);
        QVERIFY(FormHelperPrint);

        // The same dialog is still open after the refusal and prints once the year is a number.
        enter(f->SaNumEditYear, QStringLiteral("2019"));
        QVERIFY(click(f->btnPrint));
        settle();
        QVERIFY(RepHelperTingin);
        const auto pages = nb::test::printAll(*RepHelperTingin);
        QCOMPARE(int(pages.size()), 1);   // worker 1 only
        QVERIFY(pages[0].findText(QStringLiteral("山田太郎")));
        // The ledger is the landscape document, so the orientation has to come through to the
        // printed page.
        QCOMPARE(pages[0].orientation(), nb::report::Orientation::Landscape);
    }

    // The close button has to end the dialog without creating a report, so both globals are null
    // afterwards.
    void cancelPrintsNothing()
    {
        TFormHelperPrint* f = openDialog(1, 201905, 1);
        QVERIFY(click(f->btnClose));
        settle();
        QVERIFY(!FormHelperPrint);
        QVERIFY(!RepHelperSiharai);
    }
};

QTEST_MAIN(TestHelperPrint)
#include "tst_helper_print.moc"
