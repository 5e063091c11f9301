// The first login on a small office screen (1024 x 768): the menu frame is maximised inside the
// screen's working area, its minimum included; the office master that the first login opens
// keeps its designed size, and a control it cannot show in the frame is reached through the
// frame's scroll bars, which are on the screen. After the master closes, the menu's banner and
// month label are whole on the screen.
//
// Run by ctest on an offscreen screen of 1024 x 768 (the program's main below sets it up);
// under a real display (QT_QPA_PLATFORM=xcb) the display's own screen is taken, and with
// NB_SHELL_SCREENSHOT_DIR set the screen is saved there.

#include "DataModule1.h"
#include "Form_Login.h"
#include "Form_Mas_Jigyosya_202404.h"
#include "Form_Menu.h"
#include "ShellGlobals.h"
#include "UnitVersion.h"
#include "platform/win/IniFile.h"
#include "platform/win/MessageBox.h"
#include "tests/support/TempDatabase.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

QString describe(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Whether `w` lies inside a scrolled area of its own below `top` (a grid's cells, a list's
// items): its place is that area's scrolling, not the frame's.
bool insideOwnScrollArea(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

} // namespace

class TestShellSmallScreen : public QObject {
    Q_OBJECT
    QTemporaryDir root_;
    QString program_;

    static void shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("NB_SHELL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        QScreen* s = QGuiApplication::primaryScreen();
        s->grabWindow(0).save(dir + QStringLiteral("/%1_%2x%3.png").arg(name).arg(s->size().width()).arg(s->size().height()));
    }

    // Scrolls the frame so that `w` comes into its visible area, as far as its scroll bars go.
    // False when a scroll bar that would be needed is not shown or lies off the screen.
    static bool scrollIntoView(QMdiArea* frame, const QWidget* w, const QRect& screen, QString* why)
    {
        const QRect view = frame->viewport()->rect();
        const QRect r(w->mapTo(frame->viewport(), QPoint(0, 0)), w->size());
        auto use = [&](QScrollBar* bar, int delta, const char* which) {
            if (delta == 0)
                return true;
            if (!bar->isVisible() || !screen.contains(globalRect(bar))) {
                *why = QStringLiteral("no %1 scroll bar on the screen (%2)")
                           .arg(QLatin1String(which), bar->isVisible() ? describe(globalRect(bar)) : QStringLiteral("hidden"));
                return false;
            }
            bar->setValue(bar->value() + delta);
            return true;
        };
        int dx = 0, dy = 0;
        if (r.right() > view.right())
            dx = std::min(r.right() - view.right(), r.left() - view.left());
        else if (r.left() < view.left())
            dx = r.left() - view.left();
        if (r.bottom() > view.bottom())
            dy = std::min(r.bottom() - view.bottom(), r.top() - view.top());
        else if (r.top() < view.top())
            dy = r.top() - view.top();
        const bool ok = use(frame->horizontalScrollBar(), dx, "horizontal") && use(frame->verticalScrollBar(), dy, "vertical");
        QCoreApplication::processEvents();
        return ok;
    }

private slots:
    void initTestCase()
    {
        program_ = root_.path() + QStringLiteral("/program");
        QVERIFY(QDir().mkpath(program_));
        qputenv("NOBELSA_PROGRAM_DIR", program_.toLocal8Bit());
        qputenv("NOBELSA_SETTINGS_DIR", (root_.path() + QStringLiteral("/settings")).toLocal8Bit());
        nb::test::TempDatabase::usePrivateLockFolder();
        const QString built = QStringLiteral(NB_PROGRAM_DIR);
        QVERIFY(QFile::copy(built + QStringLiteral("/nobelsa.ini"), program_ + QStringLiteral("/nobelsa.ini")));
        const QString dbName = nb::win::TIniFile(program_ + QStringLiteral("/nobelsa.ini"))
                                   .ReadString(QStringLiteral("Database"), QStringLiteral("DatabaseName0"), QString());
        QVERIFY(!dbName.isEmpty());
        const QString folder = QFileInfo(dbName).path();
        QVERIFY(QDir(program_).mkpath(folder));
        QVERIFY(QFile::copy(built + QLatin1Char('/') + folder + QStringLiteral("/DB_NOBELSA2006.FDB"),
                            program_ + QLatin1Char('/') + folder + QStringLiteral("/DB_NOBELSA2006.FDB")));
        QVERIFY(QFile::copy(QStringLiteral(NB_TESSAROLL), program_ + QStringLiteral("/Tessaroll")));
        QDir(program_).mkdir(QStringLiteral("Version"));
        TFormLogin::ConnectPauseMs = 0;
        ReadVersionInfo();
        DM1 = new TDM1;
    }

    void cleanupTestCase()
    {
        delete FormMenu;
        FormMenu = nullptr;
        delete DM1;
        DM1 = nullptr;
    }

    void firstLoginFitsTheScreenAndReachesEveryControl()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QCOMPARE(screen.size(), QSize(1024, 768));

        nb::win::MessageRecorder rec;
        FormMenu = new TFormMenu;
        QTimer::singleShot(0, [] { QTest::mouseClick(FormLogin->btnLogin, Qt::LeftButton); });
        MainMenu()->FormCreate();
        QVERIFY(!nb::shell::TerminateRequested());
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("事業者マスタの地域区分を設定してください。")});

        // As the program shows its main window; the first show opens the office master.
        MainMenu()->ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(FormMenu));
        QTRY_VERIFY(FormMasJigyosya_202404 && FormMasJigyosya_202404->isVisible());
        QTest::qWait(100);
        QTRY_VERIFY(MainMenu()->isMaximized());

        // The frame: never larger than the working area, its minimum included.
        QVERIFY2(screen.contains(MainMenu()->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1 on a working area of %2")
                                .arg(describe(MainMenu()->frameGeometry()), describe(screen))));
        const QSize decoration = MainMenu()->frameGeometry().size() - MainMenu()->size();
        for (const QSize min : {MainMenu()->minimumSize(), MainMenu()->minimumSizeHint()})
            QVERIFY2(min.width() + decoration.width() <= screen.width()
                         && min.height() + decoration.height() <= screen.height(),
                     qPrintable(QStringLiteral("minimum %1x%2").arg(min.width()).arg(min.height())));

        // The master keeps its designed client area (taller only where its controls need it).
        QWidget* master = FormMasJigyosya_202404;
        auto* sub = qobject_cast<QMdiSubWindow*>(master->parentWidget());
        QVERIFY(sub && sub->isVisible());
        QCOMPARE(master->size(), QSize(1060, 650).expandedTo(master->minimumSizeHint()));
        shot(QStringLiteral("small_screen_office_master"));

        // Every control of the master: on the screen inside the frame's visible area, at once
        // or after scrolling the frame with scroll bars that are on the screen.
        QMdiArea* frame = MainMenu()->MdiArea;
        QStringList unreachable;
        int scrolledTo = 0;
        for (QWidget* w : master->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(master) || w->isWindow() || w->width() <= 0 || w->height() <= 0
                || insideOwnScrollArea(w, master))
                continue;
            const QRect view = globalRect(frame->viewport()).intersected(screen);
            QString why;
            if (!view.contains(globalRect(w))) {
                ++scrolledTo;
                if (!scrollIntoView(frame, w, screen, &why)) {
                    unreachable << QStringLiteral("%1 (%2) %3: %4").arg(w->objectName(),
                        QString::fromLatin1(w->metaObject()->className()), describe(globalRect(w)), why);
                    continue;
                }
            }
            if (!globalRect(frame->viewport()).intersected(screen).contains(globalRect(w)))
                unreachable << QStringLiteral("%1 (%2) %3 outside the visible %4").arg(w->objectName(),
                    QString::fromLatin1(w->metaObject()->className()), describe(globalRect(w)),
                    describe(globalRect(frame->viewport()).intersected(screen)));
            frame->horizontalScrollBar()->setValue(0);
            frame->verticalScrollBar()->setValue(0);
            QCoreApplication::processEvents();
        }
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QLatin1Char('\n'))));
        if (screen.width() < 1100)
            QVERIFY(scrolledTo > 0);  // the master is wider than a small screen's frame

        // 閉じる, reached as the clerk reaches it, closes the master; the menu is whole again.
        QPushButton* close = FormMasJigyosya_202404->BitBtnClose;
        QString why;
        QVERIFY2(scrollIntoView(frame, close, screen, &why), qPrintable(why));
        shot(QStringLiteral("small_screen_office_master_close"));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!FormMasJigyosya_202404);
        QVERIFY(MainMenu()->PanelSheet->isVisible());
        QCoreApplication::processEvents();
        for (QWidget* w : {static_cast<QWidget*>(MainMenu()->LabelVersion), static_cast<QWidget*>(MainMenu()->PanelMonth2),
                           static_cast<QWidget*>(MainMenu()->PanelMonth1), static_cast<QWidget*>(MainMenu()->PanelMenu)})
            QVERIFY2(screen.contains(globalRect(w)), qPrintable(QStringLiteral("%1 %2").arg(w->objectName(), describe(globalRect(w)))));
        shot(QStringLiteral("small_screen_menu"));

        rec.clear();
        rec.answer(nb::win::MsgResult::Yes);
        MainMenu()->close();
        QVERIFY(!DM1->Connected());
    }
};

int main(int argc, char** argv)
{
    // An office PC's small screen, unless a real display is used.
    QTemporaryDir config;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString path = config.filePath(QStringLiteral("offscreen.json"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(R"({"screens":[{"name":"office","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    }
    QApplication app(argc, argv);
    TestShellSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell_small_screen.moc"
