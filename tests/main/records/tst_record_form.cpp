// The record list and the current monthly record form, driven through their controls on a
// working database: offices, a recipient with contracts and lines at two offices, a small
// service-code master. The visit-entry dialogs are answered while they are modal.
#include "Form_Ent_Kyotaku.h"
#include "Form_Ent_Kyotaku_H2404.h"
#include "Form_Ent_Kyotaku_H2704.h"
#include "Form_Ent_Kyotaku_R0304.h"
#include "Form_ServiceJissekiGendo_H1904.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H1910.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecordList.h"
#include "RecordsFixture.h"
#include "claims/UnitSeikyuReader.h"
#include "records/UnitJissekiMonth.h"
#include "platform/text/Cp932.h"
#include "platform/win/MessageBox.h"
#include "Rep_KyotakuSienJissekiKiroku2_H3004.h"
#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "tests/main/units/records/JissekiRows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QScreen>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace recordstest;
using namespace nb::test;
using nb::win::MsgResult;

namespace {

constexpr int kMonth = 202305;

// Under a real display with NB_SHOT_DIR set: runs `action` with the message boxes shown as
// the program shows them, and saves the screen with the first box over the form.
void shotMessage(QWidget* form, const QString& name, const std::function<void()>& action)
{
    const QByteArray dir = qgetenv("NB_SHOT_DIR");
    if (dir.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    form->show();
    form->activateWindow();
    drive::settle();
    const nb::win::MessageHook previous = nb::win::setMessageHook(nullptr);
    bool taken = false;
    bool done = false;
    // Every box the action shows is closed; the first one is taken.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (!taken) {
            taken = true;
            QApplication::primaryScreen()->grabWindow(0).save(
                QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
        }
        box->close();
    });
    poll.start(300);
    action();
    done = true;
    drive::settle();
    poll.stop();
    nb::win::setMessageHook(previous);
    QVERIFY2(taken && done, qPrintable(name));
}
constexpr int kOther = 4;

} // namespace

class TestRecordForm : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;
    QPointer<TFormServiceJissekiList> list;

    // Opens the list on the month, chooses the recipient and presses a launch button.
    TFormServiceJisseki_H2404* openForm(int month, int kind = 1)
    {
        if (!recordstest::chooseOnList(list, month))
            return nullptr;
        drive::click(kind == 1 ? list->BitBtnKyotaku : list->BitBtnGaisyutu);
        return FormServiceJisseki_H2404;
    }
    void closeAll()
    {
        if (FormServiceJisseki_H2404) {
            fx->rec.setFallbackAnswer(MsgResult::Yes);
            FormServiceJisseki_H2404->close();
        }
        delete list.data();
        drive::settle();
    }

private slots:
    void init()
    {
        recordstest::endModalWaits();  // a wait left by the test before ends here
        fx = std::make_unique<Fixture>();
        rows = std::make_unique<jissekirows::Rows>(jissekirows::Rows{fx->wdb});
        RegisterRecordForms();
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000);
        rows->office(kOther, QStringLiteral("1310000004"), QStringLiteral("他事業所"), 1000);
        rows->sichoson(131016, QStringLiteral("千代田区"));
        rows->riyousya(kRiyousya, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 1, 20110401, 20261231, 20110401,
                       20261231, 9300, 0, 4600);
        rows->keiyaku(kRiyousya, 1, 1, 1, kOffice, 600, 20110401);
        rows->keiyaku(kRiyousya, 1, 1, 2, kOffice, 600, 20110401);
        rows->keiyaku(kRiyousya, 1, 2, 1, kOffice, 600, 20110401);
        for (int m : {kMonth, 201404, 201504, 202104})
            fx->code(m, 1, 2, 111120, 400);
        fx->kasan(kMonth, 116020, 200);
        // Another office's visit of the same recipient.
        rows->line(900, kOther, 1, kRiyousya, 20230504, 1, QStringLiteral("14:00"), QStringLiteral("15:00"));
    }
    void cleanup()
    {
        closeAll();
        rows.reset();
        fx.reset();
    }

    // A month of content-5 visits only: not marked on the calendar, but its days are used, so
    // the month is claimed and written to the service provision record file, then marked.
    void contentFiveMonthIsClaimedWithItsDays()
    {
        constexpr int month = 202110;
        rows->keiyaku(kRiyousya, 1, 1, 5, kOffice, 4, 20110401);
        fx->code(month, 5, 0, 118000, 250);
        rows->line(801, kOffice, 1, kRiyousya, 20211005, 5, QStringLiteral("10:00"), QStringLiteral("10:30"), 1, 118000,
                   250, 0, 1);
        rows->line(802, kOffice, 1, kRiyousya, 20211012, 5, QStringLiteral("10:00"), QStringLiteral("10:30"), 1, 118000,
                   250, 0, 1);
        TFormServiceJisseki_H2404* f = openForm(month);
        QVERIFY(f);
        QVERIFY(f->RecordDays.isEmpty());  // content 5 is not marked
        closeAll();
        const QString where = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = 202110");
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JISSEKI_USED_SU") + where).toInt(), 2);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN") + where).toInt(), 500);

        using nb::claims::TSeikyuWriteOutcome;
        const QStringList checked{QStringLiteral("0000000009")};
        QTemporaryDir out;
        const QString claim = out.filePath(QStringLiteral("SEIKYU.CSV"));
        TSeikyuWriteOutcome o =
            nb::claims::WriteSeikyuFile(fx->wdb.connection(), month, 20211110, kOffice, checked, [&] { return claim; });
        QVERIFY2(o.Kind == TSeikyuWriteOutcome::Written, qPrintable(o.Message));
        QCOMPARE(o.Run.StatementCount, 1);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT OUTPUT_FLAG") + where).toInt(), 1);
        QFile cf(claim);
        QVERIFY(cf.open(QIODevice::ReadOnly));
        const QString claimText = nb::text::fromCp932(cf.readAll());
        // The days record: kind 11, the supply start, 0, the two days used.
        QVERIFY2(claimText.contains(QStringLiteral(",\"0000000009\",11,20110401,0,2,")), qPrintable(claimText));

        const QString record = out.filePath(QStringLiteral("JISSEKI.CSV"));
        o = nb::claims::WriteJissekiFile(fx->wdb.connection(), month, 20211110, kOffice, checked, [&] { return record; });
        QVERIFY2(o.Kind == TSeikyuWriteOutcome::Written, qPrintable(o.Message));
        QFile rf(record);
        QVERIFY(rf.open(QIODevice::ReadOnly));
        const QStringList lines = nb::text::fromCp932(rf.readAll()).split(QStringLiteral("\r\n"));
        QVERIFY2(lines.size() > 2 && lines[1].contains(QStringLiteral("\"J611\"")), qPrintable(lines.join('\n')));
        // Both visits as detail lines of the record, days 5 and 12 (the content-5 record code).
        const QStringList visits = lines.filter(QStringLiteral("\"J611\",02,"));
        QCOMPARE(visits.size(), 2);
        QVERIFY2(visits[0].contains(QStringLiteral(",0101,1,5,1,115000,")), qPrintable(visits[0]));
        QVERIFY2(visits[1].contains(QStringLiteral(",0101,2,12,1,115000,")), qPrintable(visits[1]));
    }

    // A mixed month: body care on day 3, content 5 on days 3 and 4: two days used, day 3 marked.
    void mixedMonthCountsEveryDayOfTheKind()
    {
        rows->keiyaku(kRiyousya, 1, 1, 5, kOffice, 4, 20110401);
        fx->code(kMonth, 5, 0, 118000, 250);
        rows->line(811, kOffice, 1, kRiyousya, 20230503, 1, QStringLiteral("09:00"), QStringLiteral("10:00"));
        rows->line(812, kOffice, 1, kRiyousya, 20230503, 5, QStringLiteral("13:00"), QStringLiteral("13:30"), 1, 118000,
                   250, 0, 1);
        rows->line(813, kOffice, 1, kRiyousya, 20230504, 5, QStringLiteral("13:00"), QStringLiteral("13:30"), 1, 118000,
                   250, 0, 1);
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QCOMPARE(f->RecordDays, QStringList{QStringLiteral("3")});
        closeAll();
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JISSEKI_USED_SU FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")).toInt(), 2);
    }

    void listPagingCountsAndRefusals()
    {
        rows->riyousya(10, 1, QStringLiteral("青木　花"), QStringLiteral("ｱｵｷ"), 3, 20230401, 20230531);
        rows->keiyaku(10, 1, 1, 1, kOffice, 600, 20230401);
        ServiceYMonth = kMonth;
        list = new TFormServiceJissekiList;
        QCOMPARE(list->lblDispCount->text(), QStringLiteral("2件"));
        QCOMPARE(list->lblJissekiCount->text(), QStringLiteral("0件"));
        QCOMPARE(list->GridList->cell(0, 2), QStringLiteral("青木　花"));
        QCOMPARE(list->GridList->cell(0, 6), QStringLiteral("◎"));  // law class 3 under 児童
        QVERIFY(!list->BitBtnKyotaku->isEnabled());

        // Home care needs a recipient; the launch buttons follow the contracts.
        drive::click(list->BitBtnMonthUp);
        QCOMPARE(list->ShownMonth(), 202306);
        QCOMPARE(list->lblDispCount->text(), QStringLiteral("1件"));
        list->BitBtnKyotakuClick();
        QCOMPARE(fx->rec.last().text, QStringLiteral("受給者を選択してください。"));
        QCOMPARE(fx->rec.last().caption, QStringLiteral("サービス実績一覧表"));

        // Paging down stops at 2003-04; home care before 2012-04 is refused first.
        list->SaNumEditYear->setValue(2003);
        list->SaNumEditMonth->setValue(4);
        drive::click(list->BitBtnMonthDown);
        QCOMPARE(list->ShownMonth(), 200304);
        list->BitBtnKyotakuClick();
        QCOMPARE(fx->rec.last().text, QStringLiteral("平成24年4月以前のデータを操作する事はできません。"));

        // Mobility in 2011 opens the 2007-10 form.
        list->SaNumEditYear->setValue(2011);
        list->SaNumEditMonth->setValue(6);
        drive::click(list->BitBtnMonthUp);
        drive::selectRow(list->GridList, list->GridList->findRow(0, QString::number(kRiyousya)));
        drive::click(list->BitBtnEdit);
        list->BitBtnGaisyutuClick();
        QVERIFY(FormServiceJisseki_H1910);
        QCOMPARE(FormServiceJisseki_H1910->windowTitle(), QStringLiteral("移動サービス計画・実績入力（2011年7月分）"));
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        FormServiceJisseki_H1910->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H1910);
        // Day service from 2006-10 on would replace the home-care month: refused.
        list->BitBtnDayClick();
        QCOMPARE(fx->rec.last().text, QStringLiteral("平成18年10月以降のデータを操作する事はできません。"));
        QVERIFY(!FormServiceJisseki_H2404);
        shot(list, QStringLiteral("record_list"));
    }

    void officeWithoutRatioOpensNothing()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_JIGYOSYA SET TIIKI_KUBUN_WARIAI_4 = NULL WHERE JIGYOSYA_ID = 3"));
        QVERIFY(!openForm(kMonth));
        QVERIFY(fx->rec.last().text.contains(QStringLiteral("地域区分割合")));
    }

    // The header's region with the unit price the month's amounts are computed with: an office
    // of class 3 at 10.36 shows that price above a home-care month, and ten yen above a
    // mobility month, which is computed at 10 yen a unit whatever the region.
    void headerStatesTheUnitPriceOfTheMonthsAmounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("home care") << 1 << QStringLiteral("３級地 【10.36】");
        QTest::newRow("mobility") << 2 << QStringLiteral("３級地 【10.00】");
    }
    void headerStatesTheUnitPriceOfTheMonthsAmounts()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        fx->wdb.exec(QStringLiteral("UPDATE M_JIGYOSYA SET TIIKI_KUBUN_WARIAI_4 = 1036 WHERE JIGYOSYA_ID = 3"));
        TFormServiceJisseki_H2404* f = openForm(kMonth, kind);
        QVERIFY(f);
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelTiiki")]->text(), shown);
        if (kind == 2)
            shot(f, QStringLiteral("record_form_mobility_header_price"));
    }

    void formShowsOnlyItsOfficeAndDeletesByTheVisitsFirstRow()
    {
        rows->line(1, kOffice, 1, kRiyousya, 20230503, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 400, 0, 4);
        rows->line(2, kOffice, 1, kRiyousya, 20230503, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 116020, 200, 116020, 0);
        rows->line(3, kOffice, 1, kRiyousya, 20230508, 2, QStringLiteral("10:00"), QStringLiteral("11:00"));
        rows->gai(1, 1, kOffice, 1, kRiyousya, 20230503, 500);
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("居宅サービス計画・実績入力（2023年5月分）"));
        QCOMPARE(f->GridList->dataRowCount(), 3);
        QCOMPARE(f->GridList->displayText(0, nb::records::VcCode), QStringLiteral("身体介護"));
        QVERIFY(f->GridList->cornerMark(0, nb::records::VcDay));
        QCOMPARE(f->GridList->cell(1, nb::records::VcStart), QString());  // the addition row
        QCOMPARE(f->amountPanel(QStringLiteral("PanelSintaiZan"))->text(), QStringLiteral("9:00"));
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("1,000"));
        QCOMPARE(f->PanelServiceGai->text(), QStringLiteral("500"));
        shot(f, QStringLiteral("record_form_home_care"));

        // Delete from the addition row: the question names the visit's own times, and the
        // visit goes with its addition and non-benefit lines; the other office's stays.
        f->GridList->setCurrentDataRow(1);
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->BitBtnDel);
        QCOMPARE(fx->rec.last().text, QStringLiteral("５月３日利用分【9:00】～【10:00】の実績を削除してもよろしいですか？"));
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_DATE = 20230503")), 0);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 4")), 1);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI")).toInt(), 0);
        QCOMPARE(f->GridList->dataRowCount(), 1);

        // No answers No: nothing goes. Yes deletes this office's month only.
        fx->rec.answer(MsgResult::No);
        drive::click(f->BitBtnDelAll);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3")), 1);
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->BitBtnDelAll);
        QCOMPARE(fx->rec.last().text, QStringLiteral("佐藤　一郎さんの５月分の実績を削除してもよろしいですか？"));
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3")), 0);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 4")), 1);
    }

    // The non-benefit list's delete: asked by the row's day; No keeps the row, Yes deletes it
    // and shows the month again; the visit's line stays.
    void nonBenefitRowDeletedAfterAsking()
    {
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 2, QStringLiteral("10:00"), QStringLiteral("11:00"));
        rows->gai(1, 1, kOffice, 1, kRiyousya, 20230512, 500);
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QCOMPARE(f->PanelServiceGai->text(), QStringLiteral("500"));
        QCOMPARE(f->GridServiceGai->cellInt(0, 0, -1), 1);
        f->GridServiceGai->setCurrentDataRow(0);
        fx->rec.answer(MsgResult::No);
        drive::click(f->BitBtn3);
        QCOMPARE(fx->rec.last().text, QStringLiteral("１２日の給付外費用を削除します。よろしいですか？"));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI")).toInt(), 1);
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->BitBtn3);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI")).toInt(), 0);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3")), 1);
        QCOMPARE(f->PanelServiceGai->text(), QStringLiteral("0"));
        QCOMPARE(f->GridServiceGai->cellInt(0, 0, -1), -1);
    }

    void newVisitOnThreeDaysThenEditFromTheAdditionRow()
    {
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        pickDays(f->GridCalendar1, {3});
        // A drag from day 3 (Wednesday) to day 17 picks the Wednesdays 3, 10, 17.
        {
            auto* c = f->GridCalendar1;
            c->clearPicks();
            const QPoint a = c->cellRect(c->cellOfDay(3).x(), c->cellOfDay(3).y()).center();
            const QPoint b = c->cellRect(c->cellOfDay(17).x(), c->cellOfDay(17).y()).center();
            QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, a);
            QMouseEvent move(QEvent::MouseMove, b, c->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(c, &move);
            QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, b);
        }
        QCOMPARE(f->SelectedDays(), (QStringList{QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("17")}));
        bool sawDialog = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            QVERIFY(d);
            sawDialog = FormEntKyotaku_R0304 != nullptr;  // home care from 2021-04: the 2021-04 dialog
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::choose(d->ComboBoxHelper1, 1);
            drive::enter(d->EditStart, QStringLiteral("10:00"));
            drive::enter(d->EditEnd, QStringLiteral("11:00"));
            for (auto& [b, c] : d->KasanBoxes)
                if (b == nb::records::TKasanBox::Syokai)
                    drive::tick(c, true);
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        QVERIFY(sawDialog);
        for (int d : {3, 10, 17})
            QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_CODE = 111120 AND SERVICE_DATE = %1").arg(kMonth * 100 + d)), 1);
        QVERIFY(f->SelectedDays().isEmpty());
        QCOMPARE(f->RecordDays, (QStringList{QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("17")}));
        // Day 3 holds the visit and its first-visit addition row under it.
        QCOMPARE(f->GridList->cell(1, nb::records::VcCode), QStringLiteral("116020"));

        // Edit from the addition row: the dialog opens the visit itself (content 1, 10:00).
        fx->code(kMonth, 1, 3, 111130, 580);
        f->GridList->setCurrentDataRow(1);
        QString loaded;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            loaded = d->EditStart->text() + QLatin1Char('|') + d->ComboBoxServiceItem->currentText();
            drive::enter(d->EditEnd, QStringLiteral("11:30"));
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible()) {
                loaded += QStringLiteral("|refused: ") + fx->rec.texts().join(QLatin1Char('/'));
                static_cast<QDialog*>(d)->done(2);
            }
        });
        emit f->GridList->rowDoubleClicked(1);
        QVERIFY2(!loaded.contains(QStringLiteral("refused")), qPrintable(loaded));
        QCOMPARE(loaded.section(QLatin1Char('|'), 0, 0), QStringLiteral("10:00"));
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = 20230503 AND END_JIKAN = '11:30' AND SERVICE_CODE = 111130")), 1);
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = 20230503 AND SERVICE_CODE IN (111120, 111130)")), 1);  // no second copy
        // The edit saved the month total.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JISSEKI_USED_SU FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")).toInt(), 3);
    }

    void dialogAtEachMonthBoundary_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("home care 2014-04") << 201404 << 1 << QStringLiteral("H2404");
        QTest::newRow("home care 2015-04") << 201504 << 1 << QStringLiteral("H2704");
        QTest::newRow("home care 2021-04") << 202104 << 1 << QStringLiteral("R0304");
        QTest::newRow("mobility 2021-04") << 202104 << 2 << QStringLiteral("H2704");
        QTest::newRow("mobility 2014-04") << 201404 << 2 << QStringLiteral("H2404");
    }
    void dialogAtEachMonthBoundary()
    {
        QFETCH(int, month);
        QFETCH(int, kind);
        QFETCH(QString, dialog);
        TFormServiceJisseki_H2404* f = openForm(month, kind);
        QVERIFY(f);
        pickDays(f->GridCalendar1, {2});
        QString seen;
        whenModal([&](QWidget* w) {
            if (FormEntKyotaku_R0304) seen = QStringLiteral("R0304");
            if (FormEntKyotaku_H2704) seen = QStringLiteral("H2704");
            if (FormEntKyotaku_H2404) seen = QStringLiteral("H2404");
            static_cast<QDialog*>(w)->reject();
        });
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        drive::click(f->BitBtnSet);
        QCOMPARE(seen, dialog);
        QCOMPARE(f->SelectedDays(), QStringList{QStringLiteral("2")});  // a cancelled visit keeps the picks
    }

    // A day outside the contract refused before the dialog opens, then a day inside it: the
    // second 新規登録 opens the dialog on the day picked then and saves the visit there.
    void refusedDayThenValidDaySavedThroughNewVisit()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_KEIYAKU SET START_DATE = 20230510 WHERE JIGYO_SERVICE_NAIYOU_ID = 1"));
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        int dialogs = 0;
        QString panelDate;
        const auto enterVisit = [&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            QVERIFY(d);
            ++dialogs;
            panelDate = d->PanelDate->text();
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::choose(d->ComboBoxHelper1, 1);
            drive::enter(d->EditStart, QStringLiteral("10:00"));
            drive::enter(d->EditEnd, QStringLiteral("11:00"));
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        };
        const QString refusedDay5 = QStringLiteral("指定された日付（５月５日）は契約年月日の範囲外です。");

        pickDays(f->GridCalendar1, {5});
        fx->rec.clear();
        drive::click(f->BitBtnSet);
        drive::settle();
        QCOMPARE(fx->rec.count(), 1);
        QVERIFY2(fx->rec.last().text.startsWith(refusedDay5), qPrintable(fx->rec.last().text));
        QCOMPARE(dialogs, 0);

        pickDays(f->GridCalendar1, {20});
        QCOMPARE(f->SelectedDays(), QStringList{QStringLiteral("20")});
        fx->rec.clear();
        whenModal(enterVisit);
        drive::click(f->BitBtnSet);
        drive::settle();
        QVERIFY2(fx->rec.texts().filter(refusedDay5).isEmpty(), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(dialogs, 1);
        QCOMPARE(panelDate, QStringLiteral("５月２０日"));
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_DATE = 20230520 AND SERVICE_CODE = 111120")), 1);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_DATE = 20230505")), 0);
        QCOMPARE(f->RecordDays, QStringList{QStringLiteral("20")});
    }

    // 削除 on the upper-limit management addition row, whether it still stands on its visit's
    // times or on times the visit no longer has after an edit: the addition's own question,
    // No keeps it, Yes removes it as the addition button does; the visit stays.
    void deleteOnTheUpperLimitAdditionRow_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("on the visit's times") << "13:00" << "14:00";
        QTest::newRow("on times the visit no longer has") << "19:00" << "20:00";
    }
    void deleteOnTheUpperLimitAdditionRow()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"));
        rows->line(2, kOffice, 1, kRiyousya, 20230520, 1, QStringLiteral("13:00"), QStringLiteral("14:00"));
        rows->line(3, kOffice, 1, kRiyousya, 20230520, 1, start, end, 1, 115010, 150, 115010, 0);
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QVERIFY(f->Totals.JougenKasanAri);
        int addition = -1;
        for (int r = 0; r < int(f->VisitRows.size()); ++r)
            if (f->VisitRows[std::size_t(r)].KasanCode == 115010)
                addition = r;
        QVERIFY(addition >= 0);
        const QString question = QStringLiteral("上限管理加算を解除します。よろしいですか？");
        const QString visits = QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_CODE = 111120");

        f->GridList->setCurrentDataRow(addition);
        fx->rec.clear();
        fx->rec.answer(MsgResult::No);
        drive::click(f->BitBtnDel);
        QCOMPARE(fx->rec.texts(), QStringList{question});
        QCOMPARE(fx->count(QStringLiteral("SERVICE_CODE = 115010")), 1);
        QCOMPARE(fx->count(visits), 2);
        QVERIFY(f->Totals.JougenKasanAri);

        f->GridList->setCurrentDataRow(addition);
        fx->rec.clear();
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->BitBtnDel);
        QCOMPARE(fx->rec.texts(), QStringList{question});
        QCOMPARE(fx->count(QStringLiteral("SERVICE_CODE = 115010")), 0);
        QCOMPARE(fx->count(visits), 2);
        QVERIFY(!f->Totals.JougenKasanAri);
        QCOMPARE(f->GridList->dataRowCount(), 2);
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("800"));
        // Removed for good: another connection sees no addition line.
        auto other = fx->wdb.openAnother();
        nb::db::Query q(*other);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE SERVICE_CODE = 115010"));
        q.open();
        QCOMPARE(q.field(0).asInteger(), 0);
        q.close();
        other->defaultTransaction().commit();
    }

    // The list counts its recipients with records again when a record form it opened closes:
    // the month row the close wrote makes the recipient one with records.
    void listCountFollowsTheClosedRecordForm()
    {
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"));
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QCOMPARE(list->lblJissekiCount->text(), QStringLiteral("0件"));
        const int row = list->GridList->findRow(0, QString::number(kRiyousya));
        QCOMPARE(list->GridList->cell(row, 7), QString());
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H2404);
        QCOMPARE(list->GridList->cell(row, 7), QStringLiteral("400"));
        QCOMPARE(list->lblDispCount->text(), QStringLiteral("1件"));
        QCOMPARE(list->lblJissekiCount->text(), QStringLiteral("1件"));
        shot(list, QStringLiteral("record_list_count_after_close"));
    }

    void upperLimitAdditionSetTwiceRemovedAndCancelled()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"));
        rows->line(2, kOffice, 1, kRiyousya, 20230520, 1, QStringLiteral("13:00"), QStringLiteral("14:00"));
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QVERIFY(f->btnJogenKeisan->isEnabled());
        for (int i = 0; i < 2; ++i) {
            if (i == 1) {
                // Set again while one exists: the button removes it first (answer No keeps it).
                fx->rec.answer(MsgResult::No);
                drive::click(f->btnJogenKeisan);
                QCOMPARE(fx->rec.last().text, QStringLiteral("上限管理加算を解除します。よろしいですか？"));
                QVERIFY(f->Totals.JougenKasanAri);
                break;
            }
            fx->rec.answer(MsgResult::Yes);
            drive::click(f->btnJogenKeisan);
        }
        QCOMPARE(fx->count(QStringLiteral("SERVICE_CODE = 115010 AND SERVICE_DATE = 20230520 AND JIGYO_SERVICE_ID = 1")), 1);
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("950"));
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->btnJogenKeisan);
        QCOMPARE(fx->count(QStringLiteral("SERVICE_CODE = 115010")), 0);
        QVERIFY(!f->Totals.JougenKasanAri);
        // Committed at once: another connection sees the removal.
        auto other = fx->wdb.openAnother();
        nb::db::Query q(*other);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE SERVICE_CODE = 115010"));
        q.open();
        QCOMPARE(q.field(0).asInteger(), 0);
        q.close();
        other->defaultTransaction().commit();

        // The upper-limit result: item 1 with an empty adjusted amount keeps the form open.
        drive::choose(f->ComboBoxJogenKanri, 1);
        fx->rec.clear();
        f->close();
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.last().text, QStringLiteral("上限管理後調整額を入力して下さい。"));
        drive::enter(f->SaNumJogenKekka, QStringLiteral("700"));
        QCOMPARE(f->PanelHutan->text(), QStringLiteral("700"));
    }

    // The addition line stands on the visit it was put on. Deleting that visit puts it on the
    // month's visit left last, and the month counts the one day served; deleting the month's
    // only visit removes it with the month's row, so neither the claim run nor the record run
    // finds anything.
    void upperLimitAdditionFollowsTheDeletedVisit()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        rows->line(1, kOffice, 1, kRiyousya, 20230503, 1, QStringLiteral("10:00"), QStringLiteral("11:00"));
        rows->line(2, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral("10:00"), QStringLiteral("11:00"));
        const auto deleteVisitOf = [&](TFormServiceJisseki_H2404* f, int date) {
            int row = -1;
            for (int r = 0; r < int(f->VisitRows.size()) && row < 0; ++r)
                if (f->VisitRows[std::size_t(r)].Date == date && f->VisitRows[std::size_t(r)].KasanCode == 0)
                    row = r;
            QVERIFY(row >= 0);
            f->GridList->setCurrentDataRow(row);
            fx->rec.answer(MsgResult::Yes);
            drive::click(f->BitBtnDel);
        };
        const QStringList checked{QStringLiteral("0000000009")};
        QTemporaryDir out;
        const QString claim = out.filePath(QStringLiteral("SEIKYU.CSV"));
        const QString record = out.filePath(QStringLiteral("JISSEKI.CSV"));
        const auto runClaim = [&] {
            return nb::claims::WriteSeikyuFile(fx->wdb.connection(), kMonth, 20230610, kOffice, checked,
                                               [&] { return claim; });
        };
        const QString addition = QStringLiteral("SERVICE_CODE = 115010 AND JIGYOSYA_ID = 3 AND JIGYO_SERVICE_ID = 1");
        const QString total = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = 202305");

        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->btnJogenKeisan);
        QCOMPARE(fx->count(addition + QStringLiteral(" AND SERVICE_DATE = 20230508")), 1);
        deleteVisitOf(f, 20230508);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_DATE = 20230508")), 0);
        QCOMPARE(fx->count(addition), 1);
        QCOMPARE(fx->count(addition + QStringLiteral(" AND SERVICE_DATE = 20230503 AND START_JIKAN = '10:00'")), 1);
        QCOMPARE(f->RecordDays, QStringList{QStringLiteral("3")});
        QVERIFY(f->Totals.JougenKasanAri);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JISSEKI_USED_SU") + total).toInt(), 1);
        closeAll();
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JISSEKI_USED_SU") + total).toInt(), 1);

        // The claim: one day used, the visit and the addition; the record file: the one visit.
        using nb::claims::TSeikyuWriteOutcome;
        TSeikyuWriteOutcome o = runClaim();
        QVERIFY2(o.Kind == TSeikyuWriteOutcome::Written, qPrintable(o.Message));
        QCOMPARE(o.Run.StatementCount, 1);
        QFile cf(claim);
        QVERIFY(cf.open(QIODevice::ReadOnly));
        const QString claimText = nb::text::fromCp932(cf.readAll());
        cf.close();
        QVERIFY2(claimText.contains(QStringLiteral(",\"0000000009\",11,20110401,0,1,")), qPrintable(claimText));
        QVERIFY2(claimText.contains(QStringLiteral(",115010,")), qPrintable(claimText));
        o = nb::claims::WriteJissekiFile(fx->wdb.connection(), kMonth, 20230610, kOffice, checked, [&] { return record; });
        QVERIFY2(o.Kind == TSeikyuWriteOutcome::Written, qPrintable(o.Message));
        QFile rf(record);
        QVERIFY(rf.open(QIODevice::ReadOnly));
        const QStringList lines = nb::text::fromCp932(rf.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.filter(QStringLiteral("\"J611\",02,")).size(), 1);

        // The month's only visit: the addition goes with it, and with it the month's row.
        f = openForm(kMonth);
        QVERIFY(f);
        deleteVisitOf(f, 20230503);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3")), 0);
        QVERIFY(!f->Totals.JougenKasanAri);
        closeAll();
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*)") + total).toInt(), 0);
        o = runClaim();
        QCOMPARE(o.Kind, TSeikyuWriteOutcome::Stopped);
        QCOMPARE(o.Message, QStringLiteral("２０２３年５月分の請求するデータは見つかりませんでした。"));
        o = nb::claims::WriteJissekiFile(fx->wdb.connection(), kMonth, 20230610, kOffice, checked, [&] { return record; });
        QCOMPARE(o.Kind, TSeikyuWriteOutcome::Stopped);
        QCOMPARE(o.Message, QStringLiteral("２０２３年５月分のサービス提供実績は見つかりませんでした。"));
    }

    // The addition line stands on the month's last visit but is no care worker's work: its
    // row of the visit list names no worker, the visit's own row still does.
    void upperLimitAdditionShowsNoCareWorker()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        const QString worker = fx->wdb.scalar(QStringLiteral("SELECT HELPER_NAME FROM M_HELPER WHERE HELPER_ID = 42")).toString().trimmed();
        QVERIFY(!worker.isEmpty());
        rows->line(1, kOffice, 1, kRiyousya, 20230520, 1, QStringLiteral("13:00"), QStringLiteral("14:00"));
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->btnJogenKeisan);
        QVERIFY(f->Totals.JougenKasanAri);
        int visit = -1, addition = -1;
        for (int r = 0; r < int(f->VisitRows.size()); ++r) {
            if (f->VisitRows[std::size_t(r)].KasanCode == 115010)
                addition = r;
            else if (visit < 0)
                visit = r;
        }
        QVERIFY(visit >= 0);
        QVERIFY(addition >= 0);
        QCOMPARE(f->GridList->cell(visit, nb::records::VcHelperName).trimmed(), worker);
        QCOMPARE(f->GridList->cell(addition, nb::records::VcHelperName), QString());
        QCOMPARE(f->GridList->cell(addition, nb::records::VcSikaku), QString());
    }

    void mobilityCapDayAndCloseSavesAndRefreshesTheList()
    {
        rows->line(1, kOffice, 2, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 121111, 300);
        TFormServiceJisseki_H2404* f = openForm(kMonth, 2);
        QVERIFY(f);
        QVERIFY(f->PanelJougen->isVisible());
        QCOMPARE(f->PanelHonninJogen->text(), QStringLiteral("4,600"));  // the mobility ceiling
        shot(f, QStringLiteral("record_form_mobility"));
        f->GridList->setCurrentDataRow(0);
        whenModal([](QWidget* w) {
            auto* d = qobject_cast<TFormServiceJissekiGendo_H1904*>(w);
            drive::click(d->BitBtnSet);
        });
        drive::click(f->BitBtnHonninJogen);
        QCOMPARE(f->HonninHutanOver(), 8);
        QCOMPARE(f->PanelHonninJogenDate->text(), QStringLiteral("５月８日"));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN_OVER FROM R_SERVICE_OVER")).toInt(), 8);

        // Closing saves the month total and the list's row shows the new units.
        const int row = list->GridList->findRow(0, QString::number(kRiyousya));
        list->GridList->setCurrentDataRow(row);
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H2404);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 2")).toInt(), 300);
        QCOMPARE(list->GridList->cell(row, 7), QStringLiteral("300"));
        QVERIFY(list->isVisible());
    }

    // While the list is shown and idle it builds the form ahead; the click opens that instance,
    // filled as a form built at the click is. Closing still frees it and saves the month, the
    // list shown again builds the next one, and a list that goes takes its spare with it.
    void formBuiltAheadIsOpenedFreedAndBuiltAgain()
    {
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 400);
        QVERIFY(recordstest::chooseOnList(list, kMonth));
        drive::settle();
        QPointer<TFormServiceJisseki_H2404> spare = TFormServiceJisseki_H2404::Spare(list);
        QVERIFY(spare);
        QVERIFY(!spare->isVisible());
        QVERIFY(!FormServiceJisseki_H2404);  // not in the global until it is opened
        drive::click(list->BitBtnKyotaku);
        QCOMPARE(FormServiceJisseki_H2404, spare.data());
        QVERIFY(!TFormServiceJisseki_H2404::Spare(list));
        QVERIFY(spare->isVisible());
        QVERIFY(!list->isVisible());
        QCOMPARE(spare->HeaderPanels[QStringLiteral("PanelRiyousyaName")]->text(), QStringLiteral("佐藤　一郎"));
        QCOMPARE(spare->PanelServiceTotal->text(), QStringLiteral("400"));
        QVERIFY(spare->GridList->dataRowCount() >= 1);
        QCOMPARE(spare->GridList->cell(0, nb::records::VcStart), QStringLiteral(" 9:00"));

        spare->close();
        drive::settle();
        QVERIFY(!spare);
        QVERIFY(!FormServiceJisseki_H2404);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 1")).toInt(), 400);
        QVERIFY(list->isVisible());
        QPointer<TFormServiceJisseki_H2404> next = TFormServiceJisseki_H2404::Spare(list);
        QVERIFY(next);

        // Opened again it is the same month as before.
        drive::click(list->BitBtnKyotaku);
        QCOMPARE(FormServiceJisseki_H2404, next.data());
        QCOMPARE(next->PanelServiceTotal->text(), QStringLiteral("400"));
        next->close();
        drive::settle();
        QVERIFY(!next);

        QPointer<TFormServiceJisseki_H2404> left = TFormServiceJisseki_H2404::Spare(list);
        QVERIFY(left);
        delete list.data();
        drive::settle();
        QVERIFY(!left);
    }

    void printButtonPreviewsTheMonthsRecordSheet()
    {
        rows->line(1, kOffice, 1, kRiyousya, 20230503, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 400, 0, 4);
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        // The sheet reads the saved month total, as after a close.
        QVERIFY(f->SaveMonthTotal());
        drive::click(f->BitBtnPrint);
        drive::settle();
        auto* rep = RepKyotakuSienJissekiKiroku2_H3004;  // the sheet of months from 2018-04
        QVERIFY(rep);
        QVERIFY(rep->isVisible());
        QCOMPARE(int(rep->Reports().size()), 1);
        rep->close();
        drive::settle();
    }

    void managedResultWithoutItsAmountIsNeitherSavedNorClosed()
    {
        // The recipient's co-payment is managed by another office; the month row as an
        // earlier close stored it: result 3, settled amount 7,875.
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 12000);
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, "
                                    "SERVICE_YMONTH, SERVICE_TOTAL_YEN, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                                    "VALUES (3, 1, 9, 1, 202305, 12000, 3, 7875)"));
        const QString row = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = 202305");
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QVERIFY(f->ComboBoxJogenKanri->isEnabled());
        QCOMPARE(f->ComboBoxJogenKanri->currentIndex(), 3);
        // Reopened, the amount shows as it does once typed: one format.
        QCOMPARE(f->SaNumJogenKekka->text(), QStringLiteral("7,875"));
        drive::enter(f->SaNumJogenKekka, QStringLiteral("7875"));
        QCOMPARE(f->SaNumJogenKekka->text(), QStringLiteral("7,875"));
        QCOMPARE(f->PanelHutan->text(), QStringLiteral("7,875"));

        // Emptied, the month save after an edit is refused: the row keeps its amount, and its
        // cost follows the saved visit's lines.
        drive::enter(f->SaNumJogenKekka, QString());
        fx->code(kMonth, 1, 3, 111130, 15000);
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        f->GridList->setCurrentDataRow(0);
        bool saved = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            QVERIFY(d);
            drive::enter(d->EditEnd, QStringLiteral("10:30"));
            drive::click(d->BitBtnServiceSave);
            saved = !d->isVisible();
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        fx->rec.clear();
        emit f->GridList->rowDoubleClicked(0);
        drive::settle();
        QVERIFY(saved);
        const QString needed = QStringLiteral("上限管理後調整額を入力して下さい。");
        QVERIFY2(fx->rec.texts().contains(needed), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toInt(), 7875);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN") + row).toInt(), 15000);
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("15,000"));

        // Closing is refused with the same message, on every attempt.
        for (int attempt = 0; attempt < 2; ++attempt) {
            fx->rec.clear();
            f->close();
            drive::settle();
            QVERIFY(f->isVisible());
            QVERIFY(fx->rec.texts().contains(needed));
        }

        // An amount above the month's co-payment (9,300, the recipient's cap) is refused with
        // the close's sentence before the cap's question: the totals and the row stay, and the
        // box is the place to put it right.
        const QString question = QStringLiteral("上限管理後調整額は本人上減額を超えています。よろしいですか？");
        const QString above = QStringLiteral("上限管理後調整額が今月の利用者負担額（9,300円）を超えています。");
        const QString charged = f->PanelHutan->text();
        // Typed and left once (the field tells its leaving once).
        auto typeAndLeave = [f](const QString& t) {
            drive::type(f->SaNumJogenKekka, t);
            emit f->SaNumJogenKekka->editingFinished();
            drive::settle();
        };
        for (const QString& t : {QStringLiteral("9400"), QStringLiteral("9450")}) {
            fx->rec.clear();
            typeAndLeave(t);
            QCOMPARE(fx->rec.texts(), QStringList{above});
            QCOMPARE(f->PanelHutan->text(), charged);
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
            QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toInt(), 7875);
        }
        // Below the cap nothing is asked.
        fx->rec.clear();
        typeAndLeave(QStringLiteral("8000"));
        QVERIFY(!fx->rec.texts().contains(question));
        QCOMPARE(f->PanelHutan->text(), QStringLiteral("8,000"));

        // With its amount the month closes and is written.
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H2404);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toInt(), 8000);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN") + row).toInt(), 15000);
    }

    void failedMonthSaveOnClosingKeepsTheFormOpen()
    {
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"));
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        // The month row cannot be written while the trigger refuses it.
        fx->wdb.exec(QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused'"));
        fx->wdb.exec(QStringLiteral("CREATE TRIGGER T_TEST_NO_TOTAL FOR R_SERVICE_TOTAL BEFORE INSERT OR UPDATE AS "
                                    "BEGIN EXCEPTION E_TEST_REFUSED; END"));
        fx->rec.clear();
        f->close();
        drive::settle();
        QCOMPARE(FormServiceJisseki_H2404, f);
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL")).toInt(), 0);
        // Tried again once the row can be written: saved and closed.
        fx->wdb.exec(QStringLiteral("DROP TRIGGER T_TEST_NO_TOTAL"));
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H2404);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = 202305")).toInt(), 1);
    }

    void closeChecksInTheirOrder()
    {
        // Contents 1 and 2 beyond their contracts (600 minutes each).
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("19:00"), 1, 111120, 400, 0, 44);
        rows->line(2, kOffice, 1, kRiyousya, 20230509, 2, QStringLiteral(" 9:00"), QStringLiteral("19:00"), 1, 112120, 200, 0, 44);
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QCOMPARE(f->amountPanel(QStringLiteral("PanelSintaiZan"))->text(), QStringLiteral("-1:00"));
        fx->rec.clear();
        fx->rec.answer(MsgResult::No);
        f->close();
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.count(), 1);
        QVERIFY(fx->rec.last().text.startsWith(QStringLiteral("身体介護の使用量が契約料を超えています。")));
        fx->rec.clear();
        fx->rec.answer(MsgResult::Yes);
        fx->rec.answer(MsgResult::No);
        f->close();
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.count(), 2);
        QVERIFY(fx->rec.last().text.startsWith(QStringLiteral("家事援助の使用量が契約料を超えています。")));
        // Nothing was saved by the refused closes.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL")).toInt(), 0);
    }

    // A close question answered No keeps the form open and says nothing more: the refusal
    // that would follow (a result 2 amount that is not the month's co-payment) is shown only
    // after every question was answered Yes.
    void refusalOnlyAfterEveryQuestionAnsweredYes()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("19:00"), 1, 111120, 400, 0, 44);
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, "
                                    "SERVICE_YMONTH, SERVICE_TOTAL_YEN, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                                    "VALUES (3, 1, 9, 1, 202305, 400, 2, 1)"));
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        const QString question = QStringLiteral("身体介護の使用量が契約料を超えています。サービス実績入力の画面を閉じますか？");
        fx->rec.clear();
        fx->rec.answer(MsgResult::No);
        f->close();
        drive::settle();
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.texts(), QStringList{question});
        fx->rec.clear();
        fx->rec.answer(MsgResult::Yes);
        f->close();
        drive::settle();
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.count(), 2);
        QCOMPARE(fx->rec.messages()[0].text, question);
        QVERIFY(fx->rec.last().text.startsWith(QStringLiteral("上限管理結果が「2」のときは、")));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")).toInt(), 1);
    }

    // A managed recipient's month as an earlier close stored it (co-payment 1,276, the
    // result and its amount), then a visit of 631 units more: the month's own co-payment is
    // 1,907. Closing takes the amount after management only where the result allows it:
    // result 2 (no adjustment) the co-payment itself, results 1 and 3 no more than it.
    void managedAmountFollowsTheChangedMonthOnClose_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("typed");     // empty: the stored amount stays as loaded
        QTest::addColumn<QString>("refusal");
        const QString same = QStringLiteral("上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（1,907円）と同じにしてください。");
        const QString above = QStringLiteral("上限管理後調整額が今月の利用者負担額（1,907円）を超えています。");
        QTest::newRow("2, amount of the month before") << 2 << "" << same;
        QTest::newRow("2, above the month") << 2 << "2000" << same;
        QTest::newRow("2, the month's co-payment") << 2 << "1907" << "";
        QTest::newRow("1, below the month") << 1 << "" << "";
        QTest::newRow("1, above the month") << 1 << "2000" << above;
        QTest::newRow("3, the month's co-payment") << 3 << "1907" << "";
        QTest::newRow("3, a yen above") << 3 << "1908" << above;
        QTest::newRow("0, no management") << 0 << "" << "";
    }
    void managedAmountFollowsTheChangedMonthOnClose()
    {
        QFETCH(int, result);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1276);
        rows->line(2, kOffice, 1, kRiyousya, 20230515, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 631);
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, "
                                    "SERVICE_YMONTH, SERVICE_TOTAL_YEN, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                                    "VALUES (3, 1, 9, 1, 202305, 1276, %1, %2)")
                         .arg(result)
                         .arg(result > 0 ? QStringLiteral("1276") : QStringLiteral("NULL")));
        const QString row = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = 202305");
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QCOMPARE(f->ComboBoxJogenKanri->currentIndex(), result);
        QCOMPARE(f->PanelHonninHutan->text(), QStringLiteral("1,907"));
        if (!typed.isEmpty())
            drive::enter(f->SaNumJogenKekka, typed);
        const QString amount = f->SaNumJogenKekka->text();
        fx->rec.clear();
        f->close();
        drive::settle();
        if (refusal.isEmpty()) {
            QVERIFY2(!FormServiceJisseki_H2404, qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
            QCOMPARE(fx->rec.count(), 0);
            if (result > 0)
                QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toString(), QString(amount).remove(QLatin1Char(',')));
            return;
        }
        // Refused with its message, the amount kept as typed and the box to put it right in.
        QCOMPARE(FormServiceJisseki_H2404, f);
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.texts(), QStringList{refusal});
        QCOMPARE(fx->rec.last().kind, nb::win::MsgKind::Error);
        QCOMPARE(f->SaNumJogenKekka->text(), amount);
        QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
        // The box's exit refused the typed amount and wrote nothing: the row keeps what it held.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toInt(), 1276);
        // Set to the month's co-payment, the month closes and claims what is due.
        drive::enter(f->SaNumJogenKekka, QStringLiteral("1907"));
        fx->rec.clear();
        f->close();
        drive::settle();
        QVERIFY2(!FormServiceJisseki_H2404, qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toInt(), 1907);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_RIYOUSYA_HUTAN") + row).toInt(), 1907);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SIENHI_SEIKYU_YEN") + row).toInt(), 17163);
    }

    // The month as the close's save reads it: a managed month stored with its result and the
    // amount its close took (co-payment 1,276), the form open on it, and another PC then
    // enters a visit of 631 units (co-payment 1,907). The close, which judged the month as the
    // form last read it, does not go through where the save finds the amount refused: the
    // close's sentence for the month as it now stands, the box focused, the form open; the
    // row holds what the rule gives (result 2: no amount; 1 and 3: the amount, within it).
    void closeJudgesTheMonthAnotherPcChanged_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("stored");  // JOGEN_KANRI_GAKU after the close; -1 none
        QTest::newRow("2") << 2
                           << "上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（1,907円）と同じにしてください。"
                           << -1;
        QTest::newRow("3") << 3 << "" << 1276;
    }
    void closeJudgesTheMonthAnotherPcChanged()
    {
        QFETCH(int, result);
        QFETCH(QString, refusal);
        QFETCH(int, stored);
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1276);
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, "
                                    "SERVICE_YMONTH, SERVICE_TOTAL_YEN, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                                    "VALUES (3, 1, 9, 1, 202305, 1276, %1, 1276)")
                         .arg(result));
        const QString row = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = 202305");
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QCOMPARE(f->PanelHonninHutan->text(), QStringLiteral("1,276"));
        QCOMPARE(f->SaNumJogenKekka->text().remove(QLatin1Char(',')), QStringLiteral("1276"));
        // Another PC's visit, committed while the form is open.
        rows->line(2, kOffice, 1, kRiyousya, 20230515, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 631);
        fx->rec.clear();
        f->close();
        drive::settle();
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COALESCE(JOGEN_KANRI_GAKU, -1)") + row).toInt(), stored);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_RIYOUSYA_HUTAN") + row).toInt(), std::max(stored, 0));
        if (refusal.isEmpty()) {
            QVERIFY2(!FormServiceJisseki_H2404, qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
            return;
        }
        QVERIFY2(FormServiceJisseki_H2404 == f, "the form closed");
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.texts(), QStringList{refusal});
        QCOMPARE(fx->rec.last().kind, nb::win::MsgKind::Error);
        QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
        QCOMPARE(f->PanelHonninHutan->text(), QStringLiteral("1,907"));
        // Set to the month's co-payment, the month closes and claims what is due.
        drive::enter(f->SaNumJogenKekka, QStringLiteral("1907"));
        fx->rec.clear();
        f->close();
        drive::settle();
        QVERIFY2(!FormServiceJisseki_H2404, qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toInt(), 1907);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_RIYOUSYA_HUTAN") + row).toInt(), 1907);
        if (qEnvironmentVariableIsSet("NB_SHOT_DIR")) {
            f = openForm(kMonth);
            QVERIFY(f);
            rows->line(3, kOffice, 1, kRiyousya, 20230522, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 631);
            shotMessage(f, QStringLiteral("record_form_close_refuses_the_month_another_pc_changed"), [&] { f->close(); });
        }
    }

    // A managed recipient's month of two visits (cost 20,000, co-payment 2,000): the result
    // chosen and an amount the close takes typed; then an amount typed and the box left, a
    // visit deleted (co-payment 1,000), one entered again (2,000), the first one lengthened
    // (2,500) and the result chosen again. After each action the month row, read through
    // another connection, holds an amount after management only where the close takes it
    // (else the amount it held where the close takes that, else none), and the charge and
    // claim of that same amount; the panel charges it too.
    void monthRowTakesOnlyAnAmountTheCloseTakes_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("exitSays");   // what leaving the box says
        QTest::addColumn<QList<int>>("amounts"); // after the exit, delete, new, edit, combo; -1 none
        QTest::addColumn<QString>("comboSays");
        const QString above2000 = QStringLiteral("上限管理後調整額が今月の利用者負担額（2,000円）を超えています。");
        const QString above2500 = QStringLiteral("上限管理後調整額が今月の利用者負担額（2,500円）を超えています。");
        const QString two2000 = QStringLiteral("上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（2,000円）と同じにしてください。");
        const QString two2500 = QStringLiteral("上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（2,500円）と同じにしてください。");
        const QString cost = QStringLiteral("上限管理後調整額は総費用（20,000円）以下の金額を入力してください。");
        QTest::newRow("3, above the co-payment") << 3 << "800" << "5000" << above2000 << QList<int>{800, 800, 800, 800, 800} << above2500;
        QTest::newRow("3, below") << 3 << "800" << "1800" << "" << QList<int>{1800, -1, 1800, 1800, 1800} << "";
        QTest::newRow("3, equal") << 3 << "800" << "2000" << "" << QList<int>{2000, -1, 2000, 2000, 2000} << "";
        QTest::newRow("3, above the cost") << 3 << "800" << "30000" << cost << QList<int>{800, 800, 800, 800, 800} << above2500;
        QTest::newRow("3, empty") << 3 << "800" << "" << "" << QList<int>{800, 800, 800, 800, 800} << "";
        QTest::newRow("1, above the co-payment") << 1 << "800" << "5000" << above2000 << QList<int>{800, 800, 800, 800, 800} << above2500;
        QTest::newRow("2, below") << 2 << "2000" << "1800" << two2000 << QList<int>{2000, -1, -1, -1, -1} << two2500;
        QTest::newRow("2, equal") << 2 << "2000" << "2000" << "" << QList<int>{2000, -1, 2000, -1, -1} << two2500;
        QTest::newRow("2, empty") << 2 << "2000" << "" << "" << QList<int>{2000, -1, -1, -1, -1} << "";
    }
    void monthRowTakesOnlyAnAmountTheCloseTakes()
    {
        QFETCH(int, result);
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, exitSays);
        QFETCH(QList<int>, amounts);
        QFETCH(QString, comboSays);
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        fx->wdb.exec(QStringLiteral("UPDATE M_KYOTAKU_SERVICE_CODE SET SERVICE_POINT = 1000 WHERE SERVICE_CODE = 111120"));
        fx->code(kMonth, 1, 3, 111130, 1500);
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1000);
        rows->line(2, kOffice, 1, kRiyousya, 20230515, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1000);
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        auto other = fx->wdb.openAnother();
        // The row as another PC reads it: the amount and the charge and claim of it, and the
        // close's rules take the amount against the month the row stores.
        const auto rowHolds = [&](int step, int amount) {
            nb::db::Query q(*other);
            q.setSql(QStringLiteral("SELECT JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU, HONNIN_RIYOUSYA_HUTAN, SIENHI_SEIKYU_YEN, "
                                    "SIENHI_TOTAL_YEN, RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU FROM R_SERVICE_TOTAL "
                                    "WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = 202305 AND JIGYO_SERVICE_ID = 1"));
            q.open();
            QVERIFY2(!q.eof(), qPrintable(QString::number(step)));
            nb::records::TStoredMonthRow row;
            row.JogenKanriKekka = q.field(0).asInteger();
            if (!q.field(1).isNull())
                row.JogenKanriGaku = q.field(1).asInteger();
            row.HonninRiyousyaHutan = q.field(2).asInteger();
            const int claim = q.field(3).asInteger();
            row.SienhiTotalYen = q.field(4).asInteger();
            row.RiyousyaHutanDefault = q.field(5).asInteger();
            row.RiyousyaJougenGaku = q.field(6).asInteger();
            q.close();
            other->defaultTransaction().commit();
            const QString at = QStringLiteral("step %1").arg(step);
            QCOMPARE(row.JogenKanriKekka, result);
            QVERIFY2(row.JogenKanriGaku == (amount < 0 ? std::nullopt : std::optional<int>(amount)),
                     qPrintable(at + QStringLiteral(": ") + QString::number(row.JogenKanriGaku.value_or(-1))));
            QCOMPARE(row.HonninRiyousyaHutan, std::max(amount, 0));
            QCOMPARE(claim, row.SienhiTotalYen.value_or(0) - row.HonninRiyousyaHutan);
            QCOMPARE(f->PanelHutan->text(), QLocale(QLocale::English).toString(row.HonninRiyousyaHutan));
            if (amount >= 0)
                QVERIFY2(nb::records::MonthRowLeaveOutReason(row).isEmpty(), qPrintable(at));
        };
        const auto rowOf = [&](int date) {
            for (int r = 0; r < int(f->VisitRows.size()); ++r)
                if (f->VisitRows[std::size_t(r)].Date == date && f->VisitRows[std::size_t(r)].KasanCode == 0)
                    return r;
            return -1;
        };

        drive::choose(f->ComboBoxJogenKanri, result);
        drive::enter(f->SaNumJogenKekka, initial);
        rowHolds(0, initial.toInt());

        // The box left with the typed amount.
        fx->rec.clear();
        drive::type(f->SaNumJogenKekka, typed);
        emit f->SaNumJogenKekka->editingFinished();
        drive::settle();
        QCOMPARE(fx->rec.texts(), exitSays.isEmpty() ? QStringList{} : QStringList{exitSays});
        if (!exitSays.isEmpty())
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
        rowHolds(1, amounts[0]);

        // 削除 of the second visit.
        f->GridList->setCurrentDataRow(rowOf(20230515));
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->BitBtnDel);
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("10,000"));
        rowHolds(2, amounts[1]);

        // 新規登録 of a visit on the 15th again.
        pickDays(f->GridCalendar1, {15});
        bool saved = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            QVERIFY(d);
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::choose(d->ComboBoxHelper1, 1);
            drive::enter(d->EditStart, QStringLiteral("10:00"));
            drive::enter(d->EditEnd, QStringLiteral("11:00"));
            drive::click(d->BitBtnServiceSave);
            saved = !d->isVisible();
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        QVERIFY(saved);
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("20,000"));
        rowHolds(3, amounts[2]);

        // An edit of the first visit to an hour and a half.
        const int first = rowOf(20230508);
        f->GridList->setCurrentDataRow(first);
        saved = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            QVERIFY(d);
            drive::enter(d->EditEnd, QStringLiteral("10:30"));
            drive::click(d->BitBtnServiceSave);
            saved = !d->isVisible();
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        emit f->GridList->rowDoubleClicked(first);
        drive::settle();
        QVERIFY(saved);
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("25,000"));
        rowHolds(4, amounts[3]);

        // The result chosen again.
        fx->rec.clear();
        drive::choose(f->ComboBoxJogenKanri, result);
        QCOMPARE(fx->rec.texts(), comboSays.isEmpty() ? QStringList{} : QStringList{comboSays});
        if (!comboSays.isEmpty())
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
        rowHolds(5, amounts[4]);
        if (QByteArray(QTest::currentDataTag()) == "3, above the co-payment") {
            shotMessage(f, QStringLiteral("record_form_amount_refused_by_the_result_box"),
                        [&] { drive::choose(f->ComboBoxJogenKanri, result); });
            shotMessage(f, QStringLiteral("record_form_amount_refused_on_leaving_the_box"), [&] {
                f->SaNumJogenKekka->clear();
                drive::type(f->SaNumJogenKekka, QStringLiteral("2600"));
                emit f->SaNumJogenKekka->editingFinished();
            });
        }
        if (QByteArray(QTest::currentDataTag()) == "2, below")
            shotMessage(f, QStringLiteral("record_form_result2_amount_refused_on_leaving_the_box"), [&] {
                f->SaNumJogenKekka->clear();
                drive::type(f->SaNumJogenKekka, QStringLiteral("1800"));
                emit f->SaNumJogenKekka->editingFinished();
            });
    }

    // A month row stored under result 3 for a recipient whose register row names no managing
    // office (taken off since): the result box is enabled, the panels charge the stored amount,
    // and the close refuses while the result stays 1..3, the result box to choose again in.
    void storedResultWithoutAManagingOfficeIsRefusedOnClose()
    {
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1000);
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, "
                                    "SERVICE_YMONTH, SERVICE_TOTAL_YEN, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                                    "VALUES (3, 1, 9, 1, 202305, 1000, 3, 700)"));
        const QString row = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = 202305");
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QVERIFY(f->ComboBoxJogenKanri->isEnabled());
        QCOMPARE(f->ComboBoxJogenKanri->currentIndex(), 3);
        QCOMPARE(f->PanelHutan->text(), QStringLiteral("700"));
        const QString refusal =
            QStringLiteral("上限管理事業所のない受給者に上限管理結果が登録されています。上限管理結果を選び直してください。");
        for (int attempt = 0; attempt < 2; ++attempt) {
            fx->rec.clear();
            f->close();
            drive::settle();
            QVERIFY(f->isVisible());
            QCOMPARE(fx->rec.texts(), QStringList{refusal});
            QCOMPARE(fx->rec.last().kind, nb::win::MsgKind::Error);
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->ComboBoxJogenKanri));
        }
        shotMessage(f, QStringLiteral("record_form_result_without_managing_office_refused"), [&] { f->close(); });
        // Chosen again as 0, the month charges its own co-payment and closes.
        drive::choose(f->ComboBoxJogenKanri, 0);
        QCOMPARE(f->PanelHutan->text(), QStringLiteral("1,000"));
        fx->rec.clear();
        f->close();
        drive::settle();
        QVERIFY2(!FormServiceJisseki_H2404, qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_KEKKA") + row).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_RIYOUSYA_HUTAN") + row).toInt(), 1000);
    }

    // The same month reached the way a clerk reaches it: result 2 with the month's co-payment
    // 1,276, then a visit entered in the dialog. The totals follow the visit, the typed amount
    // stays, and the close says what the month's co-payment now is.
    void visitAddedUnderResultTwoIsToldOnClose()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1276);
        fx->wdb.exec(QStringLiteral("UPDATE M_KYOTAKU_SERVICE_CODE SET SERVICE_POINT = 631 WHERE SERVICE_CODE = 111120"));
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QCOMPARE(f->PanelHonninHutan->text(), QStringLiteral("1,276"));
        drive::choose(f->ComboBoxJogenKanri, 2);
        drive::enter(f->SaNumJogenKekka, QStringLiteral("1276"));
        QCOMPARE(f->PanelHutan->text(), QStringLiteral("1,276"));

        pickDays(f->GridCalendar1, {15});
        bool saved = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            QVERIFY(d);
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::choose(d->ComboBoxHelper1, 1);
            drive::enter(d->EditStart, QStringLiteral("10:00"));
            drive::enter(d->EditEnd, QStringLiteral("11:00"));
            drive::click(d->BitBtnServiceSave);
            saved = !d->isVisible();
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        fx->rec.clear();
        drive::click(f->BitBtnSet);
        QVERIFY2(saved, qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(f->PanelHonninHutan->text(), QStringLiteral("1,907"));
        QCOMPARE(f->SaNumJogenKekka->text(), QStringLiteral("1,276"));

        fx->rec.clear();
        f->close();
        drive::settle();
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.texts(),
                 QStringList{QStringLiteral("上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（1,907円）と同じにしてください。")});
        QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
        shot(f, QStringLiteral("record_form_result2_refused"));
        drive::enter(f->SaNumJogenKekka, QStringLiteral("1907"));
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H2404);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SIENHI_SEIKYU_YEN FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")).toInt(), 17163);
    }

    // An office with 処遇改善加算 whose career-path history has no period with a class for the
    // month: the form opens and says so; a period with a class says nothing.
    void monthWithoutCareerPathClassIsToldOnOpening_data()
    {
        QTest::addColumn<QString>("history");   // START END CLASS of the office's one row, or empty
        QTest::addColumn<bool>("told");
        QTest::newRow("no history") << "" << true;
        QTest::newRow("seeded row without a class") << "201204 999999 0" << true;
        QTest::newRow("class ends before the month") << "201204 202304 6" << true;
        QTest::newRow("class covers the month") << "202304 999999 6" << false;
    }
    void monthWithoutCareerPathClassIsToldOnOpening()
    {
        QFETCH(QString, history);
        QFETCH(bool, told);
        fx->wdb.exec(QStringLiteral("UPDATE M_JIGYOSYA SET SYOGU_KAIZEN = 1, SYOGU_KAIZEN_START_MONTH = 201204 WHERE JIGYOSYA_ID = 3"));
        if (!history.isEmpty()) {
            const QStringList v = history.split(QLatin1Char(' '));
            fx->wdb.exec(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, "
                                        "CAREER_PASS_KBN) VALUES (1, 3, 1, %1, %2, %3)")
                             .arg(v[0], v[1], v[2]));
        }
        fx->rec.clear();
        TFormServiceJisseki_H2404* f = openForm(kMonth);
        QVERIFY(f);
        QVERIFY(f->isVisible());
        const QString message =
            QStringLiteral("処遇改善加算を算定するには、キャリアパス・履歴に令和05年05月を含む期間と区分を登録してください。");
        QCOMPARE(fx->rec.texts(), told ? QStringList{message} : QStringList{});
    }

    // An open career-path row whose class ends with 2025-03 (加算Ⅴ１) covers the months up to
    // then; opened on a month after it the form names the class and its last month, as it does
    // nothing for class Ⅰ. A row without a class is told as a month without one.
    void endedCareerPathClassIsToldOnOpening_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kbn");
        QTest::addColumn<QString>("told");
        const QString ended = QStringLiteral("処遇改善加算の区分「加算Ⅴ１」は令和07年03月で終了しています。処遇改善加算を算定するには、"
                                             "キャリアパス・履歴に令和07年04月を含む期間と有効な区分を登録してください。");
        QTest::newRow("2025-03, Ⅴ１") << 202503 << 2 << QString();
        QTest::newRow("2025-04, Ⅴ１") << 202504 << 2 << ended;
        QTest::newRow("2025-03, Ⅰ") << 202503 << 6 << QString();
        QTest::newRow("2025-04, Ⅰ") << 202504 << 6 << QString();
        QTest::newRow("2025-04, no class")
            << 202504 << 0
            << QStringLiteral("処遇改善加算を算定するには、キャリアパス・履歴に令和07年04月を含む期間と区分を登録してください。");
    }
    void endedCareerPathClassIsToldOnOpening()
    {
        QFETCH(int, month);
        QFETCH(int, kbn);
        QFETCH(QString, told);
        fx->wdb.exec(QStringLiteral("UPDATE M_JIGYOSYA SET SYOGU_KAIZEN = 1, SYOGU_KAIZEN_START_MONTH = 201204 WHERE JIGYOSYA_ID = 3"));
        fx->wdb.exec(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, "
                                    "CAREER_PASS_KBN) VALUES (1, 3, 1, 202406, 999999, %1)")
                         .arg(kbn));
        fx->rec.clear();
        TFormServiceJisseki_H2404* f = openForm(month);
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.texts(), told.isEmpty() ? QStringList{} : QStringList{told});
    }
};

QTEST_MAIN(TestRecordForm)
#include "tst_record_form.moc"
