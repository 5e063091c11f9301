// The 2006-10 and 2007-04 record forms on a working database: opened from the record list for
// mobility (the two mobility contents, the reduction panel of 2006-10 only, the cap-reached day
// set and released with the stored lines' burdens rewritten, a new visit through each form's
// visit-entry dialog, the record days of this office and kind, the month row on closing) and
// opened directly for home care (the 2006-10 content names, the social-welfare reduction) and
// for day service, short stay and community living (their sheets in whole days, the sums only,
// their own entry dialogs).
#include "Form_Ent_Day.h"
#include "Form_Ent_Kyotaku.h"
#include "Form_Ent_Kyotaku_H1810.h"
#include "Form_Ent_Kyotaku_H1904.h"
#include "Form_ServiceJissekiGendo_H1810.h"
#include "Form_ServiceJissekiGendo_H1904.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H1810.h"
#include "Form_ServiceJisseki_H1904.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecordList.h"
#include "RecordsFixture.h"
#include "claims/UnitSeikyuReader.h"
#include "records/UnitJissekiMonth.h"
#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "tests/main/units/records/JissekiRows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace recordstest;
using namespace nb::test;
using nb::win::MsgResult;

namespace {

constexpr int kOtherOffice = 4;

} // namespace

class TestRecordForm2006 : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;
    QPointer<TFormServiceJissekiList> list;

    void openMobility(int month)
    {
        QVERIFY(recordstest::chooseOnList(list, month));
        drive::click(list->BitBtnGaisyutu);
    }
    void money(int id, int yen, int burden, int transfer)
    {
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET SERVICE_YEN = %2, HONNIN_HUTAN = %3, KYUFU_IKOUGAKU = %4 "
                                    "WHERE SERVICE_MEISAI_ID = %1")
                         .arg(id)
                         .arg(yen)
                         .arg(burden)
                         .arg(transfer));
    }
    std::pair<int, int> stored(int id)
    {
        return {fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt(),
                fx->scalar(QStringLiteral("SELECT KYUFU_IKOUGAKU FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt()};
    }

private slots:
    void init()
    {
        recordstest::endModalWaits();  // a wait left by the test before ends here
        fx = std::make_unique<Fixture>();
        rows = std::make_unique<jissekirows::Rows>(jissekirows::Rows{fx->wdb});
        RegisterRecordForms();
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000, 0, 0, 2);
        rows->sichoson(131016, QStringLiteral("千代田区"));
        rows->riyousya(kRiyousya, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 1, 20060401, 20261231, 20060401,
                       20261231, 9300, 0, 9300);
        rows->keiyaku(kRiyousya, 1, 2, 1, kOffice, 600, 20060401);
        rows->keiyaku(kRiyousya, 1, 2, 2, kOffice, 600, 20060401);
        rows->office(kOtherOffice, QStringLiteral("1310000004"), QStringLiteral("他事業所"), 1000, 0, 0, 2);
    }
    void cleanup()
    {
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        if (FormServiceJisseki_H1810)
            FormServiceJisseki_H1810->close();
        if (FormServiceJisseki_H1904)
            FormServiceJisseki_H1904->close();
        delete list.data();
        drive::settle();
        rows.reset();
        fx.reset();
    }

    void capDaySetAndReleasedRewriteTheLinesAndCloseSaves()
    {
        rows->line(1, kOffice, 2, kRiyousya, 20061005, 1, QStringLiteral(" 9:00"), QStringLiteral("11:00"), 1, 121111, 600);
        rows->line(2, kOffice, 2, kRiyousya, 20061023, 2, QStringLiteral(" 9:30"), QStringLiteral("10:30"), 1, 121211, 300);
        money(1, 6000, 6000, 0);
        money(2, 3000, 3000, 0);
        openMobility(200610);
        TFormServiceJisseki_H1810* f = FormServiceJisseki_H1810;
        QVERIFY(f);
        QVERIFY(!FormServiceJisseki_H2404);
        QVERIFY(f->amountPanel(QStringLiteral("PanelIdou1AZan")));
        QVERIFY(f->amountPanel(QStringLiteral("PanelIdou1CZan")));
        QVERIFY(!f->amountPanel(QStringLiteral("PanelIdou1BZan")));
        QVERIFY(f->PanelSyafukuGen);
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("900"));
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("9,000"));
        QCOMPARE(f->PanelIdouHutan->text(), QStringLiteral("9,000"));
        shot(f, QStringLiteral("record_form_2006_mobility"));

        // The 23rd at 9:30: that visit's burden is 0 in the database.
        f->GridList->setCurrentDataRow(1);
        whenModal([](QWidget* w) {
            auto* d = qobject_cast<TFormServiceJissekiGendo_H1810*>(w);
            QVERIFY(d);
            drive::click(d->BitBtnSet);
        });
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        drive::click(f->BitBtnHonninJogen);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN_OVER_YOBI FROM R_SERVICE_OVER")).toInt(), 930);
        QCOMPARE(stored(2), std::make_pair(0, 3000));
        QCOMPARE(stored(1), std::make_pair(6000, 0));
        QCOMPARE(f->PanelIdouHutan->text(), QStringLiteral("6,000"));

        // Released: split again against the ceiling of 9,300 (6,000 before it).
        whenModal([](QWidget* w) {
            auto* d = qobject_cast<TFormServiceJissekiGendo_H1810*>(w);
            QVERIFY(d && d->BitBtnRelease->isEnabled());
            drive::click(d->BitBtnRelease);
        });
        drive::click(f->BitBtnHonninJogen);
        QCOMPARE(f->HonninHutanOver(), 0);
        QCOMPARE(stored(2), std::make_pair(3000, 0));

        // Closing saves the month row with an empty adjusted amount as 0.
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H1810);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 2")).toInt(), 900);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 2")).toInt(), 0);
        QVERIFY(!fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 2")).isNull());
    }

    void newVisitThroughTheDialogAndTheRecordDaysOfThisOfficeAndKind_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("2006-10") << 200610 << QStringLiteral("H1810");
        QTest::newRow("2007-04") << 200704 << QStringLiteral("H1904");
    }
    void newVisitThroughTheDialogAndTheRecordDaysOfThisOfficeAndKind()
    {
        QFETCH(int, month);
        QFETCH(QString, dialog);
        const int date = month * 100;
        rows->line(1, kOffice, 2, kRiyousya, date + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("11:00"), 1, 121111, 600);
        // Another office's mobility visit and this office's home-care visit are not its days.
        rows->line(2, kOtherOffice, 2, kRiyousya, date + 9, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 121111, 77);
        rows->line(3, kOffice, 1, kRiyousya, date + 10, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 88);
        openMobility(month);
        TFormServiceJissekiFrame* f = month == 200610 ? static_cast<TFormServiceJissekiFrame*>(FormServiceJisseki_H1810)
                                                      : static_cast<TFormServiceJissekiFrame*>(FormServiceJisseki_H1904);
        QVERIFY(f);
        QCOMPARE(f->RecordDays, QStringList{QStringLiteral("5")});
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("600"));

        // Pick the 15th on the calendar and add a visit through the form's own dialog.
        pickDays(f->GridCalendar1, {15});
        QString opened;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            if (!d)
                return;
            opened = QString::fromLatin1(d->profile().Name);
            QCOMPARE(d->PanelKeikakuJissi->text(), QStringLiteral("実績　追加"));
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::choose(d->ComboBoxHelper1, 1);
            drive::enter(d->EditStart, QStringLiteral("10:00"));
            drive::enter(d->EditEnd, QStringLiteral("11:00"));
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        QCOMPARE(opened, dialog);
        QVERIFY2(fx->count(QStringLiteral("JIGYOSYA_ID = 3 AND JIGYO_SERVICE_ID = 2 AND SERVICE_DATE = %1").arg(date + 15)) > 0,
                 qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        QCOMPARE(f->RecordDays, (QStringList{QStringLiteral("5"), QStringLiteral("15")}));
        const int units = f->Totals.ServiceTotal;
        QVERIFY(units > 600);
        QCOMPARE(f->PanelSienTotal->text(), QLocale(QLocale::English).toString(units * 10));

        // Closing stores this office's row: two record days, the units, 10 yen a unit.
        f->close();
        drive::settle();
        const QString w = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND JIGYO_SERVICE_ID = 2 AND SERVICE_YMONTH = %1")
                              .arg(month);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JISSEKI_USED_SU") + w).toInt(), 2);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN") + w).toInt(), units);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SIENHI_TOTAL_YEN") + w).toInt(), units * 10);
        QVERIFY(fx->scalar(QStringLiteral("SELECT JOSEI_SEIKYU") + w).isNull());  // no subsidy columns written
    }

    void homeCareOpenedDirectly()
    {
        rows->line(1, kOffice, 1, kRiyousya, 20061105, 3, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 4000);
        rows->line(2, kOffice, 1, kRiyousya, 20061106, 4, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 6000);
        TRiyousyaInfo r;
        r.RiyousyaId = kRiyousya;
        r.HistoryNo = 1;
        r.RiyousyaName = QStringLiteral("佐藤　一郎");
        r.HonninGendoYen = 9300;
        r.SyafukuKeigen = 2;
        r.KaisouId = 2;  // burden class 2: monthly cap 15,000
        TKeiyakuInfo k;
        k.JigyosyaId = kOffice;
        k.JigyosyaName = QStringLiteral("さくら介護");
        k.TiikiWariai = 1000;
        k.KeiyakuAmount[3] = 6000;
        k.KeiyakuAmount[4] = 6000;
        auto* f = new TFormServiceJisseki_H1810;
        QVERIFY(f->ShowJisseki(r, k, 1, QDate(2006, 11, 1)));
        QCOMPARE(f->windowTitle(), QStringLiteral("居宅サービス計画・実績入力（2006年11月分）"));
        QCOMPARE(f->GridList->displayText(0, nb::records::VcCode), QStringLiteral("通院介護（身体伴う）"));
        QCOMPARE(f->GridList->displayText(1, nb::records::VcCode), QStringLiteral("通院介護"));
        // 10,000 units at 10 yen: share 10,000 charged at the ceiling 9,300; the reduction
        // 10,000 - 7,500 comes off the claim: 100,000 - 9,300 - 2,500.
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("100,000"));
        QCOMPARE(f->PanelHutan->text(), QStringLiteral("9,300"));
        QVERIFY(f->PanelSyafukuGen);
        QCOMPARE(f->PanelSyafukuGen->text(), QStringLiteral("2,500"));
        QCOMPARE(f->PanelSienSeikyu->text(), QStringLiteral("88,200"));
        // The list's columns stay inside its width (the remarks column ends before its edge).
        f->show();
        drive::settle();
        int shown = 0;
        for (int c = 0; c < f->GridList->columnCount(); ++c)
            shown += f->GridList->isColumnHidden(c) ? 0 : f->GridList->columnWidth(c);
        QVERIFY2(shown <= f->GridList->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(shown).arg(f->GridList->viewport()->width())));
        shot(f, QStringLiteral("record_form_2006_home_care"));
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H1810);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SIENHI_SEIKYU_YEN FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 1")).toInt(),
                 88200);
    }

    // A managed recipient's 2006-11 home-care month (cost 11,500): result 3 chosen, the box
    // left empty, then the upper-limit addition set. The month row stores no amount (NULL,
    // never the 0 a close would take), charges nothing from another amount, and opens again
    // with an empty box that its close refuses; a result that needs no amount keeps its 0.
    void emptyAmountUnderAManagedResultIsStoredAsNone()
    {
        rows->line(1, kOffice, 1, kRiyousya, 20061105, 3, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1150);
        TRiyousyaInfo r;
        r.RiyousyaId = kRiyousya;
        r.HistoryNo = 1;
        r.RiyousyaName = QStringLiteral("佐藤　一郎");
        r.HonninGendoYen = 9300;
        r.FutanJigyousyo = kOtherOffice;
        TKeiyakuInfo k;
        k.JigyosyaId = kOffice;
        k.JigyosyaName = QStringLiteral("さくら介護");
        k.TiikiWariai = 1000;
        k.KeiyakuAmount[3] = 6000;
        const auto open = [&] {
            auto* f = new TFormServiceJisseki_H1810;
            return f->ShowJisseki(r, k, 1, QDate(2006, 11, 1)) ? f : nullptr;
        };
        auto other = fx->wdb.openAnother();
        const auto stored = [&](const char* column) {
            nb::db::Query q(*other);
            q.setSql(QStringLiteral("SELECT %1 FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 1 AND SERVICE_YMONTH = 200611")
                         .arg(QString::fromLatin1(column)));
            q.open();
            const QVariant v = q.eof() || q.field(0).isNull() ? QVariant() : QVariant(q.field(0).asInteger());
            q.close();
            other->defaultTransaction().commit();
            return v;
        };
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        TFormServiceJisseki_H1810* f = open();
        QVERIFY(f);
        QVERIFY(f->ComboBoxJogenKanri->isEnabled());
        drive::choose(f->ComboBoxJogenKanri, 3);
        QVERIFY(f->SaNumJogenKekka->text().isEmpty());
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->btnJogenKeisan);
        QCOMPARE(stored("JOGEN_KANRI_KEKKA").toInt(), 3);
        QVERIFY(!stored("JOGEN_KANRI_GAKU").isValid());
        QCOMPARE(stored("HONNIN_RIYOUSYA_HUTAN").toInt(), 0);
        const int cost = stored("SIENHI_TOTAL_YEN").toInt();
        QCOMPARE(stored("SIENHI_SEIKYU_YEN").toInt(), cost);
        // Refused on closing, for want of the amount.
        fx->rec.clear();
        f->close();
        drive::settle();
        QVERIFY(f->isVisible());
        QCOMPARE(fx->rec.texts(), QStringList{QStringLiteral("上限管理後調整額を入力して下さい。")});
        // Opened again (the form dropped as a kill drops it), the box is empty, not 「0」.
        delete f;
        drive::settle();
        fx->rec.clear();
        f = open();
        QVERIFY(f);
        QCOMPARE(f->ComboBoxJogenKanri->currentIndex(), 3);
        QVERIFY(f->SaNumJogenKekka->text().isEmpty());
        drive::enter(f->SaNumJogenKekka, QStringLiteral("1150"));
        QCOMPARE(stored("JOGEN_KANRI_GAKU").toInt(), 1150);
        QCOMPARE(stored("HONNIN_RIYOUSYA_HUTAN").toInt(), 1150);
        // Result 0 needs no amount: its empty box is stored as 0, as every such row of the page.
        drive::enter(f->SaNumJogenKekka, QString());
        drive::choose(f->ComboBoxJogenKanri, 0);
        QCOMPARE(stored("JOGEN_KANRI_KEKKA").toInt(), 0);
        QVERIFY(stored("JOGEN_KANRI_GAKU").isValid());
        QCOMPARE(stored("JOGEN_KANRI_GAKU").toInt(), 0);
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H1810);
    }

    // A home-care month of two visits under result 3 without an amount, stored while the
    // recipient had a managing office; the office then taken off his history row. The form
    // shows the stored result in its enabled box; a visit deleted, then the result chosen
    // again: the month row read through another connection keeps no amount (NULL, never the
    // 0 the runs would take as one), charges nothing from another amount, and the claim runs
    // leave the recipient out as they leave out every result 1..3 without its amount.
    void strayResultWithoutAnAmountIsStoredAsNone_data()
    {
        QTest::addColumn<int>("month");
        QTest::newRow("2006-10 page") << 200611;
        QTest::newRow("2007-04 page") << 200705;
    }
    void strayResultWithoutAnAmountIsStoredAsNone()
    {
        QFETCH(int, month);
        rows->line(1, kOffice, 1, kRiyousya, month * 100 + 5, 3, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1150);
        rows->line(2, kOffice, 1, kRiyousya, month * 100 + 12, 3, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1150);
        TRiyousyaInfo r;
        r.RiyousyaId = kRiyousya;
        r.HistoryNo = 1;
        r.RiyousyaName = QStringLiteral("佐藤　一郎");
        r.HonninGendoYen = 9300;
        r.FutanJigyousyo = kOtherOffice;
        TKeiyakuInfo k;
        k.JigyosyaId = kOffice;
        k.JigyosyaName = QStringLiteral("さくら介護");
        k.TiikiWariai = 1000;
        k.KeiyakuAmount[3] = 6000;
        const auto open = [&]() -> TFormServiceJissekiFrame* {
            TFormServiceJissekiFrame* f = nullptr;
            if (month < 200704)
                f = new TFormServiceJisseki_H1810;
            else
                f = new TFormServiceJisseki_H1904;
            return f->ShowJisseki(r, k, 1, QDate(month / 100, month % 100, 1)) ? f : nullptr;
        };
        auto other = fx->wdb.openAnother();
        const auto rowHolds = [&](int step) {
            const QString at = QStringLiteral("step %1").arg(step);
            nb::db::Query q(*other);
            q.setSql(QStringLiteral("SELECT JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU, HONNIN_RIYOUSYA_HUTAN, SIENHI_SEIKYU_YEN, "
                                    "SIENHI_TOTAL_YEN, RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU FROM R_SERVICE_TOTAL "
                                    "WHERE JIGYO_SERVICE_ID = 1 AND SERVICE_YMONTH = %1")
                         .arg(month));
            q.open();
            QVERIFY2(!q.eof(), qPrintable(at));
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
            QCOMPARE(row.JogenKanriKekka, 3);
            QVERIFY2(!row.JogenKanriGaku, qPrintable(at + QStringLiteral(": ") + QString::number(row.JogenKanriGaku.value_or(-1))));
            QCOMPARE(row.HonninRiyousyaHutan, 0);
            QCOMPARE(claim, row.SienhiTotalYen.value_or(0));
            QCOMPARE(nb::records::MonthRowLeaveOutReason(row), QStringLiteral("上限管理後調整額が空です。"));
            QVERIFY2(nb::claims::ReadMonthRowLeftOut(*other, month).count(kRiyousya), qPrintable(at));
        };
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        TFormServiceJissekiFrame* f = open();
        QVERIFY(f);
        drive::choose(f->ComboBoxJogenKanri, 3);
        rowHolds(0);
        delete f;
        drive::settle();

        // The managing office taken off the history row: the stored result in an enabled box.
        r.FutanJigyousyo = 0;
        f = open();
        QVERIFY(f);
        QCOMPARE(f->ComboBoxJogenKanri->currentIndex(), 3);
        QVERIFY(f->ComboBoxJogenKanri->isEnabled());
        QVERIFY(f->SaNumJogenKekka->text().isEmpty());
        int second = -1;
        for (int i = 0; i < int(f->VisitRows.size()); ++i)
            if (f->VisitRows[std::size_t(i)].Date == month * 100 + 12)
                second = i;
        QVERIFY(second >= 0);
        f->GridList->setCurrentDataRow(second);
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->BitBtnDel);
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("11,500"));
        rowHolds(1);
        drive::choose(f->ComboBoxJogenKanri, 3);
        rowHolds(2);
        delete f;
        drive::settle();
    }

    void dayShortStayAndCommunityLiving_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");   // empty: the design caption stays
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("keiyakuTitle");
        QTest::addColumn<QString>("gokei");
        QTest::addColumn<QString>("prefix");  // the first row's panels; empty: none filled
        QTest::addColumn<QString>("dialog");
        const QString day = QStringLiteral("デイサービス"), shortStay = QStringLiteral("短期入所サービス");
        for (int month : {200611, 200705}) {
            const QString m = QStringLiteral("（%1年%2月分）").arg(month / 100).arg(month % 100);
            const QByteArray form = month == 200611 ? "2006-10 " : "2007-04 ";
            QTest::newRow(form + "day service")
                << month << 3 << day + QStringLiteral("計画・実績入力") + m << QStringLiteral("TabSheetDay")
                << day + QStringLiteral("　契約量") << day + QStringLiteral("（実績）当月合計") << QStringLiteral("Day")
                << QStringLiteral("TFormEntDay");
            QTest::newRow(form + "short stay")
                << month << 4 << shortStay + QStringLiteral("計画・実績入力") + m << QStringLiteral("TabSheetShort")
                << shortStay + QStringLiteral("　契約量") << shortStay + QStringLiteral("（実績）当月合計")
                << QStringLiteral("Short") << QStringLiteral("TFormEntTanki");
            QTest::newRow(form + "community living")
                << month << 5 << QString() << QStringLiteral("TabSheetHomon") << QString() << QString() << QString()
                << QStringLiteral("TFormEntSeikatu");
        }
    }
    void dayShortStayAndCommunityLiving()
    {
        QFETCH(int, month);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        QFETCH(QString, keiyakuTitle);
        QFETCH(QString, gokei);
        QFETCH(QString, prefix);
        QFETCH(QString, dialog);
        const int date = month * 100;
        // Contents 1 and 2 are listed; content 3 and another office's line are not, though
        // content 3 counts in the units.
        rows->line(1, kOffice, kind, kRiyousya, date + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("15:00"), 1, 0, 500, 0, 24);
        rows->line(2, kOffice, kind, kRiyousya, date + 12, 2, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 0, 100, 0, 4);
        rows->line(3, kOffice, kind, kRiyousya, date + 19, 3, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 0, 50);
        rows->line(4, kOtherOffice, kind, kRiyousya, date + 20, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 0, 77);
        // A stored cap-reached day is not read; another office's month row stays as it is.
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, HONNIN_HUTAN_OVER, "
                                    "HONNIN_HUTAN_OVER_YOBI) VALUES (%1, %2, 23, 930)").arg(month).arg(kRiyousya));
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_YMONTH, "
                                    "SERVICE_TOTAL_YEN) VALUES (%1, %2, %3, %4, 77)")
                         .arg(kOtherOffice).arg(kind).arg(kRiyousya).arg(month));
        TRiyousyaInfo r;
        r.RiyousyaId = kRiyousya;
        r.HistoryNo = 1;
        r.RiyousyaName = QStringLiteral("佐藤　一郎");
        r.GaisyutuJyukyusyaNo = QStringLiteral("2222222222");
        r.JyukyusyaNo = QStringLiteral("1111111111");
        r.HonninGendoYen = 9300;
        TKeiyakuInfo k;
        k.JigyosyaId = kOffice;
        k.JigyosyaName = QStringLiteral("さくら介護");
        k.JigyoServiceNaiyouId = kind;
        k.TiikiWariai = 1000;
        k.SupplyAmount[1] = 10;
        k.KeiyakuAmount[1] = 12;
        TFormServiceJissekiFrame* f = month == 200611 ? static_cast<TFormServiceJissekiFrame*>(new TFormServiceJisseki_H1810)
                                                      : static_cast<TFormServiceJissekiFrame*>(new TFormServiceJisseki_H1904);
        QVERIFY(f->ShowJisseki(r, k, kind, QDate(month / 100, month % 100, 1)));
        QPointer<TFormServiceJissekiFrame> alive(f);
        QCOMPARE(f->windowTitle(), title.isEmpty() ? QStringLiteral("サービス実績入力") : title);
        QCOMPARE(f->PageControlKeiyaku->currentWidget()->objectName(), sheet);
        QCOMPARE(f->PanelKeiyakuTitle->text(), keiyakuTitle);
        QCOMPARE(f->PanelGokei->text(), gokei);
        QCOMPARE(f->HeaderPanels[QStringLiteral("PanelJukyusyaNo")]->text(), QStringLiteral("2222222222"));
        // Whole days, whatever the month's lines: decided 10, contracted 12, remaining 12.
        if (!prefix.isEmpty()) {
            const auto panel = [&](const QString& name) { return f->amountPanel(QStringLiteral("Panel") + name)->text(); };
            QCOMPARE(panel(prefix + QStringLiteral("Kettei")), QStringLiteral("10"));
            QCOMPARE(panel(prefix + QStringLiteral("Keiyaku")), QStringLiteral("12"));
            QCOMPARE(panel(prefix + QStringLiteral("Zan")), QStringLiteral("12"));
            const QString second = prefix == QStringLiteral("Day") ? QStringLiteral("DaySyokuji") : QStringLiteral("ShortSougei");
            QCOMPARE(panel(second + QStringLiteral("Keiyaku")), QStringLiteral("-----"));
            QCOMPARE(panel(second + QStringLiteral("Zan")), QStringLiteral("-----"));
        } else {
            for (const QString& name : {QStringLiteral("DayZan"), QStringLiteral("ShortZan")})
                QCOMPARE(f->amountPanel(QStringLiteral("Panel") + name)->text(), QString());
        }
        // The cap panel shows, without the stored day or a ceiling.
        QVERIFY(f->PanelJougen->isVisibleTo(f));
        QCOMPARE(f->HonninHutanOver(), 0);
        QCOMPARE(f->PanelHonninJogen->text(), QString());
        // Calendar and list: contents 1 and 2 of this office, named as the mobility services.
        QCOMPARE(f->RecordDays, (QStringList{QStringLiteral("5"), QStringLiteral("12")}));
        QCOMPARE(f->GridList->dataRowCount(), 2);
        QCOMPARE(f->GridList->displayText(0, nb::records::VcCode), QStringLiteral("移動個別支援ⅠＡ"));
        QCOMPARE(f->GridList->displayText(1, nb::records::VcCode), QStringLiteral("移動個別支援ⅠＣ"));
        // The sums only: no cost, charge or claim.
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("650"));
        for (QLabel* l : {f->PanelSienTotal, f->PanelHonninHutan, f->PanelHutan, f->PanelSienSeikyu})
            QCOMPARE(l->text(), QStringLiteral("0"));
        shot(f, QStringLiteral("record_form_%1_kind%2").arg(month / 100).arg(kind));

        // A double click on a line opens the kind's dialog, never opened before, with the day.
        QVERIFY(!FormEntDay && !FormEntTanki && !FormEntSeikatu);
        QString opened;
        const auto closeDialog = [&opened](QWidget* w) {
            opened = QString::fromLatin1(w->metaObject()->className());
            static_cast<QDialog*>(w)->done(2);
        };
        whenModal(closeDialog);
        f->GridList->setCurrentDataRow(1);
        emit f->GridList->rowDoubleClicked(1);
        QCOMPARE(opened, dialog);
        drive::settle();

        // A new visit opens it too; nothing is written and the picked day stays.
        pickDays(f->GridCalendar1, {15});
        opened.clear();
        whenModal(closeDialog);
        drive::click(f->BitBtnSet);
        QCOMPARE(opened, dialog);
        QCOMPARE(f->SelectedDays(), QStringList{QStringLiteral("15")});
        QCOMPARE(fx->count(QStringLiteral("1 = 1")), 4);

        // Closing stores this office's row with the units and nothing charged or claimed.
        f->close();
        drive::settle();
        QVERIFY(!alive);
        const QString w = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = %1 AND JIGYO_SERVICE_ID = %2 "
                                         "AND SERVICE_YMONTH = %3").arg(kOffice).arg(kind).arg(month);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN") + w).toInt(), 650);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JISSEKI_USED_SU") + w).toInt(), 2);
        for (const char* c : {"SIENHI_TOTAL_YEN", "HONNIN_RIYOUSYA_HUTAN", "SIENHI_SEIKYU_YEN", "RIYOUSYA_JOUGEN_GAKU"})
            QCOMPARE(fx->scalar(QStringLiteral("SELECT ") + QString::fromLatin1(c) + w).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = %1")
                                .arg(kOtherOffice)).toInt(), 77);
    }

    void april2007OpensItsOwnFormWithoutTheReduction()
    {
        rows->line(1, kOffice, 2, kRiyousya, 20070405, 1, QStringLiteral(" 9:00"), QStringLiteral("11:00"), 1, 121111, 1234);
        openMobility(200704);
        TFormServiceJisseki_H1904* f = FormServiceJisseki_H1904;
        QVERIFY(f);
        QVERIFY(!f->PanelSyafukuGen);
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("12,340"));
        QCOMPARE(f->PanelSienSeikyu->text(), QStringLiteral("11,106"));
        shot(f, QStringLiteral("record_form_2007_mobility"));
    }
};

QTEST_MAIN(TestRecordForm2006)
#include "tst_record_form_2006.moc"
