// The care-worker activity form driven offscreen through its controls on a working database:
// the worker list (marks, hidden workers), opening a worker, activity rows edited in automatic
// mode (pay row rewritten with mode 0) and in manual mode (pay row untouched), a refused cell,
// a new manual row from the empty last row, a deleted row, the pay tab saved (insert, then
// update) and a failing save keeping the entry, "実績削除" keeping the activity rows, the
// computation for the selected worker through its confirmation, the recipient picker.
// NB_SCREENSHOT_DIR set: the activity tab, the pay tab and the two dialogs are saved there.
#include "DataModule1.h"
#include "Form_HelperJisseki.h"
#include "Form_HelperJissekiKeisan.h"
#include "Form_HelperRiyousyaList.h"
#include "PayReportsFixture.h"
#include "UnitShare.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace nb::test::drive;
using nb::win::MsgResult;

namespace {
constexpr int kMonth = 201905;
constexpr int R = TKatudouGrid::FirstRow;

// Types into a cell of the activity grid through its editor and leaves it with Tab.
void editCell(TKatudouGrid* g, int row, int column, const QString& text)
{
    g->setCurrentCell(row, column);
    QTableWidgetItem* it = g->item(row, column);
    QVERIFY(it);
    g->editItem(it);
    auto* e = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row, column)));
    QVERIFY(e);
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// Runs fn on the next modal dialog once it is shown.
void onModal(std::function<void(QWidget*)> fn)
{
    QTimer::singleShot(0, [fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (w) fn(w);
    });
}
} // namespace

class TestHelperJisseki : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;

    QVariant q(const QString& sql) { return wdb->scalar(sql); }
    TFormHelperJisseki* open()
    {
        auto* f = new TFormHelperJisseki(nullptr);
        f->resize(1360, 720);
        f->show();
        return f;
    }
    void openWorker(TFormHelperJisseki* f, int helperId)
    {
        const int row = f->GridList->findRow(0, QString::number(helperId));
        QVERIFY(row >= 0);
        selectRow(f->GridList, row);
        QVERIFY(click(f->btnEdit));
        QCOMPARE(f->CurrentHelperId(), helperId);
    }
    void shot(QWidget* w, const char* name)
    {
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            grabPng(w, dir + QLatin1Char('/') + QLatin1String(name));
    }

private slots:
    void init()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        pay_test::Fixture fx(wdb->connection());
        fx.fill();
        fx.helper(5, "非表示", "ﾋ");
        wdb->exec(QStringLiteral("UPDATE M_HELPER SET NON_DISPLAY = 1 WHERE HELPER_ID = 5"));
        wdb->exec(QStringLiteral("UPDATE R_HELPER_JISSEKI SET SERVICE_JIKANTAI = '3' WHERE HELPER_ID = 2 AND DD = 15"));
        wdb->exec(QStringLiteral("UPDATE M_RIYOUSYA SET USED_FLAG = 0 WHERE RIYOUSYA_ID = 501 AND HISTORY_NO = 1"));
        wdb->exec(QStringLiteral("UPDATE M_RIYOUSYA SET HOU_KUBUN = 4 WHERE RIYOUSYA_ID = 502"));
        wdb->connection().defaultTransaction().commit();
        ServiceYMonth = kMonth;
        DM1 = new TDM1;
        wdb->attach(*DM1);
    }
    void cleanup()
    {
        delete FormHelperJisseki;
        settle();
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }

    void listAndRowsInBothModes()
    {
        nb::win::MessageRecorder msgs;
        TFormHelperJisseki* f = open();
        QCOMPARE(f->SaNumEditYear->text(), QStringLiteral("2019"));
        QCOMPARE(f->SaNumEditMonth->text(), QStringLiteral("5"));
        QVERIFY(!f->BitBtnMonthDown->isEnabled());
        QCOMPARE(f->GridList->filledRows(), 4);   // the hidden worker is not listed
        QCOMPARE(f->GridList->findRow(0, QStringLiteral("5")), -1);
        QCOMPARE(f->GridList->cell(f->GridList->findRow(0, QStringLiteral("2")), 3), QStringLiteral("◎"));
        QCOMPARE(f->GridList->cell(f->GridList->findRow(0, QStringLiteral("4")), 3), QString());
        QVERIFY(!f->TabSheet1->isEnabled());

        openWorker(f, 2);
        QCOMPARE(f->lblHelper->text(), QStringLiteral("佐藤花子"));
        TKatudouGrid* g = f->GridKatudou;
        QCOMPARE(g->rowCount(), R + 4);   // three rows and the empty one
        QCOMPARE(g->cell(R, 2), QStringLiteral("新姓花子"));
        QCOMPARE(g->cell(R + 2, 6), QStringLiteral("深夜"));
        QCOMPARE(g->cell(R + 1, 11), QStringLiteral("8,000"));
        QVERIFY(f->TabSheet1->isEnabled());
        QVERIFY(!f->TabSheet2->isEnabled());   // automatic mode
        shot(f, "helper_jisseki_katudou.png");

        // Automatic mode: the row is written and the pay row rewritten from all rows, mode 0.
        wdb->exec(QStringLiteral("UPDATE R_HELPER_SALARY SET MODE = 0, SIKYU_6 = 777 WHERE HELPER_ID = 2 AND YYYYMM = 201905"));
        editCell(g, R, 8, QStringLiteral("800"));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(q(QStringLiteral("SELECT KINGAKU_2 FROM R_HELPER_JISSEKI WHERE HELPER_ID = 2 AND DD = 3")).toInt(), 800);
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_2 FROM R_HELPER_SALARY WHERE HELPER_ID = 2 AND YYYYMM = 201905")).toInt(), 800);
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_6 FROM R_HELPER_SALARY WHERE HELPER_ID = 2 AND YYYYMM = 201905")).toInt(), 0);
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_10 FROM R_HELPER_SALARY WHERE HELPER_ID = 2 AND YYYYMM = 201905")).toInt(), 800 + 8000 + 1000);
        QCOMPARE(f->EditSikyu[2]->text(), QStringLiteral("800"));   // the pay tab reloaded
        // The late-night row saved unchanged keeps its code.
        editCell(g, R + 2, 12, QStringLiteral("120"));
        QCOMPARE(q(QStringLiteral("SELECT TRIM(SERVICE_JIKANTAI) FROM R_HELPER_JISSEKI WHERE HELPER_ID = 2 AND DD = 15")).toString(),
                 QStringLiteral("3"));

        // A refused cell: the message, the cell kept, nothing written.
        editCell(g, R, 1, QStringLiteral("32"));
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.last().text, QStringLiteral("日付が間違っています。正確に入力してください。"));
        QCOMPARE(g->currentColumn(), 1);
        QCOMPARE(q(QStringLiteral("SELECT DD FROM R_HELPER_JISSEKI WHERE HELPER_ID = 2 AND KINGAKU_2 = 800")).toInt(), 3);
        editCell(g, R, 1, QStringLiteral("4"));
        editCell(g, R, 3, QStringLiteral("9.30"));
        editCell(g, R, 5, QStringLiteral("0.75"));
        QCOMPARE(q(QStringLiteral("SELECT START_JIKAN FROM R_HELPER_JISSEKI WHERE HELPER_ID = 2 AND KINGAKU_2 = 800")).toString(),
                 QStringLiteral("09:30"));
        QCOMPARE(q(QStringLiteral("SELECT SERVICE_JIKAN FROM R_HELPER_JISSEKI WHERE HELPER_ID = 2 AND KINGAKU_2 = 800")).toDouble(), 1.5);
        editCell(g, R, 5, QStringLiteral("0.3"));
        QCOMPARE(msgs.last().text, QStringLiteral("実施時間が間違っています。正確に入力してください。"));
        editCell(g, R, 5, QStringLiteral("1.5"));

        // Manual mode: the row is written, the pay row left alone.
        choose(f->cmbMode, 1);
        QVERIFY(f->TabSheet2->isEnabled());
        const int before = q(QStringLiteral("SELECT SIKYU_2 FROM R_HELPER_SALARY WHERE HELPER_ID = 2 AND YYYYMM = 201905")).toInt();
        editCell(g, R, 8, QStringLiteral("1,200"));
        QCOMPARE(q(QStringLiteral("SELECT KINGAKU_2 FROM R_HELPER_JISSEKI WHERE HELPER_ID = 2 AND DD = 4")).toInt(), 1200);
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_2 FROM R_HELPER_SALARY WHERE HELPER_ID = 2 AND YYYYMM = 201905")).toInt(), before);
    }

    void manualRowPickerAndDelete()
    {
        nb::win::MessageRecorder msgs;
        TFormHelperJisseki* f = open();
        openWorker(f, 4);
        TKatudouGrid* g = f->GridKatudou;
        QCOMPARE(g->rowCount(), R + 1);
        msgs.answer(MsgResult::Yes);
        editCell(g, R, 1, QStringLiteral("5"));
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.last().text, QStringLiteral("佐藤花代さんの活動内容は存在しません。新規に作成しますか？"));
        const int id = g->cell(R, 14).toInt();
        QVERIFY(id > 0);
        QCOMPARE(g->cell(R, 16), QStringLiteral("1"));
        QCOMPARE(q(QStringLiteral("SELECT MANU FROM R_HELPER_JISSEKI WHERE JISSEKI_ID = %1").arg(id)).toInt(), 1);
        QCOMPARE(q(QStringLiteral("SELECT DD FROM R_HELPER_JISSEKI WHERE JISSEKI_ID = %1").arg(id)).toInt(), 5);
        QCOMPARE(g->rowCount(), R + 1);   // no new empty row until the grid is loaded again

        // The recipient from the picker: written with the row at once.
        g->setCurrentCell(R, 2);
        QVERIFY(g->ellipsis()->isVisible());
        int listed = 0;
        QString mark;
        onModal([&](QWidget* w) {
            auto* p = qobject_cast<TFormHelperRiyousyaList*>(w);
            if (!p) { w->close(); return; }
            listed = p->GridList->filledRows();
            const int row = p->GridList->findRow(0, QStringLiteral("502"));
            mark = p->GridList->cell(row, 5);   // 4 is a child from 2006-10
            shot(p, "helper_riyousya_list.png");
            selectRow(p->GridList, row);
            click(p->btnOk);
        });
        g->ellipsis()->click();
        settle();
        QCOMPARE(listed, 2);
        QCOMPARE(mark, QStringLiteral("◎"));
        QCOMPARE(g->cell(R, 2), QStringLiteral("田中次郎"));
        QCOMPARE(q(QStringLiteral("SELECT RIYOUSYA_ID FROM R_HELPER_JISSEKI WHERE JISSEKI_ID = %1").arg(id)).toInt(), 502);

        editCell(g, R, 13, QStringLiteral("300"));
        QCOMPARE(q(QStringLiteral("SELECT KINGAKU_7 FROM R_HELPER_JISSEKI WHERE JISSEKI_ID = %1").arg(id)).toInt(), 300);
        // Automatic mode: the pay row is written from the manual row.
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_12 FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905")).toInt(), 300);

        // Delete: the question names the day in full width; the pay row stays.
        g->setCurrentCell(R, 1);
        msgs.answer(MsgResult::Yes);
        QVERIFY(click(f->btnKatudouDelete));
        QCOMPARE(msgs.last().text, QStringLiteral("佐藤花代さんの５日の活動内容を削除してもよろしいですか？"));
        QCOMPARE(q(QStringLiteral("SELECT COUNT(*) FROM R_HELPER_JISSEKI WHERE JISSEKI_ID = %1").arg(id)).toInt(), 0);
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_12 FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905")).toInt(), 300);
        QCOMPARE(g->rowCount(), R + 1);
    }

    void payTabSaveInsertUpdateAndFailure()
    {
        nb::win::MessageRecorder msgs;
        TFormHelperJisseki* f = open();
        openWorker(f, 4);
        choose(f->cmbMode, 1);
        QVERIFY(f->TabSheet2->isEnabled());
        f->PageControl1->setCurrentIndex(1);
        enter(f->EditSikyu[1], QStringLiteral("1000"));
        enter(f->EditKanfaSikyu, QStringLiteral("500"));
        QCOMPARE(f->EditSikyu[6]->text(), QStringLiteral("500"));
        QCOMPARE(f->EditSikyu[10]->text(), QStringLiteral("1500"));
        enter(f->EditKoujo[3], QStringLiteral("200"));
        QCOMPARE(f->EditKoujo[9]->text(), QStringLiteral("200"));
        QCOMPARE(f->EditKoujo[15]->text(), QStringLiteral("1300"));
        type(f->EditSikyu[15], QStringLiteral("99999"));   // a total typed and not left is never stored
        f->EditKanfaComment->setText(QStringLiteral("定例会議"));
        QVERIFY(!f->EditSikyu[5]->isEnabled());           // no name: disabled
        shot(f, "helper_jisseki_sikyu.png");

        msgs.answer(MsgResult::Yes);
        QVERIFY(click(f->btnJissekiSave));
        QCOMPARE(msgs.last().text, QStringLiteral("佐藤花代さんの５月分のデータは存在しません。\n\r新規に作成しますか？"));
        QCOMPARE(q(QStringLiteral("SELECT COUNT(*) FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905")).toInt(), 1);
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_15 FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905")).toInt(), 1500);
        QCOMPARE(q(QStringLiteral("SELECT MODE FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905")).toInt(), 1);
        QCOMPARE(q(QStringLiteral("SELECT CONFERENCE FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905")).toString(),
                 QStringLiteral("定例会議"));
        QCOMPARE(f->CurrentHelperId(), 0);   // back to no open worker
        QCOMPARE(f->GridList->cell(f->GridList->findRow(0, QStringLiteral("4")), 3), QStringLiteral("◎"));

        // Second save: an update, still one row; the mode came back from the row.
        openWorker(f, 4);
        QCOMPARE(f->cmbMode->currentIndex(), 1);
        QCOMPARE(f->EditSikyu[1]->text(), QStringLiteral("1000"));
        enter(f->EditSikyu[2], QStringLiteral("250"));
        const int boxes = msgs.count();
        QVERIFY(click(f->btnJissekiSave));
        QCOMPARE(msgs.count(), boxes);   // no question for an existing row
        QCOMPARE(q(QStringLiteral("SELECT COUNT(*) FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905")).toInt(), 1);
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_10 FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905")).toInt(), 1750);

        // A failing save shows the server's text and keeps the worker and the typed pay.
        wdb->exec(QStringLiteral("CREATE EXCEPTION E_SALARY_TEST 'refused by the test'"));
        wdb->exec(QStringLiteral("CREATE TRIGGER T_SALARY_TEST FOR R_HELPER_SALARY BEFORE UPDATE AS "
                                 "BEGIN IF (NEW.SIKYU_1 = 4321) THEN EXCEPTION E_SALARY_TEST; END"));
        wdb->connection().defaultTransaction().commit();
        openWorker(f, 4);
        enter(f->EditSikyu[1], QStringLiteral("4321"));
        QVERIFY(click(f->btnJissekiSave));
        QVERIFY(msgs.last().text.contains(QStringLiteral("refused by the test")));
        QCOMPARE(f->CurrentHelperId(), 4);
        QCOMPARE(f->EditSikyu[1]->text(), QStringLiteral("4321"));
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_1 FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905")).toInt(), 1000);

        // Leaving the worker row with changed pay asks with the open worker's name.
        msgs.answer(MsgResult::No);
        selectRow(f->GridList, f->GridList->findRow(0, QStringLiteral("1")));
        QCOMPARE(msgs.last().text, QStringLiteral("佐藤花代さんの支給明細は変更されています。明細の登録を行いますか？"));
    }

    // The pay tab's two comments, stored longer than their boxes, are shown whole and written
    // back as stored when the month is saved for another change.
    void storedCommentsLongerThanTheirBoxesAreKeptWhole()
    {
        nb::win::MessageRecorder msgs;
        TFormHelperJisseki* f = open();
        openWorker(f, 4);
        choose(f->cmbMode, 1);
        f->PageControl1->setCurrentIndex(1);
        enter(f->EditSikyu[1], QStringLiteral("1000"));
        msgs.answer(MsgResult::Yes);
        QVERIFY(click(f->btnJissekiSave));
        const QString conference = QString(45, QChar(0x4F1A));
        const QString visit = QStringLiteral("訪問") + QString(43, QLatin1Char('x'));
        wdb->exec(QStringLiteral("UPDATE R_HELPER_SALARY SET CONFERENCE = '%1', VISIT = '%2' WHERE HELPER_ID = 4 AND YYYYMM = 201905")
                      .arg(conference, visit));
        wdb->connection().defaultTransaction().commit();
        openWorker(f, 4);
        QCOMPARE(f->EditKanfaComment->text(), conference);
        QCOMPARE(f->EditHoumonComment->text(), visit);
        enter(f->EditSikyu[2], QStringLiteral("250"));
        QVERIFY(click(f->btnJissekiSave));
        const QString row = QStringLiteral("SELECT %1 FROM R_HELPER_SALARY WHERE HELPER_ID = 4 AND YYYYMM = 201905");
        QCOMPARE(q(row.arg(QStringLiteral("SIKYU_2"))).toInt(), 250);
        QCOMPARE(q(row.arg(QStringLiteral("CONFERENCE"))).toString(), conference);
        QCOMPARE(q(row.arg(QStringLiteral("VISIT"))).toString(), visit);
        // What the clerk types there still stops at forty characters.
        openWorker(f, 4);
        f->PageControl1->setCurrentIndex(1);
        f->EditKanfaComment->clear();
        type(f->EditKanfaComment, QString(45, QLatin1Char('k')));
        QCOMPARE(f->EditKanfaComment->text(), QString(40, QLatin1Char('k')));
    }

    void deletePayRowAndCompute()
    {
        nb::win::MessageRecorder msgs;
        TFormHelperJisseki* f = open();
        // 実績削除: the pay row goes, the activity rows stay, the mark goes.
        selectRow(f->GridList, f->GridList->findRow(0, QStringLiteral("2")));
        msgs.answer(MsgResult::Yes);
        QVERIFY(click(f->btnDelete));
        QCOMPARE(msgs.last().text, QStringLiteral("佐藤花子さんの実績を削除します。よろしいですか？"));
        QCOMPARE(q(QStringLiteral("SELECT COUNT(*) FROM R_HELPER_SALARY WHERE HELPER_ID = 2 AND YYYYMM = 201905")).toInt(), 0);
        QCOMPARE(q(QStringLiteral("SELECT COUNT(*) FROM R_HELPER_JISSEKI WHERE HELPER_ID = 2 AND YYYYMM = 201905")).toInt(), 3);
        QCOMPARE(f->GridList->cell(f->GridList->findRow(0, QStringLiteral("2")), 3), QString());

        // The computation for the selected worker: it has no visit lines, so its automatic rows
        // go, the two manual rows stay and the pay row is their sum.
        openWorker(f, 1);
        bool selectedFirst = false;
        QString message;
        onModal([&](QWidget* w) {
            auto* d = qobject_cast<TFormHelperJissekiKeisan*>(w);
            if (!d) { w->close(); return; }
            selectedFirst = d->rbSelect->isChecked();
            message = d->lblMsg->text();
            shot(d, "helper_jisseki_keisan.png");
            click(d->btnPrint);
        });
        QVERIFY(click(f->btnAutoKeisan));
        settle();
        QVERIFY(selectedFirst);
        QVERIFY(message.contains(QStringLiteral("のヘルパー実績を計算します。")));
        QCOMPARE(q(QStringLiteral("SELECT COUNT(*) FROM R_HELPER_JISSEKI WHERE HELPER_ID = 1 AND YYYYMM = 201905")).toInt(), 2);
        QCOMPARE(q(QStringLiteral("SELECT SIKYU_12 FROM R_HELPER_SALARY WHERE HELPER_ID = 1 AND YYYYMM = 201905")).toInt(), 1000);
        QCOMPARE(q(QStringLiteral("SELECT COUNT(*) FROM R_HELPER_JISSEKI WHERE HELPER_ID = 2 AND YYYYMM = 201905")).toInt(), 3);
        QCOMPARE(f->GridKatudou->rowCount(), R + 3);   // the open worker reloaded
        QCOMPARE(f->EditSikyu[12]->text(), QStringLiteral("1000"));
    }
};

QTEST_MAIN(TestHelperJisseki)
#include "tst_helper_jisseki.moc"
