// The amount after management (上限管理後調整額) against every action of the record form that
// writes the month row, driven through the controls on a working database and the row read
// through the test's own connection after each action (what a kill at that moment leaves):
// - on the mobility forms of 2006-10, 2007-10 and 2012-04 opened from the record list, an
//   amount above the month's total cost, which the box refuses, is written as an empty box by
//   a new visit, an edited visit, a deleted visit, a deleted non-benefit line and the
//   cap-reached day; so is an accepted amount a delete puts above the new cost; an accepted
//   amount is stored as typed; the panels show what the row holds;
// - on the 2012-04 home-care form of a managed recipient, the same for the result chosen
//   after the amount and for the upper-limit addition, and the close with result 0 or none;
// - 全削除 of a mobility month empties the box with the row it deletes; home care keeps it.
#include "Form_Ent_Kyotaku.h"
#include "Form_ServiceJissekiGendo_H1810.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H1810.h"
#include "Form_ServiceJisseki_H1910.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecordList.h"
#include "RecordsFixture.h"
#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "tests/main/units/records/JissekiRows.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QtTest>

using namespace recordstest;
using namespace nb::test;
using nb::win::MsgResult;

namespace {

constexpr int kOther = 4;

QString thousands(int n) { return QLocale(QLocale::English).toString(n); }

TFormServiceJissekiFrame* openRecordForm()
{
    for (TFormServiceJissekiFrame* f : std::initializer_list<TFormServiceJissekiFrame*>{
             FormServiceJisseki_H1810, FormServiceJisseki_H1910, FormServiceJisseki_H2404})
        if (f)
            return f;
    return nullptr;
}

// The month row of the office, kind and month as another connection reads it.
struct MonthRow {
    bool found = false;
    QVariant amount;  // JOGEN_KANRI_GAKU
    int result = 0, cost = 0, share = 0, charge = 0, claim = 0;
};

} // namespace

class TestRecordFormAmount : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;
    QPointer<TFormServiceJissekiList> list;

    MonthRow monthRow(int kind, int month)
    {
        const QString w = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = %1 AND JIGYO_SERVICE_ID = %2 "
                                         "AND SERVICE_YMONTH = %3").arg(kOffice).arg(kind).arg(month);
        MonthRow r;
        r.found = fx->scalar(QStringLiteral("SELECT COUNT(*)") + w).toInt() == 1;
        r.amount = fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + w);
        r.result = fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_KEKKA") + w).toInt();
        r.cost = fx->scalar(QStringLiteral("SELECT SIENHI_TOTAL_YEN") + w).toInt();
        r.share = fx->scalar(QStringLiteral("SELECT RIYOUSYA_HUTAN_DEFAULT") + w).toInt();
        r.charge = fx->scalar(QStringLiteral("SELECT HONNIN_RIYOUSYA_HUTAN") + w).toInt();
        r.claim = fx->scalar(QStringLiteral("SELECT SIENHI_SEIKYU_YEN") + w).toInt();
        return r;
    }
    // Types into the box and leaves it once (the box tells its leaving once).
    void typeAndLeave(TFormServiceJissekiFrame* f, const QString& amount)
    {
        drive::type(f->SaNumJogenKekka, amount);
        emit f->SaNumJogenKekka->editingFinished();
        drive::settle();
    }
    // The panels show the charge and the claim the row holds.
    static void panelsShow(TFormServiceJissekiFrame* f, const MonthRow& r)
    {
        QCOMPARE(f->PanelSienTotal->text(), thousands(r.cost));
        QCOMPARE(f->PanelHutan->text(), thousands(r.charge));
        QCOMPARE(f->PanelSienSeikyu->text(), thousands(r.claim));
    }
    // A new visit on the 20th, 10:00 to 11:00, through the form's dialog.
    bool newVisit(TFormServiceJissekiFrame* f)
    {
        pickDays(f->GridCalendar1, {20});
        bool saved = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            if (!d)
                return;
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
        drive::settle();
        return saved;
    }
    // The first visit opened from the list and saved as it stands.
    bool editVisit(TFormServiceJissekiFrame* f)
    {
        f->GridList->setCurrentDataRow(0);
        bool saved = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            if (!d)
                return;
            drive::click(d->BitBtnServiceSave);
            saved = !d->isVisible();
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        emit f->GridList->rowDoubleClicked(0);
        drive::settle();
        return saved;
    }

    // The 2012-04 home-care form of a recipient managed by another office, on a month of one
    // visit of 10,000 yen, opened from the list (nullptr when it did not open).
    TFormServiceJissekiFrame* openManagedHomeCareMonth()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = %1").arg(kOther));
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1000);
        if (!chooseOnList(list, 202305))
            return nullptr;
        drive::click(list->BitBtnKyotaku);
        return FormServiceJisseki_H2404;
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
        rows->riyousya(kRiyousya, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 1, 20060401, 20261231, 20060401,
                       20261231, 9300, 0, 9300);
        rows->keiyaku(kRiyousya, 1, 1, 1, kOffice, 6000, 20060401);
        rows->keiyaku(kRiyousya, 1, 2, 1, kOffice, 6000, 20060401);
        fx->rec.setFallbackAnswer(MsgResult::Yes);
    }
    void cleanup()
    {
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        for (int i = 0; i < 3; ++i)
            if (TFormServiceJissekiFrame* f = openRecordForm()) {
                // Nothing the close refuses is left in the upper-limit panel.
                f->ComboBoxJogenKanri->setCurrentIndex(-1);
                f->SaNumJogenKekka->clear();
                f->close();
                drive::settle();
            }
        delete list.data();
        drive::settle();
        rows.reset();
        fx.reset();
    }

    // A mobility month of two visits of 500 units (10,000 yen; share 1,000, under the ceiling
    // of 9,300) and a non-benefit line, an amount typed and left, then one action that writes
    // the month row. "15000" is refused by the box and stays above the cost whatever the
    // action; "8000" is accepted and stored, and the delete of a visit puts it above the cost
    // of 5,000; "700" is accepted and stays within it.
    void mobilityAmountAboveTheCostIsWrittenAsAnEmptyBox_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("typed");
        struct Form { const char* name; int month; };
        for (const Form& f : {Form{"H1810", 200611}, Form{"H1910", 201102}, Form{"H2404", 202305}}) {
            QStringList actions{QStringLiteral("new visit"), QStringLiteral("edit"), QStringLiteral("delete"),
                                QStringLiteral("non-benefit delete")};
            if (QByteArray(f.name) == "H1810")
                actions << QStringLiteral("cap day");  // the form whose cap-reached day rewrites the lines
            for (const QString& a : actions)
                for (int typed : {15000, 700}) {
                    const QByteArray tag = QByteArray(f.name) + " " + a.toUtf8() + " " + QByteArray::number(typed);
                    QTest::newRow(tag.constData()) << QString::fromLatin1(f.name) << f.month << a << typed;
                }
            QTest::newRow((QByteArray(f.name) + " delete puts 8000 above the cost").constData())
                << QString::fromLatin1(f.name) << f.month << QStringLiteral("delete") << 8000;
        }
    }
    void mobilityAmountAboveTheCostIsWrittenAsAnEmptyBox()
    {
        QFETCH(QString, form);
        QFETCH(int, month);
        QFETCH(QString, action);
        QFETCH(int, typed);
        rows->line(1, kOffice, 2, kRiyousya, month * 100 + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("14:00"), 1, 121111,
                   500, 0, 10);
        rows->line(2, kOffice, 2, kRiyousya, month * 100 + 12, 1, QStringLiteral(" 9:00"), QStringLiteral("14:00"), 1, 121111,
                   500, 0, 10);
        rows->gai(1, 1, kOffice, 2, kRiyousya, month * 100 + 5, 300);
        QVERIFY(chooseOnList(list, month));
        drive::click(list->BitBtnGaisyutu);
        TFormServiceJissekiFrame* f = openRecordForm();
        QVERIFY(f);
        QCOMPARE(QString::fromLatin1(f->profile().Name), form);
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("10,000"));

        const bool refused = typed > 10000;
        fx->rec.clear();
        typeAndLeave(f, QString::number(typed));
        if (refused) {
            QCOMPARE(fx->rec.texts(),
                     QStringList{QStringLiteral("上限管理後調整額は総費用（10,000円）以下の金額を入力してください。")});
            QVERIFY(!monthRow(2, month).found);  // the refusal writes nothing
            if (action == QLatin1String("new visit"))
                shot(f, QStringLiteral("record_form_%1_amount_refused").arg(form));
        } else {
            QCOMPARE(fx->rec.texts(), QStringList{});
            QCOMPARE(monthRow(2, month).amount.toInt(), typed);  // the box's exit saved it
        }

        fx->rec.clear();
        if (action == QLatin1String("new visit")) {
            QVERIFY2(newVisit(f), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        } else if (action == QLatin1String("edit")) {
            QVERIFY2(editVisit(f), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        } else if (action == QLatin1String("delete")) {
            f->GridList->setCurrentDataRow(0);
            drive::click(f->BitBtnDel);
            QCOMPARE(fx->count(QStringLiteral("SERVICE_MEISAI_ID = 1")), 0);
        } else if (action == QLatin1String("non-benefit delete")) {
            f->GridServiceGai->setCurrentDataRow(0);
            drive::click(f->BitBtn3);
            QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI")).toInt(), 0);
        } else {
            f->GridList->setCurrentDataRow(1);
            whenModal([](QWidget* w) {
                if (auto* d = qobject_cast<TFormServiceJissekiGendo_H1810*>(w))
                    drive::click(d->BitBtnSet);
            });
            drive::click(f->BitBtnHonninJogen);
            QCOMPARE(f->HonninHutanOver(), 12);
        }
        drive::settle();

        const MonthRow r = monthRow(2, month);
        QVERIFY(r.found);
        QCOMPARE(r.cost, f->Totals.SienhiTotalYen);
        panelsShow(f, r);
        QCOMPARE(f->SaNumJogenKekka->text().remove(QLatin1Char(',')), QString::number(typed));  // the box keeps it
        if (typed <= r.cost) {
            // Accepted and within the month's cost: stored as typed and charged.
            QCOMPARE(r.amount.toInt(), typed);
            QCOMPARE(r.charge, typed);
            QCOMPARE(r.claim, r.cost - typed);
            return;
        }
        if (form == QLatin1String("H2404") && typed == 8000)
            shot(f, QStringLiteral("record_form_mobility_amount_above_the_cost_after_delete"));
        // Above the cost: written as an empty box (the 2006-10 rules store an empty box as 0):
        // the month's own share under the ceiling, the claim the rest.
        if (form == QLatin1String("H1810"))
            QCOMPARE(r.amount.toInt(), 0);
        else
            QVERIFY2(r.amount.isNull(), qPrintable(r.amount.toString()));
        QCOMPARE(r.charge, r.share);
        QVERIFY(r.share > 0 && r.share <= 9300);
        QCOMPARE(r.claim, r.cost - r.share);
    }

    // 全削除 of a month with an amount in the box: the lines and the month row go; on the
    // mobility forms the box is emptied with them, so the month closes; home care keeps its
    // amount (its close asks for one when the box is empty).
    void deleteAllEmptiesTheMobilityBoxWithTheRow_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        struct Form { const char* name; int month; };
        for (const Form& f : {Form{"H1810", 200611}, Form{"H1910", 201102}, Form{"H2404", 202305}})
            for (const char* typed : {"6000", "500"})
                QTest::newRow((QByteArray(f.name) + " mobility " + typed).constData())
                    << QString::fromLatin1(f.name) << f.month << 2 << QString::fromLatin1(typed);
        QTest::newRow("H2404 home care 500") << QStringLiteral("H2404") << 202305 << 1 << QStringLiteral("500");
    }
    void deleteAllEmptiesTheMobilityBoxWithTheRow()
    {
        QFETCH(QString, form);
        QFETCH(int, month);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        if (kind == 1)
            fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = %1").arg(kOther));
        rows->line(1, kOffice, kind, kRiyousya, month * 100 + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("14:00"), 1,
                   kind == 2 ? 121111 : 111120, 500, 0, 10);
        QVERIFY(chooseOnList(list, month));
        drive::click(kind == 2 ? list->BitBtnGaisyutu : list->BitBtnKyotaku);
        TFormServiceJissekiFrame* f = openRecordForm();
        QVERIFY(f);
        QCOMPARE(QString::fromLatin1(f->profile().Name), form);
        if (kind == 1)
            drive::choose(f->ComboBoxJogenKanri, 3);
        typeAndLeave(f, typed);
        QCOMPARE(f->SaNumJogenKekka->text().remove(QLatin1Char(',')), typed);

        fx->rec.clear();
        fx->rec.answer(MsgResult::Yes);
        drive::click(f->BitBtnDelAll);
        drive::settle();
        QCOMPARE(fx->rec.texts(), QStringList{QStringLiteral("佐藤　一郎さんの%1月分の実績を削除してもよろしいですか？")
                                                  .arg(month % 100 == 11 ? QStringLiteral("１１")
                                                       : month % 100 == 2 ? QStringLiteral("２")
                                                                          : QStringLiteral("５"))});
        QCOMPARE(fx->count(QStringLiteral("1 = 1")), 0);
        QVERIFY(!monthRow(kind, month).found);
        if (kind == 1) {
            QCOMPARE(f->SaNumJogenKekka->text().remove(QLatin1Char(',')), typed);
            return;
        }
        QCOMPARE(f->SaNumJogenKekka->text(), QString());
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("0"));
        // The month closes with nothing to say and writes no row.
        fx->rec.clear();
        f->close();
        drive::settle();
        QVERIFY2(!openRecordForm(), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(fx->rec.texts(), QStringList{});
        QVERIFY(!monthRow(kind, month).found);
    }

    // The 2012-04 home-care form of a recipient whose co-payment another office manages: a
    // month of 1,000 units (10,000 yen, share 1,000). An amount typed under result 0 and left,
    // then result 3 chosen (whose combo saves while the box reads a number), or the
    // upper-limit addition set; "20000" is refused by the box, "600" accepted.
    void homeCareAmountAboveTheCostIsWrittenAsAnEmptyBox_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("typed");
        for (const char* a : {"result 3", "addition"})
            for (int typed : {20000, 600})
                QTest::newRow((QByteArray(a) + " " + QByteArray::number(typed)).constData()) << QString::fromLatin1(a) << typed;
    }
    void homeCareAmountAboveTheCostIsWrittenAsAnEmptyBox()
    {
        QFETCH(QString, action);
        QFETCH(int, typed);
        TFormServiceJissekiFrame* f = openManagedHomeCareMonth();
        QVERIFY(f);
        QVERIFY(f->ComboBoxJogenKanri->isEnabled());
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("10,000"));
        drive::choose(f->ComboBoxJogenKanri, action == QLatin1String("result 3") ? 0 : 3);
        fx->rec.clear();
        typeAndLeave(f, QString::number(typed));
        const bool refused = typed > 10000;
        QCOMPARE(fx->rec.texts(), refused ? QStringList{QStringLiteral("上限管理後調整額は総費用（10,000円）以下の金額を入力してください。")}
                                          : QStringList{});
        if (refused && action == QLatin1String("result 3"))
            shot(f, QStringLiteral("record_form_home_care_amount_refused"));

        fx->rec.clear();
        fx->rec.answer(MsgResult::Yes);
        if (action == QLatin1String("result 3"))
            drive::choose(f->ComboBoxJogenKanri, 3);
        else
            drive::click(f->btnJogenKeisan);
        drive::settle();
        const MonthRow r = monthRow(1, 202305);
        QVERIFY2(r.found, qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(r.result, 3);
        QCOMPARE(r.cost, action == QLatin1String("result 3") ? 10000 : 11500);  // the addition's 150 units
        panelsShow(f, r);
        QCOMPARE(f->SaNumJogenKekka->text().remove(QLatin1Char(',')), QString::number(typed));
        if (!refused) {
            QCOMPARE(r.amount.toInt(), typed);
            QCOMPARE(r.charge, typed);
            QCOMPARE(r.claim, r.cost - typed);
            return;
        }
        if (action == QLatin1String("result 3"))
            shot(f, QStringLiteral("record_form_home_care_amount_above_the_cost_result_3"));
        // Result 3 with an empty box charges nothing and claims the cost; the close then asks
        // for an amount within the month's co-payment.
        QVERIFY2(r.amount.isNull(), qPrintable(r.amount.toString()));
        QCOMPARE(r.charge, 0);
        QCOMPARE(r.claim, r.cost);
    }

    // The same home-care month with result 0 or none: an amount above the cost, refused on
    // leaving the box, is no reason to keep the month open, and the row stores no amount; an
    // accepted amount is stored as typed (result 0 ignores it for the charge).
    void homeCareCloseWithoutResultStoresNoAmountAboveTheCost_data()
    {
        QTest::addColumn<int>("result");  // -1 none chosen
        QTest::addColumn<int>("typed");
        for (int result : {0, -1})
            for (int typed : {20000, 600})
                QTest::newRow(QStringLiteral("result %1, %2").arg(result).arg(typed).toUtf8().constData()) << result << typed;
    }
    void homeCareCloseWithoutResultStoresNoAmountAboveTheCost()
    {
        QFETCH(int, result);
        QFETCH(int, typed);
        TFormServiceJissekiFrame* f = openManagedHomeCareMonth();
        QVERIFY(f);
        if (result >= 0)
            drive::choose(f->ComboBoxJogenKanri, result);
        QCOMPARE(f->ComboBoxJogenKanri->currentIndex(), result);
        typeAndLeave(f, QString::number(typed));

        fx->rec.clear();
        f->close();
        drive::settle();
        QVERIFY2(!FormServiceJisseki_H2404, qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(fx->rec.texts(), QStringList{});  // nothing is refused or told
        const MonthRow r = monthRow(1, 202305);
        QVERIFY(r.found);
        QCOMPARE(r.result, result);
        QCOMPARE(r.cost, 10000);
        QCOMPARE(r.charge, 1000);
        QCOMPARE(r.claim, 9000);
        if (typed > r.cost)
            QVERIFY2(r.amount.isNull(), qPrintable(r.amount.toString()));
        else
            QCOMPARE(r.amount.toInt(), typed);
    }
};

QTEST_MAIN(TestRecordFormAmount)
#include "tst_record_form_amount.moc"
