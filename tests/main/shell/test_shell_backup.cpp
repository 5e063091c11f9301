// Backup and restore of the working database without windows: a backup file cut short or
// one of another database never replaces the working file, an old backup survives a failed
// replacement, backup files are owner-only, and a failed upgrade after a restore is told and
// left to run again.

#include "DataModule1.h"
#include "ShellBackup.h"
#include "ShellLogin.h"
#include "ShellPlatform.h"
#include "platform/win/Registry.h"
#include "tests/support/TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nb::shell;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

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
