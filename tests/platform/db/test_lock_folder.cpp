// The embedded engine's lock folder: the user's own, created owner-only, never a planted
// symbolic link or another user's folder.

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Runs ensureLockFolder in a child process with the given environment; the exit code says
// what happened: 0 set to `expected`, 1 set elsewhere, 2 refused.
int runWith(const char* lock, const QString& runtime, const QString& home, const QString& expected)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (lock) ::setenv("FIREBIRD_LOCK", lock, 1); else ::unsetenv("FIREBIRD_LOCK");
        if (runtime.isEmpty()) ::unsetenv("XDG_RUNTIME_DIR");
        else ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
        ::unsetenv("XDG_CACHE_HOME");
        ::setenv("HOME", QFile::encodeName(home).constData(), 1);
        try {
            nb::db::ensureLockFolder();
            nb::db::ensureLockFolder();  // again: no harm
        } catch (const nb::db::DbError&) {
            ::_exit(2);
        }
        const char* env = std::getenv("FIREBIRD_LOCK");
        ::_exit(env && QFile::encodeName(expected) == env ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(DbLockFolder, TheUsersOwnFolderCreatedOwnerOnly)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    d.mkpath(QStringLiteral("runtime"));
    d.mkpath(QStringLiteral("home"));

    EXPECT_EQ(0, runWith("/somewhere/else", d.filePath(QStringLiteral("runtime")), d.filePath(QStringLiteral("home")),
                         QStringLiteral("/somewhere/else")));

    const QString inRuntime = d.filePath(QStringLiteral("runtime/nobelsa-firebird-lock"));
    EXPECT_EQ(0, runWith(nullptr, d.filePath(QStringLiteral("runtime")), d.filePath(QStringLiteral("home")), inRuntime));
    EXPECT_EQ(0700, modeOf(inRuntime));

    // Without a runtime folder: below the user's cache, every level made owner-only.
    const QString inCache = d.filePath(QStringLiteral("home/.cache/nobelsa/nobelsa-firebird-lock"));
    EXPECT_EQ(0, runWith(nullptr, QString(), d.filePath(QStringLiteral("home")), inCache));
    EXPECT_EQ(0700, modeOf(inCache));
    EXPECT_EQ(0700, modeOf(d.filePath(QStringLiteral("home/.cache/nobelsa"))));
}

TEST(DbLockFolder, APlantedLinkOrAForeignFolderIsRefused)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    d.mkpath(QStringLiteral("runtime"));
    d.mkpath(QStringLiteral("victim"));
    ::chmod(QFile::encodeName(d.filePath(QStringLiteral("victim"))).constData(), 0755);
    const QString lock = d.filePath(QStringLiteral("runtime/nobelsa-firebird-lock"));
    ASSERT_EQ(0, ::symlink(QFile::encodeName(d.filePath(QStringLiteral("victim"))).constData(),
                           QFile::encodeName(lock).constData()));
    EXPECT_EQ(2, runWith(nullptr, d.filePath(QStringLiteral("runtime")), d.filePath(QStringLiteral("home")), lock));
    EXPECT_EQ(0755, modeOf(d.filePath(QStringLiteral("victim"))));  // never chmod-ed through the link

    if (::geteuid() == 0) {
        // A folder of another user at the lock path (only root can plant one in a test).
        ::unlink(QFile::encodeName(lock).constData());
        ASSERT_TRUE(d.mkpath(QStringLiteral("runtime/nobelsa-firebird-lock")));
        ASSERT_EQ(0, ::chown(QFile::encodeName(lock).constData(), 65534, 65534));
        EXPECT_EQ(2, runWith(nullptr, d.filePath(QStringLiteral("runtime")), d.filePath(QStringLiteral("home")), lock));
    }
}
