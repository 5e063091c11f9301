// Every form the main menu opens, opened through its button on a working database with the
// menu at 1366x768, the size of the smallest desktop the program runs on: no control of a
// child window, window or dialog lies outside what is visible of it, and no window carries
// a program identifier ("FormHelperJissekiKeisan", "印刷プレビュー（RepHelper）") as its
// caption. Dialogs that open modally are looked at and closed while they are open.
// A report preview printed to a PDF file stays in front of its form, and the menu coming back
// leaves no preview behind its sheet.
// With NB_SCREENSHOT_DIR set, each window is saved there as a PNG.

#include "BaseLRepU.h"
#include "DataModule1.h"
#include "Form_Backup.h"
#include "Form_HelperJisseki.h"
#include "Form_HelprtPrint.h"
#include "Form_JougenList.h"
#include "Form_Jukyusya_Keiyaku.h"
#include "Form_Menu.h"
#include "Form_Seikyu_RyousyuPrint.h"
#include "Form_Seikyu_SichosonFD_H1910.h"
#include "Form_ServiceJissekiPrint.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecipientOpeners.h"
#include "Rep_HelperSiharai.h"
#include "ShellGlobals.h"
#include "UnitShare.h"

#include "platform/win/MessageBox.h"
#include "platform/win/SaveDialog.h"
#include "tests/main/pay/PayReportsFixture.h"
#include "tests/support/WorkingDatabase.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

constexpr QSize kScreen(1366, 768);

// A caption that is, or holds, a program identifier: an ASCII word of four or more
// characters with a capital after its first letter or an underscore (FormHelperJissekiKeisan,
// RepHelper, Rep_X). Plain words (the product name, PDF, CSV) pass.
bool holdsIdentifier(const QString& title, QString* word)
{
    static const QRegularExpression token(QStringLiteral("[A-Za-z_][A-Za-z0-9_]{3,}"));
    auto it = token.globalMatch(title);
    while (it.hasNext()) {
        const QString w = it.next().captured();
        if (w.contains(QLatin1Char('_')) || w.mid(1).contains(QRegularExpression(QStringLiteral("[A-Z]")))) {
            *word = w;
            return true;
        }
    }
    return false;
}

// Whether `w` is shown inside a scrolled area below `top` (its place is then the scrolling's).
bool scrolled(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

// The controls of `top` that lie (partly) outside `visible` (in `top`'s coordinates).
QStringList outside(QWidget* top, const QRect& visible)
{
    QStringList out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || w->isWindow() || w->width() <= 0 || w->height() <= 0 || scrolled(w, top))
            continue;
        if (qobject_cast<QMdiSubWindow*>(w) || qobject_cast<QMdiArea*>(top))
            continue;
        const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
        if (!visible.contains(r))
            out << QStringLiteral("%1 (%2) at %3,%4 %5x%6")
                       .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                       .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

} // namespace

class TestMenuWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb_;
    QStringList failures_;
    QStringList seen_;

    void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QStringLiteral("/menu_%1.png").arg(name));
    }

    // Checks one window: its caption and where its controls lie.
    void look(QWidget* w, const QString& button, const QRect& visible, const QString& title)
    {
        QString word;
        seen_ << button + QStringLiteral(": ") + title;
        if (title.trimmed().isEmpty())
            failures_ << QStringLiteral("%1: a window without caption").arg(button);
        else if (holdsIdentifier(title, &word))
            failures_ << QStringLiteral("%1: caption 「%2」 is an identifier (%3)").arg(button, title, word);
        const QStringList cut = outside(w, visible);
        if (!cut.isEmpty())
            failures_ << QStringLiteral("%1 「%2」 %3x%4, visible %5x%6: %7")
                             .arg(button, title).arg(w->width()).arg(w->height())
                             .arg(visible.width()).arg(visible.height()).arg(cut.join(QStringLiteral("; ")));
    }

    void lookAtModal(const QString& button)
    {
        QWidget* m = QApplication::activeModalWidget();
        if (!m)
            return;
        const QRect screen(QPoint(0, 0), kScreen);
        const QRect frame = m->frameGeometry();
        QRect visible = m->rect();
        if (!screen.contains(frame))
            visible = screen.translated(-m->geometry().topLeft()).intersected(m->rect());
        look(m, button, visible, m->windowTitle());
        shot(m, button + QStringLiteral("_modal"));
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    }

private slots:
    void initTestCase()
    {
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
        wdb_ = std::make_unique<nb::test::WorkingDatabase>();
        wdb_->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) VALUES (131016, '千代田区', 1)"));
        DM1 = new TDM1;
        wdb_->attach(*DM1);
        RegisterBillingOpeners();
        RegisterStatementForms();
        RegisterClaimForms();
        RegisterRecipientOpeners();
        RegisterKeiyakuOpeners();
        RegisterRecordForms();
        RegisterJougenOpeners();
        RegisterHelperPayOpeners();
    }

    void cleanupTestCase()
    {
        delete FormMenu;
        FormMenu = nullptr;
        wdb_.reset();
        delete DM1;
        DM1 = nullptr;
    }

    void everyMenuFormFitsAndHasItsCaption()
    {
        nb::win::MessageRecorder rec;
        rec.setFallbackAnswer(nb::win::MsgResult::No);
        ServiceYMonth = 202406;
        FormMenu = new TFormMenu;
        MainMenu()->setGeometry(QRect(QPoint(0, 0), kScreen));
        MainMenu()->show();
        QVERIFY(QTest::qWaitForWindowExposed(FormMenu));

        QStringList buttons;
        for (int p = 0; p < MainMenu()->PageControl1->count(); ++p)
            for (QPushButton* b : MainMenu()->PageControl1->widget(p)->findChildren<QPushButton*>())
                if (b->isVisibleTo(MainMenu()->PageControl1->widget(p)) && !b->objectName().isEmpty())
                    buttons << QString::number(p) + QLatin1Char(':') + b->objectName();
        QVERIFY(buttons.size() >= 15);

        for (const QString& entry : buttons) {
            const int page = entry.section(QLatin1Char(':'), 0, 0).toInt();
            const QString name = entry.section(QLatin1Char(':'), 1);
            MainMenu()->PageControl1->setCurrentIndex(page);
            QPushButton* b = MainMenu()->pageButton(name);
            if (!b || !b->isEnabled())
                continue;
            // Modal dialogs are looked at while they are open, then closed.
            QTimer poll;
            poll.setInterval(30);
            connect(&poll, &QTimer::timeout, this, [this, name] { lookAtModal(name); });
            poll.start();
            b->click();
            QTest::qWait(50);
            poll.stop();
            lookAtModal(name);

            // Child windows of the frame: inside the frame's area, controls inside the window.
            const QRect area(QPoint(0, 0), MainMenu()->MdiArea->viewport()->size());
            for (QMdiSubWindow* sub : MainMenu()->MdiArea->subWindowList()) {
                if (!sub->isVisible() || !sub->widget())
                    continue;
                if (!area.contains(sub->geometry()))
                    failures_ << QStringLiteral("%1: child window %2x%3 at %4,%5 outside the frame's %6x%7")
                                     .arg(name).arg(sub->width()).arg(sub->height()).arg(sub->x()).arg(sub->y())
                                     .arg(area.width()).arg(area.height());
                QWidget* form = sub->widget();
                const QRect visible = QRect(form->mapFrom(sub, sub->contentsRect().topLeft()), sub->contentsRect().size())
                                          .intersected(form->rect());
                look(form, name, visible, sub->windowTitle());
                shot(sub, name);
            }
            // Windows of their own.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top == FormMenu || !top->isVisible() || top->inherits("QMenu"))
                    continue;
                const QRect screen(QPoint(0, 0), kScreen);
                const QRect visible = screen.translated(-top->geometry().topLeft()).intersected(top->rect());
                look(top, name, visible, top->windowTitle());
                shot(top, name + QStringLiteral("_window"));
            }
            // Everything the button opened goes again.
            for (int round = 0; round < 3; ++round) {
                for (QMdiSubWindow* sub : MainMenu()->MdiArea->subWindowList()) {
                    rec.setFallbackAnswer(nb::win::MsgResult::No);
                    sub->close();
                }
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top != FormMenu && top->isVisible() && !top->inherits("QMenu"))
                        top->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
            }
        }
        qInfo().noquote() << seen_.join(QLatin1Char('\n'));
        QVERIFY2(failures_.isEmpty(), qPrintable(failures_.join(QLatin1Char('\n'))));
    }

    // ヘルパー実績管理 -> 支給明細書 -> 印刷 -> the preview -> a PDF file, 閉じる on the form,
    // 保守管理 -> バックアップ: the preview stays in front of its form after the print run
    // (the print box takes the activation and gives it back to the program), the menu coming
    // back closes it instead of hiding it behind the sheet, and it does not come back over
    // the next form: the sheet is there at the end.
    void printedPreviewLeavesTheMenuWhole()
    {
        nb::win::MessageRecorder rec;
        for (const char* t : {"M_HELPER_TANKA", "P_HELPER_FOOTER", "T_SIKYU_MEISAI"})
            wdb_->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        pay_test::Fixture(wdb_->connection()).fill();
        ServiceYMonth = 201905;
        if (!FormMenu)
            FormMenu = new TFormMenu;
        MainMenu()->setGeometry(QRect(QPoint(0, 0), kScreen));
        MainMenu()->show();
        // The window manager gives the program the activation back whenever one of its boxes
        // closes; here the test does.
        auto activateMenu = [] {
            MainMenu()->activateWindow();
            return QTest::qWaitForWindowActive(FormMenu);
        };
        auto screen = [](const char* name) {
            const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
            if (dir.isEmpty())
                return;
            QTest::qWait(100);
            QPixmap p = QGuiApplication::platformName() == QLatin1String("xcb")
                            ? QGuiApplication::primaryScreen()->grabWindow(0) : MainMenu()->grab();
            p.save(dir + QStringLiteral("/menu_sequence_%1.png").arg(QLatin1String(name)));
        };
        auto front = [] {
            const QList<QMdiSubWindow*> stack = MainMenu()->MdiArea->subWindowList(QMdiArea::StackingOrder);
            return stack.isEmpty() ? static_cast<QWidget*>(nullptr) : stack.last()->widget();
        };
        QVERIFY(activateMenu());

        MainMenu()->MainButtonJisseki->click();
        QTest::mouseClick(MainMenu()->pageButton(QStringLiteral("btnHelperService")), Qt::LeftButton);
        QVERIFY(FormHelperJisseki);
        QPointer<TFormHelperJisseki> helper = FormHelperJisseki;
        QTimer::singleShot(0, [] {
            if (FormHelperPrint)
                QTest::mouseClick(FormHelperPrint->btnPrint, Qt::LeftButton);
        });
        QTest::mouseClick(helper->btnHelperMeisai, Qt::LeftButton);
        QVERIFY(activateMenu());
        QPointer<TRepHelperSiharai> preview = RepHelperSiharai;
        QVERIFY(preview);
        QCOMPARE(front(), preview.data());

        QAction* toPdf = preview->findChild<QAction*>(QStringLiteral("MenuPrintToPdf"));
        QVERIFY(toPdf);
        toPdf->trigger();
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("pay.pdf"));
        nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) { return pdf; });
        QTest::mouseClick(preview->btnPrint, Qt::LeftButton);
        nb::win::setSaveDialogHook({});
        QVERIFY(QFileInfo(pdf).size() > 0);
        {
            QWidget printBox;
            printBox.resize(243, 82);
            printBox.show();
            printBox.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&printBox));
        }
        QVERIFY(activateMenu());
        QTest::qWait(50);
        screen("1_pdf_written");
        QVERIFY(preview);
        QCOMPARE(front(), preview.data());
        QCOMPARE(MainMenu()->MdiArea->activeSubWindow()->widget(), preview.data());

        QTest::mouseClick(helper->btnClose, Qt::LeftButton);
        QTRY_VERIFY(!helper);
        QTRY_VERIFY(!preview);
        QVERIFY(MainMenu()->PanelSheet->isVisible());
        QTRY_VERIFY(MainMenu()->MdiArea->subWindowList().isEmpty());
        screen("2_form_closed");

        MainMenu()->CuteButtonHosyu->click();
        QTest::mouseClick(MainMenu()->pageButton(QStringLiteral("btnBackUp")), Qt::LeftButton);
        QVERIFY(FormBackup && FormBackup->isVisible());
        QTest::qWait(50);
        screen("3_backup");
        QVERIFY(MainMenu()->MdiArea->subWindowList().isEmpty());
        QTest::mouseClick(FormBackup->btnCancel, Qt::LeftButton);
        QTRY_VERIFY(!FormBackup || !FormBackup->isVisible());
        QVERIFY(MainMenu()->PanelSheet->isVisible());
        screen("4_end");
        QVERIFY2(rec.count() == 0, qPrintable(rec.texts().join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestMenuWindows)
#include "tst_menu_windows.moc"
