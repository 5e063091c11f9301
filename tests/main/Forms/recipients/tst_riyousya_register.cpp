// The recipient register driven through its controls on a working database, for the three
// revisions: the checks in order with page and focus, a new recipient saved and shown again,
// a stored row saved unchanged staying as stored, nothing carried over to a new recipient,
// a failed load going back to browsing, history add / switch / delete, the recipient delete,
// the older revisions' second cover, payment page and memos.

#include "Form_Mas_Riyousya.h"
#include "Form_Mas_Riyousya_H1804.h"
#include "Form_Mas_Riyousya_H1810.h"
#include "UnitShare.h"
#include "tests/main/masters/MasterFormFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using masterstest::Fixture;
using nb::win::MsgResult;
namespace drive = nb::test::drive;

// Works the three revisions of the recipient register through their widgets and reads the outcome
// from the database, the recorded messages and the form's state. A test stores its rows first,
// then calls open, because the form's list is read on opening; after that it starts an entry with
// the new button or editRow, types by column name and saves. EditMode tells where the form stands:
// 0 while a stored recipient is edited, 1 for a new one, 2 when browsing. The recorder in the
// fixture answers the form's questions, so answers have to be queued before the click that raises
// them.
class TestRiyousyaRegister : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    // Typed as the shared engine, so the helpers below serve whichever revision open has built. It
    // turns null when the form is destroyed.
    QPointer<TFormMasRiyousyaEngine> form;

    // F must derive from the engine class. A form left from an earlier call is deleted first, so
    // one test never has two of them on the same database.
    template <class F>
    void open()
    {
        delete form.data();
        form = new F(nullptr);
        // Looks idle, but an explicit resize marks the widget as sized, and show() then keeps the
        // form's own size where it would otherwise adjust it to the contents.
        form->resize(form->size());
        form->show();
    }
    // Keys are column names; a minutes column adds .H or .M for its two boxes. The widget found
    // depends on the current category, as the covers have their own controls, so look it up again
    // after a category change.
    QWidget* w(const char* key) { return form->fieldWidget(QLatin1String(key)); }
    void enter(const char* key, const QString& text) { drive::enter(w(key), text); }
    // The fields every save needs, typed into the cover of the current category.
    void fillCover(const QString& number = QStringLiteral("1234567890"))
    {
        // The recipient number is a grid of digit cells and is typed key by key; the plain fields
        // go through enter.
        drive::type(w("JYUKYUSYA_NO"), number);
        enter("KANA", QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"));
        enter("RIYOUSYA_NAME", QStringLiteral("山田花子"));
        enter("KOUHU_DATE", QStringLiteral("2006/10/1"));
        enter("SIKYU_SUPPLY_DATE", QStringLiteral("2006/9/20"));
        // Municipality 10 is the one init inserts. A failing QVERIFY in a helper returns from the
        // helper alone, and the calling test runs on.
        QVERIFY(drive::chooseCode(static_cast<TCodeCombo*>(w("SIKYU_SICHOSON_ID")), 10));
    }
    // The defaults fit the usual case, the first recipient's first history. The column is put into
    // the SQL as it stands, so an expression would work too.
    QVariant col(const QString& column, int id = 1, int history = 1)
    {
        return fx->seen(QStringLiteral("SELECT %1 FROM M_RIYOUSYA WHERE RIYOUSYA_ID = %2 AND HISTORY_NO = %3")
                            .arg(column).arg(id).arg(history));
    }
    int rows(const QString& where = QStringLiteral("1=1"))
    {
        return fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_RIYOUSYA WHERE ") + where).toInt();
    }
    // Extra columns and values must each begin with their own comma, so that leaving both empty
    // still gives a valid statement. They pair up by position. HOU_KUBUN is already in the fixed
    // list as 1, which is why tests needing another category change it with an UPDATE afterwards.
    void storedRow(int id, int history, int used, const QString& extraCols = QString(), const QString& extraVals = QString())
    {
        fx->exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, USED_FLAG, RIYOUSYA_NAME, KANA, HOU_KUBUN, "
                                "JYUKYUSYA_NO, KOUHU_DATE, SIKYU_SUPPLY_DATE, SIKYU_SICHOSON_ID%4) VALUES (%1, %2, %3, "
                                "'佐藤一郎', 'ｻﾄｳ', 1, '0000000001', 20061001, 20061001, 10%5)")
                     .arg(id).arg(history).arg(used).arg(extraCols, extraVals));
    }
    // A successful load leaves EditMode at 0; a failed one reports and stays in browsing, which
    // failedLoadReturnsToBrowse relies on.
    void editRow(int row)
    {
        drive::selectRow(form->GridList, row);
        QVERIFY(drive::click(form->BitBtnEdit));
    }

private slots:
    void init()
    {
        fx = std::make_unique<Fixture>();
        fx->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (10, '東区')"));
    }
    void cleanup()
    {
        // Closing with unsaved input makes the form ask, so the fallback answer No is set first to
        // drop the entry. The form must be gone before the fixture takes its database away.
        if (form) {
            fx->rec.setFallbackAnswer(MsgResult::No);
            form->close();
            delete form.data();
        }
        fx.reset();
    }

    // Each row spoils one field of an otherwise complete entry and names the message, the page and
    // the field that gets the focus. The focus can differ from the spoilt field: minutes or a tick
    // without a decision period lead to the period's start date.
    void checksInOrderWithPageAndFocus_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        // Five digits of the ten the number needs.
        QTest::newRow("half-typed number") << "JYUKYUSYA_NO" << "12345" << "不正な受給者番号が入力されました" << 0 << "JYUKYUSYA_NO";
        QTest::newRow("postcode without hyphen") << "POST_NUMBER" << "1234567" << "不正な郵便番号が入力されました" << 0 << "POST_NUMBER";
        QTest::newRow("full-width kana") << "KANA" << "ヤマダ" << "フリガナは半角カタカナで入力してください" << 0 << "KANA";
        QTest::newRow("no issue date") << "KOUHU_DATE" << "" << "交付年月日が入力されていません" << 0 << "KOUHU_DATE";
        // A single minute in the .M box is enough to make the decision period compulsory.
        QTest::newRow("one minute of home care") << "KYOTAKU_KAJI_MINUTE.M" << "1" << "不正な支給決定日が入力されました" << 1
                                                 << "KYOTAKU_SUPPLY_START_DATE";
        // This field is a check box, so the text is not typed; the test just ticks it.
        QTest::newRow("short stay ticked alone") << "TANKI_MANEN_SYOGAI" << "1" << "不正な支給決定日が入力されました" << 2
                                                 << "TANKI_SUPPLY_START_DATE";
        // The start, 2006/4/1, is typed by the test itself in every row; this end lies three
        // months before it.
        QTest::newRow("period upside down") << "SERVICE_KEIKAKU_END_DATE" << "2006/1/1" << "「支給期間」の終了日が開始日より前です。"
                                            << 3 << "SERVICE_KEIKAKU_END_DATE";
        // Left empty, this number is accepted, as newRecipientSavedAndShownAgain shows; begun, it
        // has to be complete.
        QTest::newRow("half a mobility number") << "GAISYUTU_JYUKYUSYA_NO" << "123" << "不正な受給者番号が入力されました" << 4
                                                << "GAISYUTU_JYUKYUSYA_NO";
    }
    void checksInOrderWithPageAndFocus()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, page);
        QFETCH(QString, focus);
        open<TFormMasRiyousya_H1810>();
        QVERIFY(drive::click(form->BitBtnNew));
        // The valid cover comes first and the row's value is typed over it, so that the row's
        // field is the one that fails.
        fillCover();
        enter("SERVICE_KEIKAKU_START_DATE", QStringLiteral("2006/4/1"));
        QWidget* f = form->fieldWidget(key);
        // Three kinds of widget need three ways of input. The digit grid is tested before the
        // general case, which would otherwise take it.
        if (auto* cb = qobject_cast<QCheckBox*>(f)) drive::tick(cb, true);
        else if (qobject_cast<TDigitGrid*>(f)) drive::type(f, text);
        else drive::enter(f, text);
        QVERIFY(drive::click(form->BitBtnSave));
        // One message for one click: the save stops at the failing check and does not go on to
        // list others.
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(fx->rec.last().text, message);
        QCOMPARE(form->PageRiyousyaInfo->currentIndex(), page);
        QWidget* want = form->fieldWidget(focus);
        // A compound field such as the digit grid may hold the focus in a child, so an ancestor of
        // the focused widget counts as well.
        QVERIFY(want && (form->focusWidget() == want || want->isAncestorOf(form->focusWidget())));
        // The refused entry stays open as a new recipient, and no row has been written.
        QCOMPARE(form->EditMode, 1);
        QCOMPARE(rows(), 0);
    }

    // Kana comes before the name, the postcode before the kana.
    void checkOrder()
    {
        open<TFormMasRiyousya_H1810>();
        QVERIFY(drive::click(form->BitBtnNew));
        // The kana is still empty here, so both checks would fail; the message shows which comes
        // first.
        enter("POST_NUMBER", QStringLiteral("12-3"));
        drive::type(w("JYUKYUSYA_NO"), QStringLiteral("1234567890"));
        QVERIFY(drive::click(form->BitBtnSave));
        // An empty postcode is accepted, so the second save gets as far as the kana. The name is
        // empty too, and goes unmentioned.
        enter("POST_NUMBER", QString());
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.texts(), (QStringList{QStringLiteral("不正な郵便番号が入力されました"),
                                               QStringLiteral("フリガナが入力されていません")}));
    }

    void newRecipientSavedAndShownAgain()
    {
        // The register itself is empty, yet this line still refers to recipient 4. The new
        // recipient must therefore get 5, or it would take over the old line.
        fx->exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, RIYOUSYA_ID) VALUES (1, 4)"));
        open<TFormMasRiyousya_H1810>();
        Fixture::shot(form, QStringLiteral("riyousya_h1810_idle"));
        QVERIFY(drive::click(form->BitBtnNew));
        fillCover();
        // Showa 45 is 1970, so the short form s45.3.4 is shown as S45/03/04 and stored as
        // 19700304.
        enter("BIRTH_DAY", QStringLiteral("s45.3.4"));
        QCOMPARE(static_cast<QLineEdit*>(w("BIRTH_DAY"))->text(), QStringLiteral("S45/03/04"));
        enter("SEX", QStringLiteral("2"));
        enter("HONNIN_GENDO_YEN", QStringLiteral("9300"));
        enter("KYOTAKU_SUPPLY_START_DATE", QStringLiteral("2006/10/1"));
        enter("KYOTAKU_SUPPLY_END_DATE", QStringLiteral("2007/9/30"));
        // Two hours and thirty minutes are stored as one number: 2 x 60 + 30 = 150.
        enter("KYOTAKU_SINTAI_MINUTE.H", QStringLiteral("2"));
        enter("KYOTAKU_SINTAI_MINUTE.M", QStringLiteral("30"));
        // This box takes a count, stored as count x 60, so 4 becomes 240.
        enter("KYOTAKU_NITIJYO_MINUTE", QStringLiteral("4"));
        drive::tick(form->findChild<QRadioButton*>(QStringLiteral("rbTatemono2")), true);
        enter("TOKKI", QStringLiteral("送迎あり"));
        enter("SERVICE_KEIKAKU_START_DATE", QStringLiteral("2006/10/1"));
        enter("SERVICE_KEIKAKU_END_DATE", QStringLiteral("2007/3/31"));
        for (int page = 0; page < form->PageRiyousyaInfo->count(); ++page) {
            form->PageRiyousyaInfo->setCurrentIndex(page);
            Fixture::shot(form, QStringLiteral("riyousya_h1810_page%1").arg(page));
        }
        QVERIFY(drive::click(form->BitBtnSave));
        // No message at all, neither refusal nor notice, is expected from a complete entry.
        QCOMPARE(fx->rec.count(), 0);
        QCOMPARE(form->EditMode, 2);
        // Above the id a kept non-benefit line still names; history 1, used.
        QCOMPARE(rows(QStringLiteral("RIYOUSYA_ID = 5 AND HISTORY_NO = 1 AND USED_FLAG = 1")), 1);
        QCOMPARE(col(QStringLiteral("KYOTAKU_SINTAI_MINUTE"), 5).toInt(), 150);
        QCOMPARE(col(QStringLiteral("KYOTAKU_NITIJYO_MINUTE"), 5).toInt(), 240);
        QCOMPARE(col(QStringLiteral("BIRTH_DAY"), 5).toInt(), 19700304);
        QCOMPARE(col(QStringLiteral("TATEMONO"), 5).toInt(), 2);
        QCOMPARE(col(QStringLiteral("SERVICE_KEIKAKU_END_DATE"), 5).toInt(), 20070331);
        QCOMPARE(col(QStringLiteral("GAISYUTU_JYUKYUSYA_NO"), 5).toString(), QString());   // none: empty, not zeros
        // Nothing was chosen for the transfer kind, so 1 is what the form stores by default.
        QCOMPARE(col(QStringLiteral("HURIKAE_KUBN_ID"), 5).toInt(), 1);
        QCOMPARE(col(QStringLiteral("RIYOUSYA_NAME"), 5).toString(), QStringLiteral("山田花子"));
        QCOMPARE(form->GridList->cell(0, 2), QStringLiteral("山田花子"));
        QCOMPARE(form->GridList->cell(0, 4), QStringLiteral("◎"));

        // A double click opens the recipient as the edit button does. The values read below have
        // made the round trip: 150 splits back into 30 in the minutes box, and 240 becomes 4
        // again.
        drive::doubleClickRow(form->GridList, 0);
        QCOMPARE(form->EditMode, 0);
        QCOMPARE(form->fieldText(QStringLiteral("KYOTAKU_SINTAI_MINUTE.M")), QStringLiteral("30"));
        QCOMPARE(form->fieldText(QStringLiteral("KYOTAKU_NITIJYO_MINUTE")), QStringLiteral("4"));
        QCOMPARE(form->fieldText(QStringLiteral("TOKKI")), QStringLiteral("送迎あり"));
        // This control repeats the amount typed as HONNIN_GENDO_YEN, so it has to be filled on
        // loading too.
        QCOMPARE(form->SaKyotakuRiyosyaHutanYen->text(), QStringLiteral("9300"));
        QCOMPARE(form->ComboBoxHistoryNO->count(), 1);
        // The only history cannot be deleted by itself; that takes the recipient delete.
        QVERIFY(!form->BitBtnHistoryDelete->isEnabled());
        Fixture::shot(form, QStringLiteral("riyousya_h1810_edit"));
    }

    // Saved as typed, but then used nowhere: an upper-limit managing office without the
    // co-payment block's period keeps the recipient off the upper-limit results entry, a
    // mobility period without an end off the record list. Each is said after the save, in
    // the order of the register's pages (co-payment, then mobility).
    void settingsTheProgramCannotUseAreToldAfterTheSave_data()
    {
        QTest::addColumn<int>("office");
        QTest::addColumn<QString>("futanStart");
        QTest::addColumn<QString>("futanEnd");
        QTest::addColumn<QString>("idoStart");
        QTest::addColumn<QString>("idoEnd");
        QTest::addColumn<QStringList>("told");
        const QString futan = QStringLiteral("利用者負担・上限管理事業所の適用期間が入っていないため、この利用者は上限管理結果入力の一覧に出ません。");
        const QString ido = QStringLiteral("移動支援の支給決定期間に終了日がないため、この利用者はサービス実績の一覧に出ません。");
        QTest::newRow("office without a period") << 7 << "" << "" << "" << "" << QStringList{futan};
        // A start alone does not count as a period: the notice comes just as if both dates were
        // empty.
        QTest::newRow("office, period without an end") << 7 << "2023/4/1" << "" << "" << "" << QStringList{futan};
        QTest::newRow("office with its period") << 7 << "2023/4/1" << "2024/3/31" << "" << "" << QStringList{};
        // Code 0 stands for no office, and without an office the missing period is of no interest.
        QTest::newRow("no office, no period") << 0 << "" << "" << "" << "" << QStringList{};
        QTest::newRow("mobility without an end") << 0 << "" << "" << "2023/4/1" << "" << QStringList{ido};
        QTest::newRow("mobility with its end") << 0 << "" << "" << "2023/4/1" << "2024/3/31" << QStringList{};
        QTest::newRow("both, in page order") << 7 << "" << "" << "2023/4/1" << "" << QStringList{futan, ido};
    }
    void settingsTheProgramCannotUseAreToldAfterTheSave()
    {
        QFETCH(int, office);
        QFETCH(QString, futanStart);
        QFETCH(QString, futanEnd);
        QFETCH(QString, idoStart);
        QFETCH(QString, idoEnd);
        QFETCH(QStringList, told);
        // Office 7 has to exist before the form opens, or the combo could not offer its code. It
        // is entered with the upper-limit flag set.
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, FUTAN_JOUGEN_JIGYOUSYO) "
                                "VALUES (7, '1310000007', '上限管理センター', 1)"));
        open<TFormMasRiyousya_H1810>();
        QVERIFY(drive::click(form->BitBtnNew));
        fillCover();
        QVERIFY(drive::chooseCode(static_cast<TCodeCombo*>(w("RIYOUSYA_FUTAN_JIGYOUSYO")), office));
        enter("RIYOUSYA_FUTAN_START_DATE", futanStart);
        enter("RIYOUSYA_FUTAN_END_DATE", futanEnd);
        enter("GAISYUTU_SUPPLY_START_DATE", idoStart);
        enter("GAISYUTU_SUPPLY_END_DATE", idoEnd);
        // Drops whatever was recorded during typing, so that the list compared below holds the
        // messages of the save alone.
        fx->rec.clear();
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.texts(), told);
        // They are plain notices under the register's caption and not questions, so there is no
        // answer that could stop the save.
        for (const auto& m : fx->rec.messages()) {
            QCOMPARE(m.kind, nb::win::MsgKind::Information);
            QCOMPARE(m.caption, QStringLiteral("受給者台帳"));
        }
        // The save went on: the row is written as typed.
        QCOMPARE(form->EditMode, 2);
        QCOMPARE(rows(), 1);
        QCOMPARE(col(QStringLiteral("RIYOUSYA_FUTAN_JIGYOUSYO")).toInt(), office);
        // An end date left empty is stored as NULL, not as 0.
        QCOMPARE(col(QStringLiteral("GAISYUTU_SUPPLY_END_DATE")).isNull(), idoEnd.isEmpty());
    }

    // Values the form cannot show exactly, saved with 登録 and no change, stay as stored:
    // 150 minutes kept as times x 60, a code no list offers, a flag of 2, the transfer
    // columns of the hidden page and the columns only the older registers use.
    void unchangedSaveKeepsStoredValues()
    {
        // The short-stay period is stored along with the flag because a flag without one would be
        // refused, as the row "short stay ticked alone" shows.
        storedRow(1, 1, 1,
                  QStringLiteral(", KYOTAKU_NITIJYO_MINUTE, KYUUHOU_SISETU_TEIDO_KUBUN, RIYOUSYA_FUTAN_JIGYOUSYO, "
                                 "TANKI_MANEN_SYOGAI, TANKI_SUPPLY_START_DATE, TANKI_SUPPLY_END_DATE, HURIKAE_KUBN_ID, GINKO_CODE, HURIKAE_START_MONTH, GIMUSYA_GENDO_YEN, "
                                 "DAY_HUYO_HUTAN_YEN, ENTRY_DATE"),
                  QStringLiteral(", 150, 7, 33, 2, 20061001, 20070930, 2, 1234, 200604, 5000, 800, 20060101"));
        open<TFormMasRiyousya_H1810>();
        editRow(0);
        QCOMPARE(form->EditMode, 0);
        // Loading fills the widgets by code, and that must not count as a change, even for values
        // the widgets cannot show.
        QVERIFY(!form->ctl->isChanged());
        QVERIFY(drive::click(form->BitBtnSave));
        QVERIFY2(fx->rec.count() == 0, qPrintable(fx->rec.texts().join(QLatin1Char('|'))));
        // 150 minutes are two and a half times 60, so a save that rebuilt the value from a whole
        // count would write 120 or 180. The number with its leading zeros shows that it is kept as
        // text.
        const char* const kept[][2] = {{"KYOTAKU_NITIJYO_MINUTE", "150"}, {"KYUUHOU_SISETU_TEIDO_KUBUN", "7"},
                                       {"RIYOUSYA_FUTAN_JIGYOUSYO", "33"}, {"TANKI_MANEN_SYOGAI", "2"},
                                       {"HURIKAE_KUBN_ID", "2"}, {"GINKO_CODE", "1234"},
                                       {"HURIKAE_START_MONTH", "200604"}, {"GIMUSYA_GENDO_YEN", "5000"},
                                       {"DAY_HUYO_HUTAN_YEN", "800"}, {"JYUKYUSYA_NO", "0000000001"}};
        for (const auto& k : kept)
            QVERIFY2(col(QLatin1String(k[0])).toString() == QLatin1String(k[1]), k[0]);
        // The entry date is the exception: the save replaces the stored 20060101 with the current
        // date. The bound needs a computer clock in 2026 or later.
        QVERIFY(col(QStringLiteral("ENTRY_DATE")).toInt() > 20260000);
    }

    // A stored row with a home-care contract from 2006-11-01 and a mobility contract whose
    // visit lies on 2007-03-15: a decision period saved so that the contract begins before it,
    // or the visit lies outside it, asks; いいえ saves nothing, はい saves; a period that keeps
    // both asks nothing.
    void aPeriodThatLeavesOutAContractOrAVisitAsks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        // The question quotes the contract's start in full-width digits and the new period in era
        // years: 2006/12/1 becomes 平成18年12月01日, and the untouched end stays at the stored
        // 2007-09-30.
        const QString contract = QStringLiteral("指定された日付（１１月１日）は受給者証の支給決定期間（平成18年12月01日～平成19年09月30日）"
                                                "の範囲外です。登録を行いますか？");
        const QString visit = QStringLiteral("指定された日付（３月１５日）は受給者証の支給決定期間（平成18年10月01日～平成19年02月28日）"
                                             "の範囲外です。登録を行いますか？");
        QTest::newRow("home care start after the contract, no") << "KYOTAKU_SUPPLY_START_DATE" << "2006/12/1" << "no" << contract;
        QTest::newRow("home care start after the contract, yes") << "KYOTAKU_SUPPLY_START_DATE" << "2006/12/1" << "yes" << contract;
        // The period may begin on the very day the contract does; the first day counts as inside.
        QTest::newRow("home care start before the contract") << "KYOTAKU_SUPPLY_START_DATE" << "2006/11/1" << "" << "";
        QTest::newRow("mobility end before the visit, no") << "GAISYUTU_SUPPLY_END_DATE" << "2007/2/28" << "no" << visit;
        QTest::newRow("mobility end before the visit, yes") << "GAISYUTU_SUPPLY_END_DATE" << "2007/2/28" << "yes" << visit;
        QTest::newRow("mobility end after the visit") << "GAISYUTU_SUPPLY_END_DATE" << "2007/3/31" << "" << "";
    }
    void aPeriodThatLeavesOutAContractOrAVisitAsks()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        // Both decision periods start out as 2006-10-01 to 2007-09-30, which covers the contracts
        // and the visit, so any question comes from the date the row types.
        storedRow(1, 1, 1,
                  QStringLiteral(", KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE, GAISYUTU_SUPPLY_START_DATE, "
                                 "GAISYUTU_SUPPLY_END_DATE"),
                  QStringLiteral(", 20061001, 20070930, 20061001, 20070930"));
        fx->exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                                "KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, "
                                "HENKOU_RIYUU_ID) VALUES (1, 1, 1, 1, 1, 901, 600, 20061101, 0, 1)"));
        // This contract starts on the first day of the mobility period. Moving the period's end
        // therefore leaves the contract start inside, and the visit alone can fall out.
        fx->exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                                "KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, "
                                "HENKOU_RIYUU_ID) VALUES (1, 1, 2, 1, 1, 902, 600, 20061001, 0, 1)"));
        // The visit belongs to the second contract through recipient 1, office 902 and service 2.
        fx->exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                "SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN) "
                                "VALUES (1, 902, 2, 1, 20070315, 1, 121111, '10:00', '11:00')"));
        open<TFormMasRiyousya_H1810>();
        editRow(0);
        // The key comes from the table, so a mistyped one should fail here and not inside the
        // driver.
        QVERIFY(w(qPrintable(field)));
        enter(qPrintable(field), typed);
        fx->rec.clear();
        // A fallback answers every question the save may ask, in whatever number. Rows with no
        // expected question get Yes, so an unrelated one would not block the save.
        fx->rec.setFallbackAnswer(answer == QLatin1String("no") ? MsgResult::No : MsgResult::Yes);
        QVERIFY(drive::click(form->BitBtnSave));
        // Quiet rows may still record other messages; what must be absent is the decision period.
        // The other rows need the exact question among the messages.
        if (question.isEmpty())
            QVERIFY2(!fx->rec.texts().join(QString()).contains(QStringLiteral("支給決定期間")),
                     qPrintable(fx->rec.texts().join(QLatin1Char('|'))));
        else
            QVERIFY2(fx->rec.texts().contains(question), qPrintable(fx->rec.texts().join(QLatin1Char('|'))));
        const int want = ParseDateText(typed).value_or(0);
        // Two truths are compared: the column holds the typed date exactly when the answer was not
        // No. For 2006/12/1 that date is 20061201.
        QCOMPARE(col(field).toInt() == want, answer != QLatin1String("no"));
        // After No the form is still editing and the typed date is still an unsaved change; after
        // a save that no longer holds.
        QCOMPARE(form->EditMode == 0 && form->ctl->isChanged(), answer == QLatin1String("no"));
        fx->rec.setFallbackAnswer(MsgResult::No);
    }

    // A stored bank, branch or account number longer than its box is shown whole; 登録 with no
    // change refuses it by the register's own check and never stores part of it.
    void storedValueLongerThanItsBoxIsShownWhole_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("bank code of five") << "GINKO_CODE" << "12345" << "不正な銀行コードが入力されました";
        QTest::newRow("branch code of four") << "SITEN_CODE" << "1234" << "不正な支店コードが入力されました";
        QTest::newRow("account of ten") << "KOUZA_NO" << "1234567890" << "不正な口座番号が入力されました";
    }
    void storedValueLongerThanItsBoxIsShownWhole()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        // The row begins with transfer kind 2 and bank details that pass the checks, so that the
        // one value replaced next is the sole cause of a refusal.
        storedRow(1, 1, 1, QStringLiteral(", HURIKAE_KUBN_ID, GINKO_CODE, GINKO_NAME, SITEN_CODE, SITEN_NAME, KOUZA_NO"),
                  QStringLiteral(", 2, 1, 'ﾐｽﾞﾎ', 1, 'ﾎﾝﾃﾝ', 1234567"));
        // Category 3 also needs the child's kana and name, hence both are filled here; otherwise
        // that check could speak first.
        fx->exec(QStringLiteral("UPDATE M_RIYOUSYA SET HOU_KUBUN = 3, JIDOU_KANA = 'ﾀﾛｳ', JIDOU_NAME = '太郎', %1 = %2")
                     .arg(column, stored));
        open<TFormMasRiyousya>();
        editRow(0);
        QCOMPARE(form->fieldText(column), stored);
        QVERIFY(drive::click(form->BitBtnSave));
        // Showing the value whole is what makes the check work: a text cut to the box would have
        // the right length and pass.
        QCOMPARE(fx->rec.texts(), QStringList{message});
        QCOMPARE(col(column).toString(), stored);
    }

    // A new recipient after one with every tick, option and memo set carries nothing over.
    void newRecipientInheritsNothing()
    {
        storedRow(1, 1, 1,
                  QStringLiteral(", TANKI_MANEN_SYOGAI, TANKI_JYUDO_SYOGAI, KYUUHOU_NYUUSYO, KYUUHOU_TUUSYO, "
                                 "RIYOUSYA_FUTAN_JOSEI, RIYOUSYA_FUTAN_SYAFUKU_KEIGEN, TATEMONO, NON_DISPLAY, TOKKI"),
                  QStringLiteral(", 1, 1, 1, 1, 1, 1, 3, 1, '特記'"));
        // Category 4 is set so that the new recipient can be seen to fall back to category 1.
        fx->exec(QStringLiteral("UPDATE M_RIYOUSYA SET HOU_KUBUN = 4"));
        open<TFormMasRiyousya_H1810>();
        // The stored row is flagged as hidden, so hidden recipients have to be shown before
        // editRow can pick it.
        drive::tick(form->BitCheckBoxDisplay, true);
        editRow(0);
        QCOMPARE(form->fieldText(QStringLiteral("TATEMONO")), QStringLiteral("3"));
        QVERIFY(form->chkHidden->isChecked());
        // The row is left without saving, so what the new recipient shows afterwards could come
        // only from leftovers in the widgets.
        QVERIFY(drive::click(form->BitBtnCancel));
        QVERIFY(drive::click(form->BitBtnNew));
        // The key is passed along as the failure text, to tell which of the flags was carried
        // over.
        for (const char* k : {"TANKI_MANEN_SYOGAI", "TANKI_JYUDO_SYOGAI", "KYUUHOU_NYUUSYO", "KYUUHOU_TUUSYO",
                              "RIYOUSYA_FUTAN_JOSEI", "RIYOUSYA_FUTAN_SYAFUKU_KEIGEN", "NON_DISPLAY"})
            QVERIFY2(form->fieldText(QLatin1String(k)) == QLatin1String("0"), k);
        QCOMPARE(form->fieldText(QStringLiteral("TATEMONO")), QStringLiteral("0"));
        QCOMPARE(form->fieldText(QStringLiteral("TOKKI")), QString());
        // Category and tab caption have to change together: the first page is named after the
        // category's cover.
        QCOMPARE(form->fieldText(QStringLiteral("HOU_KUBUN")), QStringLiteral("1"));
        QCOMPARE(form->PageRiyousyaInfo->tabText(0), QStringLiteral("身体障害者表紙"));
    }

    // A row gone since the list was read, and a category the revision does not know, are
    // reported; the form goes back to browsing and 登録 cannot write.
    void failedLoadReturnsToBrowse()
    {
        storedRow(1, 1, 1);
        storedRow(2, 1, 1);
        // The kana ﾜ sorts after ｻﾄｳ, which fixes recipient 1 as row 0 and recipient 2 as row 1
        // for the steps below.
        fx->exec(QStringLiteral("UPDATE M_RIYOUSYA SET KANA = 'ﾜ', HOU_KUBUN = 4 WHERE RIYOUSYA_ID = 2"));
        open<TFormMasRiyousya_H1804>();
        // Deleted behind the form's back, after it read its list, so row 0 still names a recipient
        // that is no longer stored.
        fx->exec(QStringLiteral("DELETE FROM M_RIYOUSYA WHERE RIYOUSYA_ID = 1"));
        editRow(0);
        QCOMPARE(fx->rec.last().text, nb::masters::kRowGone);
        QCOMPARE(form->EditMode, 2);
        // The id is reset to -1 as well, so no later action can still be aimed at the missing
        // recipient.
        QCOMPARE(form->RiyousyaId, -1);
        QVERIFY(!form->BitBtnSave->isEnabled());
        editRow(0);  // the list was read again: recipient 2, category 4
        // This revision offers three categories, so 4 is refused by name instead of being shown on
        // a wrong cover.
        QVERIFY(fx->rec.last().text.contains(QStringLiteral("法区分（4）")));
        QCOMPARE(form->EditMode, 2);
        QVERIFY(!form->BitBtnSave->isEnabled());
    }

    // 1, 3, 4 -> 履歴追加 gives 5 and marks it; a refused add changes nothing; choosing a
    // history loads it; deleting the used 5 makes 4 the used one.
    void historyAddSwitchDelete()
    {
        // Number 2 is left out on purpose: the next history is the highest plus one, 5, whereas
        // counting the three rows would give 4, which is taken.
        storedRow(1, 1, 0);
        storedRow(1, 3, 0);
        storedRow(1, 4, 1);
        open<TFormMasRiyousya_H1810>();
        editRow(0);
        // Editing opens the history marked as used; here that is also the newest.
        QCOMPARE(form->HistoryNo, 4);
        QCOMPARE(form->ComboBoxHistoryNO->count(), 3);
        // Hiragana fails the kana check. The Yes queued next answers the question that comes with
        // adding, so the refusal after it is the check's own.
        enter("KANA", QStringLiteral("さとう"));
        fx->rec.answer(MsgResult::Yes);
        QVERIFY(drive::click(form->BitBtnUpdate));
        QCOMPARE(fx->rec.last().text, QStringLiteral("フリガナは半角カタカナで入力してください"));
        QCOMPARE(form->HistoryNo, 4);
        QCOMPARE(form->EditMode, 0);
        QCOMPARE(rows(), 3);
        enter("KANA", QStringLiteral("ｻﾄｳ ｲﾁﾛｳ"));
        fx->rec.answer(MsgResult::Yes);
        QVERIFY(drive::click(form->BitBtnUpdate));
        QCOMPARE(rows(QStringLiteral("HISTORY_NO = 5 AND USED_FLAG = 1")), 1);
        // Adding moves the flag: history 4 loses it in the same step, so that one used row
        // remains.
        QCOMPARE(rows(QStringLiteral("USED_FLAG = 1")), 1);
        QCOMPARE(col(QStringLiteral("KANA"), 1, 4).toString(), QStringLiteral("ｻﾄｳ"));  // the old row keeps its values
        QCOMPARE(form->EditMode, 2);

        editRow(0);
        QCOMPARE(form->HistoryNo, 5);
        // The position in the combo is not the history number, so the entry is looked up by its
        // code.
        drive::choose(form->ComboBoxHistoryNO, form->ComboBoxHistoryNO->indexOfCode(3));
        QCOMPARE(form->HistoryNo, 3);
        drive::choose(form->ComboBoxHistoryNO, form->ComboBoxHistoryNO->indexOfCode(5));
        QCOMPARE(form->HistoryNo, 5);
        // Two questions follow one another on one click, so both answers are queued beforehand.
        fx->rec.answer(MsgResult::Ok);
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(form->BitBtnHistoryDelete));
        // Earlier messages are still in the recorder; the last two are those of this delete.
        QCOMPARE(fx->rec.texts().mid(fx->rec.count() - 2),
                 (QStringList{QStringLiteral("利用者：[佐藤一郎]の履歴を削除しますか？"),
                              QStringLiteral("履歴を削除すると契約情報が削除されます。よろしいですか？")}));
        QCOMPARE(rows(), 3);
        // With 5 gone, 1, 3 and 4 remain, and the highest takes over the flag, so the recipient is
        // never without a used history.
        QCOMPARE(rows(QStringLiteral("HISTORY_NO = 4 AND USED_FLAG = 1")), 1);
    }

    void recipientDeleteAsksTwiceAndTakesItsRows()
    {
        storedRow(1, 1, 1);
        storedRow(2, 1, 1);
        // A contract of recipient 1, to show that the delete also clears the rows that hang on the
        // recipient.
        fx->exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, "
                                "HISTORY_NO) VALUES (1, 1, 1, 1, 1)"));
        open<TFormMasRiyousya_H1810>();
        editRow(0);
        fx->rec.answer(MsgResult::Ok);
        // Agreeing once and then cancelling must leave everything as it was, including the edit in
        // progress; the second click below depends on that.
        fx->rec.answer(MsgResult::Cancel);
        QVERIFY(drive::click(form->BitBtnDelete));
        QCOMPARE(rows(), 2);
        QCOMPARE(form->EditMode, 0);
        fx->rec.answer(MsgResult::Ok);
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(form->BitBtnDelete));
        QCOMPARE(rows(QStringLiteral("RIYOUSYA_ID = 1")), 0);
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_KEIYAKU")).toInt(), 0);
        // Recipient 2 is untouched.
        QCOMPARE(rows(), 1);
        QCOMPARE(form->EditMode, 2);
    }

    // The first revision: category 3 uses the second cover and the child; the bank page
    // with its months; an edited memo alone makes the form ask before it closes.
    void firstRevisionCoversPaymentAndMemos()
    {
        open<TFormMasRiyousya>();
        Fixture::shot(form, QStringLiteral("riyousya_first_idle"));
        QVERIFY(drive::click(form->BitBtnNew));
        // The category is set directly and not through its button; the page and the widget lookups
        // have to follow at once.
        form->SetCategory(3);
        QCOMPARE(form->PageRiyousyaInfo->currentIndex(), 1);
        // The same key now yields the second cover's control, so fillCover below types into that
        // cover.
        QCOMPARE(w("KANA")->objectName(), QStringLiteral("EditKane_B"));
        fillCover();
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.last().text, QStringLiteral("児童フリガナが入力されていません"));
        QCOMPARE(form->PageRiyousyaInfo->currentIndex(), 1);
        // A half-width digit is allowed in the child's kana and is stored as typed.
        enter("JIDOU_KANA", QStringLiteral("ﾀﾛｳ2"));
        enter("JIDOU_NAME", QStringLiteral("太郎"));
        enter("GIMUSYA_GENDO_YEN", QStringLiteral("1500"));
        drive::tick(form->findChild<QRadioButton*>(QStringLiteral("RadioHurikaeKubnID2")), true);
        enter("GINKO_CODE", QStringLiteral("0001"));
        QCOMPARE(w("GINKO_CODE")->objectName(), QStringLiteral("EditGinkoCode"));
        enter("GINKO_NAME", QStringLiteral("ﾐｽﾞﾎ"));
        enter("SITEN_CODE", QStringLiteral("123"));
        enter("SITEN_NAME", QStringLiteral("ﾎﾝﾃﾝ"));
        // Eight digits, one more than an account number may have, while the other bank details are
        // valid, so the refusal must name the account.
        enter("KOUZA_NO", QStringLiteral("12345678"));
        enter("HURIKAE_START_MONTH", QStringLiteral("2006/4"));
        enter("HURIKAE_END_MONTH", QStringLiteral("2007/3"));
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.last().text, QStringLiteral("不正な口座番号が入力されました"));
        // The refusal also brings up the bank page, wherever the user was when saving.
        QCOMPARE(form->PageRiyousyaInfo->currentIndex(), 4);
        enter("KOUZA_NO", QStringLiteral("1234567"));
        for (int page = 0; page < form->PageRiyousyaInfo->count(); ++page) {
            form->PageRiyousyaInfo->setCurrentIndex(page);
            Fixture::shot(form, QStringLiteral("riyousya_first_page%1").arg(page));
        }
        // The refusals so far are still counted, so the good save is measured against this number.
        const int before = fx->rec.count();
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(fx->rec.count(), before);
        QCOMPARE(col(QStringLiteral("JIDOU_KANA")).toString(), QStringLiteral("ﾀﾛｳ2"));
        QCOMPARE(col(QStringLiteral("GIMUSYA_GENDO_YEN")).toInt(), 1500);
        // Months are stored as year x 100 + month: 2006/4 becomes 200604.
        QCOMPARE(col(QStringLiteral("HURIKAE_START_MONTH")).toInt(), 200604);
        QCOMPARE(col(QStringLiteral("HURIKAE_END_MONTH")).toInt(), 200703);
        // The account type was never chosen; 2 is what the form stores on its own.
        QCOMPARE(col(QStringLiteral("KOUZA_TYPE")).toInt(), 2);
        QCOMPARE(col(QStringLiteral("HOU_KUBUN")).toInt(), 3);

        editRow(0);
        // The page follows from the stored category, with no call to SetCategory this time.
        QCOMPARE(form->PageRiyousyaInfo->currentIndex(), 1);
        // The formatter takes a full date, so the first day of the month stands in for 200604.
        QCOMPARE(form->fieldText(QStringLiteral("HURIKAE_START_MONTH")), FormatEraYm(20060401));
        QCOMPARE(form->fieldText(QStringLiteral("GINKO_CODE")), QStringLiteral("0001"));  // stored as 1
        enter("TOKKI", QStringLiteral("メモだけ変更"));
        // Cancel means neither save nor discard, so the close is refused and the form stays
        // visible.
        fx->rec.answer(MsgResult::Cancel);
        form->close();
        QVERIFY(form->isVisible());
        QCOMPARE(fx->rec.last().text, QStringLiteral("登録内容を変更しています。登録しますか？"));
    }

    // Closing with a typed new recipient and answering Yes stores it as 登録 does; a
    // failing check keeps the form open with the entry as typed.
    void closeAnsweredYesSavesANewRecipient()
    {
        open<TFormMasRiyousya_H1810>();
        QVERIFY(drive::click(form->BitBtnNew));
        fillCover();
        // Without its hyphen the postcode fails the check, so the Yes given on closing leads to a
        // save that is refused.
        enter("POST_NUMBER", QStringLiteral("1234567"));
        fx->rec.answer(MsgResult::Yes);
        form->close();
        // The failed save has to cancel the close, or the typed recipient would be lost.
        QVERIFY(form->isVisible());
        QCOMPARE(fx->rec.texts(), (QStringList{QStringLiteral("登録内容は変更されています。登録しますか？"),
                                               QStringLiteral("不正な郵便番号が入力されました")}));
        QCOMPARE(rows(), 0);
        enter("POST_NUMBER", QStringLiteral("123-4567"));
        fx->rec.answer(MsgResult::Yes);
        // close() returns true only when the form accepts it, which here means that the save went
        // through. In an empty register the recipient gets id 1.
        QVERIFY(form->close());
        QCOMPARE(rows(QStringLiteral("RIYOUSYA_ID = 1 AND HISTORY_NO = 1 AND USED_FLAG = 1 AND POST_NUMBER = '123-4567'")), 1);
    }

    // Every revision frames its first decision page in the group "居宅支給決定の内容", which
    // holds the home-care and day-service blocks.
    void firstDecisionPageHasItsGroupCaption_data()
    {
        // Here 0 is the newest revision and 2 the oldest; memoEnterMovesTheFocus numbers them the
        // other way round.
        QTest::addColumn<int>("revision");
        QTest::newRow("current") << 0;
        QTest::newRow("2006-04") << 1;
        QTest::newRow("first") << 2;
    }
    void firstDecisionPageHasItsGroupCaption()
    {
        QFETCH(int, revision);
        if (revision == 0)
            open<TFormMasRiyousya_H1810>();
        else if (revision == 1)
            open<TFormMasRiyousya_H1804>();
        else
            open<TFormMasRiyousya>();
        auto* page = form->PageRiyousyaInfo->findChild<QWidget*>(QStringLiteral("TabSheetKettei1"));
        QVERIFY(page);
        auto* group = page->findChild<QGroupBox*>(QStringLiteral("TabSheetKettei1Group"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("居宅支給決定の内容"));
        // The search goes through all levels below the group, so blocks nested inside other boxes
        // are found as well.
        QStringList inner;
        for (QGroupBox* b : group->findChildren<QGroupBox*>())
            inner << b->title();
        QVERIFY2(inner.contains(QStringLiteral("デイサービス")), qPrintable(inner.join(QLatin1Char('/'))));
        // The revisions write this title in two ways, once with full-width spaces between the
        // characters, and either one will do.
        QVERIFY2(inner.contains(QStringLiteral("居宅介護")) || inner.contains(QStringLiteral("居　宅　介　護")),
                 qPrintable(inner.join(QLatin1Char('/'))));
        form->PageRiyousyaInfo->setCurrentWidget(page);
        Fixture::shot(form, QStringLiteral("riyousya_kettei1_%1").arg(revision));
    }

    // Enter (Shift or the keypad's too) in any memo of the register moves the focus on and
    // puts no line break into it, on each revision; a memo stored with a line break shows it
    // and an unchanged save keeps it.
    void memoEnterMovesTheFocus_data()
    {
        QTest::addColumn<int>("revision");  // 0 first, 1 2006-04, 2 2006-10
        // The number of memo boxes is fixed for each revision, so a box that is added or missing
        // shows up before the keys are tried.
        QTest::addColumn<int>("memos");
        QTest::newRow("first") << 0 << 2;
        QTest::newRow("2006-04") << 1 << 2;
        QTest::newRow("2006-10") << 2 << 7;
    }
    void memoEnterMovesTheFocus()
    {
        QFETCH(int, revision);
        QFETCH(int, memos);
        const QString stored = QStringLiteral("送迎あり\n二階");
        // The line break is joined in by the database function, as the statement is built on one
        // line. The second line has to come back both on screen and after the save.
        storedRow(1, 1, 1, QStringLiteral(", TOKKI"), QStringLiteral(", '送迎あり' || ASCII_CHAR(10) || '二階'"));
        if (revision == 0) open<TFormMasRiyousya>();
        else if (revision == 1) open<TFormMasRiyousya_H1804>();
        else open<TFormMasRiyousya_H1810>();
        // Keyboard focus exists only in an active window; without this wait the focus checks below
        // would have nothing to look at.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        editRow(0);
        QCOMPARE(form->fieldText(QStringLiteral("TOKKI")), QStringLiteral("送迎あり\n二階"));
        const QList<QPlainTextEdit*> boxes = form->findChildren<QPlainTextEdit*>();
        QCOMPARE(boxes.size(), memos);
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Return, Qt::ShiftModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
        for (QPlainTextEdit* memo : boxes) {
            // A widget on a page that is not showing cannot take the focus, so the page holding
            // this memo is brought up first.
            for (int page = 0; page < form->PageRiyousyaInfo->count(); ++page)
                if (form->PageRiyousyaInfo->widget(page)->isAncestorOf(memo))
                    form->PageRiyousyaInfo->setCurrentIndex(page);
            const QString before = memo->toPlainText();
            for (const auto& [key, modifiers] : keys) {
                memo->setFocus(Qt::TabFocusReason);
                // With the cursor at the end, a line break let through would be added to the text
                // and the comparison would notice it.
                memo->moveCursor(QTextCursor::End);
                // Makes sure the memo really had the focus; otherwise the check that it has left
                // would pass without proving anything.
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(memo));
                QTest::keyClick(memo, key, modifiers);
                QVERIFY2(QApplication::focusWidget() != memo, qPrintable(memo->objectName()));
                QVERIFY2(memo->toPlainText() == before, qPrintable(memo->objectName()));
            }
        }
        // Moving through the memos by keyboard is not an edit, so this save counts as an unchanged
        // one.
        QVERIFY(!form->ctl->isChanged());
        QVERIFY(drive::click(form->BitBtnSave));
        QCOMPARE(col(QStringLiteral("TOKKI")).toString(), stored);
    }

    void aprilRevisionHasNoHiddenFlag()
    {
        open<TFormMasRiyousya_H1804>();
        // In this revision these two pointers stay null, so code shared between the revisions must
        // test them before use.
        QVERIFY(!form->BitCheckBoxDisplay);
        QVERIFY(!form->chkHidden);
        QCOMPARE(form->GridList->columns().size(), size_t(7));
        // Three category buttons: this is why a stored category 4 makes the load fail in
        // failedLoadReturnsToBrowse.
        QCOMPARE(int(form->CategoryButtons.size()), 3);
        Fixture::shot(form, QStringLiteral("riyousya_h1804_idle"));
    }
};

QTEST_MAIN(TestRiyousyaRegister)
#include "tst_riyousya_register.moc"
