// The login and the forms of a PC whose data entry is on a Firebird server, against a private
// server on loopback: a server that refuses the user name or password says so at once; a PC
// whose login gave up on a server that does not answer ends at once; a master whose list
// could not be read is not left open with an empty list.

#include "DataModule1.h"
#include "Form_Login.h"
#include "Form_Mas_Sichoson.h"
#include "Form_Menu.h"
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
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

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
