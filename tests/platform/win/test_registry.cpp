/*
 * Checks that settings written through TRegistry reach an ini file, come back with their types,
 * and outlive failed writes, damaged text and competing processes. Each fixture test gets its own
 * settings folder through an environment variable; where persistence matters, one TRegistry writes
 * and a later one reads. The binary also serves as its own helper: the concurrency test starts it
 * again with --write-values, and main then writes values instead of running tests.
 */
#include "platform/win/Registry.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace nb::win;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Must be set before a test opens a key, so that it works on its own folder. Child
        // processes inherit the variable, which is how the concurrent writers reach the same file.
        qputenv("NOBELSA_SETTINGS_DIR", QFile::encodeName(dir_.path() + "/settings"));
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(RegistryTest, ValuesSurviveInAFreshReader) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
        reg.WriteInteger("Month", 202404);
        // The backslash, the line break and the Japanese text are characters that a line-based
        // file has to escape or encode to give back unchanged.
        reg.WriteString("BackupFolder", QString::fromUtf8("/home/事務所/バックアップ\\x\n2行目"));
        reg.WriteFloat("DataBaseUp3", 45383.5);
        reg.WriteInteger("JissekiWidth", -1);
    }
    EXPECT_TRUE(QFile::exists(dir_.path() + "/settings/registry.ini"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
    EXPECT_EQ(reg.ReadInteger("Month"), 202404);
    EXPECT_EQ(reg.ReadInteger("month"), 202404);  // names ignore letter case
    EXPECT_EQ(reg.ReadString("BackupFolder"), QString::fromUtf8("/home/事務所/バックアップ\\x\n2行目"));
    EXPECT_EQ(reg.ReadFloat("DataBaseUp3"), 45383.5);
    // A float is kept as the 8 raw bytes of a double, so it can also be read as binary data;
    // 45383.5 has an exact binary form, which allows the plain equality check above.
    EXPECT_EQ(reg.ReadBinaryData("DataBaseUp3").size(), 8);
    EXPECT_EQ(reg.ReadInteger("JissekiWidth"), -1);
    // Names come back in the order they were written, not sorted.
    EXPECT_EQ(reg.GetValueNames(),
              QStringList({"Month", "BackupFolder", "DataBaseUp3", "JissekiWidth"}));
}

// A settings write on a full disk fails with the reason and leaves the file byte for byte as
// it was (never emptied), the value unchanged for the next reader.
TEST_F(RegistryTest, FailedWriteKeepsTheFileAsItWas) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
        reg.WriteInteger("Month", 202404);
        reg.WriteString("BackupFolder", "/home/office/backup");
    }
    const QString path = dir_.path() + "/settings/registry.ini";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    ASSERT_FALSE(before.isEmpty());
    // The cut lies past the lock file's few bytes and inside the settings file's new text.
    const QString longer = "/home/office/" + QString(3000, 'b');
    // The new value alone takes over 3000 bytes, so both limits stop the write partway. The second
    // round starts from the file the first failure left, and is compared with the same original
    // bytes.
    for (rlim_t cut : {rlim_t(400), rlim_t(2000)}) {
        SCOPED_TRACE(cut);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
        // Stays empty if the write does not throw, so the message check below fails in that case
        // too.
        QString message;
        {
            // The inner block ends the limit's lifetime before the checks run.
            nb::test::FileSizeLimit full(cut);
            try {
                reg.WriteString("BackupFolder", longer);
            } catch (const RegistryError& e) {
                message = e.userMessage();
            }
        }
        EXPECT_TRUE(message.contains(QStringLiteral("ディスクの空き容量が足りません"))) << message.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        // The same QFile is opened again in the next round, and opening one that is still open
        // fails.
        f.close();
        // Hidden files are listed too, so a leftover temporary or lock file would show up here.
        EXPECT_EQ(QDir(dir_.path() + "/settings").entryList(QDir::Files | QDir::Hidden), QStringList({"registry.ini"}));
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
    EXPECT_EQ(reg.ReadString("BackupFolder"), "/home/office/backup");
    EXPECT_EQ(reg.ReadInteger("Month"), 202404);
}

TEST_F(RegistryTest, MissingOrMistypedValuesAreRefused) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kSettingsKey, false));  // nothing written yet
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    EXPECT_FALSE(reg.ValueExists("Month"));
    EXPECT_THROW(reg.ReadInteger("Month"), RegistryError);
    EXPECT_THROW(reg.ReadFloat("DataBaseUp0"), RegistryError);
    // A missing string reads as empty, whereas a missing integer or float throws.
    EXPECT_EQ(reg.ReadString("BackupFolder"), QString());
    // Writing under an existing name replaces the type along with the value: Month is now a
    // string, so reading it as an integer is refused although the text is all digits.
    reg.WriteString("Month", "202404");
    EXPECT_THROW(reg.ReadInteger("Month"), RegistryError);
    reg.WriteInteger("BackupFolder", 5);
    EXPECT_THROW(reg.ReadString("BackupFolder"), RegistryError);
    reg.WriteBinaryData("DataBaseUp0", QByteArray(4, '\1'));
    EXPECT_THROW(reg.ReadFloat("DataBaseUp0"), RegistryError);  // not 8 bytes
    EXPECT_TRUE(reg.DeleteValue("Month"));
    EXPECT_FALSE(reg.DeleteValue("Month"));
    EXPECT_FALSE(reg.ValueExists("Month"));
}

TEST_F(RegistryTest, HandEditedGarbageReadsAsUnreadable) {
    QDir().mkpath(dir_.path() + "/settings");
    QFile f(dir_.path() + "/settings/registry.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Neither value parses: 20x404 is not a hexadecimal number and zz is not a hexadecimal byte.
    // Both names still count as existing.
    f.write("[SOFTWARE\\NOBELSA\\Settings]\nMonth=dword:20x404\nDataBaseUp0=hex:zz,00\n");
    f.close();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
    EXPECT_TRUE(reg.ValueExists("Month"));
    EXPECT_THROW(reg.ReadInteger("Month"), RegistryError);
    EXPECT_THROW(reg.ReadBinaryData("DataBaseUp0"), RegistryError);
    // A write keeps the other values.
    reg.WriteInteger("Month", 202501);
    EXPECT_EQ(reg.ReadInteger("Month"), 202501);
    // The unreadable value must survive the rewrite of its neighbour, not be dropped because it
    // cannot be parsed.
    EXPECT_TRUE(reg.ValueExists("DataBaseUp0"));
}

TEST_F(RegistryTest, WritingWithoutAnOpenKeyFails) {
    TRegistry reg;
    EXPECT_THROW(reg.WriteInteger("Month", 1), RegistryError);
}

TEST_F(RegistryTest, DatabaseLoginDefaultsAndOverride) {
    DatabaseCredentials c = databaseCredentials();
    EXPECT_EQ(c.userName, "SYSDBA");
    EXPECT_EQ(c.password, "plumtower");
    setDatabaseCredentials({"OFFICE", "secret"});
    c = databaseCredentials();
    EXPECT_EQ(c.userName, "OFFICE");
    EXPECT_EQ(c.password, "secret");
    // The file holding the login is private to its owner.
    const auto perms = QFile::permissions(settingsFilePath());
    EXPECT_FALSE(perms & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
}

namespace {
// Resolves to the running test binary, so a child started from it enters the main below.
QString selfPath() { return QFile::symLinkTarget("/proc/self/exe"); }
} // namespace

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    // Several processes (the program and the programs it starts) write at the same time.
    std::vector<std::unique_ptr<QProcess>> children;
    for (int w = 0; w < 4; ++w) {
        auto p = std::make_unique<QProcess>();
        // Passes the children's output on to the test's own, so their error messages can be seen.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(selfPath(), {"--write-values", QString::number(w)});
        children.push_back(std::move(p));
    }
    // Waiting starts only after all four are launched, so that their writes can overlap.
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    // Each writer stores 25 values under names of its own, for example W3_24 = 3 * 1000 + 24 =
    // 3024. A writer that saved a stale copy of the file would wipe out values of the others, and
    // reading them here would throw.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(reg.ReadInteger(QString("W%1_%2").arg(w).arg(i)), w * 1000 + i);
}

int main(int argc, char** argv) {
    // Checked before GoogleTest starts, so a child only writes and never runs the tests, which
    // would start more children.
    if (argc == 3 && std::strcmp(argv[1], "--write-values") == 0) {
        const int w = std::atoi(argv[2]);
        TRegistry reg;
        // Any code other than 0 fails the parent's exit code check.
        if (!reg.OpenKey(kSettingsKey, true)) return 2;
        for (int i = 0; i < 25; ++i) reg.WriteInteger(QString("W%1_%2").arg(w).arg(i), w * 1000 + i);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
