#include "platform/win/SingleInstance.h"

#include "platform/win/Process.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <QDir>
#include <unistd.h>

using namespace nb::win;

namespace {

QString selfPath() { return QFile::symLinkTarget("/proc/self/exe"); }

QString uniqueName() {
    return QStringLiteral("hMutex test %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace

TEST(SingleInstance, SecondHolderInTheSameProcessIsRefused) {
    const QString name = uniqueName();
    NamedMutex first(name);
    ASSERT_TRUE(first.tryCreate()) << first.errorText().toStdString();
    NamedMutex second(name);
    EXPECT_FALSE(second.tryCreate());
    EXPECT_TRUE(NamedMutex::exists(name));
    NamedMutex other(uniqueName());
    EXPECT_TRUE(other.tryCreate());  // another name is another mutex
    first.release();
    EXPECT_FALSE(NamedMutex::exists(name));
    EXPECT_TRUE(second.tryCreate());
}

// Without a runtime folder the lock lives in a per-user folder under the temporary folder.
// When that name is a link, or a folder others may enter, nothing is made there: the mutex is
// refused as "cannot be made", not as "held by another copy", and says why.
TEST(SingleInstance, LockFolderOfAnotherKindIsRefusedAndTold) {
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    QTemporaryDir tmp;
    QTemporaryDir elsewhere;
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString folder = tmp.path() + QStringLiteral("/nobelsa-%1").arg(getuid());
    const QString name = uniqueName();
    auto refused = [&](const char* what) {
        SCOPED_TRACE(what);
        NamedMutex m(name);
        EXPECT_FALSE(m.tryCreate());
        EXPECT_FALSE(m.heldElsewhere());
        EXPECT_TRUE(m.errorText().contains(folder)) << m.errorText().toStdString();
        EXPECT_FALSE(NamedMutex::exists(name));
        EXPECT_TRUE(NamedMutex::lockFilePath(name).isEmpty());
    };
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    refused("a link");
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "nothing made through the link";
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    refused("open to others");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        // Missing: made owner-only, and the mutex is taken there.
        NamedMutex m(name);
        EXPECT_TRUE(m.tryCreate()) << m.errorText().toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        NamedMutex second(name);
        EXPECT_FALSE(second.tryCreate());
        EXPECT_TRUE(second.heldElsewhere());
    }
    if (oldRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", oldRuntime);
    if (oldTmp.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", oldTmp);
}

TEST(SingleInstance, AnotherProcessIsRefusedWhileHeld) {
    const QString name = uniqueName();
    NamedMutex mine(name);
    ASSERT_TRUE(mine.tryCreate());
    // The child tries the same mutex and reports by its exit code (0 = got it, 1 = refused).
    EXPECT_EQ(runProcessAndWait(selfPath(), {"--try-mutex", name}).exitCode, 1);
    mine.release();
    EXPECT_EQ(runProcessAndWait(selfPath(), {"--try-mutex", name}).exitCode, 0);
}

TEST(SingleInstance, ReleasedWhenTheHolderDiesEvenWithChildrenLeft) {
    const QString name = uniqueName();
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    // The child takes the mutex, starts a long-running program of its own and dies at once
    // without releasing anything.
    const ProcessResult r = runProcessAndWait(selfPath(), {"--hold-spawn-die", name, pidFile});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 9);
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t grandchild = static_cast<pid_t>(f.readAll().toLongLong());
    ASSERT_GT(grandchild, 0);
    EXPECT_EQ(::kill(grandchild, 0), 0);  // still running, holding whatever it inherited
    EXPECT_FALSE(NamedMutex::exists(name));
    ::kill(grandchild, SIGTERM);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--try-mutex") == 0) {
        NamedMutex m(QString::fromLocal8Bit(argv[2]));
        return m.tryCreate() ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--hold-spawn-die") == 0) {
        static NamedMutex m(QString::fromLocal8Bit(argv[2]));
        if (!m.tryCreate()) return 1;
        QProcess p;
        p.setProgram("/bin/sleep");
        p.setArguments({"30"});
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!p.startDetached(&pid)) return 2;
        QFile f(QString::fromLocal8Bit(argv[3]));
        if (!f.open(QIODevice::WriteOnly)) return 3;
        f.write(QByteArray::number(pid));
        f.close();
        _exit(9);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
