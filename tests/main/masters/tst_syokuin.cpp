// The care-worker master driven through its controls on a working database, and its printed
// list: checks, save and reopen, kana and dates as shown, the hidden filter, refused deletes
// (one fixture row per using table), ids never reused, and the list's pages (a golden
// page-model dump of 22 workers, and a PDF smoke check).

#include "Form_Mas_Syokuin.h"
#include "MasterFormFixture.h"
#include "Rep_Helper.h"
#include "platform/report/PageRenderer.h"
#include "tests/support/PageDump.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using masterstest::Fixture;
using nb::win::MsgResult;
namespace drive = nb::test::drive;

using nb::test::dumpPage;

// Tests the care-worker form and the list it prints. The form tests work as a user would: they
// type, click and answer questions through the drive helpers, then compare the boxes, fx->rec and
// the M_HELPER rows. The table starts empty, so a test that needs workers inserts them and reopens
// the form, which had read its list before. The report tests run TRepHelper without the form, once
// into recorded pages that are compared with a golden file and once into a PDF. EditMode is 1 for
// a new worker, 0 for an opened one and 2 when no entry is open.
class TestSyokuin : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    // Null once the form is deleted, so cleanup can tell whether there is still something to
    // close.
    QPointer<TFormMasSyokuin> form;

    void open()
    {
        form = new TFormMasSyokuin(nullptr);
        form->show();
    }
    // Number and name are the two fields a save insists on, so this leaves an entry that would be
    // accepted. A QVERIFY that fails in here marks the test as failed but returns only to the
    // caller, which carries on.
    void newWorker(const QString& no, const QString& name)
    {
        QVERIFY(drive::click(form->BitBtnNew));
        drive::enter(form->EditHelperNumber, no);
        drive::enter(form->EditHelperName, name);
    }
    // The text is appended after the table name as it stands, so a condition has to bring its own
    // WHERE; without one the whole table is counted.
    int count(const QString& where = QString())
    {
        return fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_HELPER ") + where).toInt();
    }

private slots:
    void init()
    {
        fx = std::make_unique<Fixture>();
        open();
    }
    void cleanup()
    {
        if (form) {
            // An entry left open by a test would raise the save question on close; No discards it.
            fx->rec.setFallbackAnswer(MsgResult::No);
            form->close();
            delete form.data();
        }
        fx.reset();
    }

    void checks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no number") << "EditHelperNumber" << "" << "ヘルパー番号が入力されていません。";
        QTest::newRow("no name") << "EditHelperName" << "" << "ヘルパー氏名が入力されていません。";
        // Well formed, but February has no 30th, so the check has to look at the calendar and not
        // just at the pattern.
        QTest::newRow("no such day") << "EditEntryDate" << "2006/02/30" << "採用年月日の値が不正です。";
        QTest::newRow("post without hyphen") << "EditPostNumber" << "1234567" << "不正な郵便番号が入力されました";
        QTest::newRow("two at signs") << "EditE_Mail" << "a@b@c" << "メールアドレスの値が不正です";
        QTest::newRow("blank in mail") << "EditE_Mail" << "a b@c" << "メールアドレスの値が不正です";
        // The form's rule is narrower than the mail standards: a plus sign in the name part is
        // refused as well. Loosening that check means changing this row.
        QTest::newRow("plus in mail") << "EditE_Mail" << "a+b@c" << "メールアドレスの値が不正です";
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Starts from a valid entry and then overwrites one field, so the message can be traced to
        // that field alone. For the two empty rows, entering "" clears what newWorker typed.
        newWorker(QStringLiteral("001"), QStringLiteral("山田"));
        auto* w = drive::findWidget(form, field);
        drive::enter(w, text);
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(fx->rec.last().text, message);
        QCOMPARE(form->focusWidget(), w);
        QCOMPARE(form->EditMode, 1);
        // The refused date stays 2006/02/30. It is not rewritten in the era form that a valid date
        // takes on, as saveReopenSameFields shows.
        QCOMPARE(static_cast<QLineEdit*>(w)->text(), text);  // kept as typed
        QCOMPARE(count(), 0);
    }

    void saveReopenSameFields()
    {
        newWorker(QStringLiteral("007"), QStringLiteral("佐藤花子"));
        drive::enter(form->EditHelperKana, QStringLiteral("さとうはなこ"));
        // A click on this panel stands for sex 2: that is what the table holds after the save and
        // what the box shows on reopening.
        form->pnlOnna->click();
        // Typed with dots in the western calendar. 2003 is Heisei 15 (2003 - 1988), so the box
        // turns it into H15/11/11, while the table keeps the integer 20031111.
        drive::enter(form->EditEntryDate, QStringLiteral("2003.11.11"));
        QCOMPARE(form->EditEntryDate->text(), QStringLiteral("H15/11/11"));
        drive::enter(form->EditPostNumber, QStringLiteral("123-4567"));
        drive::enter(form->EditAddress1, QStringLiteral("大阪市北区"));
        drive::enter(form->EditE_Mail, QStringLiteral("hanako.sato@example.jp"));
        // Chosen by code, not by position in the list, and compared by code again after reopening.
        QVERIFY(drive::chooseCode(form->ComboSikaku1, 3));
        QVERIFY(drive::chooseCode(form->ComboKyuuyoKubun, 2));
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.count(), 0);
        QCOMPARE(fx->seen(QStringLiteral("SELECT ENTRY_DATE FROM M_HELPER")).toInt(), 20031111);
        // The first worker in an empty database gets id 1.
        QCOMPARE(fx->seen(QStringLiteral("SELECT HELPER_ID FROM M_HELPER")).toInt(), 1);
        QCOMPARE(fx->seen(QStringLiteral("SELECT SEX FROM M_HELPER")).toInt(), 2);
        delete form.data();
        open();
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        QCOMPARE(form->EditHelperNumber->text(), QStringLiteral("007"));
        QCOMPARE(form->EditHelperKana->text(), QStringLiteral("ｻﾄｳﾊﾅｺ"));  // shown half-width
        QCOMPARE(form->EditSex->text(), QStringLiteral("2"));
        QVERIFY(form->pnlOnna->pressed() && !form->pnlOtoko->pressed());
        QCOMPARE(form->EditEntryDate->text(), QStringLiteral("H15/11/11"));
        QCOMPARE(form->EditE_Mail->text(), QStringLiteral("hanako.sato@example.jp"));
        // code() returns an optional, so a combo with nothing chosen fails the comparison instead
        // of passing as some number.
        QCOMPARE(form->ComboSikaku1->code(), std::optional<int>(3));
        QCOMPARE(form->ComboKyuuyoKubun->code(), std::optional<int>(2));
        Fixture::shot(form, QStringLiteral("syokuin"));
        // Typing 3 as sex empties the field.
        drive::type(form->EditSex, QStringLiteral("3"));
        QCOMPARE(form->EditSex->text(), QString());
    }

    // A stored text longer than its box is shown whole and saved back as stored; the checks
    // judge what is there.
    void storedTextLongerThanItsBoxIsKeptWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");  // "" where 登録 saves
        QTest::newRow("number of ten") << "EditHelperNumber" << "HELPER_NUMBER" << "1234567890" << "";
        // Half-width kana, the form in which this box shows its text, so the value can come back
        // unchanged.
        QTest::newRow("kana of twenty-five") << "EditHelperKana" << "HELPER_KANA"
                                             << QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉ") << "";
        QTest::newRow("address of sixty") << "EditAddress1" << "ADDRESS1" << QString(60, QChar(0x5927)) << "";
        QTest::newRow("phone of twenty-five") << "EditTEL1" << "TEL1" << "03-1234-5678-9012-3456-78" << "";
        QTest::newRow("mail of seventy") << "EditE_Mail" << "E_MAIL" << QString(58, QLatin1Char('a')) + QStringLiteral("@example.jp")
                                         << "";
        QTest::newRow("note of a hundred and fifty") << "EditHelperNote" << "HELPER_NOTE" << QString(150, QChar(0x5099)) << "";
        // The one row that is refused: the hyphen is in place, but six digits follow it instead of
        // four. The text stays whole in box and table all the same.
        QTest::newRow("postcode of ten") << "EditPostNumber" << "POST_NUMBER" << "123-456789"
                                         << "不正な郵便番号が入力されました";
    }
    void storedTextLongerThanItsBoxIsKeptWhole()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        // Number, name and sex are filled in so that the save would pass; the UPDATE after it then
        // puts the long text into one column. With a single worker it needs no WHERE.
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, SEX) VALUES (1, '007', '佐藤花子', 2)"));
        fx->exec(QStringLiteral("UPDATE M_HELPER SET %1 = '%2'").arg(column, stored));
        delete form.data();
        open();
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        auto* box = qobject_cast<QLineEdit*>(drive::findWidget(form, field));
        QVERIFY(box);
        // Loading must not cut the text to the length the box allows for typing.
        QCOMPARE(box->text(), stored);
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.count(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QCOMPARE(fx->rec.last().text, message);
        // True after a save and after a refusal alike: the column still holds the full text.
        QCOMPARE(fx->seen(QStringLiteral("SELECT %1 FROM M_HELPER").arg(column)).toString(), stored);
    }

    void hiddenWorkersAndKanaOrder()
    {
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, HELPER_KANA, NON_DISPLAY) VALUES (1, '1', '乙', 'ｲ', 0)"));
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, HELPER_KANA, NON_DISPLAY) VALUES (2, '2', '甲', 'ｱ', 1)"));
        // NON_DISPLAY is left null here. The worker still has to be listed, so null counts as not
        // hidden, the same as 0.
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, HELPER_KANA) VALUES (3, '3', '丙', 'ｲ')"));
        delete form.data();
        open();
        // Workers 1 and 3 are listed; worker 2 has NON_DISPLAY 1 and is left out.
        QCOMPARE(form->GridList->filledRows(), 2);
        QCOMPARE(form->GridList->cell(0, 3), QStringLiteral("乙"));
        QCOMPARE(form->GridList->cell(1, 3), QStringLiteral("丙"));
        // Ticking the box reads the list again with the hidden worker in it. Its kana ｱ sorts
        // before ｲ, so it comes first although its id is 2, and column 4 marks it as hidden.
        drive::tick(form->BitCheckBoxDisplay, true);
        QCOMPARE(form->GridList->filledRows(), 3);
        QCOMPARE(form->GridList->cell(0, 3), QStringLiteral("甲"));
        QCOMPARE(form->GridList->cell(0, 4), QStringLiteral("非表示"));
    }

    // One data row for each using table, each naming worker 5. The visit line does so in
    // HELPER_ID2 and the plan line in HELPER_ID1, so a delete check that looked at just one of the
    // worker columns could miss a use.
    void deleteRefusedWhileRowsNameTheWorker_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("what");
        QTest::newRow("visit line") << "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, HELPER_ID2) VALUES (1, 5)" << "サービス実績";
        QTest::newRow("plan line") << "INSERT INTO R_KEIKAKU_MEISAI (SERVICE_MEISAI_ID, HELPER_ID1) VALUES (1, 5)" << "サービス計画";
        QTest::newRow("activity") << "INSERT INTO R_HELPER_JISSEKI (JISSEKI_ID, HELPER_ID, YYYYMM, DD, RIYOUSYA_ID, START_JIKAN, END_JIKAN, SERVICE_JIKAN) VALUES (1, 5, 202404, 1, 1, '09:00', '10:00', 1)"
                                  << "ヘルパー実績";
        QTest::newRow("pay") << "INSERT INTO R_HELPER_SALARY (HELPER_ID, YYYYMM) VALUES (5, 202404)" << "ヘルパー給与";
        QTest::newRow("wage ledger") << "INSERT INTO P_TINGIN (HELPER_ID) VALUES (5)" << "賃金台帳";
    }
    void deleteRefusedWhileRowsNameTheWorker()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, what);
        // Id 5 is set by hand so that it matches the rows in the data table and leaves a gap below
        // it for the id check at the end.
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME) VALUES (5, '5', '鈴木')"));
        fx->exec(fixture);
        delete form.data();
        open();
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // Answers the question; the refusal that follows names the worker and the table.
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(form->BitBtnDelete));
        QCOMPARE(fx->rec.messages()[0].text, QStringLiteral("ヘルパー：[鈴木]を削除しますか？"));
        QCOMPARE(fx->rec.last().text,
                 QStringLiteral("ヘルパー：[鈴木]は利用されているため削除できません。\n（%1で使われています）").arg(what));
        QCOMPARE(count(), 1);
        // A worker inserted now gets an id above the one the rows name even if 5 were gone.
        fx->exec(QStringLiteral("DELETE FROM M_HELPER"));
        // The worker is gone from the table but may still be open in the form; if Cancel asks
        // about it, No drops the entry.
        fx->rec.setFallbackAnswer(MsgResult::No);
        QVERIFY(drive::click(form->BitBtnCancel));
        newWorker(QStringLiteral("9"), QStringLiteral("新人"));
        QVERIFY(drive::click(form->BitBtnSave));
        // M_HELPER is empty at this point, so counting from that table alone would give 1. The
        // expected 6 is one above the 5 still named in the using table, which keeps the old
        // records from passing to the new worker.
        QCOMPARE(fx->seen(QStringLiteral("SELECT HELPER_ID FROM M_HELPER")).toInt(), 6);
    }

    void deleteGoesIdleAndSaveOfAGoneWorkerIsReported()
    {
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME) VALUES (1, '1', '甲')"));
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME) VALUES (2, '2', '乙')"));
        delete form.data();
        open();
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // One Ok carries this delete through; the municipality form asks twice.
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(form->BitBtnDelete));
        QCOMPARE(form->EditMode, 2);
        QCOMPARE(form->GridList->filledRows(), 1);
        QCOMPARE(count(), 1);
        // Another window deletes the worker being edited: the save says so.
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // Deleted directly in the database while the form still has the worker open, so the update
        // that follows finds no row.
        fx->exec(QStringLiteral("DELETE FROM M_HELPER"));
        drive::enter(form->EditHelperName, QStringLiteral("乙二"));
        // Drops the messages of the earlier delete, so that last() is the answer to this save.
        fx->rec.clear();
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.last().text, nb::masters::kNothingUpdated);
        // There is nothing left to correct, so the form ends the entry and reads the list again,
        // which is now empty. After a failed check the entry stays open instead.
        QCOMPARE(form->EditMode, 2);
        QCOMPARE(form->GridList->filledRows(), 0);
    }

    void rowChangeWhileEnteringIsGuarded()
    {
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, HELPER_KANA) VALUES (1, '1', '甲', 'ｱ')"));
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, HELPER_KANA) VALUES (2, '2', '乙', 'ｲ')"));
        delete form.data();
        open();
        // A new worker that is not saved yet, so a double-click on another row would lose it
        // without a question.
        newWorker(QStringLiteral("3"), QStringLiteral("丙"));
        fx->rec.answer(MsgResult::Cancel);
        drive::doubleClickRow(form->GridList, 1);
        QCOMPARE(fx->rec.last().text, QStringLiteral("登録内容は変更されています。登録しますか？"));
        QCOMPARE(form->EditMode, 1);
        QCOMPARE(form->EditHelperName->text(), QStringLiteral("丙"));
        // Yes has to save the open entry first and then open the row that was double-clicked.
        fx->rec.answer(MsgResult::Yes);
        drive::doubleClickRow(form->GridList, 1);
        // The two inserted workers and the one saved by the answer.
        QCOMPARE(count(), 3);
        QCOMPARE(form->EditMode, 0);
        // The worker that was double-clicked is the one that opens, although the save has just
        // added a third to the table.
        QCOMPARE(form->EditHelperName->text(), QStringLiteral("乙"));
    }

    // Twenty-two workers are one more than a page holds, the smallest number that needs a second
    // page: 21 on the first and 1 on the second.
    void workerListPages()
    {
        std::vector<nb::masters::THelperListRow> rows;
        // The rows are built from the counter so that the pages come out the same on each run. i %
        // 3 takes the third field through 1, 2 and 0, and arg(i, 4, 10, '0') pads the phone
        // number: worker 7 gets 03-0000-0007.
        for (int i = 1; i <= 22; ++i)
            rows.push_back({QString::number(i), QStringLiteral("職員%1").arg(i), i % 3, QStringLiteral("100-0001"),
                            QStringLiteral("東京都千代田区%1").arg(i), QStringLiteral("ビル%1階").arg(i), QStringLiteral("03-0000-%1").arg(i, 4, 10, QLatin1Char('0')),
                            QString()});
        TRepHelper rep(nullptr, false);
        // Hands the rows over directly, so the database plays no part here; workerListPdf covers
        // the way through LoadRows.
        rep.SetRows(rows);
        // Keeps the pages as texts and lines that can be counted and dumped, instead of drawing
        // them.
        nb::report::RecordingOutput out;
        // Prepares the report before the print job runs; the job is not started if this fails.
        QVERIFY(rep.ActPrintPrepareExecute(nullptr));
        // The callback tells the job when the rows are used up; the return value is the number of
        // pages.
        const int pages = rep.LightRep1.runPrintJob(out, [&] { return rep.IsReportEnd(); });
        QCOMPARE(pages, 2);
        QCOMPARE(int(out.pages().size()), 2);
        // Counts the texts that begin with the prefix. The addresses and phone numbers begin
        // differently, so 職員 finds one text for each worker.
        auto countText = [](const nb::report::Page& p, const QString& prefix) {
            int n = 0;
            for (const auto& t : p.texts()) n += t.text.startsWith(prefix);
            return n;
        };
        QCOMPARE(countText(out.pages()[0], QStringLiteral("職員")), 21);
        QCOMPARE(countText(out.pages()[1], QStringLiteral("職員")), 1);
        // Page 2 still rules all 21 rows: the last row's double bottom line is there.
        int doubles = 0;
        // Equal y values pick out horizontal lines, and y above 900 keeps to the foot of the page.
        // The line is drawn in pieces, so at least four are expected rather than one.
        for (const auto& l : out.pages()[1].lines())
            doubles += l.style == nb::report::LineStyle::Double && qFuzzyCompare(l.line.y1(), l.line.y2()) && l.line.y1() > 900;
        QVERIFY(doubles >= 4);
        // The whole page model against the golden dump (the date line left out).
        QString dump;
        for (const auto& p : out.pages()) dump += dumpPage(p);
        // The print date changes from day to day and would break the comparison. The pattern
        // removes a line made up of the word text, its position and a date such as 2024/04/01,
        // line break included.
        dump.replace(QRegularExpression(QStringLiteral("text [0-9.,]+ \\d{4}/\\d{2}/\\d{2}\\n")), QString());
        // Built from the source directory, so the test finds the file from whatever directory it
        // is started in.
        const QString golden = QString::fromUtf8(NB_SOURCE_DIR) + QStringLiteral("/tests/main/masters/golden/rep_helper_22.page.txt");
        // With this variable set, the current output replaces the golden file and the comparison
        // below then passes by itself. Set it after an intended change of layout and look through
        // the difference in the file.
        if (qEnvironmentVariableIsSet("NB_UPDATE_GOLDEN")) {
            QFile f(golden);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(dump.toUtf8());
        }
        // The file written above was closed at the end of its block, so this reads the complete
        // new content.
        QFile f(golden);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(golden));
        const QStringList want = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        const QStringList got = dump.split(QLatin1Char('\n'));
        // Goes line by line to report the first difference with its line number, up to the end of
        // the shorter text.
        for (int i = 0; i < std::min(want.size(), got.size()); ++i)
            QVERIFY2(want[i] == got[i], qPrintable(QStringLiteral("line %1: %2 != %3").arg(i + 1).arg(got[i], want[i])));
        // Catches lines that are missing or added at the end, which the loop does not reach.
        QCOMPARE(got.size(), want.size());
    }

    void workerListPdf()
    {
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, SEX) VALUES (1, '1', '甲野太郎', 1)"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("helpers.pdf"));
        TRepHelper rep(nullptr, false);
        // Reads the worker from the database, the path that workerListPages leaves out by setting
        // its rows itself.
        rep.LoadRows();
        QVERIFY(rep.ActPrintPrepareExecute(nullptr));
        nb::report::PdfFileOutput out(pdf);
        // One worker fits on one page, and the job has to report that page.
        QCOMPARE(rep.LightRep1.runPrintJob(out, [&] { return rep.IsReportEnd(); }), 1);
        QVERIFY(QFile::exists(pdf));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        // pdfinfo is an outside tool that may not be installed. If it cannot start, takes longer
        // than ten seconds or fails, the page count is simply not checked, and the file's
        // existence is what the test rests on.
        if (info.waitForFinished(10000) && info.exitCode() == 0)
            QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    }

    void printButtonOpensOneListOnly()
    {
        fx->exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME) VALUES (1, '1', '甲')"));
        QVERIFY(drive::click(form->btnPrint));
        QVERIFY(form->RepHelper);
        // The address of the first report is kept, because the second click must leave the form
        // pointing at that same object instead of opening another list.
        TRepHelper* first = form->RepHelper;
        QVERIFY(drive::click(form->btnPrint));
        QCOMPARE(form->RepHelper.data(), first);
    }
};

QTEST_MAIN(TestSyokuin)
#include "tst_syokuin.moc"
