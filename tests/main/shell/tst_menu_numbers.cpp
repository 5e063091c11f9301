// The lists that show recipient and office numbers, opened through the menu on a working
// database in the program's font (IPAexGothic, 13 pixels) with the menu at 1366x768 and at
// 1024x768: every ten-digit number in a 受給者番号 or 事業所番号 column shows whole (measured
// with the grid's own font), no column of the list is pushed out of its view, and a form that
// fits the frame still fits it.
// With NB_SHOT_DIR set, each form is saved there as a PNG.

#include "DataModule1.h"
#include "Form_JougenList.h"
#include "Form_Jukyusya_Keiyaku.h"
#include "Form_Menu.h"
#include "Form_ServiceJissekiPrint.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecipientOpeners.h"
#include "ShellGlobals.h"
#include "UnitShare.h"

#include "platform/widgets/StringGridEx.h"
#include "platform/win/MessageBox.h"
#include "tests/main/units/records/JissekiRows.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace drive = nb::test::drive;

namespace {

// Builds one working database and data module for the whole run, then goes through a table of
// screen sizes and menu buttons. Each row presses a side button and a page button, takes the frame
// window that came to the front and measures its grids. The menu is made by the first row and kept
// for the later ones, which only resize it, while the forms are closed between rows. Findings are
// gathered as strings and judged once at the end, so one failing row reports everything wrong with
// its form.
constexpr int kMonth = 202405;
// The first recipient's number; the others count up from it, so ids 1 to 3 get 1420000001 to
// 1420000003.
const QString kRecipientNo = QStringLiteral("1420000001");
const QString kOfficeNo = QStringLiteral("1420400001");

// The blank the grid leaves left and right of a cell's text.
constexpr int kCellMargin = 3;

// Gives nullptr also when the active frame window is hidden, so a button that opened nothing
// visible is noticed by the caller.
QMdiSubWindow* frontFrame()
{
    QMdiSubWindow* sub = MainMenu()->MdiArea->activeSubWindow();
    return sub && sub->isVisible() ? sub : nullptr;
}

} // namespace

class TestMenuNumbers : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb_;
    // Owns the data module; the global DM1 only points at it and has to be cleared before this is
    // reset.
    std::unique_ptr<TDM1> dm_;
    QFont before_;

    // The problems of one list: numbers cut, columns out of view, the list outside the frame.
    QStringList lookAt(TStringGridEx* grid, const QString& what)
    {
        QStringList out;
        const QFontMetrics fm(grid->font());
        int numbers = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            // The right edge in viewport coordinates: a column starting at 300 and 90 wide ends at
            // 390, which is reported in a view 380 wide, while an end at exactly 380 passes.
            const int right = grid->columnViewportPosition(c) + grid->columnWidth(c);
            if (right > grid->viewport()->width())
                out << QStringLiteral("%1: column %2 ends at %3, its view at %4")
                           .arg(what).arg(c).arg(right).arg(grid->viewport()->width());
            const QString title = grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString();
            // The view check above covers every column that isn't hidden; the width check below is
            // only for these two titles. A column without a header item has an empty title and is
            // skipped here.
            if (title != QStringLiteral("受給者番号") && title != QStringLiteral("事業所番号"))
                continue;
            for (int r = 0; r < grid->filledRows(); ++r) {
                const QString text = grid->cell(r, c);
                if (text.isEmpty())
                    continue;
                ++numbers;
                // The margin is taken off both sides: a column 86 wide leaves 80 pixels, so a text
                // of 80 passes and one of 81 is reported.
                const int room = grid->columnWidth(c) - 2 * kCellMargin;
                if (fm.horizontalAdvance(text) > room)
                    out << QStringLiteral("%1: %2 「%3」 needs %4 px, has %5")
                               .arg(what, title, text).arg(fm.horizontalAdvance(text)).arg(room);
            }
        }
        // Without this an empty list, or one whose headers no longer match the two titles, would
        // pass with nothing measured.
        if (numbers == 0)
            out << QStringLiteral("%1: no number shown").arg(what);
        return out;
    }

    void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("NB_SHOT_DIR");
        if (!dir.isEmpty())
            drive::grabPng(w, dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Closes whatever forms are open, with its own recorder answering No to questions they ask. It
    // takes several rounds because closing one form can bring another back, as a record form does
    // with its list.
    void closeAll()
    {
        nb::win::MessageRecorder rec;
        rec.setFallbackAnswer(nb::win::MsgResult::No);
        for (int round = 0; round < 3; ++round) {
            for (QMdiSubWindow* sub : MainMenu()->MdiArea->subWindowList())
                sub->close();
            // Deferred deletions are sent explicitly because processEvents alone can leave them
            // pending, and closed windows would then still be listed in the next round.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

private slots:
    void initTestCase()
    {
        before_ = QApplication::font();
        // Qt silently substitutes another font when the family is missing, and the widths measured
        // would then mean nothing.
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("IPAexGothic")));
        QFont app(QStringLiteral("IPAexGothic"));
        // Set in pixels rather than points, so text widths don't depend on the screen's
        // resolution.
        app.setPixelSize(13);
        QApplication::setFont(app);
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
        wdb_ = std::make_unique<nb::test::WorkingDatabase>();
        dm_ = std::make_unique<TDM1>();
        wdb_->attach(*dm_);
        DM1 = dm_.get();
        jissekirows::Rows rows{*wdb_};
        rows.office(5, kOfficeNo, QStringLiteral("さくら介護"));
        // Has no WHERE clause, so it changes every office present and must come after the office
        // above is added.
        wdb_->exec(QStringLiteral("UPDATE M_JIGYOSYA SET NOT_USE = 0, TAJIGYOUSYO = 0"));
        rows.sichoson(131016, QStringLiteral("千代田区"));
        for (int id = 1; id <= 3; ++id) {
            rows.riyousya(id, 1, QStringLiteral("佐藤　一郎%1").arg(id), QStringLiteral("ｻﾄｳ"), 1, 20230401, 20261231,
                          20230401, 20261231, 9300, 5, 4600);
            rows.keiyaku(id, 1, 1, 1, 5, 600, 20230401);
            rows.line(id, 5, 1, id, 20240508, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"));
            // Runs after rows.riyousya, since it can only change a recipient row that already
            // exists.
            wdb_->exec(QStringLiteral("UPDATE M_RIYOUSYA SET JYUKYUSYA_NO = '%1', USED_FLAG = 1, RIYOUSYA_FUTAN_START_DATE = 20230401, "
                                      "RIYOUSYA_FUTAN_END_DATE = 20261231 WHERE RIYOUSYA_ID = %2")
                           .arg(QString::number(kRecipientNo.toLongLong() + id - 1))
                           .arg(id));
            // The month stored here is the one the test sets in ServiceYMonth, and the visit of
            // 20240508 above falls in it too.
            wdb_->exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                      "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                                      "HONNIN_RIYOUSYA_HUTAN) VALUES (5, 1, %1, 1, %2, 40000, 40000, 4000)")
                           .arg(id)
                           .arg(kMonth));
        }
        RegisterStatementForms();
        RegisterRecipientOpeners();
        RegisterKeiyakuOpeners();
        RegisterRecordForms();
        RegisterJougenOpeners();
    }
    // Also runs after a row that failed halfway, so its forms don't stay open for the next one.
    // FormMenu is still null if no row got as far as making it.
    void cleanup()
    {
        if (FormMenu)
            closeAll();
    }
    void cleanupTestCase()
    {
        // The menu and its forms go first, while the database and DM1 are still there for them;
        // DM1 is cleared before the module it points at is destroyed.
        delete FormMenu;
        FormMenu = nullptr;
        drive::settle();
        wdb_.reset();
        DM1 = nullptr;
        dm_.reset();
        QApplication::setFont(before_);
    }

    void numbersShowWhole_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("fits");  // the form fits the frame at this size
        // Two sizes by six forms give twelve rows, named like "BitBtnService at 1024". At 1366
        // every form must fit the frame; at 1024 the two marked false are excused from that check,
        // but not from the column and number checks.
        for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
            const QByteArray at = QByteArray::number(size.width());
            const bool large = size.width() > 1024;
            const struct {
                const char* side;
                const char* button;
                bool fitsSmall;
            } forms[] = {
                {"MainButtonJukyusya", "BitBtnJukyuDaicho", false},   // 受給者台帳
                {"MainButtonJisseki", "BitBtnKyotakuKeiyaku", true},  // 受給者契約情報登録
                {"MainButtonJisseki", "BitBtnService", true},         // サービス実績一覧表
                {"CuteButton2", "BitBtnSienMeisaiPrint", true},      // サービス明細印刷
                {"MainButtonJisseki", "BitBtnServicePrint", true},    // サービス計画・実績印刷
                {"MainButtonJisseki", "btnJougenKanri", false},       // 上限管理結果入力
            };
            for (const auto& f : forms)
                QTest::newRow((QByteArray(f.button) + " at " + at).constData())
                    << size << QString::fromLatin1(f.side) << QString::fromLatin1(f.button) << (large || f.fitsSmall);
        }
    }
    void numbersShowWhole()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, side);
        QFETCH(QString, button);
        QFETCH(bool, fits);
        nb::win::MessageRecorder rec;
        rec.setFallbackAnswer(nb::win::MsgResult::No);
        // Set before the menu is made and a form opened, so that both find the month the data was
        // stored for.
        ServiceYMonth = kMonth;
        if (!FormMenu)
            FormMenu = new TFormMenu;
        MainMenu()->setGeometry(QRect(QPoint(0, 0), screen));
        MainMenu()->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormMenu));
        drive::settle();
        QVERIFY(drive::click(MainMenu()->findChild<QPushButton*>(side)));
        QVERIFY(drive::click(MainMenu()->pageButton(button)));
        drive::settle();
        QMdiSubWindow* sub = frontFrame();
        // When no form came up, the messages recorded so far become the failure text.
        QVERIFY2(sub, qPrintable(rec.texts().join(QLatin1Char('/'))));
        QWidget* form = sub->widget();
        QStringList problems;
        auto* list = form->findChild<TStringGridEx*>(QStringLiteral("GridList"));
        QVERIFY(list);
        // This form has a second grid, checked after a row is chosen and the edit button pressed.
        // The comparison with kOfficeNo makes sure the office line really is the stored one.
        if (auto* jougen = qobject_cast<TFormJougenList*>(form)) {
            // The office lines of a recipient's month.
            drive::selectRow(jougen->GridList, 0);
            QVERIFY(drive::click(jougen->BitBtnEdit));
            drive::settle();
            problems << lookAt(jougen->GridJisseki, button + QStringLiteral(" office lines"));
            QCOMPARE(jougen->GridJisseki->cell(0, 1), kOfficeNo);
        }
        problems << lookAt(list, button);
        // A form that fits the frame still does, lists and all.
        const QRect area(QPoint(0, 0), MainMenu()->MdiArea->viewport()->size());
        // The frame window's geometry is relative to the viewport, hence an area starting at 0,0.
        // It must lie wholly inside: in a frame 1000 wide, a form at x 10 and 995 wide reaches
        // 1005 and is reported.
        if (fits && !area.contains(sub->geometry()))
            problems << QStringLiteral("%1: the form %2x%3 at %4,%5 outside the frame's %6x%7")
                            .arg(button).arg(sub->width()).arg(sub->height()).arg(sub->x()).arg(sub->y())
                            .arg(area.width()).arg(area.height());
        // Taken before the verdict, so a row with problems leaves its picture too.
        shot(FormMenu, QStringLiteral("numbers_%1_%2").arg(button).arg(screen.width()));
        // A message raised on the way counts as a problem, even though it was answered.
        problems << rec.texts();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestMenuNumbers)
#include "tst_menu_numbers.moc"
