// The 2012-04 record form opened from the record list on a working database, its visits edited
// and deleted through its controls while the test's own connection plays a second PC:
// - a visit the other PC deleted, or wrote anew, since the form read it is never written
//   back: nothing is saved, the clerk is told, the list is read again and the month row is
//   left as it was;
// - a delete of the month's addition line alone (its visit gone) still moves the addition;
// - a new visit on a day outside the decision period of the contract's certificate row (home
//   care and mobility each their own) asks before anything is saved; いいえ saves nothing;
// - on a mobility month near its cap, an edit of a visit's time and a delete split the month's
//   co-payment over its visits again, in day order: the record sheet's per-visit column adds
//   up to the month's co-payment.
#include "Form_Ent_Kyotaku.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecordList.h"
#include "RecordsFixture.h"
#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "records/UnitJissekiMonth.h"
#include "records/UnitVisitStore.h"
#include "UnitSupplyPeriod.h"
#include "statements/UnitJissekiKirokuQuery.h"
#include "tests/main/units/records/JissekiRows.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using namespace recordstest;
using namespace nb::test;
using namespace nb::records;
using nb::win::MsgResult;

namespace {

constexpr int kMonth = 202305;
const QString kChanged =
    QStringLiteral("このサービスは他のパソコンで変更または削除されたため、保存できませんでした。一覧を読み直しました。");

} // namespace

class TestRecordFormVisitChecks : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;
    QPointer<TFormServiceJissekiList> list;

    // The month row as the other connection reads it (empty: none).
    QString monthRow(int kind)
    {
        const QString w = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = %1 AND JIGYO_SERVICE_ID = %2 "
                                         "AND SERVICE_YMONTH = %3").arg(kOffice).arg(kind).arg(kMonth);
        if (fx->scalar(QStringLiteral("SELECT COUNT(*)") + w).toInt() == 0)
            return QString();
        return fx->scalar(QStringLiteral("SELECT SIENHI_TOTAL_YEN || '/' || HONNIN_RIYOUSYA_HUTAN || '/' || "
                                         "SIENHI_SEIKYU_YEN || '/' || COALESCE(SERVICE_OVER_TIME, '')") + w)
            .toString();
    }
    // The lines of the month as the other connection reads them: date, times and helper.
    QStringList storedVisits()
    {
        QStringList out;
        nb::db::Connection& db = fx->wdb.connection();
        nb::db::Query q(db, &db.defaultTransaction());
        q.setSql(QStringLiteral("SELECT DISTINCT SERVICE_DATE, START_JIKAN, END_JIKAN, HELPER_ID1 FROM R_SERVICE_MEISAI "
                                "WHERE SERVICE_CODE IS DISTINCT FROM 115010 ORDER BY 1, 2"));
        q.open();
        for (; !q.eof(); q.next())
            out << QStringLiteral("%1 %2-%3 %4")
                       .arg(q.fieldByName(QStringLiteral("SERVICE_DATE")).asInteger())
                       .arg(q.fieldByName(QStringLiteral("START_JIKAN")).asString().trimmed(),
                            q.fieldByName(QStringLiteral("END_JIKAN")).asString().trimmed())
                       .arg(q.fieldByName(QStringLiteral("HELPER_ID1")).asInteger());
        q.close();
        db.defaultTransaction().commit();
        return out;
    }
    // The other PC's edit of the visit of the 8th, 9:00-10:00, as its save writes it: the
    // visit's lines anew, under the same key, with another care worker.
    void otherPcEdits()
    {
        otherPcDeletes();
        rows->line(3, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1000);
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HELPER_ID1 = 43 WHERE SERVICE_MEISAI_ID = 3"));
    }
    void otherPcDeletes() { fx->wdb.exec(QStringLiteral("DELETE FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = 20230508")); }

    // A visit through the form's dialog: new on `day` (edit none) or the listed `editRow` with
    // the new end.
    bool visitThroughDialog(TFormServiceJissekiFrame* f, int day, int editRow, const QString& start, const QString& end)
    {
        bool saved = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormEntKyotaku*>(w);
            if (!d)
                return;
            if (editRow < 0) {
                drive::choose(d->ComboBoxServiceItem, 0);
                drive::choose(d->ComboBoxHelper1, 1);
                drive::enter(d->EditStart, start);
            }
            drive::enter(d->EditEnd, end);
            drive::click(d->BitBtnServiceSave);
            saved = !d->isVisible();
            if (d->isVisible())
                static_cast<QDialog*>(d)->done(2);
        });
        if (editRow < 0) {
            pickDays(f->GridCalendar1, {day});
            drive::click(f->BitBtnSet);
        } else {
            f->GridList->setCurrentDataRow(editRow);
            emit f->GridList->rowDoubleClicked(editRow);
        }
        drive::settle();
        return saved;
    }
    // The record sheet's per-visit co-payments of the month, added up.
    int sheetCoPayments()
    {
        using namespace UnitJissekiKiroku;
        const std::vector<TKirokuInput> in = LoadKiroku(fx->wdb.connection(), {kMonth, 2, 0, kOffice, kRiyousya});
        fx->wdb.connection().defaultTransaction().commit();
        if (in.size() != 1)
            return -1;
        const TKirokuReport r = BuildKiroku(GetKirokuProfile(*IdouRevisionForMonth(kMonth)), in.front(), 31);
        int sum = 0;
        for (const TKirokuSheet& sh : r.Sheets)
            for (const TKirokuRow& row : sh.Rows)
                sum += row.Hutan.toInt();
        return sum;
    }
    int monthCoPayment()
    {
        return fx->scalar(QStringLiteral("SELECT HONNIN_RIYOUSYA_HUTAN FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 2 "
                                         "AND SERVICE_YMONTH = %1").arg(kMonth)).toInt();
    }

private slots:
    void init()
    {
        recordstest::endModalWaits();  // a wait left by the test before ends here
        fx = std::make_unique<Fixture>();
        rows = std::make_unique<jissekirows::Rows>(jissekirows::Rows{fx->wdb});
        RegisterRecordForms();
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000);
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
        if (FormServiceJisseki_H2404) {
            FormServiceJisseki_H2404->close();
            drive::settle();
        }
        delete list.data();
        drive::settle();
        rows.reset();
        fx.reset();
    }

    // A visit of the 8th and one of the 15th; the form reads them, then the other PC deletes or
    // edits the 8th's and the clerk saves an edit of it (the end moved to 10:30) or deletes it.
    void visitChangedOnAnotherPcIsNotWrittenBack_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("action");
        QTest::newRow("edit after the other's delete") << QStringLiteral("delete") << QStringLiteral("edit");
        QTest::newRow("delete after the other's delete") << QStringLiteral("delete") << QStringLiteral("delete");
        QTest::newRow("edit after the other's edit") << QStringLiteral("edit") << QStringLiteral("edit");
        QTest::newRow("delete after the other's edit") << QStringLiteral("edit") << QStringLiteral("delete");
    }
    void visitChangedOnAnotherPcIsNotWrittenBack()
    {
        QFETCH(QString, other);
        QFETCH(QString, action);
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1000);
        rows->line(2, kOffice, 1, kRiyousya, 20230515, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1000);
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HELPER_ID1 = 42"));
        QVERIFY(chooseOnList(list, kMonth));
        drive::click(list->BitBtnKyotaku);
        TFormServiceJissekiFrame* f = FormServiceJisseki_H2404;
        QVERIFY(f);
        QCOMPARE(int(f->VisitRows.size()), 2);
        const QString rowBefore = monthRow(1);

        fx->rec.clear();
        bool dialogClosed = false;
        if (action == QLatin1String("edit")) {
            f->GridList->setCurrentDataRow(0);
            whenModal([&](QWidget* w) {
                auto* d = qobject_cast<TFormEntKyotaku*>(w);
                if (!d)
                    return;
                // The other PC acts while the dialog is open.
                if (other == QLatin1String("delete"))
                    otherPcDeletes();
                else
                    otherPcEdits();
                drive::enter(d->EditEnd, QStringLiteral("10:30"));
                drive::click(d->BitBtnServiceSave);
                dialogClosed = !d->isVisible();
                if (d->isVisible())
                    static_cast<QDialog*>(d)->done(2);
            });
            emit f->GridList->rowDoubleClicked(0);
            drive::settle();
            QVERIFY(dialogClosed);
        } else {
            if (other == QLatin1String("delete"))
                otherPcDeletes();
            else
                otherPcEdits();
            f->GridList->setCurrentDataRow(0);
            drive::click(f->BitBtnDel);
            drive::settle();
        }

        const QStringList kept{QStringLiteral("20230508 9:00-10:00 43"), QStringLiteral("20230515 9:00-10:00 42")};
        QVERIFY2(fx->rec.texts().contains(kChanged), qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        if (action == QLatin1String("edit") && other == QLatin1String("delete"))
            shot(f, QStringLiteral("record_form_visit_changed_elsewhere"));
        // Nothing written: what the other PC left stays, the month row as it was.
        QCOMPARE(storedVisits(), other == QLatin1String("delete") ? QStringList{QStringLiteral("20230515 9:00-10:00 42")}
                                                                  : kept);
        QCOMPARE(monthRow(1), rowBefore);
        // The list is read again: it shows what is stored.
        QCOMPARE(int(f->VisitRows.size()), other == QLatin1String("delete") ? 1 : 2);
    }

    // Home care decided from the 10th, mobility until the 15th; a visit of the 8th or the 20th.
    void visitOutsideTheDecisionPeriodAsks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        const QString home = QStringLiteral("指定された日付（５月８日）は受給者証の支給決定期間（令和05年05月10日～令和06年03月31日）"
                                            "の範囲外です。登録を行いますか？");
        const QString outing = QStringLiteral("指定された日付（５月２０日）は受給者証の支給決定期間（令和05年04月01日～令和05年05月15日）"
                                              "の範囲外です。登録を行いますか？");
        QTest::newRow("home care, outside, no") << 1 << 8 << QStringLiteral("no") << home;
        QTest::newRow("home care, outside, yes") << 1 << 8 << QStringLiteral("yes") << home;
        QTest::newRow("home care, inside") << 1 << 20 << QString() << QString();
        QTest::newRow("mobility, outside, no") << 2 << 20 << QStringLiteral("no") << outing;
        QTest::newRow("mobility, outside, yes") << 2 << 20 << QStringLiteral("yes") << outing;
        QTest::newRow("mobility, inside") << 2 << 8 << QString() << QString();
    }
    void visitOutsideTheDecisionPeriodAsks()
    {
        QFETCH(int, kind);
        QFETCH(int, day);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET KYOTAKU_SUPPLY_START_DATE = 20230510, KYOTAKU_SUPPLY_END_DATE = 20240331, "
                                    "GAISYUTU_SUPPLY_START_DATE = 20230401, GAISYUTU_SUPPLY_END_DATE = 20230515"));
        fx->code(kMonth, 1, 2, 111120, 400);  // body care of an hour
        QVERIFY(chooseOnList(list, kMonth));
        drive::click(kind == 1 ? list->BitBtnKyotaku : list->BitBtnGaisyutu);
        TFormServiceJissekiFrame* f = FormServiceJisseki_H2404;
        QVERIFY(f);
        fx->rec.clear();
        fx->rec.setFallbackAnswer(answer == QLatin1String("no") ? MsgResult::No : MsgResult::Yes);
        const bool saved = visitThroughDialog(f, day, -1, QStringLiteral("10:00"), QStringLiteral("11:00"));
        const QStringList texts = fx->rec.texts();
        if (question.isEmpty())
            QVERIFY2(!texts.join(QString()).contains(QStringLiteral("支給決定期間")), qPrintable(texts.join(QLatin1Char('/'))));
        else
            QVERIFY2(texts.contains(question), qPrintable(texts.join(QLatin1Char('/'))));
        const int stored = fx->count(QStringLiteral("SERVICE_DATE = %1 AND JIGYO_SERVICE_ID = %2").arg(kMonth * 100 + day).arg(kind));
        QVERIFY2((stored > 0) == (answer != QLatin1String("no")), qPrintable(texts.join(QLatin1Char('/'))));
        QCOMPARE(saved, answer != QLatin1String("no"));
    }

    // Three mobility visits of 10:00-11:30 against a cap of 700 (the third reaches it); the
    // first edited to end at 12:00, then the third deleted: after each, the visits' co-payments
    // are the month's split in day order and add up to the month's co-payment.
    void mobilityCoPaymentsFollowTheMonthAfterAnEditAndADelete()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET GAISYUTU_HONNIN_GENDO_YEN = 700"));
        QVERIFY(chooseOnList(list, kMonth));
        drive::click(list->BitBtnGaisyutu);
        TFormServiceJissekiFrame* f = FormServiceJisseki_H2404;
        QVERIFY(f);
        for (int day : {5, 12, 19})
            QVERIFY2(visitThroughDialog(f, day, -1, QStringLiteral("10:00"), QStringLiteral("11:30")),
                     qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        QCOMPARE(int(f->VisitRows.size()), 3);
        const int one = fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = 20230505 "
                                                  "AND HONNIN_HUTAN > 0")).toInt();
        QVERIFY(one > 0 && 2 * one < 700 && 3 * one > 700);
        QCOMPARE(sheetCoPayments(), 700);

        // The time of the first visit: its co-payment is its new split, the third pays the rest.
        fx->rec.clear();
        QVERIFY2(visitThroughDialog(f, 5, 0, QString(), QStringLiteral("12:00")),
                 qPrintable(fx->rec.texts().join(QLatin1Char('/'))));
        const auto visitCoPayment = [&](int day) {
            return fx->scalar(QStringLiteral("SELECT SUM(HONNIN_HUTAN) FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = %1")
                                  .arg(kMonth * 100 + day)).toInt();
        };
        const int longer = visitCoPayment(5);
        QVERIFY2(longer > one, qPrintable(QString::number(longer)));
        QCOMPARE(visitCoPayment(12), one);
        QCOMPARE(visitCoPayment(19), 700 - longer - one);
        QCOMPARE(monthCoPayment(), 700);
        QCOMPARE(sheetCoPayments(), monthCoPayment());

        // The third deleted: the month falls below the cap, and so do the visits.
        f->GridList->setCurrentDataRow(2);
        drive::click(f->BitBtnDel);
        drive::settle();
        QCOMPARE(int(f->VisitRows.size()), 2);
        QCOMPARE(monthCoPayment(), longer + one);
        QCOMPARE(sheetCoPayments(), monthCoPayment());
        // Every visit's co-payment and transfer add up to its amount.
        QCOMPARE(fx->count(QStringLiteral("JIGYO_SERVICE_ID = 2 AND HONNIN_HUTAN + KYUFU_IKOUGAKU <> SERVICE_YEN "
                                          "AND SERVICE_YEN > 0")),
                 0);
    }

    // The sentence of the decision period as the clerk reads it, and the new boxes as shown
    // (saved as pictures when NB_SHOT_DIR names a folder).
    void theNewSentencesAsShown()
    {
        const QString q = *SupplyPeriodQuestion(20191003, {20191016, 20200930});
        QCOMPARE(q, QStringLiteral("指定された日付（１０月３日）は受給者証の支給決定期間（令和01年10月16日～令和02年09月30日）の範囲外です。"
                                   "登録を行いますか？"));
        QVERIFY(!SupplyPeriodQuestion(20191016, {20191016, 20200930}));
        QVERIFY(!SupplyPeriodQuestion(20191003, {0, 20200930}));
        QCOMPARE(VisitChangedElsewhereMessage(), kChanged);
        if (qEnvironmentVariableIsEmpty("NB_SHOT_DIR"))
            return;
        const nb::win::MessageHook recorder = nb::win::setMessageHook({});
        qputenv("NOBELSA_SHOW_MESSAGE_BOXES", "1");
        const struct { const char* name; QString text; bool question; } boxes[] = {
            {"visit_changed_elsewhere_box", kChanged, false},
            {"decision_period_question_box", q, true},
        };
        for (const auto& b : boxes) {
            whenModal([&](QWidget* w) {
                drive::grabPng(w, QDir(QString::fromLocal8Bit(qgetenv("NB_SHOT_DIR"))).filePath(QString::fromLatin1(b.name) +
                                                                                                QStringLiteral(".png")));
                static_cast<QDialog*>(w)->reject();
            });
            if (b.question)
                nb::win::askYesNo(b.text, MsgResult::No);
            else
                nb::win::showWarning(b.text);
        }
        qunsetenv("NOBELSA_SHOW_MESSAGE_BOXES");
        nb::win::setMessageHook(recorder);
    }

    // The slot of the month's addition line alone (its visit deleted on another PC, the
    // addition left by an older program): the delete still places the addition anew.
    void deletingTheAdditionsSlotAloneStillMovesIt()
    {
        nb::db::Connection& db = fx->wdb.connection();
        rows->line(1, kOffice, 1, kRiyousya, 20230503, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 111120, 400);
        rows->line(2, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1,
                   JougenKanriKasanCode, 150, JougenKanriKasanCode);
        const TSaveVisitResult r =
            DeleteVisit(db, db.defaultTransaction(), fx->context(kMonth).Visit, TVisitKey{8, 600, 660, 1, 1});
        QCOMPARE(int(r.Status), int(TSaveVisitStatus::Saved));
        QCOMPARE(fx->count(QStringLiteral("SERVICE_CODE = 115010 AND SERVICE_DATE = 20230503")), 1);
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = 20230508")), 0);
    }
};

QTEST_MAIN(TestRecordFormVisitChecks)
#include "tst_record_form_visit_checks.moc"
