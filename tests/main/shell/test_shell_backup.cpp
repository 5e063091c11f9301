// Backup and restore of the working database without windows: a backup file cut short or
// one of another database never replaces the working file, an old backup survives a failed
// replacement, backup files are owner-only, and a failed upgrade after a restore is told and
// left to run again.

#include "DataModule1.h"
#include "ShellBackup.h"
#include "ShellLogin.h"
#include "ShellPlatform.h"
#include "platform/db/EngineMessages.h"
#include "platform/win/Registry.h"
#include "tests/support/TempDatabase.h"
#include "ShellTestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>

using namespace nb::shell;
using namespace nb::shell::test;

namespace {

class ShellBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        nb::test::TempDatabase::usePrivateLockFolder();
        for (const char* d : {"program", "settings", "data", "backup"})
            ASSERT_TRUE(QDir().mkpath(at(d)));
        qputenv("NOBELSA_PROGRAM_DIR", QFile::encodeName(at("program")));
        qputenv("NOBELSA_SETTINGS_DIR", QFile::encodeName(at("settings")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(at("xdg")));
        working = at("data/DB_NOBELSA2012.FDB");
        ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), working));
        QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dm.DatabaseName = working;

        ui.ask = [](const QString&, bool) { return true; };
        ui.information = [this](const QString& t) { said << t; };
        ui.error = [this](const QString& t) { said << t; };
        ui.warning = [this](const QString& t) { said << t; };
        ui.runUpgrader = [](const QString&) {
            ProgramRun r;
            r.started = r.ok = true;
            return r;
        };
        ui.pauseMs = 0;
    }
    QString at(const char* rel) const { return QDir(root.path()).filePath(QString::fromLatin1(rel)); }

    QTemporaryDir root;
    QString working;
    TDM1 dm;
    BackupUi ui;
    QStringList said;
};

TEST_F(ShellBackupTest, ACutBackupNeverReplacesTheWorkingFile)
{
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    const QString fbk = at("backup/DB_NOBELSA2012.FBK");
    const QByteArray whole = fileBytes(fbk);
    const QByteArray before = fileBytes(working);

    for (const qsizetype size : {whole.size() - 4096, whole.size() / 2}) {
        SCOPED_TRACE(size);
        writeBytes(fbk, whole.left(size));
        said.clear();
        EXPECT_EQ(BackupOutcome::Failed, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
        ASSERT_EQ(1, said.size());
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("リストアに失敗しました。\n\rバックアップファイルが不完全です")))
            << said[0].toStdString();
        EXPECT_EQ(before, fileBytes(working));
        EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")},
                  QDir(at("data")).entryList(QDir::Files | QDir::Hidden));
    }

    // A complete backup of a database that is not one of this system's is refused as well.
    nb::test::TempDatabase other;
    other.connection().executeImmediate(QStringLiteral("CREATE TABLE M_JIGYOSYA (JIGYOSYA_ID INTEGER)"));
    other.connection().defaultTransaction().commit();
    other.connection().close();
    TDM1 otherDm;
    otherDm.DatabaseName = other.path();
    ASSERT_EQ(BackupOutcome::Done, RunBackup(otherDm, QStringLiteral("他"), at("backup"), ui));
    QFile::remove(fbk);
    ASSERT_TRUE(QFile::rename(QDir(at("backup")).filePath(BackupFileNameFor(other.path())), fbk));
    said.clear();
    EXPECT_EQ(BackupOutcome::Failed, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    ASSERT_EQ(1, said.size());
    EXPECT_TRUE(said[0].contains(QStringLiteral("M_RIYOUSYA"))) << said[0].toStdString();
    EXPECT_EQ(before, fileBytes(working));

    // The whole file restores.
    writeBytes(fbk, whole);
    said.clear();
    EXPECT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    EXPECT_EQ(QStringList{QStringLiteral("リストアは正常に終了しました。")}, said);
}

// A backup that fills the disk: the backup service's words come with the full-disk sentence
// in Japanese first (the texts the service gives, alone and after its I/O error).
TEST(ShellBackupText, AFullDiskIsToldInJapanese)
{
    const QString sentence = QStringLiteral("ディスクの空きが足りません。空きを作ってから、もう一度操作してください。");
    for (const char* service : {"free disk space exhausted\nExiting before completion due to errors",
                                "I/O error during \"write\" operation for file \"/backup/DB_NOBELSA2012.FBK.part\"\n"
                                "free disk space exhausted"}) {
        SCOPED_TRACE(service);
        const QString text = nb::db::UserErrorText(std::runtime_error(service));
        EXPECT_TRUE(text.startsWith(sentence)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("free disk space exhausted")));
    }
}

TEST_F(ShellBackupTest, BackupFilesAreOwnerOnlyAndAFailedReplaceKeepsTheOldOne)
{
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui));
    const QString fbk = at("backup/DB_NOBELSA2012.FBK");
    EXPECT_EQ(0600, modeOf(fbk));
    const QByteArray old = fileBytes(fbk);
    ASSERT_FALSE(old.isEmpty());

    ui.replaceFile = [](const QString&, const QString&, QString* why) {
        *why = QStringLiteral("ディスクがいっぱいです。");
        return false;
    };
    said.clear();
    EXPECT_EQ(BackupOutcome::Failed, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui));
    EXPECT_EQ(QStringList{QStringLiteral("バックアップは異常終了しました。再度バックアップを行ってください。\n\r"
                                         "ディスクがいっぱいです。")},
              said);
    EXPECT_EQ(old, fileBytes(fbk));
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FBK")}, QDir(at("backup")).entryList(QDir::Files | QDir::Hidden));

    // The library's own reason reaches the message too (here: no database to read).
    ui.replaceFile = nullptr;
    dm.DatabaseName = at("data/none.fdb");
    said.clear();
    EXPECT_EQ(BackupOutcome::Failed, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui));
    ASSERT_EQ(1, said.size());
    EXPECT_GT(said[0].size(), QStringLiteral("バックアップは異常終了しました。再度バックアップを行ってください。\n\r").size());
    EXPECT_EQ(old, fileBytes(fbk));
}

TEST_F(ShellBackupTest, AFailedUpgradeAfterARestoreIsToldAndRunsAgainAtTheNextLogin)
{
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui));
    writeBytes(at("program/") + QLatin1String(kUpgraderName), "#!/bin/sh\n");
    nb::win::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), true));
    reg.WriteFloat(QStringLiteral("DataBaseUp2"), 45000.0);

    ui.runUpgrader = [](const QString&) {
        ProgramRun r;
        r.started = true;
        r.output = QStringLiteral("データ「本社」の更新が完了していません。");
        r.failure = QStringLiteral("更新プログラムが終了コード 1 で終了しました。");
        return r;
    };
    said.clear();
    EXPECT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui, 2));
    ASSERT_EQ(1, said.size());
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("リストアは終了しましたが、データベースの更新が正常に終了しませんでした。\n"
                                                  "データ「本社」の更新が完了していません。")))
        << said[0].toStdString();
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("DataBaseUp2")));
}

// A local restore killed before its work file took the working name leaves that file, a
// copy of the office's data that its group may read, beside the intact working database: the
// next login removes it and opens the working database.
TEST_F(ShellBackupTest, AKilledLocalRestoresWorkFileGoesAtTheNextLogin)
{
    const QString temp = at("data/TEMP_DB_NOBELSA2012.FDB");
    const QByteArray before = fileBytes(working);
    writeBytes(temp, before.left(before.size() / 2));
    ASSERT_TRUE(QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::WriteGroup));
    LoginHooks hooks;
    hooks.information = [this](const QString& t) { said << t; };
    hooks.connectPauseMs = 0;
    TDM1 login;
    const LoginResult r = RunLogin(login, 0, working, hooks);
    EXPECT_EQ(LoginOutcome::LoggedIn, r.outcome) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")}, QDir(at("data")).entryList(QDir::Files | QDir::Hidden));
    login.Disconnect();
}

// Whether a local user other than the owner can open `file` for reading: the file gives its
// group or others a permission and its folder lets them in.
bool othersCanReach(const QString& file)
{
    return (modeOf(file) & 0077) != 0 && (modeOf(QFileInfo(file).absolutePath()) & 0011) != 0;
}

// The data folder of an entry may be any folder, one the group may enter too.
void openToTheGroup(const QString& folder)
{
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
}

// The copy of a local restore is out of every other local user's reach from the moment the
// library has built it (the engine makes its files group-readable), under the work file's
// name and never under the working file's (the upgrader takes up every working file below
// the data folder).
TEST_F(ShellBackupTest, ALocalRestoresCopyIsOutOfOtherUsersReachWhileItIsBuilt)
{
    openToTheGroup(at("data"));
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    const BackupLibrary saved = backupLibrary();
    QStringList copies;
    backupLibrary().restore = [&](const QString& d, const QString& f) {
        saved.restore(d, f);
        copies << d;
        EXPECT_FALSE(othersCanReach(d)) << d.toStdString() << " " << modeOf(d);
        EXPECT_EQ(QStringLiteral("TEMP_DB_NOBELSA2012.FDB"), QFileInfo(d).fileName());
    };
    said.clear();
    const BackupOutcome outcome = RunRestore(dm, QStringLiteral("本社"), at("backup"), ui);
    backupLibrary() = saved;
    EXPECT_EQ(BackupOutcome::Done, outcome);
    EXPECT_EQ(QStringList{QStringLiteral("リストアは正常に終了しました。")}, said);
    ASSERT_EQ(1, copies.size());
    EXPECT_EQ(0600, modeOf(working));
    EXPECT_EQ(QStringList(), QDir(at("data")).entryList({QStringLiteral("TEMP_*"), QStringLiteral("RESTORE_WORK")},
                                                        QDir::AllEntries | QDir::Hidden));
}

// A local restore killed just after the library built its copy leaves nothing that another
// local user can read, and the next login removes what it left.
TEST_F(ShellBackupTest, AKilledLocalRestoreLeavesNothingOthersCanReadAndTheLoginClearsItUp)
{
    openToTheGroup(at("data"));
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    const QByteArray before = fileBytes(working);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NB_LOCAL_RESTORE_CHILD_DB"), working);
    env.insert(QStringLiteral("NB_LOCAL_RESTORE_CHILD_FOLDER"), at("backup"));
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=ShellBackupChild.RunsOneLocalRestore")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("BUILT\n") && child.state() == QProcess::Running && t.elapsed() < 60000) {
        child.waitForReadyRead(50);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("BUILT\n")) << out.toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));

    QStringList left;
    QDirIterator it(at("data"), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next();
    EXPECT_GT(left.size(), 1);  // the working file and the killed restore's copy
    for (const QString& f : left) {
        if (f != working) {
            EXPECT_FALSE(othersCanReach(f)) << f.toStdString() << " " << modeOf(f);
        }
    }
    EXPECT_EQ(before, fileBytes(working));

    LoginHooks hooks;
    hooks.information = [this](const QString& t) { said << t; };
    hooks.connectPauseMs = 0;
    TDM1 login;
    const LoginResult r = RunLogin(login, 0, working, hooks);
    EXPECT_EQ(LoginOutcome::LoggedIn, r.outcome) << r.message.toStdString();
    EXPECT_EQ(QStringList{QStringLiteral("DB_NOBELSA2012.FDB")},
              QDir(at("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    login.Disconnect();
}

// A restore stopped between its steps leaves the office's data only in its own files: the
// next login makes no working file from the seed then, and names the files it found.
TEST_F(ShellBackupTest, AStoppedRestoreIsNeverReplacedByTheSeed)
{
    const QString seed = at("data/DB_NOBELSA2006.FDB");
    ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), seed));
    const QString temp = at("data/TEMP_DB_NOBELSA2012.FDB");
    const QString aside = at("data/DB_NOBELSA2012.FDB.20240401093000.old");
    ASSERT_TRUE(QFile::rename(working, aside));
    ASSERT_TRUE(QFile::copy(aside, temp));
    const QByteArray asideBytes = fileBytes(aside);

    for (const QStringList& left : {QStringList{temp, aside}, QStringList{temp}, QStringList{aside}}) {
        SCOPED_TRACE(left.join(' ').toStdString());
        for (const QString& f : {temp, aside}) {
            if (!left.contains(f)) {
                ASSERT_TRUE(QFile::rename(f, f + QStringLiteral(".hidden")));
            }
        }
        LoginHooks hooks;
        QStringList status;
        hooks.status = [&](const QString& t) { status << t; };
        hooks.information = [this](const QString& t) { said << t; };
        hooks.connectPauseMs = 0;
        said.clear();
        TDM1 login;
        const LoginResult r = RunLogin(login, 0, at("data/DB_NOBELSA2012.FDB"), hooks);
        EXPECT_EQ(LoginOutcome::Stopped, r.outcome);
        EXPECT_FALSE(r.seedCopied);
        EXPECT_FALSE(QFileInfo::exists(working));
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("データベースファイル「") + working
                                         + QStringLiteral("」がありませんが、途中で止まったリストアのファイルが残っています。")))
            << r.message.toStdString();
        for (const QString& f : left)
            EXPECT_TRUE(r.message.contains(f)) << f.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("データベースのコピーをしています・・・")));
        EXPECT_TRUE(said.isEmpty());
        for (const QString& f : {temp, aside}) {
            if (!left.contains(f)) {
                ASSERT_TRUE(QFile::rename(f + QStringLiteral(".hidden"), f));
            }
        }
    }
    EXPECT_EQ(asideBytes, fileBytes(aside));
}

// The working database is owner-only whatever the seed's mode, after a copy and a restore.
TEST_F(ShellBackupTest, WorkingFilesAreOwnerOnly)
{
    ASSERT_TRUE(QDir().mkpath(at("fresh")));
    const QString seed = at("fresh/DB_NOBELSA2006.FDB");
    ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), seed));
    ASSERT_TRUE(QFile::setPermissions(seed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    ASSERT_EQ(0644, modeOf(seed));
    LoginHooks hooks;
    QStringList status;
    hooks.status = [&](const QString& t) { status << t; };
    const WorkingDatabasePrep prep = PrepareWorkingDatabase(WithTrailingSeparator(at("fresh")), hooks);
    EXPECT_TRUE(prep.copied);
    EXPECT_TRUE(prep.stop.isEmpty());
    EXPECT_EQ(0600, modeOf(at("fresh/DB_NOBELSA2012.FDB")));
    EXPECT_EQ(QStringList{QStringLiteral("データベースのコピーをしています・・・")}, status);
    EXPECT_EQ(fileBytes(seed), fileBytes(at("fresh/DB_NOBELSA2012.FDB")));

    // A restore over a working file that was readable by others leaves an owner-only one,
    // the old file in the trash and nothing beside.
    ASSERT_TRUE(QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                   | QFileDevice::ReadOther));
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui));
    said.clear();
    ASSERT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui));
    EXPECT_EQ(QStringList{QStringLiteral("リストアは正常に終了しました。")}, said);
    EXPECT_EQ(0600, modeOf(working));
    EXPECT_FALSE(QFileInfo::exists(at("data/TEMP_DB_NOBELSA2012.FDB")));
    CheckRestoredDatabase(working);
}

// A new copy whose upgrade fails stops at the upgrader's warning; its region step waits as
// a setting and runs at the login whose upgrade succeeds.
TEST_F(ShellBackupTest, AFailedUpgradeOfANewCopyKeepsTheRegionStepPending)
{
    QFile::remove(working);
    ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB), at("data/DB_NOBELSA2006.FDB")));
    const QString upgrader = at("program/") + QLatin1String(kUpgraderName);
    ASSERT_TRUE(QFile::copy(QStringLiteral(NB_TESSAROLL), upgrader));
    QFile::setPermissions(upgrader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile ini(at("program/nobelsa.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\r\nName0=A\r\nDatabaseName0=" + QFile::encodeName(working) + "\r\n");
    }
    LoginHooks hooks;
    QStringList warnings;
    hooks.information = [this](const QString& t) { said << t; };
    hooks.warning = [&](const QString& t) { warnings << t; };
    hooks.connectPauseMs = 0;
    hooks.runUpgrader = [](const QString&) {
        ProgramRun r;
        r.started = true;
        r.output = QStringLiteral("データ「A」の更新が完了していません。");
        r.failure = QStringLiteral("更新プログラムが終了コード 1 で終了しました。");
        return r;
    };
    nb::win::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), true));

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        TDM1 login;
        said.clear();
        warnings.clear();
        const LoginResult r = RunLogin(login, 0, working, hooks);
        EXPECT_EQ(LoginOutcome::UpgradeFailed, r.outcome);
        EXPECT_EQ(attempt == 0, r.seedCopied);
        EXPECT_FALSE(r.regionReset);
        ASSERT_EQ(1, warnings.size());
        EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("データベースの更新が正常に終了しませんでした。\n"
                                                          "データ「A」の更新が完了していません。")));
        EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        EXPECT_TRUE(reg.ValueExists(RegionStepPendingName(0)));
        EXPECT_FALSE(login.Connected());
    }

    // The real upgrader succeeds: the region step runs once, and the setting goes.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    hooks.runUpgrader = runAndWait;
    TDM1 login;
    said.clear();
    warnings.clear();
    const LoginResult r = RunLogin(login, 0, working, hooks);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('|').toStdString();
    EXPECT_TRUE(r.regionReset);
    EXPECT_FALSE(r.seedCopied);
    EXPECT_TRUE(said.contains(QStringLiteral("事業者マスタの地域区分を設定してください。")));
    EXPECT_FALSE(reg.ValueExists(RegionStepPendingName(0)));
    login.Disconnect();

    TDM1 again;
    said.clear();
    const LoginResult next = RunLogin(again, 0, working, hooks);
    EXPECT_FALSE(next.regionReset);
    EXPECT_FALSE(said.contains(QStringLiteral("事業者マスタの地域区分を設定してください。")));
}

} // namespace

// Each restore puts the old working file aside; where it stays beside the working file (no
// trash), only the newest such copy is kept, not one more full-size file per restore.
TEST_F(ShellBackupTest, RestoresKeepOnlyTheNewestOldCopy)
{
    ASSERT_EQ(BackupOutcome::Done, RunBackup(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    for (const char* stamp : {"20240101090000", "20240102090000"})
        writeBytes(working + QStringLiteral(".") + QLatin1String(stamp) + QStringLiteral(".old"), QByteArray(4096, 'x'));
    writeBytes(at("data/other.old"), QByteArray("kept"));  // not a copy of the working file
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(BackupOutcome::Done, RunRestore(dm, QStringLiteral("本社"), at("backup"), ui)) << said.join('|').toStdString();
    const QStringList copies = QDir(at("data")).entryList({QStringLiteral("DB_NOBELSA2012.FDB.*.old")}, QDir::Files);
    EXPECT_LE(copies.size(), 1) << copies.join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(at("data/other.old")));
    EXPECT_TRUE(QFileInfo::exists(working));
}

// The restore that AKilledLocalRestoreLeavesNothingOthersCanReadAndTheLoginClearsItUp kills:
// run only as its child process, it says on standard output when the library has built the
// copy, and waits there.
TEST(ShellBackupChild, RunsOneLocalRestore)
{
    const QString db = qEnvironmentVariable("NB_LOCAL_RESTORE_CHILD_DB");
    if (db.isEmpty())
        GTEST_SKIP() << "run by the kill test only";
    const auto restore = backupLibrary().restore;
    backupLibrary().restore = [&](const QString& d, const QString& f) {
        restore(d, f);
        std::printf("BUILT\n");
        std::fflush(stdout);
        QThread::sleep(60);
    };
    TDM1 dm;
    dm.DatabaseName = db;
    BackupUi ui;
    ui.ask = [](const QString&, bool) { return true; };
    ui.information = [](const QString&) {};
    ui.error = [](const QString&) {};
    ui.pauseMs = 0;
    RunRestore(dm, QStringLiteral("本社"), qEnvironmentVariable("NB_LOCAL_RESTORE_CHILD_FOLDER"), ui);
}
