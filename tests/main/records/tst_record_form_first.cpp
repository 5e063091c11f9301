// The first revision's record form (months before 2006-04) opened from the record list on a
// working database: a home-care visit entered band by band with its start addition and both
// payers' burdens, the liable person's cap reached and then its cap-reached day set in mode 2
// (the stored burdens rewritten), the month's line-sum row saved on closing; a day-service
// contract opens its own screen.
#include "Form_Ent_Day.h"
#include "Form_Ent_Kyotaku_First.h"
#include "Form_ServiceJissekiGendo_First.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_First.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecordList.h"
#include "RecordsFixture.h"
#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "records/UnitJissekiList.h"
#include "tests/main/units/records/JissekiRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace recordstest;
using namespace nb::test;
using nb::win::MsgResult;
namespace first = nb::records_first;

namespace {

constexpr int kMonth = 200510;

} // namespace

class TestRecordFormFirst : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;
    QPointer<TFormServiceJissekiList> list;
    int serviceId = 9000;

    // A band code of the first revision's code table (region class 3, body care).
    void bandCode(int code, int units, int jikantai, int yen)
    {
        fx->wdb.exec(QStringLiteral(
                         "INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_NAME, "
                         "  SERVICE_POINT, JIGYO_SERVICE_ID, HELPER_NUMBER, TIIKI_KUBUN_ID, SITEI_KIJYUN_KUBUN_ID, "
                         "  KYOTAKU_SERVICE_NAIYO_ID, KYOTAKU_SERVICE_JIKAN_ID, KYOTAKU_SERVICE_JIKANTAI_ID, CHAR_SERVICE_CODE) "
                         "VALUES (%1, 20050401, %2, '身体%2', %3, 1, 1, 3, 1, 1, %4, %5, '%2')")
                         .arg(serviceId++)
                         .arg(code)
                         .arg(yen)
                         .arg(units)
                         .arg(jikantai));
    }
    int meisai(const QString& column, const QString& where)
    {
        return fx->scalar(QStringLiteral("SELECT %1 FROM R_SERVICE_MEISAI WHERE %2").arg(column, where)).toInt();
    }
    void openWith(TStyledButton* TFormServiceJissekiList::*button)
    {
        QVERIFY(recordstest::chooseOnList(list, kMonth));
        drive::click(list.data()->*button);
    }
    // One visit through the dialog on the picked day: body care 07:30-09:00 (early 0:30 and
    // daytime 1:00, three units) with the first start addition of the list.
    void addVisit(first::TFormServiceJisseki* f, int day)
    {
        pickDays(f->GridCalendar1, {day});
        bool saw = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<first::TFormEntKyotaku*>(w);
            QVERIFY(d);
            saw = true;
            QVERIFY(d->CheckBoxHuyouOver && d->SaNumEditHuyouYen);
            QCOMPARE(d->CheckBoxHuyouOver->parentWidget()->property("title").toString(), QStringLiteral("扶養義務者負担額"));
            // The contracted contents under the content master's names (content 3 too).
            QStringList names;
            for (int i = 0; i < d->ComboBoxServiceItem->count(); ++i)
                names << d->ComboBoxServiceItem->itemText(i);
            QCOMPARE(names, (QStringList{QStringLiteral("身体介護"), QStringLiteral("移動介護")}));
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::enter(d->EditStart, QStringLiteral("7:30"));
            drive::enter(d->EditEnd, QStringLiteral("9:00"));
            QCOMPARE(d->ComboBoxKasan->count() > 1, true);
            drive::choose(d->ComboBoxKasan, 1);
            if (day == 3)
                shot(d, QStringLiteral("visit_entry_first"));
            drive::click(d->BitBtnServiceSave);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        QVERIFY(saw);
    }

private slots:
    void init()
    {
        recordstest::endModalWaits();  // a wait left by the test before ends here
        fx = std::make_unique<Fixture>();
        rows = std::make_unique<jissekirows::Rows>(jissekirows::Rows{fx->wdb});
        RegisterRecordForms();
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"));
        rows->sichoson(131016, QStringLiteral("千代田区"));
        rows->riyousya(kRiyousya, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 1, 20040401, 20061231, 20040401,
                       20061231, 5000);
        // Burdens per unit: the user 100 yen, the liable person 50 yen; the liable person's cap 200.
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET GIMUSYA_GENDO_YEN = 200, KYOTAKU_RIYOSYA_HUTAN_YEN = 100, "
                                    "KYOTAKU_HUYO_HUTAN_YEN = 50, KYOTAKU_IDO_MINUTE = 600"));
        rows->keiyaku(kRiyousya, 1, 1, 1, kOffice, 600, 20040401);
        rows->keiyaku(kRiyousya, 1, 1, 3, kOffice, 600, 20040401);
        rows->keiyaku(kRiyousya, 1, 3, 1, kOffice, 8, 20040401);  // enables the day-service button
        bandCode(1112010, 1, 2, 1200);  // early morning, one unit
        bandCode(1111020, 2, 1, 4020);  // daytime, two units
        fx->wdb.connection().defaultTransaction().commit();
    }
    void cleanup()
    {
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        if (first::FormServiceJisseki)
            first::FormServiceJisseki->close();
        delete list.data();
        drive::settle();
        rows.reset();
        fx.reset();
    }

    // What is left of the 600 contracted minutes after the month's 30-minute units: "0:00" when
    // the contract is used up exactly, never the mark of no contract.
    void remainingContract_data()
    {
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
        rows->line(1, kOffice, 1, kRiyousya, kMonth * 100 + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("21:00"), 1, 1111020,
                   4020, 0, units);
        openWith(&TFormServiceJissekiList::BitBtnDay);
        first::TFormServiceJisseki* f = first::FormServiceJisseki;
        QVERIFY(f);
        QCOMPARE(f->amountPanel(QStringLiteral("PanelSintaiKeiyaku"))->text(), QStringLiteral("10:00"));
        QCOMPARE(f->amountPanel(QStringLiteral("PanelSintaiZan"))->text(), left);
        QCOMPARE(f->amountPanel(QStringLiteral("PanelKajiZan"))->text(), QStringLiteral("-----"));  // no contract
        if (units == 20)
            shot(f, QStringLiteral("record_form_first_contract_used_up"));
    }

    void visitsWithBothPayersCapDayOfTheLiablePersonAndTheMonthRow()
    {
        openWith(&TFormServiceJissekiList::BitBtnDay);
        first::TFormServiceJisseki* f = first::FormServiceJisseki;
        QVERIFY(f);
        QVERIFY(!FormServiceJisseki_H2404);
        QCOMPARE(f->windowTitle(), QStringLiteral("居宅サービス計画・実績入力（2005年10月分）"));
        QCOMPARE(f->PanelFuyoJogen->text(), QStringLiteral("200"));
        QCOMPARE(f->LabelHuyoTani->text(), QStringLiteral("円／30分"));

        fx->rec.setFallbackAnswer(MsgResult::Yes);
        addVisit(f, 3);
        const QString kasanLine = QStringLiteral("MOD(SERVICE_CODE / 100, 10) = 9 AND SERVICE_DATE = %1").arg(kMonth * 100 + 3);
        // Three units x 100 and x 50 on the start-addition line, nothing on the band lines.
        QCOMPARE(meisai(QStringLiteral("HONNIN_HUTAN"), kasanLine), 300);
        QCOMPARE(meisai(QStringLiteral("HUYOU_HUTAN"), kasanLine), 150);
        QCOMPARE(meisai(QStringLiteral("SUM(HONNIN_HUTAN + HUYOU_HUTAN)"), QStringLiteral("MOD(SERVICE_CODE / 100, 10) <> 9")), 0);
        // The carrier (the smallest code, here the addition) has the visit's three units.
        QCOMPARE(meisai(QStringLiteral("SERVICE_JIKAN_TANI"), kasanLine), 3);
        QCOMPARE(meisai(QStringLiteral("SERVICE_JIKAN_TANI"), QStringLiteral("SERVICE_CODE = 1111020")), 2);
        QCOMPARE(f->PanelHonninHutan->text(), QStringLiteral("300"));
        QCOMPARE(f->PanelHuyoHutan->text(), QStringLiteral("150"));

        // The second visit reaches the liable person's cap of 200: it pays the 50 left.
        fx->rec.clear();
        addVisit(f, 5);
        const QString second = QStringLiteral("MOD(SERVICE_CODE / 100, 10) = 9 AND SERVICE_DATE = %1").arg(kMonth * 100 + 5);
        QCOMPARE(meisai(QStringLiteral("HUYOU_HUTAN"), second), 50);
        QCOMPARE(meisai(QStringLiteral("HUYOU_HUTAN_OVER"), second), 1);
        QCOMPARE(meisai(QStringLiteral("HONNIN_HUTAN"), second), 300);
        QVERIFY(fx->rec.texts().contains(QStringLiteral("扶養義務者負担額が上限額に到達しました。これ以降の負担額は０円になります")));
        QCOMPARE(f->GridList->cell(0, nb::records::FcHuyouOver), QStringLiteral("0"));

        // The liable person's cap-reached day from the first visit: its burdens from that
        // point become 0, but the visit cut at the cap (its over flag set) keeps its 50; the
        // user's burdens stay.
        f->GridList->setCurrentDataRow(0);
        bool mode2 = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<first::TFormServiceJissekiGendo*>(w);
            QVERIFY(d);
            mode2 = d->LabelMsg1->text() == QStringLiteral("扶養義務者の上限到達日を");
            shot(d, QStringLiteral("cap_day_first_mode2"));
            drive::click(d->BitBtnSet);
        });
        drive::click(f->BitBtnHuyouJogen);
        QVERIFY(mode2);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HUYOU_HUTAN_OVER FROM R_SERVICE_OVER")).toInt(), 3);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HUYOU_HUTAN_OVER_YOBI FROM R_SERVICE_OVER")).toInt(), 730);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COALESCE(HONNIN_HUTAN_OVER, 0) FROM R_SERVICE_OVER")).toInt(), 0);
        QCOMPARE(meisai(QStringLiteral("HUYOU_HUTAN"), kasanLine), 0);
        QCOMPARE(meisai(QStringLiteral("HUYOU_HUTAN"), second), 50);
        QCOMPARE(meisai(QStringLiteral("HONNIN_HUTAN"), kasanLine), 300);
        QCOMPARE(meisai(QStringLiteral("HONNIN_HUTAN"), second), 300);
        QCOMPARE(f->PanelHuyouJogenDate->text(), QStringLiteral("１０月３日"));
        QCOMPARE(f->PanelHuyoHutan->text(), QStringLiteral("50"));
        shot(f, QStringLiteral("record_form_first"));

        // Closing saves the office's line-sum row: both burdens and the line counts.
        f->close();
        drive::settle();
        QVERIFY(!first::FormServiceJisseki);
        const QString total = QStringLiteral("SELECT %1 FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 1 AND SERVICE_YMONTH = 200510");
        QCOMPARE(fx->scalar(total.arg(QStringLiteral("HONNIN_RIYOUSYA_HUTAN"))).toInt(), 600);
        QCOMPARE(fx->scalar(total.arg(QStringLiteral("HUYO_RIYOUSYA_HUTAN"))).toInt(), 50);
        QCOMPARE(fx->scalar(total.arg(QStringLiteral("JISSEKI_USED_SU"))).toInt(), 6);
        QCOMPARE(fx->scalar(total.arg(QStringLiteral("JIGYOSYA_ID"))).toInt(), kOffice);
    }

    // The "上限" boxes on a new visit of day 20 with an earlier line of day 3 already marked as
    // capped for both payers: each box asks before clearing its own payer's flag, and records
    // its payer's cap-reached day whatever the answer, all with the save; a cancel writes
    // nothing.
    // A visit's stored burdens longer than their boxes' five digits are shown whole when the
    // visit is opened for editing, never five of their digits.
    void storedBurdensLongerThanTheirBoxesAreShownWhole()
    {
        rows->line(1, kOffice, 1, kRiyousya, kMonth * 100 + 3, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1,
                   1111020, 4020, 0, 2);
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN = 123456, HONNIN_HUTAN_OVER = 1, "
                                    "HUYOU_HUTAN = 654321, HUYOU_HUTAN_OVER = 1"));
        fx->wdb.connection().defaultTransaction().commit();
        QString honnin, huyou;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<first::TFormEntKyotaku*>(w);
            QVERIFY(d);
            honnin = d->SaNumEditHonninYen->text();
            huyou = d->SaNumEditHuyouYen->text();
            static_cast<QDialog*>(d)->done(2);
        });
        auto ctx = fx->context(kMonth);
        ctx.Band.YMonth = kMonth;
        ctx.Band.RiyousyaId = kRiyousya;
        ctx.Band.JigyosyaId = kOffice;
        QPointer<first::TFormEntKyotaku> d = new first::TFormEntKyotaku(ctx);
        QCOMPARE(d->ExecuteEntry(1, 3, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 1), 2);
        drive::settle();
        delete d.data();
        QCOMPARE(honnin, QStringLiteral("123456"));
        QCOMPARE(huyou, QStringLiteral("654321"));
        QCOMPARE(meisai(QStringLiteral("HUYOU_HUTAN"), QStringLiteral("SERVICE_MEISAI_ID = 1")), 654321);
    }

    void capBoxesAskAboutEarlierCappedLines_data()
    {
        QTest::addColumn<bool>("honninYes");
        QTest::addColumn<bool>("huyouYes");
        QTest::addColumn<bool>("save");
        QTest::newRow("user yes, liable person no") << true << false << true;
        QTest::newRow("user no, liable person yes") << false << true << true;
        QTest::newRow("both yes, cancelled") << true << true << false;
    }
    void capBoxesAskAboutEarlierCappedLines()
    {
        QFETCH(bool, honninYes);
        QFETCH(bool, huyouYes);
        QFETCH(bool, save);
        rows->line(1, kOffice, 1, kRiyousya, kMonth * 100 + 3, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1,
                   1111020, 4020, 0, 2);
        // Another office's capped line of the month is not this form's.
        rows->line(2, kOffice + 1, 1, kRiyousya, kMonth * 100 + 2, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1,
                   1111020, 4020, 0, 2);
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN_OVER = 1, HUYOU_HUTAN_OVER = 1"));
        fx->wdb.connection().defaultTransaction().commit();
        openWith(&TFormServiceJissekiList::BitBtnDay);
        first::TFormServiceJisseki* f = first::FormServiceJisseki;
        QVERIFY(f);
        pickDays(f->GridCalendar1, {20});
        QStringList asked;
        bool huyouRefused = false, focusHonnin = false, focusHuyou = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<first::TFormEntKyotaku*>(w);
            QVERIFY(d);
            drive::choose(d->ComboBoxServiceItem, 0);
            drive::enter(d->EditStart, QStringLiteral("10:00"));
            drive::enter(d->EditEnd, QStringLiteral("11:00"));
            // Not before an addition is chosen: the box is unticked again.
            drive::tick(d->CheckBoxHuyouOver, true);
            huyouRefused = !d->CheckBoxHuyouOver->isChecked() && fx->rec.last().text == nb::records::KasanNotChosenMessage();
            drive::choose(d->ComboBoxKasan, 1);
            fx->rec.clear();
            fx->rec.answer(honninYes ? MsgResult::Yes : MsgResult::No);
            drive::tick(d->CheckBoxHonninOver, true);
            focusHonnin = d->focusWidget() == d->SaNumEditHonninYen;
            drive::enter(d->SaNumEditHonninYen, QStringLiteral("100"));
            fx->rec.answer(huyouYes ? MsgResult::Yes : MsgResult::No);
            drive::tick(d->CheckBoxHuyouOver, true);
            focusHuyou = d->focusWidget() == d->SaNumEditHuyouYen;
            drive::enter(d->SaNumEditHuyouYen, QStringLiteral("40"));
            asked = fx->rec.texts();
            fx->rec.setFallbackAnswer(MsgResult::Yes);
            drive::click(save ? d->BitBtnServiceSave : d->BitBtnClose);
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        drive::click(f->BitBtnSet);
        QVERIFY(huyouRefused);
        const QString question = QStringLiteral("既に上限が設定されています。上限の設定を変更してもよろしいですか？");
        QCOMPARE(asked, QStringList({question, question}));
        QCOMPARE(fx->rec.messages().front().defaultButton, MsgResult::No);
        QCOMPARE(focusHonnin, honninYes);
        QCOMPARE(focusHuyou, huyouYes);

        const QString earlier = QStringLiteral("SERVICE_MEISAI_ID = 1");
        QCOMPARE(meisai(QStringLiteral("HONNIN_HUTAN_OVER"), earlier), save && honninYes ? 0 : 1);
        QCOMPARE(meisai(QStringLiteral("HUYOU_HUTAN_OVER"), earlier), save && huyouYes ? 0 : 1);
        QCOMPARE(meisai(QStringLiteral("HONNIN_HUTAN_OVER + HUYOU_HUTAN_OVER"), QStringLiteral("SERVICE_MEISAI_ID = 2")), 2);
        const QString over = QStringLiteral("SELECT COALESCE(%1, 0) FROM R_SERVICE_OVER WHERE SERVICE_YMONTH = 200510");
        if (!save) {
            QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_OVER")).toInt(), 0);
            QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI")).toInt(), 2);
            return;
        }
        QCOMPARE(fx->scalar(over.arg(QStringLiteral("HONNIN_HUTAN_OVER"))).toInt(), 20);
        QCOMPARE(fx->scalar(over.arg(QStringLiteral("HONNIN_HUTAN_OVER_YOBI"))).toInt(), 1000);
        QCOMPARE(fx->scalar(over.arg(QStringLiteral("HUYOU_HUTAN_OVER"))).toInt(), 20);
        QCOMPARE(fx->scalar(over.arg(QStringLiteral("HUYOU_HUTAN_OVER_YOBI"))).toInt(), 1000);
        const QString added = QStringLiteral("MOD(SERVICE_CODE / 100, 10) = 9 AND SERVICE_DATE = 20051020");
        QCOMPARE(meisai(QStringLiteral("HONNIN_HUTAN"), added), 100);
        QCOMPARE(meisai(QStringLiteral("HUYOU_HUTAN"), added), 40);
        QCOMPARE(meisai(QStringLiteral("HONNIN_HUTAN_OVER + HUYOU_HUTAN_OVER"), added), 2);
        QCOMPARE(f->HonninHutanOver(), 20);
        QCOMPARE(f->HuyouHutanOver(), 20);
    }


    // The certificate decides home care from the 5th: a band visit on the 3rd asks first;
    // いいえ saves nothing, はい saves it.
    void bandVisitOutsideTheDecisionPeriodAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void bandVisitOutsideTheDecisionPeriodAsks()
    {
        QFETCH(bool, yes);
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET KYOTAKU_SUPPLY_START_DATE = 20051005"));
        openWith(&TFormServiceJissekiList::BitBtnDay);
        first::TFormServiceJisseki* f = first::FormServiceJisseki;
        QVERIFY(f);
        fx->rec.clear();
        fx->rec.setFallbackAnswer(yes ? MsgResult::Yes : MsgResult::No);
        addVisit(f, 3);
        QVERIFY2(fx->rec.texts().contains(QStringLiteral("指定された日付（１０月３日）は受給者証の支給決定期間（平成17年10月05日～平成18年12月31日）"
                                                         "の範囲外です。登録を行いますか？")),
                 qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = %1").arg(kMonth * 100 + 3)) > 0, yes);
        fx->rec.setFallbackAnswer(MsgResult::Yes);
    }

    // A visit of the 3rd read by the form, then deleted or written anew (new line ids) on
    // another PC (the test's own connection): the clerk's edit or delete writes nothing, says
    // so and reads the list again.
    void visitChangedOnAnotherPcIsNotWrittenBack_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("action");
        for (const char* other : {"delete", "edit"})
            for (const char* action : {"edit", "delete"})
                QTest::newRow((QByteArray(action) + " after the other's " + other).constData())
                    << QString::fromLatin1(other) << QString::fromLatin1(action);
    }
    void visitChangedOnAnotherPcIsNotWrittenBack()
    {
        QFETCH(QString, other);
        QFETCH(QString, action);
        openWith(&TFormServiceJissekiList::BitBtnDay);
        first::TFormServiceJisseki* f = first::FormServiceJisseki;
        QVERIFY(f);
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        addVisit(f, 3);
        const QString day = QStringLiteral("SERVICE_DATE = %1").arg(kMonth * 100 + 3);
        QVERIFY(fx->count(day) > 0);
        const QString totalBefore = fx->scalar(QStringLiteral("SELECT LIST(HONNIN_RIYOUSYA_HUTAN || '/' || JISSEKI_USED_SU) "
                                                              "FROM R_SERVICE_TOTAL")).toString();
        auto otherPc = [&] {
            if (other == QLatin1String("delete"))
                fx->wdb.exec(QStringLiteral("DELETE FROM R_SERVICE_MEISAI WHERE ") + day);
            else
                fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET SERVICE_MEISAI_ID = SERVICE_MEISAI_ID + 1000 WHERE ") + day);
        };
        const int lines = fx->count(day);
        fx->rec.clear();
        f->GridList->setCurrentDataRow(0);
        if (action == QLatin1String("edit")) {
            bool closed = false;
            whenModal([&](QWidget* w) {
                auto* d = qobject_cast<first::TFormEntKyotaku*>(w);
                if (!d)
                    return;
                otherPc();
                drive::enter(d->EditEnd, QStringLiteral("9:30"));
                drive::click(d->BitBtnServiceSave);
                closed = !d->isVisible();
                if (d->isVisible())
                    static_cast<QDialog*>(d)->done(2);
            });
            emit f->GridList->rowDoubleClicked(0);
            drive::settle();
            QVERIFY(closed);
        } else {
            otherPc();
            drive::click(f->BitBtnDel);
            drive::settle();
        }
        QVERIFY2(fx->rec.texts().contains(QStringLiteral("このサービスは他のパソコンで変更または削除されたため、保存できませんでした。"
                                                         "一覧を読み直しました。")),
                 qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        // What the other PC left stays; nothing of the clerk's is written, nor the month row.
        QCOMPARE(fx->count(QStringLiteral("END_JIKAN = ' 9:30' OR END_JIKAN = '9:30'")), 0);
        QCOMPARE(fx->count(day), other == QLatin1String("delete") ? 0 : lines);
        QCOMPARE(fx->count(day + QStringLiteral(" AND SERVICE_MEISAI_ID < 1000")), 0);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT LIST(HONNIN_RIYOUSYA_HUTAN || '/' || JISSEKI_USED_SU) FROM R_SERVICE_TOTAL"))
                     .toString(),
                 totalBefore);
        // The list is read again.
        QCOMPARE(f->GridList->cell(0, nb::records::BcDay), other == QLatin1String("delete") ? QString() : QStringLiteral("3"));
    }
    // A community-living contract (kind 4): the design caption and the home-care sheet with
    // its panels not filled, its own lines listed and summed without a public claim, its
    // dialog for new and edited lines, and its month row on closing.
    void communityLivingContractOnTheUnfilledHomeCareSheet()
    {
        rows->keiyaku(kRiyousya, 1, 4, 1, kOffice, 10, 20040401);
        for (int id = 1; id <= 2; ++id)
            rows->line(id, kOffice, 4, kRiyousya, kMonth * 100 + (id == 1 ? 4 : 11), 1, QStringLiteral("10:00"),
                       QStringLiteral("12:00"), 1, 1111020, 4000, 0, 4);
        rows->line(3, kOffice, 1, kRiyousya, kMonth * 100 + 11, 1, QStringLiteral("13:00"), QStringLiteral("14:00"));
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN = 200, HUYOU_HUTAN = 100"));
        fx->wdb.connection().defaultTransaction().commit();
        const nb::records::TKeiyakuSlots contracts = nb::records::ReadKeiyakuSlots(DM1->db(), DM1->IBTransaction1, kRiyousya, kMonth);
        DM1->IBTransaction1.commit();
        QVERIFY(contracts.filled(4, 1));

        // The contract as handed in, with its burdens per unit.
        TKeiyakuInfo keiyaku = contracts.Keiyaku[4][1];
        keiyaku.ExtraValue3 = 100;
        keiyaku.ExtraValue4 = 50;
        auto* f = new first::TFormServiceJisseki;
        QVERIFY(f->ShowJisseki(contracts.Riyousya[4][1], keiyaku, QDate(2005, 10, 1)));
        QCOMPARE(f->LineKind(), 4);
        QCOMPARE(f->windowTitle(), QStringLiteral("サービス実績入力"));
        QCOMPARE(f->PageControlKeiyaku->currentWidget()->objectName(), QStringLiteral("TabSheetHomon"));
        for (const char* panel : {"PanelSintaiKettei", "PanelSintaiKeiyaku", "PanelSintaiZan", "PanelNitijouZan"})
            QVERIFY2(f->amountPanel(QString::fromLatin1(panel))->text().isEmpty(), panel);
        QVERIFY(f->PanelKeiyakuTitle->text().isEmpty());
        QVERIFY(f->LabelHonninTani->text().isEmpty());
        QCOMPARE(f->PanelHonninTanka->text(), QStringLiteral("100"));
        QCOMPARE(f->PanelHuyoTanka->text(), QStringLiteral("50"));
        QCOMPARE(f->PanelFuyoJogen->text(), QStringLiteral("200"));
        QCOMPARE(f->GridList->dataRowCount(), 2);
        QCOMPARE(f->GridList->cell(0, nb::records::BcDay), QStringLiteral("4"));
        QCOMPARE(f->GridList->cell(1, nb::records::BcDay), QStringLiteral("11"));
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("8,000"));
        QCOMPARE(f->PanelHonninHutan->text(), QStringLiteral("400"));
        QCOMPARE(f->PanelHuyoHutan->text(), QStringLiteral("200"));
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("0"));
        QCOMPARE(f->PanelSienSeikyu->text(), QStringLiteral("0"));
        shot(f, QStringLiteral("record_form_first_community"));

        // New and edited lines go to the community-living dialog.
        QStringList opened;
        auto closeSeikatu = [&](QWidget* w) {
            opened << w->windowTitle();
            QVERIFY(qobject_cast<TFormEntSeikatu*>(w));
            drive::click(static_cast<TFormEntSeikatu*>(w)->BitBtnClose);
        };
        pickDays(f->GridCalendar1, {5});
        whenModal(closeSeikatu);
        drive::click(f->BitBtnSet);
        f->GridList->setCurrentDataRow(1);
        whenModal(closeSeikatu);
        emit f->GridList->rowDoubleClicked(1);
        drive::settle();
        QCOMPARE(opened, QStringList({QStringLiteral("地域生活援助サービス登録"), QStringLiteral("地域生活援助サービス登録")}));

        fx->rec.setFallbackAnswer(MsgResult::Yes);
        f->close();
        drive::settle();
        QVERIFY(!first::FormServiceJisseki);
        const QString total = QStringLiteral("SELECT %1 FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 4 AND SERVICE_YMONTH = 200510");
        QCOMPARE(fx->scalar(total.arg(QStringLiteral("SERVICE_TOTAL_YEN"))).toInt(), 8000);
        QCOMPARE(fx->scalar(total.arg(QStringLiteral("HONNIN_RIYOUSYA_HUTAN"))).toInt(), 400);
        QCOMPARE(fx->scalar(total.arg(QStringLiteral("SIENHI_TOTAL_YEN"))).toInt(), 0);
        QCOMPARE(fx->scalar(total.arg(QStringLiteral("JISSEKI_USED_SU"))).toInt(), 2);
    }
};

QTEST_MAIN(TestRecordFormFirst)
#include "tst_record_form_first.moc"
