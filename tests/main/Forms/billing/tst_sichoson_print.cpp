// The municipality claim dialog driven through its controls on a working database, and its
// list and breakdown reports: units before and from 2012-04 and with the base-up addition,
// a group with raw units 0 left out, a recipient with two services counted twice, a group
// without municipality row and its breakdown, the typed month printed as typed, 36 groups
// on two list pages, 33 recipients continued on a second breakdown page, the month steps and
// the bad-month message.
#include "BillingFixture.h"
#include "DataModule1.h"
#include "Form_Menu.h"
#include "Form_Seikyu_RyousyuPrint.h"
#include "Form_Seikyu_SichosonPrint.h"
#include "ReportCapture.h"
#include "Rep_SichosonSeikyu2.h"
#include "Rep_SichosonSeikyu2Detail.h"
#include "UnitShare.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"

#include <QMdiArea>
#include <QtTest>

using billing_test::insert;
using billing_test::u;
using namespace nb::test::drive;

namespace {

// Stores one recipient row. The number printed in reports is the id padded to ten digits, so id 4
// becomes 0000000004, which the breakdown test looks for. The municipality id goes in unchecked,
// and that lets a test point it at a municipality that has no row.
void recipient(nb::db::Connection& db, int id, int history, const QString& name, const QString& kana, int sichoson)
{
    insert(db, "M_RIYOUSYA", {{"RIYOUSYA_ID", id}, {"HISTORY_NO", history}, {"USED_FLAG", 1}, {"RIYOUSYA_NAME", name},
                              {"KANA", kana}, {"HOU_KUBUN", 1}, {"JYUKYUSYA_NO", QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0'))},
                              {"SIKYU_SICHOSON_ID", sichoson}});
}

// One month's units. A caller that names just the raw figure, such as {400}, stores 0 for the
// three middle additions and NULL for the base-up addition. Passing an empty QVariant stores NULL
// there as well.
struct Units { qint64 raw; QVariant tokutei = 0, syogu = 0, tokuteiSyogu = 0, baseup = QVariant(); };

// Stores one month row per office, service and recipient. The raw units land in SERVICE_TOTAL_YEN
// and the additions in their own columns, so the code under test has to do the adding. The calls
// below keep cost equal to claim plus co-payment, for example 10650 = 9585 + 1065.
void total(nb::db::Connection& db, int office, int service, int id, int history, int month, Units units, qint64 cost,
           qint64 seikyu, qint64 honnin)
{
    insert(db, "R_SERVICE_TOTAL",
           {{"JIGYOSYA_ID", office}, {"JIGYO_SERVICE_ID", service}, {"RIYOUSYA_ID", id}, {"RIYOUSYA_HISTORY_NO", history},
            {"SERVICE_YMONTH", month}, {"JISSEKI_USED_SU", 1}, {"SERVICE_TOTAL_YEN", units.raw},
            {"KYOTAKU_TOKUTEI_POINT", units.tokutei}, {"SYOGU_KAIZEN_POINT", units.syogu},
            {"TOKUTEI_SYOGU_KAIZEN_POINT", units.tokuteiSyogu}, {"BASEUP_KASAN_POINT", units.baseup},
            {"SIENHI_TOTAL_YEN", cost}, {"SIENHI_SEIKYU_YEN", seikyu}, {"HONNIN_RIYOUSYA_HUTAN", honnin},
            {"JOSEI_JITITAI", 0}});
}

// Reads a whole row as displayed text, so one comparison covers the thousands separators and the
// blank cells too.
QStringList gridRow(TStringGridEx* g, int row)
{
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c)
        out << g->cell(row, c);
    return out;
}

} // namespace

class TestSichosonPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;
    // Built by init and deleted by cleanup around each test. A test that deletes it midway puts a
    // new form or null here, because cleanup deletes whatever the pointer holds.
    TFormSeikyuSichosonPrint* form = nullptr;

    // Types into the two edits without pressing a step button, so a test can tell what typing
    // alone does from what a step or a print does.
    void setMonth(const QString& y, const QString& m)
    {
        enter(form->SaNumEditYear, y);
        enter(form->SaNumEditMonth, m);
    }
    // Joins the texts as they stand in the edits, with no padding: March 2011 reads 2011/3.
    QString month() const { return form->SaNumEditYear->text() + QLatin1Char('/') + form->SaNumEditMonth->text(); }

private slots:
    // Fills one database that the tests share. Three months carry separate scenarios, 2022-11,
    // 2011-03 and 2023-01, so the figures of one test do not enter the sums of another. DM1 is
    // created and attached before a form is built.
    void initTestCase()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        DM1 = new TDM1;
        wdb->attach(*DM1);
        auto& db = wdb->connection();
        billing_test::Fixture f(db);
        f.office(1, "ひまわり居宅介護", 1, 1);
        f.office(2, "ひまわり移動支援", 2, 1);
        insert(db, "M_SICHOSON", {{"SICHOSON_ID", 131016}, {"SICHOSON_NAME", u("千代田区")}});
        insert(db, "M_SICHOSON", {{"SICHOSON_ID", 131024}, {"SICHOSON_NAME", u("中央区")}});
        recipient(db, 1, 1, u("青木一郎").toString(), QStringLiteral("ｱｵｷ"), 131016);
        recipient(db, 2, 1, u("伊藤花子").toString(), QStringLiteral("ｲﾄｳ"), 131016);
        recipient(db, 3, 1, u("上田三郎").toString(), QStringLiteral("ｳｴﾀﾞ"), 131024);
        recipient(db, 4, 1, u("江藤四郎").toString(), QStringLiteral("ｴﾄｳ"), 999999); // no municipality row

        // 2022-11: additions and base-up counted.
        total(db, 1, 1, 1, 1, 202211, {1000, 10, 20, 30, 5}, 10650, 9585, 1065);
        // With the row above, whose units are 1000 + 10 + 20 + 30 + 5 = 1065, and the 100 of the
        // next row, this brings the group to 1,565.
        total(db, 1, 1, 2, 1, 202211, {400}, 4000, 3600, 400);
        // The additions are NULL here, so the sum must treat NULL as nothing and still count the
        // raw 100.
        total(db, 1, 2, 2, 1, 202211, {100, QVariant(), QVariant(), QVariant()}, 1000, 900, 100); // two services
        total(db, 1, 1, 4, 1, 202211, {300}, 3000, 2700, 300);
        // The addition of 50 is not enough to list the group; the grid test expects two filled
        // rows without it.
        total(db, 2, 1, 3, 1, 202211, {0, 50, 0, 0}, 500, 450, 50);   // raw units 0: absent
        // 2011-03: raw units only; the breakdown lines follow the same rule.
        total(db, 1, 1, 1, 1, 201103, {800, 40, 0, 0}, 8000, 7200, 800);
        // Another municipality in the same month, so the list of 2011-03 has two groups and its
        // units add up to 800 + 200 = 1,000.
        total(db, 1, 1, 3, 1, 201103, {200}, 2000, 1800, 200);

        // 2023-01: 33 recipients in one group and 35 groups of one, 36 groups in all.
        for (int i = 0; i < 33; ++i) {
            // The two-digit padding makes text order equal number order, so 33 is the last
            // recipient by name and by kana. The continuation test relies on this to find 32 and
            // 33 on different pages.
            recipient(db, 100 + i, 1, QStringLiteral("利用者%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                      QStringLiteral("ﾘﾖｳｼｬ%1").arg(i + 1, 2, 10, QLatin1Char('0')), 131016);
            total(db, 1, 1, 100 + i, 1, 202301, {100}, 1000, 900, 100);
        }
        // Ids 200 to 234 stay clear of the recipients 100 to 132 above. Each municipality gets one
        // recipient of 10 units at office 2, which adds 350 units to the 3,300 of the large group.
        for (int i = 0; i < 35; ++i) {
            insert(db, "M_SICHOSON", {{"SICHOSON_ID", 140000 + i}, {"SICHOSON_NAME", QStringLiteral("市%1").arg(i + 1)}});
            recipient(db, 200 + i, 1, QStringLiteral("町民%1").arg(i + 1), QStringLiteral("ﾁｮｳﾐﾝ"), 140000 + i);
            total(db, 2, 1, 200 + i, 1, 202301, {10}, 100, 90, 10);
        }
        RegisterBillingOpeners();
    }
    // The database was attached to DM1, so it is released while DM1 still exists, and the global
    // is cleared last.
    void cleanupTestCase()
    {
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }
    // The global month is set before the constructor because the form takes its first month from
    // it. It also undoes the 0 that the grid test leaves behind.
    void init()
    {
        ServiceYMonth = 202211;
        form = new TFormSeikyuSichosonPrint;
        form->show();
    }
    // Deleting the form must also take down the report previews a test has left open. The three
    // global pointers are checked for null, so a leftover would be caught here instead of
    // disturbing the next test.
    void cleanup()
    {
        delete form;
        form = nullptr;
        QVERIFY(!FormSeikyuSichosonPrint);
        QVERIFY(!RepSichosonSeikyu2);
        QVERIFY(!RepSichosonSeikyu2Detail);
    }

    // Follows the grid from the month the form opens with, through both step buttons, to a form
    // opened without a provision month.
    void gridOfTheMonthFromTheProvisionMonth()
    {
        QCOMPARE(month(), QStringLiteral("2022/11"));
        TMOStringGrid* g = form->GridList;
        QCOMPARE(g->columnCount(), 7);
        QCOMPARE(g->horizontalHeaderItem(6)->text(), QStringLiteral("利用者負担額"));
        // The grid keeps blank rows below the data, so the number of used rows is read with
        // filledRows and not with rowCount.
        QCOMPARE(g->rowCount() >= 29, true);
        QCOMPARE(g->filledRows(), 2);
        // Office 1: the group without municipality row first, then 千代田区; 2 with two services.
        QCOMPARE(gridRow(g, 0), (QStringList{"", "ひまわり居宅介護", "1", "300", "3,000", "2,700", "300"}));
        // Two people give a count of 3 because month rows are counted. Units are 1,065 + 400 + 100
        // = 1,565, and the cost is 10,650 + 4,000 + 1,000 = 15,650.
        QCOMPARE(gridRow(g, 1), (QStringList{"千代田区", "ひまわり居宅介護", "3", "1,565", "15,650", "14,085", "1,565"}));
        QCOMPARE(gridRow(g, 2), (QStringList{"", "", "", "", "", "", ""}));

        click(form->BitBtnDown);                               // 2022-10: nothing
        QCOMPARE(month(), QStringLiteral("2022/10"));
        QCOMPARE(g->filledRows(), 0);
        // February is typed and then stepped up, which shows that the button starts from the typed
        // text and not from the month last shown.
        setMonth(QStringLiteral("2011"), QStringLiteral("2"));
        click(form->BitBtnUp);
        QCOMPARE(month(), QStringLiteral("2011/3"));
        // The row also stores an addition of 40, but before 2012-04 the raw units stand alone: 800
        // and not 840.
        QCOMPARE(gridRow(g, 0), (QStringList{"千代田区", "ひまわり居宅介護", "1", "800", "8,000", "7,200", "800"}));
        QCOMPARE(gridRow(g, 1).mid(0, 4), (QStringList{"中央区", "ひまわり居宅介護", "1", "200"}));

        // With a global month of 0 the form falls back to the current month. The old form goes
        // first, and the new one is left for cleanup.
        delete form;
        ServiceYMonth = 0;
        form = new TFormSeikyuSichosonPrint;
        const QDate today = QDate::currentDate();
        QCOMPARE(month(), QStringLiteral("%1/%2").arg(today.year()).arg(today.month()));
    }

    // April 2003 is the floor for stepping down. A month already below it, 2003/3, stays as typed,
    // while a blank or impossible month gives 2003/4 going down; a blank one gives 2003/5 going
    // up. January and December carry into the neighbouring year.
    void monthSteps()
    {
        const struct { const char* y; const char* m; bool down; const char* want; } cases[] = {
            {"2003", "4", true, "2003/4"},  {"2003", "3", true, "2003/3"},  {"2003", "4", false, "2003/5"},
            {"2003", "", true, "2003/4"},   {"2003", "", false, "2003/5"},  {"2019", "1", true, "2018/12"},
            {"2019", "12", false, "2020/1"}, {"2019", "13", true, "2003/4"},
        };
        for (const auto& c : cases) {
            setMonth(QString::fromLatin1(c.y), QString::fromLatin1(c.m));
            click(c.down ? form->BitBtnDown : form->BitBtnUp);
            QCOMPARE(month(), QString::fromLatin1(c.want));
        }
    }

    // Both print buttons must refuse the same inputs: a month above 12, a month of 0 and a blank
    // year.
    void badMonthsAreRefused()
    {
        const struct { const char* y; const char* m; } cases[] = {{"2019", "13"}, {"2019", "0"}, {"", "5"}};
        for (const auto& c : cases) {
            for (TStyledButton* b : {form->BitBtnPrint, form->plButtonDetailPrint}) {
                setMonth(QString::fromLatin1(c.y), QString::fromLatin1(c.m));
                // Focus is moved to the close button first, so finding it on the year edit
                // afterwards can be put down to the refusal.
                form->BitBtnClose->setFocus();
                nb::win::MessageRecorder msgs;
                click(b);
                QCOMPARE(msgs.texts(), QStringList{QStringLiteral("印刷可能な日付ではありません。")});
                QCOMPARE(msgs.last().kind, nb::win::MsgKind::Error);
                QCOMPARE(form->focusWidget(), static_cast<QWidget*>(form->SaNumEditYear));
            }
        }
        // A refused month must not have created either preview.
        QVERIFY(!RepSichosonSeikyu2);
        QVERIFY(!RepSichosonSeikyu2Detail);
    }

    // Printing has to read the edits at the time of the click, refill the grid from them and
    // report the same month.
    void typedMonthIsPrintedAsTyped()
    {
        // The grid shows 2022-11; the user types 2011-03 without stepping and prints.
        setMonth(QStringLiteral("2011"), QStringLiteral("3"));
        nb::win::MessageRecorder msgs;
        click(form->BitBtnPrint);
        QVERIFY(RepSichosonSeikyu2);
        QCOMPARE(form->GridList->cell(0, 3), QStringLiteral("800"));   // the grid follows
        const auto pages = billing_test::printAll(*RepSichosonSeikyu2);
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(int(pages.size()), 1);
        const nb::report::Page& p = pages[0];
        QVERIFY(p.findText(QStringLiteral("市町村請求書一覧")));
        QVERIFY(p.findText(QStringLiteral("平成")));
        QVERIFY(p.findText(QStringLiteral("中央区")));
        // 1,565 is a November 2022 figure, so its absence shows that the month shown earlier did
        // not leak into the report.
        QVERIFY(!p.findText(QStringLiteral("1,565")));
        QVERIFY(p.findText(QStringLiteral("1,000")));                  // units total 800 + 200
        // Both month rows summed: 2 rows, 800 + 200 units, 8000 + 2000 cost, 7200 + 1800 claimed
        // and 800 + 200 co-payment.
        QCOMPARE(RepSichosonSeikyu2->Totals, (nb::billing::TSichosonTotals{2, 1000, 10000, 9000, 1000}));
        // Printing again (the preview reused) starts the totals from zero.
        click(form->BitBtnPrint);
        billing_test::printAll(*RepSichosonSeikyu2);
        // Totals carried over from the first run would give 4 here.
        QCOMPARE(RepSichosonSeikyu2->Totals.RiyouSu, 2);
        billing_test::saveImages(QStringLiteral("sichoson_list"), pages);
    }

    // The breakdown starts a new page for each group, so November's two groups make two pages in
    // the order of the grid.
    void breakdownListsTheRowsEachGroupCounts()
    {
        setMonth(QStringLiteral("2022"), QStringLiteral("11"));
        nb::win::MessageRecorder msgs;
        click(form->plButtonDetailPrint);
        QVERIFY(RepSichosonSeikyu2Detail);
        QCOMPARE(RepSichosonSeikyu2Detail->windowTitle(), QStringLiteral("市町村請求内訳"));
        const auto pages = billing_test::printAll(*RepSichosonSeikyu2Detail);
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(int(pages.size()), 2);
        // The group without municipality row lists its recipient.
        QVERIFY(pages[0].findText(QStringLiteral("江藤四郎")));
        QVERIFY(pages[0].findText(QStringLiteral("0000000004")));
        // 千代田区: 伊藤 twice (two services), lines adding up to the group's units.
        const QString p2 = billing_test::dump({pages[1]});
        QCOMPARE(p2.count(QStringLiteral("伊藤花子")), 2);
        // The line breaks around the figure make it match a whole printed text and not the tail of
        // a longer number.
        QVERIFY(p2.contains(QStringLiteral("\n1,065\n")));
        QVERIFY(p2.contains(QStringLiteral("\n1,565\n")));
        billing_test::saveImages(QStringLiteral("sichoson_detail"), pages);
    }

    // Covers both ways of running over a page: more groups than one list page holds, and more
    // recipients in one group than one breakdown page holds.
    void longListAndLongGroupContinue()
    {
        setMonth(QStringLiteral("2023"), QStringLiteral("1"));
        nb::win::MessageRecorder msgs;
        click(form->BitBtnPrint);
        auto pages = billing_test::printAll(*RepSichosonSeikyu2);
        QCOMPARE(int(pages.size()), 2);
        QVERIFY(!pages[0].findText(QStringLiteral("68")));             // no totals before the last page
        QVERIFY(pages[1].findText(QStringLiteral("68")));              // 33 + 35 month totals
        QVERIFY(pages[1].findText(QStringLiteral("3,650")));           // units 3,300 + 350

        click(form->plButtonDetailPrint);
        pages = billing_test::printAll(*RepSichosonSeikyu2Detail);
        // The large group needs two pages and the 35 small ones take one page each, 37 in all.
        QCOMPARE(int(pages.size()), 2 + 35);                            // 33 recipients take two pages
        QVERIFY(pages[0].findText(QStringLiteral("利用者32")));
        QVERIFY(!pages[0].findText(QStringLiteral("利用者33")));
        QVERIFY(pages[1].findText(QStringLiteral("利用者33")));
        QVERIFY(pages[1].findText(QStringLiteral("3,300")));           // the group row again
        QVERIFY(pages[1].findText(QStringLiteral("受給者番号")));
        QCOMPARE(msgs.count(), 0);
    }

    // No row is stored for January 2020. The whole message list is compared, so a second message
    // would fail the test as well.
    void emptyMonthSaysSo()
    {
        setMonth(QStringLiteral("2020"), QStringLiteral("1"));
        nb::win::MessageRecorder msgs;
        click(form->BitBtnPrint);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("印刷対象データがありません．")});
    }

    // The form made by init is deleted first, so the global pointer checked below can only come
    // from the menu.
    void menuOpensTheFormInItsFrame()
    {
        delete form;
        form = nullptr;
        TFormMenu menu;
        menu.show();
        menu.pageButton(QStringLiteral("BitBtnSichosonReceiptPrint"))->click();
        QCOMPARE(menu.lastOpened(), QStringLiteral("TFormSeikyuSichosonPrint"));
        QVERIFY(FormSeikyuSichosonPrint);
        // The menu's own panel gives way while the form is open and must be back once the form has
        // closed.
        QVERIFY(!menu.PanelSheet->isVisible());
        TFormSeikyuSichosonPrint* opened = FormSeikyuSichosonPrint;
        // Pictures are taken only when the variable names a directory. This block also opens the
        // breakdown preview, so the close below then runs with a report open.
        if (!qEnvironmentVariable("NB_SCREENSHOT_DIR").isEmpty()) {
            menu.resize(1366, 740);
            QTest::qWait(200);
            opened->grab().save(qEnvironmentVariable("NB_SCREENSHOT_DIR") + QStringLiteral("/sichoson_form.png"));
            nb::win::MessageRecorder msgs;
            opened->plButtonDetailPrint->click();
            QTest::qWait(300);
            menu.grab().save(qEnvironmentVariable("NB_SCREENSHOT_DIR") + QStringLiteral("/sichoson_preview.png"));
        }
        opened->BitBtnCloseClick();
        // The form may go away only after events have been processed, so the pointer is polled and
        // not read once.
        QTRY_VERIFY(!FormSeikyuSichosonPrint);
        QVERIFY(menu.PanelSheet->isVisible());
        form = new TFormSeikyuSichosonPrint;
    }
};

QTEST_MAIN(TestSichosonPrint)
#include "tst_sichoson_print.moc"
