// The record forms of 2007-09 to 2012-03, driven through their controls on a working database:
// the October 2007 mobility form opened from the record list (its totals, a visit through the
// 2007-10 dialog, the cap-reached day, the typed amount, the close saving the month row of
// this office only and refreshing the list) and the October 2010 home-care form opened
// directly (specific-office units, the grant claim reduced by the career-path class); the
// 2009-10 form's edit and delete asked on an addition row and its upper-limit addition line;
// the yen breakdown of the grant claim of the 2009-10 and 2010-10 forms; the record sheets
// their print button opens.
#include "Form_Ent_Kyotaku.h"
#include "Form_Ent_Kyotaku_H1910.h"
#include "Form_Ent_Kyotaku_H2110.h"
#include "Form_ServiceJissekiGendo_H1904.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H1910.h"
#include "Form_ServiceJisseki_H2110.h"
#include "Form_ServiceJisseki_H2210.h"
#include "Form_ServiceJisseki_H2404.h"
#include "Form_ServiceJisseki_Syogu.h"
#include "RecordsFixture.h"
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810.h"
#include "Rep_KyotakuSienJissekiKiroku2_H1810.h"
#include "tests/support/ReportPages.h"
#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "tests/main/units/records/JissekiRows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace recordstest;
using namespace nb::test;
using nb::win::MsgResult;

namespace {

constexpr int kMonth = 200710;
constexpr int kOther = 4;

// The recipient and home-care contract the record list would hand in (office 3, unit price
// 10 yen, specific-office grade 2, grant rate 12.3 %).
TRiyousyaInfo recipient()
{
    TRiyousyaInfo r;
    r.RiyousyaId = kRiyousya;
    r.HistoryNo = 1;
    r.RiyousyaName = QStringLiteral("佐藤　一郎");
    r.HonninGendoYen = 99999;
    r.GaisyutuGendoYen = 99999;
    return r;
}

TKeiyakuInfo contract(int kind = 1)
{
    TKeiyakuInfo k;
    k.JigyosyaId = kOffice;
    k.JigyosyaName = QStringLiteral("さくら介護");
    k.JigyoServiceNaiyouId = kind;
    k.TiikiWariai = 1000;
    k.TokuteiKasan = 2;
    k.SyoguKaizenRate = 1230;
    k.KeiyakuAmount[1] = 6000;
    return k;
}

QString text(QWidget* w, const char* name) { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

} // namespace

class TestRecordFormEra : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;
    QPointer<TFormServiceJissekiList> list;

    void closeAll()
    {
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        if (FormServiceJisseki_H1910)
            FormServiceJisseki_H1910->close();
        if (FormServiceJisseki_H2110)
            FormServiceJisseki_H2110->close();
        if (FormServiceJisseki_H2210)
            FormServiceJisseki_H2210->close();
        for (QWidget* rep : {static_cast<QWidget*>(RepKyotakuSienJissekiKiroku2_H1810),
                             static_cast<QWidget*>(RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810)})
            if (rep)
                rep->close();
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
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000, 0, 2);
        rows->office(kOther, QStringLiteral("1310000004"), QStringLiteral("他事業所"), 1000);
        rows->sichoson(131016, QStringLiteral("千代田区"));
        rows->riyousya(kRiyousya, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 3, 20061001, 20261231, 20061001,
                       20261231, 99999, 0, 4600);
        rows->keiyaku(kRiyousya, 1, 1, 1, kOffice, 6000, 20061001);
        rows->keiyaku(kRiyousya, 1, 2, 1, kOffice, 6000, 20061001);
    }
    void cleanup()
    {
        closeAll();
        rows.reset();
        fx.reset();
    }

    void mobility2007FromTheListThroughItsControls()
    {
        rows->line(1, kOffice, 2, kRiyousya, 20071008, 1, QStringLiteral(" 9:00"), QStringLiteral("14:00"), 1, 121111, 500);
        rows->line(900, kOther, 2, kRiyousya, 20071009, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 121111, 77);
        // Another office's month row of the same recipient stays as it is.
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_YMONTH, "
                                    "SERVICE_TOTAL_YEN) VALUES (4, 2, 9, 200710, 77)"));
        ServiceYMonth = kMonth;
        list = new TFormServiceJissekiList;
        list->show();
        const int row = list->GridList->findRow(0, QString::number(kRiyousya));
        QVERIFY(row >= 0);
        drive::selectRow(list->GridList, row);
        drive::click(list->BitBtnEdit);
        drive::click(list->BitBtnGaisyutu);
        TFormServiceJisseki_H1910* f = FormServiceJisseki_H1910;
        QVERIFY(f);
        QVERIFY(!FormServiceJisseki_H2404);
        QCOMPARE(f->windowTitle(), QStringLiteral("移動サービス計画・実績入力（2007年10月分）"));
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelHouKubun")]->text(), QStringLiteral("精神障害"));
        QVERIFY(!f->PanelServiceTokutei->isVisible());  // no specific-office addition in these rules
        QVERIFY(f->PanelJosei);
        QVERIFY(!f->SaNumJoseiSeikyuGaku->isEnabled());  // mobility has no subsidy
        // 500 units: 5,000 yen, share 500 (the other office's 77 units not counted).
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("500"));
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("5,000"));
        QCOMPARE(f->PanelHonninHutan->text(), QStringLiteral("500"));
        QCOMPARE(f->PanelSienSeikyu->text(), QStringLiteral("4,500"));
        shot(f, QStringLiteral("record_form_h1910_mobility"));

        // A typed 0 charges nothing.
        drive::enter(f->SaNumJogenKekka, QStringLiteral("0"));
        QCOMPARE(f->PanelHutan->text(), QStringLiteral("0"));
        QCOMPARE(f->PanelSienSeikyu->text(), QStringLiteral("5,000"));

        // A visit through the 2007-10 dialog.
        pickDays(f->GridCalendar1, {15});
        bool sawDialog = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            sawDialog = d && FormEntKyotaku_H1910 != nullptr;
            if (!d)
                return;
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::choose(d->ComboBoxHelper1, 1);
            drive::enter(d->EditStart, QStringLiteral("10:00"));
            drive::enter(d->EditEnd, QStringLiteral("11:00"));
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        QVERIFY(sawDialog);
        const int added = fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_DATE = 20071015"));
        QVERIFY2(added > 0, "the dialog saved no line");
        QVERIFY(f->RecordDays.contains(QStringLiteral("15")));

        // The cap-reached day on the first visit.
        f->GridList->setCurrentDataRow(0);
        whenModal([](QWidget* w) {
            if (auto* d = qobject_cast<TFormServiceJissekiGendo_H1904*>(w))
                drive::click(d->BitBtnSet);
        });
        drive::click(f->BitBtnHonninJogen);
        QCOMPARE(f->HonninHutanOver(), 8);

        // Closing saves this office's month row and the list shows its units.
        const int units = f->Totals.ServiceTotal;
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H1910);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")).toInt(), units);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SIENHI_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")).toInt(), units * 10);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JISSEKI_USED_SU FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")).toInt(), 2);
        QVERIFY(fx->scalar(QStringLiteral("SELECT JOSEI_SEIKYU FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")).isNull());
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 4")).toInt(), 77);
        // The list's row sums the recipient's month rows of the kind (the other office's 77 too).
        QCOMPARE(list->GridList->cell(row, 7), QString::number(units + 77));
        QVERIFY(list->isVisible());
    }

    void homeCare2010OpenedDirectly()
    {
        fx->wdb.exec(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, "
                                    "CAREER_PASS_KBN) VALUES (1, 3, 1, 201010, 999999, 2)"));
        rows->line(1, kOffice, 1, kRiyousya, 20101105, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1234);
        TRiyousyaInfo r;
        r.RiyousyaId = kRiyousya;
        r.HistoryNo = 1;
        r.RiyousyaName = QStringLiteral("佐藤　一郎");
        r.HonninGendoYen = 99999;
        TKeiyakuInfo k;
        k.JigyosyaId = kOffice;
        k.JigyosyaName = QStringLiteral("さくら介護");
        k.TiikiWariai = 1000;
        k.TokuteiKasan = 2;
        k.SyoguKaizenRate = 1230;
        k.KeiyakuAmount[1] = 6000;
        k.TiikiKubunId = 1;
        auto* f = new TFormServiceJisseki_H2210;
        QVERIFY(f->ShowJisseki(r, k, 1, QDate(2010, 11, 1)));
        // The region class of the shipped table, the unit price in full-width digits.
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelTiiki")]->text(), QStringLiteral("特別区 【１０．００】"));
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("1,234"));
        QCOMPARE(f->PanelServiceTokutei->text(), QStringLiteral("123"));
        QCOMPARE(f->PanelServiceGokei->text(), QStringLiteral("1,357"));
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("13,570"));
        // 13,570 x 12.3 % x 0.8 = 1,335.3
        QCOMPARE(f->PanelSyoguSeikyuGaku->text(), QStringLiteral("1,335"));
        QVERIFY(f->plButtonUtieake->isEnabled());
        QCOMPARE(f->ComboBoxJogenKanri->itemText(1), QStringLiteral("1:自事業所分で上限超過"));
        shot(f, QStringLiteral("record_form_h2210_home_care"));
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H2210);
        const QString w = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = 201011");
        QCOMPARE(fx->scalar(QStringLiteral("SELECT KYOTAKU_TOKUTEI_CODE") + w).toInt(), 116011);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT KYOTAKU_TOKUTEI_POINT") + w).toInt(), 123);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN") + w).toInt(), 1234);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SYOGU_KAIZEN") + w).toInt(), 1);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SYOGU_KAIZEN_KOUFURITU") + w).toInt(), 1230);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SYOGU_KAIZEN_SEIKYU_GAKU") + w).toInt(), 1335);

        // A month outside the form's era is refused without opening.
        auto* g = new TFormServiceJisseki_H2210;
        QVERIFY(!g->ShowJisseki(r, k, 1, QDate(2010, 9, 1)));
        drive::settle();
        QVERIFY(!FormServiceJisseki_H2210);
    }

    void additionRowEditAndVisitDelete()
    {
        // A 2009-10 home-care month: a visit with its first-visit addition line, another visit,
        // and another office's line on the same day.
        rows->line(1, kOffice, 1, kRiyousya, 20091105, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 400, 0, 4);
        rows->line(2, kOffice, 1, kRiyousya, 20091105, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 116020, 200,
                   116020, 0);
        rows->line(3, kOffice, 1, kRiyousya, 20091112, 2, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 121110, 300, 0, 2);
        rows->line(900, kOther, 1, kRiyousya, 20091105, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 77);
        TRiyousyaInfo r = recipient();
        r.FutanJigyousyo = kOffice;  // this office manages the recipient's upper limit
        auto* f = new TFormServiceJisseki_H2110;
        QVERIFY(f->ShowJisseki(r, contract(), 1, QDate(2009, 11, 1)));
        QCOMPARE(f->GridList->dataRowCount(), 3);
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelTiiki")]->text(), QString());  // class 0 has no row
        // The addition row shows its code in the content column and no times of its own.
        QCOMPARE(f->GridList->cell(1, nb::records::VcCode), QStringLiteral("116020"));
        QCOMPARE(f->GridList->displayText(1, nb::records::VcCode), QStringLiteral("居介初回加算"));
        QCOMPARE(f->GridList->cell(1, nb::records::VcStart), QString());
        // 900 units; the addition line is no base of the specific-office addition: 10 % of 700.
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("900"));
        QCOMPARE(f->PanelServiceTokutei->text(), QStringLiteral("70"));

        // Edit from the addition row opens the visit itself in the 2009-10 dialog.
        QString loaded;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            if (!d)
                return;
            loaded = QString::number(FormEntKyotaku_H2110 != nullptr) + QLatin1Char('|') + d->EditStart->text() +
                     QLatin1Char('|') + d->EditEnd->text() + QLatin1Char('|') + d->ComboBoxServiceItem->currentText();
            static_cast<QDialog*>(d)->done(2);
        });
        emit f->GridList->rowDoubleClicked(1);
        drive::settle();
        QVERIFY2(loaded.startsWith(QStringLiteral("1|09:00|10:00|")), qPrintable(loaded));
        QVERIFY2(loaded.contains(QStringLiteral("身体")), qPrintable(loaded));
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3")), 3);  // cancelled: nothing changed

        // Delete from the addition row: the visit goes with its addition line, the other
        // visit and the other office's line stay, the totals follow at once.
        f->GridList->setCurrentDataRow(1);
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->BitBtnDel);
        QCOMPARE(fx->rec.last().text, QStringLiteral("１１月５日利用分【9:00】～【10:00】の実績を削除してもよろしいですか？"));
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_DATE = 20091105")), 0);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_DATE = 20091112")), 1);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 4")), 1);
        QCOMPARE(f->GridList->dataRowCount(), 1);
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("300"));
        QCOMPARE(f->PanelServiceTokutei->text(), QStringLiteral("30"));
        QVERIFY(f->SelectedDays().isEmpty());

        // A No keeps the visit.
        f->GridList->setCurrentDataRow(0);
        fx->rec.answer(MsgResult::No);
        drive::click(f->BitBtnDel);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3")), 1);

        // The upper-limit addition line carries its code and shows at once; its removal too.
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->btnJogenKeisan);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND KASAN_CODE = 115010")), 1);
        QCOMPARE(f->GridList->dataRowCount(), 2);
        QCOMPARE(f->GridList->displayText(1, nb::records::VcCode), QStringLiteral("上限額管理加算"));
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->btnJogenKeisan);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND KASAN_CODE = 115010")), 0);
        QCOMPARE(f->GridList->dataRowCount(), 1);
        shot(f, QStringLiteral("record_form_h2110_after_delete"));
    }

    // The upper-limit addition line a delete places anew is the line the form's own button
    // writes (its length copied from the visit, an addition code only from the 2009-04 rules),
    // so it shows as the button's row; and it goes with the month's last visit, leaving the
    // month row without units.
    void additionLinePlacedAnewByADeleteIsTheButtonsLine_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("listRows");  // the visit, and the addition's row where the rules list it
        QTest::newRow("H1910 2008-01") << QStringLiteral("H1910") << 200801 << 1;
        QTest::newRow("H2110 2009-11") << QStringLiteral("H2110") << 200911 << 2;
        QTest::newRow("H2210 2010-11") << QStringLiteral("H2210") << 201011 << 2;
    }
    void additionLinePlacedAnewByADeleteIsTheButtonsLine()
    {
        QFETCH(QString, form);
        QFETCH(int, month);
        QFETCH(int, listRows);
        rows->line(1, kOffice, 1, kRiyousya, month * 100 + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 400);
        rows->line(2, kOffice, 1, kRiyousya, month * 100 + 12, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 111120, 400);
        TRiyousyaInfo r = recipient();
        r.FutanJigyousyo = kOffice;
        TFormServiceJissekiFrame* f = nullptr;
        if (form == QStringLiteral("H1910"))
            f = new TFormServiceJisseki_H1910;
        else if (form == QStringLiteral("H2110"))
            f = new TFormServiceJisseki_H2110;
        else
            f = new TFormServiceJisseki_H2210;
        QVERIFY(f->ShowJisseki(r, contract(), 1, QDate(month / 100, month % 100, 1)));
        QCOMPARE(QString::fromLatin1(f->profile().Name), form);
        const QString addition = QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_CODE = 115010");
        const auto shape = [&] {
            return fx->scalar(QStringLiteral("SELECT SERVICE_DATE || '|' || START_JIKAN || '|' || COALESCE(SERVICE_JIKAN, '<null>') "
                                             "|| '|' || COALESCE(KASAN_CODE, -1) FROM R_SERVICE_MEISAI WHERE ") + addition)
                .toString();
        };
        const auto listed = [&] {
            QStringList l;
            for (int i = 0; i < f->GridList->dataRowCount(); ++i)
                l << f->GridList->cell(i, nb::records::VcDay) + QLatin1Char('|') + f->GridList->cell(i, nb::records::VcStart) +
                         QLatin1Char('|') + f->GridList->displayText(i, nb::records::VcCode);
            return l;
        };
        const auto rowOfDay = [&](int day) {
            for (int i = 0; i < f->GridList->dataRowCount(); ++i)
                if (f->GridList->cell(i, nb::records::VcDay) == QString::number(day))
                    return i;
            return -1;
        };
        const auto button = [&] {
            fx->rec.answer(MsgResult::Yes);
            drive::click(f->btnJogenKeisan);
        };
        const auto deleteDay = [&](int day) {
            const int row = rowOfDay(day);
            QVERIFY(row >= 0);
            f->GridList->setCurrentDataRow(row);
            fx->rec.answer(MsgResult::Yes);
            drive::click(f->BitBtnDel);
        };

        // The button puts the line on day 12; deleting day 12's visit moves it to day 5.
        button();
        QCOMPARE(fx->count(addition + QStringLiteral(" AND SERVICE_DATE = %1").arg(month * 100 + 12)), 1);
        deleteDay(12);
        QCOMPARE(fx->count(addition), 1);
        const QString moved = shape();
        const QStringList movedList = listed();
        QVERIFY2(moved.startsWith(QString::number(month * 100 + 5) + QStringLiteral("| 9:00|")), qPrintable(moved));
        // The button's own line on the same visit: removed and set again.
        button();
        QCOMPARE(fx->count(addition), 0);
        button();
        QCOMPARE(shape(), moved);
        QCOMPARE(listed(), movedList);
        QCOMPARE(movedList.size(), listRows);

        // The month's last visit: the line goes with it and the month row holds no units.
        deleteDay(5);
        QCOMPARE(fx->count(QStringLiteral("JIGYOSYA_ID = 3")), 0);
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("0"));
        const QString total = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = %1").arg(month);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COALESCE(SUM(SERVICE_TOTAL_YEN), 0)") + total).toInt(), 0);
    }

    void grantBreakdown_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("careerClass");  // -1: no career-path row
        QTest::addColumn<QString>("claim");
        QTest::addColumn<QString>("className");
        // 2009-10 rules: the contract's grade 1 from its start month, 13,570 x 12.3 % = 1,669.11.
        QTest::newRow("2009-10 contract switch") << 200911 << -1 << QStringLiteral("1,669 円") << QString();
        // 2010-10 rules: class 2 takes 80 % (1,335.288), class 0 no reduction and no name.
        QTest::newRow("2010-10 class 2") << 201011 << 2 << QStringLiteral("1,335 円") << QStringLiteral("20%減算");
        QTest::newRow("2010-10 class 0") << 201011 << 0 << QStringLiteral("1,669 円") << QString();
    }
    void grantBreakdown()
    {
        QFETCH(int, month);
        QFETCH(int, careerClass);
        QFETCH(QString, claim);
        QFETCH(QString, className);
        if (careerClass >= 0)
            fx->wdb.exec(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, "
                                        "CAREER_PASS_KBN) VALUES (1, 3, 1, 201010, 999999, %1)").arg(careerClass));
        rows->line(1, kOffice, 1, kRiyousya, month * 100 + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120,
                   1234);
        TKeiyakuInfo k = contract();
        k.SyoguKaizen = 1;
        k.SyoguKaizenStartMonth = 200910;
        TFormServiceJissekiFrame* f = nullptr;
        if (month < 201010)
            f = new TFormServiceJisseki_H2110;
        else
            f = new TFormServiceJisseki_H2210;
        QVERIFY(f->ShowJisseki(recipient(), k, 1, QDate(month / 100, month % 100, 1)));
        QVERIFY(f->plButtonUtieake->isEnabled());
        QCOMPARE(f->PanelSyoguSeikyuGaku->text() + QStringLiteral(" 円"), claim);
        QString seen;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormServiceJisseki_Syogu*>(w);
            if (!d || d != FormServiceJisseki_Syogu)
                return;
            seen = d->windowTitle() + QLatin1Char('|') + d->PnlKingaku->text() + QLatin1Char('|') + text(d, "PnlSouhiyou") +
                   QLatin1Char('|') + text(d, "PnlKoufuritu") + QLatin1Char('|') + text(d, "PnlCareerKbn");
            shot(d, QStringLiteral("syogu_H2110_%1").arg(month));
            drive::click(d->BitBtnClose);
        });
        drive::click(f->plButtonUtieake);
        drive::settle();
        QCOMPARE(seen, QStringLiteral("処遇改善|%1|13,570 円|12.3 %|%2").arg(claim, className));
        QVERIFY(!FormServiceJisseki_Syogu);  // the dialog frees itself
        QCOMPARE(fx->rec.count(), 0);
    }

    void printOpensTheRecordSheet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("home care, 2010-10 form") << 1;
        QTest::newRow("mobility, 2007-10 form") << 2;
    }
    void printOpensTheRecordSheet()
    {
        QFETCH(int, kind);
        rows->line(1, kOffice, kind, kRiyousya, 20101105, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1,
                   kind == 1 ? 111120 : 121111, kind == 1 ? 1234 : 500);
        const auto open = [&]() -> TFormServiceJissekiFrame* {
            TFormServiceJissekiFrame* f = kind == 1 ? static_cast<TFormServiceJissekiFrame*>(new TFormServiceJisseki_H2210)
                                                    : new TFormServiceJisseki_H1910;
            return f->ShowJisseki(recipient(), contract(kind), kind, QDate(2010, 11, 1)) ? f : nullptr;
        };
        // Before the month row is saved there is nothing to print.
        TFormServiceJissekiFrame* f = open();
        QVERIFY(f);
        drive::click(f->BitBtnPrint);
        QCOMPARE(fx->rec.last().text, QStringLiteral("2010年11月分の印刷データは見つかりませんでした。"));
        QVERIFY(!fx->rec.last().text.contains(QStringLiteral("使用できません")));
        f->close();  // saves the month row
        drive::settle();
        f = open();
        QVERIFY(f);
        const int before = fx->rec.count();
        drive::click(f->BitBtnPrint);
        QCOMPARE(fx->rec.count(), before);
        TRepKyotakuSienJissekiKiroku* rep = kind == 1
            ? static_cast<TRepKyotakuSienJissekiKiroku*>(RepKyotakuSienJissekiKiroku2_H1810)
            : RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810;
        QVERIFY(rep);
        QVERIFY(rep->isVisible());
        QCOMPARE(int(rep->Reports().size()), 1);
        const std::vector<nb::report::Page> pages = printAll(*rep);
        QCOMPARE(int(pages.size()), 1);
        const QString dump = dumpPages(pages);
        QVERIFY2(dump.contains(QStringLiteral("佐藤　一郎")), qPrintable(dump));
        QVERIFY2(dump.contains(QStringLiteral("さくら介護")), qPrintable(dump));
        savePageImages(kind == 1 ? QStringLiteral("era_sheet_home") : QStringLiteral("era_sheet_book"), pages);
    }
};

QTEST_MAIN(TestRecordFormEra)
#include "tst_record_form_era.moc"
