// The claim data selection dialog and the claim data form driven through their controls on a
// working database: the dialog's checks and office kinds, the claim list's cells and remarks,
// the tick handlers, the claim file written through the save procedure (answered by the
// hooks) with the list showing "提出済" afterwards, the refusal of a ticked row with a remark,
// the service provision record file with its messages, the upper-limit result file of the
// chosen office, and the return to the selection.
// NB_SCREENSHOT_DIR saves the dialog and the form as PNG files.
#include "DataModule1.h"
#include "Form_Menu.h"
#include "Form_SeikyuSelect.h"
#include "Form_Seikyu_SichosonFD.h"
#include "Form_Seikyu_SichosonFD_H1910.h"
#include "ShellGlobals.h"
#include "platform/text/Cp932.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"
#include "platform/win/SaveDialog.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"
#include "upgrader/DBChangeRun.h"

#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace nb::test::drive;

// Drives the selection dialog and both claim forms against one shared database. Qt Test runs the
// slots in the order they are declared, and rows written by one slot remain for the next. The
// slots therefore use separate provision months, such as 202306, 202307, 202309 and 202310, and
// restore the shared settings they change.
class TestClaimForms : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;
    // Receives the written claim files and is removed with the test object. Tests use different
    // file names here, so the overwrite question comes up only where a test writes to the same
    // path again.
    QTemporaryDir out;

    void exec(const QString& sql) { wdb->exec(sql); }
    // Stores a recipient of municipality 131016 whose home-care supply runs from 2023-04-01 to
    // supplyEnd. The managing office is placed in the SQL without quotes, so callers pass either
    // an id or the word NULL as text.
    void recipient(int id, const QString& no, const QString& kana, int supplyEnd, const QString& futanOffice)
    {
        exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                            "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE, "
                            "RIYOUSYA_FUTAN_JIGYOUSYO, HONNIN_GENDO_YEN) "
                            "VALUES (%1, 1, '利用者%1', '%2', '%3', 131016, 3, 20230401, %4, %5, 9300)")
                 .arg(id).arg(no, kana).arg(supplyEnd).arg(futanOffice));
    }
    // Stores a May 2023 month row at office 901 with 400 units and a cost of 4288, split into 3860
    // claimed and 428 co-payment. kekka goes in without quotes, so the text NULL stores a missing
    // result. The base-up units sit in their own column, outside the 400.
    void total(int id, int rid, const QString& kekka, int flag, int baseup)
    {
        exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                            "SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, HUYO_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                            "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA, OUTPUT_FLAG, BASEUP_KASAN_POINT) "
                            "VALUES (%1, 901, 1, %2, 1, 202305, 2, 400, 4288, 3860, 428, 0, 428, 9300, %3, %4, %5)")
                 .arg(id).arg(rid).arg(kekka).arg(flag).arg(baseup));
        // Two visits of 200 units each, on the 1st and 2nd of May, match the 400 units of the
        // month row. The detail ids come from the row id: 9001 gives 90011 and 90012.
        for (int d = 1; d <= 2; ++d)
            exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                "SERVICE_NAME, SERVICE_POINT) VALUES (%1, 901, 1, %2, 1, %3, 1, 111111, 'X', 200)")
                     .arg(id * 10 + d).arg(rid).arg(20230500 + d));
    }
    // Without the variable no picture is taken and an empty path is returned, so the calls can
    // stay in the tests at no cost.
    QString shot(QWidget* w, const char* name)
    {
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (dir.isEmpty()) return {};
        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
        grabPng(w, path);
        return path;
    }
    // A file that is missing or cannot be read gives an empty array, so the content checks that
    // follow fail plainly instead of working on an unopened file.
    QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Lays out the May 2023 cases: a normal recipient, one with a missing management result, one
    // whose supply has ended, one already submitted, and one managed by the other office. Later
    // tests add their own months on top of these rows.
    void initTestCase()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        DM1 = new TDM1;
        wdb->attach(*DM1);
        exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, '千代田区')"));
        exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                            "JIGYO_SERVICE_ID, TIIKI_KUBUN_ID, TIIKI_KUBUN_WARIAI_4, NOT_USE, TAJIGYOUSYO) "
                            "VALUES (901, '1310000901', 'ひまわり居宅介護', 1, 1, 3, 1072, 0, 0)"));
        // The second office differs in SIEN_KUBUN_ID, 2 instead of 1, which is what leaves it with
        // the claim kind alone in the selection dialog. NOT_USE and TAJIGYOUSYO are written as 0
        // for both offices so that the dialog offers them.
        exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                            "NOT_USE, TAJIGYOUSYO) VALUES (902, '1310000902', 'ひまわり移動支援', 2, 0, 0)"));
        recipient(901, QStringLiteral("1000000901"), QStringLiteral("ｱ"), 20240331, QStringLiteral("901"));
        recipient(902, QStringLiteral("1000000902"), QStringLiteral("ｲ"), 20240331, QStringLiteral("901"));
        // The supply ends on 2023-03-31, so this recipient must stay out of the May list even
        // though a month row exists.
        recipient(903, QStringLiteral("1000000903"), QStringLiteral("ｳ"), 20230331, QStringLiteral("NULL"));
        recipient(904, QStringLiteral("1000000904"), QStringLiteral("ｴ"), 20240331, QStringLiteral("NULL"));
        // Managed by office 902 and given no month row, this recipient tests that the upper-limit
        // list of office 901 leaves out results belonging to others.
        recipient(905, QStringLiteral("1000000905"), QStringLiteral("ｵ"), 20240331, QStringLiteral("902"));
        // The base-up units of 10 make the list show 410 for this row.
        total(9001, 901, QStringLiteral("1"), 0, 10);
        // This recipient has a managing office but a NULL result, and the claim list marks the row
        // with a remark.
        total(9002, 902, QStringLiteral("NULL"), 0, 0);
        total(9003, 903, QStringLiteral("0"), 0, 0);
        // The output flag is already 1, so the row appears as submitted from the start.
        total(9004, 904, QStringLiteral("0"), 1, 0);
        // 901's result below holds its month at office 901 as it stands: the total cost, the
        // co-payment and the amount after management, charged as the record form charges it.
        exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET SIENHI_TOTAL_YEN = 50000, RIYOUSYA_HUTAN_DEFAULT = 5000, "
                            "JOGEN_KANRI_GAKU = 3000, HONNIN_RIYOUSYA_HUTAN = 3000, SIENHI_SEIKYU_YEN = 47000 "
                            "WHERE R_SERVICE_TOTAL_ID = 9001"));
        // Upper-limit results: 901 and 902 managed by office 901, 905 by office 902.
        for (int id : {901, 902, 905}) {
            // The stored result says 3000 after management beside a co-payment of 5000. Creating a
            // file for recipient 901 therefore leads to the mismatch question in two of the tests
            // below.
            exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, "
                                "KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (%1, 1, 202305, 1, 2, 50000, 5000, 3000)")
                     .arg(id));
            // A single detail line naming office 901 carries the same three amounts as the result
            // itself. It becomes the second data line of the upper-limit file.
            exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                                "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (%1, 202305, 1, '1310000901', 50000, 5000, 3000)")
                     .arg(id));
        }
        // The forms and the dialog read this global month, so tests that change it put it back to
        // 202305.
        ServiceYMonth = 202305;
        QVERIFY(out.isValid());
    }
    void cleanupTestCase()
    {
        // The database was attached to DM1 and is released before DM1 is deleted.
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }

    // Goes through the dialog's defaults, its refusals, the kinds an office offers, the month
    // buttons and a prefilled choice, and ends with the accepted values read from its public
    // fields.
    void selectionDialogChecksItsChoice()
    {
        // The current day is passed in, so the default months do not depend on when the test runs:
        // on 11 June 2023 the provision month is May and the claim month June.
        auto* dlg = new TfrmSeikyuSelect(nullptr, QDate(2023, 6, 11));
        dlg->show();
        QCOMPARE(dlg->SaNumEditYear->text() + QLatin1Char('/') + dlg->SaNumEditMonth->text(), QStringLiteral("2023/5"));
        QCOMPARE(dlg->SaNumEditSeikyuMonth->text(), QStringLiteral("6"));  // the 11th: this month
        QCOMPARE(dlg->ComboBoxJigyosya->count(), 2);
        QCOMPARE(dlg->ComboBoxJigyosya->currentText(), QStringLiteral("ひまわり居宅介護"));
        shot(dlg, "claim-select");

        nb::win::MessageRecorder rec;
        // One attempt to confirm: the typed claim year and month, whether the claim kind is
        // chosen, and the message expected.
        struct Case { const char* year; const char* month; bool kind; const char* message; };
        // The provision month stays at May 2023 throughout. The third case has a valid claim
        // month, which leaves the missing kind as the reason for refusal, and the last one sets
        // the claim month equal to the provision month.
        const Case cases[] = {
            {"2023", "13", true, "請求年月日を西暦で入力して下さい。"},
            {"2023", "", true, "請求年月日を西暦で入力して下さい。"},
            {"2023", "6", false, "請求データの選択を行ってください。"},
            {"2023", "5", true, "請求年月日は提供年月以降で入力して下さい。"},
        };
        for (const Case& c : cases) {
            // Cleared for each case so that the count of 1 belongs to this click and not to
            // earlier ones.
            rec.clear();
            enter(dlg->SaNumEditSeikyuYear, QString::fromLatin1(c.year));
            enter(dlg->SaNumEditSeikyuMonth, QString::fromLatin1(c.month));
            tick(dlg->rbSeikyu, c.kind);
            if (!c.kind) dlg->rbSeikyu->setChecked(false);
            click(dlg->btnOk);
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.last().text, QString::fromUtf8(c.message));
            // A refusal must leave the dialog open for correction.
            QVERIFY(dlg->isVisible());
        }

        // A mobility office offers the claim kind only, and unchecks what was chosen.
        tick(dlg->rbJougen, true);
        choose(dlg->ComboBoxJigyosya, 1);
        QVERIFY(!dlg->rbJougen->isChecked());
        QVERIFY(!dlg->rbServiceJisseki->isEnabled() && !dlg->rbJougen->isEnabled() && dlg->rbSeikyu->isEnabled());
        // Returns to the home-care office, because the rest of the test confirms the upper-limit
        // kind, which the mobility office does not offer.
        choose(dlg->ComboBoxJigyosya, 0);

        // Paging stops at 2003-04.
        dlg->SaNumEditYear->setValue(2003);
        dlg->SaNumEditMonth->setValue(4);
        click(dlg->BitBtnDown);
        QCOMPARE(dlg->SaNumEditMonth->text(), QStringLiteral("4"));
        click(dlg->BitBtnUp);
        QCOMPARE(dlg->SaNumEditMonth->text(), QStringLiteral("5"));

        // Pre-filled with an office that no longer exists: the first office, the kind kept.
        dlg->SetSelectCondition({202305, 20230601, 777, 3});
        QCOMPARE(dlg->ComboBoxJigyosya->codeOr(0), 901);
        QVERIFY(dlg->rbJougen->isChecked());
        rec.clear();
        click(dlg->btnOk);
        QCOMPARE(rec.count(), 0);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // The accepted dialog hands back its choice through these fields. The claim date is the
        // first day of the claim month, and the office is the one actually selected, not the 777
        // passed in.
        QCOMPARE(dlg->TeikyouMonth, 202305);
        QCOMPARE(dlg->SeikyuDate, 20230601);
        QCOMPARE(dlg->JigyosyaID, 901);
        QCOMPARE(int(dlg->SeikyuKubun), 3);
        delete dlg;
        // Deleting the dialog must clear its global pointer.
        QVERIFY(!frmSeikyuSelect);
    }

    // With every office out of use the dialog still opens, but it cannot be confirmed.
    void noOfficeInUseIsRefused()
    {
        exec(QStringLiteral("UPDATE M_JIGYOSYA SET NOT_USE = 1"));
        { TDM1::Work w(*DM1); w.commit(); }  // the program's reads see the change
        // On the 25th the claim month defaults to the following month, while on the 11th it was
        // the same month. The two tests fix one day on either side and leave the exact turning day
        // open.
        auto* dlg = new TfrmSeikyuSelect(nullptr, QDate(2023, 6, 25));
        dlg->show();
        QCOMPARE(dlg->SaNumEditSeikyuMonth->text(), QStringLiteral("7"));  // the 25th: next month
        nb::win::MessageRecorder rec;
        // The kind is chosen and the default months are left alone, so the missing office is what
        // remains to be refused.
        tick(dlg->rbSeikyu, true);
        click(dlg->btnOk);
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.contains(QStringLiteral("事業者")));
        QVERIFY(dlg->result() != QDialog::Accepted);
        delete dlg;
        // The database is shared, so the offices are put back in use for the tests that follow.
        exec(QStringLiteral("UPDATE M_JIGYOSYA SET NOT_USE = 0"));
        { TDM1::Work w(*DM1); w.commit(); }
    }

    // An office of an older database, once upgraded, is one of the office's own offices in use:
    // the selection offers it, also where an earlier upgrade had left the new columns empty.
    void anUpgradedOlderDatabaseOffersItsOffices()
    {
        // Works on a private copy of the seed database, which the upgrade may change without
        // touching the database of the other tests.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(nb::upgrader::kDatabaseFileName);
        QVERIFY(QFile::copy(nb::test::WorkingDatabase::seedPath(), file));
        // QFile::copy takes over the permissions of its source, so a read-only seed would give a
        // copy that can't be upgraded.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Opens, commits and closes for each statement, so that this connection does not hold the
        // file while the upgrade or the data module works on it.
        const auto run = [&file](const QString& sql) {
            nb::db::Connection c;
            c.open(file, nb::test::WorkingDatabase::user(), nb::test::WorkingDatabase::password());
            nb::test::execAndCommit(c, sql);
            c.close();
        };
        // The office is written without TAJIGYOUSYO and NOT_USE. The upgrade has to leave it with
        // values that the selection accepts.
        run(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID) "
                           "VALUES (801, '1310000801', 'さくら居宅介護', 1)"));
        // The dialog reads through the global DM1, which is pointed at a local data module for the
        // length of this test.
        TDM1* own = DM1;
        TDM1 older;
        older.DatabaseName = file;
        DM1 = &older;
        // Runs the upgrade, connects, collects the names the dialog offers and disconnects again,
        // so it can be called twice on the same file. If the upgrade fails, the failure report
        // comes back in place of the names and shows up in the comparison.
        const auto offered = [&]() {
            const nb::upgrader::DatabaseResult r = nb::upgrader::upgradeDatabase(file, nb::upgrader::Credentials());
            older.Connect();
            auto* dlg = new TfrmSeikyuSelect(nullptr, QDate(2023, 6, 11));
            dlg->show();
            QStringList names;
            for (int i = 0; i < dlg->ComboBoxJigyosya->count(); ++i)
                names << dlg->ComboBoxJigyosya->itemText(i);
            shot(dlg, "claim-select-upgraded");
            delete dlg;
            older.Disconnect();
            return r.failed() ? QStringList{failureReport(r, {})} : names;
        };
        const QStringList upgraded = offered();
        // What an earlier upgrader left: the columns, empty in the rows that were there.
        run(QStringLiteral("UPDATE M_JIGYOSYA SET TAJIGYOUSYO = NULL, NOT_USE = NULL"));
        // The second upgrade meets a database that already has the columns but holds NULL in them,
        // and must fill the rows in all the same.
        const QStringList mended = offered();
        // Restored before the comparisons because a failing QCOMPARE returns at once. DM1 would
        // then be left pointing at a local object that no longer exists.
        DM1 = own;
        QCOMPARE(upgraded, QStringList{QStringLiteral("さくら居宅介護")});
        QCOMPARE(mended, QStringList{QStringLiteral("さくら居宅介護")});
    }

    // Takes the claim list from loading through ticking and refusal to a written file, then tries
    // to write the same file again. The steps build on each other: the ticks left by one part
    // decide what the next one writes.
    void claimListTicksAndCreatesTheFile()
    {
        auto* form = new TFormSeikyuSichosonFD_H1910;
        // The arguments are the provision month, the claim date, the kind and the office id. Kind
        // 1 is the claim.
        form->SetSeikyuCondition(202305, 20230601, 1, 901);
        QCOMPARE(form->LabelTitle->text(), QStringLiteral("介護給付費等請求書"));
        // The year appears in the Japanese era in full-width digits: 2023 is Reiwa 5, since 2019
        // was its first year.
        QCOMPARE(form->LabelTeikyouMonth->text(), QStringLiteral("令和０５年０５月分"));
        QCOMPARE(form->PanelJigyousyo->text(), QStringLiteral("ひまわり居宅介護"));
        TStringGridEx* g = form->GridList;
        // 903's supply period ends before the month: not listed.
        QCOMPARE(g->cell(0, 0), QStringLiteral("1000000901"));
        QCOMPARE(g->cell(0, 3), QStringLiteral("居宅生活支援（居宅介護）"));
        QCOMPARE(g->cell(0, 4), QStringLiteral("410"));  // base-up counted
        QCOMPARE(g->cell(0, 8), QString());
        QCOMPARE(g->cell(1, 8), QStringLiteral("上限管理結果異常"));
        QCOMPARE(g->cell(2, 0), QStringLiteral("1000000904"));
        // Recipient 904 moves up to the third row because 903 is left out, and its stored flag
        // shows as already submitted.
        QCOMPARE(g->cell(2, 6), QStringLiteral("提出済"));
        QCOMPARE(g->cell(3, 0), QString());
        shot(form, "claim-form");

        click(form->btnSelectAll);
        // Select-all also ticks the remarked row and the submitted one, but not the blank fourth
        // row. The joined text would be longer than 111 if that row were ticked.
        QCOMPARE(g->cell(0, 7) + g->cell(1, 7) + g->cell(2, 7) + g->cell(3, 7), QStringLiteral("111"));
        nb::win::MessageRecorder rec;
        int dialogs = 0;
        const QString path = out.filePath(QStringLiteral("SEIKYU.CSV"));
        // The hook stands in for the save dialog and counts its calls. It gives a path only for
        // the expected title; an empty string acts as a cancelled dialog, so a wrong title leaves
        // no file.
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest& r) {
            ++dialogs;
            if (r.title != QStringLiteral("請求データの保存")) return QString();
            return path;
        });
        click(form->BitBtnDataCreate);  // a ticked row with a remark
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().text, QStringLiteral("上限管理または自治体助成の異常を検出しています。実績を確認を行ってください。"));
        // The refusal has to come before the save dialog opens.
        QCOMPARE(dialogs, 0);

        // An unticked cell holds 0 here, whereas a cell that has not been ticked since loading is
        // empty, as the check after the refill shows.
        doubleClickRow(g, 1);  // unticks 902
        QCOMPARE(g->cell(1, 7), QStringLiteral("0"));
        doubleClickRow(g, 2);
        doubleClickRow(g, 2);  // twice: ticked again
        QCOMPARE(g->cell(2, 7), QStringLiteral("1"));
        rec.clear();
        // The stored result 2 holds 3,000 after management beside its co-payment of 5,000: under
        // result 2 nothing is adjusted, so the run names both figures and asks; Yes writes.
        const QString asked = QStringLiteral(
            "利用者901 さんの上限管理結果は、事業所『ひまわり居宅介護』の管理結果後利用者負担額が 3,000 円ですが、"
            "実績の管理結果後利用者負担額は 5,000 円です。\n\r"
            "上限管理結果と請求の管理結果後利用者負担額が一致しません。このまま作成しますか？");
        // The queued Yes answers the mismatch question, which comes first. The message asking for
        // a destination follows it, as the comparison of the texts confirms.
        rec.answer(nb::win::MsgResult::Yes);
        click(form->BitBtnDataCreate);
        QCOMPARE(dialogs, 1);
        QCOMPARE(rec.texts(), (QStringList{asked, QStringLiteral("保存先を設定してください")}));
        const QByteArray bytes = fileBytes(path);
        // The file is checked by its opening and by who is in it: 901 was ticked and must appear,
        // 902 was unticked and must not.
        QVERIFY(bytes.startsWith("1,1,0,"));
        QVERIFY(bytes.contains("\"1000000901\""));
        QVERIFY(!bytes.contains("\"1000000902\""));
        // Refilled: the claimed row shows "提出済", every tick is gone.
        QCOMPARE(g->cell(0, 6), QStringLiteral("提出済"));
        QCOMPARE(g->cell(0, 7), QString());

        // The file exists: No shows the dialog again, the second cancel writes nothing.
        rec.clear();
        // The refill has removed the ticks, so the row is ticked directly in the cell to make a
        // second run possible.
        g->setCell(0, 7, QStringLiteral("1"));
        int calls = 0;
        // The first call offers the path that now exists and the second cancels, so a refused
        // overwrite must lead to exactly two calls.
        nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) { return ++calls == 1 ? path : QString(); });
        // Answers are queued in the order the messages appear: the mismatch question, the
        // destination message, and the overwrite question.
        rec.answer(nb::win::MsgResult::Yes);  // the stored result's question, as above
        rec.answer(nb::win::MsgResult::Ok);
        rec.answer(nb::win::MsgResult::No);
        click(form->BitBtnDataCreate);
        QCOMPARE(calls, 2);
        QCOMPARE(rec.texts().value(0), asked);
        QCOMPARE(rec.count(), 3);
        QCOMPARE(rec.last().text, QStringLiteral("請求ファイル名『%1』は既に存在します。\n\r上書きしますか？").arg(path));
        // The overwrite question must default to No, so that a hurried Enter keeps the existing
        // file.
        QCOMPARE(rec.last().defaultButton, nb::win::MsgResult::No);
        // The hook belongs to the whole process and captures local variables, so the previous one
        // is put back before they go out of scope.
        nb::win::setSaveDialogHook(previous);
        delete form;
    }

    // Lists the upper-limit results managed by the chosen office, writes the file for the one left
    // ticked and compares it in full.
    void upperLimitFileOfTheChosenOffice()
    {
        auto* form = new TFormSeikyuSichosonFD_H1910;
        form->SetSeikyuCondition(202305, 20230601, 3, 901);
        TStringGridEx* g = form->GridList;
        // This list has eleven columns and its tick is in column 10; in the claim list the tick is
        // in column 7.
        QCOMPARE(g->columnCount(), 11);
        QCOMPARE(g->cell(0, 0), QStringLiteral("1000000901"));
        QCOMPARE(g->cell(0, 3), QStringLiteral("◎"));
        QCOMPARE(g->cell(0, 7), QStringLiteral("50,000"));
        QCOMPARE(g->cell(1, 0), QStringLiteral("1000000902"));
        QCOMPARE(g->cell(2, 0), QString());  // 905 is managed by another office
        click(form->btnSelectAll);
        QCOMPARE(g->cell(0, 10), QStringLiteral("1"));
        // Column 7 holds the total cost here, so ticking must leave it alone even though the same
        // index is the tick column of the claim list.
        QCOMPARE(g->cell(0, 7), QStringLiteral("50,000"));
        // Unticks 902, so the file holds the result of 901 alone.
        doubleClickRow(g, 1);
        QCOMPARE(g->cell(1, 10), QStringLiteral("0"));

        nb::win::MessageRecorder rec;
        const QString path = out.filePath(QStringLiteral("JOUGEN.CSV"));
        QString title;
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest& r) {
            title = r.title;
            return path;
        });
        // The stored result 2 holds 3,000 after management beside its co-payment of 5,000: under
        // result 2 nothing is adjusted, so the run names both figures and asks; Yes writes.
        const QString asked = QStringLiteral(
            "利用者901 さんの上限管理結果は、事業所『ひまわり居宅介護』の管理結果後利用者負担額が 3,000 円ですが、"
            "実績の管理結果後利用者負担額は 5,000 円です。\n\r"
            "上限管理結果と請求の管理結果後利用者負担額が一致しません。このまま作成しますか？");
        rec.answer(nb::win::MsgResult::Yes);
        click(form->BitBtnDataCreate);
        // Put back right after the click, before a comparison can end the test early and leave the
        // hook pointing at local variables.
        nb::win::setSaveDialogHook(previous);
        QCOMPARE(rec.texts().value(0), asked);
        QCOMPARE(title, QStringLiteral("サービス提供実績記録票データの保存"));
        // The second field numbers the lines from 1 to 4, and the 2 in the first line is the
        // number of data lines. The first line carries the claim month 202306, while the data
        // lines carry the provision month 202305. The text is decoded from CP932 before comparing.
        QCOMPARE(nb::text::fromCp932(fileBytes(path)),
                 QStringLiteral("1,1,0,2,\"J41\",0,1310000901,0,\"1\",202306,\r\n"
                                "2,2,\"J411\",01,202305,1,131016,1310000901,\"1000000901\",\"ｱ\",\"\",9300,2,50000,5000,3000\r\n"
                                "2,3,\"J411\",02,202305,131016,1310000901,\"1000000901\",1,1310000901,50000,5000,3000\r\n"
                                "3,4\r\n"));
        delete form;
    }

    // The older form has its own month edits and starts from the global month. It is checked with
    // October 2007, from an empty tick column through the declined and the accepted question to
    // the flag in the database.
    void olderFormAsksForLaterMonthsAndWritesItsFile()
    {
        exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                            "SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU) "
                            "VALUES (9101, 901, 1, 901, 1, 200710, 1, 500, 5000, 4500, 500, 500, 9300)"));
        // One visit of 500 units matches the 500 units of the month row.
        exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT) "
                            "VALUES (91011, 901, 1, 901, 1, 20071005, 1, 111111, 'X', 500)"));
        // The fixture lets supply start on 2023-04-01, which would leave October 2007 outside the
        // period. The earlier start stays in the database, and the later months still fall inside
        // it.
        exec(QStringLiteral("UPDATE M_RIYOUSYA SET KYOTAKU_SUPPLY_START_DATE = 20070401 WHERE RIYOUSYA_ID = 901"));
        { TDM1::Work w(*DM1); w.commit(); }
        // Set before the form is created, since no condition is passed to this form afterwards.
        ServiceYMonth = 200710;
        auto* form = new TFormSeikyuSichosonFD;
        form->show();
        TStringGridEx* g = form->GridList;
        QCOMPARE(g->cell(0, 0), QStringLiteral("1000000901"));
        QCOMPARE(g->cell(0, 4), QStringLiteral("500"));
        QCOMPARE(g->cell(1, 0), QString());
        shot(form, "claim-older-form");
        nb::win::MessageRecorder rec;
        // Without a tick the form complains before it asks anything or opens a save dialog.
        click(form->BitBtnDataCreate);  // nothing ticked
        QCOMPARE(rec.last().text, QStringLiteral("データ作成する受給者の作成欄に一つ以上チェックしてください。"));
        click(form->btnSelectAll);
        QCOMPARE(g->cell(0, 7), QStringLiteral("1"));

        const QString path = out.filePath(QStringLiteral("OLD.CSV"));
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) { return path; });
        rec.clear();
        click(form->BitBtnDataCreate);  // the question's default No: nothing
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.contains(QStringLiteral("国保連請求データ作成")));
        QCOMPARE(rec.last().defaultButton, nb::win::MsgResult::No);
        // Declining must leave no file behind. This also means that the run below starts without
        // an overwrite question.
        QVERIFY(!QFile::exists(path));
        rec.clear();
        // The recorder was cleared and is now given a Yes, so the same click goes on to write the
        // file.
        rec.answer(nb::win::MsgResult::Yes);
        click(form->BitBtnDataCreate);
        nb::win::setSaveDialogHook(previous);
        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("1,1,0,"));
        QVERIFY(bytes.contains(",\"J11\",0,1310000901,0,\"1\",200710,\r\n"));
        QCOMPARE(g->cell(0, 6), QStringLiteral("提出済"));
        // Reads the stored flag as well, so the submitted text in the list is known to come from a
        // saved change and not just from the display.
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT OUTPUT_FLAG FROM R_SERVICE_TOTAL WHERE R_SERVICE_TOTAL_ID = 9101")).toInt(), 1);

        // The buttons stop at 2003-04.
        form->SaNumEditYear->setValue(2003);
        form->SaNumEditMonth->setValue(4);
        click(form->BitBtnDown);
        QCOMPARE(form->SaNumEditMonth->text(), QStringLiteral("4"));
        delete form;
        // Restores the month set in initTestCase for the tests after this one.
        ServiceYMonth = 202305;
    }

    // Checks the service record file from visits to printed lines: hours worked out from
    // quarter-hour units, visits merged into one line, and recipients who are listed but cannot be
    // written.
    void serviceRecordFileThroughTheForm()
    {
        // June: 901 with a two-worker visit and a two-band visit, 902 without visits, 906
        // whose municipality is not in the master.
        exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_SIKAKU, "
                            "CHAR_SERVICE_CODE) VALUES (96001, 20210401, 111111, 1, '111111')"));
        // Municipality 999999 has no master row. The recipient is still listed, but the run must
        // report the fault and leave the person out of the file.
        exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                            "SIKYU_SICHOSON_ID, KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE) "
                            "VALUES (906, 1, '利用者906', '1000000906', 'ｶ', 999999, 20230401, 20240331)"));
        // Gives three recipients a month row for June, so all three appear in the list whether or
        // not they have visits. The row ids become 95901, 95902 and 95906.
        for (int rid : {901, 902, 906})
            exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN) "
                                "VALUES (%1, 901, 1, %2, 1, 202306, 4, 800)").arg(rid + 95000).arg(rid));
        int id = 96000;
        // Stores one visit row and takes the next id from the captured counter. helper is the
        // worker number, tani the length in quarter hours and band the time band, so an hour from
        // 9:00 to 10:00 has a tani of 4.
        auto visit = [&](int rid, int date, const char* start, const char* end, int helper, int tani, int band) {
            exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                "RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, "
                                "HELPER_NUMBER, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, UNTEN) "
                                "VALUES (%1, 901, 1, %2, 1, %3, 1, 111111, '%4', '%5', %6, %7, %8, 0)")
                     .arg(++id).arg(rid).arg(date).arg(QString::fromLatin1(start), QString::fromLatin1(end))
                     .arg(helper).arg(tani).arg(band));
        };
        // The same hour is stored twice, for worker 1 and worker 2, and becomes a single line in
        // the file.
        visit(901, 20230605, " 9:00", "10:00", 1, 4, 1);
        visit(901, 20230605, " 9:00", "10:00", 2, 4, 1);
        // A visit from 17:00 to 19:00 is stored as two rows of 4 quarter hours, one for each time
        // band. Both rows carry the full start and end time, so the file line must add the units
        // to 8 quarter hours, shown as 0200.
        visit(901, 20230612, "17:00", "19:00", 1, 4, 1);
        visit(901, 20230612, "17:00", "19:00", 1, 4, 2);
        visit(906, 20230605, "10:00", "11:00", 1, 4, 1);
        { TDM1::Work w(*DM1); w.commit(); }

        auto* form = new TFormSeikyuSichosonFD_H1910;
        // Kind 2 is the service provision record, with June as the provision month and a claim
        // date of 1 July.
        form->SetSeikyuCondition(202306, 20230701, 2, 901);
        QCOMPARE(form->LabelTitle->text(), QStringLiteral("サービス提供実績記録票"));
        TStringGridEx* g = form->GridList;
        QCOMPARE(g->cell(0, 0), QStringLiteral("1000000901"));
        QCOMPARE(g->cell(1, 0), QStringLiteral("1000000902"));
        QCOMPARE(g->cell(2, 0), QStringLiteral("1000000906"));
        QCOMPARE(g->cell(3, 0), QString());

        nb::win::MessageRecorder rec;
        int dialogs = 0;
        QString title;
        const QString path = out.filePath(QStringLiteral("JISSEKI.CSV"));
        // The hook answers with a path and counts its calls, so the test can tell a run that
        // stopped early from one that reached the dialog.
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest& r) {
            ++dialogs;
            title = r.title;
            return path;
        });
        click(form->BitBtnDataCreate);  // nothing ticked
        QCOMPARE(rec.last().text, QStringLiteral("データ作成する受給者の作成欄に一つ以上チェックしてください。"));
        // Recipient 902 has a month row but no visits, so there is nothing to write. The run must
        // say so before it opens a save dialog.
        doubleClickRow(g, 1);  // only 902, who has no visits
        rec.clear();
        click(form->BitBtnDataCreate);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().text, QStringLiteral("２０２３年６月分の作成するサービス提供実績記録票データは見つかりませんでした。"));
        QCOMPARE(dialogs, 0);
        QVERIFY(!QFile::exists(path));

        // Now all three are ticked: 901 can be written, 902 has nothing to write and 906 has a
        // fault.
        click(form->btnSelectAll);
        rec.clear();
        click(form->BitBtnDataCreate);
        nb::win::setSaveDialogHook(previous);
        QCOMPARE(dialogs, 1);
        QCOMPARE(title, QStringLiteral("サービス提供実績記録票データの保存"));
        // The destination message comes first and the report about 906 last. The fault of one
        // recipient does not keep the others out of the file.
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.texts().first(), QStringLiteral("保存先を設定してください"));
        QCOMPARE(rec.last().text, QStringLiteral("利用者906さんのデータに異常があります。確認してください。\n\r"
                                                 "支給市町村「999999」が市町村マスタにありません。"));
        const QStringList lines = nb::text::fromCp932(fileBytes(path)).split(QStringLiteral("\r\n"));
        // Splitting at the line ends leaves an empty sixth element after the last one, so the file
        // has five lines: the opening line, three data lines and the closing line.
        QCOMPARE(lines.size(), 6);
        // The 3 counts the data lines, all of them for recipient 901, and 202307 is the claim
        // month.
        QCOMPARE(lines[0], QStringLiteral("1,1,0,3,\"J61\",0,1310000901,0,\"1\",202307,"));
        // The placeholder takes 01 for the summary line of the recipient and 02 for the visit
        // lines. In the summary 16 quarter hours make 4 hours, written as 00400.
        const QString head = QStringLiteral("\"J611\",%1,202306,131016,1310000901,\"1000000901\",0101,");
        // 4 + 4 + 4 + 4 quarter hours in the totals; the two-worker visit one line of worker 2,
        // the two-band visit one line of both bands' units.
        QVERIFY2(lines[1].startsWith(QStringLiteral("2,2,") + head.arg(QStringLiteral("01")) +
                                     QStringLiteral("0,0,0,0,0,0,0,0,00400,00000,00000,00400,")), qPrintable(lines[1]));
        // The visit on the 5th lasts from 0900 to 1000, written as 0100, and the closing 2 stands
        // for its two workers.
        QVERIFY2(lines[2].startsWith(QStringLiteral("2,3,") + head.arg(QStringLiteral("02")) +
                                     QStringLiteral("1,5,1,111000,11,0,0900,1000,0100,0,0,2,")), qPrintable(lines[2]));
        // The visit on the 12th has one worker, and 4 + 4 quarter hours give the 0200 between 1700
        // and 1900.
        QVERIFY2(lines[3].startsWith(QStringLiteral("2,4,") + head.arg(QStringLiteral("02")) +
                                     QStringLiteral("2,12,1,111000,11,0,1700,1900,0200,0,0,1,")), qPrintable(lines[3]));
        QCOMPARE(lines[4], QStringLiteral("3,5"));
        QCOMPARE(g->cell(0, 7), QStringLiteral("1"));  // nothing is marked: the list stays as it was
        shot(form, "jisseki-form");
        delete form;
    }

    // A recipient who moved within July: its kind-2 statement under the new municipality has
    // no contract on any of its rows, so the claim is written and the clerk is told the kind
    // after the save procedure.
    void claimOfAMovedRecipientTellsOfAMissingContract()
    {
        // This second municipality gives the moved recipient a valid place to claim from, so the
        // missing contract is the fault left to report.
        exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (132012, '品川区')"));
        // One person has two history rows with the same recipient number: history 1 under
        // municipality 131016 and history 2 under 132012.
        for (int h = 1; h <= 2; ++h)
            exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE, "
                                "HONNIN_GENDO_YEN) VALUES (960, %1, '転居　花子', '1000000960', 'ﾃ', %2, 3, 20230401, "
                                "20240331, 9300)")
                     .arg(h).arg(h == 1 ? 131016 : 132012));
        // The loop number serves as both service kind and history number. Kind 1 therefore has its
        // visit on 3 July before the move, and kind 2 on 20 July after it, each with a service
        // code of its own.
        for (int kind = 1; kind <= 2; ++kind) {
            exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                                "SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, HUYO_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                                "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA, OUTPUT_FLAG) "
                                "VALUES (%1, 901, %2, 960, %2, 202307, 1, 200, 2144, 1930, 0, 0, 0, 9300, 0, 0)")
                     .arg(9600 + kind).arg(kind));
            exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                "SERVICE_NAME, SERVICE_POINT) VALUES (%1, 901, %2, 960, %2, %3, 1, %4, 'X', 200)")
                     .arg(970000 + kind).arg(kind).arg(kind == 1 ? 20230703 : 20230720).arg(kind == 1 ? 111111 : 121111));
        }
        // The contract covers history 1 and service kind 1 only, which leaves the kind-2 statement
        // without one.
        exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                            "KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, "
                            "USED_SERVICE_SU, HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG) "
                            "VALUES (960, 1, 1, 1, 1, 901, 600, 20230401, 0, 0, 1, 1, 0)"));
        { TDM1::Work w(*DM1); w.commit(); }

        auto* form = new TFormSeikyuSichosonFD_H1910;
        form->SetSeikyuCondition(202307, 20230801, 1, 901);
        TStringGridEx* g = form->GridList;
        click(form->btnSelectAll);
        nb::win::MessageRecorder rec;
        const QString path = out.filePath(QStringLiteral("SEIKYU_MOVED.CSV"));
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) { return path; });
        click(form->BitBtnDataCreate);
        nb::win::setSaveDialogHook(previous);
        // The warning follows the destination message and names both the person and the service
        // kind, so the clerk knows which contract to enter.
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("保存先を設定してください"),
                                           QStringLiteral("転居　花子 さんの 身体障害者デイサービス の契約情報が見つからないため、"
                                                          "契約の記録を書けませんでした。")}));
        // The file has been written by then, so this is a warning and not an error.
        QCOMPARE(rec.last().kind, nb::win::MsgKind::Warning);
        const QString text = nb::text::fromCp932(fileBytes(path));
        // The same recipient number must appear in one statement for each municipality, the old
        // one here and the new one in the next check.
        QVERIFY(text.contains(QStringLiteral("\"J121\",01,202307,131016,1310000901,\"1000000960\"")));
        QVERIFY(text.contains(QStringLiteral("\"J121\",01,202307,132012,1310000901,\"1000000960\"")));
        // The warning does not hold back the claim: the row is marked as submitted.
        QCOMPARE(g->cell(0, 6), QStringLiteral("提出済"));
        shot(form, "claim-form-moved");
        delete form;
    }

    // A month row under result 3 charging an amount after management below 0 (a claim of more
    // than the month's cost), stored by some other way than the record form: the claim list
    // names it in the remark column, and the ticked row stops the claim as every remark does.
    void amountAfterManagementBelowZeroIsNamedAndNotClaimed()
    {
        // A new recipient and a month of their own, 202309, keep the faulty row out of the other
        // lists.
        recipient(970, QStringLiteral("1000000970"), QStringLiteral("ﾏ"), 20240331, QStringLiteral("901"));
        // The amounts agree with each other although one is negative: 4288 of cost less -300 of
        // co-payment gives the 4588 claimed.
        exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                            "SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, HUYO_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                            "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU, OUTPUT_FLAG) "
                            "VALUES (9701, 901, 1, 970, 1, 202309, 1, 400, 4288, 4588, -300, 0, 428, 9300, 3, -300, 0)"));
        exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT) "
                            "VALUES (97011, 901, 1, 970, 1, 20230904, 1, 111111, 'X', 400)"));
        { TDM1::Work w(*DM1); w.commit(); }

        auto* form = new TFormSeikyuSichosonFD_H1910;
        form->SetSeikyuCondition(202309, 20231001, 1, 901);
        TStringGridEx* g = form->GridList;
        QCOMPARE(g->cell(0, 0), QStringLiteral("1000000970"));
        QCOMPARE(g->cell(0, 8), QStringLiteral("上限管理後調整額が 0 円未満です。"));
        // The list holds this one row, so select-all ticks nothing else and the refusal can only
        // come from its remark.
        QCOMPARE(g->cell(1, 0), QString());
        shot(form, "claim-form-amount-below-zero");
        click(form->btnSelectAll);
        nb::win::MessageRecorder rec;
        int dialogs = 0;
        // A usable path is offered on purpose. If the remark did not stop the run, the dialog
        // count would rise and a file would be written.
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) {
            ++dialogs;
            return out.filePath(QStringLiteral("SEIKYU_BELOW_ZERO.CSV"));
        });
        click(form->BitBtnDataCreate);
        nb::win::setSaveDialogHook(previous);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("上限管理または自治体助成の異常を検出しています。実績を確認を行ってください。")});
        QCOMPARE(dialogs, 0);
        // A refused claim must leave the row unsubmitted in the database too, so it can be
        // corrected and claimed later.
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT OUTPUT_FLAG FROM R_SERVICE_TOTAL WHERE R_SERVICE_TOTAL_ID = 9701")).toInt(), 0);
        delete form;
    }

    // A mobility-support office's month row whose amount after management is above the
    // month's total cost (the mobility form's close refuses it): the list names the row with
    // the close's sentence and the ticked row stops the claim, as at any other office.
    void mobilityOfficeAmountAboveTheCostIsNamedAndNotClaimed()
    {
        recipient(980, QStringLiteral("1000000980"), QStringLiteral("ﾐ"), 20240331, QStringLiteral("NULL"));
        // Mobility support has its own recipient number and supply period. The list of a mobility
        // office must show 2000000980 and not the home-care number 1000000980.
        exec(QStringLiteral("UPDATE M_RIYOUSYA SET GAISYUTU_JYUKYUSYA_NO = '2000000980', GAISYUTU_SUPPLY_START_DATE = 20230401, "
                            "GAISYUTU_SUPPLY_END_DATE = 20240331 WHERE RIYOUSYA_ID = 980"));
        // The amount after management is 5000 against a total cost of 2144. The result is NULL, so
        // the check of the amount must not depend on a result being present.
        exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                            "SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, HUYO_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                            "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU, OUTPUT_FLAG) "
                            "VALUES (9801, 902, 2, 980, 1, 202310, 1, 200, 2144, 0, 2144, 0, 215, 9300, NULL, 5000, 0)"));
        exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT) "
                            "VALUES (98011, 902, 2, 980, 1, 20231004, 1, 121111, 'X', 200)"));
        { TDM1::Work w(*DM1); w.commit(); }

        auto* form = new TFormSeikyuSichosonFD_H1910;
        form->SetSeikyuCondition(202310, 20231101, 1, 902);
        TStringGridEx* g = form->GridList;
        QCOMPARE(g->cell(0, 0), QStringLiteral("2000000980"));
        // The limit named in the remark is the month's own cost, written with a thousands
        // separator.
        QCOMPARE(g->cell(0, 8), QStringLiteral("上限管理後調整額は総費用（2,144円）以下の金額を入力してください。"));
        shot(form, "claim-form-mobility-amount-above-cost");
        click(form->btnSelectAll);
        nb::win::MessageRecorder rec;
        int dialogs = 0;
        // As in the test before, a path is ready, so a count of 0 shows that the run ended before
        // the dialog.
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) {
            ++dialogs;
            return out.filePath(QStringLiteral("SEIKYU_MOBILITY_ABOVE_COST.CSV"));
        });
        click(form->BitBtnDataCreate);
        nb::win::setSaveDialogHook(previous);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("上限管理または自治体助成の異常を検出しています。実績を確認を行ってください。")});
        QCOMPARE(dialogs, 0);
        // The stored flag must still be 0 after the refusal.
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT OUTPUT_FLAG FROM R_SERVICE_TOTAL WHERE R_SERVICE_TOTAL_ID = 9801")).toInt(), 0);
        delete form;
    }

    // Going back must hand the four chosen values to the menu and close the form.
    void backToTheSelectionHandsTheChoiceToTheMenu()
    {
        // The form writes its condition into the global menu, so the menu has to exist before the
        // button is clicked.
        FormMenu = new TFormMenu;
        // QPointer turns null when the form is destroyed. The test does not delete the form
        // itself, so this shows that the form has gone.
        QPointer<TFormSeikyuSichosonFD_H1910> form = new TFormSeikyuSichosonFD_H1910;
        form->SetSeikyuCondition(202305, 20230601, 1, 901);
        click(form->btnSeikyuSelect);
        QCOMPARE(FormMenu->SeikyuCondition.TeikyoYMonth, 202305);
        QCOMPARE(FormMenu->SeikyuCondition.SeikyuDate, 20230601);
        QCOMPARE(FormMenu->SeikyuCondition.JigyosyaId, 901);
        QCOMPARE(int(FormMenu->SeikyuCondition.DataKind), 1);
        // Lets pending events run, so that a deletion put off until after the click handler has
        // taken place before the pointer is checked.
        settle();
        QVERIFY(!form);
        delete FormMenu;
        FormMenu = nullptr;
    }
};

QTEST_MAIN(TestClaimForms)
#include "tst_claim_forms.moc"
