// The program's close from the menu, driven offscreen on a working database with the menu at
// 1366x768: every form the menu opened is closed through its own close first, newest first
// and in front, and the close stops at the first that stays open; the exit question comes
// only once no form is left.
// With NB_SHOT_DIR set, the menu is saved there as a PNG after a close that stopped.

#include "Form_Mas_Jigyosya_202404.h"
#include "Form_Menu.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H2404.h"
#include "ShellGlobals.h"
#include "UnitShare.h"

#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "tests/main/records/RecordsFixture.h"
#include "tests/main/units/records/JissekiRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using nb::win::MsgResult;
Q_DECLARE_METATYPE(MsgResult)
namespace drive = nb::test::drive;

namespace {

constexpr int kMonth = 202305;
constexpr int kOffice = recordstest::kOffice;
constexpr int kRiyousya = recordstest::kRiyousya;
const QString kExitQuestion = QStringLiteral("アプリケーションを終了します．．．\n\rよろしいですか？");
const QString kOfficeQuestion = QStringLiteral("登録内容を変更しています。登録しますか？");

// The frame window of a child form, or nullptr.
QMdiSubWindow* frameOf(QWidget* form)
{
    for (QMdiSubWindow* sub : MainMenu()->MdiArea->subWindowList())
        if (sub->widget() == form)
            return sub;
    return nullptr;
}

// Minimises the frame window of a child form: the form is hidden then, only the window's
// title bar is left in the frame.
bool minimise(QWidget* form)
{
    QMdiSubWindow* sub = frameOf(form);
    if (!sub)
        return false;
    sub->showMinimized();
    drive::settle();
    return sub->isMinimized() && !form->isVisible();
}

// Whether a child form is shown in front, its frame window not minimised.
bool inFront(QWidget* form)
{
    QMdiSubWindow* sub = frameOf(form);
    return sub && form->isVisible() && !sub->isMinimized() && MainMenu()->MdiArea->activeSubWindow() == sub;
}

// The form of the frame window in front, or nullptr.
QWidget* frontChild()
{
    QMdiSubWindow* sub = MainMenu()->MdiArea->activeSubWindow();
    return sub && sub->isVisible() ? sub->widget() : nullptr;
}

void shotOfMenu(const QString& name)
{
    const QByteArray dir = qgetenv("NB_SHOT_DIR");
    if (dir.isEmpty())
        return;
    drive::settle();
    QTest::qWait(100);
    drive::grabPng(FormMenu, QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

} // namespace

class TestMenuClose : public QObject {
    Q_OBJECT
    std::unique_ptr<recordstest::Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;

    // The record list through the menu, the recipient chosen, the home-care form opened
    // (or the mobility form).
    TFormServiceJisseki_H2404* openRecordForm(bool mobility = false)
    {
        MainMenu()->MainButtonJisseki->click();
        drive::click(MainMenu()->pageButton(QStringLiteral("BitBtnService")));
        TFormServiceJissekiList* list = FormServiceJissekiList;
        if (!list || !list->isVisible())
            return nullptr;
        const int row = list->GridList->findRow(0, QString::number(kRiyousya));
        if (row < 0)
            return nullptr;
        drive::selectRow(list->GridList, row);
        drive::click(list->BitBtnEdit);
        drive::click(mobility ? list->BitBtnGaisyutu : list->BitBtnKyotaku);
        return FormServiceJisseki_H2404;
    }

private slots:
    void init()
    {
        recordstest::endModalWaits();
        fx = std::make_unique<recordstest::Fixture>();
        rows = std::make_unique<jissekirows::Rows>(jissekirows::Rows{fx->wdb});
        RegisterRecordForms();
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000);
        rows->office(4, QStringLiteral("1310000004"), QStringLiteral("他事業所"), 1000);
        rows->sichoson(131016, QStringLiteral("千代田区"));
        rows->riyousya(kRiyousya, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 1, 20110401, 20261231, 20110401,
                       20261231, 9300, 0, 4600);
        rows->keiyaku(kRiyousya, 1, 1, 1, kOffice, 600, 20110401);
        fx->code(kMonth, 1, 2, 111120, 400);
        ServiceYMonth = kMonth;
        FormMenu = new TFormMenu;
        MainMenu()->setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        MainMenu()->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormMenu));
    }
    void cleanup()
    {
        fx->rec.setFallbackAnswer(MsgResult::No);
        delete FormMenu;
        FormMenu = nullptr;
        drive::settle();
        rows.reset();
        fx.reset();
    }

    // The month of a managed recipient stored with result 2 and the co-payment of one visit,
    // then a second visit: the record form refuses to close until the amount is the month's.
    // The menu's close stops at it, with the form in front and nothing written; once the
    // amount is right the form closes, its list (shown again by it) closes, and the exit
    // question comes.
    void closeStopsAtARefusingRecordForm()
    {
        fx->wdb.exec(QStringLiteral("UPDATE M_RIYOUSYA SET RIYOUSYA_FUTAN_JIGYOUSYO = 4"));
        rows->line(1, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 1276);
        rows->line(2, kOffice, 1, kRiyousya, 20230515, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 631);
        fx->wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                    "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, SERVICE_TOTAL_YEN, JOGEN_KANRI_KEKKA, "
                                    "JOGEN_KANRI_GAKU) VALUES (3, 1, 9, 1, 202305, 1276, 2, 1276)"));
        const QString row = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 AND SERVICE_YMONTH = 202305");
        QPointer<TFormServiceJisseki_H2404> f = openRecordForm();
        QVERIFY(f);
        QPointer<TFormServiceJissekiList> list = FormServiceJissekiList;
        QVERIFY(list && !list->isVisible());
        const QString refusal =
            QStringLiteral("上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（1,907円）と同じにしてください。");

        for (int attempt = 0; attempt < 2; ++attempt) {
            fx->rec.clear();
            fx->rec.setFallbackAnswer(MsgResult::Yes);
            QVERIFY(!MainMenu()->close());
            drive::settle();
            QVERIFY(MainMenu()->isVisible());
            QCOMPARE(fx->rec.texts(), QStringList{refusal});
            QVERIFY(f && f->isVisible());
            QCOMPARE(frontChild(), f.data());
            QVERIFY(!MainMenu()->PanelSheet->isVisible());
            QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
            QVERIFY(fx->scalar(QStringLiteral("SELECT SIENHI_SEIKYU_YEN") + row).isNull());
            QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toInt(), 1276);
        }
        shotOfMenu(QStringLiteral("menu_close_stopped_at_record_form"));

        // Put right, the close goes on: the form, then its list, then the question (No: the
        // program goes on with the sheet).
        drive::enter(f->SaNumJogenKekka, QStringLiteral("1907"));
        fx->rec.clear();
        fx->rec.answer(MsgResult::No);
        QVERIFY(!MainMenu()->close());
        drive::settle();
        QCOMPARE(fx->rec.texts(), QStringList{kExitQuestion});
        QVERIFY(!f);
        QVERIFY(!list);
        QVERIFY(MainMenu()->isVisible());
        QVERIFY(MainMenu()->PanelSheet->isVisible());
        QTRY_VERIFY(MainMenu()->MdiArea->subWindowList().isEmpty());
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SIENHI_SEIKYU_YEN") + row).toInt(), 17163);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU") + row).toInt(), 1907);
    }

    // A new office typed into the office master and not registered, answered in turn.
    void closeAsksAnUnsavedOffice_data()
    {
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<bool>("valid");      // the entry passes the master's checks
        QTest::addColumn<bool>("goesOn");     // the master closes and the exit question comes
        QTest::addColumn<int>("offices");     // offices named ノベルサ介護 stored after
        QTest::newRow("Cancel: stays, in front") << MsgResult::Cancel << true << false << 0;
        QTest::newRow("No: discarded, closed") << MsgResult::No << true << true << 0;
        QTest::newRow("Yes: saved first, closed") << MsgResult::Yes << true << true << 1;
        QTest::newRow("Yes, the save refused: stays") << MsgResult::Yes << false << false << 0;
    }
    void closeAsksAnUnsavedOffice()
    {
        QFETCH(MsgResult, answer);
        QFETCH(bool, valid);
        QFETCH(bool, goesOn);
        QFETCH(int, offices);
        MainMenu()->MainButtonMaster->click();
        drive::click(MainMenu()->pageButton(QStringLiteral("BitBtnJigyosyo")));
        QPointer<TFormMasJigyosya_202404> m = FormMasJigyosya_202404;
        QVERIFY(m && m->isVisible());
        QVERIFY(drive::click(m->BitBtnNew));
        QVERIFY(drive::chooseCode(m->ComboSichosonKubun, 131016));
        drive::enter(m->EditJigyosyaNo1, QStringLiteral("1310000001"));
        drive::enter(m->JigyosyaName, QStringLiteral("ノベルサ介護"));
        if (valid) {
            QVERIFY(drive::chooseCode(m->ComboSienKubun, 1));
            QVERIFY(drive::chooseCode(m->ComboServiceNaiyo, 1));
            QVERIFY(drive::chooseCode(m->ComboTiikiKubun, 3));
            drive::tick(m->rbJiJigyosyo, true);
            for (auto& [col, e] : m->RateEdits)
                drive::enter(e, QStringLiteral("10.05"));
        }
        fx->rec.clear();
        fx->rec.answer(answer);
        fx->rec.setFallbackAnswer(MsgResult::No);  // the exit question, and any check's OK
        QVERIFY(!MainMenu()->close());
        drive::settle();
        const QStringList texts = fx->rec.texts();
        QVERIFY2(!texts.isEmpty() && texts.first() == kOfficeQuestion, qPrintable(texts.join(QLatin1Char('/'))));
        QCOMPARE(texts.last() == kExitQuestion, goesOn);
        QCOMPARE(texts.count(kExitQuestion), goesOn ? 1 : 0);
        QVERIFY(MainMenu()->isVisible());
        if (goesOn) {
            QVERIFY(!m || !m->isVisible());
            QVERIFY(MainMenu()->PanelSheet->isVisible());
        } else {
            QVERIFY(m && m->isVisible());
            QCOMPARE(frontChild(), m.data());
            QVERIFY(!MainMenu()->PanelSheet->isVisible());
            QCOMPARE(m->JigyosyaName->text(), QStringLiteral("ノベルサ介護"));  // the entry as typed
        }
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM M_JIGYOSYA WHERE JIGYOSYA_NAME = 'ノベルサ介護'")).toInt(),
                 offices);
    }

    // An office edited in the office master, its frame window minimised: the close brings
    // the master back to the front for its question before the exit question comes.
    void closeAsksAMinimisedOffice_data()
    {
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("Cancel: stays, in front") << MsgResult::Cancel << false;
        QTest::newRow("No: discarded, closed") << MsgResult::No << true;
    }
    void closeAsksAMinimisedOffice()
    {
        QFETCH(MsgResult, answer);
        QFETCH(bool, goesOn);
        MainMenu()->MainButtonMaster->click();
        drive::click(MainMenu()->pageButton(QStringLiteral("BitBtnJigyosyo")));
        QPointer<TFormMasJigyosya_202404> m = FormMasJigyosya_202404;
        QVERIFY(m && m->isVisible());
        drive::selectRow(m->GridList, 0);
        QVERIFY(drive::click(m->BitBtnEdit));
        const QString stored = m->JigyosyaName->text();
        drive::enter(m->JigyosyaName, QStringLiteral("ノベルサ介護"));
        QVERIFY(minimise(m));
        fx->rec.clear();
        fx->rec.answer(answer);
        fx->rec.answer(MsgResult::No);  // the exit question: the program goes on
        QVERIFY(!MainMenu()->close());
        drive::settle();
        const QStringList texts = fx->rec.texts();
        const QStringList asked = goesOn ? QStringList{kOfficeQuestion, kExitQuestion} : QStringList{kOfficeQuestion};
        QCOMPARE(texts, asked);
        if (goesOn) {
            QVERIFY(!m || !m->isVisible());
            QVERIFY(MainMenu()->PanelSheet->isVisible());
        } else {
            QVERIFY(inFront(m));
            QVERIFY(!MainMenu()->PanelSheet->isVisible());
            QCOMPARE(m->JigyosyaName->text(), QStringLiteral("ノベルサ介護"));
        }
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JIGYOSYA_NAME FROM M_JIGYOSYA WHERE JIGYOSYA_ID = 3")).toString(), stored);
    }

    // A mobility month of 5,000 yen with 6000 typed after management (refused on leaving the
    // box), its record form minimised: the close brings it back to the front, where its own
    // close refuses, with the box focused and nothing stored; put right, the close goes on.
    void closeStopsAtAMinimisedRecordForm()
    {
        rows->office(5, QStringLiteral("1310000005"), QStringLiteral("さくら移動"), 1000, 0, 0, 2);
        rows->keiyaku(kRiyousya, 1, 2, 1, 5, 600, 20110401);
        rows->line(1, 5, 2, kRiyousya, 20230505, 1, QStringLiteral(" 9:00"), QStringLiteral("14:00"), 1, 121111, 500, 0, 10);
        const QString row = QStringLiteral(" FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 5 AND SERVICE_YMONTH = 202305");
        QPointer<TFormServiceJisseki_H2404> f = openRecordForm(true);
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("5,000"));
        const QString refusal = QStringLiteral("上限管理後調整額は総費用（5,000円）以下の金額を入力してください。");
        fx->rec.clear();
        drive::type(f->SaNumJogenKekka, QStringLiteral("6000"));
        emit f->SaNumJogenKekka->editingFinished();
        drive::settle();
        QCOMPARE(fx->rec.texts(), QStringList{refusal});
        QVERIFY(minimise(f));

        fx->rec.clear();
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        QVERIFY(!MainMenu()->close());
        drive::settle();
        QCOMPARE(fx->rec.texts(), QStringList{refusal});
        QVERIFY(inFront(f));
        QVERIFY(!MainMenu()->PanelSheet->isVisible());
        QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->SaNumJogenKekka));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*)") + row).toInt(), 0);
        shotOfMenu(QStringLiteral("menu_close_minimised_record_form"));

        drive::enter(f->SaNumJogenKekka, QStringLiteral("500"));
        QVERIFY(minimise(f));
        fx->rec.clear();
        fx->rec.answer(MsgResult::No);
        QVERIFY(!MainMenu()->close());
        drive::settle();
        QCOMPARE(fx->rec.texts(), QStringList{kExitQuestion});
        QVERIFY(!f);
        QVERIFY(MainMenu()->PanelSheet->isVisible());
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SIENHI_SEIKYU_YEN") + row).toInt(), 4500);
    }

    // The only form open, minimised, comes back to the front when the frame's empty area is
    // clicked or the menu is activated again; a form shown in front is left as it is.
    void minimisedOnlyFormComesBack()
    {
        MainMenu()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FormMenu));
        MainMenu()->MainButtonMaster->click();
        drive::click(MainMenu()->pageButton(QStringLiteral("BitBtnJigyosyo")));
        QPointer<TFormMasJigyosya_202404> m = FormMasJigyosya_202404;
        QVERIFY(m && m->isVisible());
        QMdiSubWindow* sub = frameOf(m);
        QVERIFY(sub);

        // A click on the frame away from the form and its title bar.
        QVERIFY(minimise(m));
        QVERIFY(!MainMenu()->PanelSheet->isVisible());
        const QPoint empty(MainMenu()->MdiArea->viewport()->width() - 20, 20);
        QVERIFY(!sub->geometry().contains(empty));
        QTest::mouseClick(MainMenu()->MdiArea->viewport(), Qt::LeftButton, {}, empty);
        drive::settle();
        QVERIFY(inFront(m));
        shotOfMenu(QStringLiteral("menu_minimised_form_back"));
        // Clicked again while shown, it stays where it is.
        const QRect placed = sub->geometry();
        QTest::mouseClick(MainMenu()->MdiArea->viewport(), Qt::LeftButton, {}, empty);
        drive::settle();
        QVERIFY(inFront(m));
        QCOMPARE(sub->geometry(), placed);

        // The menu activated again after another window was in front.
        QVERIFY(minimise(m));
        QWidget other;
        other.setGeometry(200, 200, 200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!m->isVisible());
        MainMenu()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FormMenu));
        QTRY_VERIFY(inFront(m));
    }

    // No to the exit question leaves the sheet on the page it showed, whether the close
    // first closed a form opened from that page or no form was open.
    void exitAnsweredNoKeepsThePage_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("button");  // the page button pressed first; "" none
        QTest::newRow("通常業務, the record list open") << "MainButtonJisseki" << "BitBtnService";
        QTest::newRow("マスタ管理, the office master open") << "MainButtonMaster" << "BitBtnJigyosyo";
        QTest::newRow("請求管理, nothing open") << "CuteButton2" << "";
    }
    void exitAnsweredNoKeepsThePage()
    {
        QFETCH(QString, side);
        QFETCH(QString, button);
        MainMenu()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FormMenu));
        auto* sideButton = MainMenu()->findChild<QPushButton*>(side);
        QVERIFY(sideButton);
        QTest::mouseClick(sideButton, Qt::LeftButton);
        QWidget* page = MainMenu()->PageControl1->currentWidget();
        QVERIFY(page != MainMenu()->TabSheetJukyusya);
        if (!button.isEmpty()) {
            QTest::mouseClick(MainMenu()->pageButton(button), Qt::LeftButton);
            drive::settle();
            QVERIFY(!MainMenu()->PanelSheet->isVisible());
        }
        // The question's box takes the activation while it is open and gives it back to the
        // menu when it goes, as a box on screen does.
        QWidget box;
        box.setGeometry(400, 300, 300, 120);
        fx->rec.onMessage([&box](const nb::win::MessageRequest& r) {
            if (r.text != kExitQuestion)
                return;
            box.show();
            box.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&box));
        });
        fx->rec.clear();
        fx->rec.setFallbackAnswer(MsgResult::No);
        QVERIFY(!MainMenu()->close());
        fx->rec.onMessage({});
        box.hide();
        MainMenu()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FormMenu));
        drive::settle();
        QCOMPARE(fx->rec.texts(), QStringList{kExitQuestion});
        QVERIFY(MainMenu()->PanelSheet->isVisible());
        QCOMPARE(MainMenu()->PageControl1->currentWidget(), page);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus && focus->isVisible() && MainMenu()->PanelSheet->isAncestorOf(focus),
                 focus ? qPrintable(focus->objectName()) : "no focus");
        shotOfMenu(QStringLiteral("menu_exit_no_keeps_page"));
    }

    // With no form open the close asks its question at once; Yes ends the program.
    void closeWithoutFormsEndsAfterItsQuestion()
    {
        fx->rec.clear();
        fx->rec.answer(MsgResult::Yes);
        QVERIFY(MainMenu()->close());
        drive::settle();
        QCOMPARE(fx->rec.texts(), QStringList{kExitQuestion});
        QVERIFY(!MainMenu()->isVisible());
        QVERIFY(!DM1->Connected());
    }
};

QTEST_MAIN(TestMenuClose)
#include "tst_menu_close.moc"
