// The 2006-04 record form and its visit-entry dialog, opened from the record list on a working
// database: the outing contents of the home-care contract, a visit coded band by band with
// its start addition as a further line, the addition required, the line list with amounts,
// the line-sum totals, an edit reading the visit back, the month row on closing; the mobility
// contract on the day-service sheet; the day-service button refused from 2006-10.
#include "Form_Ent_Day.h"
#include "Form_Ent_Kyotaku_H1804.h"
#include "Form_ServiceJissekiGendo_H1904.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H1804.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecordList.h"
#include "RecordsFixture.h"
#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "records/UnitKagenzan.h"
#include "tests/main/units/records/JissekiRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace recordstest;
using namespace nb::test;
using namespace nb::records;
using nb::win::MsgResult;

namespace {

// Year times 100 plus month, so that kMonth * 100 + day gives a stored service date: 200605 and
// day 5 make 20060505.
constexpr int kMonth = 200605;

// Picks exactly one day the way a user does. Earlier picks are cleared first, because the Set
// button works on whatever is picked; the day is then turned into a grid cell and the left button
// is pressed and released at the centre of that cell.
void pickDay(TGridCalendar* c, int day)
{
    c->clearPicks();
    const QPoint cell = c->cellOfDay(day);
    const QPoint p = c->cellRect(cell.x(), cell.y()).center();
    QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, p);
}

} // namespace

// Each test drives the real windows over a database of its own: init builds the master rows, open
// or openMobility goes through the record list to the form, and the visit dialog is worked from a
// handler armed with whenModal. Results are then checked twice, in the tables through fx and in
// the panels and grid of the form. The form is reached through the global
// FormServiceJisseki_H1804, which is expected to be null again once the form has closed and events
// have settled.
class TestRecordForm1804 : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    // Writes through the database inside fx, so it is created after fx and dropped before it.
    std::unique_ptr<jissekirows::Rows> rows;
    // A QPointer turns null when the list is destroyed, so a test may delete the list midway and
    // the delete in cleanup then does nothing.
    QPointer<TFormServiceJissekiList> list;

    // Chooses the month on the list and clicks the day-service or the mobility button. A failed
    // QVERIFY leaves this helper but not the calling test, which is why the callers check the form
    // pointer themselves before using it.
    void open(int month, bool day)
    {
        QVERIFY(recordstest::chooseOnList(list, month));
        drive::click(day ? list->BitBtnDay : list->BitBtnGaisyutu);
    }
    // The mobility button is enabled by a month from 2006-10 and stays so while paging back.
    void openMobility(int month)
    {
        QVERIFY(recordstest::chooseOnList(list, 200610));
        QVERIFY(list->BitBtnGaisyutu->isEnabled());
        // Both sides are year-month numbers, so plain comparison orders them. From 200610 down to
        // 200605 the button is clicked five times; a month of 200610 or later would not enter the
        // loop at all.
        while (list->ShownMonth() > month)
            drive::click(list->BitBtnMonthDown);
        drive::click(list->BitBtnGaisyutu);
    }
    // A band code of the region class 3, office service 1, one worker.
    void bandCode(int id, int content, int units, int bandClass, int code, int yen)
    {
        // The arg calls follow the numbering of the placeholders, not the parameter order: id,
        // code, yen, content, units, band class. The code fills %2 in three places, as number, as
        // text and inside the name. bandCode(901, 3, 2, 1, 1161120, 2310) thus stores content 3,
        // two half-hour units, band class 1 and 2310 as the amount.
        fx->wdb.exec(QStringLiteral(
                         "INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, CHAR_SERVICE_CODE, "
                         "  SERVICE_NAME, SERVICE_POINT, TIIKI_KUBUN_ID, JIGYO_SERVICE_ID, SITEI_KIJYUN_KUBUN_ID, "
                         "  HELPER_NUMBER, KYOTAKU_SERVICE_NAIYO_ID, KYOTAKU_SERVICE_JIKAN_ID, KYOTAKU_SERVICE_JIKANTAI_ID) "
                         "VALUES (%1, 20060401, %2, '%2', '外出%2', %3, 3, 1, 1, 1, %4, %5, %6)")
                         .arg(id)
                         .arg(code)
                         .arg(yen)
                         .arg(content)
                         .arg(units)
                         .arg(bandClass));
    }
    // Counts the recipient's lines that also meet the given condition. The default 1 = 1 keeps the
    // SQL valid after the AND when all of them are wanted.
    int lines(const QString& where = QStringLiteral("1 = 1"))
    {
        return fx->count(QStringLiteral("RIYOUSYA_ID = %1 AND ").arg(kRiyousya) + where);
    }

private slots:
    // Qt Test runs this before every test function and again for every data row, so line ids,
    // counts and unfiltered SELECTs in the tests can rely on nothing being left over.
    void init()
    {
        recordstest::endModalWaits();  // a wait left by the test before ends here
        fx = std::make_unique<Fixture>();
        rows = std::make_unique<jissekirows::Rows>(jissekirows::Rows{fx->wdb});
        RegisterRecordForms();
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000, 0, 0, 1);
        rows->sichoson(131016, QStringLiteral("千代田区"));
        rows->riyousya(kRiyousya, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 3, 20060401, 20261231, 20060401,
                       20261231, 9300, 0, 9300);
        // 600 contracted minutes of content 3 under service 1; the form shows them as 10:00, and
        // the remaining-contract checks subtract from them.
        rows->keiyaku(kRiyousya, 1, 1, 3, kOffice, 600, 20060401);
        rows->keiyaku(kRiyousya, 1, 1, 1, kOffice, 300, 20060401);
        rows->keiyaku(kRiyousya, 1, 2, 1, kOffice, 600, 20060401);
        rows->keiyaku(kRiyousya, 1, 3, 1, kOffice, 8, 20060401);  // day service: enables its button
        bandCode(901, 3, 2, 1, 1161120, 2310);  // daytime, 1 hour
        bandCode(902, 3, 3, 1, 1161130, 3250);  // daytime, 1.5 hours
        bandCode(903, 3, 1, 2, 1161210, 1450);  // early morning or evening, 30 minutes
        // bandCode only executes its inserts, so the master rows are committed together here,
        // before a form opens and reads them.
        fx->wdb.connection().defaultTransaction().commit();
    }
    // Runs after a failed test too, so it takes any state it may find. The order matters: the form
    // writes its month row while closing and therefore has to go before the list, the row helper
    // and finally the fixture with the database.
    void cleanup()
    {
        // Set before the close below, because closing the form may ask a question and the recorder
        // needs an answer ready.
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        if (FormServiceJisseki_H1804)
            FormServiceJisseki_H1804->close();
        delete list.data();
        drive::settle();
        rows.reset();
        fx.reset();
    }

    // What is left of the 600 contracted outing minutes after the month's 30-minute units:
    // "0:00" when the contract is used up exactly, never the mark of no contract.
    void remainingContract_data()
    {
        // Each unit is 30 of the 600 minutes: 20 units leave 0, 13 units use 390 and leave 210
        // (3:30), and 24 units use 720, which is 120 too many (-2:00).
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("left");
        QTest::newRow("used up") << 20 << QStringLiteral("0:00");
        QTest::newRow("left") << 13 << QStringLiteral("3:30");
        QTest::newRow("over") << 24 << QStringLiteral("-2:00");
    }
    void remainingContract()
    {
        QFETCH(int, units);
        QFETCH(QString, left);
        // The times span twelve hours in every data row while the stored units vary. With 20 units
        // the times alone would give -2:00 instead of 0:00, so the expected values hold only if
        // the remainder is taken from the units column.
        rows->line(1, kOffice, 1, kRiyousya, kMonth * 100 + 5, 3, QStringLiteral(" 9:00"), QStringLiteral("21:00"), 1, 1161120,
                   2310, 0, units);
        fx->wdb.connection().defaultTransaction().commit();
        open(kMonth, true);
        TFormServiceJisseki_H1804* f = FormServiceJisseki_H1804;
        QVERIFY(f);
        QCOMPARE(f->amountPanel(QStringLiteral("PanelIdouKeiyaku"))->text(), QStringLiteral("10:00"));
        QCOMPARE(f->amountPanel(QStringLiteral("PanelIdouZan"))->text(), left);
        QCOMPARE(f->amountPanel(QStringLiteral("PanelSintaiZan"))->text(), QStringLiteral("-----"));  // no contract
        if (units == 20)
            shot(f, QStringLiteral("record_form_H1804_contract_used_up"));
    }

    // Follows one visit through its whole life: entered in the dialog, split into lines, listed,
    // summed, edited from a later row and stored with the month. The expected sums build on each
    // other, so a change to the master prices in init has to be carried through all of them.
    void visitAddedThroughTheDialogListedSummedAndSavedOnClose()
    {
        open(kMonth, true);
        TFormServiceJisseki_H1804* f = FormServiceJisseki_H1804;
        QVERIFY(f);
        QCOMPARE(f->LineKind(), 1);
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelHouKubun")]->text(), QStringLiteral("児童"));
        // Contents 1, 2 and 5 are zeroed: only the outing rows show amounts.
        QCOMPARE(f->amountPanel(QStringLiteral("PanelSintaiKeiyaku"))->text(), QStringLiteral("-----"));
        QCOMPARE(f->amountPanel(QStringLiteral("PanelIdouKeiyaku"))->text(), QStringLiteral("10:00"));
        QCOMPARE(f->amountPanel(QStringLiteral("PanelIdouZan"))->text(), QStringLiteral("10:00"));

        // 07:30-09:00: early morning 30 minutes and daytime 1 hour, plus a start addition.
        const QStringList items = LoadKasanItems(TKagenzanRevision::H1804, 3, false, kMonth);
        // items[1] is the entry that index 1 of ComboBoxKasan picks below. Looking it up here
        // keeps its code and amount out of the test as fixed numbers; the expected values are
        // computed from kasan instead.
        const std::optional<TService> kasan = GetKasanService(items[1], 3);
        QVERIFY(kasan);
        pickDay(f->GridCalendar1, 10);
        QStringList seen;
        // The click on BitBtnSet does not return until the modal dialog has ended, so the handler
        // that works the dialog is armed before the click. Values gathered inside it, such as
        // seen, can be compared only after the click.
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku_H1804*>(w);
            QVERIFY(d);
            for (int i = 0; i < d->ComboBoxServiceItem->count(); ++i)
                seen << d->ComboBoxServiceItem->itemText(i);
            QVERIFY(d->GroupBoxFutangaku->isVisible());
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::choose(d->ComboBoxHelper1, 1);
            drive::enter(d->EditStart, QStringLiteral("7:30"));
            drive::enter(d->EditEnd, QStringLiteral("9:00"));
            // The visit is cut at 8:00: 7:30 to 8:00 goes to the first column and 8:00 to 9:00 to
            // the second, which later become the codes 1161210 and 1161120.
            QCOMPARE(d->GridTime->item(0, 0)->text(), QStringLiteral("00:30"));
            QCOMPARE(d->GridTime->item(0, 1)->text(), QStringLiteral("01:00"));
            // No addition chosen: refused, nothing written.
            drive::click(d->BitBtnServiceSave);
            QVERIFY(d->isVisible());
            QCOMPARE(fx->rec.last().text, KasanNotChosenMessage());
            QCOMPARE(lines(), 0);
            drive::choose(d->ComboBoxKasan, 1);
            shot(d, QStringLiteral("visit_entry_H1804"));
            drive::click(d->BitBtnServiceSave);
            // Ends a dialog that a refused save has left open. Otherwise the click that opened it
            // would never return, and the test would hang instead of failing at the checks that
            // follow.
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        QCOMPARE(seen, (QStringList{QStringLiteral("外出介護（身体を伴わない）")}));
        QCOMPARE(lines(), 3);
        // The totals line is the smallest code (here the six-digit addition): it carries U, A
        // and the burden; the band lines their own units.
        const int amount = 1450 + 2310 + kasan->ServicePoint;
        // A tenth of each line, taken line by line: 145 of 1450, 231 of 2310, and the addition's
        // tenth with the fraction dropped by integer division.
        const int burden = 145 + 231 + kasan->ServicePoint / 10;
        const QString onKasan = QStringLiteral(" FROM R_SERVICE_MEISAI WHERE SERVICE_CODE = %1").arg(kasan->ServiceCode);
        // 3 is the early unit plus the two daytime units, repeated on the totals line. Adding up
        // the units of all three lines would give 6, so whoever sums used time must leave this
        // line out, as the remaining contract further down shows.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_JIKAN_TANI") + onKasan).toInt(), 3);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_YEN") + onKasan).toInt(), amount);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN") + onKasan).toInt(), burden);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_JIKAN_TANI FROM R_SERVICE_MEISAI WHERE SERVICE_CODE = 1161120")).toInt(), 2);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_JIKANTAI FROM R_SERVICE_MEISAI WHERE SERVICE_CODE = %1").arg(kasan->ServiceCode)).toString(),
                 QStringLiteral("4"));

        // One list row per line, the later ones continuation rows; amounts and totals in yen.
        QCOMPARE(f->GridList->dataRowCount(), 3);
        QCOMPARE(f->GridList->cell(0, BcDay), QStringLiteral("10"));
        // By code: the addition (band "4" shows no band), daytime, early morning.
        QCOMPARE(f->GridList->cell(0, BcJikantai), QString());
        // The English locale supplies the comma between thousands that the form prints, whatever
        // locale the test machine has.
        QCOMPARE(f->GridList->cell(0, BcHutan), QLocale(QLocale::English).toString(burden));
        QCOMPARE(f->GridList->cell(1, BcJikantai), QStringLiteral("日中"));
        QCOMPARE(f->GridList->cell(1, BcStart), QString());
        QCOMPARE(f->GridList->cell(1, BcPoint), QStringLiteral("2,310"));
        QCOMPARE(f->GridList->cell(2, BcJikantai), QStringLiteral("早朝"));
        // The list shows the stored code 1161210 without its leading million, 1161210 - 1000000 =
        // 161210.
        QCOMPARE(f->GridList->cell(2, BcCode), QStringLiteral("161210"));
        QCOMPARE(f->PanelServiceTotal->text(), QLocale(QLocale::English).toString(amount));
        QCOMPARE(f->PanelHonninHutan->text(), QLocale(QLocale::English).toString(burden));
        QCOMPARE(f->PanelSienSeikyu->text(), QLocale(QLocale::English).toString(amount - burden));
        // 3 units of the code above 1,000,000 are used: 10:00 - 1:30.
        QCOMPARE(f->amountPanel(QStringLiteral("PanelIdouZan"))->text(), QStringLiteral("8:30"));
        shot(f, QStringLiteral("record_form_H1804"));

        // Edit from a continuation row: the visit comes back with its addition chosen; a new end
        // replaces its lines.
        f->GridList->setCurrentDataRow(2);
        QString loaded;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku_H1804*>(w);
            QVERIFY(d);
            // Read before anything is changed, to show what the dialog loaded. The row it was
            // opened from has an empty start cell in the list, so 07:30 can come only from the
            // visit as a whole.
            loaded = d->EditStart->text() + QLatin1Char('|') + d->GridTime->item(0, 1)->text() + QLatin1Char('|') +
                     d->ComboBoxKasan->currentData().toString();
            // The early half hour stays, while the daytime part grows from 1 hour to 1.5 hours.
            // Its line therefore changes from code 1161120 (2310) to 1161130 (3250), and the visit
            // still has three lines.
            drive::enter(d->EditEnd, QStringLiteral("9:30"));
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        // The signal is emitted directly, without a mouse event, so the current row was set by
        // hand beforehand to match the row number passed here.
        emit f->GridList->rowDoubleClicked(2);
        QCOMPARE(loaded, QStringLiteral("07:30|01:00|") + items[1]);
        QCOMPARE(lines(), 3);
        QCOMPARE(lines(QStringLiteral("SERVICE_CODE = 1161130")), 1);
        QCOMPARE(lines(QStringLiteral("SERVICE_CODE = 1161120")), 0);
        // The edit saved the month row already; closing writes it again from the sums.
        const int amount2 = 1450 + 3250 + kasan->ServicePoint;
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = %1").arg(kMonth)).toInt(),
                 amount2);
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H1804);
        // One row after both the edit and the close: the close has to replace the month row that
        // the edit stored, not add a second one.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL")).toInt(), 1);
        // The value agrees with the three stored lines. The half-hour units would be 1 + 3 = 4
        // after the edit, and there is only one visit.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JISSEKI_USED_SU FROM R_SERVICE_TOTAL")).toInt(), 3);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SIENHI_SEIKYU_YEN FROM R_SERVICE_TOTAL")).toInt(),
                 amount2 - (145 + 325 + kasan->ServicePoint / 10));
    }

    // Takes one visit through three saves to show how its non-benefit rows live on: created, then
    // moved to a rewritten money line with their ids kept, then partly deleted. The car fare lies
    // in the same table as the items, marked by CAR_FARE = 1.
    void nonBenefitItemsSavedReloadedChangedAndClearedWithTheCarFareOnce()
    {
        fx->wdb.exec(QStringLiteral("INSERT INTO M_SERVICE_GAI (SERVICE_GAI_ID, SERVICE_GAI_NAME, TANI, TANKA) "
                                    "VALUES (1, 'おむつ', '枚', 200)"));
        fx->wdb.exec(QStringLiteral("INSERT INTO M_SERVICE_GAI (SERVICE_GAI_ID, SERVICE_GAI_NAME, TANI, TANKA) "
                                    "VALUES (2, '食事', '食', 500)"));
        fx->wdb.connection().defaultTransaction().commit();
        open(kMonth, true);
        TFormServiceJisseki_H1804* f = FormServiceJisseki_H1804;
        QVERIFY(f);
        const QString gai = QStringLiteral(" FROM R_SERVICE_GAI_MEISAI WHERE RIYOUSYA_ID = %1").arg(kRiyousya);
        // Adds a condition to the shared tail gai, which already limits the query to the
        // recipient; the same tail serves the SELECT for the item's id.
        auto gaiCount = [&](const QString& where) {
            return fx->scalar(QStringLiteral("SELECT COUNT(*)") + gai + QStringLiteral(" AND ") + where).toInt();
        };
        // Picking a name sets the row to that item; the amount follows count x unit price.
        auto pick = [](TFormEntKyotaku_H1804* d, int row, const QString& name, const QString& count) {
            // Column 2 takes the name and column 3 the count. The name goes first because picking
            // it resets the row to that item; an empty count leaves column 3 untouched.
            d->GridList->setCell(row, 2, name);
            if (!count.isEmpty())
                d->GridList->setCell(row, 3, count);
        };

        pickDay(f->GridCalendar1, 8);
        QString amount;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku_H1804*>(w);
            QVERIFY(d);
            // The grid starts out hidden, so the test fills it with setCell and not by typing.
            QVERIFY(!d->GridList->isVisible());
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::enter(d->EditStart, QStringLiteral("10:00"));
            drive::enter(d->EditEnd, QStringLiteral("11:00"));
            drive::choose(d->ComboBoxKasan, 0);  // "0, なし"
            drive::enter(d->SaNumCarfare, QStringLiteral("300"));
            pick(d, 0, QStringLiteral("おむつ"), QStringLiteral("3"));
            // Column 4 holds the unit and column 6 the amount: 3 pieces at 200 make the 600
            // expected after the click.
            amount = d->GridList->cell(0, 1) + QLatin1Char('|') + d->GridList->cell(0, 4) + QLatin1Char('|') +
                     d->GridList->cell(0, 6);
            shot(d, QStringLiteral("visit_entry_H1804_gai"));
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        QCOMPARE(amount, QStringLiteral("1|枚|600"));
        QCOMPARE(lines(), 1);
        // Needs no condition, since the visit is a single daytime hour without an addition and so
        // has exactly one line.
        const int lineId = fx->scalar(QStringLiteral("SELECT SERVICE_MEISAI_ID FROM R_SERVICE_MEISAI")).toInt();
        QCOMPARE(gaiCount(QStringLiteral("CAR_FARE = 1 AND SERVICE_YEN = 300")), 1);
        QCOMPARE(gaiCount(QStringLiteral("SERVICE_GAI_ID = 1 AND SERVICE_SU = 3 AND SERVICE_TANKA = 200 AND SERVICE_YEN = 600 "
                                         "AND COALESCE(CAR_FARE, 0) = 0 AND SERVICE_DATE = 20060508 AND SERVICE_MEISAI_ID = %1")
                              .arg(lineId)),
                 1);
        const int itemId = fx->scalar(QStringLiteral("SELECT SERVICE_GAI_MEISAI_ID") + gai + QStringLiteral(" AND SERVICE_GAI_ID = 1")).toInt();
        QCOMPARE(f->GridList->cell(0, BcGaiId).toInt() > 0, true);

        // Reopened: the car fare and the item come back; the count changes, a second item is
        // added, and the end time moves (the lines are written anew; the items follow the new
        // money line).
        QString loaded;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku_H1804*>(w);
            QVERIFY(d);
            // Column 0 carries the id of the stored item row. The empty last part shows that the
            // car fare returns in its own box and not as a second row of the grid.
            loaded = d->SaNumCarfare->text() + QLatin1Char('|') + d->GridList->cell(0, 0) + QLatin1Char('|') +
                     d->GridList->cell(0, 2) + QLatin1Char('|') + d->GridList->cell(0, 3) + QLatin1Char('|') +
                     d->GridList->cell(0, 6) + QLatin1Char('|') + d->GridList->cell(1, 2);
            d->GridList->setCell(0, 3, QStringLiteral("2"));
            pick(d, 1, QStringLiteral("食事"), QStringLiteral("1"));
            drive::enter(d->EditEnd, QStringLiteral("11:30"));
            drive::choose(d->ComboBoxKasan, 0);  // a visit without addition opens with none chosen
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        emit f->GridList->rowDoubleClicked(0);
        QCOMPARE(loaded, QStringLiteral("300|%1|おむつ|3|600|").arg(itemId));
        const int newLine = fx->scalar(QStringLiteral("SELECT SERVICE_MEISAI_ID FROM R_SERVICE_MEISAI")).toInt();
        QCOMPARE(lines(QStringLiteral("SERVICE_CODE = 1161130")), 1);
        QCOMPARE(gaiCount(QStringLiteral("CAR_FARE = 1")), 1);
        // The item keeps its row id while its count falls to 2 (2 x 200 = 400) and it points to
        // the new money line: the row is updated, not deleted and inserted again.
        QCOMPARE(gaiCount(QStringLiteral("SERVICE_GAI_MEISAI_ID = %1 AND SERVICE_SU = 2 AND SERVICE_YEN = 400 "
                                         "AND SERVICE_MEISAI_ID = %2").arg(itemId).arg(newLine)),
                 1);
        QCOMPARE(gaiCount(QStringLiteral("SERVICE_GAI_ID = 2 AND SERVICE_YEN = 500 AND SERVICE_MEISAI_ID = %1").arg(newLine)), 1);
        // The car fare and the two items; all three have to follow the rewritten line, or they
        // would be cut off from the visit.
        QCOMPARE(gaiCount(QStringLiteral("SERVICE_MEISAI_ID = %1").arg(newLine)), 3);

        // Clearing an item's name deletes its line; clearing the car fare removes the fare.
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku_H1804*>(w);
            QVERIFY(d);
            pick(d, 1, QString(), QString());
            drive::enter(d->SaNumCarfare, QString());
            drive::choose(d->ComboBoxKasan, 0);
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        emit f->GridList->rowDoubleClicked(0);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*)") + gai).toInt(), 1);
        QCOMPARE(gaiCount(QStringLiteral("SERVICE_GAI_MEISAI_ID = %1 AND SERVICE_YEN = 400").arg(itemId)), 1);
        // The month's non-benefit total on the form.
        QCOMPARE(f->PanelServiceGai->text().contains(QStringLiteral("400")), true);
    }

    void noCodeRefusedAndCapDayRewritesLaterVisits()
    {
        open(kMonth, true);
        TFormServiceJisseki_H1804* f = FormServiceJisseki_H1804;
        QVERIFY(f);
        // Enters one visit without an addition on the given day. The inner handler copies start
        // and end, and it has already run when the click returns, so visits can be added one after
        // another.
        auto addVisit = [&](int day, const QString& start, const QString& end) {
            pickDay(f->GridCalendar1, day);
            whenModal([=](QWidget* w) {
                auto* d = qobject_cast<TFormEntKyotaku_H1804*>(w);
                QVERIFY(d);
                drive::choose(d->ComboBoxServiceItem, 0);
                drive::enter(d->EditStart, start);
                drive::enter(d->EditEnd, end);
                drive::choose(d->ComboBoxKasan, 0);  // "0, なし"
                drive::click(d->BitBtnServiceSave);
                if (d->isVisible())
                    static_cast<QDialog*>(d)->done(2);
            });
            drive::click(f->BitBtnSet);
        };
        // 22:00-23:00 has no code in the master: the message, nothing written.
        addVisit(3, QStringLiteral("22:00"), QStringLiteral("23:00"));
        QVERIFY(fx->rec.texts().contains(BandCodeMissingMessage()));
        QCOMPARE(lines(), 0);
        addVisit(3, QStringLiteral("10:00"), QStringLiteral("11:00"));
        addVisit(12, QStringLiteral("10:00"), QStringLiteral("11:00"));
        // Both visits are one daytime hour at 2310, so each carries a tenth, 231.
        QCOMPARE(lines(QStringLiteral("HONNIN_HUTAN = 231")), 2);

        // The cap-reached day on the 12th at 10:00: that visit pays nothing, its tenth moves to
        // the benefit transfer; the 3rd keeps its burden.
        f->GridList->setCurrentDataRow(1);
        // Makes sure that the selected row is the later visit, because the cap taken from it
        // decides which lines are rewritten.
        QCOMPARE(f->GridList->cell(1, BcDay), QStringLiteral("12"));
        whenModal([](QWidget* w) {
            auto* d = qobject_cast<TFormServiceJissekiGendo_H1904*>(w);
            QVERIFY(d);
            drive::click(d->BitBtnSet);
        });
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        drive::click(f->BitBtnHonninJogen);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = 20060512")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT KYUFU_IKOUGAKU FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = 20060512")).toInt(), 231);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = 20060503")).toInt(), 231);
        // Only the 3rd still pays; before the cap the two visits came to 462.
        QCOMPARE(f->PanelHonninHutan->text(), QStringLiteral("231"));
    }

    void capBoxTypedBurdenClearsAnEarlierCapAndRecordsTheDay()
    {
        // An earlier visit of the month already marked as capped.
        rows->line(1, kOffice, 1, kRiyousya, 20060503, 3, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 1161120, 2310);
        // No condition is needed because the line above is the only one in the table.
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN_OVER = 1, HONNIN_HUTAN = 231"));
        open(kMonth, true);
        TFormServiceJisseki_H1804* f = FormServiceJisseki_H1804;
        QVERIFY(f);
        pickDay(f->GridCalendar1, 20);
        QString refused;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku_H1804*>(w);
            QVERIFY(d);
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::enter(d->EditStart, QStringLiteral("10:00"));
            drive::enter(d->EditEnd, QStringLiteral("11:00"));
            // Not before an addition is chosen.
            drive::tick(d->CheckBoxHonninOver, true);
            // Kept at once, since the question asked at the second tick would replace the
            // recorder's last message.
            refused = fx->rec.last().text;
            QVERIFY(!d->CheckBoxHonninOver->isChecked());
            drive::choose(d->ComboBoxKasan, 0);
            // The answer is queued before the tick because the tick itself raises the question;
            // Yes lets the new cap take the place of the earlier one.
            fx->rec.answer(MsgResult::Yes);  // "既に上限が設定されています。..."
            drive::tick(d->CheckBoxHonninOver, true);
            drive::enter(d->SaNumEditHonninYen, QStringLiteral("100"));
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        QCOMPARE(refused, KasanNotChosenMessage());
        const QString day20 = QStringLiteral(" FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = 20060520");
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN") + day20).toInt(), 100);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN_OVER") + day20).toInt(), 1);
        // The tenth of 2310 is 231; what the typed 100 does not cover, 131, goes to the benefit
        // transfer.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT KYUFU_IKOUGAKU") + day20).toInt(), 231 - 100);
        // The earlier visit has lost its mark, so the month has a single cap-reached day, the
        // 20th, which the next check finds in R_SERVICE_OVER.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN_OVER FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = 1")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN_OVER FROM R_SERVICE_OVER WHERE SERVICE_YMONTH = %1").arg(kMonth)).toInt(), 20);
        QCOMPARE(f->HonninHutanOver(), 20);
    }

    void mobilityContractOnTheDaySheetAndDayButtonRefusedFromOctober()
    {
        // A month row for October with an amount that nothing else produces. If the refused button
        // wrote anything to that month, the last check would no longer find 777.
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                    "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, SERVICE_TOTAL_YEN) VALUES (%1, 1, %2, 1, 200610, 777)")
                         .arg(kOffice)
                         .arg(kRiyousya));
        openMobility(kMonth);
        TFormServiceJisseki_H1804* f = FormServiceJisseki_H1804;
        QVERIFY(f);
        QCOMPARE(f->LineKind(), 2);
        QCOMPARE(f->PanelKeiyakuTitle->text(), QStringLiteral("デイサービス　契約量"));
        QCOMPARE(f->amountPanel(QStringLiteral("PanelDaySougeiKeiyaku"))->text(), QStringLiteral("-----"));
        pickDay(f->GridCalendar1, 4);
        bool sawDay = false;
        // Notes the dialog's type and leaves without saving; this test is about which dialog the
        // mobility contract opens.
        whenModal([&](QWidget* w) {
            sawDay = qobject_cast<TFormEntDay*>(w) != nullptr;
            static_cast<QDialog*>(w)->done(2);
        });
        drive::click(f->BitBtnSet);
        QVERIFY(sawDay);
        f->close();
        drive::settle();
        // The list has been paged back to May. Dropping it lets the next open start from a new
        // one, and the QPointer is null by the time cleanup runs.
        delete list.data();

        // From 2006-10 the day-service button opens nothing; the later month's row stays.
        open(200610, true);
        QVERIFY(!FormServiceJisseki_H1804);
        QVERIFY(fx->rec.texts().contains(QStringLiteral("平成18年10月以降のデータを操作する事はできません。")));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = 200610")).toInt(), 777);
    }
};

// Supplies main with a QApplication and runs the private slots. The .moc include after it is
// needed because a class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(TestRecordForm1804)
#include "tst_record_form_1804.moc"
