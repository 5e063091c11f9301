// Folder and file names the login and the backup forms derive from a data entry.

#include "ShellBackup.h"
#include "ShellLogin.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace nb::shell;

// Compares folder names, file names, day counts and the provision month derived by the shell
// helpers with fixed or freshly computed expectations. The tests do not depend on each other's
// order; the provision month test changes an environment variable of the whole process and puts it
// back at its end.
TEST(ShellPaths, DataFolderOfAnEntry)
{
    struct Case { const char* databaseName; const char* folder; };
    // Relative names are joined to the base folder and their backslashes become slashes. Absolute
    // paths ignore the base, and a server prefix keeps the rest as written, backslashes included,
    // since that path belongs to the server.
    const Case cases[] = {
        {"Data/Office01/DB_NOBELSA2012.FDB", "/opt/nb/Data/Office01/"},
        {"Data\\Office02\\DB_NOBELSA2012.FDB", "/opt/nb/Data/Office02/"},
        {"/srv/nb/A/anything.fdb", "/srv/nb/A/"},
        {"server/3050:/srv/nb/A/DB_NOBELSA2012.FDB", "server/3050:/srv/nb/A/"},
        {"server:C:\\NB\\A\\DB_NOBELSA2012.FDB", "server:C:\\NB\\A\\"},
        {"DB_NOBELSA2012.FDB", "/opt/nb/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolderOf(QString::fromLatin1(c.databaseName), QStringLiteral("/opt/nb")),
                  QString::fromLatin1(c.folder)) << c.databaseName;
}

TEST(ShellPaths, BackupNames)
{
    // The folder is dropped here, while the work file below stays beside its database.
    EXPECT_EQ(BackupFileNameFor(QStringLiteral("/d/A/DB_NOBELSA2012.FDB")), QStringLiteral("DB_NOBELSA2012.FBK"));
    EXPECT_EQ(RestoreWorkFileFor(QStringLiteral("/d/A/DB_NOBELSA2012.FDB")), QStringLiteral("/d/A/TEMP_DB_NOBELSA2012.FDB"));
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/d/A")), QStringLiteral("/d/A/"));
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/d/A/")), QStringLiteral("/d/A/"));
    EXPECT_TRUE(SameFolder(QStringLiteral("/tmp"), QStringLiteral("/tmp/")));
    EXPECT_TRUE(SameFolder(QStringLiteral("/tmp/./"), QStringLiteral("/tmp")));
    EXPECT_FALSE(SameFolder(QStringLiteral("/tmp"), QStringLiteral("/")));
}

TEST(ShellPaths, DateTimeAsDaysSince1899)
{
    EXPECT_DOUBLE_EQ(ToSerialDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // 45383 whole days after 1899-12-30, and noon adds half a day.
    EXPECT_DOUBLE_EQ(ToSerialDays(QDateTime(QDate(2024, 4, 1), QTime(12, 0))), 45383.5);
}

TEST(ShellPaths, ProvisionMonthWriteFailureIsHandedBack)
{
    // A settings store that cannot be written: the current month is used, and the menu gets
    // the write's error text to show (the login ignores it).
    const QByteArray before = qgetenv("NOBELSA_SETTINGS_DIR");
    // /dev/null is a device, so no folder can be made beneath it.
    qputenv("NOBELSA_SETTINGS_DIR", "/dev/null/nobelsa");
    const QDate today = QDate::currentDate();
    QString error;
    EXPECT_EQ(LoadServiceYMonth(&error), today.year() * 100 + today.month());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(LoadServiceYMonth(), today.year() * 100 + today.month());
    // qgetenv gives an empty array for an unset variable, so empty is restored by unsetting.
    if (before.isEmpty())
        qunsetenv("NOBELSA_SETTINGS_DIR");
    else
        qputenv("NOBELSA_SETTINGS_DIR", before);
}
