// The contract forms of the three revisions and the bulk end, driven through their controls
// on a working database: a contract started, ended and followed by a new one with the grid
// order and buttons after each step, the entry number rules, a failed save keeping the
// entry, the change question on the history switch and on a double click, the older forms'
// numbering and amounts, and the bulk end's rows (or none when it fails).

#include "Form_Jukyusya_Keiyaku.h"
#include "Form_Jukyusya_Keiyaku_AllEnd.h"
#include "Form_Jukyusya_Keiyaku_H1804.h"
#include "Form_Jukyusya_Keiyaku_H1810.h"
#include "Form_Menu.h"
#include "UnitShare.h"
#include "tests/main/masters/MasterFormFixture.h"

#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/EraDateEdit.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/TSaNumEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using masterstest::Fixture;
using nb::contracts::PageState;
using nb::win::MsgResult;
namespace drive = nb::test::drive;

namespace {

// Looks a control up by the object name the form builds from stem, tab and page. The callers use
// the pointer unchecked, so a miss has to end the run here. T must be the control's class or a
// base of it, because findChild matches the type as well as the name.
template <class T>
T* ctl(TFormKeiyakuEngine* f, const char* stem, int tab, int page)
{
    const QString name = f->controlName(QString::fromLatin1(stem), tab, page);
    T* w = f->findChild<T*>(name);
    if (!w) qFatal("no control %s", qPrintable(name));
    return w;
}

// Packs six enabled states into one string, in the order save, edit, new, up, cancel, delete.
// "011000" therefore means that edit and new can be pressed and the other four cannot. Changing
// the order of the stems changes the meaning of the expected strings in the tests.
QString buttons(TFormKeiyakuEngine* f, int tab, int page)
{
    QString s;
    for (const char* stem : {"BitBtn%1Save_%2", "BitBtn%1Edit_%2", "BitBtn%1New_%2", "BitBtn%1Up_%2",
                             "BitBtn%1Cancel_%2", "BitBtn%1Delete_%2"})
        s += ctl<QPushButton>(f, stem, tab, page)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// Returns the column's texts from the top row down, so a comparison checks the order of the rows
// as well as their contents. A grid without filled rows gives an empty list.
QStringList column(TFormKeiyakuEngine* f, int tab, int page, int col)
{
    auto* g = ctl<TMOStringGrid>(f, "GridList%1_%2", tab, page);
    QStringList out;
    for (int r = 0; r < g->filledRows(); ++r) out << g->cell(r, col);
    return out;
}

} // namespace

// The tests share the helpers below: rows are put straight into the tables, the form is worked
// through its controls, and the result is read back both from the grid and from M_KEIYAKU. Both
// are checked because a form could show something other than what it stored.
class TestKeiyakuForms : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;

    // The two optional strings are spliced into the column list and the value list, so both must
    // begin with a comma and name their items in the same order. The decision period is fixed at
    // 2006-10-01 to 2007-09-30, and the default of 600 minutes is what the form shows as 10時間0分.
    void recipient(int id, int history, int used, int hou = 1, int sintai = 600, const QString& extra = QString(),
                   const QString& values = QString())
    {
        fx->exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, KANA, SEX, HOU_KUBUN, USED_FLAG,"
                                " JYUKYUSYA_NO, BIRTH_DAY, KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE,"
                                " KYOTAKU_SINTAI_MINUTE%1) VALUES (%2, %3, '山田太郎', 'ﾔﾏﾀﾞ', 1, %4, %5, '12345%3', 19600501,"
                                " 20061001, 20070930, %6%7)")
                     .arg(extra).arg(id).arg(history).arg(hou).arg(used).arg(sintai).arg(values));
    }
    // The name is built from the id, so office 901 is called 事業所901. The class goes to
    // SIEN_KUBUN_ID and the service to JIGYO_SERVICE_ID.
    void office(int id, int cls, int service)
    {
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, SIEN_KUBUN_ID, JIGYO_SERVICE_ID, NOT_USE)"
                                " VALUES (%1, '事業所%1', %2, %3, 0)")
                     .arg(id).arg(cls).arg(service));
    }
    // Turns the contracts that match the condition into one string, with commas between fields and
    // a blank between rows. "1,1,1,90,20061001,0,0,1,1,0" reads as kind 1, sub 1, history 1, 90
    // minutes, start 2006-10-01, no end, nothing used, reason 1, number 1, output flag 0. The
    // fixed sort order lets several rows be compared as one text.
    QString rows(const QString& where)
    {
        nb::db::Query q(fx->wdb.connection());
        q.setSql(QStringLiteral("SELECT JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, HISTORY_NO, KEIYAKU_SERVICE_SU, START_DATE,"
                                " END_DATE, USED_SERVICE_SU, HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG FROM M_KEIYAKU WHERE ")
                 + where + QStringLiteral(" ORDER BY RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, 1, 2, 3"));
        QStringList out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList f;
            // The count must match the ten columns of the SELECT above.
            for (int i = 0; i < 10; ++i) f << q.field(i).asString();
            out << f.join(QLatin1Char(','));
        }
        q.close();
        // Finishes the connection's default transaction after the read, so that a later call does
        // not go on inside the old one after a form has stored something.
        fx->wdb.connection().defaultTransaction().commit();
        return out.join(QLatin1Char(' '));
    }
    // Opens a recipient as a user would, by choosing the list row whose first column holds the id
    // and pressing the edit button. The last check makes sure that the form really took this
    // recipient and not a neighbouring row.
    void open(TFormKeiyakuEngine* f, int id)
    {
        const int r = f->GridList->findRow(0, QString::number(id));
        QVERIFY(r >= 0);
        drive::selectRow(f->GridList, r);
        QVERIFY(drive::click(f->BitBtnEdit));
        QCOMPARE(f->openRiyousyaId(), id);
    }
    // Fills a start entry on the current page and presses 登録.
    void startEntry(TFormKeiyakuEngine* f, int t, int p, const QString& kisai, int officeId, const QString& hours,
                    const QString& minutes, const QString& start, bool save = true)
    {
        // The reason is fixed at code 1 and the output choice at 0, which is why the rows stored
        // through this helper show 1 as their eighth field and 0 as their last.
        drive::chooseCode(ctl<TCodeCombo>(f, "Combo%1Riyuu_%2", t, p), 1);
        drive::enter(ctl<TSaNumEdit>(f, "Edit%1KisaiNo_%2", t, p), kisai);
        drive::chooseCode(ctl<TCodeCombo>(f, "Combo%1Jigyo_%2", t, p), officeId);
        drive::enter(ctl<TSaNumEdit>(f, "Sa%1Hour%2", t, p), hours);
        // A null string leaves the minute field out, for pages whose amount is a number of times.
        // An empty but non-null string is still typed in, so "3" with "" is stored as 180 minutes.
        if (!minutes.isNull()) drive::enter(ctl<TSaNumEdit>(f, "Sa%1Minute%2", t, p), minutes);
        drive::enter(ctl<TEraDateEdit>(f, "Edit%1Start_%2", t, p), start);
        drive::chooseCode(ctl<TCodeCombo>(f, "Combo%1Output_%2", t, p), 0);
        // This checks that the button could be pressed, not that the save went through. Several
        // tests expect a refusal here and look at the message afterwards.
        if (save) QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Save_%2", t, p)));
    }

private slots:
    // Runs once, before the first test. A pixel size keeps the text the same height whatever the
    // screen resolution, and a machine without the font keeps its default one.
    void initTestCase()
    {
        if (QFontDatabase::families().contains(QStringLiteral("IPAexGothic"))) {
            QFont font(QStringLiteral("IPAexGothic"));
            font.setPixelSize(12);
            QApplication::setFont(font);
        }
    }
    // Qt Test calls this before each test function and again for each data row, so ids such as
    // 9001 and 901 can be used anew and recorded messages do not carry over.
    void init() { fx = std::make_unique<Fixture>(); }
    void cleanup() { fx.reset(); }

    // Takes one page through the life of a contract: new, end, correct the start row, start the
    // next one, delete it. The steps depend on each other, since each expected string includes the
    // rows left by the steps before.
    void startEndAndANewContractOnOneSubService()
    {
        recipient(9001, 1, 1);
        office(901, 1, 1);
        QPointer<TFormRiyousyaKeiyaku_H1810> f = new TFormRiyousyaKeiyaku_H1810;
        f->show();
        QVERIFY(!f->PageService->isTabVisible(2));
        open(f, 9001);
        auto* hdr = f->findChild<QLabel*>(QStringLiteral("LabelRiyousyaName"));
        QCOMPARE(hdr->text(), QStringLiteral("山田太郎"));
        QCOMPARE(f->findChild<QLabel*>(QStringLiteral("LabelHouKubun"))->text(), QStringLiteral("身体障害者"));
        QCOMPARE(ctl<QLabel>(f, "Label%1Supply_%2", 1, 1)->text(), QStringLiteral("（支給量：10時間0分／月）"));
        QCOMPARE(buttons(f, 1, 1), QStringLiteral("011000"));     // browse, 契約追加
        QCOMPARE(buttons(f, 1, 2), QStringLiteral("000000"));     // no supply

        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1New_%2", 1, 1)));
        QCOMPARE(buttons(f, 1, 1), QStringLiteral("100010"));
        QVERIFY(!f->btnKeiyakuEnd->isEnabled());                  // no bulk end while entering
        // One hour and 30 minutes are stored as 1 * 60 + 30 = 90. The grid shows them as 1.30H,
        // which is hours and minutes and not a decimal fraction.
        startEntry(f, 1, 1, "1", 901, "1", "30", "2006.10.1");
        QCOMPARE(rows("RIYOUSYA_ID = 9001"), QStringLiteral("1,1,1,90,20061001,0,0,1,1,0"));
        QCOMPARE(column(f, 1, 1, 4), QStringList({"1.30H"}));
        // The era year is the western year less 1988, so 2006 becomes H18. The open end after ～
        // stands for the stored end day 0.
        QCOMPARE(column(f, 1, 1, 6), QStringList({"H18/10/01～"}));
        QCOMPARE(buttons(f, 1, 1), QStringLiteral("010100"));     // running: 契約終了
        QVERIFY(f->btnKeiyakuEnd->isEnabled());

        // End it: an ending row with the same number, listed first.
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Up_%2", 1, 1)));
        QCOMPARE(buttons(f, 1, 1), QStringLiteral("100010"));     // 削除 off while ending
        // The number is locked because the ending row takes it over from the running contract. The
        // stored rows below both carry number 1.
        QVERIFY(!ctl<TSaNumEdit>(f, "Edit%1KisaiNo_%2", 1, 1)->isEnabled());
        drive::chooseCode(ctl<TCodeCombo>(f, "Combo%1Riyuu_%2", 1, 1), 4);
        drive::enter(ctl<TEraDateEdit>(f, "Edit%1End_%2", 1, 1), "2007/02/30");   // a typo stays and is refused
        drive::enter(ctl<TSaNumEdit>(f, "Sa%1UsedHour%2", 1, 1), "1");
        drive::chooseCode(ctl<TCodeCombo>(f, "Combo%1Output_%2", 1, 1), 1);
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Save_%2", 1, 1)));
        QCOMPARE(fx->rec.last().text, QStringLiteral("不正な契約終了日が入力されました"));
        QCOMPARE(ctl<TEraDateEdit>(f, "Edit%1End_%2", 1, 1)->text(), QStringLiteral("2007/02/30"));
        // After the refusal just the day is typed again. The reason, the used hour and the output
        // choice must have survived, as the row stored next contains them.
        drive::enter(ctl<TEraDateEdit>(f, "Edit%1End_%2", 1, 1), "2007/3/31");
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Save_%2", 1, 1)));
        // Ending adds a second history row and leaves the first as it was, with end day 0. The new
        // row has amount 0, the start day carried over, the end day, 60 used minutes from the one
        // hour typed, reason 4, and output flag 1.
        QCOMPARE(rows("RIYOUSYA_ID = 9001"),
                 QStringLiteral("1,1,1,90,20061001,0,0,1,1,0 1,1,2,0,20061001,20070331,60,4,1,1"));
        QCOMPARE(column(f, 1, 1, 0), QStringList({"2", "1"}));
        QCOMPARE(buttons(f, 1, 1), QStringLiteral("011000"));

        // The start row of the ended contract is no running row.
        auto* grid = ctl<TMOStringGrid>(f, "GridList%1_%2", 1, 1);
        drive::selectRow(grid, 1);
        fx->rec.clear();
        QVERIFY(!drive::click(ctl<QPushButton>(f, "BitBtn%1Up_%2", 1, 1)));   // disabled anyway
        // Editing that start row keeps its number although its ending row carries it too.
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Edit_%2", 1, 1)));
        QCOMPARE(f->slot(1, 1).state, PageState::Edit);
        // The hour field still holds the 1 loaded from the row, so the new amount is 60 + 45 = 105
        // minutes.
        drive::enter(ctl<TSaNumEdit>(f, "Sa%1Minute%2", 1, 1), "45");
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Save_%2", 1, 1)));
        QCOMPARE(fx->rec.count(), 0);
        QCOMPARE(rows("RIYOUSYA_ID = 9001 AND HISTORY_NO = 1"), QStringLiteral("1,1,1,105,20061001,0,0,1,1,0"));

        // A new contract cannot take the ended one's number; another number is accepted.
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1New_%2", 1, 1)));
        startEntry(f, 1, 1, "1", 901, "2", "0", "2007/4/1");
        QCOMPARE(fx->rec.last().text, QStringLiteral("既に使用されている事業者記入番号が入力されました"));
        // focusWidget gives the child that last took the focus within the form, so this works even
        // if the window is not the active one.
        QCOMPARE(f->focusWidget(), ctl<TSaNumEdit>(f, "Edit%1KisaiNo_%2", 1, 1));
        drive::enter(ctl<TSaNumEdit>(f, "Edit%1KisaiNo_%2", 1, 1), "2");
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Save_%2", 1, 1)));
        QCOMPARE(column(f, 1, 1, 0), QStringList({"3", "2", "1"}));
        QCOMPARE(buttons(f, 1, 1), QStringLiteral("010100"));
        QCOMPARE(ctl<TSaNumEdit>(f, "Sa%1Latest%2", 1, 1)->text(), QStringLiteral("2"));
        // 契約終了 on a row that is no running contract is refused with a word.
        drive::selectRow(grid, 1);
        // Cleared so that the count below covers just the next press.
        fx->rec.clear();
        // The button is enabled here because the newest contract is running, unlike in the earlier
        // press. The refusal therefore has to come from the chosen row, and the page must stay in
        // the browse state.
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Up_%2", 1, 1)));
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(f->slot(1, 1).state, PageState::Browse);

        // Delete in the edit state.
        drive::selectRow(grid, 0);
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Edit_%2", 1, 1)));
        // The answer has to be queued before the click, because the question comes up and is
        // answered while the click is being handled.
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Delete_%2", 1, 1)));
        QCOMPARE(fx->rec.last().text, QStringLiteral("現在の契約情報を削除しますか？"));
        QCOMPARE(column(f, 1, 1, 0), QStringList({"2", "1"}));
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_KEIYAKU WHERE RIYOUSYA_ID = 9001")).toInt(), 2);
        fx->rec.setFallbackAnswer(MsgResult::No);
        Fixture::shot(f, QStringLiteral("keiyaku_h1810"));
        delete f.data();
    }

    // The certificate row decides home care from 2006-10-01: a contract beginning on 09-01
    // asks; いいえ keeps the entry and saves nothing, はい saves it; one beginning inside asks
    // nothing.
    void aContractBeforeTheDecisionPeriodAsks_data()
    {
        // An empty answer means that no question is expected, and an empty stored text means that
        // the table must hold no row for the recipient.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("before, no") << QStringLiteral("2006.9.1") << QStringLiteral("no") << QString();
        QTest::newRow("before, yes") << QStringLiteral("2006.9.1") << QStringLiteral("yes")
                                     << QStringLiteral("1,1,1,90,20060901,0,0,1,1,0");
        QTest::newRow("inside") << QStringLiteral("2006.10.2") << QString() << QStringLiteral("1,1,1,90,20061002,0,0,1,1,0");
    }
    void aContractBeforeTheDecisionPeriodAsks()
    {
        QFETCH(QString, start);
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        recipient(9001, 1, 1);
        office(901, 1, 1);
        QPointer<TFormRiyousyaKeiyaku_H1810> f = new TFormRiyousyaKeiyaku_H1810;
        f->show();
        open(f, 9001);
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1New_%2", 1, 1)));
        fx->rec.clear();
        // Set before the entry is made, since startEntry presses save itself. The case inside the
        // period also gets Yes here, but the comparison of the texts below fails if a question
        // appears at all.
        fx->rec.setFallbackAnswer(answer == QLatin1String("no") ? MsgResult::No : MsgResult::Yes);
        startEntry(f, 1, 1, "1", 901, "1", "30", start);
        // The limits in the text come from the period that recipient() writes. The refused day is
        // given as month and day in full-width digits, the period with its era year and padded
        // figures.
        const QString question = QStringLiteral("指定された日付（９月１日）は受給者証の支給決定期間（平成18年10月01日～平成19年09月30日）"
                                                "の範囲外です。登録を行いますか？");
        QCOMPARE(fx->rec.texts(), answer.isEmpty() ? QStringList{} : QStringList{question});
        QCOMPARE(rows("RIYOUSYA_ID = 9001"), stored);
        // No leaves the page in the New state with the entry still open, while a finished save
        // brings it back to Browse.
        QCOMPARE(f->slot(1, 1).state, answer == QLatin1String("no") ? PageState::New : PageState::Browse);
        fx->rec.setFallbackAnswer(MsgResult::No);
        delete f.data();
    }

    // Checks that two actions on one open form do not share their fate: a delete on one page is
    // final, and a refused save on another page neither undoes it nor loses what was typed.
    void aFailedSaveKeepsTheEntryAndADeletedRowStaysGone()
    {
        // The 300 minutes give the second page a supply. Without one its buttons are all off, as
        // the first test shows for the same page, and the delete below could not be started.
        recipient(9002, 1, 1, 1, 600, QStringLiteral(", KYOTAKU_KAJI_MINUTE"), QStringLiteral(", 300"));
        office(901, 1, 1);
        fx->exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID,"
                                " HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, HENKOU_RIYUU_ID, KISAI_NO,"
                                " YOBI_KUBUN, OUTPUT_FLAG, USED_SERVICE_SU) VALUES (9002, 1, 1, 2, 1, 901, 60, 20061001, 0, 1, 5, 0, 0, 0)"));
        fx->exec(QStringLiteral("CREATE EXCEPTION E_TEST_KEIYAKU 'refused by the test'"));
        // The trigger refuses a contract solely when its number is 99. The same entry with number
        // 7 therefore goes through later, which shows that the form can recover without being
        // filled in again.
        fx->exec(QStringLiteral("CREATE TRIGGER T_TEST_KEIYAKU FOR M_KEIYAKU BEFORE INSERT AS BEGIN"
                                " IF (NEW.KISAI_NO = 99) THEN EXCEPTION E_TEST_KEIYAKU; END"));
        QPointer<TFormRiyousyaKeiyaku_H1810> f = new TFormRiyousyaKeiyaku_H1810;
        open(f, 9002);
        // Delete the row of 家事援助中心 (its own action, committed).
        f->showPage(1, 2);
        QCOMPARE(f->currentPage(), 2);
        drive::selectRow(ctl<TMOStringGrid>(f, "GridList%1_%2", 1, 2), 0);
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Edit_%2", 1, 2)));
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Delete_%2", 1, 2)));
        // A save that the database refuses.
        f->showPage(1, 1);
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1New_%2", 1, 1)));
        startEntry(f, 1, 1, "99", 901, "3", "", "2006/10/1");
        // Compares just the beginning, so the check does not depend on what follows it in the
        // message.
        QVERIFY(fx->rec.last().text.startsWith(QStringLiteral("契約情報の登録に失敗しました。")));
        QCOMPARE(f->slot(1, 1).state, PageState::New);
        QCOMPARE(ctl<TSaNumEdit>(f, "Edit%1KisaiNo_%2", 1, 1)->text(), QStringLiteral("99"));
        QCOMPARE(ctl<TSaNumEdit>(f, "Sa%1Hour%2", 1, 1)->text(), QStringLiteral("3"));
        // Zero proves two things at once: the refused insert left nothing behind, and undoing it
        // did not bring back the row deleted before.
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_KEIYAKU WHERE RIYOUSYA_ID = 9002")).toInt(), 0);
        // Corrected, it saves.
        drive::enter(ctl<TSaNumEdit>(f, "Edit%1KisaiNo_%2", 1, 1), "7");
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Save_%2", 1, 1)));
        QCOMPARE(rows("RIYOUSYA_ID = 9002"), QStringLiteral("1,1,1,180,20061001,0,0,1,7,0"));
        delete f.data();
    }

    void historySwitchAndDoubleClickAskBeforeLeavingAnEntry()
    {
        recipient(9003, 1, 0);
        // The two history rows differ in their supply, 600 minutes in the first and 900 in the
        // second. The supply label can thus tell later which of them the form has loaded.
        recipient(9003, 2, 1, 1, 900);
        office(901, 1, 1);
        fx->exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID,"
                                " HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, HENKOU_RIYUU_ID, KISAI_NO,"
                                " YOBI_KUBUN, OUTPUT_FLAG, USED_SERVICE_SU) VALUES (9003, 2, 1, 1, 1, 901, 60, 20061001, 0, 1, 5, 1, 1, 0)"));
        QPointer<TFormRiyousyaKeiyaku_H1810> f = new TFormRiyousyaKeiyaku_H1810;
        open(f, 9003);
        QCOMPARE(f->openHistoryNo(), 2);
        QCOMPARE(f->ComboBoxHistoryNO->codeOr(-1), 2);
        // The contract was inserted with YOBI_KUBUN 1 and OUTPUT_FLAG 1 so that these two columns
        // have something to show.
        QCOMPARE(column(f, 1, 1, 2), QStringList({"*"}));
        QCOMPARE(column(f, 1, 1, 3), QStringList({"提出済み"}));
        // A double click while a new entry is typed asks; Cancel keeps the entry.
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Up_%2", 1, 1)));
        drive::enter(ctl<TEraDateEdit>(f, "Edit%1End_%2", 1, 1), "2007/1/31");
        fx->rec.answer(MsgResult::Cancel);
        drive::doubleClickRow(ctl<TMOStringGrid>(f, "GridList%1_%2", 1, 1), 0);
        QCOMPARE(fx->rec.last().text, QStringLiteral("登録内容を変更しています。登録しますか？"));
        QCOMPARE(f->slot(1, 1).state, PageState::End);
        QCOMPARE(ctl<TEraDateEdit>(f, "Edit%1End_%2", 1, 1)->text(), QStringLiteral("H19/01/31"));
        // No: the row is loaded for editing instead.
        fx->rec.answer(MsgResult::No);
        drive::doubleClickRow(ctl<TMOStringGrid>(f, "GridList%1_%2", 1, 1), 0);
        QCOMPARE(f->slot(1, 1).state, PageState::Edit);
        QCOMPARE(ctl<TSaNumEdit>(f, "Edit%1KisaiNo_%2", 1, 1)->text(), QStringLiteral("5"));
        // The history switch: Cancel stays, Yes with a failing check stays, No switches.
        drive::type(ctl<TSaNumEdit>(f, "Edit%1KisaiNo_%2", 1, 1), "0");
        const int older = f->ComboBoxHistoryNO->indexOfCode(1);
        fx->rec.answer(MsgResult::Cancel);
        // The index is moved first and the handler then called by hand. After Cancel the form must
        // also set the combo back to history 2, or it would show a history other than the one that
        // is open.
        f->ComboBoxHistoryNO->setCurrentIndex(older);
        f->ComboBoxHistoryNOClick(older);
        QCOMPARE(f->openHistoryNo(), 2);
        QCOMPARE(f->ComboBoxHistoryNO->codeOr(-1), 2);
        fx->rec.answer(MsgResult::Yes);
        // The combo stands on history 2 again, so the wanted row reaches the handler through its
        // argument alone. Yes tries to save first, and the number 0 typed above makes that check
        // fail, so the switch does not happen.
        f->ComboBoxHistoryNOClick(older);
        QCOMPARE(fx->rec.last().text, QStringLiteral("不正な事業者記入番号が入力されました"));
        QCOMPARE(f->openHistoryNo(), 2);
        fx->rec.answer(MsgResult::No);
        f->ComboBoxHistoryNOClick(older);
        QCOMPARE(f->openHistoryNo(), 1);
        QCOMPARE(column(f, 1, 1, 0), QStringList());
        // 10 hours are the 600 minutes of history 1; history 2 would show 15.
        QCOMPARE(ctl<QLabel>(f, "Label%1Supply_%2", 1, 1)->text(), QStringLiteral("（支給量：10時間0分／月）"));
        // The contract is still as inserted, so neither the abandoned ending nor the abandoned
        // edit reached the table.
        QCOMPARE(rows("RIYOUSYA_ID = 9003"), QStringLiteral("1,1,1,60,20061001,0,0,1,5,1"));
        delete f.data();
    }

    // The older forms lay out their tabs and pages differently but store into the same kind and
    // sub numbers. The test saves on one form and then reads the same rows on another, to show
    // that the page a contract appears on follows from the stored pair.
    void olderFormsStoreTheirOwnPairsAndNumbers()
    {
        recipient(9004, 1, 1, 1, 600, QStringLiteral(", KYOTAKU_IDO_MINUTE, DAY_NYUYOKU_KAISUU"), QStringLiteral(", 120, 8"));
        // The certificate decides home care from the month the contracts begin.
        fx->exec(QStringLiteral("UPDATE M_RIYOUSYA SET KYOTAKU_SUPPLY_START_DATE = 20060401 WHERE RIYOUSYA_ID = 9004"));
        office(901, 1, 1);
        office(902, 2, 2);   // day service of category 1 in the older numbering
        QPointer<TFormRiyousyaKeiyaku_H1804> f = new TFormRiyousyaKeiyaku_H1804;
        QCOMPARE(f->PageService->count(), 5);
        open(f, 9004);
        QCOMPARE(f->findChild<QLabel*>(QStringLiteral("LabelHouKubun"))->text(), QStringLiteral("身体障害"));
        // 外出介護 / 外出介護 is stored as home care 3.
        f->showPage(2, 1);
        QCOMPARE(buttons(f, 2, 1), QStringLiteral("011000"));
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1New_%2", 2, 1)));
        startEntry(f, 2, 1, "1", 901, "0", "30", "2006/4/1");
        QCOMPARE(rows("RIYOUSYA_ID = 9004"), QStringLiteral("1,3,1,30,20060401,0,0,1,1,0"));
        // デイサービス / 入浴加算 stores the number entered as kind 2, sub 4.
        f->showPage(3, 4);
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1New_%2", 3, 4)));
        // The page counts times and gets no minutes. An amount of 0 is treated as not entered, so
        // this first save is refused.
        startEntry(f, 3, 4, "1", 902, "0", QString(), "2006/4/1");
        QCOMPARE(fx->rec.last().text, QStringLiteral("契約支給量が入力されていません"));
        drive::enter(ctl<TSaNumEdit>(f, "Sa%1Hour%2", 3, 4), "7");
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Save_%2", 3, 4)));
        // The 7 is stored as typed. An hour page would have made 7 * 60 = 420 of it.
        QCOMPARE(rows("RIYOUSYA_ID = 9004 AND JIGYO_SERVICE_NAIYOU_ID = 2"), QStringLiteral("2,4,1,7,20060401,0,0,1,1,0"));
        QCOMPARE(column(f, 3, 4, 4), QStringList({"7回"}));
        // Office 902 comes first although 901 has the lower id, as 901 was stored with service 1.
        QCOMPARE(ctl<TCodeCombo>(f, "Combo%1Jigyo_%2", 3, 4)->itemText(0), QStringLiteral(" 事業所902"));
        fx->rec.setFallbackAnswer(MsgResult::No);
        Fixture::shot(f, QStringLiteral("keiyaku_h1804"));
        delete f.data();

        // The first form shows the outing contract as 居宅介護 / 移動介護 and the 2006-04 form
        // shows it again on its outing page.
        QPointer<TFormRiyousyaKeiyaku> first = new TFormRiyousyaKeiyaku;
        open(first, 9004);
        QCOMPARE(column(first, 1, 3, 4), QStringList({"0.30H"}));
        QCOMPARE(column(first, 2, 4, 4), QStringList({"7回"}));
        first->showPage(1, 3);
        Fixture::shot(first, QStringLiteral("keiyaku_first"));
        delete first.data();
        // The pointer can be used again because the first form was deleted above.
        f = new TFormRiyousyaKeiyaku_H1804;
        open(f, 9004);
        QCOMPARE(column(f, 2, 1, 4), QStringList({"0.30H"}));
        // The outing contract must not show up a second time on the home care page, where the
        // first form listed it.
        QCOMPARE(column(f, 1, 3, 4), QStringList());
        drive::selectRow(ctl<TMOStringGrid>(f, "GridList%1_%2", 3, 4), 0);
        f->showPage(3, 4);
        QVERIFY(drive::click(ctl<QPushButton>(f, "BitBtn%1Edit_%2", 3, 4)));
        QCOMPARE(ctl<TSaNumEdit>(f, "Sa%1Hour%2", 3, 4)->text(), QStringLiteral("7"));
        delete f.data();
    }

    void aRecipientGoneSinceTheListIsReportedAndNotOpened()
    {
        recipient(9005, 1, 1, 4);
        recipient(9006, 1, 1, 1);
        QPointer<TFormRiyousyaKeiyaku> first = new TFormRiyousyaKeiyaku;
        // Category 4 has no mark in the older list.
        drive::selectRow(first->GridList, first->GridList->findRow(0, QStringLiteral("9005")));
        QVERIFY(drive::click(first->BitBtnEdit));
        QCOMPARE(fx->rec.last().text, QStringLiteral("法区分未設定エラー"));
        // -1 stands for no open recipient.
        QCOMPARE(first->openRiyousyaId(), -1);
        // Deleted behind the form's back: the list was filled when the form was made and still
        // shows 9006, so the press below meets a recipient that no longer exists.
        fx->exec(QStringLiteral("DELETE FROM M_RIYOUSYA WHERE RIYOUSYA_ID = 9006"));
        drive::selectRow(first->GridList, first->GridList->findRow(0, QStringLiteral("9006")));
        QVERIFY(drive::click(first->BitBtnEdit));
        QCOMPARE(first->openRiyousyaId(), -1);
        QVERIFY(first->BitBtnEdit->isEnabled());
        QVERIFY(!first->PanelKeiyakuInfo->isEnabled());
        // The form has also refreshed its list, so the vanished recipient cannot be chosen again.
        QCOMPARE(first->GridList->findRow(0, QStringLiteral("9006")), -1);
        delete first.data();
    }

    void menuOpensTheRevisionOfTheProvisionMonth()
    {
        // The openers have to be registered before the menu button is pressed, as the menu opens
        // the forms through them.
        RegisterKeiyakuOpeners();
        TFormMenu menu;
        menu.show();
        // 200603 and 200604 lie on either side of the first change of form, and 200610 leads to
        // the third.
        const struct { int month; const char* cls; } cases[] = {
            {200603, "TFormRiyousyaKeiyaku"}, {200604, "TFormRiyousyaKeiyaku_H1804"}, {200610, "TFormRiyousyaKeiyaku_H1810"}};
        for (const auto& c : cases) {
            ServiceYMonth = c.month;
            menu.pageButton(QStringLiteral("BitBtnKyotakuKeiyaku"))->click();
            QCOMPARE(menu.lastOpened(), QString::fromLatin1(c.cls));
            QVERIFY(!menu.PanelSheet->isVisible());
        }
        QVERIFY(FormRiyousyaKeiyaku && FormRiyousyaKeiyaku_H1804 && FormRiyousyaKeiyaku_H1810);
        // Kept to tell whether the second press brings back the same object. A new form would
        // change the global pointer and raise the number of sub windows above three.
        TFormRiyousyaKeiyaku_H1810* opened = FormRiyousyaKeiyaku_H1810;
        menu.pageButton(QStringLiteral("BitBtnKyotakuKeiyaku"))->click();   // shown again, not a second one
        QCOMPARE(FormRiyousyaKeiyaku_H1810, opened);
        QCOMPARE(menu.MdiArea->subWindowList().size(), 3);
        // The forms are deleted while the menu is still alive. The global pointer has to be null
        // afterwards, since the next test would otherwise find a pointer to a dead form.
        delete FormRiyousyaKeiyaku;
        delete FormRiyousyaKeiyaku_H1804;
        delete FormRiyousyaKeiyaku_H1810;
        QVERIFY(!FormRiyousyaKeiyaku_H1810);
        ServiceYMonth = 0;
    }

    void bulkEndDaysAsTyped()
    {
        TFormRiyousyaKeiyaku_AllEnd d(nullptr);
        d.show();
        // A start day that does not read stays, keeps the focus and fills nothing.
        drive::enter(d.EditStartDate, QStringLiteral("2006/13/1"));
        // Lets waiting events run before the check, so that a late rewrite of the day or a late
        // filling of the end day would be noticed.
        QCoreApplication::processEvents();
        QCOMPARE(d.EditStartDate->text(), QStringLiteral("2006/13/1"));
        QVERIFY(d.EditEndDate->text().isEmpty());
        fx->rec.answer(MsgResult::Yes);
        QVERIFY(drive::click(d.btnRun));
        // Month 13 cannot be read, so the run treats the start day as missing even though the edit
        // holds text.
        QCOMPARE(fx->rec.last().text, QStringLiteral("契約開始日を入力してください。"));
        // A day fills an empty end edit; one that holds text keeps it.
        drive::enter(d.EditStartDate, QStringLiteral("2006.9.30"));
        QCOMPARE(d.EditStartDate->text(), QStringLiteral("H18/09/30"));
        QCOMPARE(d.EditEndDate->text(), QStringLiteral("H18/09/30"));
        drive::enter(d.EditEndDate, QStringLiteral("2006/6/30"));
        drive::enter(d.EditStartDate, QStringLiteral("2006/9/1"));
        // The end day stays although the new start day lies after it; the edit is filled from the
        // start day just while it is empty.
        QCOMPARE(d.EditEndDate->text(), QStringLiteral("H18/06/30"));
        // No running contract: said so, the dialog stays.
        fx->rec.answer(MsgResult::Yes);
        QVERIFY(drive::click(d.btnRun));
        QCOMPARE(fx->rec.last().text, QStringLiteral("終了させる契約は見つかりませんでした。"));
        QVERIFY(!d.ran());
    }

    void bulkEndEndsTheNewestRunningRowsOrNothing()
    {
        recipient(9010, 1, 0);
        recipient(9010, 2, 1);
        office(901, 1, 1);
        // The arguments come in the order reason, end day, while the SQL takes the end day as %5
        // and the reason as %6. The chain of arg calls below swaps them back.
        auto k = [&](int rh, int sub, int hno, int start, int reason, int end, int out) {
            fx->exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID,"
                                    " KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE,"
                                    " HENKOU_RIYUU_ID, KISAI_NO, YOBI_KUBUN, OUTPUT_FLAG, USED_SERVICE_SU) VALUES (9010, %1, 1, %2, %3, 901,"
                                    " 60, %4, %5, %6, 1, 0, %7, 0)")
                         .arg(rh).arg(sub).arg(hno).arg(start).arg(end).arg(reason).arg(out));
        };
        k(2, 1, 1, 20060401, 1, 0, 0);          // running, not reported: ended
        k(2, 2, 1, 20060401, 1, 0, 1);          // ended by an added row: stays
        k(2, 2, 2, 20060401, 2, 20060731, 0);
        k(2, 3, 1, 20060930, 3, 0, 1);          // starts on the day, reported: ended
        k(2, 4, 1, 20061001, 1, 0, 0);          // starts after the day: stays
        k(1, 1, 1, 20050401, 1, 0, 0);          // older history row: ended
        // Taken before the form opens, so that the refused and failed runs can be compared with
        // the table as a whole.
        const QString untouched = rows("RIYOUSYA_ID = 9010");

        QPointer<TFormRiyousyaKeiyaku_H1810> f = new TFormRiyousyaKeiyaku_H1810;
        open(f, 9010);
        QCOMPARE(buttons(f, 1, 1), QStringLiteral("010100"));
        // The click does not return until the dialog closes, so the work on the dialog is queued
        // first and runs from the dialog's own event loop. After a refused or failed run the
        // dialog stays open and must be closed here, or the test would hang. A successful run
        // closes it by itself, hence closeAfter false for that case.
        auto drive_dialog = [&](const QString& start, const QString& end, bool closeAfter) {
            QTimer::singleShot(0, [=] {
                TFormRiyousyaKeiyaku_AllEnd* d = FormRiyousyaKeiyaku_AllEnd;
                QVERIFY(d);
                drive::enter(d->EditStartDate, start);
                if (!end.isNull()) drive::enter(d->EditEndDate, end);
                Fixture::shot(d, QStringLiteral("keiyaku_allend"));
                drive::click(d->btnRun);
                if (closeAfter && FormRiyousyaKeiyaku_AllEnd) d->btnCloseClick();
            });
            QVERIFY(drive::click(f->btnKeiyakuEnd));
        };
        // A chosen contract that starts after the end day refuses the whole run.
        fx->rec.answer(MsgResult::Yes);
        // Three contracts run and start by 2006-09-30: those starting on 2005-04-01, 2006-04-01
        // and 2006-09-30. Just the last starts after the end day 2006-06-30, which gives the one
        // in the message.
        drive_dialog(QStringLiteral("2006/9/30"), QStringLiteral("2006/6/30"), true);
        QCOMPARE(fx->rec.last().text,
                 QStringLiteral("契約終了日より後に開始する契約が1件あります。\n契約終了日を確認してください。"));
        QCOMPARE(rows("RIYOUSYA_ID = 9010"), untouched);
        // A failure midway leaves every row as it was.
        fx->exec(QStringLiteral("CREATE EXCEPTION E_TEST_BULK 'refused by the test'"));
        // Refuses the update of sub service 3 but not those of sub service 1. If rows ended
        // earlier in the same run were not rolled back, the comparison below would show it.
        fx->exec(QStringLiteral("CREATE TRIGGER T_TEST_BULK FOR M_KEIYAKU BEFORE UPDATE AS BEGIN"
                                " IF (NEW.KEIYAKU_SERVICE_ID = 3) THEN EXCEPTION E_TEST_BULK; END"));
        fx->rec.answer(MsgResult::Yes);
        drive_dialog(QStringLiteral("2006/9/30"), QString(), true);   // the end day follows the start day
        QVERIFY(fx->rec.last().text.startsWith(QStringLiteral("契約の一括終了に失敗しました。")));
        QCOMPARE(rows("RIYOUSYA_ID = 9010"), untouched);
        // Must go before the real run, which has to update the same row of sub service 3.
        fx->exec(QStringLiteral("DROP TRIGGER T_TEST_BULK"));
        // The run.
        fx->rec.answer(MsgResult::Yes);
        drive_dialog(QStringLiteral("2006/9/30"), QStringLiteral("2006/9/30"), false);
        QCOMPARE(fx->rec.last().text, QStringLiteral("契約を終了させました。新規に契約を作成してください。"));
        // Unlike an ending on the form, the bulk end changes the running rows in place: the end
        // day, reason 4 and output flag 1 are written, the amount stays 60 and no row is added.
        // The contract of the older history row comes first because of the sort order in rows().
        QCOMPARE(rows("RIYOUSYA_ID = 9010"),
                 QStringLiteral("1,1,1,60,20050401,20060930,0,4,1,1 "
                                "1,1,1,60,20060401,20060930,0,4,1,1 "
                                "1,2,1,60,20060401,0,0,1,1,1 1,2,2,60,20060401,20060731,0,2,1,0 "
                                "1,3,1,60,20060930,20060930,0,4,1,1 "
                                "1,4,1,60,20061001,0,0,1,1,0"));
        // The open recipient shows the ended row at once.
        QCOMPARE(column(f, 1, 1, 6), QStringList({"H18/04/01～H18/09/30"}));
        // With its contract ended, the page offers a new one instead of an ending, without the
        // recipient being opened again.
        QCOMPARE(buttons(f, 1, 1), QStringLiteral("011000"));
        delete f.data();
    }
};

// Supplies the main function and the application object that widgets need. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestKeiyakuForms)
#include "tst_keiyaku_forms.moc"
