// The office master (both revisions) and the career-path history driven through their
// controls on a working database.

#include "Form_Mas_Jigyosya.h"
#include "Form_Mas_Jigyosya_202404.h"
#include "Form_Sub_CareerPath.h"
#include "MasterFormFixture.h"
#include "UnitShare.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QtTest>

using masterstest::Fixture;
using nb::win::MsgResult;
namespace drive = nb::test::drive;

// Drives the master forms the way a user does, by choosing, typing, ticking and clicking, then
// checks three things: the boxes the recorder caught, the form's EditMode, and the stored row as a
// second connection reads it. Each test function, and each row of its _data table, runs between
// init and cleanup on its own database. Rows a test needs are inserted before the form is built,
// because its list is read from the database. EditMode is 1 during a new entry, 0 while a stored
// row is edited and 2 when idle.
class TestJigyosya : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;

    // Gives every field the save insists on a value that passes, so a test can then spoil just
    // one. The form must already be in entry mode, and municipality 131016 must exist. The rates
    // go through RateEdits, so the helper need not know how many there are.
    template <class F>
    void fillValid(F* f)
    {
        QVERIFY(drive::chooseCode(f->ComboSichosonKubun, 131016));
        drive::enter(f->EditJigyosyaNo1, QStringLiteral("1310000001"));
        drive::enter(f->JigyosyaName, QStringLiteral("ノベルサ介護"));
        QVERIFY(drive::chooseCode(f->ComboSienKubun, 1));
        QVERIFY(drive::chooseCode(f->ComboServiceNaiyo, 1));
        QVERIFY(drive::chooseCode(f->ComboTiikiKubun, 3));
        drive::tick(f->rbJiJigyosyo, true);
        for (auto& [col, e] : f->RateEdits) drive::enter(e, QStringLiteral("10.05"));
    }

private slots:
    void init()
    {
        // A fresh fixture per run means no test sees rows left by another. The one municipality is
        // there because an office cannot be entered without it.
        fx = std::make_unique<Fixture>();
        fx->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) VALUES (131016, '千代田区', 1)"));
    }
    void cleanup()
    {
        // Set before the fixture goes, because its destructor settles pending events and a box
        // raised then still needs an answer.
        fx->rec.setFallbackAnswer(MsgResult::No);
        fx.reset();
    }

    // A new install has no municipality: 新規 says where to register one first, before any
    // typing, and leaves the form as it was; once one exists, 新規 begins an entry.
    void newOfficeWithoutMunicipalitySaysWhereToRegisterOne()
    {
        // Undoes the row init put in, to get the state of an empty municipality master.
        fx->exec(QStringLiteral("DELETE FROM M_SICHOSON"));
        // The QPointer turns null if the form is destroyed by other means, so the delete at the
        // end cannot hit a dead object.
        QPointer<TFormMasJigyosya_202404> f = new TFormMasJigyosya_202404;
        f->show();
        QCOMPARE(f->ComboSichosonKubun->count(), 0);
        QVERIFY(drive::click(f->BitBtnNew));
        QCOMPARE(fx->rec.count(), 1);
        QVERIFY2(fx->rec.last().text.contains(QStringLiteral("先に市町村マスタ")), qPrintable(fx->rec.last().text));
        // Either state counts as no entry begun, since in both the name cannot be typed.
        QVERIFY(!f->JigyosyaName->isEnabled() || f->JigyosyaName->isReadOnly());
        // Inserted while the form stays open: the second 新規 has to read the municipalities again,
        // or the list would still be empty.
        fx->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) VALUES (131016, '千代田区', 1)"));
        QVERIFY(drive::click(f->BitBtnNew));
        // Still the one message from the first click, so this 新規 raised none.
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(f->ComboSichosonKubun->count(), 1);
        fillValid(f.data());
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->rec.count(), 1);
        delete f.data();
    }

    void saveExactRatesAndReopen()
    {
        QPointer<TFormMasJigyosya_202404> f = new TFormMasJigyosya_202404;
        f->show();
        QVERIFY(drive::click(f->BitBtnNew));
        fillValid(f.data());
        drive::enter(f->EditStartYearMonth, QStringLiteral("2024.4.1"));
        // Leaving the field rewrites the date in the Japanese era: 2024 is Reiwa 6, hence R06. The
        // column below still gets the Western form, 20240401.
        QCOMPARE(f->EditStartYearMonth->text(), QStringLiteral("R06/04/01"));
        drive::tick(f->chkSyogu, true);
        drive::enter(f->EditSyoguMonth, QStringLiteral("2012/4"));
        drive::tick(f->CheckBoxGyakutaiGensan, true);
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->rec.count(), 0);
        // The typed 10.05 is stored as the whole number 1005, with no rounding on the way.
        QCOMPARE(fx->seen(QStringLiteral("SELECT TIIKI_KUBUN_WARIAI_4 FROM M_JIGYOSYA")).toInt(), 1005);
        QCOMPARE(fx->seen(QStringLiteral("SELECT TIIKI_KUBUN_WARIAI_5 FROM M_JIGYOSYA")).toInt(), 1005);
        QVERIFY(fx->seen(QStringLiteral("SELECT TIIKI_KUBUN_WARIAI FROM M_JIGYOSYA")).isNull());  // kept null
        QVERIFY(fx->seen(QStringLiteral("SELECT TOKUTEI_KASAN FROM M_JIGYOSYA")).isNull());
        QCOMPARE(fx->seen(QStringLiteral("SELECT START_YEAR_MONTH FROM M_JIGYOSYA")).toInt(), 20240401);
        QCOMPARE(fx->seen(QStringLiteral("SELECT SYOGU_KAIZEN_START_MONTH FROM M_JIGYOSYA")).toInt(), 201204);
        // The first form is deleted so that what the next one shows can only come from the
        // database.
        delete f.data();
        f = new TFormMasJigyosya_202404;
        drive::selectRow(f->GridList, 0);
        QVERIFY(drive::click(f->BitBtnEdit));
        QCOMPARE(f->RateEdits[QStringLiteral("TIIKI_KUBUN_WARIAI_4")]->text(), QStringLiteral("10.05"));
        QCOMPARE(f->ComboTiikiKubun->code(), std::optional<int>(3));
        // The box shows 2012年 4月 for the stored 201204. The save further down has to read this
        // displayed text back into the same number.
        QCOMPARE(f->EditSyoguMonth->text(), QStringLiteral("2012年 4月"));
        // The null TOKUTEI_KASAN checked above selects the first radio button.
        QVERIFY(f->rbTokuteiKasan[0]->isChecked());
        QVERIFY(f->CheckBoxGyakutaiGensan->isChecked());
        QVERIFY(f->btnCarriaPath->isEnabled());
        QVERIFY(f->BitBtnDel->isEnabled());
        Fixture::shot(f, QStringLiteral("jigyosya_202404"));
        // Saved again unchanged, nothing moves (the month text reads back).
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->rec.count(), 0);
        QCOMPARE(fx->seen(QStringLiteral("SELECT SYOGU_KAIZEN_START_MONTH FROM M_JIGYOSYA")).toInt(), 201204);
        delete f.data();
    }

    // 処遇改善加算 ticked on an own office is priced by the class of the career-path period
    // that contains the month: 登録 saves the office and says when the provision month has no
    // such period (the history button stays grey until the first 登録, and the row the
    // history seeds carries no class).
    void syoguWithoutCareerPathClassIsTold_data()
    {
        QTest::addColumn<bool>("newOffice");
        QTest::addColumn<QString>("history");   // R_CAREER_PATH rows: START END CLASS, ';' between
        QTest::addColumn<bool>("special");      // 処遇改善特別加算 in place of 処遇改善加算
        QTest::addColumn<int>("tajigyousyo");
        QTest::addColumn<bool>("told");
        QTest::newRow("new office, no history yet") << true << "" << false << 0 << true;
        QTest::newRow("stored office, no history") << false << "" << false << 0 << true;
        // Class 0 counts as no class, although the period 201204 to 999999 contains the month.
        QTest::newRow("seeded row without a class") << false << "201204 999999 0" << false << 0 << true;
        // The two periods leave 2023-04 and 2023-05 uncovered, and the month under test, 202305,
        // falls in that gap.
        QTest::newRow("class in another period only") << false << "201204 202303 6;202306 999999 6" << false << 0 << true;
        // Only the period holding the month counts: 202305 lies in the second one, which has class
        // 6, so the first one's missing class does not matter.
        QTest::newRow("period with a class") << false << "201204 202303 0;202304 999999 6" << false << 0 << false;
        QTest::newRow("special addition needs no history") << false << "" << true << 0 << false;
        // Nothing but TAJIGYOUSYO = 1 sets this row apart from the stored office that is told.
        QTest::newRow("other office is not claimed for") << false << "" << false << 1 << false;
    }
    void syoguWithoutCareerPathClassIsTold()
    {
        QFETCH(bool, newOffice);
        QFETCH(QString, history);
        QFETCH(bool, special);
        QFETCH(int, tajigyousyo);
        QFETCH(bool, told);
        const int keptMonth = ServiceYMonth;
        // The save takes the provision month from this shared variable, so it is set before the
        // form is built and put back at the end. 202305 is what the message writes as 令和05年05月.
        ServiceYMonth = 202305;
        if (!newOffice)
            fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SICHOSON_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                    "JIGYO_SERVICE_ID, TIIKI_KUBUN_ID, TAJIGYOUSYO, TIIKI_KUBUN_WARIAI_4, TIIKI_KUBUN_WARIAI_5, SYOGU_KAIZEN) "
                                    "VALUES (1, 131016, '1310000001', 'ノベルサ介護', 1, 1, 3, %1, 1060, 1060, 0)")
                         .arg(tajigyousyo));
        int careerId = 0;
        // An empty history yields no parts, so the loop inserts nothing. Otherwise each part gives
        // one row, numbered from 1.
        for (const QString& r : history.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList v = r.split(QLatin1Char(' '));
            // The first arg fills %1 with the id. The second call then fills the three places
            // left, %2 to %4, with start, end and class.
            fx->exec(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, "
                                    "CAREER_PASS_KBN) VALUES (%1, 1, 1, %2, %3, %4)")
                         .arg(++careerId).arg(v[0], v[1], v[2]));
        }
        QPointer<TFormMasJigyosya_202404> f = new TFormMasJigyosya_202404;
        f->show();
        if (newOffice) {
            QVERIFY(drive::click(f->BitBtnNew));
            fillValid(f.data());
        } else {
            drive::selectRow(f->GridList, 0);
            QVERIFY(drive::click(f->BitBtnEdit));
        }
        // The two check boxes share one column: 処遇改善加算 is stored as 1, 処遇改善特別加算 as 2, as the check
        // after the save shows.
        drive::tick(special ? f->chkSyoguTokubetu : f->chkSyogu, true);
        drive::enter(f->EditSyoguMonth, QStringLiteral("2012/4"));
        // Drops what the steps before may have recorded, so the list compared below holds the
        // save's own messages only.
        fx->rec.clear();
        QVERIFY(drive::click(f->BitBtnSave));
        const QString message =
            QStringLiteral("処遇改善加算を算定するには、キャリアパス・履歴に令和05年05月を含む期間と区分を登録してください。");
        // The whole list is compared, so a second box or an unexpected one fails the test too.
        QCOMPARE(fx->rec.texts(), told ? QStringList{message} : QStringList{});
        // The save went on all the same.
        QCOMPARE(f->EditMode, 2);
        QCOMPARE(fx->seen(QStringLiteral("SELECT SYOGU_KAIZEN FROM M_JIGYOSYA")).toInt(), special ? 2 : 1);
        if (told && newOffice)
            Fixture::shot(f, QStringLiteral("jigyosya_syogu_told"));
        delete f.data();
        ServiceYMonth = keptMonth;
    }

    // An open career-path row whose class ends with 2025-03 (加算Ⅴ１): the office master's
    // 登録 names the class and its last month for a provision month after it, and says
    // nothing while the class is valid; class Ⅰ is never told. The office is saved all the same.
    void endedCareerPathClassIsTold_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kbn");
        QTest::addColumn<QString>("told");
        const QString ended = QStringLiteral("処遇改善加算の区分「加算Ⅴ１」は令和07年03月で終了しています。処遇改善加算を算定するには、"
                                             "キャリアパス・履歴に令和07年04月を含む期間と有効な区分を登録してください。");
        QTest::newRow("2025-03, Ⅴ１") << 202503 << 2 << QString();
        // One month past the class's end. The career row itself is open and does contain 202504,
        // so it is the class, not the period, that no longer covers the month.
        QTest::newRow("2025-04, Ⅴ１") << 202504 << 2 << ended;
        QTest::newRow("2025-03, Ⅰ") << 202503 << 6 << QString();
        QTest::newRow("2025-04, Ⅰ") << 202504 << 6 << QString();
    }
    void endedCareerPathClassIsTold()
    {
        QFETCH(int, month);
        QFETCH(int, kbn);
        QFETCH(QString, told);
        const int keptMonth = ServiceYMonth;
        ServiceYMonth = month;
        // The office is stored with SYOGU_KAIZEN 0, and the addition is ticked in the form. The 1
        // read back at the end therefore proves that the save wrote it.
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SICHOSON_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                "JIGYO_SERVICE_ID, TIIKI_KUBUN_ID, TAJIGYOUSYO, TIIKI_KUBUN_WARIAI_4, TIIKI_KUBUN_WARIAI_5, SYOGU_KAIZEN) "
                                "VALUES (1, 131016, '1310000001', 'ノベルサ介護', 1, 1, 3, 0, 1060, 1060, 0)"));
        // The row starts in 202406 because class code 2 means 加算Ⅴ１ for a row from that month on.
        fx->exec(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, CAREER_PASS_KBN) "
                                "VALUES (1, 1, 1, 202406, 999999, %1)")
                     .arg(kbn));
        QPointer<TFormMasJigyosya_202404> f = new TFormMasJigyosya_202404;
        f->show();
        drive::selectRow(f->GridList, 0);
        QVERIFY(drive::click(f->BitBtnEdit));
        drive::tick(f->chkSyogu, true);
        drive::enter(f->EditSyoguMonth, QStringLiteral("2012/4"));
        fx->rec.clear();
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->rec.texts(), told.isEmpty() ? QStringList{} : QStringList{told});
        QCOMPARE(f->EditMode, 2);
        QCOMPARE(fx->seen(QStringLiteral("SELECT SYOGU_KAIZEN FROM M_JIGYOSYA")).toInt(), 1);
        // The stored row stays as it was.
        QCOMPARE(fx->seen(QStringLiteral("SELECT CAREER_PASS_KBN FROM R_CAREER_PATH WHERE END_YMONTH = 999999")).toInt(), kbn);
        delete f.data();
        ServiceYMonth = keptMonth;
    }

    // The career-path entry's 登録 with a class that ends before its row does: told with the
    // class, its last month and the row's first month it no longer prices, and saved all the
    // same; a row within the class's months, or a class that does not end, says nothing.
    void careerPathEntryTellsAClassEndingBeforeItsRow_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("kbn");
        QTest::addColumn<bool>("told");
        QTest::newRow("Ⅴ１ open") << "2024/06" << "9999/99" << 2 << true;
        // The end passes the class's last month by just one, the smallest overrun that is told.
        // The next row ends in that last month and stays silent.
        QTest::newRow("Ⅴ１ to 2025/04") << "2024/06" << "2025/04" << 2 << true;
        QTest::newRow("Ⅴ１ to 2025/03") << "2024/06" << "2025/03" << 2 << false;
        QTest::newRow("Ⅰ open") << "2024/06" << "9999/99" << 6 << false;
    }
    void careerPathEntryTellsAClassEndingBeforeItsRow()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, kbn);
        QFETCH(bool, told);
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, SYOGU_KAIZEN, SYOGU_KAIZEN_START_MONTH) "
                                "VALUES (1, 'A', 1, 202406)"));
        QPointer<TFormSubCareerPath> c = new TFormSubCareerPath;
        // The form works on one office, so its id is given here, before any button is used.
        c->ShowCareerPath(1, false);
        QVERIFY(drive::click(c->BitBtnNew));
        QVERIFY(drive::chooseCode(c->CmbKoufu, 1));
        drive::enter(c->EdtStartYMonth, start);
        drive::enter(c->EdtEndYMonth, end);
        QVERIFY(drive::chooseCode(c->CmbCareerPathName, kbn));
        fx->rec.clear();
        QVERIFY(drive::click(c->BitBtnSave));
        const QString notice = QStringLiteral("処遇改善加算の区分「加算Ⅴ１」は令和07年03月で終了しています。処遇改善加算を算定するには、"
                                              "キャリアパス・履歴に令和07年04月を含む期間と有効な区分を登録してください。");
        QCOMPARE(fx->rec.texts(), told ? QStringList{notice} : QStringList{});
        // The kind matters as well as the text: this box informs and does not refuse, which is why
        // the row is expected in the table next.
        if (told)
            QCOMPARE(fx->rec.last().kind, nb::win::MsgKind::Information);
        // Start month and class are both in the condition, so a row saved with another class would
        // not be counted.
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM R_CAREER_PATH WHERE JIGYOSYA_ID = 1 AND START_YMONTH = 202406 "
                                         "AND CAREER_PASS_KBN = %1")
                              .arg(kbn))
                     .toInt(),
                 1);
        QVERIFY(!c->BitBtnSave->isEnabled());  // back to idle
        if (told && end == QLatin1String("9999/99"))
            Fixture::shot(c, QStringLiteral("careerpath_class_ended"));
        delete c.data();
    }

    void checks_data()
    {
        // The first column is a widget's object name, which lets one test body reach any field.
        // Each row spoils a single field of an otherwise valid entry.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("nine digits") << "EditJigyosyaNo1" << "131000000" << "不正な事業者番号が入力されました";
        // 9.99 is a readable rate but lies under the limit of ten, so the message asks to check
        // it. An empty rate gets a different message.
        QTest::newRow("rate below ten") << "EditTiikiWariai_4" << "9.99" << "地域区分割合を確認してください。";
        QTest::newRow("rate empty") << "EditTiikiWariai_5" << "" << "地域区分割合を入力してください。";
        // The text has the shape of a date, but February has no 30th, so reading the digits alone
        // would not be enough.
        QTest::newRow("start date unreadable") << "EditStartYearMonth" << "2006/02/30" << "「事業開始年月日」の日付が正しくありません。";
        QTest::newRow("no name") << "JigyosyaName" << "" << "事業者名が入力されていません";
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QPointer<TFormMasJigyosya_202404> f = new TFormMasJigyosya_202404;
        QVERIFY(drive::click(f->BitBtnNew));
        fillValid(f.data());
        // Must come after fillValid, which would otherwise overwrite the bad value with a good
        // one.
        drive::enter(drive::findWidget(f, field), text);
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(fx->rec.last().text, message);
        // A refused save leaves the new entry open for correction, and the empty table shows that
        // nothing was written before the check failed.
        QCOMPARE(f->EditMode, 1);
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_JIGYOSYA")).toInt(), 0);
        delete f.data();
    }

    // A stored text longer than its box is shown whole and saved back as stored; the checks
    // judge what is there (a stored suffix not of two digits refuses every save).
    void storedTextLongerThanItsBoxIsKeptWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("listed");   // the list's office number
        QTest::addColumn<QString>("message");  // "" where 登録 saves
        QTest::newRow("fourteen-digit office number") << "EditJigyosyaNo1" << "JIGYOSYA_NO1" << "13100000051234"
                                                    << "13100000051234" << "";
        // The list joins number and suffix with a hyphen, so it shows 1310000005-123. The save
        // refuses although nobody touched the field.
        QTest::newRow("three-character suffix") << "EditJigyosyaNo2" << "JIGYOSYA_NO2" << "123" << "1310000005-123"
                                              << "不正な事業者番号が入力されました";
        QTest::newRow("postcode of ten characters") << "EditPostNumber" << "POST_NUMBER" << "100-000101"
                                                  << "1310000005" << "";
    }
    void storedTextLongerThanItsBoxIsKeptWhole()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, listed);
        QFETCH(QString, message);
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SICHOSON_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                "JIGYO_SERVICE_ID, TIIKI_KUBUN_ID, TAJIGYOUSYO, TIIKI_KUBUN_WARIAI_4, TIIKI_KUBUN_WARIAI_5) "
                                "VALUES (1, 131016, '1310000005', 'ノベルサ介護', 1, 1, 3, 0, 1060, 1060)"));
        // There is a single office, so the update needs no condition. The column name goes in
        // through arg because SQL cannot take it as a parameter.
        fx->exec(QStringLiteral("UPDATE M_JIGYOSYA SET %1 = '%2'").arg(column, stored));
        QPointer<TFormMasJigyosya_202404> f = new TFormMasJigyosya_202404;
        f->show();
        QCOMPARE(f->GridList->cell(0, 2), listed);
        drive::selectRow(f->GridList, 0);
        QVERIFY(drive::click(f->BitBtnEdit));
        auto* box = qobject_cast<QLineEdit*>(drive::findWidget(f, field));
        QVERIFY(box);
        // A length limit on the box would cut the text here, and the next save would then write
        // the shortened value back.
        QCOMPARE(box->text(), stored);
        if (column == QLatin1String("JIGYOSYA_NO1")) Fixture::shot(f, QStringLiteral("jigyosya_long_number"));
        QVERIFY(drive::click(f->BitBtnSave));
        if (message.isEmpty()) {
            QCOMPARE(fx->rec.count(), 0);
            QCOMPARE(f->EditMode, 2);
        } else {
            QCOMPARE(fx->rec.count(), 1);
            QCOMPARE(fx->rec.last().text, message);
            // The edit stays open after the refusal, whereas a successful save returns the form to
            // idle.
            QCOMPARE(f->EditMode, 0);
        }
        // Holds on both paths: a passing save writes the same text back, and a refused one writes
        // nothing.
        QCOMPARE(fx->seen(QStringLiteral("SELECT %1 FROM M_JIGYOSYA").arg(column)).toString(), stored);
        delete f.data();
    }

    void storedRegionZeroShowsNoSelectionAndIsRefused()
    {
        // Municipality 999 is not in the master and region 0 is not among the choices, so both
        // boxes have nothing to select.
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SICHOSON_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                "JIGYO_SERVICE_ID, TIIKI_KUBUN_ID, TAJIGYOUSYO, TIIKI_KUBUN_WARIAI_4, TIIKI_KUBUN_WARIAI_5) "
                                "VALUES (1, 999, '1310000001', '旧', 1, 1, 0, 0, 1060, 1060)"));
        QPointer<TFormMasJigyosya_202404> f = new TFormMasJigyosya_202404;
        drive::selectRow(f->GridList, 0);
        QVERIFY(drive::click(f->BitBtnEdit));
        QCOMPARE(f->ComboTiikiKubun->currentIndex(), -1);
        QCOMPARE(f->ComboSichosonKubun->currentIndex(), -1);  // a removed municipality
        QVERIFY(drive::click(f->BitBtnSave));
        // The save reports one problem at a time, municipality before region. The region's message
        // comes up only once a municipality is chosen.
        QCOMPARE(fx->rec.last().text, QStringLiteral("市町村区分が選択されていません。"));
        QVERIFY(drive::chooseCode(f->ComboSichosonKubun, 131016));
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->rec.last().text, QStringLiteral("地域区分が選択されていません。"));
        // Neither refused save touched the row, so the stored 0 is still there.
        QCOMPARE(fx->seen(QStringLiteral("SELECT TIIKI_KUBUN_ID FROM M_JIGYOSYA")).toInt(), 0);
        delete f.data();
    }

    void deleteRefusedWhileNamedAndTakesCareerRows_data()
    {
        // Each statement makes one table name office 7 through one column, and the second value is
        // how the refusal describes that use. The empty row is the case where the delete goes
        // through.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("what");
        QTest::newRow("contract") << "INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID) VALUES (1,1,1,1,1,7)" << "契約情報";
        QTest::newRow("upper-limit office") << "INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_FUTAN_JIGYOUSYO) VALUES (1, 1, 7)" << "受給者台帳（上限管理事業所）";
        QTest::newRow("consulting office") << "INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, SERVICE_KEIKAKU_JIGYOUSYA) VALUES (1, 1, 7)" << "受給者台帳（相談支援事業所）";
        QTest::newRow("plan line") << "INSERT INTO R_KEIKAKU_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID) VALUES (1, 7)" << "サービス計画";
        QTest::newRow("visit line") << "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID) VALUES (1, 7)" << "サービス実績";
        QTest::newRow("total") << "INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID) VALUES (1, 7)" << "月の集計";
        QTest::newRow("none") << "" << "";
    }
    void deleteRefusedWhileNamedAndTakesCareerRows()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, what);
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME) VALUES (7, '1310000007', '七')"));
        // This row is present in every case, including the one that deletes. A career-path row
        // therefore does not block the delete but goes with its office.
        fx->exec(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, CAREER_PASS_KBN) VALUES (1, 7, 1, 201204, 999999, 1)"));
        if (!fixture.isEmpty()) fx->exec(fixture);
        QPointer<TFormMasJigyosya_202404> f = new TFormMasJigyosya_202404;
        QVERIFY(!f->BitBtnDel->isEnabled());  // idle: no office in the panel
        QVERIFY(drive::click(f->BitBtnNew));
        QVERIFY(!f->BitBtnDel->isEnabled());  // nor in new mode
        QVERIFY(drive::click(f->BitBtnCancel));
        drive::selectRow(f->GridList, 0);
        QVERIFY(drive::click(f->BitBtnEdit));
        // Queued before the click, because the confirmation is raised and answered while the click
        // is still running.
        fx->rec.answer(MsgResult::Yes);
        QVERIFY(drive::click(f->BitBtnDel));
        QCOMPARE(fx->rec.messages()[0].text, QStringLiteral("七を削除してもよろしいですか？"));
        // No is the default button, so a stray Enter key does not delete an office.
        QCOMPARE(fx->rec.messages()[0].defaultButton, MsgResult::No);
        if (what.isEmpty()) {
            QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_JIGYOSYA")).toInt(), 0);
            // The history has to go along with the office, or its rows would be left naming an id
            // that no longer exists.
            QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM R_CAREER_PATH")).toInt(), 0);
            QCOMPARE(f->EditMode, 2);
            QCOMPARE(f->GridList->filledRows(), 0);
        } else {
            QCOMPARE(fx->rec.last().text, QStringLiteral("七は利用されているため削除できません。\n（%1で使われています）").arg(what));
            QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_JIGYOSYA")).toInt(), 1);
            // A new office never takes an id such rows still name.
            fx->exec(QStringLiteral("DELETE FROM M_JIGYOSYA"));
            QVERIFY(drive::click(f->BitBtnCancel));
            QVERIFY(drive::click(f->BitBtnNew));
            fillValid(f.data());
            QVERIFY(drive::click(f->BitBtnSave));
            // The new id is one above the highest still named anywhere, 7 + 1 = 8. Reusing 7 would
            // tie the old contract or visit rows to the new office.
            QCOMPARE(fx->seen(QStringLiteral("SELECT JIGYOSYA_ID FROM M_JIGYOSYA")).toInt(), 8);
        }
        delete f.data();
    }

    void firstRevisionWritesItsFourRatesAndSaved()
    {
        // The four rates this form edits are left null, while the fifth rate and
        // GYAKUTAI_BOUSI_GENSAN, which it has no part in, get values that must survive its save.
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SICHOSON_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                "JIGYO_SERVICE_ID, TIIKI_KUBUN_ID, TAJIGYOUSYO, TIIKI_KUBUN_WARIAI_5, GYAKUTAI_BOUSI_GENSAN) "
                                "VALUES (1, 131016, '1310000001', '甲', 1, 1, 3, 0, 1090, 1)"));
        QPointer<TFormMasJigyosya> f = new TFormMasJigyosya;
        // Saved starts false and is expected to be true only after a save has gone through, not
        // after the two refused ones.
        QVERIFY(!f->Saved);
        QCOMPARE(int(f->RateEdits.size()), 4);
        drive::selectRow(f->GridList, 0);
        QVERIFY(drive::click(f->BitBtnEdit));
        QVERIFY(drive::click(f->BitBtnSave));
        // The null rates come up as empty boxes, and the check stops at the first of them, marked
        // ①.
        QCOMPARE(fx->rec.last().text, QStringLiteral("①地域区分割合を入力してください。"));
        for (auto& [col, e] : f->RateEdits) drive::enter(e, QStringLiteral("10.13"));
        // Only the third rate is spoiled, so the ③ in the message shows that the number follows
        // the field at fault.
        drive::enter(f->RateEdits[QStringLiteral("TIIKI_KUBUN_WARIAI_3")], QStringLiteral("9.99"));
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->rec.last().text, QStringLiteral("③地域区分割合を確認してください。"));
        drive::enter(f->RateEdits[QStringLiteral("TIIKI_KUBUN_WARIAI_3")], QStringLiteral("10.13"));
        drive::tick(f->CheckSougeiKasan, true);
        QVERIFY(drive::click(f->BitBtnSave));
        QVERIFY(f->Saved);
        drive::selectRow(f->GridList, 0);
        QVERIFY(drive::click(f->BitBtnEdit));
        Fixture::shot(f, QStringLiteral("jigyosya_first"));
        QVERIFY(drive::click(f->BitBtnCancel));
        // 10.13 was typed, so 1013 is stored, the same hundredths as in the later revision.
        QCOMPARE(fx->seen(QStringLiteral("SELECT TIIKI_KUBUN_WARIAI_2 FROM M_JIGYOSYA")).toInt(), 1013);
        QCOMPARE(fx->seen(QStringLiteral("SELECT TIIKI_KUBUN_WARIAI_5 FROM M_JIGYOSYA")).toInt(), 1090);  // kept
        QCOMPARE(fx->seen(QStringLiteral("SELECT GYAKUTAI_BOUSI_GENSAN FROM M_JIGYOSYA")).toInt(), 1);  // kept
        QCOMPARE(fx->seen(QStringLiteral("SELECT SOUGEI_KASAN FROM M_JIGYOSYA")).toInt(), 1);
        delete f.data();
    }

    void careerPathSeedingAndHistory()
    {
        // Offices 1 and 2 differ by one month, 201008 and 201009, to sit on either side of the
        // seeding limit. Office 3 has SYOGU_KAIZEN 2 and must get no row.
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, SYOGU_KAIZEN, SYOGU_KAIZEN_START_MONTH) VALUES (1, 'A', 1, 201008)"));
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, SYOGU_KAIZEN, SYOGU_KAIZEN_START_MONTH) VALUES (2, 'B', 1, 201009)"));
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, SYOGU_KAIZEN, SYOGU_KAIZEN_START_MONTH) VALUES (3, 'C', 2, 201204)"));
        {
            TDM1::Work w(*DM1);
            // The return value is the number of rows made: one each for offices 1 and 2.
            QCOMPARE(nb::masters::SeedCareerPath(w.db(), &w.tr()), 2);
            // Without the commit the second connection used by seen would not find the seeded
            // rows.
            w.commit();
        }
        // The start in 201008 gives a row closed at 201009, while the start in 201009 gives one
        // left open, stored as 999999.
        QCOMPARE(fx->seen(QStringLiteral("SELECT END_YMONTH FROM R_CAREER_PATH WHERE JIGYOSYA_ID = 1")).toInt(), 201009);
        QCOMPARE(fx->seen(QStringLiteral("SELECT END_YMONTH FROM R_CAREER_PATH WHERE JIGYOSYA_ID = 2")).toInt(), 999999);
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM R_CAREER_PATH WHERE JIGYOSYA_ID = 3")).toInt(), 0);

        QPointer<TFormSubCareerPath> c = new TFormSubCareerPath;
        c->ShowCareerPath(2, false);
        QCOMPARE(c->GridList->cell(0, 4), QStringLiteral("9999/99"));
        QCOMPARE(c->GridList->cell(0, 5), QStringLiteral("処遇改善"));
        // A seeded row has no class yet, which the list shows as 無し.
        QCOMPARE(c->GridList->cell(0, 6), QStringLiteral("無し"));
        // While the newest period is open, any later one would overlap it, so 新規 is refused before
        // anything can be typed.
        QVERIFY(drive::click(c->BitBtnNew));
        QCOMPARE(fx->rec.last().text, QStringLiteral("キャリアパス判定期間の終了年月が9999/99の為、\n新規追加できません。"));
        // Close the open row, then add one after it.
        drive::selectRow(c->GridList, 0);
        QVERIFY(drive::click(c->BitBtnEdit));
        drive::enter(c->EdtEndYMonth, QStringLiteral("2012/03"));
        // The row now runs from 2010/09 to 2012/03. A closed period reaching beyond 2010/09 cannot
        // be saved without a class, and the seeded row had none.
        QVERIFY(drive::chooseCode(c->CmbCareerPathName, 1));
        QVERIFY(drive::click(c->BitBtnSave));
        QCOMPARE(fx->seen(QStringLiteral("SELECT END_YMONTH FROM R_CAREER_PATH WHERE JIGYOSYA_ID = 2")).toInt(), 201203);
        fx->rec.clear();
        QVERIFY(drive::click(c->BitBtnNew));
        QVERIFY(drive::chooseCode(c->CmbKoufu, 1));
        // 2012/03 is the last month of the row just closed. End months are inclusive, so this
        // start still overlaps by one month.
        drive::enter(c->EdtStartYMonth, QStringLiteral("2012/03"));
        QVERIFY(drive::click(c->BitBtnSave));
        QCOMPARE(fx->rec.last().text, QStringLiteral("期間が重複しています。"));
        drive::enter(c->EdtStartYMonth, QStringLiteral("2022/10"));
        // The base-up choice is there for this start month, and it can be chosen only while it is
        // shown.
        QVERIFY(c->CmbBaseUp->isVisible());
        QVERIFY(drive::chooseCode(c->CmbCareerPathName, 1));
        QVERIFY(drive::chooseCode(c->CmbBaseUp, 1));
        QVERIFY(drive::click(c->BitBtnSave));
        // Career ids run across offices: the seeding used 1 and 2, so the second row of office 2
        // gets 3.
        QCOMPARE(fx->seen(QStringLiteral("SELECT MAX(CAREER_ID) FROM R_CAREER_PATH")).toInt(), 3);
        QCOMPARE(fx->seen(QStringLiteral("SELECT BASEUP_KASAN FROM R_CAREER_PATH WHERE CAREER_ID = 3")).toInt(), 1);
        // The new row is at the top of the list, so the later period comes first. That is why the
        // older one is selected below as row 1.
        QCOMPARE(c->GridList->cell(0, 7), QStringLiteral("ﾍﾞｰｽｱｯﾌﾟ加算"));
        Fixture::shot(c, QStringLiteral("careerpath"));
        // A total in the stored period refuses the delete, whatever the fields say.
        fx->exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, SERVICE_YMONTH) VALUES (1, 2, 201105)"));
        drive::selectRow(c->GridList, 1);
        QVERIFY(drive::click(c->BitBtnEdit));
        // The start is typed but not saved. Judged by the fields, the period would begin at
        // 2012/01 and miss the total in 2011/05, so the refusal below proves that the stored
        // months are used.
        drive::type(c->EdtStartYMonth, QStringLiteral("2012/01"));
        // Answers the question whether to delete. The refusal comes after it and is therefore the
        // last message.
        fx->rec.answer(MsgResult::Yes);
        QVERIFY(drive::click(c->BitBtnDelete));
        QCOMPARE(fx->rec.last().text, QStringLiteral("処遇改善履歴は利用されているため削除できません。"));
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM R_CAREER_PATH WHERE JIGYOSYA_ID = 2")).toInt(), 2);
        // The form still holds the unsaved start month when it is deleted, so any question raised
        // from here on gets No.
        fx->rec.setFallbackAnswer(MsgResult::No);
        delete c.data();
    }
};

// Supplies main with the application object that widgets need. The moc output is included after
// the class because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// unit.
QTEST_MAIN(TestJigyosya)
#include "tst_jigyosya.moc"
