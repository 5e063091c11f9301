// The rules the record forms of 2006-04 to 2012-03 apply by their own revision, driven on a
// working database: the mobility forms opened from the record list, the home-care forms of
// 2009-2011 and the other kinds opened directly (the list reaches no other kind):
// - what is left of the contract and the close question, in 30-minute units;
// - the 2007-10 dialog taking picked days outside the contract's period, the others refusing;
// - the law class and the region of the header, the band forms' region from the table too;
// - the upper-limit addition line of the older rules and their stored result 0;
// - the question on an adjusted amount above the home-care ceiling;
// - a month row that cannot be written keeping the form open;
// - the day-service, short-stay and community-living pages of the 2006-04, 2007-10 and
//   2009-2011 forms; the 2007-10 subsidy panel; the 2009-2011 forms' own visit dialog.
#include "Form_Ent_Day.h"
#include "Form_Ent_Kyotaku.h"
#include "Form_Ent_Kyotaku_H1810.h"
#include "Form_Ent_Kyotaku_H1910.h"
#include "Form_Ent_Kyotaku_H2104.h"
#include "Form_Ent_Kyotaku_H2110.h"
#include "Form_Ent_Kyotaku_H2210.h"
#include "Form_ServiceJissekiGendo_H1810.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_First.h"
#include "Form_ServiceJisseki_H1804.h"
#include "Form_ServiceJisseki_H1810.h"
#include "Form_ServiceJisseki_H1904.h"
#include "Form_ServiceJisseki_H1910.h"
#include "Form_ServiceJisseki_H2104.h"
#include "Form_ServiceJisseki_H2110.h"
#include "Form_ServiceJisseki_H2210.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecordList.h"
#include "RecordsFixture.h"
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
#include <QStackedWidget>
#include <QtTest>
#include <functional>

using namespace recordstest;
using namespace nb::test;
using nb::win::MsgResult;

namespace {

constexpr int kOther = 4;

TFormServiceJissekiFrame* openOlderForm()
{
    for (TFormServiceJissekiFrame* f :
         std::initializer_list<TFormServiceJissekiFrame*>{FormServiceJisseki_H1804, FormServiceJisseki_H1810,
                                                          FormServiceJisseki_H1904, FormServiceJisseki_H1910,
                                                          FormServiceJisseki_H2104, FormServiceJisseki_H2110,
                                                          FormServiceJisseki_H2210})
        if (f)
            return f;
    return nullptr;
}

// A new form of a revision by its profile name.
TFormServiceJissekiFrame* newForm(const QString& name)
{
    if (name == QStringLiteral("H1804")) return new TFormServiceJisseki_H1804;
    if (name == QStringLiteral("H1810")) return new TFormServiceJisseki_H1810;
    if (name == QStringLiteral("H1904")) return new TFormServiceJisseki_H1904;
    if (name == QStringLiteral("H1910")) return new TFormServiceJisseki_H1910;
    if (name == QStringLiteral("H2104")) return new TFormServiceJisseki_H2104;
    if (name == QStringLiteral("H2110")) return new TFormServiceJisseki_H2110;
    return new TFormServiceJisseki_H2210;
}

bool lightRed(QLabel* l) { return l->styleSheet().contains(QStringLiteral("#ffc5c4")); }

TRiyousyaInfo recipient()
{
    TRiyousyaInfo r;
    r.RiyousyaId = kRiyousya;
    r.HistoryNo = 1;
    r.RiyousyaName = QStringLiteral("佐藤　一郎");
    r.HonninGendoYen = 9300;
    r.GaisyutuGendoYen = 9300;
    return r;
}

TKeiyakuInfo contract(int kind)
{
    TKeiyakuInfo k;
    k.JigyosyaId = kOffice;
    k.JigyosyaName = QStringLiteral("さくら介護");
    k.JigyoServiceNaiyouId = kind;
    k.TiikiWariai = 1000;
    k.TiikiKubunId = 3;
    return k;
}

} // namespace

class TestRecordFormOlder : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;
    QPointer<TFormServiceJissekiList> list;

    // The record list on the month, the recipient chosen, the mobility button pressed.
    TFormServiceJissekiFrame* openMobility(int month)
    {
        if (!recordstest::chooseOnList(list, month))
            return nullptr;
        drive::click(list->BitBtnGaisyutu);
        return openOlderForm();
    }
    TFormServiceJissekiFrame* openDirect(const QString& name, int month, int kind, const TKeiyakuInfo& k,
                                         const TRiyousyaInfo& r = recipient())
    {
        TFormServiceJissekiFrame* f = newForm(name);
        if (!f->ShowJisseki(r, k, kind, QDate(month / 100, month % 100, 1)))
            return nullptr;
        return f;
    }
    void closeAll()
    {
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        for (int i = 0; i < 3; ++i)
            if (TFormServiceJissekiFrame* f = openOlderForm()) {
                f->close();
                drive::settle();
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
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000, 0, 0, 2);
        rows->office(kOther, QStringLiteral("1310000004"), QStringLiteral("他事業所"), 1000, 0, 0, 2);
        rows->sichoson(131016, QStringLiteral("千代田区"));
        rows->riyousya(kRiyousya, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 3, 20060401, 20261231, 20060401,
                       20261231, 9300, 0, 9300);
        rows->keiyaku(kRiyousya, 1, 2, 1, kOffice, 600, 20060401);
    }
    void cleanup()
    {
        closeAll();
        rows.reset();
        fx.reset();
    }

    // What is left of 600 contracted minutes after the month's 30-minute units, and whether
    // closing asks about it, on each revision of the 30-minute rules.
    void remainingContractInThirtyMinuteUnits_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kind");     // 2 from the list's mobility button, 1 opened directly
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("asks");
        struct Form { const char* name; int month; int kind; };
        for (const Form& f : {Form{"H1810", 200610, 2}, Form{"H1904", 200704, 2}, Form{"H1910", 200710, 2},
                              Form{"H1910", 201010, 2}, Form{"H1910", 200801, 1}, Form{"H2104", 200904, 1},
                              Form{"H2110", 200910, 1}, Form{"H2210", 201010, 1}}) {
            const QByteArray tag = QByteArray(f.name) + " " + QByteArray::number(f.month) + (f.kind == 2 ? " mobility" : " home care");
            const QString form = QString::fromLatin1(f.name);
            QTest::newRow(tag + " 24 units") << form << f.month << f.kind << 24 << QStringLiteral("-2:00") << true << true;
            QTest::newRow(tag + " 20 units") << form << f.month << f.kind << 20 << QStringLiteral("0:00") << false << false;
            QTest::newRow(tag + " 13 units") << form << f.month << f.kind << 13 << QStringLiteral("3:30") << false << false;
        }
    }
    void remainingContractInThirtyMinuteUnits()
    {
        QFETCH(QString, form);
        QFETCH(int, month);
        QFETCH(int, kind);
        QFETCH(int, units);
        QFETCH(QString, left);
        QFETCH(bool, over);
        QFETCH(bool, asks);
        rows->line(1, kOffice, kind, kRiyousya, month * 100 + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("21:00"), 1,
                   kind == 2 ? 121111 : 111120, 400, 0, units);
        TFormServiceJissekiFrame* f = nullptr;
        if (kind == 2) {
            f = openMobility(month);
        } else {
            TKeiyakuInfo k = contract(1);
            k.KeiyakuAmount[1] = 600;
            f = openDirect(form, month, 1, k);
        }
        QVERIFY(f);
        QCOMPARE(QString::fromLatin1(f->profile().Name), form);
        QLabel* zan = f->amountPanel(kind == 2 ? QStringLiteral("PanelIdou1AZan") : QStringLiteral("PanelSintaiZan"));
        QCOMPARE(zan->text(), left);
        QCOMPARE(lightRed(zan), over);

        fx->rec.clear();
        fx->rec.answer(MsgResult::No);
        f->close();
        drive::settle();
        const QString question = QStringLiteral("身体介護の使用量が契約料を超えています。サービス実績入力の画面を閉じますか？");
        QCOMPARE(fx->rec.texts().contains(question), asks);
        QCOMPARE(openOlderForm() != nullptr, asks);  // No keeps the form open; nothing asked closes it
    }

    // Picked days outside the contract's period: refused by the dialogs of 2006-10, 2007-04
    // and 2009-2011, taken by the 2007-10 dialog.
    void pickedDayOutsideTheContract_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("refused");
        QTest::newRow("2006-10") << 200610 << true;
        QTest::newRow("2007-04") << 200704 << true;
        QTest::newRow("2007-10") << 200710 << false;
        QTest::newRow("2011-03 (the 2007-10 form)") << 201103 << false;
    }
    void pickedDayOutsideTheContract()
    {
        QFETCH(int, month);
        QFETCH(bool, refused);
        fx->wdb.exec(QStringLiteral("UPDATE M_KEIYAKU SET END_DATE = %1").arg(month * 100 + 10));
        TFormServiceJissekiFrame* f = openMobility(month);
        QVERIFY(f);
        pickDays(f->GridCalendar1, {20});
        bool shown = false;
        whenModal([&](QWidget* w) {
            shown = qobject_cast<TFormEntKyotaku*>(w) != nullptr;
            static_cast<QDialog*>(w)->done(2);
        });
        fx->rec.clear();
        drive::click(f->BitBtnSet);
        drive::settle();
        bool told = false;
        for (const QString& t : fx->rec.texts())
            told = told || t.contains(QStringLiteral("は契約年月日の範囲外です。"));
        QCOMPARE(told, refused);
        QCOMPARE(shown, !refused);
        if (refused)
            QTest::qWait(1200);  // the unanswered dialog watch runs out before the next case
    }

    // The header's law class and region, as the register and the region table hold them.
    void headerClassAndRegion_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("houKubun");
        QTest::addColumn<QString>("shown");
        for (int month : {200610, 200704, 200710}) {
            const QByteArray m = QByteArray::number(month);
            QTest::newRow(m + " class 3") << month << 3 << QStringLiteral("精神障害");
            QTest::newRow(m + " class 4") << month << 4 << QStringLiteral("障害児");
            QTest::newRow(m + " class 1") << month << 1 << QStringLiteral("身障障害");
        }
    }
    void headerClassAndRegion()
    {
        QFETCH(int, month);
        QFETCH(int, houKubun);
        QFETCH(QString, shown);
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET HOU_KUBUN = %1").arg(houKubun));
        TFormServiceJissekiFrame* f = openMobility(month);
        QVERIFY(f);
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelHouKubun")]->text(), shown);
        // Region class 3 of the office, from M_TIIKI_KUBUN, the unit price in full width.
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelTiiki")]->text(), QStringLiteral("甲地 【１０．００】"));
    }

    // The unit price beside the region is the one the month's amounts are computed with: the
    // office's 10.36 above a home-care month, ten yen above a mobility month of any revision.
    void headerStatesTheUnitPriceOfTheMonthsAmounts_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2006-12 mobility") << QStringLiteral("H1810") << 200612 << 2 << QStringLiteral("甲地 【１０．００】");
        QTest::newRow("2008-04 mobility") << QStringLiteral("H1910") << 200804 << 2 << QStringLiteral("甲地 【１０．００】");
        QTest::newRow("2008-04 home care") << QStringLiteral("H1910") << 200804 << 1 << QStringLiteral("甲地 【１０．３６】");
        QTest::newRow("2010-10 home care") << QStringLiteral("H2210") << 201010 << 1 << QStringLiteral("甲地 【１０．３６】");
    }
    void headerStatesTheUnitPriceOfTheMonthsAmounts()
    {
        QFETCH(QString, form);
        QFETCH(int, month);
        QFETCH(int, kind);
        QFETCH(QString, shown);
        TKeiyakuInfo k = contract(kind);
        k.TiikiWariai = 1036;
        TFormServiceJissekiFrame* f = openDirect(form, month, kind, k);
        QVERIFY(f);
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelTiiki")]->text(), shown);
        if (kind == 2 && month == 200612)
            recordstest::shot(f, QStringLiteral("record_form_older_mobility_header_price"));
        f->close();
        drive::settle();
    }

    // The 2006-04 and first-revision forms name the region as M_TIIKI_KUBUN holds it (class 3
    // "甲地", not the class name of 2012-04), without a unit price; a class without a row
    // shows nothing.
    void bandFormsNameTheRegionFromTheTable_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("tiiki");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2006-04 class 3") << QStringLiteral("H1804") << 3 << QStringLiteral("甲地");
        QTest::newRow("2006-04 class 1") << QStringLiteral("H1804") << 1 << QStringLiteral("特別区");
        QTest::newRow("2006-04 no row") << QStringLiteral("H1804") << 9 << QString();
        QTest::newRow("first class 3") << QStringLiteral("First") << 3 << QStringLiteral("甲地");
        QTest::newRow("first no row") << QStringLiteral("First") << 9 << QString();
    }
    void bandFormsNameTheRegionFromTheTable()
    {
        QFETCH(QString, form);
        QFETCH(int, tiiki);
        QFETCH(QString, shown);
        TKeiyakuInfo k = contract(1);
        k.TiikiKubunId = tiiki;
        TFormServiceJissekiFrame* f = nullptr;
        if (form == QStringLiteral("First")) {
            auto* g = new nb::records_first::TFormServiceJisseki;
            QVERIFY(g->ShowJisseki(recipient(), k, QDate(2006, 3, 1)));
            f = g;
        } else {
            f = openDirect(form, 200605, 1, k);
        }
        QVERIFY(f);
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelTiiki")]->text(), shown);
        if (tiiki == 3)
            recordstest::shot(f, QStringLiteral("record_form_%1_region").arg(form));
        f->close();
        drive::settle();
    }

    // The upper-limit addition line of the forms before 2012-04 sits on the month's last line
    // and copies its date, times, length and workers; it carries its addition code only from
    // the 2009-04 rules. A stored result 0 reopens with no result chosen.
    void upperLimitAdditionLineOfTheOlderRules_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("kasanCode");
        QTest::newRow("2006-10") << QStringLiteral("H1810") << 200611 << false;
        QTest::newRow("2007-04") << QStringLiteral("H1904") << 200705 << false;
        QTest::newRow("2007-10") << QStringLiteral("H1910") << 200711 << false;
        QTest::newRow("2009-04") << QStringLiteral("H2104") << 200905 << true;
        QTest::newRow("2010-10") << QStringLiteral("H2210") << 201011 << true;
    }
    void upperLimitAdditionLineOfTheOlderRules()
    {
        QFETCH(QString, form);
        QFETCH(int, month);
        QFETCH(bool, kasanCode);
        rows->line(1, kOffice, 1, kRiyousya, month * 100 + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"));
        rows->line(2, kOffice, 1, kRiyousya, month * 100 + 28, 2, QStringLiteral("14:00"), QStringLiteral("15:30"), 1,
                   121130, 300, 0, 3);
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET SERVICE_JIKAN = '01:30' WHERE SERVICE_MEISAI_ID = 2"));
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                    "RIYOUSYA_ID, SERVICE_YMONTH, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                                    "VALUES (1, %1, 1, %2, %3, 0, NULL)")
                         .arg(kOffice)
                         .arg(kRiyousya)
                         .arg(month));
        fx->wdb.connection().defaultTransaction().commit();
        TRiyousyaInfo r = recipient();
        r.FutanJigyousyo = 1;
        TKeiyakuInfo k = contract(1);
        k.KeiyakuAmount[1] = 600;
        k.KeiyakuAmount[2] = 600;
        TFormServiceJissekiFrame* f = openDirect(form, month, 1, k, r);
        QVERIFY(f);
        QVERIFY(f->ComboBoxJogenKanri->isEnabled());
        const int chosen = f->ComboBoxJogenKanri->currentIndex();  // compared at the end
        QVERIFY(f->SaNumJogenKekka->text().isEmpty());

        fx->rec.answer(MsgResult::Yes);
        drive::click(f->btnJogenKeisan);
        const QString addition = QStringLiteral("SERVICE_CODE = 115010 AND JIGYOSYA_ID = %1 AND JIGYO_SERVICE_ID = 1").arg(kOffice);
        QCOMPARE(fx->count(addition), 1);
        QCOMPARE(fx->count(addition + QStringLiteral(" AND SERVICE_DATE = %1 AND SERVICE_NAIYO_ID = 2 AND "
                                                     "START_JIKAN = '14:00' AND END_JIKAN = '15:30' AND SERVICE_POINT = 150 "
                                                     "AND HELPER_ID1 = 42 AND SERVICE_JIKAN = '01:30'")
                                      .arg(month * 100 + 28)),
                 1);
        QCOMPARE(fx->count(addition + QStringLiteral(" AND KASAN_CODE = 115010")), kasanCode ? 1 : 0);
        QCOMPARE(fx->count(addition + QStringLiteral(" AND KASAN_CODE IS NULL")), kasanCode ? 0 : 1);
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("850"));
        recordstest::shot(f, QStringLiteral("record_form_%1_jogen_kasan").arg(form));

        // Removed again: the month's lines as before.
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->btnJogenKeisan);
        QCOMPARE(fx->count(addition), 0);
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("700"));
        QCOMPARE(chosen, -1);  // the stored 0 chose nothing
    }

    // An adjusted amount above the home-care ceiling (9,300) asks first on the 2006-10 and
    // 2007-04 forms: No keeps the totals and returns to the field, Yes takes the amount.
    void adjustedAmountAboveTheCeilingAsks_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("asks");
        QTest::newRow("2006-10") << 200610 << true;
        QTest::newRow("2007-04") << 200704 << true;
        QTest::newRow("2007-10") << 200710 << false;
    }
    void adjustedAmountAboveTheCeilingAsks()
    {
        QFETCH(int, month);
        QFETCH(bool, asks);
        rows->line(1, kOffice, 2, kRiyousya, month * 100 + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("14:00"), 1, 121111,
                   12000, 0, 10);
        TFormServiceJissekiFrame* f = openMobility(month);
        QVERIFY(f);
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("120,000"));
        const QString charged = f->PanelHutan->text();
        const QString question = QStringLiteral("上限管理後調整額は本人上減額を超えています。よろしいですか？");
        // Typed and left once (the field tells its leaving once).
        auto typeAndLeave = [f](const QString& t) {
            drive::type(f->SaNumJogenKekka, t);
            emit f->SaNumJogenKekka->editingFinished();
            drive::settle();
        };
        fx->rec.clear();
        fx->rec.answer(MsgResult::No);
        typeAndLeave(QStringLiteral("9400"));
        QCOMPARE(fx->rec.texts().contains(question), asks);
        if (asks) {
            QCOMPARE(f->PanelHutan->text(), charged);
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
            fx->rec.clear();
            fx->rec.answer(MsgResult::Yes);
            typeAndLeave(QStringLiteral("9500"));
            QVERIFY(fx->rec.texts().contains(question));
            QCOMPARE(f->PanelHutan->text(), QStringLiteral("9,500"));
        } else {
            QCOMPARE(f->PanelHutan->text(), QStringLiteral("9,400"));
        }
        // At or below the ceiling nothing is asked.
        fx->rec.clear();
        typeAndLeave(QStringLiteral("9300"));
        QVERIFY(!fx->rec.texts().contains(question));
        QCOMPARE(f->PanelHutan->text(), QStringLiteral("9,300"));
    }

    // A mobility month of 5,000 yen: an amount after management above it, typed (refused on
    // leaving the box) or stored, keeps every mobility form open with the box's message and the
    // box focused, and nothing is saved; put right, the month closes and claims what is due.
    void mobilityAmountAboveTheMonthsCostRefusesTheClose_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("typed");   // empty: the stored amount as loaded
        QTest::addColumn<int>("stored");      // the month row's amount, 0: no row
        QTest::newRow("H1810 typed") << "H1810" << 200610 << "6000" << 0;
        QTest::newRow("H1904 typed") << "H1904" << 200704 << "6000" << 0;
        QTest::newRow("H1910 stored") << "H1910" << 200710 << "" << 6000;
        QTest::newRow("H1910 in 2011 typed") << "H1910" << 201102 << "1234567" << 0;
        QTest::newRow("H2404 typed") << "H2404" << 202305 << "6000" << 0;
        QTest::newRow("H2404 stored") << "H2404" << 202305 << "" << 5001;
    }
    void mobilityAmountAboveTheMonthsCostRefusesTheClose()
    {
        QFETCH(QString, form);
        QFETCH(int, month);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        rows->line(1, kOffice, 2, kRiyousya, month * 100 + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("14:00"), 1, 121111,
                   500, 0, 10);
        const QString row = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 2 AND SERVICE_YMONTH = %1").arg(month);
        if (stored > 0)
            fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, "
                                        "SERVICE_YMONTH, SERVICE_TOTAL_YEN, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU) "
                                        "VALUES (%1, 2, %2, 1, %3, 500, 0, %4)")
                             .arg(kOffice)
                             .arg(kRiyousya)
                             .arg(month)
                             .arg(stored));
        const auto open = [] { return FormServiceJisseki_H2404 ? FormServiceJisseki_H2404 : openOlderForm(); };
        QVERIFY(recordstest::chooseOnList(list, month));
        drive::click(list->BitBtnGaisyutu);
        TFormServiceJissekiFrame* f = open();
        QVERIFY(f);
        QCOMPARE(QString::fromLatin1(f->profile().Name), form);
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("5,000"));
        const QString refusal = QStringLiteral("上限管理後調整額は総費用（5,000円）以下の金額を入力してください。");
        if (!typed.isEmpty()) {
            // Typed and left once (the field tells its leaving once).
            fx->rec.clear();
            drive::type(f->SaNumJogenKekka, typed);
            emit f->SaNumJogenKekka->editingFinished();
            drive::settle();
            QCOMPARE(fx->rec.texts(), QStringList{refusal});  // refused on leaving the box
        }
        const QString amount = f->SaNumJogenKekka->text();
        QVERIFY(!amount.isEmpty());
        fx->rec.clear();
        f->close();
        drive::settle();
        QVERIFY(open() == f);  // still open
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.texts(), QStringList{refusal});
        QCOMPARE(fx->rec.last().kind, nb::win::MsgKind::Error);
        QCOMPARE(f->SaNumJogenKekka->text(), amount);
        QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*)") + row).toInt(), stored > 0 ? 1 : 0);
        if (stored > 0)
            QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toInt(), stored);
        if (form == QLatin1String("H2404") && stored == 0)
            shot(f, QStringLiteral("record_form_mobility_amount_above_cost"));
        // Put right, the month closes and claims the cost less the amount.
        drive::enter(f->SaNumJogenKekka, QStringLiteral("500"));
        fx->rec.clear();
        f->close();
        drive::settle();
        QVERIFY2(!open(), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_RIYOUSYA_HUTAN") + row).toInt(), 500);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SIENHI_SEIKYU_YEN") + row).toInt(), 4500);
    }

    // A month row that cannot be written keeps the form open after its message, on every
    // revision of the frame; the next close writes it.
    void failedMonthSaveKeepsTheFormOpen_data()
    {
        QTest::addColumn<int>("month");
        QTest::newRow("2006-05 (2006-04 form)") << 200605;
        QTest::newRow("2006-10") << 200610;
        QTest::newRow("2007-10") << 200710;
    }
    void failedMonthSaveKeepsTheFormOpen()
    {
        QFETCH(int, month);
        rows->line(1, kOffice, 2, kRiyousya, month * 100 + 5, month < 200610 ? 3 : 1, QStringLiteral(" 9:00"),
                   QStringLiteral("10:00"), 1, 121111, 400, 0, 2);
        TFormServiceJissekiFrame* f = nullptr;
        if (month < 200610) {
            // The 2006-04 form is reached by paging back from 2006-10.
            QVERIFY(recordstest::chooseOnList(list, 200610));
            while (list->ShownMonth() > month)
                drive::click(list->BitBtnMonthDown);
            drive::click(list->BitBtnGaisyutu);
            f = openOlderForm();
        } else {
            f = openMobility(month);
        }
        QVERIFY(f);
        // The month row cannot be written while the trigger refuses it.
        fx->wdb.exec(QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused'"));
        fx->wdb.exec(QStringLiteral("CREATE TRIGGER T_TEST_NO_TOTAL FOR R_SERVICE_TOTAL BEFORE INSERT OR UPDATE AS "
                                    "BEGIN EXCEPTION E_TEST_REFUSED; END"));
        fx->rec.clear();
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        f->close();
        drive::settle();
        QVERIFY(openOlderForm() == f);
        QVERIFY(f->isVisible());
        QVERIFY(!fx->rec.texts().isEmpty());
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL")).toInt(), 0);
        fx->wdb.exec(QStringLiteral("DROP TRIGGER T_TEST_NO_TOTAL"));
        f->close();
        drive::settle();
        QVERIFY(!openOlderForm());
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = %1").arg(month)).toInt(),
                 1);
    }

    // The pages of the kinds no menu path reaches: their sheet, titles, amounts in whole days
    // counted against nothing, and their own entry dialog.
    void otherKindsPages_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");   // empty: the caption stays
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("prefix");  // the first row's panels; empty: none filled
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("shot");
        const QString day = QStringLiteral("デイサービス計画・実績入力"), shortStay = QStringLiteral("短期入所サービス計画・実績入力");
        auto m = [](int month) { return QStringLiteral("（%1年%2月分）").arg(month / 100).arg(month % 100); };
        QTest::newRow("2006-04 short stay") << QStringLiteral("H1804") << 200605 << 3 << shortStay + m(200605)
                                            << QStringLiteral("TabSheetShort") << QStringLiteral("Short")
                                            << QStringLiteral("TFormEntTanki") << QStringLiteral("record_form_h1804_short_stay");
        QTest::newRow("2006-04 community living") << QStringLiteral("H1804") << 200605 << 4 << QString()
                                                  << QStringLiteral("TabSheetHomon") << QString()
                                                  << QStringLiteral("TFormEntSeikatu")
                                                  << QStringLiteral("record_form_h1804_community_living");
        for (const char* name : {"H1910", "H2104", "H2110", "H2210"}) {
            const QString form = QString::fromLatin1(name);
            const int month = form == QStringLiteral("H1910") ? 200710 : form == QStringLiteral("H2104") ? 200905
                            : form == QStringLiteral("H2110") ? 200911 : 201011;
            QTest::newRow(QByteArray(name) + " day service")
                << form << month << 3 << day + m(month) << QStringLiteral("TabSheetDay") << QStringLiteral("Day")
                << QStringLiteral("TFormEntDay")
                << (form == QStringLiteral("H1910") ? QStringLiteral("record_form_h1910_day_service") : QString());
            QTest::newRow(QByteArray(name) + " short stay")
                << form << month << 4 << shortStay + m(month) << QStringLiteral("TabSheetShort") << QStringLiteral("Short")
                << QStringLiteral("TFormEntTanki") << QString();
            QTest::newRow(QByteArray(name) + " community living")
                << form << month << 5 << QString() << QStringLiteral("TabSheetHomon") << QString()
                << QStringLiteral("TFormEntSeikatu") << QString();
        }
    }
    void otherKindsPages()
    {
        QFETCH(QString, form);
        QFETCH(int, month);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        QFETCH(QString, prefix);
        QFETCH(QString, dialog);
        QFETCH(QString, shot);
        const bool band = form == QStringLiteral("H1804");
        // The 2006-04 form takes the contract's kind and, handed service kind 2 as the record
        // list does, lists the outing contents 3 and 4; the others the kind handed in.
        rows->line(1, kOffice, kind, kRiyousya, month * 100 + 4, band ? 3 : 1, QStringLiteral(" 9:00"),
                   QStringLiteral("15:00"), 1, 311111, 700, 0, 12);
        rows->line(2, kOffice, kind, kRiyousya, month * 100 + 11, band ? 4 : 2, QStringLiteral(" 8:30"),
                   QStringLiteral(" 9:00"), 1, 311112, 50, 0, 1);
        TKeiyakuInfo k = contract(kind);
        k.KeiyakuAmount[1] = 7;
        k.SupplyAmount[1] = 8;
        k.KeiyakuAmount[2] = 4;
        TFormServiceJissekiFrame* f = openDirect(form, month, band ? 2 : kind, k);
        QVERIFY2(f, qPrintable(fx->rec.texts().join(QLatin1Char('|'))));
        QCOMPARE(QString::fromLatin1(f->profile().Name), form);
        if (!title.isEmpty())
            QCOMPARE(f->windowTitle(), title);
        else
            QCOMPARE(f->windowTitle(), QStringLiteral("サービス実績入力"));
        QCOMPARE(f->PageControlKeiyaku->currentWidget()->objectName(), sheet);
        if (!prefix.isEmpty()) {
            QCOMPARE(f->amountPanel(QStringLiteral("Panel") + prefix + QStringLiteral("Kettei"))->text(), QStringLiteral("8"));
            QCOMPARE(f->amountPanel(QStringLiteral("Panel") + prefix + QStringLiteral("Keiyaku"))->text(), QStringLiteral("7"));
            // Nothing is counted against the contract: 7 days stay 7 whatever the month holds.
            QCOMPARE(f->amountPanel(QStringLiteral("Panel") + prefix + QStringLiteral("Zan"))->text(), QStringLiteral("7"));
        }
        // The list shows the content of these kinds as it stands (the 2006-04 form its code).
        if (!band)
            QCOMPARE(f->GridList->displayText(0, nb::records::VcCode), QStringLiteral("1"));
        // The units are summed; no cost is priced for these kinds.
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("750"));
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("0"));
        if (!shot.isEmpty()) {
            f->resize(f->size());
            recordstest::shot(f, shot);
        }

        // New and edited visits go to the kind's own dialog.
        QStringList opened;
        auto closeIt = [&](QWidget* w) {
            opened << QString::fromLatin1(w->metaObject()->className());
            static_cast<QDialog*>(w)->done(2);
        };
        pickDays(f->GridCalendar1, {6});
        whenModal(closeIt, 1000);
        drive::click(f->BitBtnSet);
        drive::settle();
        f->GridList->setCurrentDataRow(0);
        whenModal(closeIt, 1000);
        emit f->GridList->rowDoubleClicked(0);
        drive::settle();
        QCOMPARE(opened, (QStringList{dialog, dialog}));

        fx->rec.setFallbackAnswer(MsgResult::Yes);
        f->close();
        drive::settle();
        QVERIFY(!openOlderForm());
        const QString w = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = %1 AND SERVICE_YMONTH = %2").arg(kind).arg(month);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN") + w).toInt(), 750);
    }

    // The 2007-10 subsidy panel: its caption and the recipient's subsidy ceiling.
    void subsidyPanelShowsTheCeiling()
    {
        TKeiyakuInfo k = contract(1);
        k.KeiyakuAmount[1] = 600;
        TRiyousyaInfo r = recipient();
        r.FutanJosei = 1;
        r.FutanJoseiGaku = 4600;
        TFormServiceJissekiFrame* f = openDirect(QStringLiteral("H1910"), 200711, 1, k, r);
        QVERIFY(f);
        QVERIFY(f->PanelJosei);
        QVERIFY(f->PanelJosei->findChild<QLabel*>(QStringLiteral("Panel11")));
        QCOMPARE(f->PanelJosei->findChild<QLabel*>(QStringLiteral("Panel11"))->text(), QStringLiteral("自治体助成"));
        QVERIFY(f->PanelJoseiJougenGaku);
        QCOMPARE(f->PanelJoseiJougenGaku->text(), QStringLiteral("4,600"));
        QVERIFY(f->SaNumJoseiSeikyuGaku->isEnabled());
        recordstest::shot(f, QStringLiteral("record_form_h1910_subsidy"));
        f->close();
        drive::settle();

        // Without the subsidy the ceiling stays empty.
        r.FutanJosei = 0;
        f = openDirect(QStringLiteral("H1910"), 200711, 1, k, r);
        QVERIFY(f);
        QVERIFY(f->PanelJoseiJougenGaku->text().isEmpty());
        QVERIFY(!f->SaNumJoseiSeikyuGaku->isEnabled());
    }

    // The 2009-2011 forms open their own visit dialog for a mobility contract as for home care.
    void eraFormsOpenTheirOwnDialogForMobility_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("H2104") << QStringLiteral("H2104") << QStringLiteral("H2104");
        QTest::newRow("H2110") << QStringLiteral("H2110") << QStringLiteral("H2110");
        QTest::newRow("H2210") << QStringLiteral("H2210") << QStringLiteral("H2210");
        QTest::newRow("H1910") << QStringLiteral("H1910") << QStringLiteral("H1910");
    }
    void eraFormsOpenTheirOwnDialogForMobility()
    {
        QFETCH(QString, form);
        QFETCH(QString, dialog);
        const nb::records::TRecordFormProfile& p = form == QStringLiteral("H2104")   ? nb::records::RecordFormProfileH2104()
                                                   : form == QStringLiteral("H2110") ? nb::records::RecordFormProfileH2110()
                                                   : form == QStringLiteral("H2210") ? nb::records::RecordFormProfileH2210()
                                                                                     : nb::records::RecordFormProfileH1910();
        for (int kind : {1, 2})
            QCOMPARE(QString::fromLatin1(p.Dialog(kind, p.FirstYMonth).Name), dialog);
    }
};

QTEST_MAIN(TestRecordFormOlder)
#include "tst_record_form_older.moc"
