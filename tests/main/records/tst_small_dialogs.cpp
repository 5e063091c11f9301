// The small dialogs the record forms share, driven on a working database: the placeholder
// entry dialogs, the per-day code list, the cap-reached day dialog through a fake host, and
// the treatment-improvement breakdown of each period.

#include "Form_Ent_Day.h"
#include "Form_ServiceJissekiGendo_H1904.h"
#include "Form_ServiceJisseki_Code.h"
#include "Form_ServiceJisseki_Syogu.h"
#include "RecordsFixture.h"
#include "StringGridEx.h"
#include "StyledControls.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using namespace nb::records;
using nb::win::MsgResult;
using recordstest::Fixture;
using recordstest::kOffice;
using recordstest::kRiyousya;
namespace drive = nb::test::drive;

namespace {

// The month the fake host reports and the one stored() filters on; the １２月 in the cap-day texts
// comes from it, and days 29 and 30 exist in it.
constexpr int kMonth = 202312;

// Stands in for the record form behind the cap-day dialog. It keeps what the dialog sets in plain
// members and only counts the refresh and rewrite calls, so a test can see what the dialog told
// its host, apart from what it stored in the table.
class FakeHost : public TGendoHost {
public:
    // Day 0 means that no cap day is set. The time is hour times 100 plus minutes, so 9:00 is 900.
    int day = 0, time = 0, refreshed = 0, rewritten = 0;
    // The liable person's pair is kept apart from the user's, so a dialog that writes to the wrong
    // pair shows up in the checks.
    int huyouDay = 0, huyouTime = 0, huyouRewritten = 0;
    int GendoYMonth() const override { return kMonth; }
    int GendoRiyousyaId() const override { return kRiyousya; }
    int HonninHutanOver() const override { return day; }
    int HonninHutanOverYobi() const override { return time; }
    void SetHonninHutanOver(int d, int t) override { day = d; time = t; }
    void ShowHonninJogen() override { ++refreshed; }
    void UpdateHonninHutan() override { ++rewritten; }
    int HuyouHutanOver() const override { return huyouDay; }
    int HuyouHutanOverYobi() const override { return huyouTime; }
    void SetHuyouHutanOver(int d, int t) override { huyouDay = d; huyouTime = t; }
    void UpdateHuyouHutan() override { ++huyouRewritten; }
};

} // namespace

// Each private slot but init and cleanup is one test. Message boxes are answered from fx->rec, so
// answers have to be queued before the click that brings the boxes up.
class TestSmallDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;

    // The column name is put into the SQL text, since a column cannot be a bound parameter: pass a
    // literal name only. toInt also makes 0 of a NULL, so a check for 0 after a removal goes
    // together with rows(), which shows that the row is still there.
    int stored(const char* column)
    {
        return fx->scalar(QStringLiteral("SELECT %1 FROM R_SERVICE_OVER WHERE SERVICE_YMONTH = %2 AND RIYOUSYA_ID = %3")
                              .arg(QString::fromLatin1(column)).arg(kMonth).arg(kRiyousya))
            .toInt();
    }
    // Counts over all months of the person, so a row written under a wrong month would be noticed
    // too.
    int rows()
    {
        return fx->scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_OVER WHERE RIYOUSYA_ID = %1").arg(kRiyousya)).toInt();
    }
    // Stores one service line of kind 1 for the test's user. Length, helper number and points are
    // the same for every line, whatever its times. One-digit hours are passed with a leading space
    // (" 9:00"), which keeps them before "10:00" when compared as text.
    void line(int id, int date, int content, const char* s, const char* e, int code, const QString& name, int unten = 0,
              int office = kOffice)
    {
        nb::db::Connection& db = fx->wdb.connection();
        nb::db::Query q(db, &db.defaultTransaction());
        q.setSql(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                "  SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, START_JIKAN, END_JIKAN, "
                                "  SERVICE_JIKAN, HELPER_NUMBER, SERVICE_POINT, UNTEN) "
                                "VALUES (:ID, :OFFICE, 1, :R, :D, :N, :C, :NAME, :S, :E, '01:00', 1, 100, :U)"));
        q.paramByName(QStringLiteral("ID")).setInteger(id);
        q.paramByName(QStringLiteral("OFFICE")).setInteger(office);
        q.paramByName(QStringLiteral("R")).setInteger(kRiyousya);
        q.paramByName(QStringLiteral("D")).setInteger(date);
        q.paramByName(QStringLiteral("N")).setInteger(content);
        q.paramByName(QStringLiteral("C")).setInteger(code);
        q.paramByName(QStringLiteral("NAME")).setString(name);
        q.paramByName(QStringLiteral("S")).setString(QString::fromLatin1(s));
        q.paramByName(QStringLiteral("E")).setString(QString::fromLatin1(e));
        q.paramByName(QStringLiteral("U")).setInteger(unten);
        q.execute();
        // Committed at once, so the line can be read from any later transaction, whichever one the
        // dialog uses.
        db.defaultTransaction().commit();
    }

private slots:
    // Qt Test calls init before and cleanup after each test function, so every test has its own
    // Fixture with its own recorded messages.
    void init() { fx = std::make_unique<Fixture>(); }
    void cleanup() { fx.reset(); }

    // For all three dialogs the save button leaves the dialog open and the close button ends it
    // with 2, the cancel result.
    void placeholdersAlwaysCancel()
    {
        const QString captions[] = {QStringLiteral("デイサービス登録"), QStringLiteral("短期入所サービス登録"),
                                    QStringLiteral("地域生活援助サービス登録")};
        for (int k = 0; k < 3; ++k) {
            // A QPointer turns null when its object is destroyed, which lets the loop check that
            // the dialog deleted itself: nothing here deletes it.
            QPointer<TFormEntPlaceholder> f;
            if (k == 0) f = new TFormEntDay;
            if (k == 1) f = new TFormEntTanki;
            if (k == 2) f = new TFormEntSeikatu;
            QCOMPARE(f->windowTitle(), captions[k]);
            int result = -1;
            // ExecuteEntry does not return until the dialog ends, so the clicks are queued first
            // and run from the dialog's own event loop.
            QTimer::singleShot(0, [&] {
                drive::click(f->BitBtnServiceSave);   // does nothing
                QVERIFY(f->isVisible());
                if (k == 0)
                    recordstest::shot(f, QStringLiteral("ent_day"));
                drive::click(f->BitBtnClose);
            });
            result = f->ExecuteEntry(0, 0);
            QCOMPARE(result, 2);
            // A deferred delete takes effect only when events are processed, so this has to come
            // before the check for null.
            drive::settle();
            QVERIFY(!f);
        }
        QVERIFY(!FormEntDay && !FormEntTanki && !FormEntSeikatu);
        // The condition holds for every row, so the count shows that none of the three dialogs
        // stored a line.
        QCOMPARE(fx->count(QStringLiteral("1 = 1")), 0);
    }

    void codeListRows()
    {
        const int day = 20231203;
        // One visit as a money line, a band line and an addition; a driving line; a nameless
        // code line; another office's line; a code 0 line with its character code.
        line(1, day, 1, " 9:00", "10:00", 111120, QStringLiteral("居介身体１"));
        line(2, day, 1, " 9:00", "10:00", 111130, QStringLiteral("居介身体２"));
        line(3, day, 1, " 9:00", "10:00", 116020, QStringLiteral("居介初回加算"));
        line(4, day, 1, "14:00", "15:00", 111500, QStringLiteral("居介運転"), 1);
        line(5, day, 2, "16:00", "17:00", 112000, QString());
        line(6, day, 2, "16:00", "17:00", 0, QStringLiteral("同一建物減算"));
        line(7, day, 1, "18:00", "19:00", 111120, QStringLiteral("他事業所"), 0, kOffice + 1);
        fx->wdb.exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, CHAR_SERVICE_CODE) "
                                    "VALUES (900, %1, 0, '11Z001')").arg(*UnitHistory::GetSupplyDate(202312)));
        QPointer<TFormServiceJisseki_Code> f = new TFormServiceJisseki_Code;
        f->Fill(day, kRiyousya, kOffice);
        QCOMPARE(f->PanelDate->text(), QStringLiteral("１２月３日"));
        QCOMPARE(f->GridJisseki->filledRows(), 2);
        QCOMPARE(f->GridJisseki->cell(0, 0), QStringLiteral(" 9:00"));
        QCOMPARE(f->GridJisseki->cell(0, 3), QStringLiteral("身体介護"));
        QCOMPARE(f->GridJisseki->cell(1, 3), QStringLiteral("家事援助"));
        QStringList codes;
        for (int r = 0; r < f->GridServiceMeisai->filledRows(); ++r)
            codes << f->GridServiceMeisai->cell(r, 1);
        // The order is that of the stored number: the line with code 0 comes first as 11Z001,
        // though as text it would sort after 111120.
        QCOMPARE(codes, (QStringList{"11Z001", "111120", "111130", "111500", "116020"}));
        recordstest::shot(f, QStringLiteral("code_list"));
        // An empty day: one empty row in each grid.
        f->Fill(day + 1, kRiyousya, kOffice);
        QCOMPARE(f->GridJisseki->filledRows(), 0);
        QVERIFY(f->GridJisseki->rowCount() >= 1);
        // Before 2018-04 only codes above 0.
        line(8, 20180301, 1, " 9:00", "10:00", 0, QStringLiteral("減算"));
        line(9, 20180301, 1, " 9:00", "10:00", 111120, QStringLiteral("居介身体１"));
        f->Fill(20180301, kRiyousya, kOffice);
        QCOMPARE(f->GridServiceMeisai->filledRows(), 1);
        delete f;
        // Destroying the dialog also clears its global pointer.
        QVERIFY(!FormServiceJisseki_Code);
    }

    // The blocks build on each other through the host and the table and cannot be reordered: day
    // 29 is set, a change to 30 is refused, the day is removed, day 5 is set, and last the row is
    // deleted behind the dialog's back. Result 1 means done, 2 that nothing was changed.
    void capDaySetChangeRemove()
    {
        FakeHost host;
        // Set with no row: inserted, committed, the host refreshed.
        {
            TFormServiceJissekiGendo_H1904 f(host);
            f.Prepare(QStringLiteral("29"), QStringLiteral("9:00"), 1);
            QCOMPARE(f.LabelMsg2->text(), QStringLiteral("１２月２９日の９：００以降に設定します。"));
            // The host's day is still 0, so there is nothing to release.
            QVERIFY(!f.BitBtnRelease->isEnabled());
            recordstest::shot(&f, QStringLiteral("cap_day"));
            fx->rec.answer(MsgResult::Yes);
            drive::click(f.BitBtnSet);
            QCOMPARE(f.result(), 1);
        }
        QCOMPARE(rows(), 1);
        QCOMPARE(stored("HONNIN_HUTAN_OVER"), 29);
        QCOMPARE(stored("HONNIN_HUTAN_OVER_YOBI"), 900);
        QCOMPARE(host.day, 29);
        QCOMPARE(host.refreshed, 1);
        // Another day asks; No keeps the stored day.
        {
            TFormServiceJissekiGendo_H1904 f(host);
            f.Prepare(QStringLiteral("30"), QStringLiteral("10:30"), 1);
            QVERIFY(f.BitBtnRelease->isEnabled());
            // Answers are used in the order queued: Yes to setting the day, then No to changing
            // the existing one.
            fx->rec.answer(MsgResult::Yes);
            fx->rec.answer(MsgResult::No);
            drive::click(f.BitBtnSet);
            // The question names the stored day 29, not the 30 just asked for.
            QCOMPARE(fx->rec.last().text, QStringLiteral("本人の上限到達日は既に１２月２９日に設定されています。変更しますか？"));
            QCOMPARE(f.result(), 2);
        }
        QCOMPARE(stored("HONNIN_HUTAN_OVER"), 29);
        QCOMPARE(host.day, 29);
        // Remove: zeros kept in the row; removing again with the row gone ends with 2.
        {
            TFormServiceJissekiGendo_H1904 f(host);
            f.Prepare(QStringLiteral("30"), QStringLiteral("10:30"), 1);
            fx->rec.answer(MsgResult::Yes);
            drive::click(f.BitBtnRelease);
            QCOMPARE(f.result(), 1);
        }
        // A removal updates the row instead of deleting it, which is why the count stays at 1
        // while the day becomes 0.
        QCOMPARE(rows(), 1);
        QCOMPARE(stored("HONNIN_HUTAN_OVER"), 0);
        QCOMPARE(host.day, 0);
        // Setting after a removal updates without asking; a time that is no time stores 0.
        {
            TFormServiceJissekiGendo_H1904 f(host);
            f.Prepare(QStringLiteral("5"), QStringLiteral("朝"), 1);
            // Emptied first, so that the count of 1 below covers this click alone: the set
            // question, with no change question after it.
            fx->rec.clear();
            fx->rec.answer(MsgResult::Yes);
            drive::click(f.BitBtnSet);
            QCOMPARE(fx->rec.count(), 1);
            QCOMPARE(f.result(), 1);
        }
        QCOMPARE(stored("HONNIN_HUTAN_OVER"), 5);
        QCOMPARE(stored("HONNIN_HUTAN_OVER_YOBI"), 0);
        fx->wdb.exec(QStringLiteral("DELETE FROM R_SERVICE_OVER"));
        // The host still reports day 5 though its row is gone. The removal then finds no row to
        // update: it ends with 2, inserts nothing and leaves the host's day alone.
        host.day = 5;
        TFormServiceJissekiGendo_H1904 f(host);
        f.Prepare(QStringLiteral("5"), QStringLiteral("9:00"), 1);
        fx->rec.answer(MsgResult::Yes);
        drive::click(f.BitBtnRelease);
        QCOMPARE(f.result(), 2);
        QCOMPARE(rows(), 0);
        QCOMPARE(host.day, 5);
    }

    // Mode 2 works on the liable person's pair only: its own day decides the release button
    // and the change question, and the user's day and burdens stay as they are.
    void capDayOfTheLiablePerson()
    {
        FakeHost host;
        host.day = 3;
        host.time = 900;
        // The row starts with the user's pair only, the same values as in the host, so setting the
        // liable person's day has to update an existing row without touching that pair.
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, HONNIN_HUTAN_OVER, "
                                    "HONNIN_HUTAN_OVER_YOBI) VALUES (%1, %2, 3, 900)").arg(kMonth).arg(kRiyousya));
        {
            TFormServiceJissekiGendo_H1904 f(host);
            f.Prepare(QStringLiteral("20"), QStringLiteral("14:00"), 2);
            QCOMPARE(f.LabelMsg1->text(), QStringLiteral("扶養義務者の上限到達日を"));
            // Disabled although the user has day 3: mode 2 looks at the liable person's day, which
            // is 0.
            QVERIFY(!f.BitBtnRelease->isEnabled());
            fx->rec.clear();
            fx->rec.answer(MsgResult::Yes);
            drive::click(f.BitBtnSet);
            QCOMPARE(fx->rec.count(), 1);  // no change question: the liable person had no day
            QCOMPARE(f.result(), 1);
        }
        QCOMPARE(stored("HUYOU_HUTAN_OVER"), 20);
        QCOMPARE(stored("HUYOU_HUTAN_OVER_YOBI"), 1400);
        QCOMPARE(stored("HONNIN_HUTAN_OVER"), 3);
        QCOMPARE(host.huyouDay, 20);
        QCOMPARE(host.huyouTime, 1400);
        QCOMPARE(host.day, 3);
        // One rewrite of the liable person's burdens and none of the user's.
        QCOMPARE(host.huyouRewritten, 1);
        QCOMPARE(host.rewritten, 0);
        {
            TFormServiceJissekiGendo_H1904 f(host);
            f.Prepare(QStringLiteral("25"), QStringLiteral("9:00"), 2);
            QVERIFY(f.BitBtnRelease->isEnabled());
            fx->rec.answer(MsgResult::Yes);
            fx->rec.answer(MsgResult::No);
            drive::click(f.BitBtnSet);
            // The day named is the liable person's 20, not the user's 3.
            QCOMPARE(fx->rec.last().text, QStringLiteral("扶養義務者の上限到達日は既に１２月２０日に設定されています。変更しますか？"));
            QCOMPARE(f.result(), 2);
        }
        {
            TFormServiceJissekiGendo_H1904 f(host);
            f.Prepare(QStringLiteral("25"), QStringLiteral("9:00"), 2);
            fx->rec.answer(MsgResult::Yes);
            drive::click(f.BitBtnRelease);
            QCOMPARE(f.result(), 1);
        }
        QCOMPARE(stored("HUYOU_HUTAN_OVER"), 0);
        QCOMPARE(stored("HONNIN_HUTAN_OVER"), 3);
        QCOMPARE(host.huyouDay, 0);
        QCOMPARE(host.day, 3);
    }

    // One input is changed step by step and filled into the dialogs of different periods, so
    // values set at the top still apply further down unless they are replaced.
    void breakdownDialogsShowTheRows()
    {
        TSyoguBreakdownInput in;
        in.YMonth = 202304;
        in.CareerPathFound = true;
        in.SyoguKaizenCode = 116710;
        in.SyoguKaizenRate = RateOf(2000);
        in.SyoguKaizenPoint = 2000;
        in.TokuteiSyoguKaizenCode = 116772;
        in.TokuteiRate = RateOf(740);
        in.TokuteiSyoguKaizenPoint = 740;
        {
            TFormServiceJisseki_Syogu_R0410 f;
            // The constructor puts the dialog into its global pointer; the check after the block
            // shows that the destructor takes it out again.
            QCOMPARE(FormServiceJisseki_Syogu_R0410, &f);
            f.Fill(BuildSyoguBreakdown(in));
            // The sum of both additions: 2000 + 740, with a thousands separator.
            QCOMPARE(f.PnlKingaku->text(), QStringLiteral("2,740"));
            QCOMPARE(f.findChild<QLabel*>(QStringLiteral("PnlTokuteiSyoguKaizenKubun"))->text(), QStringLiteral("加算Ⅰ"));
            // No base-up code was given in the input, and the dialog says so in words instead of
            // leaving the box empty.
            QCOMPARE(f.findChild<QLabel*>(QStringLiteral("PnlBaseUpKubun"))->text(), QStringLiteral("無し"));
            recordstest::shot(&f, QStringLiteral("syogu_R0410"));
            in.YMonth = 202406;
            in.SyoguKaizenCode = 115121;
            f.Fill(BuildSyoguBreakdown(in));
            // isHidden tells whether the label itself was hidden; isVisible would also be false
            // just because the dialog is not on screen.
            QVERIFY(f.findChild<QLabel*>(QStringLiteral("PanelBaseupTitle"))->isHidden());
            QVERIFY(f.findChild<QLabel*>(QStringLiteral("PnlTokute1SyoguKaizenTani"))->isHidden());
        }
        QVERIFY(!FormServiceJisseki_Syogu_R0410);
        {
            TFormServiceJisseki_Syogu_R0110 f;
            in.YMonth = 202004;
            in.SyoguKaizenCode = 116715;
            f.Fill(BuildSyoguBreakdown(in));
            QCOMPARE(f.findChild<QLabel*>(QStringLiteral("PnlSyoguTokubetuKaizenKubun"))->text(), QString());
            recordstest::shot(&f, QStringLiteral("syogu_R0110"));
        }
        TFormServiceJisseki_Syogu_H2404 f;
        // Read before any Fill, so this is the text the dialog is built with; the check after Fill
        // shows that it gets replaced.
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("PnlKoufuritu"))->text(), QStringLiteral("99.99%"));
        TSyoguBreakdownInput old;
        old.YMonth = 201504;
        old.RateOld = 400;
        old.SyoguKaizenPoint = 1000;
        old.SyoguKaizenName = QStringLiteral("加算Ⅱ");
        f.Fill(BuildSyoguBreakdown(old));
        // The old rate is in hundredths of a percent: 400 is shown as 4 %.
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("PnlKoufuritu"))->text(), QStringLiteral("4 %"));
        // This dialog writes a space after the amount, unlike the R0410 one above.
        QCOMPARE(f.PnlKingaku->text(), QStringLiteral("1,000 "));
        recordstest::shot(&f, QStringLiteral("syogu_H2404"));
    }
};

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestSmallDialogs)
#include "tst_small_dialogs.moc"
