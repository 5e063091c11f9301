// The login and the forms of a PC whose data entry is on a Firebird server, against a private
// server on loopback: a server that refuses the user name or password says so at once, and
// wrong logins in a row are each told what to check; a PC whose login gave up on a server that
// does not answer ends at once; a master whose list could not be read is not left open with an
// empty list; a server that is away is told in the program's words only; a restore whose
// server is killed before its replace says that the data is unchanged.

#include "DataModule1.h"
#include "Form_Login.h"
#include "Form_Mas_Sichoson.h"
#include "Form_Menu.h"
#include "ShellBackup.h"
#include "ShellGlobals.h"
#include "ShellLogin.h"
#include "ShellPlatform.h"
#include "platform/db/Database.h"
#include "platform/db/EngineMessages.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/win/IniFile.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace nb::shell;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "shell_server_login";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

void writeDatabaseSetting(const QString& name, const QVariant& value)
{
    nb::win::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\NOBELSA\\Database"), true));
    if (value.typeId() == QMetaType::Int)
        reg.WriteInteger(name, value.toInt());
    else
        reg.WriteString(name, value.toString());
}

class ServerLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!nb::test::FirebirdServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(root.isValid());
        nb::test::TempDatabase::usePrivateLockFolder();
        for (const char* d : {"program", "settings", "xdg", "runtime"})
            ASSERT_TRUE(QDir().mkpath(at(d)));
        QFile::setPermissions(at("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("NOBELSA_PROGRAM_DIR", QFile::encodeName(at("program")));
        qputenv("NOBELSA_SETTINGS_DIR", QFile::encodeName(at("settings")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(at("xdg")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(at("runtime")));
        app();
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
    }
    void TearDown() override
    {
        delete FormMenu;
        FormMenu = nullptr;
        delete DM1;
        DM1 = nullptr;
    }
    QString at(const char* rel) const { return QDir(root.path()).filePath(QString::fromLatin1(rel)); }

    // A server of its own with the working database made from the seed; the data list's
    // first entry names it.
    void startServer(nb::test::FirebirdServer& server)
    {
        QString why;
        ASSERT_TRUE(server.start(&why)) << why.toStdString();
        const QString data = QDir(server.dir()).filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), data + QStringLiteral("/DB_NOBELSA2012.FDB")));
        working = server.remote(data + QStringLiteral("/DB_NOBELSA2012.FDB"));
        nb::win::TIniFile ini(at("program/nobelsa.ini"));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name0"), QStringLiteral("本社"));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("DatabaseName0"), working);
        ReadDataFiles();
    }

    QTemporaryDir root;
    QString working;
};

// A server that refuses the user name or password of the settings says so at its first
// refusal: the login tries nothing more (the server would make each further try wait), the
// status line says that the connect failed and the clerk is told what to check, by the
// settings' own names. With the limit at its smallest and at the default alike, on a server
// that has seen no wrong login before.
TEST_F(ServerLoginTest, AWrongPasswordIsToldAtOnceNamingTheSettings)
{
    struct Case {
        const char* name;
        int queryTimeout;  // 0: not set
    };
    for (const Case& c : {Case{"QueryTimeout 5", 5}, Case{"the default limit", 0}}) {
        SCOPED_TRACE(c.name);
        nb::test::FirebirdServer server;
        startServer(server);
        if (HasFatalFailure())
            return;
        QFile::remove(nb::win::settingsFilePath());
        writeDatabaseSetting(QStringLiteral("Password"), QStringLiteral("not-the-password"));
        if (c.queryTimeout)
            writeDatabaseSetting(QStringLiteral("QueryTimeout"), c.queryTimeout);
        delete DM1;
        DM1 = new TDM1;

        nb::win::MessageRecorder rec;
        FormLogin = new TFormLogin(nullptr);
        QPointer<TFormLogin> dlg = FormLogin;
        dlg->show();
        const QString shots = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        QTimer grab;
        if (!shots.isEmpty()) {
            // The dialog and its message as the clerk sees them (under a real display).
            rec.onMessage([&](const nb::win::MessageRequest& m) {
                QMessageBox box(QMessageBox::Critical, m.caption.isEmpty() ? nb::win::applicationTitle() : m.caption,
                                m.text, QMessageBox::Ok, dlg);
                box.show();
                QTest::qWait(300);
                QScreen* screen = QGuiApplication::primaryScreen();
                screen->grabWindow(0).save(shots + QStringLiteral("/login_refused_%1.png").arg(c.queryTimeout));
            });
        }
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(dlg->btnLogin, Qt::LeftButton);
        const qint64 took = t.elapsed();

        ASSERT_TRUE(dlg);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_LT(took, 2000);
        EXPECT_EQ(QStringLiteral("データベースへ接続できませんでした・・・"), dlg->Label2->text());
        ASSERT_EQ(1, rec.count()) << rec.texts().join('|').toStdString();
        EXPECT_EQ(LoginRefusedText(), rec.last().text);
        for (const QString& named : {QStringLiteral("[SOFTWARE\\NOBELSA\\Database]"), QStringLiteral("UserName"),
                                     QStringLiteral("Password"), nb::win::settingsFilePath()})
            EXPECT_TRUE(rec.last().text.contains(named)) << named.toStdString();
        EXPECT_FALSE(DM1->Connected());
        delete dlg;
        // The data module's connect tells the refusal by the engine's code as well, and a path
        // the server does not have is no refusal.
        for (const auto& [path, refused] : {std::pair{working, true}, std::pair{working + QStringLiteral(".none"), false}}) {
            if (!refused)
                writeDatabaseSetting(QStringLiteral("Password"), server.password());
            TDM1 pc;
            pc.DatabaseName = path;
            try {
                pc.Connect();
                ADD_FAILURE() << "opened " << path.toStdString();
            } catch (const nb::db::DbError& e) {
                EXPECT_EQ(refused, nb::db::IsLoginRefused(e)) << e.message().toStdString();
            }
        }
        std::printf("%s: told after %lld ms\n", c.name, static_cast<long long>(took));
    }
}

// A PC's program whose login gave up on a server that does not answer: after the login's
// return the program ends at once, as the program does when its login is cancelled.
TEST_F(ServerLoginTest, AProgramWhoseLoginGaveUpEndsAtOnce)
{
    nb::test::FirebirdServer server;
    startServer(server);
    writeDatabaseSetting(QStringLiteral("QueryTimeout"), 5);
    ASSERT_TRUE(server.freeze());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NB_LOGIN_CHILD_DB"), working);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=ServerLoginChild.LogsInOnceAndEnds")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("RETURNED") && child.state() == QProcess::Running && t.elapsed() < 60000) {
        child.waitForReadyRead(20);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("RETURNED")) << out.toStdString();
    QElapsedTimer ending;
    ending.start();
    const bool ended = child.waitForFinished(20000);
    const qint64 took = ending.elapsed();
    out += child.readAllStandardOutput();
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(server.thaw());
    EXPECT_TRUE(ended);
    EXPECT_LT(took, 2000) << out.toStdString();
    // It was the limit that ended the login.
    EXPECT_TRUE(out.contains(QStringLiteral("秒以内に応答しませんでした。").toUtf8())) << out.toStdString();
    std::printf("ended %lld ms after the login's return\n", static_cast<long long>(took));
}

// 市町村マスタ opened from the menu while its list cannot be read (the server does not answer,
// or it was restarted under the PC's connection): after the connection message the form is not
// there with an empty list, the menu's sheet is; opened again once the server answers, it reads
// again and shows its rows.
TEST_F(ServerLoginTest, AMasterWhoseListCannotBeReadDoesNotOpenEmpty)
{
    nb::test::FirebirdServer server;
    startServer(server);
    writeDatabaseSetting(QStringLiteral("QueryTimeout"), 5);
    {
        nb::db::Connection c;
        c.open(working, dbUserName(), dbPassword());
        nb::db::Query q(c);
        q.setSql(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (:ID, :NAME)"));
        for (int id : {131016, 131024}) {
            q.paramByName(QStringLiteral("ID")).setInteger(id);
            q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("千代田区"));
            q.execute();
        }
        c.defaultTransaction().commit();
    }
    DM1 = new TDM1;
    DM1->DatabaseName = working;
    ServiceYMonth = 202406;
    FormMenu = new TFormMenu;
    MainMenu()->resize(1366, 768);
    MainMenu()->show();

    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    const Case cases[] = {
        {"the server does not answer", [&] { ASSERT_TRUE(server.freeze()); }, [&] { ASSERT_TRUE(server.thaw()); }},
        {"the server was restarted", [&] { QString why; ASSERT_TRUE(server.restart(&why)) << why.toStdString(); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DM1->Connect();
        ASSERT_TRUE(DM1->Connected());
        c.breakIt();
        nb::win::MessageRecorder rec;
        MainMenu()->pageButton(QStringLiteral("BitBtnSichoson"))->click();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        c.mendIt();
        ASSERT_EQ(1, rec.count()) << rec.texts().join('|').toStdString();
        EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("データベースサーバー"))) << rec.last().text.toStdString();
        EXPECT_TRUE(!FormMasSichoson || !FormMasSichoson->isVisible());
        for (QMdiSubWindow* sub : MainMenu()->MdiArea->subWindowList())
            EXPECT_FALSE(sub->isVisible() && sub->widget() && sub->widget()->isVisible())
                << sub->windowTitle().toStdString();
        EXPECT_TRUE(MainMenu()->PanelSheet->isVisible());
        const QString shots = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            MainMenu()->grab().save(shots + QStringLiteral("/master_not_opened_%1.png").arg(&c - cases));

        // The next opening reads again.
        rec.clear();
        MainMenu()->pageButton(QStringLiteral("BitBtnSichoson"))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(0, rec.count()) << rec.texts().join('|').toStdString();
        ASSERT_TRUE(FormMasSichoson);
        EXPECT_TRUE(FormMasSichoson->isVisible());
        EXPECT_EQ(2, FormMasSichoson->GridList->filledRows());
        EXPECT_EQ(QStringLiteral("131016"), FormMasSichoson->GridList->cell(0, 1));
        if (!shots.isEmpty())
            MainMenu()->grab().save(shots + QStringLiteral("/master_opened_again_%1.png").arg(&c - cases));
        FormMasSichoson->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Six wrong logins in a row at the smallest limit. The server makes every fourth wrong login
// in a row wait about as long as that limit before it refuses it: each login is told that the
// user name or password was refused, or, where the limit ended the wait first, that the
// server did not answer and that a delayed refusal can be the cause, by the settings' names.
TEST_F(ServerLoginTest, EveryWrongLoginInARowIsToldToCheckTheSettings)
{
    nb::test::FirebirdServer server;
    startServer(server);
    if (HasFatalFailure())
        return;
    writeDatabaseSetting(QStringLiteral("Password"), QStringLiteral("not-the-password"));
    writeDatabaseSetting(QStringLiteral("QueryTimeout"), 5);
    const int limit = TDM1::ServerWaitLimit();
    LoginHooks hooks;
    hooks.connectPauseMs = 0;
    QStringList seen;
    for (int login = 1; login <= 6; ++login) {
        SCOPED_TRACE(login);
        TDM1 pc;
        QElapsedTimer t;
        t.start();
        const LoginResult r = RunLogin(pc, 0, working, hooks);
        const qint64 took = t.elapsed();
        EXPECT_FALSE(pc.Connected());
        if (r.outcome == LoginOutcome::ConnectFailed) {
            EXPECT_EQ(LoginRefusedText(), r.message);
            seen << QStringLiteral("%1:refused %2 ms").arg(login).arg(took);
            continue;
        }
        EXPECT_EQ(LoginOutcome::Stopped, r.outcome) << r.message.toStdString();
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("データベースサーバーが%1秒以内に応答しませんでした。").arg(limit)))
            << r.message.toStdString();
        for (const QString& named : {QStringLiteral("パスワード"), QStringLiteral("[SOFTWARE\\NOBELSA\\Database]"),
                                     QStringLiteral("UserName"), QStringLiteral("Password"), nb::win::settingsFilePath()})
            EXPECT_TRUE(r.message.contains(named)) << named.toStdString() << " in " << r.message.toStdString();
        EXPECT_FALSE(r.message.contains(QStringLiteral("did not answer"))) << r.message.toStdString();
        seen << QStringLiteral("%1:no answer %2 ms").arg(login).arg(took);
        const QString shots = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QMessageBox box(QMessageBox::Critical, nb::win::applicationTitle(), r.message, QMessageBox::Ok);
            box.show();
            QTest::qWait(300);
            box.grab().save(shots + QStringLiteral("/login_no_answer_%1.png").arg(login));
        }
    }
    std::printf("%s\n", seen.join(QLatin1Char(' ')).toUtf8().constData());
}

// Standard error of this process, kept in a file while the capture lives.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        if (!file_.open())
            return;
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// A PC whose program had ended its connection itself (as after each save of a PC that
// reconnects) meets a server that does not answer, or is down: the action that connects, and
// a form opened from the menu, are told the program's sentence alone; the engine's text goes
// to standard error for support.
TEST_F(ServerLoginTest, AConnectToAServerAwayAfterTheProgramEndedItsConnectionIsToldInJapaneseOnly)
{
    nb::test::FirebirdServer server;
    startServer(server);
    if (HasFatalFailure())
        return;
    writeDatabaseSetting(QStringLiteral("QueryTimeout"), 5);
    DM1 = new TDM1;
    DM1->DatabaseName = working;
    ServiceYMonth = 202406;
    FormMenu = new TFormMenu;
    MainMenu()->resize(1366, 768);
    MainMenu()->show();

    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
        QString told;
    };
    // The server that is down comes last: a stopped server does not come back on its port.
    const Case cases[] = {
        {"the server does not answer", [&] { ASSERT_TRUE(server.freeze()); }, [&] { ASSERT_TRUE(server.thaw()); },
         nb::db::ServerAwayText(TDM1::ServerWaitLimit())},
        {"the server is down", [&] { server.stop(); }, [] {}, nb::db::ServerAwayText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DM1->Connect();
        ASSERT_TRUE(DM1->Connected());
        DM1->Disconnect();
        c.breakIt();
        StderrCapture err;
        QString engine;
        try {
            TDM1::Work work(*DM1);
            ADD_FAILURE() << "connected";
        } catch (const nb::db::DbError& e) {
            EXPECT_EQ(c.told.toStdString(), e.what());
            EXPECT_EQ(c.told.toStdString(), nb::db::EngineMessage(e).toStdString());
            EXPECT_EQ(c.told.toStdString(), nb::db::UserErrorText(e).toStdString());
            engine = e.engineText();
        }
        nb::win::MessageRecorder rec;
        MainMenu()->pageButton(QStringLiteral("BitBtnSichoson"))->click();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        const QString kept = err.text();
        c.mendIt();
        ASSERT_EQ(1, rec.count()) << rec.texts().join('|').toStdString();
        EXPECT_EQ(c.told.toStdString(), rec.last().text.toStdString());
        const QString shots = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QMessageBox box(QMessageBox::Critical, nb::win::applicationTitle(), rec.last().text, QMessageBox::Ok,
                            FormMenu);
            box.show();
            QTest::qWait(300);
            MainMenu()->grab().save(shots + QStringLiteral("/server_away_%1.png").arg(&c - cases));
            box.grab().save(shots + QStringLiteral("/server_away_box_%1.png").arg(&c - cases));
        }
        // The engine's own words, for support.
        ASSERT_NE(c.told, engine);
        const QString lastLine = engine.trimmed().section(QLatin1Char('\n'), -1);
        EXPECT_FALSE(lastLine.isEmpty());
        EXPECT_GE(kept.count(lastLine), 2) << kept.toStdString();
    }
    // A backup to the server that is down says the same, the backup library's words kept
    // for support.
    StderrCapture err;
    QStringList said;
    BackupUi ui;
    ui.ask = [](const QString&, bool) { return true; };
    ui.information = [&](const QString& t) { said << t; };
    ui.error = [&](const QString& t) { said << t; };
    ui.pauseMs = 0;
    ASSERT_TRUE(QDir().mkpath(at("backup")));
    EXPECT_EQ(BackupOutcome::Failed, RunBackup(*DM1, QStringLiteral("本社"), at("backup"), ui));
    EXPECT_EQ(QStringList{QStringLiteral("バックアップは異常終了しました。再度バックアップを行ってください。\n\r")
                          + nb::db::ServerAwayText()},
              said);
    EXPECT_TRUE(err.text().contains(QStringLiteral("Unable to complete network request")));
}

// The server killed (and started again) while a restore builds its copy beside the working
// database, the restoring PC's program alive: the restore is told failed, and that the data is
// as it was, which it is (what was saved after the backup is there), and the next login works
// with it.
TEST_F(ServerLoginTest, ARestoreWhoseServerIsKilledWhileItBuildsTheCopySaysTheDataIsUnchanged)
{
    nb::test::FirebirdServer server;
    startServer(server);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(QDir().mkpath(at("backup")));
    TDM1 dm;
    dm.DatabaseName = working;
    QStringList said;
    BackupUi ui;
    ui.ask = [](const QString&, bool) { return true; };
    ui.information = [&](const QString& t) { said << t; };
    ui.error = [&](const QString& t) { said << t; };
    ui.pauseMs = 0;
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    const auto savedSinceTheBackup = [&] {
        nb::db::Connection c;
        c.open(working, dbUserName(), dbPassword());
        nb::db::Query q(c);
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM M_SICHOSON WHERE SICHOSON_ID = :ID"));
        q.paramByName(QStringLiteral("ID")).setInteger(131016);
        q.open();
        const int n = q.fieldByName(QStringLiteral("N")).asInteger();
        q.close();
        c.defaultTransaction().commit();
        return n;
    };
    {
        nb::db::Connection c;
        c.open(working, dbUserName(), dbPassword());
        nb::db::Query q(c);
        q.setSql(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (:ID, :NAME)"));
        q.paramByName(QStringLiteral("ID")).setInteger(131016);
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("千代田区"));
        q.execute();
        c.defaultTransaction().commit();
    }

    // The copy's job runs; the server is killed once the copy's file is there.
    const QString copyFile = QDir(server.dir()).filePath(QStringLiteral("data/TEMP_DB_NOBELSA2012.FDB"));
    BackupLibrary& lib = backupLibrary();
    const BackupLibrary kept = lib;
    bool killedInTheJob = false;
    lib.restore = [&](const QString& db, const QString& fbk) {
        std::exception_ptr failure;
        std::atomic<bool> ended{false};
        std::thread job([&] {
            try {
                kept.restore(db, fbk);
            } catch (...) {
                failure = std::current_exception();
            }
            ended = true;
        });
        QElapsedTimer t;
        t.start();
        while (!ended && !QFileInfo::exists(copyFile) && t.elapsed() < 30000)
            QThread::msleep(2);
        killedInTheJob = !ended;
        QString why;
        const bool restarted = server.restart(&why);
        job.join();
        EXPECT_TRUE(restarted) << why.toStdString();
        if (failure)
            std::rethrow_exception(failure);
    };
    said.clear();
    const BackupOutcome outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
    lib = kept;
    ASSERT_TRUE(killedInTheJob);
    EXPECT_EQ(BackupOutcome::Failed, outcome);
    ASSERT_EQ(1, said.size()) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("リストアに失敗しました。\n\r") + nb::db::ServerAwayText()))
        << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("\nデータは元のままです。"))) << said[0].toStdString();
    EXPECT_EQ(1, savedSinceTheBackup());
    LoginHooks hooks;
    const WorkingDatabasePrep prep = PrepareWorkingDatabase(server.remote(QDir(server.dir()).filePath(QStringLiteral("data/"))), hooks);
    EXPECT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
    TDM1 next;
    next.DatabaseName = working;
    EXPECT_NO_THROW(next.Connect());
}

// What the login dialog leaves on screen: a stop on the upgrader clears the status line as
// the login's other stops do; a server that is down is told with the program's server
// sentence in the error box, the status line saying that the connect failed, the engine's
// text on standard error only.
TEST_F(ServerLoginTest, TheLoginDialogTellsAStopOnTheUpgraderAndAServerThatIsDown)
{
    nb::test::FirebirdServer server;
    startServer(server);
    if (HasFatalFailure())
        return;
    // An upgrader that fails (the working database keeps the seed's schema).
    const QString upgrader = at("program/") + QLatin1String(kUpgraderName);
    {
        QFile f(upgrader);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho '" + QStringLiteral("データ「本社」の更新が完了していません（変更 3 を反映できませんでした）。"
                                                    "次回のログイン時に、もう一度更新します。").toUtf8() + "'\nexit 1\n");
    }
    QFile::setPermissions(upgrader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    DM1 = new TDM1;
    struct Case {
        const char* name;
        std::function<void()> before;
        QString status;
        QString box;
    };
    const Case cases[] = {
        {"a stop on the upgrader", [] {}, QString(),
         QStringLiteral("データベースの更新が正常に終了しませんでした。\nデータ「本社」の更新が完了していません（変更 3 を反映できませんでした）。"
                        "次回のログイン時に、もう一度更新します。")},
        {"a run marker left over the older data, no upgrader on this PC",
         [&] {
             QFile::remove(upgrader);
             BackupLibrary& lib = backupLibrary();
             lib.release(lib.holdNew(RestoreRunFileFor(working), false), false);
         },
         QString(), RestoreDoneNoUpgraderText()},
        {"the server is down", [&] { server.stop(); }, QStringLiteral("データベースへ接続できませんでした・・・"),
         nb::db::ServerAwayText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        nb::win::MessageRecorder rec;
        FormLogin = new TFormLogin(nullptr);
        QPointer<TFormLogin> dlg = FormLogin;
        dlg->show();
        const QString shots = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            rec.onMessage([&](const nb::win::MessageRequest& m) {
                QMessageBox box(QMessageBox::Warning, nb::win::applicationTitle(), m.text, QMessageBox::Ok, dlg);
                box.show();
                QTest::qWait(300);
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    shots + QStringLiteral("/login_%1.png").arg(&c - cases));
            });
        }
        StderrCapture err;
        QTest::mouseClick(dlg->btnLogin, Qt::LeftButton);
        const QString kept = err.text();
        ASSERT_TRUE(dlg);
        if (!shots.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/login_%1_after.png").arg(&c - cases));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(c.status.toStdString(), dlg->Label2->text().toStdString());
        ASSERT_EQ(1, rec.count()) << rec.texts().join('|').toStdString();
        EXPECT_EQ(c.box.toStdString(), rec.last().text.toStdString());
        EXPECT_FALSE(DM1->Connected());
        if (c.box == nb::db::ServerAwayText()) {
            EXPECT_TRUE(kept.contains(QStringLiteral("Unable to complete network request"))) << kept.toStdString();
        }
        delete dlg;
        if (c.box == RestoreDoneNoUpgraderText()) {
            const QString folder = QFileInfo(QString(working).section(QLatin1Char(':'), -1)).absolutePath();
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/RESTORING_DB_NOBELSA2012.FDB")))
                << "the marker went over data that was not upgraded";
        }
    }
}

// A first login of a new data entry while another entry of the data list cannot be upgraded
// (its server is away): the upgrader's warning names the other entry, and the login goes on
// into the new entry, upgraded, with its region step. Embedded and through a server.
TEST_F(ServerLoginTest, AFirstLoginGoesOnWhereOnlyAnotherEntryCannotBeUpgraded)
{
    const QString upgrader = at("program/") + QLatin1String(kUpgraderName);
    ASSERT_TRUE(QFile::copy(QStringLiteral(NB_TESSAROLL), upgrader));
    QFile::setPermissions(upgrader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("NOBELSA_UPGRADER_REPORT_MS", "0");
    nb::test::FirebirdServer server;
    QString why;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    // A port nobody listens on: the server of that entry is away.
    const QString away = QStringLiteral("localhost/1:/nowhere/data/");
    struct Case {
        const char* name;
        QString folder;  // where the seed lies; the new entry
    };
    const QString serverData = QDir(server.dir()).filePath(QStringLiteral("data"));
    const Case cases[] = {
        {"embedded", at("program/Data/New/")},
        {"through a server", server.remote(serverData + QLatin1Char('/'))},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString local = c.folder.contains(QLatin1Char(':')) ? serverData : at("program/Data/New");
        ASSERT_TRUE(QDir().mkpath(local));
        ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), local + QStringLiteral("/DB_NOBELSA2006.FDB")));
        QFile::remove(at("program/nobelsa.ini"));
        nb::win::TIniFile ini(at("program/nobelsa.ini"));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name%1").arg(index), QStringLiteral("新規"));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("DatabaseName%1").arg(index), c.folder);
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name9"), QStringLiteral("支店"));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("DatabaseName9"), away);
        ReadDataFiles();
        QStringList warned;
        LoginHooks hooks;
        hooks.warning = [&](const QString& t) { warned << t; };
        hooks.information = [&](const QString& t) { warned << t; };
        hooks.runUpgrader = [](const QString& p) { return runProgramAndWait(p); };
        hooks.connectPauseMs = 0;
        TDM1 dm;
        const LoginResult r = RunLogin(dm, index, c.folder, hooks);
        EXPECT_TRUE(r.seedCopied);
        EXPECT_TRUE(r.outcome == LoginOutcome::LoggedIn || r.outcome == LoginOutcome::ImportFailed)
            << int(r.outcome) << " " << r.message.toStdString() << " " << warned.join('|').toStdString();
        EXPECT_TRUE(r.regionReset);
        ASSERT_FALSE(warned.isEmpty());
        EXPECT_TRUE(warned[0].contains(QStringLiteral("データ「支店」"))) << warned[0].toStdString();
        EXPECT_FALSE(warned[0].contains(QStringLiteral("データ「新規」"))) << warned[0].toStdString();
        EXPECT_EQ(SchemaState::UpToDate, ReadSchemaState(dm.DatabaseName));
        dm.Disconnect();
        ++index;
    }
}

} // namespace

// The PC of AProgramWhoseLoginGaveUpEndsAtOnce: run only as its child process. It ends as
// the program ends.
TEST(ServerLoginChild, LogsInOnceAndEnds)
{
    const QString db = qEnvironmentVariable("NB_LOGIN_CHILD_DB");
    if (db.isEmpty())
        GTEST_SKIP() << "run by the ending test only";
    DM1 = new TDM1;
    LoginHooks hooks;
    hooks.connectPauseMs = 0;
    const LoginResult r = RunLogin(*DM1, 0, db, hooks);
    std::printf("RETURNED %d %s\n", int(r.outcome), r.message.toUtf8().constData());
    std::fflush(stdout);
    delete DM1;
    DM1 = nullptr;
    EndProgram(0);
}
