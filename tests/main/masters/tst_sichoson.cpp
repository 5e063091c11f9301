// The municipality master driven through its controls on a working database: its checks,
// save and reopen, the question on cancel under each answer, the guarded row change, the
// refused deletes and number changes, and the list after a delete.

#include "Form_Mas_Sichoson.h"
#include "MasterFormFixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using masterstest::Fixture;
using nb::win::MsgResult;
namespace drive = nb::test::drive;

// Drives TFormMasSichoson through its own controls and checks the result in three places: the
// messages recorded in fx->rec, the form's boxes and EditMode, and the M_SICHOSON rows read back
// with fx->seen. init seeds two rows and opens a form before each test and each data row; cleanup
// closes and frees what is left of the form and then drops the fixture. EditMode reads 1 after the
// New button, 0 after Edit and 2 once an entry has ended. Answers to questions have to be queued
// in fx->rec before the click or close that raises them.
class TestSichoson : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    // QPointer turns null when the form is deleted, whoever deletes it. cleanup relies on that to
    // skip a form that is already gone, and the modal test uses it to see that the form was freed.
    QPointer<TFormMasSichoson> form;

    // Tests that change rows behind the form, or want to see what was really stored, delete the
    // form and call this again so that a new one reads the database. The old form has no parent,
    // so it has to be deleted before the pointer is overwritten here.
    void open()
    {
        form = new TFormMasSichoson(nullptr);
        form->show();
    }
    // Click New first: the number box is disabled while no entry is open, as
    // listShowsNumbersWithZeros checks. These are the three boxes that checks() puts to the test;
    // the others stay as New left them.
    void fill(const QString& no, const QString& code, const QString& name)
    {
        drive::enter(form->EditSichosonID, no);
        drive::enter(form->EditHukusiJimusyoCode, code);
        drive::enter(form->EditSichosonName, name);
    }
    // Compares with the text as the grid shows it, so pass "012345" and not "12345". The loop
    // stops at filledRows because the grid also holds blank rows: it has 29 rows for two
    // municipalities. Returns -1 when the number is not listed.
    int rowOf(const QString& no)
    {
        for (int r = 0; r < form->GridList->filledRows(); ++r)
            if (form->GridList->cell(r, 1) == no) return r;
        return -1;
    }

private slots:
    void init()
    {
        // A new fixture for each run, so the counts below can start from exactly the two rows
        // inserted here.
        fx = std::make_unique<Fixture>();
        // The number has five digits on purpose: it is stored as 12345 and has to appear as
        // 012345. The tests take this municipality to be grid row 0 and 200000 to be row 1.
        fx->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) VALUES (12345, '甲市', 1)"));
        fx->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) VALUES (200000, '乙町', 2)"));
        open();
    }
    void cleanup()
    {
        if (form) {
            // A test may stop with an entry still open, and closing then asks whether to save. No
            // lets the form close without writing and without waiting for a user.
            fx->rec.setFallbackAnswer(MsgResult::No);
            form->close();
            // If closing has already freed the form, data() is null here and the delete does
            // nothing.
            delete form.data();
        }
        // The fixture goes last, so the form is gone before the database it works on.
        fx.reset();
    }

    void listShowsNumbersWithZeros()
    {
        QCOMPARE(form->GridList->cell(0, 1), QStringLiteral("012345"));
        QCOMPARE(form->GridList->cell(1, 2), QStringLiteral("乙町"));
        // The grid keeps its 29 rows whatever the number of municipalities; the two seeded ones
        // fill the first two and the rest stay blank.
        QCOMPARE(form->GridList->rowCount(), 29);
        // With no entry open the number cannot be typed, and New is enabled while Save and Delete
        // are not.
        QVERIFY(!form->EditSichosonID->isEnabled());
        QVERIFY(form->BitBtnNew->isEnabled() && !form->BitBtnSave->isEnabled() && !form->BitBtnDelete->isEnabled());
    }

    void checks_data()
    {
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // 12345 is also the number of a seeded row, yet the message is about its form and not
        // about a duplicate: the six-digit rule is judged before the lookup.
        QTest::newRow("five digits") << "12345" << "1" << "丙村" << "不正な市町村番号が入力されました" << "EditSichosonID";
        // Six characters long, so the length is right and the letter alone causes the refusal.
        QTest::newRow("letters") << "12a456" << "1" << "丙村" << "不正な市町村番号が入力されました" << "EditSichosonID";
        QTest::newRow("no name") << "300000" << "1" << "" << "市町村名が入力されていません" << "EditSichosonName";
        QTest::newRow("code letter") << "300000" << "x" << "丙村" << "不正な福祉事務所コードが入力されました" << "EditHukusiJimusyoCode";
        QTest::newRow("code empty") << "300000" << "" << "丙村" << "不正な福祉事務所コードが入力されました" << "EditHukusiJimusyoCode";
        // The typed text 012345 has to match the stored integer 12345, which shows that the
        // duplicate check compares numbers and not texts.
        QTest::newRow("number taken") << "012345" << "1" << "丙村" << "この市町村番号は既に登録されています。" << "EditSichosonID";
    }
    void checks()
    {
        QFETCH(QString, no);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(drive::click(form->BitBtnNew));
        fill(no, code, name);
        QVERIFY(drive::click(form->BitBtnSave));
        // A refused save gives one message and stops there.
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(fx->rec.last().text, message);
        QCOMPARE(fx->rec.last().kind, nb::win::MsgKind::Plain);
        QCOMPARE(fx->rec.last().caption, QStringLiteral("市町村マスタ"));
        // focusWidget() can be null; the empty string then makes the comparison fail with a
        // readable text instead of crashing the run.
        QCOMPARE(form->focusWidget() ? form->focusWidget()->objectName() : QString(), focus);
        QCOMPARE(form->EditMode, 1);  // stays, as typed
        QCOMPARE(form->EditSichosonName->text(), name);
        // Still the two seeded rows, so the refused entry was not inserted.
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON")).toInt(), 2);
    }

    void saveReopenAndAnotherConnectionSeesIt()
    {
        QVERIFY(drive::click(form->BitBtnNew));
        // The leading zero is typed but not stored: the query below finds the row as 13005, and
        // the reopened form has to put the zero back.
        fill(QStringLiteral("013005"), QStringLiteral("3"), QStringLiteral("丙村"));
        drive::enter(form->EditPostNumber, QStringLiteral("123-4567"));
        drive::enter(form->EditAddress1, QStringLiteral("東京都港区"));
        drive::enter(form->EditTantoKa, QStringLiteral("福祉課"));
        drive::enter(form->EditTEL, QStringLiteral("03-1111-2222"));
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.count(), 0);
        QCOMPARE(form->EditMode, 2);
        QCOMPARE(fx->seen(QStringLiteral("SELECT SICHOSON_NAME FROM M_SICHOSON WHERE SICHOSON_ID = 13005")).toString(),
                 QStringLiteral("丙村"));
        // Deleting the form directly, without close(), makes sure that the values checked next
        // come from the database and not from boxes that were still filled.
        delete form.data();
        open();
        const int r = rowOf(QStringLiteral("013005"));
        QVERIFY(r >= 0);
        // Selecting the row does not open it; the Edit click that follows loads it into the boxes
        // and sets EditMode to 0.
        drive::selectRow(form->GridList, r);
        QVERIFY(drive::click(form->BitBtnEdit));
        QCOMPARE(form->EditMode, 0);
        QCOMPARE(form->EditSichosonID->text(), QStringLiteral("013005"));
        QCOMPARE(form->EditHukusiJimusyoCode->text(), QStringLiteral("3"));
        QCOMPARE(form->EditPostNumber->text(), QStringLiteral("123-4567"));
        QCOMPARE(form->EditAddress1->text(), QStringLiteral("東京都港区"));
        QCOMPARE(form->EditTantoKa->text(), QStringLiteral("福祉課"));
        QCOMPARE(form->EditTEL->text(), QStringLiteral("03-1111-2222"));
        Fixture::shot(form, QStringLiteral("sichoson"));
        // An unused number may be changed.
        drive::enter(form->EditSichosonID, QStringLiteral("013006"));
        QVERIFY(drive::click(form->BitBtnSave));
        // Both counts are needed: one row under 13006 and none under 13005 means the row was
        // renumbered, not copied.
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON WHERE SICHOSON_ID = 13006")).toInt(), 1);
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON WHERE SICHOSON_ID = 13005")).toInt(), 0);
    }

    // A stored value longer than its box is shown whole and saved back as stored; the checks
    // judge what is there (a number of seven digits, a code of two).
    void storedValueLongerThanItsBoxIsKeptWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        // Pasted into the UPDATE as it stands, so a text value brings its own quotes
        // ('100-000101') and a number has none (12). The next column holds the same value without
        // quotes, as box and query return it.
        QTest::addColumn<QString>("stored");   // as the column holds it
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");  // "" where 登録 saves
        // Ten characters where a usual postcode such as 123-4567 has eight. This form saves it;
        // the care-worker form refuses a postcode of that length.
        QTest::newRow("postcode of ten") << "EditPostNumber" << "POST_NUMBER" << "'100-000101'" << "100-000101" << "";
        // Here the value is shown whole but fails the check, so Save is refused and 12 stays in
        // the column.
        QTest::newRow("office code of two") << "EditHukusiJimusyoCode" << "HUKUSI_JIMUSYO_CODE" << "12" << "12"
                                            << "不正な福祉事務所コードが入力されました";
    }
    void storedValueLongerThanItsBoxIsKeptWhole()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        fx->exec(QStringLiteral("UPDATE M_SICHOSON SET %1 = %2 WHERE SICHOSON_ID = 12345").arg(column, stored));
        // The form opened by init read the row before the UPDATE, so it is replaced by one that
        // sees the long value.
        delete form.data();
        open();
        drive::selectRow(form->GridList, rowOf(QStringLiteral("012345")));
        QVERIFY(drive::click(form->BitBtnEdit));
        // The box is looked up by its object name because the field changes with the data row. The
        // QVERIFY after it ends the test before a missing box could be dereferenced.
        auto* box = qobject_cast<QLineEdit*>(drive::findWidget(form, field));
        QVERIFY(box);
        QCOMPARE(box->text(), shown);
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.count(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QCOMPARE(fx->rec.last().text, message);
        // Holds in both cases: a save writes the same value back, and a refusal leaves the column
        // alone. A box that cut its text would show up here as a shortened value.
        QCOMPARE(fx->seen(QStringLiteral("SELECT %1 FROM M_SICHOSON WHERE SICHOSON_ID = 12345").arg(column)).toString(), shown);
    }

    // A failure of the engine reaches the user as a Japanese sentence with the engine's text
    // after it; nothing is written and the entry stays open.
    void engineFailureIsToldInJapanese()
    {
        // The trigger lengthens TEL by 40 characters on each update, so the 12 typed below become
        // 52 and the engine rejects the row. This gets past the form's own checks and makes the
        // database itself fail.
        fx->exec(QStringLiteral("CREATE TRIGGER T_SICHOSON_LONG FOR M_SICHOSON BEFORE UPDATE AS BEGIN "
                                "NEW.TEL = NEW.TEL || '0123456789012345678901234567890123456789'; END"));
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // A phone number has to be entered: in SQL, null joined to a text stays null, so with TEL
        // still null the trigger would add nothing and the update would go through.
        drive::enter(form->EditTEL, QStringLiteral("03-1111-2222"));
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.count(), 1);
        const QString text = fx->rec.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("入力された値が長すぎるため保存できません。")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("（詳細: ")) && text.contains(QStringLiteral("truncation")), qPrintable(text));
        QCOMPARE(form->EditMode, 0);
        // The seeded row never had a TEL, so null here shows that the failed update left nothing
        // behind.
        QVERIFY(fx->seen(QStringLiteral("SELECT TEL FROM M_SICHOSON WHERE SICHOSON_ID = 12345")).isNull());
    }

    // Yes and No both end the entry (mode 2), and the stored name tells them apart. Cancel leaves
    // the form in mode 0 with the typed name still in its box.
    void cancelQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("mode");     // after
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes saves") << int(MsgResult::Yes) << 2 << "新甲市";
        QTest::newRow("no discards") << int(MsgResult::No) << 2 << "甲市";
        QTest::newRow("cancel stays") << int(MsgResult::Cancel) << 0 << "甲市";
    }
    void cancelQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, mode);
        QFETCH(QString, stored);
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        drive::enter(form->EditSichosonName, QStringLiteral("新甲市"));
        // Queued ahead of the click, because the question is put and answered while the click is
        // being handled.
        fx->rec.answer(MsgResult(answer));
        QVERIFY(drive::click(form->BitBtnCancel));
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(fx->rec.last().text, QStringLiteral("登録内容を変更しています。登録しますか？"));
        QCOMPARE(fx->rec.last().buttons, nb::win::MsgButtons::YesNoCancel);
        QCOMPARE(form->EditMode, mode);
        // When the entry has ended the name box is empty; after Cancel it still holds what was
        // typed.
        QCOMPARE(form->EditSichosonName->text(), mode == 0 ? QStringLiteral("新甲市") : QString());
        QCOMPARE(fx->seen(QStringLiteral("SELECT SICHOSON_NAME FROM M_SICHOSON WHERE SICHOSON_ID = 12345")).toString(), stored);
        // Cancel without a change does not ask.
        if (mode == 2) {
            // Skipped for the Cancel answer, where the changed entry is still open and a further
            // cancel would rightly ask again.
            drive::selectRow(form->GridList, 0);
            QVERIFY(drive::click(form->BitBtnEdit));
            QVERIFY(drive::click(form->BitBtnCancel));
            // Still 1, the question from the first half: opening and cancelling an unchanged row
            // added none.
            QCOMPARE(fx->rec.count(), 1);
        }
    }

    void rowChangeIsGuarded()
    {
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        drive::enter(form->EditSichosonName, QStringLiteral("入力中"));
        // First try: Cancel has to leave both the typed name and the current id 12345 in place,
        // although another row was double-clicked.
        fx->rec.answer(MsgResult::Cancel);
        drive::doubleClickRow(form->GridList, 1);
        QCOMPARE(form->EditSichosonName->text(), QStringLiteral("入力中"));  // the entry is kept
        QCOMPARE(form->SichosonId, 12345);
        // Second try on the same open entry: No drops the typed name and the double-clicked row is
        // loaded, ready for editing (mode 0) and not merely selected.
        fx->rec.answer(MsgResult::No);
        drive::doubleClickRow(form->GridList, 1);
        QCOMPARE(form->SichosonId, 200000);
        QCOMPARE(form->EditSichosonName->text(), QStringLiteral("乙町"));
        QCOMPARE(form->EditMode, 0);
    }

    void closeAsksAndCancelKeepsTheForm()
    {
        QVERIFY(drive::click(form->BitBtnNew));
        fill(QStringLiteral("300000"), QStringLiteral("1"), QStringLiteral("丙村"));
        fx->rec.answer(MsgResult::Cancel);
        // close() returns false when the form turns the close down, and the pointer checked next
        // shows that the form was not freed either.
        QVERIFY(!form->close());
        QVERIFY(form);
        // Yes saves the entry before the form closes, so the new municipality has to be in the
        // table afterwards.
        fx->rec.answer(MsgResult::Yes);
        QVERIFY(form->close());
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON WHERE SICHOSON_ID = 300000")).toInt(), 1);
    }

    // Each data row adds one record that refers to municipality 12345 from another table, and
    // "what" is the name of that table as the refusal shows it. A further table that uses the
    // number can be covered by one more row here.
    void deletesAndNumberChangesInUseAreRefused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("what");
        QTest::newRow("office") << "INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SICHOSON_ID) VALUES (1, 12345)" << "事業所マスタ";
        QTest::newRow("recipient") << "INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, SIKYU_SICHOSON_ID) VALUES (1, 1, 12345)"
                                   << "受給者台帳（支給市町村）";
    }
    void deletesAndNumberChangesInUseAreRefused()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, what);
        fx->exec(fixture);
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // One Ok is enough: after the first question the use is found and the refusal follows, so
        // the second question seen in deleteAsksTwiceAndReloadsTheList is not reached.
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(form->BitBtnDelete));
        QCOMPARE(fx->rec.count(), 2);
        QCOMPARE(fx->rec.messages()[0].text, QStringLiteral("市町村：[甲市]を削除しますか？"));
        QCOMPARE(fx->rec.last().text, QStringLiteral("使用中の市町村番号です。　削除できません\n（%1で使われています）").arg(what));
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON WHERE SICHOSON_ID = 12345")).toInt(), 1);
        // A refused delete also ends the entry, which is why the row is selected and opened again
        // below.
        QCOMPARE(form->EditMode, 2);
        // Its number cannot be changed either.
        drive::selectRow(form->GridList, 0);
        QVERIFY(drive::click(form->BitBtnEdit));
        // 12346 is not taken, so a refusal can come only from the use of the old number.
        drive::enter(form->EditSichosonID, QStringLiteral("012346"));
        // Clears the two messages of the delete, so that last() belongs to this save.
        fx->rec.clear();
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.last().text, QStringLiteral("使用中の市町村番号です。　変更できません\n（%1で使われています）").arg(what));
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON WHERE SICHOSON_ID = 12345")).toInt(), 1);
    }

    void deleteAsksTwiceAndReloadsTheList()
    {
        drive::selectRow(form->GridList, 1);
        QVERIFY(drive::click(form->BitBtnEdit));
        fx->rec.answer(MsgResult::Ok);
        // Ok to the first question and Cancel to the second: the municipality has to survive. The
        // second question is worded a little differently from the first, which is how the check
        // below knows it was reached.
        fx->rec.answer(MsgResult::Cancel);
        QVERIFY(drive::click(form->BitBtnDelete));
        QCOMPARE(fx->rec.last().text, QStringLiteral("市町村[乙町]を削除しますか？"));
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON")).toInt(), 2);
        drive::selectRow(form->GridList, 1);
        QVERIFY(drive::click(form->BitBtnEdit));
        // Both questions are answered Ok this time, so the row goes.
        fx->rec.answer(MsgResult::Ok);
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(form->BitBtnDelete));
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON")).toInt(), 1);
        // The grid dropped the row without the form being reopened, so the form read its list
        // again after the delete.
        QCOMPARE(form->GridList->filledRows(), 1);
        QCOMPARE(form->EditMode, 2);
    }

    void showMasterModalFromARegister()
    {
        // Set up before ShowMaster so that it runs from the event loop once the form is up,
        // whether ShowMaster waits or returns at once. With the form as context object the timer
        // is dropped if the form dies first. A QVERIFY that fails in here leaves the lambda, not
        // the test.
        QTimer::singleShot(0, form, [this] {
            QVERIFY(form->isVisible());
            QCOMPARE(form->windowModality(), Qt::ApplicationModal);
            form->close();
        });
        form->ShowMaster(0);
        // Gives pending events, a deferred delete among them, the chance to run before the pointer
        // is checked.
        drive::settle();
        QVERIFY(!form);  // freed on close
    }
};

QTEST_MAIN(TestSichoson)
#include "tst_sichoson.moc"
