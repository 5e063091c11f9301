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
#include "platform/db/EngineMessages.h"
#include "platform/win/Registry.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/WorkingDatabase.h"
#include "ShellTestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <csignal>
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


// Rows enough that a restore through the server takes a few seconds.
constexpr int kFillRows = 40000;

void fill(const QString& database, int rows)
{
    nb::db::Connection c;
    c.open(database, dbUserName(), dbPassword());
    c.executeImmediate(QStringLiteral("CREATE TABLE T_FILL (ID INTEGER, T VARCHAR(200))"));
    c.defaultTransaction().commit();
    // One statement on the server (no parameters: the count is the test's own constant).
    c.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                                      "WHILE (I < %1) DO BEGIN INSERT INTO T_FILL VALUES (:I, LPAD('', 150, 'x')); "
                                      "I = I + 1; END END")
                           .arg(rows));
    c.defaultTransaction().commit();
}

int countOf(const QString& database, const QString& select)
{
    nb::db::Connection c;
    c.open(database, dbUserName(), dbPassword());
    nb::db::Query q(c);
    q.setSql(select);
    q.open();
    const int n = q.fieldByName(QStringLiteral("N")).asInteger();
    q.close();
    c.defaultTransaction().commit();
    return n;
}

int fillRows(const QString& database)
{
    return countOf(database, QStringLiteral("SELECT COUNT(*) AS N FROM T_FILL"));
}

int shutdownMode(const QString& database)
{
    return countOf(database, QStringLiteral("SELECT MON$SHUTDOWN_MODE AS N FROM MON$DATABASE"));
}

// Puts the library back as it was when a test replaced one of its calls.
struct LibraryRestorer {
    BackupLibrary saved = backupLibrary();
    ~LibraryRestorer() { backupLibrary() = saved; }
};

struct CrowdedRestores;

class ShellServerTest : public ::testing::Test {
    friend struct CrowdedRestores;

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
    // The working database on the server, up to date (the seed brought up by the upgrader
    // library): a restore of its backup has nothing left to upgrade.
    void makeWorking()
    {
        const nb::test::WorkingDatabase upToDate(false);
        ASSERT_TRUE(QFile::copy(upToDate.path(), onServer("DB_NOBELSA2012.FDB")));
        dm.DatabaseName = working;
    }
    // The working database on the server at the seed's schema: the upgrader has work to do.
    void makeOlderWorking()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), onServer("DB_NOBELSA2012.FDB")));
        dm.DatabaseName = working;
    }
    QStringList serverFiles() const { return QDir(serverData).entryList(QDir::Files | QDir::Hidden); }
    // A login that clears up after a run whose marker was left over restored data of an older
    // schema: it upgrades the data while it still holds the marker, then drops the marker.
    void expectALoginUpgradesBeforeTheMarkerGoes();
    // A restore through the server (a program of its own, ShellServerChild.RunsOneRestoreThatLosesItsServer)
    // whose server is frozen at `at`: it ends through EndProgram within its bound, keeps its
    // run marker and tells the clerk that the server did not answer; the next login clears up.
    void expectARestoreFrozenAtEndsAtItsBound(const char* at);
    // The settings' wait and job limits of a few seconds.
    void setShortServerLimits();
    // The upgrader in the program folder, with the working database as data entry 0.
    void installUpgrader()
    {
        const QString upgrader = at("program/") + QLatin1String(kUpgraderName);
        ASSERT_TRUE(QFile::copy(QStringLiteral(NB_TESSAROLL), upgrader));
        QFile::setPermissions(upgrader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile ini(at("program/nobelsa.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\r\nName0=A\r\nDatabaseName0=" + working.toUtf8() + "\r\n");
        qputenv("NOBELSA_UPGRADER_REPORT_MS", "0");
    }
    QString serverFolder() const { return server.remote(serverData + QLatin1Char('/')); }
    // A working database of kFillRows rows, its backup, and then one marker (the old data).
    void makeFilledWorkingAndBackup()
    {
        makeWorking();
        fill(working, kFillRows);
        ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
        addMarker(working);
        said.clear();
    }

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


// The login that starts the upgrader on a server database another PC uses: the schema stays
// as it was, the clerk is told how many connections are in the way, and the login goes on
// only once the upgrade could run.
TEST_F(ShellServerTest, ALoginWaitsForTheSchemaWhileAnotherPcIsConnected)
{
    const QString upgrader = at("program/") + QLatin1String(kUpgraderName);
    ASSERT_TRUE(QFile::copy(QStringLiteral(NB_TESSAROLL), upgrader));
    QFile::setPermissions(upgrader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile ini(at("program/nobelsa.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\r\nName0=A\r\nDatabaseName0=" + working.toUtf8() + "\r\n");
    }
    qputenv("NOBELSA_UPGRADER_REPORT_MS", "0");
    makeOlderWorking();  // the seed's schema: the upgrader has work to do
    LoginHooks hooks;
    hooks.information = [this](const QString& t) { said << t; };
    hooks.warning = [this](const QString& t) { said << t; };
    hooks.runUpgrader = runAndWait;
    hooks.connectPauseMs = 0;
    const auto columns = [this] {
        nb::db::Connection c;
        c.open(working, dbUserName(), dbPassword());
        const int n = c.columnNames(QStringLiteral("M_JIGYOSYA")).size();
        c.close();
        return n;
    };
    const int before = columns();
    {
        nb::db::Connection otherPc;
        otherPc.open(working, dbUserName(), dbPassword());
        TDM1 login;
        const LoginResult r = RunLogin(login, 0, working, hooks);
        EXPECT_EQ(LoginOutcome::UpgradeFailed, r.outcome);
        EXPECT_FALSE(login.Connected());
        ASSERT_EQ(1, said.size());
        EXPECT_TRUE(said[0].contains(QStringLiteral("他のパソコンなどから 1 件の接続があるため、更新できませんでした。")))
            << said[0].toStdString();
        EXPECT_EQ(before, columns());
    }
    said.clear();
    TDM1 login;
    const LoginResult r = RunLogin(login, 0, working, hooks);
    EXPECT_NE(LoginOutcome::UpgradeFailed, r.outcome) << said.join('|').toStdString();
    EXPECT_TRUE(r.upgraderRun);
    EXPECT_LT(before, columns());
}

// Another PC in the office: saves a visit when the login lets it in, and says what it was told.
struct OtherPc {
    QString folder, working;
    std::atomic<bool> stop{false};
    std::atomic<bool>* restoring = nullptr;
    std::mutex m;
    QStringList told;
    QList<int> saved, savedWhileRestoring;
    int next = 2000000;

    void tryOnce()
    {
        const bool during = restoring->load();
        LoginHooks hooks;
        const WorkingDatabasePrep prep = PrepareWorkingDatabase(folder, hooks);
        if (!prep.stop.isEmpty()) {
            std::lock_guard<std::mutex> lock(m);
            told << prep.stop;
            return;
        }
        try {
            nb::db::Connection c;
            c.open(working, dbUserName(), dbPassword());
            nb::db::Query q(c);
            q.setSql(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID) VALUES (:ID)"));
            const int id = next++;
            q.paramByName(QStringLiteral("ID")).setInteger(id);
            q.execute();
            c.defaultTransaction().commit();
            c.close();
            std::lock_guard<std::mutex> lock(m);
            saved << id;
            // Begun once the restore was under way (one that began earlier may have saved
            // before the database was closed: the restore then rightly replaces it).
            if (during)
                savedWhileRestoring << id;
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(m);
            told << QString::fromUtf8(e.what());
        }
    }
};

TEST_F(ShellServerTest, NoOtherPcGetsInWhileARestoreRunsAndAPcThatLeftIsNoHindrance)
{
    makeFilledWorkingAndBackup();
    // A third PC saved and left before the restore.
    {
        nb::db::Connection thirdPc;
        thirdPc.open(working, dbUserName(), dbPassword());
        nb::db::Query q(thirdPc);
        q.setSql(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID) VALUES (:ID)"));
        q.paramByName(QStringLiteral("ID")).setInteger(3000000);
        q.execute();
        thirdPc.defaultTransaction().commit();
        thirdPc.close();
    }

    LibraryRestorer restorer;
    std::atomic<bool> restoring{false};
    const auto copy = backupLibrary().restore;
    backupLibrary().restore = [&](const QString& db, const QString& fbk) {
        restoring = true;  // from here on the database is the restore's alone
        copy(db, fbk);
    };
    OtherPc other;
    other.folder = serverFolder();
    other.working = working;
    other.restoring = &restoring;
    std::thread pc([&] {
        while (!other.stop) {
            other.tryOnce();
            QThread::msleep(150);
        }
    });
    dm.Connect();
    BackupOutcome outcome = BackupOutcome::Refused;
    QElapsedTimer t;
    t.start();
    // The other PC may be connected just when the restore counts: it is refused, and tried again.
    while (outcome == BackupOutcome::Refused && t.elapsed() < 60000) {
        said.clear();
        outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
        if (outcome == BackupOutcome::Refused)
            restoring = false;
    }
    const bool ended = restoring.exchange(false);
    other.stop = true;
    pc.join();
    ASSERT_TRUE(ended);
    // What the other PC was told it saved after the restore had begun is there (it could only
    // have saved after the restore had ended).
    QList<int> lost;
    for (int id : other.savedWhileRestoring)
        if (countOf(working, QStringLiteral("SELECT COUNT(*) AS N FROM M_SICHOSON WHERE SICHOSON_ID = %1").arg(id)) == 0)
            lost << id;
    EXPECT_EQ(BackupOutcome::Done, outcome) << said.join('|').toStdString()
        << fileBytes(RestoreLogFileFor(at("backup/DB_NOBELSA2012.FBK"))).toStdString();
    EXPECT_EQ(QStringList{QStringLiteral("リストアは正常に終了しました。")}, said);
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
    EXPECT_EQ(kFillRows, fillRows(working));
    EXPECT_EQ(0, markers(working));
    // Nothing the other PC was told it saved while the restore ran; it was told why it
    // could not get in.
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << other.saved.size();
    EXPECT_TRUE(other.told.contains(QStringLiteral("他のパソコンでリストアを行っているため、データベースを使用できません。\n"
                                                   "リストアが終わってから、もう一度ログインしてください。")))
        << other.told.join('|').toStdString();
    // Once it has ended, the other PC works again.
    other.restoring = &restoring;
    other.tryOnce();
    EXPECT_FALSE(other.saved.isEmpty());
    EXPECT_EQ(0, shutdownMode(working));
}

TEST_F(ShellServerTest, AFailedReplaceTellsTheTruthShortlyAndTheNextLoginFinishesIt)
{
    makeFilledWorkingAndBackup();
    LibraryRestorer restorer;
    // The engine's report of a replace that broke off: tens of thousands of characters.
    QString log;
    for (int i = 0; log.size() < 81019; ++i)
        log += QStringLiteral("gbak: restoring data for table T_FILL %1\n").arg(i);
    const auto replace = backupLibrary().replace;
    backupLibrary().replace = [&](const QString&, const QString&) {
        throw std::runtime_error(log.toStdString() + "Error reading data from the connection.");
    };
    dm.Connect();
    EXPECT_EQ(BackupOutcome::Failed, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    ASSERT_EQ(1, said.size());
    const QString logFile = RestoreLogFileFor(at("backup/DB_NOBELSA2012.FBK"));
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("リストアに失敗しました。\n\r"))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("もう一度ログインしてください。そのときに、そのデータでリストアを完了します。")));
    // Until then nobody opens the half-replaced database, not even this PC's next access.
    {
        nb::db::Connection anyPc;
        EXPECT_THROW(anyPc.open(working, dbUserName(), dbPassword()), std::exception);
    }
    EXPECT_TRUE(said[0].contains(logFile)) << said[0].toStdString();
    EXPECT_LT(said[0].size(), 400);
    EXPECT_TRUE(fileBytes(logFile).contains(log.right(200).toUtf8()));

    // The next login (any PC) finishes the restore from the checked copy on the server.
    backupLibrary().replace = replace;
    LoginHooks hooks;
    const WorkingDatabasePrep prep = PrepareWorkingDatabase(serverFolder(), hooks);
    EXPECT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
    EXPECT_TRUE(prep.restoreFinished);
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
    EXPECT_EQ(kFillRows, fillRows(working));
    EXPECT_EQ(0, markers(working));
    EXPECT_EQ(0, shutdownMode(working));
}

// A restore run by a separate program that is killed (kill -9) at a moment of its work, then
// the next login's preparation: it meets the old data, the whole restored data, or is
// refused while the server still ends the broken-off job; never part of the data.
TEST_F(ShellServerTest, ARestoreKilledAtAnyMomentNeverLeavesPartOfTheData)
{
    makeFilledWorkingAndBackup();
    struct Kill {
        const char* after;  // the child's line
        int ms;
    };
    const Kill kills[] = {{"COPY", 0}, {"COPY", 300}, {"REPLACE", 0}, {"REPLACE", 400}, {"REPLACE", 1500}, {"CHECK", 0}};
    QStringList outcomes;
    for (const Kill& k : kills) {
        SCOPED_TRACE(std::string(k.after) + " +" + std::to_string(k.ms) + " ms");
        if (markers(working) == 0)
            addMarker(working);  // the old data again
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NB_RESTORE_CHILD_DB"), working);
        env.insert(QStringLiteral("NB_RESTORE_CHILD_FOLDER"), at("backup"));
        child.setProcessEnvironment(env);
        child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                    {QStringLiteral("--gtest_filter=ShellServerChild.RunsOneRestore")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains(QByteArray(k.after) + '\n') && child.state() == QProcess::Running && t.elapsed() < 60000) {
            child.waitForReadyRead(50);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains(QByteArray(k.after) + '\n')) << out.toStdString();
        QThread::msleep(k.ms);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished(10000);

        // The login's preparation, repeated while it is told that a restore still runs (the
        // server ends the broken-off job on its side).
        LoginHooks hooks;
        WorkingDatabasePrep prep;
        t.restart();
        do {
            prep = PrepareWorkingDatabase(serverFolder(), hooks);
            if (prep.stop.isEmpty())
                break;
            EXPECT_TRUE(prep.stop.startsWith(QStringLiteral("他のパソコンでリストアを行っているため"))) << prep.stop.toStdString();
            QThread::msleep(300);
        } while (t.elapsed() < 20000);
        ASSERT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
        EXPECT_EQ(0, shutdownMode(working));
        EXPECT_EQ(kFillRows, fillRows(working));  // the old and the restored data both hold them all
        EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
        outcomes << QStringLiteral("%1+%2:%3").arg(QLatin1String(k.after)).arg(k.ms).arg(markers(working) ? "old" : "restored");
    }
    std::printf("%s\n", outcomes.join(QLatin1Char(' ')).toUtf8().constData());
}

// Another PC as a program of its own (ShellServerChild.ReconnectsAndSaves): it saves through
// the data module, connecting again for every save, and says on standard output what it
// was told ("SAVED <id>", "TOLD <text>", line breaks as '|').
struct SavingPc {
    QProcess process;
    QString stopFile;
    QByteArray out;
    QList<int> saved;
    QStringList told;

    // `firstId`: the first id it saves (PCs side by side save ids of their own); between two
    // saves it pauses `pauseMs` (30), or a random time of `pauseMs`..`pauseToMs`.
    void start(const QString& db, const QString& stop, int firstId = 5000000, int pauseMs = 30, int pauseToMs = 0)
    {
        stopFile = stop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NB_SAVER_CHILD_DB"), db);
        env.insert(QStringLiteral("NB_SAVER_CHILD_STOP"), stop);
        env.insert(QStringLiteral("NB_SAVER_CHILD_FIRST"), QString::number(firstId));
        env.insert(QStringLiteral("NB_SAVER_CHILD_PAUSE"), QStringLiteral("%1-%2").arg(pauseMs).arg(std::max(pauseMs, pauseToMs)));
        process.setProcessEnvironment(env);
        process.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                      {QStringLiteral("--gtest_filter=ShellServerChild.ReconnectsAndSaves")});
    }
    // Reads what it said so far; the ids it was told saved since the last read.
    QList<int> read()
    {
        process.waitForReadyRead(0);
        out += process.readAllStandardOutput();
        QList<int> fresh;
        int nl;
        while ((nl = out.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(out.left(nl));
            out.remove(0, nl + 1);
            if (line.startsWith(QLatin1String("SAVED ")))
                fresh << line.mid(6).toInt();
            else if (line.startsWith(QLatin1String("TOLD ")))
                told << line.mid(5).replace(QLatin1Char('|'), QLatin1Char('\n'));
        }
        saved += fresh;
        return fresh;
    }
    void stop()
    {
        QFile f(stopFile);
        f.open(QIODevice::WriteOnly);
        f.close();
        process.waitForFinished(20000);
        read();
    }
};

// Starts `pcs`, each saving every 5-30 ms, and waits up to 20 s until each has saved once.
template <std::size_t N>
void startSavingPcs(SavingPc (&pcs)[N], const QString& working, const QString& stop)
{
    for (std::size_t i = 0; i < N; ++i) {
        pcs[i].start(working, stop, 5000000 + int(i) * 1000000, 5, 30);
        ASSERT_TRUE(pcs[i].process.waitForStarted(10000));
    }
    const auto everyOneSaved = [&] {
        return std::all_of(std::begin(pcs), std::end(pcs), [](const SavingPc& pc) { return !pc.saved.isEmpty(); });
    };
    QElapsedTimer t;
    t.start();
    while (!everyOneSaved() && t.elapsed() < 20000) {
        for (SavingPc& pc : pcs)
            pc.read();
        QThread::msleep(20);
    }
}

QList<int> missingIds(const QString& database, const QList<int>& ids)
{
    QList<int> lost;
    for (int id : ids)
        if (countOf(database, QStringLiteral("SELECT COUNT(*) AS N FROM M_SICHOSON WHERE SICHOSON_ID = %1").arg(id)) == 0)
            lost << id;
    return lost;
}

// A PC whose connection is opened again for every action (as after a server restart or a
// lost network) never gets into a restore: every save it was told committed is in the
// database afterwards, and what it is told meanwhile is that a restore runs.
TEST_F(ShellServerTest, APcThatReconnectsNeverSavesIntoARestore)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    SavingPc pc;
    pc.start(working, at("stop"));
    ASSERT_TRUE(pc.process.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    while (pc.read().isEmpty() && t.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_FALSE(pc.saved.isEmpty()) << pc.told.join('|').toStdString();

    LibraryRestorer restorer;
    QList<int> savedDuring;
    bool restoring = false;
    const auto copy = backupLibrary().restore;
    backupLibrary().restore = [&](const QString& db, const QString& fbk) {
        // The database is shut down from here on: what the PC was told before is the old data
        // (its last save ended before the shutdown; its line is on the way).
        QThread::msleep(200);
        pc.read();
        restoring = true;
        copy(db, fbk);
    };
    int restores = 0;
    QStringList refusals;
    qsizetype lastRestoreFrom = 0;  // the PC's saves from the last restore's shutdown on
    t.restart();
    while (restores < 10 && t.elapsed() < 150000) {
        // What it saved between two restores is in the restored database.
        const QList<int> between = pc.read();
        EXPECT_TRUE(missingIds(working, between).isEmpty());
        restoring = false;
        said.clear();
        const BackupOutcome outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
        const QList<int> fresh = pc.read();
        if (outcome == BackupOutcome::Refused) {
            refusals << said;  // the PC was connected just when the restore counted
            continue;
        }
        ASSERT_EQ(BackupOutcome::Done, outcome) << said.join('|').toStdString();
        ASSERT_TRUE(restoring);
        savedDuring += fresh;
        lastRestoreFrom = pc.saved.size() - fresh.size();
        const QList<int> lost = missingIds(working, fresh);
        EXPECT_TRUE(lost.isEmpty()) << "restore " << restores << ": " << lost.size() << " of " << fresh.size();
        ++restores;
    }
    pc.stop();
    EXPECT_EQ(10, restores) << refusals.join('|').toStdString();
    for (const QString& r : refusals)
        EXPECT_TRUE(r.startsWith(QStringLiteral("他のパソコンなどから "))) << r.toStdString();
    // After the next login too.
    LoginHooks hooks;
    const WorkingDatabasePrep prep = PrepareWorkingDatabase(serverFolder(), hooks);
    EXPECT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
    EXPECT_TRUE(missingIds(working, pc.saved.mid(lastRestoreFrom)).isEmpty());
    EXPECT_FALSE(pc.told.isEmpty());
    QStringList other;
    for (const QString& told : pc.told)
        if (told != RestoreRunningText() && !other.contains(told))
            other << told;
    EXPECT_TRUE(other.isEmpty()) << other.join(QStringLiteral("\n----\n")).toStdString();
    std::printf("saved %d, %d while restoring, told %d times\n", int(pc.saved.size()), int(savedDuring.size()),
                int(pc.told.size()));
}

// The columns of the offices' table: the seed's schema has 20, the upgraded one 41. Read as
// the restore reads, past the guard.
constexpr int kOlderOfficeColumns = 20;
constexpr int kUpgradedOfficeColumns = 41;
int officeColumns(const QString& database)
{
    nb::db::Connection::Unchecked past;
    nb::db::Connection c;
    c.open(database, dbUserName(), dbPassword());
    const int n = int(c.columnNames(QStringLiteral("M_JIGYOSYA")).size());
    c.close();
    return n;
}

// The PCs' saves (ids from 2000000 on) that the database holds.
QSet<int> savedIdsIn(const QString& database)
{
    nb::db::Connection c;
    c.open(database, dbUserName(), dbPassword());
    nb::db::Query q(c);
    q.setSql(QStringLiteral("SELECT SICHOSON_ID AS ID FROM M_SICHOSON WHERE SICHOSON_ID >= :FROM"));
    q.paramByName(QStringLiteral("FROM")).setInteger(2000000);
    q.open();
    QSet<int> ids;
    for (; !q.eof(); q.next())
        ids.insert(q.fieldByName(QStringLiteral("ID")).asInteger());
    q.close();
    c.defaultTransaction().commit();
    return ids;
}

// A PC at the login window as a program of its own (ShellServerChild.LogsInAgainAndAgain):
// it presses ログイン every 5-50 ms and says what the login did ("FINISHED" when it finished
// a restore, "IN" when it got in, "TOLD <text>").
struct LoginPc {
    QProcess process;
    QByteArray out;
    int finished = 0;
    QStringList told;

    void start(const QString& folder, const QString& db, const QString& stop, const QString& go = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!go.isEmpty())
            env.insert(QStringLiteral("NB_LOGIN_CHILD_GO"), go);
        env.insert(QStringLiteral("NB_LOGIN_CHILD_FOLDER"), folder);
        env.insert(QStringLiteral("NB_LOGIN_CHILD_DB"), db);
        env.insert(QStringLiteral("NB_LOGIN_CHILD_STOP"), stop);
        process.setProcessEnvironment(env);
        process.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                      {QStringLiteral("--gtest_filter=ShellServerChild.LogsInAgainAndAgain")});
    }
    // The logins that finished a restore since the last read.
    int read()
    {
        process.waitForReadyRead(0);
        out += process.readAllStandardOutput();
        int fresh = 0;
        int nl;
        while ((nl = out.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(out.left(nl));
            out.remove(0, nl + 1);
            if (line == QLatin1String("FINISHED"))
                ++fresh;
            else if (line.startsWith(QLatin1String("TOLD ")))
                told << line.mid(5).replace(QLatin1Char('|'), QLatin1Char('\n'));
        }
        finished += fresh;
        return fresh;
    }
};

// What a restore through the server told its clerk, and what the database then holds.
enum class Told { CountRefused, InUse, Done, NextLoginOnline, NextLoginCompletes, OtherFailure, Unknown };

Told toldOf(BackupOutcome outcome, const QStringList& said)
{
    if (said.size() != 1)
        return Told::Unknown;
    const QString& t = said[0];
    if (outcome == BackupOutcome::Refused && t.startsWith(QStringLiteral("他のパソコンなどから ")))
        return Told::CountRefused;
    if (outcome == BackupOutcome::Refused && t == RestoreRefusedInUseText())
        return Told::InUse;
    if (outcome == BackupOutcome::Done && t == QStringLiteral("リストアは正常に終了しました。"))
        return Told::Done;
    if (outcome == BackupOutcome::Done && t == QStringLiteral("リストアは終了しました。データベースは次のログインで使えるようになります。"))
        return Told::NextLoginOnline;
    if (outcome == BackupOutcome::Failed && t.contains(QStringLiteral("そのときに、そのデータでリストアを完了します。")))
        return Told::NextLoginCompletes;
    if (outcome == BackupOutcome::Failed)
        return Told::OtherFailure;
    return Told::Unknown;
}

// Two PCs whose program connects again every 5-30 ms, sent away by the guard while a restore
// runs: they never take the working database's one place, so no replace job the server
// starts is refused (a refused one can bring the server down), and every restore is done.
TEST_F(ShellServerTest, PcsSentAwayDuringARestoreNeverGetAReplaceJobRefused)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    SavingPc pcs[2];
    ASSERT_NO_FATAL_FAILURE(startSavingPcs(pcs, working, at("stop")));
    ASSERT_FALSE(pcs[1].saved.isEmpty());
    QElapsedTimer t;
    t.start();
    LibraryRestorer restorer;
    const auto replace = backupLibrary().replace;
    int jobs = 0, threw = 0;
    backupLibrary().replace = [&](const QString& db, const QString& fbk) {
        ++jobs;
        try {
            replace(db, fbk);
        } catch (...) {
            ++threw;
            throw;
        }
    };
    int restores = 0;
    t.restart();
    while (restores < 3 && t.elapsed() < 60000) {
        said.clear();
        const BackupOutcome outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
        const Told told = toldOf(outcome, said);
        if (told == Told::CountRefused)
            continue;  // a PC was saving as the restore counted
        ++restores;
        EXPECT_EQ(Told::Done, told) << said.join('|').toStdString();
    }
    for (SavingPc& pc : pcs)
        pc.stop();
    EXPECT_EQ(3, restores);
    EXPECT_EQ(0, threw) << jobs << " replace jobs";
    EXPECT_FALSE(server.ended()) << "the database server died";
}

// One of the test's own reads of the working database: while a login clears up after a
// restore's run the guard refuses it with the restore-running sentence, which is true then,
// and it is tried again, for up to 20 s.
template <typename Read>
auto onceNoRestoreRuns(Read read)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        try {
            return read();
        } catch (const std::exception& e) {
            if (!IsRestoreRefusal(e) || t.elapsed() > 20000)
                throw;
        }
        QThread::msleep(50);
    }
}

// A crowd of PCs around restores: the old data carries the marker row, the backup does not.
// Each restore's words are checked against the database, and every save a PC was told
// committed is in it, but those committed before the count of a restore that replaced the
// data. Restores go on past `wanted` until one met the replace's job failing on its last
// step (a PC in the one place as the job brings the database online), within `limitMs`; the
// `wanted` restores themselves are run however long a loaded machine takes for them (up to
// `wantedLimitMs`).
struct CrowdedRestores {
    ShellServerTest* test = nullptr;
    int wanted = 10;
    bool untilOnlineStepFails = true;
    qint64 limitMs = 100000;
    qint64 wantedLimitMs = 400000;
    std::function<void()> readPcs;          // reads what the PCs said so far
    std::function<QList<int>()> toldSaved;  // every save a PC was told committed so far
    std::function<void(Told)> afterEach;

    int restores = 0;
    int onlineStepFailures = 0;
    QMap<Told, int> outcomes;

    void run()
    {
        LibraryRestorer restorer;
        BackupLibrary& lib = backupLibrary();
        int copyFrom = -1;  // the saves told committed when the restore's copy began
        const auto copy = lib.restore;
        lib.restore = [&](const QString& db, const QString& fbk) {
            // The database is closed from the count on; what a PC was told before is on its way.
            QThread::msleep(200);
            readPcs();
            copyFrom = int(toldSaved().size());
            copy(db, fbk);
        };
        bool replaceThrew = false;
        int replaceJobs = 0, replaceJobsThrew = 0;
        const auto replace = lib.replace;
        lib.replace = [&](const QString& db, const QString& fbk) {
            ++replaceJobs;
            try {
                replace(db, fbk);
            } catch (...) {
                replaceThrew = true;
                ++replaceJobsThrew;
                throw;
            }
        };
        const auto seen = lib.lastRestore;
        lib.lastRestore = [&] {
            const int v = seen();
            if (replaceThrew && (v & RestoreJobFinished) && (v & RestoreJobEnded))
                ++onlineStepFailures;
            replaceThrew = false;
            return v;
        };
        QSet<int> mayBeGone;  // committed before the count of a restore that replaced the data
        QElapsedTimer t;
        t.start();
        while ((restores < wanted && t.elapsed() < wantedLimitMs)
               || (untilOnlineStepFails && onlineStepFailures == 0 && t.elapsed() < limitMs)) {
            if (onceNoRestoreRuns([&] { return markers(test->working); }) == 0)
                addMarker(test->working);
            test->said.clear();
            copyFrom = -1;
            const BackupOutcome outcome = RunRestore(test->dm, QStringLiteral("本社"), test->at("backup"), test->ui);
            const Told told = toldOf(outcome, test->said);
            readPcs();
            ++outcomes[told];
            if (told == Told::CountRefused)
                continue;
            SCOPED_TRACE("restore " + std::to_string(restores) + ": " + test->said.join('|').toStdString());
            ++restores;
            if (told == Told::NextLoginOnline || told == Told::NextLoginCompletes) {
                LoginHooks hooks;
                WorkingDatabasePrep prep;
                QElapsedTimer w;
                w.start();
                do {
                    prep = PrepareWorkingDatabase(test->serverFolder(), hooks);
                } while (!prep.stop.isEmpty() && w.elapsed() < 20000 && (QThread::msleep(100), true));
                EXPECT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
            }
            const bool replaced = told == Told::Done || told == Told::NextLoginOnline || told == Told::NextLoginCompletes;
            EXPECT_TRUE(replaced || told == Told::InUse || told == Told::OtherFailure)
                << int(outcome) << " " << test->said.join('|').toStdString();
            EXPECT_EQ(replaced ? 0 : 1, onceNoRestoreRuns([&] { return markers(test->working); }));
            EXPECT_EQ(0, onceNoRestoreRuns([&] { return shutdownMode(test->working); }));
            if (replaced && copyFrom >= 0) {
                const QList<int> all = toldSaved();
                for (int i = 0; i < copyFrom && i < all.size(); ++i)
                    mayBeGone.insert(all[i]);
            }
            readPcs();
            const QSet<int> held = onceNoRestoreRuns([&] { return savedIdsIn(test->working); });
            QList<int> lost;
            for (int id : toldSaved())
                if (!mayBeGone.contains(id) && !held.contains(id))
                    lost << id;
            EXPECT_TRUE(lost.isEmpty()) << lost.size() << " saves told committed are missing";
            if (afterEach)
                afterEach(told);
        }
        std::printf("%d restores (%d refused at the count), %d in use, %d done, %d done for the next login, %d completed "
                    "by the next login, %d failed; the replace's job failed on its last step %d times; %d replace "
                    "jobs, %d of them failed\n",
                    restores, outcomes.value(Told::CountRefused), outcomes.value(Told::InUse), outcomes.value(Told::Done),
                    outcomes.value(Told::NextLoginOnline), outcomes.value(Told::NextLoginCompletes),
                    outcomes.value(Told::OtherFailure), onlineStepFailures, replaceJobs, replaceJobsThrew);
        EXPECT_GE(restores, wanted);
        EXPECT_EQ(0, outcomes.value(Told::Unknown));
    }
};

// Three PCs whose program connects, is sent away and connects again every 5-30 ms, saving
// whenever it gets in, around ten restores: what the clerk is told is what the database holds.
TEST_F(ShellServerTest, ThreeReconnectingPcsAroundTenRestoresNeverMakeTheClerkBelieveWhatIsNotSo)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    SavingPc pcs[3];
    ASSERT_NO_FATAL_FAILURE(startSavingPcs(pcs, working, at("stop")));
    ASSERT_FALSE(pcs[2].saved.isEmpty());
    QList<int> saved;
    CrowdedRestores crowd;
    crowd.test = this;
    crowd.readPcs = [&] {
        for (SavingPc& pc : pcs)
            saved += pc.read();
    };
    crowd.toldSaved = [&] { return saved; };
    crowd.run();
    for (SavingPc& pc : pcs)
        pc.stop();
    QStringList other;
    for (SavingPc& pc : pcs)
        for (const QString& told : pc.told)
            if (told != RestoreRunningText() && !other.contains(told))
                other << told;
    EXPECT_TRUE(other.isEmpty()) << other.join(QStringLiteral("\n----\n")).toStdString();
}

// Two PCs at the login window pressing ログイン every 5-50 ms around ten restores: a login
// completes a restore only when its clerk was told that the next login would.
TEST_F(ShellServerTest, TwoPcsLoggingInAroundTenRestoresNeverCompleteARestoreToldFailed)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    LoginPc pcs[2];
    for (LoginPc& pc : pcs) {
        pc.start(serverFolder(), working, at("stop"));
        ASSERT_TRUE(pc.process.waitForStarted(10000));
    }
    CrowdedRestores crowd;
    crowd.test = this;
    crowd.untilOnlineStepFails = false;  // a login never takes the database's one place
    int finished = 0;
    crowd.readPcs = [&] {
        for (LoginPc& pc : pcs)
            finished += pc.read();
    };
    crowd.toldSaved = [] { return QList<int>(); };
    crowd.afterEach = [&](Told told) {
        // What a login finished since the restore before this one's words was promised.
        QThread::msleep(300);
        crowd.readPcs();
        EXPECT_TRUE(finished == 0 || told == Told::NextLoginCompletes) << finished << " logins completed it";
        finished = 0;
    };
    crowd.run();
    {
        QFile f(at("stop"));
        f.open(QIODevice::WriteOnly);
    }
    for (LoginPc& pc : pcs) {
        pc.process.waitForFinished(20000);
        pc.read();
    }
    QStringList other;
    for (LoginPc& pc : pcs)
        for (const QString& told : pc.told)
            if (told != RestoreRunningText() && !other.contains(told))
                other << told;
    EXPECT_TRUE(other.isEmpty()) << other.join(QStringLiteral("\n----\n")).toStdString();
}

// A restore whose replace failed is left for the next login to complete, and two PCs press
// ログイン at the same moment: one completes it; the other is told that another PC is at
// work on the restore, never that completing it failed.
TEST_F(ShellServerTest, TwoLoginsAtOneBrokenOffRestoreNeverTellThatCompletingItFailed)
{
    makeFilledWorkingAndBackup();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (markers(working) == 0)
            addMarker(working);  // the old data again
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NB_RESTORE_CHILD_DB"), working);
        env.insert(QStringLiteral("NB_RESTORE_CHILD_FOLDER"), at("backup"));
        env.insert(QStringLiteral("NB_RESTORE_CHILD_REPLACE_FAILS"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                    {QStringLiteral("--gtest_filter=ShellServerChild.RunsOneRestore")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("そのときに、そのデータでリストアを完了します。")) << out.toStdString();

        const QString go = at("go") + QString::number(round);
        const QString stop = at("stop") + QString::number(round);
        LoginPc pcs[2];
        for (LoginPc& pc : pcs) {
            pc.start(serverFolder(), working, stop, go);
            ASSERT_TRUE(pc.process.waitForStarted(10000));
        }
        QThread::msleep(1000);  // both wait for the file
        QFile(go).open(QIODevice::WriteOnly);
        QElapsedTimer t;
        t.start();
        while (pcs[0].finished + pcs[1].finished == 0 && t.elapsed() < 60000) {
            for (LoginPc& pc : pcs)
                pc.read();
            QThread::msleep(20);
        }
        QThread::msleep(500);
        QFile(stop).open(QIODevice::WriteOnly);
        for (LoginPc& pc : pcs) {
            pc.process.waitForFinished(20000);
            pc.read();
        }
        EXPECT_EQ(1, pcs[0].finished + pcs[1].finished);
        QStringList other;
        for (LoginPc& pc : pcs)
            for (const QString& told : pc.told)
                if (told != RestoreRunningText() && !other.contains(told))
                    other << told;
        EXPECT_TRUE(other.isEmpty()) << other.join(QStringLiteral("\n----\n")).toStdString();
        // The next login finds nothing left to do, and a PC works in the restored data (through
        // the guard: no run marker keeps it out).
        LoginHooks hooks;
        const WorkingDatabasePrep prep = PrepareWorkingDatabase(serverFolder(), hooks);
        EXPECT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
        EXPECT_FALSE(prep.restoreFinished);
        EXPECT_EQ(0, markers(working));
        EXPECT_EQ(0, shutdownMode(working));
        EXPECT_FALSE(serverFiles().contains(QStringLiteral("TEMP_DB_NOBELSA2012.FDB"))) << serverFiles().join(' ').toStdString();
    }
}

// A restore of an older schema's backup runs the upgrader over the restored data: no PC's save
// lands in it before the restore has given its last message.
TEST_F(ShellServerTest, NoSaveLandsInARestoredOlderSchemaBeforeTheRestoreHasEnded)
{
    installUpgrader();
    makeOlderWorking();  // the seed's schema: the upgrader has work to do
    ASSERT_EQ(kOlderOfficeColumns, officeColumns(working));
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    SavingPc pcs[2];
    ASSERT_NO_FATAL_FAILURE(startSavingPcs(pcs, working, at("stop")));
    ASSERT_FALSE(pcs[1].saved.isEmpty());
    QElapsedTimer t;
    t.start();
    // The restored data holds no PC's save until the restore's last message.
    int landedAfterUpgrade = -1, landedAtLastMessage = -1;
    bool upgraded = false;
    ui.runUpgrader = [&](const QString& program) {
        const ProgramRun r = runAndWait(program);
        upgraded = true;
        landedAfterUpgrade = int(savedIdsIn(working).size());
        return r;
    };
    const auto last = [&](const QString& text) {
        said << text;
        if (upgraded)
            landedAtLastMessage = int(savedIdsIn(working).size());
    };
    ui.information = last;
    ui.warning = last;
    BackupOutcome outcome = BackupOutcome::Refused;
    t.restart();
    while (outcome == BackupOutcome::Refused && t.elapsed() < 60000) {
        said.clear();
        outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
    }
    for (SavingPc& pc : pcs)
        pc.stop();
    ASSERT_EQ(BackupOutcome::Done, outcome) << said.join('|').toStdString();
    ASSERT_TRUE(upgraded) << said.join('|').toStdString();
    EXPECT_EQ(0, landedAfterUpgrade);
    EXPECT_EQ(0, landedAtLastMessage);
    EXPECT_EQ(kUpgradedOfficeColumns, officeColumns(working)) << said.join('|').toStdString();
}

// Ten restores of an older schema's backup while two PCs keep saving, each reconnecting for
// every save: a PC that the guard is sending away never keeps the restore's upgrade from
// running. Every restore told done leaves the upgraded schema, and the restored data holds no
// PC's save until its upgrade has run. (A restore whose replace a PC broke off is completed by
// a login, as it says.)
TEST_F(ShellServerTest, EveryRestoreOfAnOlderBackupAmongSavingPcsEndsUpgraded)
{
    installUpgrader();
    makeOlderWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    SavingPc pcs[2];
    ASSERT_NO_FATAL_FAILURE(startSavingPcs(pcs, working, at("stop")));
    ASSERT_FALSE(pcs[0].saved.isEmpty() || pcs[1].saved.isEmpty());
    QElapsedTimer t;
    t.start();
    int landedBeforeUpgrade = -1, landedAfterUpgrade = -1;
    ui.runUpgrader = [&](const QString& program) {
        landedBeforeUpgrade = int(savedIdsIn(working).size());
        const ProgramRun r = runAndWait(program);
        landedAfterUpgrade = int(savedIdsIn(working).size());
        return r;
    };
    for (int restore = 1; restore <= 10; ++restore) {
        SCOPED_TRACE("restore " + std::to_string(restore));
        BackupOutcome outcome = BackupOutcome::Refused;
        t.restart();
        while (outcome == BackupOutcome::Refused && t.elapsed() < 30000) {
            said.clear();
            landedBeforeUpgrade = landedAfterUpgrade = -1;
            outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
        }
        for (SavingPc& pc : pcs)
            pc.read();
        if (outcome == BackupOutcome::Failed
            && said.join('|').contains(QStringLiteral("そのときに、そのデータでリストアを完了します。"))) {
            // A PC slipped into the one place as the replace ran: a login completes the
            // restore from its checked copy, and upgrades it.
            LoginHooks hooks;
            hooks.runUpgrader = runAndWait;
            hooks.connectPauseMs = 0;
            LoginResult r;
            t.restart();
            do {
                TDM1 login;
                r = RunLogin(login, 0, working, hooks);
            } while (r.outcome == LoginOutcome::Stopped && t.elapsed() < 20000 && (QThread::msleep(100), true));
            EXPECT_NE(LoginOutcome::Stopped, r.outcome) << r.message.toStdString();
            EXPECT_EQ(kUpgradedOfficeColumns, officeColumns(working));
            continue;
        }
        ASSERT_EQ(BackupOutcome::Done, outcome) << said.join('|').toStdString();
        EXPECT_EQ("リストアは正常に終了しました。", said.join('|').toStdString());
        EXPECT_EQ(0, landedBeforeUpgrade);
        EXPECT_EQ(0, landedAfterUpgrade);
        EXPECT_EQ(kUpgradedOfficeColumns, officeColumns(working));
    }
    for (SavingPc& pc : pcs)
        pc.stop();
    EXPECT_FALSE(pcs[0].saved.isEmpty() || pcs[1].saved.isEmpty());
}

// Another program stays in the restored data of an older backup: its upgrade cannot run, so
// the run marker stays and the guard keeps every PC out; the clerk is told that the data is
// restored but not yet upgraded. A login meanwhile is told why; the first login after the
// program has ended upgrades the data before the marker goes.
TEST_F(ShellServerTest, AProgramThatStaysInTheRestoredDataKeepsEveryPcOutUntilALoginUpgradesIt)
{
    installUpgrader();
    makeOlderWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    LibraryRestorer restorer;
    std::unique_ptr<nb::db::Connection> otherProgram;
    const auto replace = backupLibrary().replace;
    backupLibrary().replace = [&](const QString& db, const QString& fbk) {
        replace(db, fbk);
        if (db == working && !otherProgram) {
            // Not this program, which its guard would send away.
            nb::db::Connection::Unchecked past;
            otherProgram = std::make_unique<nb::db::Connection>();
            otherProgram->open(working, dbUserName(), dbPassword());
        }
    };
    ui.runUpgrader = runAndWait;
    said.clear();
    EXPECT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui, 0));
    ASSERT_TRUE(otherProgram);
    EXPECT_EQ(RestoreDoneNotUpgradedText().toStdString(), said.join('|').toStdString());
    EXPECT_EQ(kOlderOfficeColumns, officeColumns(working));
    const QString marker = QStringLiteral("RESTORING_DB_NOBELSA2012.FDB");
    EXPECT_TRUE(serverFiles().contains(marker)) << serverFiles().join(' ').toStdString();
    {
        TDM1 pc;
        pc.DatabaseName = working;
        try {
            pc.Connect();
            ADD_FAILURE() << "a PC got into the data before its upgrade";
        } catch (const std::exception& e) {
            // This PC, which restored, reads that the next login updates the data (another
            // PC's refusal stays that a restore runs), and takes it for a restore's refusal.
            EXPECT_TRUE(IsRestoreRefusal(e)) << e.what();
            EXPECT_EQ(RestoreLeftHereText().toStdString(), e.what());
        }
    }

    LoginHooks hooks;
    hooks.runUpgrader = runAndWait;
    hooks.connectPauseMs = 0;
    {
        TDM1 login;
        const LoginResult r = RunLogin(login, 0, working, hooks);
        EXPECT_EQ(LoginOutcome::Stopped, r.outcome);
        EXPECT_TRUE(r.message.contains(QStringLiteral("他のパソコンなどから 1 件の接続があるため、更新できませんでした。")))
            << r.message.toStdString();
        EXPECT_FALSE(login.Connected());
        EXPECT_EQ(kOlderOfficeColumns, officeColumns(working));
        EXPECT_TRUE(serverFiles().contains(marker));
    }
    otherProgram->close();
    expectALoginUpgradesBeforeTheMarkerGoes();
}

void ShellServerTest::expectALoginUpgradesBeforeTheMarkerGoes()
{
    const QString marker = QStringLiteral("RESTORING_DB_NOBELSA2012.FDB");
    LoginHooks hooks;
    QStringList told;
    hooks.information = [&](const QString& t) { told << t; };
    hooks.warning = [&](const QString& t) { told << t; };
    bool markerWhileUpgrading = false;
    hooks.runUpgrader = [&](const QString& program) {
        markerWhileUpgrading = serverFiles().contains(marker);
        return runAndWait(program);
    };
    hooks.connectPauseMs = 0;
    TDM1 login;
    const LoginResult r = RunLogin(login, 0, working, hooks);
    EXPECT_TRUE(r.outcome == LoginOutcome::LoggedIn || r.outcome == LoginOutcome::ImportFailed)
        << int(r.outcome) << " " << r.message.toStdString() << told.join('|').toStdString();
    EXPECT_TRUE(markerWhileUpgrading);
    EXPECT_EQ(kUpgradedOfficeColumns, officeColumns(working));
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
    login.Disconnect();
}

// How the upgrade of a restored older backup fails (the upgrader's stand-in in the restore).
enum class UpgradeEnd {
    ExitOne,          // the upgrader ends with exit code 1
    ServerRestarted,  // the server is restarted while it runs, and the run fails
    ExitZeroBehind,   // it ends with 0 but left the schema behind
    DoesNotStart,     // the upgrader file is there but does not start
};

class ShellServerFailedUpgradeTest : public ShellServerTest, public ::testing::WithParamInterface<UpgradeEnd> {};

// A restored older backup whose upgrade fails for any other cause than connections that stay:
// the run marker stays and no PC saves into the data at the older schema (two PCs save all the
// while; their refusal is the one of another PC's restore, word for word); the clerk reads that
// the data is restored but not yet updated, and why; a login without an upgrader, or whose
// upgrade fails too, keeps the marker and says so; a login that can upgrade does, before the
// marker goes.
TEST_P(ShellServerFailedUpgradeTest, TheRestoredDataStaysClosedUntilALoginHasUpgradedIt)
{
    const UpgradeEnd end = GetParam();
    installUpgrader();
    makeOlderWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    SavingPc pcs[2];
    ASSERT_NO_FATAL_FAILURE(startSavingPcs(pcs, working, at("stop")));
    ASSERT_FALSE(pcs[0].saved.isEmpty() || pcs[1].saved.isEmpty());
    const QString report = QStringLiteral("データ「A」（%1）の更新が完了していません（変更 3 を反映できませんでした）。"
                                          "次回のログイン時に、もう一度更新します。")
                               .arg(working);
    const QString awayReport = QStringLiteral("データ「A」（%1）の更新が完了していません。").arg(working) + nb::db::ServerAwayText();
    const auto failingRun = [&](const QString&) {
        ProgramRun r;
        r.started = end != UpgradeEnd::DoesNotStart;
        r.ok = end == UpgradeEnd::ExitZeroBehind;
        r.exitCode = !r.started ? -1 : r.ok ? 0 : 1;
        if (end == UpgradeEnd::ServerRestarted) {
            QString why;
            EXPECT_TRUE(server.restart(&why)) << why.toStdString();
            r.output = awayReport;
        } else if (end == UpgradeEnd::ExitOne) {
            r.output = report;
        } else if (end == UpgradeEnd::DoesNotStart) {
            r.failure = QStringLiteral("更新のプログラムを起動できませんでした。");
        }
        return r;
    };
    ui.runUpgrader = failingRun;
    BackupOutcome outcome = BackupOutcome::Refused;
    QElapsedTimer t;
    t.start();
    while (outcome == BackupOutcome::Refused && t.elapsed() < 60000) {
        said.clear();
        outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui, 0);
    }
    ASSERT_EQ(BackupOutcome::Done, outcome) << said.join('|').toStdString();
    const QString why = end == UpgradeEnd::ExitOne           ? report
        : end == UpgradeEnd::ServerRestarted                 ? awayReport
        : end == UpgradeEnd::DoesNotStart                    ? QStringLiteral("更新のプログラムを起動できませんでした。")
                                                             : QStringLiteral("データベースの更新が完了していません。");
    EXPECT_EQ(QStringList{RestoreDoneNotUpgradedText(why)}, said);
    const QString marker = QStringLiteral("RESTORING_DB_NOBELSA2012.FDB");
    EXPECT_TRUE(serverFiles().contains(marker)) << serverFiles().join(' ').toStdString();
    EXPECT_EQ(kOlderOfficeColumns, officeColumns(working));

    // The PCs keep trying while the logins below fail to upgrade.
    LoginHooks hooks;
    hooks.connectPauseMs = 0;
    struct Login {
        const char* name;
        UpgraderRunner run;
        QString told;
    };
    const Login logins[] = {
        {"without an upgrader", {}, RestoreDoneNoUpgraderText()},
        {"whose upgrade fails too", failingRun, QString()},
    };
    for (const Login& l : logins) {
        SCOPED_TRACE(l.name);
        hooks.runUpgrader = l.run;
        TDM1 login;
        const LoginResult r = RunLogin(login, 0, working, hooks);
        EXPECT_EQ(LoginOutcome::Stopped, r.outcome) << r.message.toStdString();
        if (!l.told.isEmpty()) {
            EXPECT_EQ(l.told.toStdString(), r.message.toStdString());
        } else {
            EXPECT_TRUE(r.message.startsWith(QStringLiteral("データベースの更新が正常に終了しませんでした。\n")))
                << r.message.toStdString();
        }
        EXPECT_FALSE(login.Connected());
        EXPECT_TRUE(serverFiles().contains(marker));
        EXPECT_EQ(kOlderOfficeColumns, officeColumns(working));
    }
    for (SavingPc& pc : pcs)
        pc.stop();
    {
        nb::db::Connection::Unchecked past;
        EXPECT_TRUE(savedIdsIn(working).isEmpty()) << "a PC saved into the data at the older schema";
    }
    // The other PCs read another PC's restore, word for word.
    for (const SavingPc& pc : pcs)
        for (const QString& told : pc.told) {
            if (told.contains(QStringLiteral("リストア"))) {
                EXPECT_EQ(RestoreRunningText().toStdString(), told.toStdString());
            }
        }
    expectALoginUpgradesBeforeTheMarkerGoes();
}

INSTANTIATE_TEST_SUITE_P(Ends, ShellServerFailedUpgradeTest,
                         ::testing::Values(UpgradeEnd::ExitOne, UpgradeEnd::ServerRestarted, UpgradeEnd::ExitZeroBehind,
                                           UpgradeEnd::DoesNotStart));

// How a second restore, begun while the first one's restored data is not yet updated, ends
// before it replaces anything.
enum class SecondRestore {
    NoBackup,        // its backup file is no backup: it fails before the replace
    AProgramStays,   // a program the guard does not know stays in the data: it is refused
};

class ShellServerSecondRestoreTest : public ShellServerTest, public ::testing::WithParamInterface<SecondRestore> {};

// The clerk restores again (the restore window stays open) while the run marker of a restore
// whose upgrade failed is still there. Whatever keeps the second restore from replacing the
// data, the data it leaves is the first restore's, at the older schema: the marker stays, no
// PC gets in, and a login that can upgrade does before the marker goes.
TEST_P(ShellServerSecondRestoreTest, ARestoreThatReplacesNothingLeavesTheNotUpdatedDataClosed)
{
    installUpgrader();
    makeOlderWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    ui.runUpgrader = [](const QString&) {
        ProgramRun r;
        r.started = true;
        r.exitCode = 1;
        r.output = QStringLiteral("データ「A」の更新が完了していません（変更 3 を反映できませんでした）。"
                                  "次回のログイン時に、もう一度更新します。");
        return r;
    };
    said.clear();
    ASSERT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui, 0)) << said.join('|').toStdString();
    const QString marker = QStringLiteral("RESTORING_DB_NOBELSA2012.FDB");
    ASSERT_TRUE(serverFiles().contains(marker)) << serverFiles().join(' ').toStdString();

    std::unique_ptr<nb::db::Connection> otherProgram;
    if (GetParam() == SecondRestore::NoBackup) {
        writeBytes(at("backup/") + BackupFileNameFor(working), QByteArray("no backup of this system", 24));
    } else {
        nb::db::Connection::Unchecked past;
        otherProgram = std::make_unique<nb::db::Connection>();
        otherProgram->open(working, dbUserName(), dbPassword());
    }
    said.clear();
    EXPECT_NE(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui, 0))
        << said.join('|').toStdString();
    EXPECT_TRUE(serverFiles().contains(marker)) << serverFiles().join(' ').toStdString();
    EXPECT_EQ(kOlderOfficeColumns, officeColumns(working));
    {
        TDM1 pc;
        pc.DatabaseName = working;
        try {
            pc.Connect();
            ADD_FAILURE() << "a PC got into the data before its upgrade";
        } catch (const std::exception& e) {
            EXPECT_TRUE(IsRestoreRefusal(e)) << e.what();
        }
    }
    if (otherProgram)
        otherProgram->close();
    expectALoginUpgradesBeforeTheMarkerGoes();
}

INSTANTIATE_TEST_SUITE_P(Ends, ShellServerSecondRestoreTest,
                         ::testing::Values(SecondRestore::NoBackup, SecondRestore::AProgramStays));

// A login that holds a run marker left over restored data not yet updated, and stops before
// the upgrade because the server did not answer a header read for a moment: the marker stays
// (the server answers again by the time the login lets it go), no PC gets in, and the next
// login upgrades before the marker goes.
TEST_F(ShellServerTest, ALoginThatStopsBeforeTheUpgradeLeavesTheNotUpdatedDataClosed)
{
    installUpgrader();
    makeOlderWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    ui.runUpgrader = [](const QString&) {
        ProgramRun r;
        r.started = true;
        r.exitCode = 1;
        r.output = QStringLiteral("データ「A」の更新が完了していません（変更 3 を反映できませんでした）。"
                                  "次回のログイン時に、もう一度更新します。");
        return r;
    };
    said.clear();
    ASSERT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui, 0)) << said.join('|').toStdString();
    const QString marker = QStringLiteral("RESTORING_DB_NOBELSA2012.FDB");
    ASSERT_TRUE(serverFiles().contains(marker)) << serverFiles().join(' ').toStdString();

    LibraryRestorer restorer;
    BackupLibrary& lib = backupLibrary();
    const auto header = lib.header;
    bool unanswered = false;
    lib.header = [&](const QString& db) {
        if (db == working && !unanswered) {
            unanswered = true;
            nb::db::DbError e(QStringLiteral("Error reading data from the connection."));
            e.setNoAnswer(5);
            throw e;
        }
        return header(db);
    };
    LoginHooks hooks;
    hooks.connectPauseMs = 0;
    hooks.runUpgrader = runAndWait;
    {
        TDM1 login;
        const LoginResult r = RunLogin(login, 0, working, hooks);
        ASSERT_TRUE(unanswered);
        EXPECT_EQ(LoginOutcome::Stopped, r.outcome) << r.message.toStdString();
        EXPECT_FALSE(login.Connected());
    }
    EXPECT_TRUE(serverFiles().contains(marker)) << serverFiles().join(' ').toStdString();
    EXPECT_EQ(kOlderOfficeColumns, officeColumns(working));
    {
        TDM1 pc;
        pc.DatabaseName = working;
        try {
            pc.Connect();
            ADD_FAILURE() << "a PC got into the data before its upgrade";
        } catch (const std::exception& e) {
            EXPECT_TRUE(IsRestoreRefusal(e)) << e.what();
        }
    }
    expectALoginUpgradesBeforeTheMarkerGoes();
}

// A later login through a server whose upgrader ends with exit code 0 but leaves this entry's
// schema behind: the login stops (no PC works in it through this login), the run is not
// recorded as done, and the next login upgrades the data before it gets in.
TEST_F(ShellServerTest, ALoginWhoseUpgraderEndsWellOverASchemaBehindStopsAndUpgradesNextTime)
{
    installUpgrader();
    makeOlderWorking();
    LoginHooks hooks;
    QStringList told;
    hooks.information = [&](const QString& t) { told << t; };
    hooks.warning = [&](const QString& t) { told << t; };
    hooks.connectPauseMs = 0;
    hooks.runUpgrader = [](const QString&) {
        ProgramRun r;
        r.started = r.ok = true;
        r.exitCode = 0;
        return r;
    };
    {
        TDM1 login;
        const LoginResult r = RunLogin(login, 0, working, hooks);
        EXPECT_EQ(LoginOutcome::UpgradeFailed, r.outcome) << r.message.toStdString();
        EXPECT_FALSE(login.Connected());
        EXPECT_EQ(QStringList{QStringLiteral("データベースの更新が正常に終了しませんでした。\n"
                                             "データベースの更新が完了していません。\n"
                                             "次回のログイン時に、もう一度更新します。")},
                  told);
        EXPECT_EQ(kOlderOfficeColumns, officeColumns(working));
    }
    told.clear();
    hooks.runUpgrader = runAndWait;
    TDM1 login;
    const LoginResult r = RunLogin(login, 0, working, hooks);
    EXPECT_TRUE(r.outcome == LoginOutcome::LoggedIn || r.outcome == LoginOutcome::ImportFailed)
        << int(r.outcome) << " " << r.message.toStdString() << told.join('|').toStdString();
    EXPECT_EQ(kUpgradedOfficeColumns, officeColumns(working));
    login.Disconnect();
}

// A restore whose server has stopped before it begins is told that the server cannot be
// reached, never that another PC restores, and the data stays as it was.
TEST_F(ShellServerTest, ARestoreOverAStoppedServerIsNeverToldThatAnotherPcRestores)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    said.clear();
    server.stop();
    EXPECT_NE(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    ASSERT_EQ(1, said.size()) << said.join('|').toStdString();
    EXPECT_FALSE(said[0].contains(RestoreRunningText())) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(nb::db::ServerAwayText())) << said[0].toStdString();
}

// A login whose data is shut down just before its connect step (as a restore between two of
// its steps leaves it, with no run marker), and whose server is lost as its check brings the
// data online again: it is told that the server cannot be reached, never that another PC
// restores.
TEST_F(ShellServerTest, ALoginThatLosesItsServerAsItBringsShutDataOnlineIsToldTheServer)
{
    makeWorking();
    LibraryRestorer restorer;
    bool armed = false;
    bool lost = false;
    const auto bringOnline = backupLibrary().bringOnline;
    backupLibrary().bringOnline = [&](const QString& db) {
        bringOnline(db);
        if (armed && !lost) {
            server.stop();
            lost = true;
        }
    };
    LoginHooks hooks;
    hooks.connectPauseMs = 0;
    hooks.status = [&](const QString& t) {
        if (t == QStringLiteral("データベースに接続しています・・・") && !armed) {
            backupLibrary().shutDown(working);
            armed = true;
        }
    };
    TDM1 login;
    const LoginResult r = RunLogin(login, 0, working, hooks);
    EXPECT_TRUE(lost);
    EXPECT_NE(LoginOutcome::LoggedIn, r.outcome);
    EXPECT_NE(RestoreRunningText().toStdString(), r.message.toStdString());
    EXPECT_TRUE(r.message.contains(nb::db::ServerAwayText())) << int(r.outcome) << " " << r.message.toStdString();
}

// A login that completes a broken-off restore, whose drop of the run marker then fails as a
// lost server makes it fail (and the next hold of the marker too): it is never told that
// another PC restores, and the next login gets in.
TEST_F(ShellServerTest, ALoginWhoseDropOfTheMarkerFailsNeverTellsThatAnotherPcRestores)
{
    makeFilledWorkingAndBackup();
    LibraryRestorer restorer;
    BackupLibrary& lib = backupLibrary();
    const auto replace = lib.replace;
    lib.replace = [&](const QString&, const QString&) {
        throw std::runtime_error("Error reading data from the connection.");
    };
    EXPECT_EQ(BackupOutcome::Failed, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    lib.replace = replace;

    const QString marker = RestoreRunFileFor(working);
    const char* lost = "Unable to complete network request to host \"localhost\".\nError writing data to the connection.";
    std::atomic<unsigned> markerHold{0};
    bool dropFailed = false, holdFailed = false;
    const auto holdNew = lib.holdNew;
    const auto hold = lib.hold;
    const auto release = lib.release;
    const auto probe = lib.probe;
    lib.holdNew = [&](const QString& db, bool overwrite) {
        const unsigned h = holdNew(db, overwrite);
        if (db == marker)
            markerHold = h;
        return h;
    };
    lib.release = [&](unsigned h, bool drop) {
        if (drop && h == markerHold && !dropFailed) {
            dropFailed = true;
            release(h, false);  // the attachment is gone with the server's answer
            throw std::runtime_error(lost);
        }
        release(h, drop);
    };
    lib.probe = [&](const QString& db) {
        if (db == marker && dropFailed && !holdFailed)
            throw std::runtime_error(lost);
        return probe(db);
    };
    lib.hold = [&](const QString& db) {
        if (db == marker && dropFailed && !holdFailed) {
            holdFailed = true;
            throw std::runtime_error(lost);
        }
        return hold(db);
    };
    LoginHooks hooks;
    hooks.connectPauseMs = 0;
    {
        TDM1 login;
        const LoginResult r = RunLogin(login, 0, working, hooks);
        ASSERT_TRUE(dropFailed);
        EXPECT_NE(RestoreRunningText().toStdString(), r.message.toStdString());
        EXPECT_FALSE(r.message.contains(QStringLiteral("他のパソコンでリストアを行っている"))) << r.message.toStdString();
        EXPECT_TRUE(r.outcome == LoginOutcome::LoggedIn || r.outcome == LoginOutcome::ImportFailed
                    || r.message == nb::db::ServerAwayText() || r.message == RestoreLeftHereText())
            << int(r.outcome) << " " << r.message.toStdString();
    }
    holdFailed = true;
    TDM1 next;
    const LoginResult r = RunLogin(next, 0, working, hooks);
    EXPECT_TRUE(r.outcome == LoginOutcome::LoggedIn || r.outcome == LoginOutcome::ImportFailed)
        << int(r.outcome) << " " << r.message.toStdString();
    EXPECT_EQ(kFillRows, fillRows(working));
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
}

// This PC's restore left its run marker over data not yet updated (no upgrader here). A PC
// with the upgrader then clears that up and begins a restore of its own, holding a new marker:
// this PC's next connect and login read that another PC restores, not that the data this PC
// restored waits for its update.
TEST_F(ShellServerTest, AMarkerLeftHereAndClearedUpElsewhereNeverHidesAnotherPcsRestore)
{
    makeOlderWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    said.clear();
    ASSERT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    ASSERT_EQ(QStringList{RestoreDoneNoUpgraderText()}, said);
    const QString marker = RestoreRunFileFor(working);
    ASSERT_TRUE(serverFiles().contains(QStringLiteral("RESTORING_DB_NOBELSA2012.FDB"))) << serverFiles().join(' ').toStdString();

    // The other PC: its login drops the marker once it has upgraded, and its restore holds one.
    BackupLibrary& lib = backupLibrary();
    lib.release(lib.hold(marker), true);
    const unsigned otherRestore = lib.holdNew(marker, false);
    {
        TDM1 pc;
        pc.DatabaseName = working;
        try {
            pc.Connect();
            ADD_FAILURE() << "connected while another PC restores";
        } catch (const std::exception& e) {
            EXPECT_EQ(RestoreRunningText().toStdString(), std::string(e.what()));
        }
    }
    {
        LoginHooks hooks;
        hooks.connectPauseMs = 0;
        TDM1 login;
        const LoginResult r = RunLogin(login, 0, working, hooks);
        EXPECT_EQ(LoginOutcome::Stopped, r.outcome);
        EXPECT_EQ(RestoreRunningText().toStdString(), r.message.toStdString());
    }
    lib.release(otherRestore, true);
    EXPECT_FALSE(serverFiles().contains(QStringLiteral("RESTORING_DB_NOBELSA2012.FDB")));
}

// The replace of an older backup restored everything, but another attachment took the one
// place as its job brought the database online, and kept it: the restore ends with the data
// shut down and its marker in place, and the login that brings it online upgrades it before
// any PC gets in.
TEST_F(ShellServerTest, AnOlderBackupRestoredButLeftShutDownIsUpgradedBeforeAnyPcGetsIn)
{
    installUpgrader();
    makeOlderWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    {
        LibraryRestorer restorer;
        BackupLibrary& lib = backupLibrary();
        bool leftShut = false;
        const auto replace = lib.replace;
        const auto shutDown = lib.shutDown;
        const auto bringOnline = lib.bringOnline;
        const auto seen = lib.lastRestore;
        lib.replace = [&](const QString& db, const QString& fbk) {
            replace(db, fbk);
            if (db == working) {
                shutDown(db);
                leftShut = true;
                throw std::runtime_error("the job's bring-online was refused");
            }
        };
        lib.lastRestore = [&] { return leftShut ? (RestoreJobEnded | RestoreJobFinished) : seen(); };
        lib.bringOnline = [&](const QString& db) {
            if (leftShut && db == working)
                throw std::runtime_error("object in use");
            bringOnline(db);
        };
        ui.runUpgrader = runAndWait;
        said.clear();
        EXPECT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui, 0));
        ASSERT_TRUE(leftShut);
    }
    EXPECT_EQ(RestoreDoneNextLoginText().toStdString(), said.join('|').toStdString());
    EXPECT_NE(0, backupLibrary().header(working) & DbShut);
    EXPECT_EQ(kOlderOfficeColumns, officeColumns(working));
    EXPECT_TRUE(serverFiles().contains(QStringLiteral("RESTORING_DB_NOBELSA2012.FDB")))
        << serverFiles().join(' ').toStdString();
    expectALoginUpgradesBeforeTheMarkerGoes();
}

// An attachment that stays in the database when the replace needs it: the replace never
// begins, the old data stays online whole and nothing of the restore is left to finish.
TEST_F(ShellServerTest, AReplaceRefusedAsInUseLeavesTheOldDataOnline)
{
    LibraryRestorer restorer;
    unsigned otherProgram = 0;
    const auto replace = backupLibrary().replace;
    backupLibrary().replace = [&](const QString& db, const QString& fbk) {
        // Another program (not this one, which its guard would send away) takes the place
        // the restore let go of.
        if (!otherProgram)
            otherProgram = backupLibrary().hold(db);
        replace(db, fbk);
    };
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui));
    addMarker(working);  // saved after the backup
    said.clear();
    const BackupOutcome outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
    EXPECT_FALSE(server.ended()) << "the database server died";
    EXPECT_EQ(BackupOutcome::Refused, outcome)
        << said.join('|').toStdString() << fileBytes(RestoreLogFileFor(at("backup/DB_NOBELSA2012.FBK"))).toStdString();
    ASSERT_NE(0u, otherProgram);
    backupLibrary().release(otherProgram, false);
    EXPECT_EQ(QStringList{QStringLiteral("他のパソコンがデータベースを使っていたため、リストアは行いませんでした。"
                                         "データは元のままです。すべてのパソコンでプログラムを終了してから、"
                                         "もう一度リストアしてください。")},
              said);
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
    // The next login finds nothing to finish: the old data, online (the other program's
    // connection kept the database from being brought online until it left).
    LoginHooks hooks;
    const WorkingDatabasePrep prep = PrepareWorkingDatabase(serverFolder(), hooks);
    EXPECT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
    EXPECT_FALSE(prep.restoreFinished);
    EXPECT_EQ(0, shutdownMode(working));
    EXPECT_EQ(1, markers(working));
}

// Another program takes the working database's one place just as the replace's job begins,
// and leaves after about three seconds, or stays: a job refused because an attachment holds
// the place can bring the database server down, so the restore starts at most that one
// refused job and no other while the place stays taken. It ends with the backup's data once
// the place is free, or says that the old data stays, which it then does.
class ShellServerHolderTest : public ShellServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShellServerHolderTest, AnAttachmentInTheReplacesWayMeetsAtMostOneRefusedJob)
{
    const int leavesAfterMs = GetParam();  // < 0: stays until the restore has returned
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui));
    addMarker(working);  // saved after the backup
    said.clear();
    LibraryRestorer restorer;
    const auto replace = backupLibrary().replace;
    const auto release = backupLibrary().release;
    unsigned otherProgram = 0;
    std::atomic<bool> left{false};
    std::thread leaving;
    int jobs = 0, threw = 0;
    backupLibrary().replace = [&](const QString& db, const QString& fbk) {
        if (jobs++ == 0) {
            otherProgram = backupLibrary().hold(db);
            if (leavesAfterMs >= 0)
                leaving = std::thread([&, h = otherProgram] {
                    QThread::msleep(static_cast<unsigned long>(leavesAfterMs));
                    release(h, false);
                    left = true;
                });
        }
        try {
            replace(db, fbk);
        } catch (...) {
            ++threw;
            throw;
        }
    };
    QElapsedTimer t;
    t.start();
    const BackupOutcome outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
    const qint64 took = t.elapsed();
    if (leaving.joinable())
        leaving.join();
    if (!left && otherProgram)
        release(otherProgram, false);
    EXPECT_FALSE(server.ended()) << "the database server died";
    EXPECT_LE(threw, 1) << jobs << " jobs, " << took << " ms";
    const Told told = toldOf(outcome, said);
    if (leavesAfterMs < 0)
        EXPECT_EQ(Told::InUse, told) << said.join('|').toStdString();
    else
        EXPECT_TRUE(told == Told::Done || told == Told::InUse) << said.join('|').toStdString();
    if (told == Told::InUse) {
        LoginHooks hooks;
        const WorkingDatabasePrep prep = PrepareWorkingDatabase(serverFolder(), hooks);
        EXPECT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
    }
    EXPECT_EQ(told == Told::Done ? 0 : 1, markers(working));
    EXPECT_EQ(0, shutdownMode(working));
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
}

INSTANTIATE_TEST_SUITE_P(LeavesAfterThreeSecondsOrStays, ShellServerHolderTest, ::testing::Values(3000, -1));

// The server goes down right after the restore's copy was marked complete (back at once, or
// only after the restore has ended), or the mark's call fails after it marked the copy: the
// clerk is never told that the data is as it was while the next login finishes the restore
// from the copy, and what the clerk reads is what that login does.
TEST_F(ShellServerTest, AFailureRightAfterTheCopyIsMarkedTellsWhatTheNextLoginDoes)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    const QString copyPath = RestoreWorkFileFor(working);
    enum class After { ServerBackAtOnce, ServerBackAfterTheRestore, MarkThrows };
    for (const After after : {After::ServerBackAtOnce, After::ServerBackAfterTheRestore, After::MarkThrows}) {
        SCOPED_TRACE(static_cast<int>(after));
        if (markers(working) == 0)
            addMarker(working);  // saved after the backup: only the old data holds it
        QString why;
        {
            LibraryRestorer restorer;
            bool marked = false;
            backupLibrary().setReadOnly = [&](const QString& d, bool readOnly) {
                restorer.saved.setReadOnly(d, readOnly);
                if (!readOnly || d != copyPath || marked)
                    return;
                marked = true;
                if (after == After::ServerBackAtOnce) {
                    ASSERT_TRUE(server.restart(&why)) << why.toStdString();
                } else if (after == After::ServerBackAfterTheRestore) {
                    server.kill();
                } else {
                    throw std::runtime_error("Error reading data from the connection.");
                }
            };
            said.clear();
            RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
            ASSERT_TRUE(marked);
        }
        if (after == After::ServerBackAfterTheRestore) {
            ASSERT_TRUE(server.restart(&why)) << why.toStdString();
        }
        ASSERT_EQ(1, said.size()) << said.join('|').toStdString();
        const QString told = said[0];

        LoginHooks hooks;
        const WorkingDatabasePrep prep = PrepareWorkingDatabase(serverFolder(), hooks);
        EXPECT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
        const bool restored = markers(working) == 0;
        if (told == QStringLiteral("リストアは正常に終了しました。")) {
            EXPECT_TRUE(restored);
            EXPECT_FALSE(prep.restoreFinished);
        } else if (told.contains(QStringLiteral("データは元のままです。"))) {
            EXPECT_FALSE(restored);
            EXPECT_FALSE(prep.restoreFinished);
        } else if (told.contains(QStringLiteral("そのデータでリストアを完了します。"))) {
            EXPECT_TRUE(prep.restoreFinished);
            EXPECT_TRUE(restored);
        } else {
            EXPECT_TRUE(told.contains(RestoreCopyUnknownText())) << told.toStdString();
            EXPECT_EQ(restored, prep.restoreFinished);  // the login tells the restore it finished
        }
        EXPECT_EQ(0, shutdownMode(working));
        EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
        std::printf("%d: %s\n", static_cast<int>(after), told.toUtf8().constData());
    }
}

// A restore whose server did not answer the replace leaves its run marker and its complete
// copy. The clerk restores again: the restore first clears up after that run as a login does,
// which completes the broken-off restore from the copy, so the data is no longer what it was
// when the clerk began. What the clerk reads says so, and never that the data is unchanged,
// whatever would have become of the new restore (its file here is no backup).
TEST_F(ShellServerTest, ARestoreThatFirstCompletesABrokenOffOneNeverTellsThatTheDataIsUnchanged)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    addMarker(working);  // saved after the backup: only the old data holds it
    {
        LibraryRestorer restorer;
        backupLibrary().replace = [&](const QString& d, const QString& fbk) {
            if (d != working)
                return restorer.saved.replace(d, fbk);
            nb::db::DbError e(QStringLiteral("no answer"));
            e.setNoAnswer(5);
            throw e;
        };
        said.clear();
        ASSERT_EQ(BackupOutcome::Failed, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    }
    ASSERT_TRUE(serverFiles().contains(QStringLiteral("RESTORING_DB_NOBELSA2012.FDB"))) << serverFiles().join(' ').toStdString();
    ASSERT_TRUE(serverFiles().contains(QStringLiteral("TEMP_DB_NOBELSA2012.FDB"))) << serverFiles().join(' ').toStdString();

    writeBytes(at("backup/") + BackupFileNameFor(working), QByteArray("no backup of this system"));
    said.clear();
    EXPECT_NE(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    ASSERT_EQ(1, said.size()) << said.join('|').toStdString();
    EXPECT_EQ(0, markers(working));  // the broken-off restore's data
    EXPECT_FALSE(said[0].contains(QStringLiteral("データは元のままです。"))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("途中で止まったリストアを、サーバーに残っていたリストア済みのデータで完了しました。")))
        << said[0].toStdString();
    EXPECT_EQ(0, shutdownMode(working));
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
}

// The server goes down (kill -9) while a restore builds its copy, and the PC that ran it with
// it: after the server has started again the next login works on the old data at once, and
// the next restore works.
TEST_F(ShellServerTest, AServerKilledWhileTheCopyIsBuiltNeverLocksTheOfficeOut)
{
    makeFilledWorkingAndBackup();
    const QString copyFile = serverData + QStringLiteral("/TEMP_DB_NOBELSA2012.FDB");
    QStringList outcomes;
    for (int ms : {0, 40, 200, 450}) {
        SCOPED_TRACE(std::to_string(ms) + " ms");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NB_RESTORE_CHILD_DB"), working);
        env.insert(QStringLiteral("NB_RESTORE_CHILD_FOLDER"), at("backup"));
        child.setProcessEnvironment(env);
        child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                    {QStringLiteral("--gtest_filter=ShellServerChild.RunsOneRestore")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("COPY\n") && child.state() == QProcess::Running && t.elapsed() < 60000) {
            child.waitForReadyRead(20);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("COPY\n")) << out.toStdString();
        QThread::msleep(ms);
        QString why;
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(server.restart(&why)) << why.toStdString();
        child.waitForFinished(10000);

        // The login goes on at once, with the old data.
        LoginHooks hooks;
        const WorkingDatabasePrep prep = PrepareWorkingDatabase(serverFolder(), hooks);
        EXPECT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
        EXPECT_FALSE(prep.restoreFinished);
        const bool left = QFileInfo::exists(copyFile);
        EXPECT_EQ(left ? RestoreLeftoverCopyText(copyFile) : QString(), prep.notice);
        EXPECT_EQ(0, shutdownMode(working));
        EXPECT_EQ(1, markers(working));
        EXPECT_EQ(kFillRows, fillRows(working));
        {
            TDM1 anotherPc;
            anotherPc.DatabaseName = working;
            EXPECT_NO_THROW(anotherPc.Connect());
        }
        // The next restore is not hindered by what was left.
        said.clear();
        EXPECT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui))
            << said.join('|').toStdString();
        EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
        EXPECT_EQ(0, markers(working));
        addMarker(working);  // the old data again
        outcomes << QStringLiteral("%1:%2").arg(ms).arg(left ? "copy left" : "copy dropped");
    }
    std::printf("%s\n", outcomes.join(QLatin1Char(' ')).toUtf8().constData());
}

void ShellServerTest::setShortServerLimits()
{
    {
        nb::win::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\NOBELSA\\Database"), true));
        reg.WriteInteger(QStringLiteral("QueryTimeout"), 3);
        reg.WriteInteger(QStringLiteral("ServiceJobTimeout"), 3);
        nb::win::TRegistry settings;
        ASSERT_TRUE(settings.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), true));
        settings.WriteInteger(QStringLiteral("LockTimeout"), 1);
    }
}

void ShellServerTest::expectARestoreFrozenAtEndsAtItsBound(const char* at)
{
    SCOPED_TRACE(at);
    if (markers(working) == 0)
        addMarker(working);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NB_RESTORE_CHILD_DB"), working);
    env.insert(QStringLiteral("NB_RESTORE_CHILD_FOLDER"), this->at("backup"));
    env.insert(QStringLiteral("NB_RESTORE_CHILD_FREEZE_AT"), QString::fromLatin1(at));
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=ShellServerChild.RunsOneRestoreThatLosesItsServer")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("FREEZE\n") && child.state() == QProcess::Running && t.elapsed() < 60000) {
        child.waitForReadyRead(50);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("FREEZE\n")) << out.toStdString();
    ASSERT_TRUE(server.freeze());
    child.write("GO\n");
    t.restart();
    const bool ended = child.waitForFinished(120000);
    const qint64 took = t.elapsed();
    out += child.readAllStandardOutput();
    ASSERT_TRUE(server.thaw());
    ASSERT_TRUE(ended) << out.toStdString();
    EXPECT_EQ(QProcess::NormalExit, child.exitStatus());
    EXPECT_EQ(0, child.exitCode());
    const QString told = QString::fromUtf8(out.mid(out.indexOf("TOLD ") + 5));
    EXPECT_TRUE(told.contains(QStringLiteral("応答"))) << told.toStdString();
    EXPECT_TRUE(told.contains(RestoreNoAnswerText())) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("データは元のままです"))) << told.toStdString();
    EXPECT_TRUE(out.contains("END\n")) << out.toStdString();
    EXPECT_TRUE(serverFiles().contains(RestoreRunFileFor(QStringLiteral("DB_NOBELSA2012.FDB"))))
        << serverFiles().join(' ').toStdString();

    // The next login, repeated while the server still ends what the restore left on it.
    LoginHooks hooks;
    WorkingDatabasePrep prep;
    t.restart();
    do {
        prep = PrepareWorkingDatabase(serverFolder(), hooks);
        if (prep.stop.isEmpty())
            break;
        QThread::msleep(300);
    } while (t.elapsed() < 60000);
    ASSERT_TRUE(prep.stop.isEmpty()) << prep.stop.toStdString();
    EXPECT_EQ(prep.restoreFinished, markers(working) == 0);
    EXPECT_EQ(0, shutdownMode(working));
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, serverFiles());
    std::printf("%s: ended %.1f s after the freeze, then %s\n", at, took / 1000.0,
                prep.restoreFinished ? "restored" : "old data");
}

// The server stops answering during a restore (frozen, SIGSTOP): while the restore releases
// its hold on the working database just before the replace, or as the replace's job begins
// (a job that never answers). The restore ends at its bound with the run marker in place,
// the clerk reads that the server did not answer and that the next login checks the data,
// and the program then ends at once; once the server answers again, the next login clears
// up from what the data holds.
TEST_F(ShellServerTest, ARestoreWhoseServerStopsAnsweringEndsAtItsBoundKeepingItsMarker)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    ASSERT_NO_FATAL_FAILURE(setShortServerLimits());
    for (const char* at : {"RELEASE", "REPLACE"})
        ASSERT_NO_FATAL_FAILURE(expectARestoreFrozenAtEndsAtItsBound(at));
}

// The restore's own looks at the data through the server (its count of the other connections
// once its run marker is made, its check of the copy once the copy is built) wait no longer
// for a frozen server than the library's calls do.
TEST_F(ShellServerTest, ARestoreWhoseServerStopsAnsweringInItsOwnLooksEndsAtItsBound)
{
    makeWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    ASSERT_NO_FATAL_FAILURE(setShortServerLimits());
    for (const char* at : {"COUNT", "COPY"})
        ASSERT_NO_FATAL_FAILURE(expectARestoreFrozenAtEndsAtItsBound(at));
}

// The upgrader over a restored older backup, its server frozen (SIGSTOP) as it starts: it gives
// up after the settings' limit, as the library's calls do, instead of waiting without end (and
// the restore with it); the run marker stays, the clerk reads that the data is not yet updated,
// and once the server answers again a login upgrades it before the marker goes.
TEST_F(ShellServerTest, AnUpgraderWhoseServerStopsAnsweringEndsAtItsBound)
{
    installUpgrader();
    makeOlderWorking();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    ASSERT_NO_FATAL_FAILURE(setShortServerLimits());
    bool ended = false;
    ui.runUpgrader = [&](const QString& program) {
        QProcess p;
        p.start(program, {});
        ProgramRun r;
        r.started = p.waitForStarted(10000);
        EXPECT_TRUE(server.freeze());
        ended = p.waitForFinished(90000);
        EXPECT_TRUE(server.thaw());
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        r.ok = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        r.exitCode = p.exitCode();
        r.output = QString::fromUtf8(p.readAllStandardOutput());
        return r;
    };
    said.clear();
    EXPECT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui, 0));
    EXPECT_TRUE(ended) << "the upgrader still waited for the server after 90 s";
    ASSERT_EQ(1, said.size()) << said.join('|').toStdString();
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("リストアは終了しましたが、データはまだ更新していません。\n")))
        << said.first().toStdString();
    EXPECT_TRUE(serverFiles().contains(QStringLiteral("RESTORING_DB_NOBELSA2012.FDB"))) << serverFiles().join(' ').toStdString();
    EXPECT_EQ(kOlderOfficeColumns, officeColumns(working));
    expectALoginUpgradesBeforeTheMarkerGoes();
}

// A server that stops answering during the login: the login ends after the data module's
// limit with the sentence that says so, and works again once the server answers.
TEST_F(ShellServerTest, ALoginEndsWithinItsLimitWhenTheServerStopsAnswering)
{
    makeWorking();
    {
        nb::win::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\NOBELSA\\Database"), true));
        reg.WriteInteger(QStringLiteral("QueryTimeout"), 5);
    }
    const int limit = TDM1::ServerWaitLimit();
    ASSERT_EQ(5 + TDM1::kLockTimeoutMargin, limit);  // never under the lock timeout's wait
    LoginHooks hooks;
    hooks.connectPauseMs = 0;
    ASSERT_TRUE(server.freeze());
    QElapsedTimer t;
    t.start();
    TDM1 login;
    const LoginResult r = RunLogin(login, 0, working, hooks);
    const qint64 took = t.elapsed();
    ASSERT_TRUE(server.thaw());
    EXPECT_EQ(LoginOutcome::Stopped, r.outcome);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("データベースサーバーが%1秒以内に応答しませんでした。").arg(limit)))
        << r.message.toStdString();
    EXPECT_LT(took, (limit + 4) * 1000);
    EXPECT_FALSE(login.Connected());

    TDM1 again;
    const LoginResult next = RunLogin(again, 0, working, hooks);
    EXPECT_NE(LoginOutcome::Stopped, next.outcome) << next.message.toStdString();
    EXPECT_NE(LoginOutcome::ConnectFailed, next.outcome);
}

} // namespace

// The restore that ARestoreKilledAtAnyMomentNeverLeavesPartOfTheData kills: run only as its
// child process, it says on standard output which step it begins.
TEST(ShellServerChild, RunsOneRestore)
{
    const QString db = qEnvironmentVariable("NB_RESTORE_CHILD_DB");
    if (db.isEmpty())
        GTEST_SKIP() << "run by the kill test only";
    const auto say = [](const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    const auto copy = backupLibrary().restore;
    backupLibrary().restore = [&](const QString& d, const QString& f) {
        say("COPY");
        copy(d, f);
        // A kill up to half a second after COPY lands while the copy is built or checked,
        // never after it was marked complete, however fast the server builds it.
        QThread::msleep(800);
    };
    const auto replace = backupLibrary().replace;
    const bool replaceFails = qEnvironmentVariableIsSet("NB_RESTORE_CHILD_REPLACE_FAILS");
    backupLibrary().replace = [&](const QString& d, const QString& f) {
        say("REPLACE");
        if (replaceFails)
            throw std::runtime_error("Error reading data from the connection.");
        replace(d, f);
        say("CHECK");
        QThread::msleep(200);
    };
    TDM1 dm;
    dm.DatabaseName = db;
    BackupUi ui;
    ui.ask = [](const QString&, bool) { return true; };
    ui.information = [](const QString&) {};
    ui.error = [](const QString& t) { std::printf("ERROR %s\n", t.toUtf8().constData()); };
    ui.pauseMs = 0;
    RunRestore(dm, QStringLiteral("本社"), qEnvironmentVariable("NB_RESTORE_CHILD_FOLDER"), ui);
    say("END");
}

// The restore of ARestoreWhoseServerStopsAnsweringEndsAtItsBoundKeepingItsMarker: run only as
// its child process. It says FREEZE on standard output just before the call at which the
// server is to stop answering (the release of its hold on the working database before the
// replace, or the replace's job), waits for a line on standard input, says what the clerk
// was told, and ends as the program does.
TEST(ShellServerChild, RunsOneRestoreThatLosesItsServer)
{
    const QString db = qEnvironmentVariable("NB_RESTORE_CHILD_DB");
    if (db.isEmpty())
        GTEST_SKIP() << "run by the freeze test only";
    const QString freezeAt = qEnvironmentVariable("NB_RESTORE_CHILD_FREEZE_AT");
    const auto freeze = [] {
        std::printf("FREEZE\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            std::abort();
    };
    const BackupLibrary saved = backupLibrary();
    std::map<unsigned, QString> held;
    bool marked = false;
    backupLibrary().hold = [&](const QString& d) {
        const unsigned h = saved.hold(d);
        held[h] = d;
        return h;
    };
    backupLibrary().setReadOnly = [&](const QString& d, bool readOnly) {
        saved.setReadOnly(d, readOnly);
        marked = marked || readOnly;
    };
    backupLibrary().release = [&](unsigned h, bool drop) {
        if (freezeAt == QLatin1String("RELEASE") && marked && held[h] == db) {
            marked = false;
            freeze();
        }
        saved.release(h, drop);
    };
    backupLibrary().replace = [&](const QString& d, const QString& f) {
        if (freezeAt == QLatin1String("REPLACE") && d == db)
            freeze();
        saved.replace(d, f);
    };
    backupLibrary().holdNew = [&](const QString& d, bool overwrite) {
        const unsigned h = saved.holdNew(d, overwrite);
        if (freezeAt == QLatin1String("COUNT") && d == RestoreRunFileFor(db))
            freeze();
        return h;
    };
    backupLibrary().restore = [&](const QString& d, const QString& f) {
        saved.restore(d, f);
        if (freezeAt == QLatin1String("COPY") && d == RestoreWorkFileFor(db))
            freeze();
    };
    TDM1 dm;
    dm.DatabaseName = db;
    BackupUi ui;
    ui.ask = [](const QString&, bool) { return true; };
    ui.information = [](const QString& t) { std::printf("TOLD %s\n", t.toUtf8().constData()); };
    ui.error = ui.information;
    ui.warning = ui.information;
    ui.pauseMs = 0;
    RunRestore(dm, QStringLiteral("本社"), qEnvironmentVariable("NB_RESTORE_CHILD_FOLDER"), ui);
    std::printf("END\n");
    std::fflush(stdout);
    EndProgram(0);
}

// The other PC of APcThatReconnectsNeverSavesIntoARestore: run only as its child process.
TEST(ShellServerChild, ReconnectsAndSaves)
{
    const QString db = qEnvironmentVariable("NB_SAVER_CHILD_DB");
    if (db.isEmpty())
        GTEST_SKIP() << "run by the reconnect test only";
    const QString stop = qEnvironmentVariable("NB_SAVER_CHILD_STOP");
    const int first = qEnvironmentVariableIsSet("NB_SAVER_CHILD_FIRST") ? qEnvironmentVariableIntValue("NB_SAVER_CHILD_FIRST")
                                                                        : 5000000;
    const QStringList pause = qEnvironmentVariable("NB_SAVER_CHILD_PAUSE", QStringLiteral("30-30")).split(QLatin1Char('-'));
    const int pauseFrom = pause.value(0).toInt();
    const int pauseTo = std::max(pauseFrom, pause.value(1).toInt());
    TDM1 dm;
    dm.DatabaseName = db;
    for (int id = first; !QFileInfo::exists(stop); ++id) {
        try {
            TDM1::Work work(dm);
            nb::db::Query q(work.db(), &work.tr());
            q.setSql(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID) VALUES (:ID)"));
            q.paramByName(QStringLiteral("ID")).setInteger(id);
            q.execute();
            work.commit();
            std::printf("SAVED %d\n", id);
        } catch (const std::exception& e) {
            std::printf("TOLD %s\n", QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QLatin1Char('|')).toUtf8().constData());
        }
        std::fflush(stdout);
        // The connection goes: the next save connects again, as after a lost connection.
        dm.Disconnect();
        QThread::msleep(static_cast<unsigned long>(pauseFrom + QRandomGenerator::global()->bounded(pauseTo - pauseFrom + 1)));
    }
}


// A PC at the login window of TwoPcsLoggingInAroundTenRestoresNeverCompleteARestoreToldFailed:
// run only as its child process.
TEST(ShellServerChild, LogsInAgainAndAgain)
{
    const QString folder = qEnvironmentVariable("NB_LOGIN_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the login crowd test only";
    const QString stop = qEnvironmentVariable("NB_LOGIN_CHILD_STOP");
    const auto say = [](const QString& line) {
        std::printf("%s\n", QString(line).replace(QLatin1Char('\n'), QLatin1Char('|')).toUtf8().constData());
        std::fflush(stdout);
    };
    // The first login waits for this file, so that two PCs press ログイン at one moment.
    const QString go = qEnvironmentVariable("NB_LOGIN_CHILD_GO");
    while (!go.isEmpty() && !QFileInfo::exists(go) && !QFileInfo::exists(stop))
        QThread::msleep(1);
    while (!QFileInfo::exists(stop)) {
        LoginHooks hooks;
        const WorkingDatabasePrep prep = PrepareWorkingDatabase(folder, hooks);
        if (prep.restoreFinished)
            say(QStringLiteral("FINISHED"));
        if (!prep.stop.isEmpty()) {
            say(QStringLiteral("TOLD ") + prep.stop);
        } else {
            TDM1 dm;
            dm.DatabaseName = qEnvironmentVariable("NB_LOGIN_CHILD_DB");
            try {
                dm.Connect();
                say(QStringLiteral("IN"));
            } catch (const std::exception& e) {
                say(QStringLiteral("TOLD ") + QString::fromUtf8(e.what()));
            }
        }
        QThread::msleep(static_cast<unsigned long>(5 + QRandomGenerator::global()->bounded(46)));
    }
}
