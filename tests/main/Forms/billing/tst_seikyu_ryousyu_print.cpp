// The printing dialog driven through its controls on a working database: the office list,
// the month buttons, both error messages, the revision each billing month opens, an open
// invoice report turned into receipts by the second button, the menu's opener, and closing
// the dialog closing its reports.
#include "BillingFixture.h"
#include "DataModule1.h"
#include "Form_Menu.h"
#include "Form_Seikyu_RyousyuPrint.h"
#include "Rep_DairiJuryouA4_2.h"
#include "Rep_RiyousyaSeikyu.h"
#include "Rep_RiyousyaSeikyu_H1804.h"
#include "Rep_RiyousyaSeikyu_H1810.h"
#include "Rep_RiyousyaSeikyu_H2404.h"
#include "UnitShare.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QMdiArea>
#include <QtTest>

// The database and its rows are set up once, and each test starts with a new form on May 2019.
// Reports are reached through their globals and belong to the form's lifetime: deleting the form
// in cleanup() also takes away the reports a test opened.
class TestSeikyuRyousyuPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;
    // A plain pointer that does not notice the form's deletion. A test that deletes the form
    // itself must clear or replace it before the next check, since a failed check returns at once
    // and cleanup() would delete it again.
    TFormSeikyuRyousyuPrint* form = nullptr;

    // Writes the text as given, so that tests can put in values such as "13", an empty year or a
    // padded "04" and then see whether the form rewrites them.
    void setMonth(const QString& y, const QString& m)
    {
        form->SaNumEditYear->setText(y);
        form->SaNumEditMonth->setText(m);
    }
    QString month() const { return form->SaNumEditYear->text() + QLatin1Char('/') + form->SaNumEditMonth->text(); }

private slots:
    void initTestCase()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        DM1 = new TDM1;
        wdb->attach(*DM1);
        billing_test::Fixture f(wdb->connection());
        f.fill();
        // Offices 3 and 4 are here to be left out of the list, one for NOT_USE = 1 and the other
        // for TAJIGYOUSYO = 1. The list must still count 2.
        billing_test::insert(wdb->connection(), "M_JIGYOSYA",
                             {{"JIGYOSYA_ID", 3}, {"JIGYOSYA_NAME", billing_test::u("休止中の事業所")}, {"NOT_USE", 1},
                              {"TAJIGYOUSYO", 0}});
        billing_test::insert(wdb->connection(), "M_JIGYOSYA",
                             {{"JIGYOSYA_ID", 4}, {"JIGYOSYA_NAME", billing_test::u("他事業所")}, {"NOT_USE", 0},
                              {"TAJIGYOUSYO", 1}});
        // Done once, before a TFormMenu exists; menuOpensTheDialogInItsFrame() needs the menu's
        // button to find this dialog.
        RegisterBillingOpeners();
    }
    void cleanupTestCase()
    {
        delete form;
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }

    void init()
    {
        // The constructor takes its starting month from this global, so it has to be set first.
        ServiceYMonth = 201905;
        form = new TFormSeikyuRyousyuPrint;
        form->show();
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
        QVERIFY(!FormSeikyuRyousyuPrint);
    }

    void opensOnTheProvisionMonthWithTheOfficesInUse()
    {
        QCOMPARE(month(), QStringLiteral("2019/5"));
        QCOMPARE(form->ComboBoxJigyosya->count(), 2);
        QCOMPARE(form->ComboBoxJigyosya->currentText(), QStringLiteral(" ひまわり居宅介護"));
        QCOMPARE(form->ComboBoxJigyosya->itemText(1), QStringLiteral(" ひまわり移動支援"));
        QCOMPARE(form->ComboBoxJigyosya->codeOr(0), 1);
        // Only one form at a time: the first goes before the second is built. With ServiceYMonth
        // at 0 there is no month to take over, and the form falls back to today's.
        delete form;
        ServiceYMonth = 0;
        form = new TFormSeikyuRyousyuPrint;
        QCOMPARE(month(), QStringLiteral("%1/%2").arg(QDate::currentDate().year()).arg(QDate::currentDate().month()));
    }

    void monthButtons()
    {
        // Steps cross the year end both ways: 2019/01 goes down to 2018/12, and two steps up lead
        // to 2019/2.
        setMonth(QStringLiteral("2019"), QStringLiteral("01"));
        form->BitBtnDown->click();
        QCOMPARE(month(), QStringLiteral("2018/12"));
        form->BitBtnUp->click();
        form->BitBtnUp->click();
        QCOMPARE(month(), QStringLiteral("2019/2"));
        setMonth(QStringLiteral("2003"), QStringLiteral("04"));
        form->BitBtnDown->click();
        QCOMPARE(month(), QStringLiteral("2003/4"));  // no earlier month; the fields are rewritten
        // An impossible month ends up at the lower limit: 2003/13 stepped down gives 2003/4. In
        // the next case the empty year makes the 7 count for nothing, and a step up gives 2003/5,
        // one after the limit.
        setMonth(QStringLiteral("2003"), QStringLiteral("13"));
        form->BitBtnDown->click();
        QCOMPARE(month(), QStringLiteral("2003/4"));
        setMonth(QString(), QStringLiteral("7"));
        form->BitBtnUp->click();
        QCOMPARE(month(), QStringLiteral("2003/5"));
    }

    // The first three rows break the month while an office is selected; the last has a good month
    // and an emptied office list, so that each message has one possible cause. QTestData reads
    // these narrow literals as UTF-8.
    void badChoicesAreRefused_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<bool>("offices");
        QTest::addColumn<QString>("message");
        QTest::newRow("month 13") << "2019" << "13" << true << "サービス年月は日付ではありません。";
        QTest::newRow("year 0") << "0" << "5" << true << "サービス年月は日付ではありません。";
        QTest::newRow("empty year") << "" << "5" << true << "サービス年月は日付ではありません。";
        QTest::newRow("no office") << "2019" << "5" << false << "事業者名を選択してください";
    }
    void badChoicesAreRefused()
    {
        QFETCH(QString, year);
        // QFETCH declares a local variable called month, which hides the method month() for the
        // rest of this function.
        QFETCH(QString, month);
        QFETCH(bool, offices);
        QFETCH(QString, message);
        setMonth(year, month);
        // An empty list leaves no office to select, while the month of this row is valid.
        if (!offices)
            form->ComboBoxJigyosya->setCodeItems({});
        form->activateWindow();
        form->BitBtnClose->setFocus();
        // The three print buttons must refuse in the same way, each with exactly one error
        // message.
        for (TStyledButton* b : {form->BitBtnSeikyuPrint, form->btnRyosyu, form->BitBtnDairiJuryou}) {
            nb::win::MessageRecorder msgs;
            // The refusal before this one left the focus on the year field, so it is moved away
            // again for each button.
            form->BitBtnClose->setFocus();
            b->click();
            QCOMPARE(msgs.texts(), QStringList{message});
            QCOMPARE(msgs.last().kind, nb::win::MsgKind::Error);
            // Only a refused month has to send the focus to the year field; nothing is required of
            // it when the office is what is lacking.
            if (offices)
                QCOMPARE(form->focusWidget(), static_cast<QWidget*>(form->SaNumEditYear));
        }
        QVERIFY(!RepRiyousyaSeikyu_H2404);
        QVERIFY(!RepDairiJuryouA4_2);
    }

    // The months lie on both sides of each change of form: 2012/3 and 2012/4, 2006/9 and 2006/10,
    // 2006/3 and 2006/4. An error of one month at a limit picks the wrong class.
    void revisionByBillingMonth_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("report");
        QTest::newRow("201905") << "2019" << "5" << "TRepRiyousyaSeikyu_H2404";
        QTest::newRow("201204") << "2012" << "4" << "TRepRiyousyaSeikyu_H2404";
        QTest::newRow("201203") << "2012" << "3" << "TRepRiyousyaSeikyu_H1810";
        QTest::newRow("200610") << "2006" << "10" << "TRepRiyousyaSeikyu_H1810";
        QTest::newRow("200609") << "2006" << "9" << "TRepRiyousyaSeikyu_H1804";
        QTest::newRow("200604") << "2006" << "4" << "TRepRiyousyaSeikyu_H1804";
        QTest::newRow("200603") << "2006" << "3" << "TRepRiyousyaSeikyu";
    }
    void revisionByBillingMonth()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, report);
        setMonth(year, month);
        nb::win::MessageRecorder msgs; // months without rows say so
        form->BitBtnSeikyuPrint->click();
        // Year and month as one number, 2012 and 4 giving 201204, the form in which
        // SeikyuReportFor() and Month() deal in months.
        const int ym = year.toInt() * 100 + month.toInt();
        // Looked up after the click. That its month is the one entered and that it is visible ties
        // it to the report the button opened.
        TRepRiyousyaSeikyuBase* open = TFormSeikyuRyousyuPrint::SeikyuReportFor(ym);
        // The real type of the object and the class name in its profile are checked separately, as
        // either could be wrong alone.
        QCOMPARE(QString::fromLatin1(open->metaObject()->className()), report);
        QCOMPARE(QString::fromUtf8(open->Profile().ClassName), report);
        QCOMPARE(open->Month(), ym);
        QVERIFY(open->isVisible());
    }

    void secondButtonTurnsTheOpenInvoicesIntoReceipts()
    {
        nb::win::MessageRecorder msgs;
        form->BitBtnSeikyuPrint->click();
        TRepRiyousyaSeikyuBase* rep = RepRiyousyaSeikyu_H2404;
        QVERIFY(rep);
        // Mode 1 is the invoice, mode 0 the receipt. The title, the window title and the amount
        // label follow it, while the amount stays at 2,034.
        QCOMPARE(rep->Mode(), 1);
        QCOMPARE(rep->ItemTitle->Text, QStringLiteral("請　　　求　　　書"));
        QVERIFY(rep->LRPreviewControl1->storedPage(1)->findText(QStringLiteral("￥ ２，０３４．－")));
        form->BitBtnSeikyuPrint->click();             // refreshes the same report
        QCOMPARE(RepRiyousyaSeikyu_H2404, rep);
        form->btnRyosyu->click();
        QCOMPARE(RepRiyousyaSeikyu_H2404, rep);        // the same open report, now receipts
        QCOMPARE(rep->Mode(), 0);
        QCOMPARE(rep->ItemTitle->Text, QStringLiteral("領　　　収　　　書"));
        QCOMPARE(rep->windowTitle(), QStringLiteral("印刷プレビュー（利用者領収書）"));
        // Page 1 is fetched again after the switch, because the text has to come from the new
        // layout.
        const nb::report::Page* p = rep->LRPreviewControl1->storedPage(1);
        QVERIFY(p->findText(QStringLiteral("領収金額")));
        QVERIFY(p->findText(QStringLiteral("￥ ２，０３４．－")));
        form->ComboBoxJigyosya->setCode(2);
        form->BitBtnDairiJuryou->click();
        QVERIFY(RepDairiJuryouA4_2);
        // One recorder covers all the clicks above, so none of them may have shown a message.
        QCOMPARE(msgs.count(), 0);
        // Closing the dialog closes the reports it opened.
        delete form;
        // Cleared before the checks: if one fails, the function returns and cleanup() must not
        // delete the form a second time.
        form = nullptr;
        QVERIFY(!RepRiyousyaSeikyu_H2404);
        QVERIFY(!RepDairiJuryouA4_2);
        form = new TFormSeikyuRyousyuPrint;
    }

    void menuOpensTheDialogInItsFrame()
    {
        // The global must be free before the menu opens its own form, otherwise the check below
        // could be met by the test's.
        delete form;
        form = nullptr;
        TFormMenu menu;
        menu.show();
        menu.pageButton(QStringLiteral("BitBtnSeikyuPrint"))->click();
        QCOMPARE(menu.lastOpened(), QStringLiteral("TFormSeikyuRyousyuPrint"));
        QVERIFY(FormSeikyuRyousyuPrint);
        QCOMPARE(menu.MdiArea->subWindowList().size(), 1);
        // The menu's button panel gives way to the dialog and has to come back once the dialog is
        // closed.
        QVERIFY(!menu.PanelSheet->isVisible());
        TFormSeikyuRyousyuPrint* opened = FormSeikyuRyousyuPrint;
        menu.pageButton(QStringLiteral("BitBtnSeikyuPrint"))->click(); // shown again, not a second one
        QCOMPARE(FormSeikyuRyousyuPrint, opened);
        if (!qEnvironmentVariable("NB_SCREENSHOT_DIR").isEmpty()) {
            menu.resize(1366, 740);
            nb::win::MessageRecorder msgs;
            opened->BitBtnSeikyuPrint->click();
            QTest::qWait(300);
            menu.grab().save(qEnvironmentVariable("NB_SCREENSHOT_DIR") + QStringLiteral("/menu_preview.png"));
            // The report is closed between the two pictures, so that the second shows the menu
            // with the dialog alone.
            RepRiyousyaSeikyu_H2404->close();
            QTest::qWait(100);
            menu.grab().save(qEnvironmentVariable("NB_SCREENSHOT_DIR") + QStringLiteral("/menu_dialog.png"));
            opened->grab().save(qEnvironmentVariable("NB_SCREENSHOT_DIR") + QStringLiteral("/dialog.png"));
        }
        opened->BitBtnCloseClick();
        // Closing may finish only after the call returns, so this runs the event loop until the
        // global is null. The panel is checked after that, and opened must not be used any more.
        QTRY_VERIFY(!FormSeikyuRyousyuPrint);
        QVERIFY(menu.PanelSheet->isVisible());
        form = new TFormSeikyuRyousyuPrint;
    }
};

QTEST_MAIN(TestSeikyuRyousyuPrint)
#include "tst_seikyu_ryousyu_print.moc"
