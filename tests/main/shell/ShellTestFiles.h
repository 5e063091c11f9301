// What the shell's backup and server tests share: the upgrader run as the login runs it,
// and a file's bytes and mode.
#pragma once

#include "ShellBackup.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace nb::shell::test {

// The upgrader run as the login runs it, waited for without an event loop.
inline ProgramRun runAndWait(const QString& program)
{
    ProgramRun r;
    QProcess p;
    p.start(program, {});
    r.started = p.waitForStarted(10000);
    if (!r.started)
        return r;
    p.waitForFinished(300000);
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    if (!r.ok)
        r.failure = QStringLiteral("exit %1").arg(p.exitCode());
    return r;
}

// The permission bits of a file; -1 when it is not there.
inline int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace nb::shell::test
