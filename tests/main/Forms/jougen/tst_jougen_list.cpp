// The results entry driven through its controls on a working database: the proposal from
// the managing office's month total, lines added and a result saved (seen from a second
// connection with the listed history number), a line deleted then cancelled leaving the
// stored lines, a failing save keeping the entry, the month delete acting on the month shown.

#include "Form_JougenList.h"
#include "DataModule1.h"
#include "UnitShare.h"
#include "claims/UnitSeikyuReader.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using nb::win::MsgResult;
namespace drive = nb::test::drive;

// Each test works on a small fixed set of rows that init() stores: recipient 9, his managing
// office 5, another office 6 and one month total for 202405. The tests act through the form's
// controls and judge the outcome in three places: the recorded message texts, the form's own state
// (Lines, grids, focus) and the tables read by SQL. Figures such as 30,000 or 37,200 in the tests
// come from those rows, so changing a fixture value changes expectations in several tests.
class TestJougenList : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM1> dm;
    // Used by the tests both to prepare rows and to read back what the form stored, independently
    // of what the form shows.
    std::unique_ptr<nb::test::WorkingDatabase> wdb;
    // Records the messages the form raises. An answer to a question has to be set before the click
    // that asks it, and the tests clear the record whenever the next count or text comparison must
    // cover one step alone.
    std::unique_ptr<nb::win::MessageRecorder> rec;
    // A QPointer, because two tests delete the form and build a new one, and because it turns null
    // by itself when the form goes, which cleanup() relies on.
    QPointer<TFormJougenList> form;

    // Converts to int, so a value that cannot be converted reads as 0. Expectations of 0 are
    // therefore put on COUNT(*) queries, where 0 has one meaning.
    int scalar(const QString& sql) { return wdb->scalar(sql).toInt(); }
    // Types one line into the four boxes and presses "追加". A failed QVERIFY in here returns from
    // this helper but not from the calling test, and a refusal by the form is not noticed here, so
    // callers check the message count afterwards.
    void addLine(const char* no, const char* souhiyou, const char* futan, const char* kekka)
    {
        drive::enter(form->EditJigyousyoNo, QString::fromLatin1(no));
        drive::enter(form->EditSouhiyou, QString::fromLatin1(souhiyou));
        drive::enter(form->EditFutan, QString::fromLatin1(futan));
        drive::enter(form->EditKekkaFutan, QString::fromLatin1(kekka));
        QVERIFY(drive::click(form->btnAdd));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what another one stored. The same keys are inserted every time, which needs a working
    // database that starts without them. The order matters: data module, database, attachment, the
    // globals, the rows, and the form last, since it receives no data by argument and finds its
    // list when it is created and shown.
    void init()
    {
        dm = std::make_unique<TDM1>();
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        rec = std::make_unique<nb::win::MessageRecorder>();
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
        wdb->attach(*dm);
        DM1 = dm.get();
        // The managing office: its id 5 is what the recipient's RIYOUSYA_FUTAN_JIGYOUSYO and the
        // month total below refer to.
        wdb->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, JIGYO_SERVICE_ID, SIEN_KUBUN_ID, "
                                 "NOT_USE, TAJIGYOUSYO) VALUES (5, '1310000005', '本事業所', 1, 1, 0, 0)"));
        // The other office, marked with TAJIGYOUSYO = 1. A line typed with its number 1320000006
        // gets its name from this row, as no test types a name.
        wdb->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, JIGYO_SERVICE_ID, SIEN_KUBUN_ID, "
                                 "NOT_USE, TAJIGYOUSYO) VALUES (6, '1320000006', '他事業所', 1, 1, 0, 1)"));
        // HISTORY_NO is 3 rather than 1, so that a saved result carrying 3 shows the number was
        // taken from this row. The period 20240115 to 20250331 covers both months the tests show,
        // 202405 and 202406. The limit 37,200 equals the 30,000 of the managing office plus the
        // 7,200 typed for the other one.
        wdb->exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, KANA, JYUKYUSYA_NO, HONNIN_GENDO_YEN, "
                                 "RIYOUSYA_FUTAN_JIGYOUSYO, RIYOUSYA_FUTAN_START_DATE, RIYOUSYA_FUTAN_END_DATE) "
                                 "VALUES (9, 3, '甲野太郎', 'ｺｳﾉ', '0000000009', 37200, 5, 20240115, 20250331)"));
        // The source of the proposed line: total cost 300,000 and co-payment 30,000. The
        // JOGEN_KANRI columns are left out here; the tests about managed month rows set them by
        // UPDATE.
        wdb->exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                 "SERVICE_YMONTH, SIENHI_TOTAL_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                                 "RIYOUSYA_JOUGEN_GAKU) VALUES (1, 5, 1, 9, 202405, 300000, 30000, 30000, 37200)"));
        // The month is held as year times 100 plus month, so 202405 is May 2024. It is set before
        // the form is built, because the form opens on this month.
        ServiceYMonth = 202405;
        form = new TFormJougenList(nullptr);
        form->show();
    }
    // Takes things down in the reverse of init(): the form goes while the data module, the
    // database and the recorder still exist. DM1 is set to null before the data module is
    // destroyed, so the global never points at a dead object.
    void cleanup()
    {
        // Several tests end with an entry still open, and a test may stop halfway through on a
        // failure. A question raised while the form goes down then gets a Yes instead of waiting
        // for an answer nobody prepared.
        rec->setFallbackAnswer(MsgResult::Yes);
        if (form) delete form.data();
        drive::settle();
        rec.reset();
        wdb.reset();
        DM1 = nullptr;
        dm.reset();
        ServiceYMonth = 0;
    }

    void proposalLinesSaveAndCancelKeepsTheStoredLines()
    {
        QCOMPARE(form->GridList->cell(0, 3), QStringLiteral("甲野太郎"));
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        QVERIFY(form->Editing);
        QCOMPARE(form->PanelMonth->text(), QStringLiteral("２０２４年０５月分"));
        // Nothing is stored for the month yet, so this line is the proposal made from
        // R_SERVICE_TOTAL: column 1 holds the office number and column 5 the co-payment.
        QCOMPARE(form->GridJisseki->cell(0, 1), QStringLiteral("1310000005"));
        QCOMPARE(form->GridJisseki->cell(0, 5), QStringLiteral("30,000"));
        // The 0 passed in is the value for no choice, so a 1 shows that an entry really is
        // selected.
        QCOMPARE(form->ComboBoxSakusei->codeOr(0), 1);
        // Bad line inputs: one message per box, nothing added.
        drive::enter(form->EditJigyousyoNo, QStringLiteral("132000000"));
        // An amount with a fraction is refused, just as the nine-digit number typed before it is.
        // The two remaining boxes hold good values, so exactly two messages are expected, in the
        // order of the boxes.
        drive::enter(form->EditSouhiyou, QStringLiteral("100.5"));
        drive::enter(form->EditFutan, QStringLiteral("7200"));
        drive::enter(form->EditKekkaFutan, QStringLiteral("7200"));
        QVERIFY(drive::click(form->btnAdd));
        QCOMPARE(rec->texts(), (QStringList{"事業所番号は１０桁で入力して下さい。", "総費用額を入力してください。"}));
        // The one line left is the proposal; the refused input has not joined it.
        QCOMPARE(int(form->Lines.size()), 1);
        QVERIFY(drive::click(form->btnClear));
        // The two refusals are dropped from the record, so the count of 0 below speaks for the
        // good line alone.
        rec->clear();
        addLine("1320000006", "50000", "7200", "7200");
        QCOMPARE(rec->count(), 0);
        QCOMPARE(form->GridJisseki->cell(1, 2), QStringLiteral("他事業所"));
        // 30,000 from the proposed line plus 7,200 from the typed one gives 37,200; the stored
        // KEKKA_FUTAN checked below is the same sum.
        QCOMPARE(form->PanelKanrigoFutan->text(), QStringLiteral("37,200 円"));
        drive::enter(form->EditKekka, QStringLiteral("3"));
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(rec->count(), 0);
        QVERIFY(!form->Editing);
        // The history number is not typed anywhere on the form; 3 comes from the recipient's row.
        QCOMPARE(scalar(QStringLiteral("SELECT HISTORY_NO FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 9 AND JOUGEN_MONTH = 202405")), 3);
        QCOMPARE(scalar(QStringLiteral("SELECT KEKKA_FUTAN FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 9")), 37200);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9")), 2);
        // Column 4 of the list carries the mark for a stored result, and it has to appear after
        // the save without the form being reopened.
        QCOMPARE(form->GridList->cell(0, 4), QStringLiteral("◎"));
        // Delete a line, then cancel: the stored lines stay.
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // Two lines show that reopening loads the stored result; a fresh proposal would give one.
        QCOMPARE(int(form->Lines.size()), 2);
        drive::selectRow(form->GridJisseki, 0);
        rec->answer(MsgResult::Yes);
        QVERIFY(drive::click(form->btnDel));
        QCOMPARE(rec->last().text, QStringLiteral("事業所名『本事業所』を削除します。\n\rよろしいですか？"));
        QCOMPARE(int(form->Lines.size()), 1);
        // Deleting the line has changed the entry, so the cancel asks first. Without the Yes
        // prepared here the entry would not be expected to close.
        rec->answer(MsgResult::Yes);
        QVERIFY(drive::click(form->BitBtnCancel));
        QCOMPARE(rec->last().text, QStringLiteral("実績情報は修正されています。\n\r登録をキャンセルしますか？"));
        QVERIFY(!form->Editing);
        // The deletion took place in Lines only. Until "登録" is pressed the table still holds both
        // rows.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9")), 2);
        // Pictures are taken only when NB_SHOT_DIR is set. The block checks nothing, so the result
        // of the test does not depend on it.
        if (qEnvironmentVariableIsSet("NB_SHOT_DIR")) {
            drive::selectRow(form->GridList, 0);
            drive::click(form->BitBtnEdit);
            drive::grabPng(form, qEnvironmentVariable("NB_SHOT_DIR") + QStringLiteral("/jougen_list.png"));
        }
    }

    // A managed recipient whose co-payment block has no period is not listed; the hint over
    // the list names both things to look at in the register.
    void recipientWithoutPeriodIsNotListedAndTheHintNamesThePeriod()
    {
        // The same managing office as recipient 9, but without start and end date. The missing
        // period is thus what sets this recipient apart as far as the list is concerned.
        wdb->exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, KANA, JYUKYUSYA_NO, HONNIN_GENDO_YEN, "
                                 "RIYOUSYA_FUTAN_JIGYOUSYO) VALUES (10, 1, '乙山花子', 'ｵﾂﾔﾏ', '0000000010', 9300, 5)"));
        // The list of the form from init() was filled before this recipient existed. Looking for
        // him there would find nothing whatever the rule, so the form is built again.
        delete form.data();
        form = new TFormJougenList(nullptr);
        form->show();
        // A -1 would also come from an empty list; the check of row 0 that follows shows that the
        // list was filled.
        QCOMPARE(form->GridList->findRow(0, QStringLiteral("10")), -1);
        QCOMPARE(form->GridList->cell(0, 3), QStringLiteral("甲野太郎"));
        QStringList texts;
        // The hint is looked for by its text among the form's labels, not by a widget name. On a
        // failure the texts found are printed, joined with a bar, to show what the wording became.
        for (const QLabel* l : form->findChildren<QLabel*>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("一覧に表示されていない場合は利用者情報の利用者負担・\n上限管理事業所と適用期間を確認してください。")),
                 qPrintable(texts.join(QLatin1Char('|'))));
    }

    // A new result's proposal takes the managing office's month total only where its total
    // cost and co-payment are figures: an empty or negative one proposes no line, and the clerk
    // is told which, naming the recipient and the office.
    void proposalTakesNoEmptyOrNegativeFigure_data()
    {
        // The "month" column is a piece of SQL put after SET in the UPDATE, and "reason" is the
        // sentence expected in the middle of the warning. Each row damages one column and leaves
        // the other at its good fixture value, so the warning can have one cause only.
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("reason");
        QTest::newRow("total cost empty") << "SIENHI_TOTAL_YEN = NULL" << "総費用額が空です。";
        QTest::newRow("total cost -1") << "SIENHI_TOTAL_YEN = -1" << "総費用額が 0 円未満です。";
        QTest::newRow("co-payment empty") << "HONNIN_RIYOUSYA_HUTAN = NULL" << "決定利用者負担額が空です。";
        QTest::newRow("co-payment -5") << "HONNIN_RIYOUSYA_HUTAN = -5" << "決定利用者負担額が 0 円未満です。";
    }
    void proposalTakesNoEmptyOrNegativeFigure()
    {
        QFETCH(QString, month);
        QFETCH(QString, reason);
        // The form is already open at this point and is not rebuilt: the month total is read when
        // "編集" is pressed, unlike the recipient list, which is there from the start.
        wdb->exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET %1 WHERE R_SERVICE_TOTAL_ID = 1").arg(month));
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // The whole list of messages is compared, so a second message for the same row would fail
        // the test as well.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("甲野太郎 さんの事業所『本事業所』の実績のデータに異常があります。") + reason +
                                           QStringLiteral("\n\r（この事業所の行は入れていません。）")});
        QCOMPARE(rec->last().kind, nb::win::MsgKind::Warning);
        // A refused proposal does not stop the entry. It opens without lines, and the clerk can
        // type them.
        QVERIFY(form->Editing);
        QCOMPARE(int(form->Lines.size()), 0);
        QCOMPARE(form->GridJisseki->cell(0, 1), QString());
        QCOMPARE(form->ComboBoxSakusei->codeOr(0), 1);
        // Restricted to one data row, because the file name is fixed and the other rows would
        // overwrite the picture.
        if (QTest::currentDataTag() == QByteArray("total cost empty") && qEnvironmentVariableIsSet("NB_SHOT_DIR"))
            drive::grabPng(form, qEnvironmentVariable("NB_SHOT_DIR") + QStringLiteral("/jougen_list_proposal_refused.png"));
    }

    // The managing office's month row the claim leaves out (a result 1..3 without its amount
    // after management, an amount the record form's close refuses, a charge that is not its
    // amount) proposes no line either: its charge is no co-payment to take, and the clerk reads
    // the claim's sentence for it.
    void proposalTakesNoMonthRowTheClaimLeavesOut_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("reason");
        // The amount after management is missing while the charge is a plain 0. Taken by its
        // charge alone, this row would look like a valid co-payment of 0.
        QTest::newRow("3 without its amount")
            << "JOGEN_KANRI_KEKKA = 3, JOGEN_KANRI_GAKU = NULL, HONNIN_RIYOUSYA_HUTAN = 0" << "上限管理後調整額が空です。";
        // Amount and charge agree at 31,000, so the only thing wrong is the excess. The 30,000 in
        // the message is RIYOUSYA_HUTAN_DEFAULT from the fixture, since HONNIN_RIYOUSYA_HUTAN is
        // overwritten here.
        QTest::newRow("3 above the co-payment")
            << "JOGEN_KANRI_KEKKA = 3, JOGEN_KANRI_GAKU = 31000, HONNIN_RIYOUSYA_HUTAN = 31000"
            << "上限管理後調整額が今月の利用者負担額（30,000円）を超えています。";
        // The amount of 20,000 is within the co-payment of 30,000, so the excess check passes, and
        // the difference from the charge of 30,000 is what gets reported.
        QTest::newRow("1 charging another amount")
            << "JOGEN_KANRI_KEKKA = 1, JOGEN_KANRI_GAKU = 20000, HONNIN_RIYOUSYA_HUTAN = 30000"
            << "上限管理後調整額（20,000円）と利用者負担額（30,000円）が一致しません。";
    }
    void proposalTakesNoMonthRowTheClaimLeavesOut()
    {
        QFETCH(QString, month);
        QFETCH(QString, reason);
        wdb->exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET %1 WHERE R_SERVICE_TOTAL_ID = 1").arg(month));
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("甲野太郎 さんの事業所『本事業所』の実績のデータに異常があります。") + reason +
                                           QStringLiteral("\n\r（この事業所の行は入れていません。）")});
        QVERIFY(form->Editing);
        QCOMPARE(int(form->Lines.size()), 0);
        QCOMPARE(form->GridJisseki->cell(0, 1), QString());
    }
    // A row the claim takes (result 1, its amount within the co-payment and charged) is
    // proposed as before.
    void proposalTakesAManagedMonthRowTheClaimTakes()
    {
        // The counterpart of the refused rows: 20,000 does not exceed the co-payment of 30,000,
        // and it equals the charge. The proposed line must then show 20,000 and not the 30,000
        // from before management.
        wdb->exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET JOGEN_KANRI_KEKKA = 1, JOGEN_KANRI_GAKU = 20000, "
                                 "HONNIN_RIYOUSYA_HUTAN = 20000 WHERE R_SERVICE_TOTAL_ID = 1"));
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        QCOMPARE(rec->count(), 0);
        QCOMPARE(int(form->Lines.size()), 1);
        QCOMPARE(form->GridJisseki->cell(0, 5), QStringLiteral("20,000"));
    }

    // A line stored with a figure below 0 (before the boxes refused one) is refused by "登録"
    // with that box's own message and selected; the stored rows stay as they were.
    void storedNegativeFigureIsRefusedBySave_data()
    {
        // "figures" is put into the VALUES list as total cost, co-payment and amount after
        // management, in that order. One of the three is -1 in each row, which ties the expected
        // message to a single box.
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("message");
        QTest::newRow("total cost") << "-1, 7200, 7200" << "総費用額は 0 から 2,147,483,647 までの金額を入力してください。";
        QTest::newRow("co-payment") << "50000, -1, 7200" << "利用者負担額は 0 から 2,147,483,647 までの金額を入力してください。";
        QTest::newRow("after management") << "50000, 7200, -1"
                                          << "結果後利用者負担額は 0 から 2,147,483,647 までの金額を入力してください。";
    }
    void storedNegativeFigureIsRefusedBySave()
    {
        QFETCH(QString, figures);
        QFETCH(QString, message);
        // Stored by SQL, since the boxes themselves refuse a negative amount. The header total of
        // 350,000 is kept as a marker for the check after the save.
        wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, KANRI_KEKKA, "
                                 "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 3, 202405, 1, 3, 350000, 37200, 37200)"));
        wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                 "JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 202405, 1, '1310000005', '本事業所', "
                                 "300000, 30000, 30000)"));
        wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                 "JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 202405, 2, '1320000006', '他事業所', %1)")
                      .arg(figures));
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9 AND LINE_NO = 2 "
                                              "AND SOUHIYOU || ',' || FUTAN || ',' || KEKKA_FUTAN = '%1'")
                                   .arg(QString(figures).remove(QLatin1Char(' ')));
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // Opening an entry with such a line raises no message; it is judged when it is saved.
        QCOMPARE(rec->count(), 0);
        // Puts the selection on the good line first. Row 1 being current afterwards can then only
        // be the work of the refusal.
        drive::selectRow(form->GridJisseki, 0);
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(rec->texts(), QStringList{message});
        QVERIFY(form->Editing);
        QCOMPARE(form->GridJisseki->currentDataRow(), 1);
        QCOMPARE(form->focusWidget(), static_cast<QWidget*>(form->GridJisseki));
        QCOMPARE(scalar(stored), 1);
        // In the "total cost" row the lines add up to 300,000 - 1 = 299,999, so an unchanged
        // 350,000 shows there that the header was not written again either.
        QCOMPARE(scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 9")), 350000);
        if (QTest::currentDataTag() == QByteArray("total cost") && qEnvironmentVariableIsSet("NB_SHOT_DIR"))
            drive::grabPng(form, qEnvironmentVariable("NB_SHOT_DIR") + QStringLiteral("/jougen_list_negative_refused.png"));
    }

    // Makes the database itself refuse the save. The trigger fires on the detail rows, so the
    // check that no month row exists covers the case of a header written before its lines: it must
    // not remain without them. The typed result and the line have to survive in the form, so that
    // the clerk can try again.
    void failingSaveKeepsTheEntry()
    {
        wdb->exec(QStringLiteral("CREATE EXCEPTION E_JOUGEN 'refused'"));
        wdb->exec(QStringLiteral("CREATE TRIGGER T_JOUGEN FOR R_JOUGEN_KANRI_MEISAI BEFORE INSERT AS BEGIN EXCEPTION E_JOUGEN; END"));
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        drive::enter(form->EditKekka, QStringLiteral("2"));
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(rec->count(), 1);
        // The text given to the exception has to reach the clerk, so the message is searched for
        // it and not compared as a whole.
        QVERIFY2(rec->last().text.contains(QStringLiteral("refused")), qPrintable(rec->last().text));
        QVERIFY(form->Editing);
        QCOMPARE(form->EditKekka->text(), QStringLiteral("2"));
        QCOMPARE(int(form->Lines.size()), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MONTH")), 0);
    }

    // The office number of a line is ten ASCII digits: anything else typed into the box is
    // refused by "追加" with the box's one message and the box focused, and nothing is added.
    // The box takes ten characters, so an eleventh digit never reaches the line.
    void officeNumberOfTenDigitsOnly_data()
    {
        // Most refused values are ten characters long on purpose: the full-width digits, the inner
        // blank, the leading blank and the hyphen would pass a check of length alone. "132000000"
        // is the one that is simply too short.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("added");  // the line's office number; empty: refused
        QTest::newRow("letters") << "ABCDEFGHIJ" << "";
        QTest::newRow("full-width digits") << QStringLiteral("１３２００００００６") << "";
        QTest::newRow("blank inside") << "13200 0006" << "";
        QTest::newRow("blank ahead") << " 132000006" << "";
        QTest::newRow("ten blanks") << "          " << "";
        QTest::newRow("hyphen") << "13-2000006" << "";
        QTest::newRow("nine digits") << "132000000" << "";
        // The box keeps the first ten characters, so "13200000061" arrives as "1320000006" and is
        // a good number by the time "追加" sees it.
        QTest::newRow("eleven digits") << "13200000061" << "1320000006";
        QTest::newRow("ten digits") << "1320000006" << "1320000006";
    }
    void officeNumberOfTenDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, added);
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        QCOMPARE(int(form->Lines.size()), 1);
        rec->clear();
        drive::enter(form->EditJigyousyoNo, typed);
        // The three amounts are valid, so a message can concern the office number only.
        drive::enter(form->EditSouhiyou, QStringLiteral("50000"));
        drive::enter(form->EditFutan, QStringLiteral("7200"));
        drive::enter(form->EditKekkaFutan, QStringLiteral("7200"));
        QVERIFY(drive::click(form->btnAdd));
        if (added.isEmpty()) {
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("事業所番号は１０桁で入力して下さい。")});
            QCOMPARE(form->focusWidget(), static_cast<QWidget*>(form->EditJigyousyoNo));
            QCOMPARE(int(form->Lines.size()), 1);
            // Row 0 is the proposed line; an added line would show up in row 1.
            QCOMPARE(form->GridJisseki->cell(1, 1), QString());
        } else {
            QCOMPARE(rec->texts(), QStringList{});
            QCOMPARE(int(form->Lines.size()), 2);
            QCOMPARE(form->GridJisseki->cell(1, 1), added);
        }
    }

    // An amount a result cannot hold, typed into its box: "追加" refuses it with the box's
    // message and focuses the box; nothing is added or stored. 2,147,483,647 is taken as typed.
    void amountsThatDoNotFitAreRefused_data()
    {
        // "box" is the object name of the widget that must refuse and receive the focus. The other
        // amounts in a row are valid, so one message is expected.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("souhiyou");
        QTest::addColumn<QString>("futan");
        QTest::addColumn<QString>("kekka");
        QTest::addColumn<QString>("message");
        const QString souhiyou = QStringLiteral("総費用額は 0 から 2,147,483,647 までの金額を入力してください。");
        QTest::newRow("-1") << "EditSouhiyou" << "-1" << "0" << "0" << souhiyou;
        QTest::newRow("-5000") << "EditSouhiyou" << "-5000" << "0" << "0" << souhiyou;
        // One more than 2,147,483,647, the largest 32-bit signed value; the eleven digits of the
        // next row lie far beyond it. Both have to be refused, not wrapped or cut into a smaller
        // number.
        QTest::newRow("2147483648") << "EditSouhiyou" << "2147483648" << "0" << "0" << souhiyou;
        QTest::newRow("99999999999") << "EditSouhiyou" << "99999999999" << "0" << "0" << souhiyou;
        QTest::newRow("co-payment -9300") << "EditFutan" << "50000" << "-9300" << "0"
                                          << QStringLiteral("利用者負担額は 0 から 2,147,483,647 までの金額を入力してください。");
        QTest::newRow("after management -9300")
            << "EditKekkaFutan" << "50000" << "0" << "-9300"
            << QStringLiteral("結果後利用者負担額は 0 から 2,147,483,647 までの金額を入力してください。");
    }
    void amountsThatDoNotFitAreRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, souhiyou);
        QFETCH(QString, futan);
        QFETCH(QString, kekka);
        QFETCH(QString, message);
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        QCOMPARE(int(form->Lines.size()), 1);
        drive::enter(form->EditJigyousyoNo, QStringLiteral("1320000006"));
        drive::enter(form->EditSouhiyou, souhiyou);
        drive::enter(form->EditFutan, futan);
        drive::enter(form->EditKekkaFutan, kekka);
        // Found by object name, which lets one test body serve the three boxes.
        auto* typed = drive::child<QLineEdit>(form, box.toLatin1().constData());
        // Makes sure the text arrived in the box complete, with its minus sign and its last digit.
        // Otherwise the refusal, or its absence, could be down to the box dropping characters.
        QCOMPARE(typed->text(), box == QLatin1String("EditSouhiyou") ? souhiyou : box == QLatin1String("EditFutan") ? futan : kekka);
        QVERIFY(drive::click(form->btnAdd));
        QCOMPARE(rec->texts(), QStringList{message});
        QCOMPARE(form->focusWidget(), static_cast<QWidget*>(typed));
        QCOMPARE(int(form->Lines.size()), 1);
        QCOMPARE(form->GridJisseki->cell(1, 1), QString());
        if (qEnvironmentVariableIsSet("NB_SHOT_DIR") && QByteArray(QTest::currentDataTag()) == "99999999999")
            drive::grabPng(form, qEnvironmentVariable("NB_SHOT_DIR") + QStringLiteral("/jougen_list_amount_refused.png"));
        // The result is saved with the proposed line only: no refused amount reaches the tables.
        rec->answer(MsgResult::Yes);
        // A Yes stands ready in case the clearing asks. The record is emptied afterwards, so the
        // count of 0 further down belongs to "登録".
        QVERIFY(drive::click(form->btnClear));
        rec->clear();
        drive::enter(form->EditKekka, QStringLiteral("2"));
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(rec->count(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9")), 1);
        // The header total is that of the proposed line alone, 300,000; a refused amount that had
        // slipped into the sum would show here.
        QCOMPARE(scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 9")), 300000);
        // The minimum is read because a negative co-payment stored in some line would become the
        // smallest value.
        QCOMPARE(scalar(QStringLiteral("SELECT MIN(FUTAN) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9")), 30000);
    }

    // The largest amount goes in as typed; a second line taking the sum past it is added, and
    // "登録" then refuses the result and stores nothing.
    void largestAmountIsStoredAndASumPastItIsRefused()
    {
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // The proposed line goes: the result is the typed line alone.
        drive::selectRow(form->GridJisseki, 0);
        // Deleting a line asks for confirmation, so the answer is prepared and the question is
        // then cleared from the record.
        rec->answer(MsgResult::Yes);
        QVERIFY(drive::click(form->btnDel));
        rec->clear();
        addLine("1310000005", "2147483647", "37200", "37200");
        QCOMPARE(rec->count(), 0);
        QCOMPARE(form->GridJisseki->cell(0, 3), QStringLiteral("2,147,483,647"));
        // The total sits exactly on the limit of 2,147,483,647, which is still allowed.
        QCOMPARE(form->PanelGoukeiSouhiyou->text(), QStringLiteral("2,147,483,647 円"));
        // Takes the sum to 2,147,483,648. Each amount is valid by itself, so "追加" accepts the
        // line, and the total is judged by "登録".
        addLine("1320000006", "1", "0", "0");
        QCOMPARE(rec->count(), 0);
        QCOMPARE(int(form->Lines.size()), 2);
        drive::enter(form->EditKekka, QStringLiteral("3"));
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("合計が 2,147,483,647 円を超えるため登録できません。")});
        QVERIFY(form->Editing);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MONTH")), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI")), 0);
        // Without the second line the result is saved, the amount as typed.
        drive::selectRow(form->GridJisseki, 1);
        rec->answer(MsgResult::Yes);
        QVERIFY(drive::click(form->btnDel));
        rec->clear();
        // The result 3 is still in its box from the refused attempt, so dropping the line is
        // enough for the save to succeed.
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(rec->count(), 0);
        QVERIFY(!form->Editing);
        // Header and line are both read back, since the total and the amount are stored separately
        // and either could lose the value.
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 9")).toLongLong(),
                 2147483647LL);
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9")).toLongLong(),
                 2147483647LL);
    }

    // A result stored with a line whose office number is not ten ASCII digits (typed before
    // "追加" refused such numbers): the result run leaves the recipient out, naming him and the
    // number, and writes no file; "登録" refuses the result with the line check's message and
    // selects that line, the stored rows as they were. Corrected through "編集", it is saved
    // and written. A line of ten digits is saved and written at once.
    void storedOfficeNumberNotOfTenDigits_data()
    {
        // Three of the bad numbers have ten characters, so their length does not give them away.
        // "132000006" has nine, and "1320000006" is the good case that goes through the same
        // steps.
        QTest::addColumn<QString>("number");
        QTest::newRow("letters") << "ABCDEFGHIJ";
        QTest::newRow("blank ahead") << " 132000006";
        QTest::newRow("hyphen") << "1320-00006";
        QTest::newRow("nine digits") << "132000006";
        QTest::newRow("ten digits") << "1320000006";
    }
    void storedOfficeNumberNotOfTenDigits()
    {
        QFETCH(QString, number);
        const bool good = number == QLatin1String("1320000006");
        // The claim file line expected below contains this 131016. The fixture leaves the column
        // out, so it is set for this test.
        wdb->exec(QStringLiteral("UPDATE M_RIYOUSYA SET SIKYU_SICHOSON_ID = 131016 WHERE RIYOUSYA_ID = 9"));
        wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, KANRI_KEKKA, "
                                 "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 3, 202405, 1, 2, 350000, 37200, 37200)"));
        wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                 "JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 202405, 1, '1310000005', '本事業所', "
                                 "300000, 30000, 30000)"));
        wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                 "JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 202405, 2, '%1', '', 50000, 7200, 7200)")
                      .arg(number));
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9 AND LINE_NO = 2 "
                                              "AND JIGYOUSYO_NO = '%1'").arg(number);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("JOUGEN.CSV"));
        // Removes the file of the previous run first, so a file found afterwards was written by
        // this call. The last argument hands over the target path when it is asked for.
        const auto run = [&] {
            QFile::remove(path);
            return nb::claims::WriteJougenFile(dm->db(), 202405, 20240601, 5, {QStringLiteral("0000000009")},
                                               [&] { return path; });
        };
        const QByteArray written = "2,4,\"J411\",02,202405,131016,1310000005,\"0000000009\",2,1320000006,50000,7200,7200\r\n";

        // The first run comes before the form is used, so it judges the rows just as they were
        // stored.
        auto o = run();
        if (good) {
            QCOMPARE(int(o.Kind), int(nb::claims::TSeikyuWriteOutcome::Written));
            QVERIFY(o.Run.LeftOut.empty());
        } else {
            // The only recipient asked for is left out, which leaves nothing to write: the run
            // ends as Stopped and no file appears.
            QCOMPARE(int(o.Kind), int(nb::claims::TSeikyuWriteOutcome::Stopped));
            QVERIFY(!QFile::exists(path));
            QCOMPARE(int(o.Run.LeftOut.size()), 1);
            QCOMPARE(o.Run.LeftOut[0].RecipientNo, QStringLiteral("0000000009"));
            QCOMPARE(o.Run.LeftOut[0].Name, QStringLiteral("甲野太郎"));
            QCOMPARE(o.Run.LeftOut[0].Reason, QStringLiteral("事業所番号「%1」は 10 桁の数字ではありません。").arg(number));
        }

        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        QCOMPARE(rec->count(), 0);
        QCOMPARE(int(form->Lines.size()), 2);
        // The grid shows the number as stored, without trimming or completing it, so the clerk
        // sees what is wrong.
        QCOMPARE(form->GridJisseki->cell(1, 1), number);
        drive::selectRow(form->GridJisseki, 0);
        QVERIFY(drive::click(form->BitBtnSave));
        // For the good number the save above has already gone through, and the test goes on with
        // the common checks at the end. The bad ones are refused first and then corrected here.
        if (!good) {
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("事業所番号は１０桁で入力して下さい。")});
            QVERIFY(form->Editing);
            QCOMPARE(form->GridJisseki->currentDataRow(), 1);
            QCOMPARE(form->focusWidget(), static_cast<QWidget*>(form->GridJisseki));
            QCOMPARE(scalar(stored), 1);
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9")), 2);
            if (qEnvironmentVariableIsSet("NB_SHOT_DIR"))
                drive::grabPng(form, qEnvironmentVariable("NB_SHOT_DIR") + QStringLiteral("/jougen_list_refused_%1.png")
                                         .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
            // The clerk corrects the line: it is saved and goes into the file.
            drive::doubleClickRow(form->GridJisseki, 1);
            drive::enter(form->EditJigyousyoNo, QStringLiteral("1320000006"));
            QVERIFY(drive::click(form->btnEdit));
            rec->clear();
            QVERIFY(drive::click(form->BitBtnSave));
        }
        // Both ways meet here with a saved result and no message. For the corrected line the
        // earlier refusal was cleared from the record just before the second save.
        QCOMPARE(rec->count(), 0);
        QVERIFY(!form->Editing);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9 AND LINE_NO = 2 "
                                       "AND JIGYOUSYO_NO = '1320000006'")), 1);
        o = run();
        QCOMPARE(int(o.Kind), int(nb::claims::TSeikyuWriteOutcome::Written));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Looks for the line inside the file, because the file also holds other content that this
        // test does not fix.
        QVERIFY(f.readAll().contains(written));
    }

    // A stored office number longer than the box's ten digits, put into the box from the office
    // list or from a stored line by a double-click, is shown whole: "追加" and "編集" refuse it
    // with the ten-digit check rather than taking ten of its digits, and "登録" refuses a
    // stored line holding it, the stored rows as they were. A stored result of two digits is
    // shown whole and refused by "登録"'s own sentence.
    void storedValueLongerThanItsBoxIsShownWholeAndJudged_data()
    {
        // "path" selects the way the value reaches the form: "list" chooses the office from the
        // combo box, "line" double-clicks the stored line, "result" relies on the stored result
        // being shown on opening.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("number");  // the other office's number
        QTest::addColumn<int>("kekka");       // the stored result
        QTest::addColumn<QString>("message");
        const QString tenDigits = QStringLiteral("事業所番号は１０桁で入力して下さい。");
        QTest::newRow("office list, fourteen digits") << "list" << "13200000061234" << 2 << tenDigits;
        QTest::newRow("stored line, fourteen digits") << "line" << "13200000061234" << 2 << tenDigits;
        QTest::newRow("stored line, eleven digits") << "line" << "13200000061" << 2 << tenDigits;
        // The office number is valid here, so the refusal must come from the result 12. Cut to one
        // digit it would read as 1 and pass.
        QTest::newRow("stored result 12") << "result" << "1320000006" << 12
                                          << QStringLiteral("上限額管理結果は１～３までの数字を入力して下さい。");
    }
    void storedValueLongerThanItsBoxIsShownWholeAndJudged()
    {
        QFETCH(QString, path);
        QFETCH(QString, number);
        QFETCH(int, kekka);
        QFETCH(QString, message);
        // Gives the other office its long number in the register, which is where the combo box of
        // the "list" way gets its entry.
        wdb->exec(QStringLiteral("UPDATE M_JIGYOSYA SET JIGYOSYA_NO1 = '%1' WHERE JIGYOSYA_ID = 6").arg(number));
        // The "list" way needs an entry without a stored result, so that it starts from the
        // proposal with one line.
        if (path != QLatin1String("list")) {
            wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, KANRI_KEKKA, "
                                     "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 3, 202405, 1, %1, 350000, 37200, 37200)")
                          .arg(kekka));
            wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                     "JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 202405, 1, '1310000005', "
                                     "'本事業所', 300000, 30000, 30000)"));
            wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                     "JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 202405, 2, '%1', '他事業所', "
                                     "50000, 7200, 7200)").arg(number));
        }
        // The office register was changed after init() had built the form, so a new form is made
        // for the office list to hold the changed number.
        delete form.data();
        form = new TFormJougenList(nullptr);
        form->show();
        const QString storedRows = QStringLiteral(
            "SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 9 AND LINE_NO = 2 AND JIGYOUSYO_NO = '%1'");
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        rec->clear();
        if (path == QLatin1String("list")) {
            const int i = form->ComboBoxJissekiJigyousyo->findData(number);
            // findData gives -1 when the number is not in the list; the office is expected after
            // the first entry.
            QVERIFY(i > 0);
            QCOMPARE(form->ComboBoxJissekiJigyousyo->itemText(i), number + QStringLiteral("  他事業所"));
            drive::choose(form->ComboBoxJissekiJigyousyo, i);
            // Typing stops at ten characters, but a value put in by the program has to stay
            // complete. Cut to ten digits, 13200000061234 would become 1320000006, a valid number
            // of the wrong value.
            QCOMPARE(form->EditJigyousyoNo->text(), number);
            drive::enter(form->EditSouhiyou, QStringLiteral("50000"));
            drive::enter(form->EditFutan, QStringLiteral("7200"));
            drive::enter(form->EditKekkaFutan, QStringLiteral("7200"));
            QVERIFY(drive::click(form->btnAdd));
            QCOMPARE(rec->texts(), QStringList{message});
            QCOMPARE(form->EditJigyousyoNo->text(), number);
            QCOMPARE(int(form->Lines.size()), 1);
            if (qEnvironmentVariableIsSet("NB_SHOT_DIR"))
                drive::grabPng(form, qEnvironmentVariable("NB_SHOT_DIR") + QStringLiteral("/jougen_list_long_office_number.png"));
            // Nothing was stored on this way, so the checks of the stored rows below do not apply
            // to it.
            return;
        }
        QCOMPARE(form->EditKekka->text(), QString::number(kekka));
        QCOMPARE(form->GridJisseki->cell(1, 1), number);
        if (path == QLatin1String("line")) {
            drive::doubleClickRow(form->GridJisseki, 1);
            QCOMPARE(form->EditJigyousyoNo->text(), number);
            QVERIFY(drive::click(form->btnEdit));
            // The refused "編集" must leave the line alone: the grid and Lines are both checked,
            // since they could drift apart.
            QCOMPARE(rec->texts(), QStringList{message});
            QCOMPARE(form->GridJisseki->cell(1, 1), number);
            QCOMPARE(form->Lines[1].JigyousyoNo, number);
            rec->clear();
        }
        // Reached by the "line" and "result" ways. The message is the same text that "編集" gave for
        // the line, or the sentence about 1 to 3 for the result.
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(rec->texts(), QStringList{message});
        QVERIFY(form->Editing);
        QCOMPARE(scalar(storedRows.arg(number)), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT KANRI_KEKKA FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 9")), kekka);
    }

    // Stores a result for both May and June and moves the form on to June. ServiceYMonth was set
    // to 202405 when the form was built, so a delete that went by the starting month would remove
    // the wrong row.
    void monthDeleteActsOnTheMonthShown()
    {
        wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, KANRI_KEKKA, "
                                 "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 3, 202405, 1, 2, 0, 0, 0)"));
        wdb->exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, KANRI_KEKKA, "
                                 "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (9, 3, 202406, 1, 2, 0, 0, 0)"));
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnMonthUp));
        QCOMPARE(form->SaNumEditMonth->text(), QStringLiteral("6"));
        rec->answer(MsgResult::Yes);
        QVERIFY(drive::click(form->btnJougenDelete));
        // The question names recipient, year and month as shown, the month without a leading zero,
        // so the clerk confirms the month that will go.
        QCOMPARE(rec->last().text, QStringLiteral("『甲野太郎』さんの上限管理『2024年6』月分を削除します。\n\rよろしいですか？"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MONTH WHERE JOUGEN_MONTH = 202406")), 0);
        // The May row has to survive. Together with the count of 0 for June, this shows that the
        // delete is bound to the month as well as to the recipient.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MONTH WHERE JOUGEN_MONTH = 202405")), 1);
    }
};

// Supplies main() with the application object that the widgets need. The class with Q_OBJECT is
// declared in a .cpp file, so the generated .moc has to be included after it for the test to link.
QTEST_MAIN(TestJougenList)
#include "tst_jougen_list.moc"
