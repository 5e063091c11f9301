// The start-up as the program runs it, on a copy of the program folder the build assembles:
// the menu's creation reads the data list, logs in on the default entry (the seed copied and
// upgraded) and shows the menu, whose first show opens the office master whole; cancelling the
// first login ends the program.

#include "DataModule1.h"
#include "Form_Login.h"
#include "Form_Mas_Jigyosya_202404.h"
#include "Form_Menu.h"
#include "ShellGlobals.h"
#include "UnitVersion.h"
#include "platform/win/IniFile.h"
#include "platform/win/MessageBox.h"
#include "tests/support/TempDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestShellStartup : public QObject {
    Q_OBJECT
    QTemporaryDir root_;
    QString program_;

    // With NB_SHELL_SCREENSHOT_DIR set (a run under a real X display) saves the screen there.
    static void shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("NB_SHELL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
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
        delete DM1;
        DM1 = nullptr;
    }

    void defaultEntryLogsInAndShowsTheMenu()
    {
        nb::win::MessageRecorder rec;
        FormMenu = new TFormMenu;
        QString firstItem;
        QTimer::singleShot(0, [&] {
            firstItem = FormLogin->cmbData->currentText();
            QTest::mouseClick(FormLogin->btnLogin, Qt::LeftButton);
        });
        MainMenu()->FormCreate();
        QVERIFY(!nb::shell::TerminateRequested());
        QCOMPARE(firstItem, DataFiles[0].Name);
        QCOMPARE(DataIndex, 0);
        QVERIFY(DM1->Connected());
        QVERIFY(QFileInfo::exists(DM1->DatabaseName));
        QVERIFY(DM1->DatabaseName.startsWith(program_));
        // The upgraded seed has the columns the import writes.
        const QStringList cols = DM1->IBDatabase1.columnNames(QStringLiteral("M_KYOTAKU_SERVICE_CODE"));
        QVERIFY(cols.contains(QStringLiteral("CHAR_SERVICE_CODE")));
        QVERIFY(cols.contains(QStringLiteral("TATEMONO")));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("事業者マスタの地域区分を設定してください。")});

        MainMenu()->show();
        QCOMPARE(MainMenu()->lblDataName->text(), DataFiles[0].Name);
        QCOMPARE(MainMenu()->LabelVersion->text(),
                 QStringLiteral("%1.%2.%3").arg(ProgramVersion.Major).arg(ProgramVersion.Minor).arg(ProgramVersion.Release));
        QVERIFY(MainMenu()->LabelVersion->text() != QStringLiteral("0.0.0"));
        QCOMPARE(MainMenu()->PageControl1->currentWidget(), MainMenu()->TabSheetJukyusya);
        QVERIFY(MainMenu()->windowTitle().startsWith(QStringLiteral("Nobelsaシステムー【")));

        // The login asked for the offices' region class: the first show opens the office
        // master. It opened while the menu still had the size it was created with (a window
        // manager maximises the main window only after mapping it); once the menu is maximised
        // the master has its designed client area and every control of it is in view.
        QTRY_VERIFY(FormMasJigyosya_202404 && FormMasJigyosya_202404->isVisible());
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("事業者マスタの地域区分を設定してください。")});
        MainMenu()->setGeometry(QRect(0, 0, 1366, 768));
        QCoreApplication::processEvents();
        QWidget* master = FormMasJigyosya_202404;
        auto* sub = qobject_cast<QMdiSubWindow*>(master->parentWidget());
        QVERIFY(sub && sub->isVisible());
        // The designed 1060 x 650, taller only where its controls need more.
        QCOMPARE(master->size(), QSize(1060, 650).expandedTo(master->minimumSizeHint()));
        const QRect frameView(QPoint(0, 0), MainMenu()->MdiArea->viewport()->size());
        QVERIFY2(frameView.contains(sub->geometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4")
            .arg(sub->width()).arg(sub->height()).arg(sub->x()).arg(sub->y())));
        QWidget* close = FormMasJigyosya_202404->BitBtnClose;
        const QRect closeInSub(close->mapTo(sub, QPoint(0, 0)), close->size());
        QVERIFY(close->isVisible());
        QVERIFY2(sub->contentsRect().contains(closeInSub), qPrintable(QStringLiteral("閉じる at %1,%2 in %3x%4")
            .arg(closeInSub.x()).arg(closeInSub.y()).arg(sub->contentsRect().width()).arg(sub->contentsRect().height())));
        shot(QStringLiteral("first_login_office_master"));

        // Closing: asked, then the connection is closed.
        rec.clear();
        rec.answer(nb::win::MsgResult::Yes);
        MainMenu()->close();
        QVERIFY(!MainMenu()->isVisible());
        QVERIFY(!DM1->Connected());
    }

    // The program shows the menu maximised; it has the screen's working area already at its
    // first show (what that show opens is laid out in it), not the size it was created with.
    void mainWindowHasItsFullSizeAtItsFirstShow()
    {
        struct ShowWatch : QObject {
            QSize atShow;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Show && atShow.isEmpty())
                    atShow = static_cast<QWidget*>(o)->size();
                return false;
            }
        } watch;
        TFormMenu menu;
        menu.installEventFilter(&watch);
        menu.ShowMainWindow();
        QVERIFY(menu.isVisible());
        QCOMPARE(watch.atShow, QGuiApplication::primaryScreen()->availableGeometry().size());
        QVERIFY(menu.isMaximized());
        menu.removeEventFilter(&watch);
        menu.hide();
    }

    // ログイン pressed again and again while a login runs (its connect pause lets the clicks
    // through) starts no second login inside the first: each click returns at once and the
    // first login ends as it would alone.
    void clicksWhileTheLoginRunsStartNoSecondLogin()
    {
        nb::win::MessageRecorder rec;
        rec.answer(nb::win::MsgResult::Yes);
        DM1->Disconnect();
        TFormMenu menu;
        FormMenu = &menu;
        TFormLogin::ConnectPauseMs = 400;
        QList<qint64> clickMs;
        QElapsedTimer sinceFirst;
        QTimer clicker;
        clicker.setInterval(60);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            if (!FormLogin || clickMs.size() >= 4)
                return;
            QElapsedTimer t;
            t.start();
            QTest::mouseClick(FormLogin->btnLogin, Qt::LeftButton);
            clickMs << t.elapsed();
        });
        QTimer::singleShot(0, [&] {
            sinceFirst.start();
            clicker.start();
            QTest::mouseClick(FormLogin->btnLogin, Qt::LeftButton);
            clicker.stop();
        });
        menu.FormCreate();
        TFormLogin::ConnectPauseMs = 0;
        FormMenu = nullptr;
        const bool connected = DM1->Connected();
        DM1->Disconnect();  // the next test starts without a connection
        QVERIFY(!nb::shell::TerminateRequested());
        QVERIFY(connected);
        QVERIFY2(clickMs.size() >= 2, qPrintable(QString::number(clickMs.size())));
        for (qint64 ms : clickMs)
            QVERIFY2(ms < 200, qPrintable(QStringLiteral("a click took %1 ms").arg(ms)));
    }

    // Last: ending the program also ends every later modal loop of this process.
    void cancelAtStartEndsTheProgram()
    {
        nb::win::MessageRecorder rec;
        FormMenu = new TFormMenu;
        QTimer::singleShot(0, [] { QTest::mouseClick(FormLogin->btnCanel, Qt::LeftButton); });
        MainMenu()->FormCreate();
        QVERIFY(nb::shell::TerminateRequested());
        QVERIFY(!DM1->Connected());
        QCOMPARE(rec.count(), 0);
        delete FormMenu;
        nb::shell::ResetTerminateRequest();
    }

};

QTEST_MAIN(TestShellStartup)
#include "tst_shell_startup.moc"
