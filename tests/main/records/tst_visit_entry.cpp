// The visit-entry dialog of the three rule periods, driven through its controls on a working
// database: the controls of each profile, a new visit on picked days, an edit restoring its
// boxes, the care-worker filter, the overlap question per period, the keys, cancel asking.

#include "Form_Ent_Kyotaku.h"
#include "Form_Ent_Kyotaku_H2404.h"
#include "Form_Ent_Kyotaku_R0304.h"
#include "RecordsFixture.h"

#include "StyledControls.h"
#include "TSaNumEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QApplication>
#include <QtTest>

using namespace nb::records;
using nb::win::MsgResult;
using recordstest::Fixture;
namespace drive = nb::test::drive;

namespace {
// Months are written yyyymm, and the tests build a full date as month * 100 + day, so 202305 and
// day 3 give 20230503. Dialog and month are chosen separately:
// mobilityBandCellOfNoHalfHourIsRefused runs the H2704 profile on kR0304Month.
constexpr int kR0304Month = 202305;
constexpr int kH2704Month = 202005;
constexpr int kH2404Month = 201405;

// Both lists are picked by row, not by id. Row 0 of the worker list is 設定なし, so the default
// helperRow of 1 takes the first real worker. The times go in exactly as written, so a caller can
// pass "10.00" to exercise the rewriting done when the box is left.
void fillVisit(TFormEntKyotaku* f, const char* start, const char* end, int helperRow = 1)
{
    drive::choose(f->ComboBoxServiceItem, 0);  // 身体介護
    drive::choose(f->ComboBoxHelper1, helperRow);
    drive::enter(f->EditStart, QString::fromLatin1(start));
    drive::enter(f->EditEnd, QString::fromLatin1(end));
}
} // namespace

// QtTest calls init() before and cleanup() after each test function and each data row, so every
// run has its own Fixture. A test builds a dialog from a context of that fixture, calls Prepare()
// to load it, shows it, works its controls, then compares the dialog, the messages recorded in
// fx->rec and the stored lines. The order matters: controls are filled by Prepare(), and
// isVisible() is false until the dialog is shown.
class TestVisitEntry : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;

    // Saves a visit through a dialog of the profile; returns the dialog's result.
    int saveVisit(const TEntryDialogProfile& p, int month, std::vector<int> days, const char* s, const char* e,
                  std::vector<TKasanBox> ticks = {}, int helperRow = 1)
    {
        // The day list is moved into the context here, so the next line has to read the first day
        // back from f.context() and not from days.
        TFormEntKyotaku f(p, fx->context(month, std::move(days)));
        // PickedDays.front() requires at least one picked day. A refusal to open returns -1, which
        // differs from the results 1 (saved) and 2 (cancelled or refused to open) that the tests
        // compare with.
        if (!f.Prepare(0, f.context().Visit.PickedDays.front(), {}, {}, 0, 0, 0, 0, 0))
            return -1;
        f.show();
        fillVisit(&f, s, e, helperRow);
        // A box asked for in ticks but missing from KasanBoxes is passed over silently, so a
        // caller that depends on a tick has to check the stored result.
        for (auto& [b, c] : f.KasanBoxes)
            if (std::find(ticks.begin(), ticks.end(), b) != ticks.end())
                drive::tick(c, true);
        // The outcome of the click is not asserted here. The dialog's result goes back to the
        // caller, which compares it with 1, so a refused save fails in the test that asked for it.
        drive::click(f.BitBtnServiceSave);
        return f.result();
    }

private slots:
    void init()
    {
        // The tests save one-hour visits by default, and a home-care visit is coded from its
        // number of units: 2 units of 30 minutes with code 111120 here. A test that saves another
        // length adds its own code, as the overlap test does with 8 units for four hours.
        fx = std::make_unique<Fixture>();
        for (int m : {kR0304Month, kH2704Month, kH2404Month}) {
            fx->code(m, 1, 2, 111120, 400);
            fx->kasan(m, 116020, 200);
            fx->kasan(m, 116105, 200);
        }
    }
    // Releasing the fixture here means the old one is gone before the next is built. The
    // assignment in init() alone would construct the new Fixture while the previous one still
    // existed.
    void cleanup() { fx.reset(); }

    // The profile column is an index into the two arrays of controlsPerProfile(): 0 R0304, 1
    // H2704, 2 H2404. In each row the present and absent lists together name the same five boxes,
    // so a box moved between profiles has to move between the lists as well.
    void controlsPerProfile_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("saveCaption");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("dropRows");
        // The two-line caption with (F12) belongs to this row alone, matching
        // escapeAndF12OnlyInThe2021Profile, where F12 saves in this profile and does nothing in
        // H2404.
        QTest::newRow("R0304") << 0 << QStringList{"chkSyokai", "chkKinkyu", "chkKinkyuTiiki", "chkRenkei", "chkKakutan"}
                               << QStringList{} << QStringLiteral("追加登録\n(F12)") << 450 << 20;
        QTest::newRow("H2704") << 1 << QStringList{"chkSyokai", "chkKinkyu", "chkRenkei", "chkKakutan"}
                               << QStringList{"chkKinkyuTiiki"} << QStringLiteral("追加登録") << 450 << 8;
        QTest::newRow("H2404") << 2 << QStringList{"chkSyokai", "chkKinkyu"}
                               << QStringList{"chkKinkyuTiiki", "chkRenkei", "chkKakutan"} << QStringLiteral("追加登録") << 404 << 8;
    }
    void controlsPerProfile()
    {
        QFETCH(int, profile);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QString, saveCaption);
        QFETCH(int, height);
        QFETCH(int, dropRows);
        // The order of both arrays has to follow the profile numbers of the data rows. A swap
        // would open one period's dialog and compare it with another's expectations.
        const TEntryDialogProfile* p[] = {&EntryProfileR0304(), &EntryProfileH2704(), &EntryProfileH2404()};
        const int months[] = {kR0304Month, kH2704Month, kH2404Month};
        TFormEntKyotaku f(*p[profile], fx->context(months[profile], {4}));
        QVERIFY(f.Prepare(0, 4, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        for (const QString& n : present) {
            auto* c = f.findChild<QCheckBox*>(n);
            QVERIFY2(c && c->isVisible(), qPrintable(n));
        }
        // An absent box must not exist as a child at all. A box that was created and hidden would
        // fail here.
        for (const QString& n : absent)
            QVERIFY2(!f.findChild<QCheckBox*>(n), qPrintable(n));
        QCOMPARE(f.BitBtnServiceSave->text(), saveCaption);
        QCOMPARE(f.height(), height);
        QCOMPARE(f.ComboBoxHelper1->maxVisibleItems(), dropRows);
        QCOMPARE(f.PanelTitle->text(), QStringLiteral("居宅サービス登録"));
        QCOMPARE(f.PanelKeikakuJissi->text(), QStringLiteral("実績　追加"));
        // The dialog has been shown by now, so a false isVisible() means that the group itself is
        // hidden. Before show() this check would pass for any control.
        QVERIFY(!f.GroupBoxFutangaku->isVisible());
        recordstest::shot(&f, QStringLiteral("visit_entry_%1").arg(QString::fromLatin1(p[profile]->Name)));
    }

    // The program sets its font in pixels (13 px): the title band is two points larger than
    // that, never the 1-point text "pointSize() + 2" gave.
    void titleBandIsEnlargedFromAPixelFont()
    {
        const QFont before = QApplication::font();
        QFont app(QStringLiteral("IPAexGothic"));
        // QFont::pointSize() returns -1 for a font sized in pixels, and -1 + 2 is the 1-point size
        // that this test guards against.
        app.setPixelSize(13);
        QApplication::setFont(app);
        {
            // The dialog lives in an inner scope so that it is destroyed before the application
            // font is put back, and the change does not reach a dialog still open.
            TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {4}));
            QVERIFY(f.Prepare(0, 4, {}, {}, 0, 0, 0, 0, 0));
            f.show();
            // QFontInfo reports the size of the font really used, in pixels, however it was
            // requested. At 96 dpi, 13 px is 9.75 pt and two points more come to about 15.7 px; at
            // 72 dpi the sum is 15 px. The limit of 15 holds for both.
            const QFontInfo title(f.PanelTitle->font());
            QVERIFY2(title.pixelSize() >= 15, qPrintable(QString::number(title.pixelSize())));
            QVERIFY(f.PanelTitle->font().bold());
            recordstest::shot(&f, QStringLiteral("visit_entry_title_pixel_font"));
        }
        QApplication::setFont(before);
    }

    void newVisitOnPickedDaysThreeTenFive()
    {
        // The days are given out of order on purpose, to see that neither the caption nor the save
        // depends on the order of picking.
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {3, 10, 5}));
        QVERIFY(f.Prepare(0, 3, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        // The caption runs from the lowest to the highest day. With 3, 10, 5 picked it ends at 10,
        // although 5 was picked last.
        QCOMPARE(f.PanelDate->text(), QStringLiteral("５月3..10日"));
        // The start is typed with a dot. Leaving the box has to turn it into 10:00 before the
        // duration and the band cell are worked out from it.
        fillVisit(&f, "10.00", "11:00");
        QCOMPARE(f.EditStart->text(), QStringLiteral("10:00"));
        QCOMPARE(f.PanelTime->text(), QStringLiteral("01:00"));
        // Column 1 is the daytime band. The hour from 10:00 to 11:00 lies wholly inside it, so the
        // cell holds the same 01:00 as PanelTime.
        QCOMPARE(f.GridTime->item(0, 1)->text(), QStringLiteral("01:00"));
        drive::enter(f.SaNumCarfare, QStringLiteral("300"));
        QVERIFY(drive::click(f.BitBtnServiceSave));
        QVERIFY2(f.result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        // One click has to write one line per picked day. The date is part of the condition, so
        // two lines on one day and none on another would fail even though the total was right.
        for (int d : {3, 5, 10})
            QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = %1 AND SERVICE_CODE = 111120 AND HELPER_ID1 = 42")
                                   .arg(kR0304Month * 100 + d)),
                     1);
        // The car fare is stored per visit and not once per save: 300 yen on three days makes
        // three lines.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_YEN = 300")).toInt(), 3);
        // Committed: another connection sees it.
        auto other = fx->wdb.openAnother();
        // The count of 3 taken over the whole table also shows that the save left no extra visit
        // line behind.
        nb::db::Query q(*other);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI"));
        q.open();
        QCOMPARE(q.field(0).asInteger(), 3);
        q.close();
        other->defaultTransaction().commit();
    }

    // 交通費 has six digits: a seventh typed without separators is refused as it is typed, so
    // the box shows 123,456 once it is left and the visit's car-fare line holds 123,456 yen.
    void sevenDigitCarFareKeepsTheNumberShown()
    {
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {4}));
        QVERIFY(f.Prepare(0, 4, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        fillVisit(&f, "10:00", "11:00");
        drive::enter(f.SaNumCarfare, QStringLiteral("1234567"));
        QCOMPARE(f.SaNumCarfare->text(), QStringLiteral("123,456"));
        // unitValue() gives the number behind the text without its separator. It is an optional,
        // so an empty box can be told apart from a fare of 0.
        QCOMPARE(f.SaNumCarfare->unitValue(), std::optional<qint64>(123456));
        QVERIFY(drive::click(f.BitBtnServiceSave));
        QVERIFY2(f.result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        // LIST joins the values of all matching rows with commas. A second car-fare line would
        // give "123456,123456" and fail, so this checks the number of lines as well as the amount.
        QCOMPARE(fx->scalar(QStringLiteral("SELECT LIST(SERVICE_YEN) FROM R_SERVICE_GAI_MEISAI WHERE CAR_FARE = 1")).toString(),
                 QStringLiteral("123456"));
    }

    // A save whose commit the database refuses (a commit trigger, as a full disk does): the
    // dialog says so and stays open with the input; the second 登録, once commits go through
    // again, saves the visit once, not the failed attempt's lines as well.
    void secondSaveAfterAFailedCommitSavesOnce()
    {
        fx->wdb.exec(QStringLiteral("CREATE SEQUENCE G_FAIL_COMMIT"));
        fx->wdb.exec(QStringLiteral("CREATE EXCEPTION E_COMMIT_REFUSED 'commit refused'"));
        // GEN_ID with a step of 0 reads the sequence without changing it. The trigger raises only
        // when that value is the committing connection's own number and there are visit lines to
        // be seen, so commits on other connections, and commits with no visit line, go through.
        fx->wdb.exec(QStringLiteral(
            "CREATE TRIGGER T_REFUSE_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
            "IF (GEN_ID(G_FAIL_COMMIT, 0) = CURRENT_CONNECTION AND EXISTS (SELECT 1 FROM R_SERVICE_MEISAI)) "
            "THEN EXCEPTION E_COMMIT_REFUSED; END"));
        // The reconnect comes after the trigger is created, so the program's connection starts
        // with it in place. It also has to come before the connection number is read, because a
        // new connection gets a new number.
        DM1->Disconnect();
        DM1->Connect();
        const int me = [] {
            nb::db::Query q(DM1->db());
            q.setSql(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
            q.open();
            const int id = q.field(0).asInteger();
            q.close();
            // The query opened a transaction on the program's own connection. It is ended here so
            // that the dialog starts with none active.
            DM1->db().defaultTransaction().commit();
            return id;
        }();
        // The sequence names the connection whose commits of visit lines fail (it changes
        // outside any transaction).
        auto refuseCommitsOf = [&](int connection) {
            // The step is the wanted number minus the current one, which sets the sequence to the
            // wanted value. From 0 to connection 12 the step is 12, and back to 0 it is -12.
            fx->wdb.scalar(QStringLiteral("SELECT GEN_ID(G_FAIL_COMMIT, %1 - GEN_ID(G_FAIL_COMMIT, 0)) FROM RDB$DATABASE")
                               .arg(connection));
        };
        fx->rec.setFallbackAnswer(MsgResult::Yes);  // an overlap question would be answered yes
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {7}));
        // The dialog is a local variable and is used after the click, so closing must not delete
        // it.
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(f.Prepare(0, 7, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        fillVisit(&f, "10:00", "11:00");
        refuseCommitsOf(me);
        drive::click(f.BitBtnServiceSave);
        QVERIFY(f.result() != 1);
        QVERIFY(f.isVisible());
        QVERIFY2(fx->rec.count() > 0 && fx->rec.last().kind == nb::win::MsgKind::Error,
                 qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        // The failed save has to end its transaction. Lines left pending in an open one would be
        // committed together with those of the second save, and the visit would be stored twice.
        QVERIFY(!DM1->IBTransaction1.active());
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = %1").arg(kR0304Month * 100 + 7)), 0);

        // Setting the number to 0 lifts the refusal. The messages are cleared as well, so a
        // failure below reports what the second attempt said.
        refuseCommitsOf(0);
        fx->rec.clear();
        QVERIFY(drive::click(f.BitBtnServiceSave));
        QVERIFY2(f.result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        QCOMPARE(fx->count(QStringLiteral("SERVICE_DATE = %1").arg(kR0304Month * 100 + 7)), 1);
    }

    void pickedDayBeforeTheContractRefusesToOpen()
    {
        auto ctx = fx->context(kR0304Month, {3, 10});
        // The contract starts on 20230505, so day 3 lies before it and day 10 after it. One day
        // out of range is enough to refuse the whole list.
        ctx.Visit.ContractStart = kR0304Month * 100 + 5;
        // The constructor fills the global pointer and the destructor empties it, which the
        // comparisons here and after the delete confirm. The QPointer follows the object in the
        // same way.
        QPointer<TFormEntKyotaku_R0304> f = new TFormEntKyotaku_R0304(ctx);
        QCOMPARE(FormEntKyotaku_R0304, f.data());
        // The call returns without a control being touched, since the refusal comes instead of the
        // dialog. The result 2 is the one a cancelled dialog gives.
        QCOMPARE(f->ExecuteEntry(0, 3, {}, {}, 0, 0, 0, 0), 2);
        QCOMPARE(fx->rec.count(), 1);
        // The message names the first day that is out of range, and a contract without an end date
        // is written as なし.
        QVERIFY(fx->rec.last().text.startsWith(QStringLiteral("指定された日付（５月３日）は契約年月日の範囲外です。")));
        QVERIFY(fx->rec.last().text.endsWith(QStringLiteral("契約終了年月日（なし）")));
        delete f;
        QVERIFY(!FormEntKyotaku_R0304);
    }

    void badTimeKeepsInputAndWritesNothing()
    {
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {3}));
        QVERIFY(f.Prepare(0, 3, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        fillVisit(&f, "10:00", "25:00");
        drive::click(f.BitBtnServiceSave);
        QCOMPARE(fx->rec.last().text, QStringLiteral("提供終了時間を確認してください。"));
        QCOMPARE(f.EditEnd->text(), QStringLiteral("25:00"));
        QVERIFY(f.isVisible());
        // count() takes a condition on the visit lines, and "1 = 1" matches every line, so 0 means
        // that nothing was stored for any day.
        QCOMPARE(fx->count(QStringLiteral("1 = 1")), 0);
    }

    void editRestoresBoxesAndCancelAsks()
    {
        QCOMPARE(saveVisit(EntryProfileR0304(), kR0304Month, {8}, "10:00", "11:00", {TKasanBox::Syokai, TKasanBox::Renkei}), 1);
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month));
        // The first argument is -1 for an edit and 0 for a new visit. The stored visit is found by
        // its day, start, end, content and ordinal, so the context needs no picked days.
        QVERIFY(f.Prepare(-1, 8, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 1, 0, 0, 0));
        f.show();
        QCOMPARE(f.PanelKeikakuJissi->text(), QStringLiteral("実績　修正"));
        QCOMPARE(f.BitBtnServiceSave->text(), QStringLiteral("修正登録\n(F12)"));
        QCOMPARE(f.ComboBoxServiceItem->currentData().toInt(), 1);
        QCOMPARE(f.ComboBoxHelper1->currentData().toInt(), 42);
        QCOMPARE(f.EditStart->text(), QStringLiteral("10:00"));
        // Every box is compared, not just the two saved ones, so a box ticked by mistake on
        // loading is found too.
        for (auto& [b, c] : f.KasanBoxes)
            QCOMPARE(c->isChecked(), b == TKasanBox::Syokai || b == TKasanBox::Renkei);
        // Filling the controls from the stored visit must not count as a change, or closing an
        // untouched visit would raise the question.
        QVERIFY(!f.IsEntryChanged());
        // A changed box counts as a change: cancel asks, No stays, Yes closes.
        drive::tick(f.findChild<QCheckBox*>(QStringLiteral("chkKakutan")), true);
        // The answer is queued before the click because the question is put and answered while the
        // click is being handled.
        fx->rec.answer(MsgResult::No);
        drive::click(f.BitBtnClose);
        QCOMPARE(fx->rec.last().text, QStringLiteral("データは修正されています。キャンセルして閉じますか？"));
        QVERIFY(f.isVisible());
        fx->rec.answer(MsgResult::Yes);
        drive::click(f.BitBtnClose);
        QCOMPARE(f.result(), 2);
        QCOMPARE(fx->count(QStringLiteral("SERVICE_CODE = 116105")), 1);
    }

    void editOfTwoVisitsWithEqualTimesLoadsByContent()
    {
        // The first visit has an addition and the one inserted below has none, so any ticked box
        // after loading content 2 must have come from the wrong visit.
        QCOMPARE(saveVisit(EntryProfileR0304(), kR0304Month, {8}, "10:00", "11:00", {TKasanBox::Syokai}), 1);
        // The same day, times and ordinal, content 2: stored beside it.
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                    "RIYOUSYA_ID, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, "
                                    "SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, HELPER_NUMBER, SERVICE_POINT) "
                                    "VALUES (100, %1, 1, %2, %3, 2, 112120, '10:00', '11:00', 4, 1, 1, 200)")
                         .arg(recordstest::kOffice).arg(recordstest::kRiyousya).arg(kR0304Month * 100 + 8));
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month));
        QVERIFY(f.Prepare(-1, 8, QStringLiteral("10:00"), QStringLiteral("11:00"), 2, 1, 0, 0, 0));
        QCOMPARE(f.ComboBoxServiceItem->currentData().toInt(), 2);
        for (auto& [b, c] : f.KasanBoxes)
            QVERIFY(!c->isChecked());  // the first visit's addition is not mixed in
    }

    void hiddenCareWorkers()
    {
        // 2021-04: not offered for a new visit, but an edited visit keeps its own worker.
        {
            TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {2}));
            QVERIFY(f.Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0));
            // The two rows are 設定なし and worker 42. Worker 43 is missing here, while the H2704 list
            // below has three rows and includes 43.
            QCOMPARE(f.ComboBoxHelper1->count(), 2);
            QCOMPARE(f.ComboBoxHelper1->itemText(0), QStringLiteral("設定なし"));
            QCOMPARE(f.ComboBoxHelper1->findData(43), -1);
        }
        {
            TFormEntKyotaku f(EntryProfileH2704(), fx->context(kH2704Month, {2}));
            QVERIFY(f.Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0));
            QCOMPARE(f.ComboBoxHelper1->count(), 3);
            QVERIFY(f.ComboBoxHelper1->findData(43) > 0);
            f.show();
            fillVisit(&f, "9:00", "10:00", f.ComboBoxHelper1->findData(43));
            drive::click(f.BitBtnServiceSave);
            QVERIFY2(f.result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        }
        // The 2021-04 dialog opening a visit of the hidden worker (same office and kind).
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET SERVICE_DATE = %1").arg(kR0304Month * 100 + 2));
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month));
        QVERIFY(f.Prepare(-1, 2, QStringLiteral("9:00"), QStringLiteral("10:00"), 1, 1, 0, 0, 0));
        QCOMPARE(f.ComboBoxHelper1->currentData().toInt(), 43);
        // The value to be saved is checked as well as the list, since a later save would otherwise
        // drop the worker from the visit.
        QCOMPARE(f.toEntry().HelperId, 43);
    }

    void removedCareWorkerIsNamedAtSave()
    {
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {2}));
        QVERIFY(f.Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        fillVisit(&f, "9:00", "10:00");
        // The worker is deleted after the dialog has filled its list, so the choice on screen is
        // out of date by the time of the click. The save has to check the worker again and not
        // rely on the list.
        fx->wdb.exec(QStringLiteral("DELETE FROM M_HELPER WHERE HELPER_ID = 42"));
        drive::click(f.BitBtnServiceSave);
        QVERIFY(fx->rec.last().text.contains(QStringLiteral("山田　花子")));
        QVERIFY(f.isVisible());
        QCOMPARE(fx->count(QStringLiteral("1 = 1")), 0);
    }

    void overlapQuestionOncePerSaveOrPerLine_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("questions");
        // The stored visits at 9:00 and 13:00 both overlap the third one. H2704 puts one question
        // for the save, while H2404 puts one for each overlapping visit, hence 1 and 2.
        QTest::newRow("H2704 once") << 1 << 1;
        QTest::newRow("H2404 per line") << 2 << 2;
    }
    void overlapQuestionOncePerSaveOrPerLine()
    {
        QFETCH(int, profile);
        QFETCH(int, questions);
        const TEntryDialogProfile& p = profile == 1 ? EntryProfileH2704() : EntryProfileH2404();
        const int month = profile == 1 ? kH2704Month : kH2404Month;
        QCOMPARE(saveVisit(p, month, {6}, "9:00", "10:00"), 1);
        QCOMPARE(saveVisit(p, month, {6}, "13:00", "14:00"), 1);
        fx->rec.clear();
        // Each question is answered yes, so the save runs to its end and all of its questions are
        // counted. An answer of no could stop it after the first.
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        // 9:30 .. 13:30 overlaps both.
        fx->code(month, 1, 8, 111400, 1400);
        QCOMPARE(saveVisit(p, month, {6}, "9:30", "13:30"), 1);
        int asked = 0;
        for (const auto& m : fx->rec.messages())
            asked += m.kind == nb::win::MsgKind::Question ? 1 : 0;
        QCOMPARE(asked, questions);
    }

    void twoHourGapAtTen_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<bool>("joined");
        QTest::newRow("R0304") << 0 << true;
        QTest::newRow("H2404") << 2 << false;
    }
    void twoHourGapAtTen()
    {
        QFETCH(int, profile);
        QFETCH(bool, joined);
        const TEntryDialogProfile& p = profile == 0 ? EntryProfileR0304() : EntryProfileH2404();
        const int month = profile == 0 ? kR0304Month : kH2404Month;
        // The two visits touch at 10:00 and make two hours when joined, so a code for 4 units is
        // provided. Both saves succeed in either profile; what differs is whether the two-hour
        // message appears.
        fx->code(month, 1, 4, 111140, 700);
        QCOMPARE(saveVisit(p, month, {12}, "9:00", "10:00"), 1);
        fx->rec.clear();
        QCOMPARE(saveVisit(p, month, {12}, "10:00", "11:00"), 1);
        QCOMPARE(fx->rec.texts().contains(TwoHourMessage()), joined);
    }

    void escapeAndF12OnlyInThe2021Profile()
    {
        {
            TFormEntKyotaku f(EntryProfileH2404(), fx->context(kH2404Month, {2}));
            QVERIFY(f.Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0));
            f.show();
            fillVisit(&f, "9:00", "10:00");
            // Both keys are sent to a filled dialog. It has to stay open with nothing stored, so
            // in this profile F12 does not save and Escape does not close.
            QTest::keyClick(f.EditTekiyou, Qt::Key_F12);
            QTest::keyClick(f.EditTekiyou, Qt::Key_Escape);
            QVERIFY(f.isVisible());
            QCOMPARE(fx->count(QStringLiteral("1 = 1")), 0);
        }
        {
            TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {2}));
            QVERIFY(f.Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0));
            f.show();
            QTest::keyClick(f.EditStart, Qt::Key_Escape);   // unchanged: closes at once
            QVERIFY(!f.isVisible());
            QCOMPARE(f.result(), 2);
            QCOMPARE(fx->rec.count(), 0);
        }
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {2}));
        QVERIFY(f.Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        fillVisit(&f, "9:00", "10:00");
        QTest::keyClick(f.EditTekiyou, Qt::Key_F12);
        QVERIFY2(f.result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
        QCOMPARE(fx->count(QStringLiteral("SERVICE_CODE = 111120")), 1);
    }

    void bandCellsAreWholeStepsOfTheContent()
    {
        fx->code(kR0304Month, 2, 2, 112120, 200);
        TFormEntKyotaku f(EntryProfileR0304(), fx->context(kR0304Month, {2}));
        QVERIFY(f.Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        fillVisit(&f, "9:00", "10:00");
        drive::tick(f.BitCheckJikanTai, true);
        QVERIFY(f.GridTime->isEnabled());
        f.GridTime->item(0, 1)->setText(QStringLiteral("0:45"));
        // GridTimeExit() is called directly and returns false when the cells are refused. The
        // content decides the step: 0:45 is one and a half half hours but three whole quarter
        // hours, so the same cell passes once the content is changed.
        QVERIFY(!f.GridTimeExit());
        QCOMPARE(fx->rec.last().text, QStringLiteral("３０分単位での時間を入力してください。"));
        drive::choose(f.ComboBoxServiceItem, 1);   // 家事援助: quarter hours
        QVERIFY(f.GridTimeExit());
        f.GridTime->item(0, 1)->setText(QStringLiteral("ab"));
        QVERIFY(!f.GridTimeExit());
        QCOMPARE(fx->rec.last().text, QStringLiteral("時間帯は１５分単位で入力してください。"));
    }

    // Mobility under the quarter-hour rules is billed by the half hour: a band cell "00:00"
    // (one quarter hour, billed as nothing) is refused as "00:15" is, a grid left empty is
    // refused for its want of a band, and neither writes a line; "00:30" is saved.
    void mobilityBandCellOfNoHalfHourIsRefused_data()
    {
        QTest::addColumn<int>("profile");  // 0: 2012-04, 1: 2015-04
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("message");  // empty: saved
        const QString halfHours = QStringLiteral("３０分単位での時間を入力してください。");
        QTest::newRow("2012-04 00:00") << 0 << "00:00" << halfHours;
        QTest::newRow("2015-04 00:00") << 1 << "00:00" << halfHours;
        QTest::newRow("2015-04 00:15") << 1 << "00:15" << halfHours;
        QTest::newRow("2015-04 empty") << 1 << "" << QStringLiteral("時間帯を入力してください。");
        QTest::newRow("2015-04 00:30") << 1 << "00:30" << "";
    }
    void mobilityBandCellOfNoHalfHourIsRefused()
    {
        QFETCH(int, profile);
        QFETCH(QString, cell);
        QFETCH(QString, message);
        // The 2015-04 rows run the H2704 profile on the 2023 month: the rules come from the
        // dialog's profile. The third argument of context(), 2, makes the visit a mobility one.
        const int month = profile == 0 ? kH2404Month : kR0304Month;
        TFormEntKyotaku f(profile == 0 ? EntryProfileH2404() : EntryProfileH2704(), fx->context(month, {2}, 2));
        QVERIFY(f.Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        fillVisit(&f, "9:00", "10:00");
        drive::tick(f.BitCheckJikanTai, true);
        // The times 9:00 to 10:00 have already filled the daytime cell, so every cell is written
        // again, and only column 1 keeps the value under test.
        for (int c = 0; c < BandCount; ++c)
            f.GridTime->item(0, c)->setText(c == 1 ? cell : QString());
        fx->rec.clear();
        drive::click(f.BitBtnServiceSave);
        if (message.isEmpty()) {
            QVERIFY2(f.result() == 1, qPrintable(fx->rec.texts().join(QStringLiteral("|"))));
            QCOMPARE(fx->count(QStringLiteral("JIGYO_SERVICE_ID = 2 AND SERVICE_POINT > 0")), 1);
            return;
        }
        QVERIFY(f.isVisible());
        // The whole list is compared, so a second message after the refusal would fail as well.
        QCOMPARE(fx->rec.texts(), QStringList{message});
        QCOMPARE(f.focusWidget(), static_cast<QWidget*>(f.GridTime));
        QCOMPARE(fx->count(QStringLiteral("1 = 1")), 0);
    }

    void mobilityShowsTheCoPaymentGroup()
    {
        auto ctx = fx->context(kR0304Month, {2, 3}, 2);
        ctx.SchoolCommuteAmount = 5;
        TFormEntKyotaku f(EntryProfileH2704(), ctx);
        QVERIFY(f.Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0));
        f.show();
        QCOMPARE(f.PanelTitle->text(), QStringLiteral("移動支援サービス登録"));
        QVERIFY(f.GroupBoxFutangaku->isVisible());
        QVERIFY(f.CheckBoxTuugaku->isVisible());
        // Prepare() has to see both picked days for this. The over-ceiling box applies to one
        // visit, and with days 2 and 3 picked it stays visible but cannot be ticked.
        QVERIFY(!f.CheckBoxHonninOver->isEnabled());  // two days picked
        for (auto& [b, c] : f.KasanBoxes)
            QVERIFY(!c->isVisible());
        QCOMPARE(f.ComboBoxServiceItem->itemText(0), QStringLiteral("移動介護　１Ａ"));
        drive::type(f.SaNumEditHonninYen, QStringLiteral("123456"));
        // Six digits are sent key by key, and the box must not take more than five of them.
        QVERIFY(f.SaNumEditHonninYen->text().size() <= 5);
        recordstest::shot(&f, QStringLiteral("visit_entry_mobility"));
    }
};

QTEST_MAIN(TestVisitEntry)
#include "tst_visit_entry.moc"
