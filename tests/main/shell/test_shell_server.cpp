// Backup, restore and the first login of a data entry on a Firebird server ("host/port:path"),
// against a private server on loopback: the backup lands on this PC, owner-only; a restore
// is refused while another connection is open, leaves nothing behind when it fails, and
// replaces the working database when it works; a new server entry is made from the seed in
// its server folder, or the administrator is told what to do.

#include "DataModule1.h"
#include "ShellBackup.h"
#include "ShellLogin.h"
#include "ShellPlatform.h"
#include "platform/db/Database.h"
#include "platform/win/Registry.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDatabase.h"
#include "ShellTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nb::shell;
using namespace nb::shell::test;

namespace {

// A marker the tests write into M_SICHOSON to tell one database state from another.
int markers(const QString& database)
{
    nb::db::Connection c;
    c.open(database, dbUserName(), dbPassword());
    nb::db::Query q(c);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM M_SICHOSON WHERE SICHOSON_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(987654);
    q.open();
    const int n = q.fieldByName(QStringLiteral("N")).asInteger();
    q.close();
    c.defaultTransaction().commit();
    return n;
}

void addMarker(const QString& database)
{
    nb::db::Connection c;
    c.open(database, dbUserName(), dbPassword());
    nb::db::Query q(c);
    q.setSql(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID) VALUES (:ID)"));
    q.paramByName(QStringLiteral("ID")).setInteger(987654);
    q.execute();
    c.defaultTransaction().commit();
}

class ShellServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!nb::test::FirebirdServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(root.isValid());
        nb::test::TempDatabase::usePrivateLockFolder();
        for (const char* d : {"program", "settings", "backup", "xdg"})
            ASSERT_TRUE(QDir().mkpath(at(d)));
        qputenv("NOBELSA_PROGRAM_DIR", QFile::encodeName(at("program")));
        qputenv("NOBELSA_SETTINGS_DIR", QFile::encodeName(at("settings")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(at("xdg")));
        qputenv("QT_QPA_PLATFORM", "offscreen");  // the upgrader's window
        ASSERT_TRUE(server.start(&why)) << why.toStdString();
        serverData = QDir(server.dir()).filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(serverData));
        working = server.remote(serverData + QStringLiteral("/DB_NOBELSA2012.FDB"));

        ui.ask = [](const QString&, bool) { return true; };
        ui.information = [this](const QString& t) { said << t; };
        ui.error = [this](const QString& t) { said << t; };
        ui.warning = [this](const QString& t) { said << t; };
        ui.pauseMs = 0;
    }
    QString at(const char* rel) const { return QDir(root.path()).filePath(QString::fromLatin1(rel)); }
    QString onServer(const char* name) const { return QDir(serverData).filePath(QString::fromLatin1(name)); }
    // The working database on the server, made from the seed.
    void makeWorking()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), onServer("DB_NOBELSA2012.FDB")));
        dm.DatabaseName = working;
    }
    QStringList serverFiles() const { return QDir(serverData).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir root;
    nb::test::FirebirdServer server;
    QString serverData;
    QString working;
    TDM1 dm;
    BackupUi ui;
    QStringList said;
};

TEST_F(ShellServerTest, BackupLandsOnThisPcOwnerOnlyAndRestores)
{
    makeWorking();
    addMarker(working);
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    EXPECT_EQ(QStringList{QStringLiteral("バックアップは正常に終了しました。")}, said);
    const QString fbk = at("backup/DB_NOBELSA2012.FBK");
    EXPECT_EQ(0600, modeOf(fbk));
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FBK")}, QDir(at("backup")).entryList(QDir::Files | QDir::Hidden));
    // Nothing was written on the server's side.
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());

    // The file is a whole backup of the working database: it restores here, embedded.
    const QString local = at("backup/check.fdb");
    backupLibrary().restore(local, fbk);
    CheckRestoredDatabase(local);
    EXPECT_EQ(1, markers(local));
}

TEST_F(ShellServerTest, RestoreIsRefusedWhileAnotherPcIsConnectedAndWorksAlone)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui));
    addMarker(working);  // after the backup: the restore takes it away again
    ASSERT_EQ(1, markers(working));

    {
        nb::db::Connection otherPc;
        otherPc.open(working, dbUserName(), dbPassword());
        dm.Connect();
        said.clear();
        EXPECT_EQ(BackupOutcome::Refused, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
        ASSERT_EQ(1, said.size());
        EXPECT_EQ(QStringLiteral("他のパソコンなどから 1 件の接続があるため、リストアできません。\n"
                                 "ほかのパソコンでこのシステムを終了してから、もう一度リストアしてください。"),
                  said[0]);
        EXPECT_EQ(1, markers(working));
        EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
    }

    dm.Connect();  // this PC's own connection does not count
    said.clear();
    EXPECT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    EXPECT_EQ(QStringList{QStringLiteral("リストアは正常に終了しました。")}, said);
    EXPECT_EQ(0, markers(working));
    CheckRestoredDatabase(working);
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
}

TEST_F(ShellServerTest, AFailedRestoreLeavesNothingThatBlocksTheNext)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui));
    addMarker(working);
    const QString fbk = at("backup/DB_NOBELSA2012.FBK");
    const QByteArray whole = fileBytes(fbk);

    // Cut short: the restore fails half-way on the server.
    writeBytes(fbk, whole.left(whole.size() / 2));
    said.clear();
    EXPECT_EQ(BackupOutcome::Failed, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    ASSERT_EQ(1, said.size());
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("リストアに失敗しました。\n\rバックアップファイルが不完全です")))
        << said[0].toStdString();
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
    EXPECT_EQ(1, markers(working));

    // A work database an earlier attempt left behind (a program ended half-way) is dropped
    // first as well.
    ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), onServer("TEMP_DB_NOBELSA2012.FDB")));
    writeBytes(fbk, whole);
    said.clear();
    EXPECT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    EXPECT_EQ(QStringList{QStringLiteral("リストアは正常に終了しました。")}, said);
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
    EXPECT_EQ(0, markers(working));
}

// The first login on a server entry whose database does not exist yet.
TEST_F(ShellServerTest, FirstLoginMakesTheServerDatabaseFromTheSeed)
{
    const QString upgrader = at("program/") + QLatin1String(kUpgraderName);
    ASSERT_TRUE(QFile::copy(QStringLiteral(NB_TESSAROLL), upgrader));
    QFile::setPermissions(upgrader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile ini(at("program/nobelsa.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\r\nName0=A\r\nDatabaseName0=" + working.toUtf8() + "\r\n");
    }
    LoginHooks hooks;
    QStringList status;
    hooks.status = [&](const QString& t) { status << t; };
    hooks.information = [this](const QString& t) { said << t; };
    hooks.warning = [this](const QString& t) { said << t; };
    hooks.runUpgrader = runAndWait;
    hooks.connectPauseMs = 0;

    // No seed in the server folder: the administrator is told what to do, and no copy is
    // announced.
    {
        TDM1 login;
        const LoginResult r = RunLogin(login, 0, working, hooks);
        EXPECT_EQ(LoginOutcome::Stopped, r.outcome);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("サーバーにデータベース「") + working
                                         + QStringLiteral("」がまだありません。\n管理者の方へ: 種データベース「DB_NOBELSA2006.FDB」")))
            << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("サーバーのフォルダ「") + serverData + QStringLiteral("/」")))
            << r.message.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("データベースのコピーをしています・・・")));
        EXPECT_TRUE(said.isEmpty());
        EXPECT_TRUE(serverFiles().isEmpty());
    }

    // With the seed there: the database is made through the server, upgraded, and the
    // region step asks for the offices' region class.
    ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), onServer("DB_NOBELSA2006.FDB")));
    status.clear();
    TDM1 login;
    const LoginResult r = RunLogin(login, 0, working, hooks);
    EXPECT_TRUE(r.seedCopied);
    EXPECT_TRUE(r.regionReset);
    EXPECT_TRUE(r.upgraderRun);
    EXPECT_TRUE(status.contains(QStringLiteral("データベースのコピーをしています・・・")));
    EXPECT_TRUE(said.contains(QStringLiteral("事業者マスタの地域区分を設定してください。"))) << said.join('|').toStdString();
    EXPECT_TRUE(login.Connected() || r.outcome == LoginOutcome::ImportFailed) << int(r.outcome);
    login.Disconnect();
    CheckRestoredDatabase(working);
    EXPECT_TRUE(QFileInfo::exists(onServer("DB_NOBELSA2012.FDB")));

    // The next login finds it and copies nothing.
    said.clear();
    status.clear();
    TDM1 again;
    const LoginResult next = RunLogin(again, 0, working, hooks);
    EXPECT_FALSE(next.seedCopied);
    EXPECT_FALSE(next.regionReset);
    EXPECT_FALSE(status.contains(QStringLiteral("データベースのコピーをしています・・・")));
}

} // namespace
