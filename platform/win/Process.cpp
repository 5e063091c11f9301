/*
 * Runs another program and reports how it ended in a ProcessResult. Both entry points share the
 * setup and the reading of the exit state; they differ in the wait, one turning a local event
 * loop, the other blocking with an optional time limit. A program that does not start returns
 * early with started still false.
 */
#include "platform/win/Process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

namespace nb::win {

namespace {

void configure(QProcess& p, const QString& program, const QStringList& arguments,
               const QString& workingDir) {
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    // The child writes to our own standard output and error; nothing to read back.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
}

// Call only after the process has ended. A crash gives exit code -1 and a message; a normal exit,
// even with a nonzero code, leaves errorText empty.
void fillResult(const QProcess& p, ProcessResult& r) {
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = r.crashed ? -1 : p.exitCode();
    if (r.crashed) r.errorText = QStringLiteral("プログラムが異常終了しました: %1").arg(p.program());
}

QString startError(const QProcess& p) {
    return QStringLiteral("プログラムを起動できません: %1 (%2)").arg(p.program(), p.errorString());
}

} // namespace

ProcessResult runProcessProcessingEvents(const QString& program, const QStringList& arguments,
                                         const QString& workingDir, bool captureOutput) {
    ProcessResult r;
    QProcess p;
    configure(p, program, arguments, workingDir);
    if (captureOutput) {
        // Replaces the channel mode set by configure, so it must come before start; standard error
        // is still forwarded.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&p, &QProcess::readyReadStandardOutput, &p, [&] { r.output += p.readAllStandardOutput(); });
    }
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // Other errors, such as a failed read, do not mean the process has ended, so they leave the
    // loop running.
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart || e == QProcess::Crashed) loop.quit();
    });
    p.start();
    if (!p.waitForStarted(-1)) {
        r.errorText = startError(p);
        return r;
    }
    r.started = true;
    // If the process ended before this point, its quit has already passed and exec would wait for
    // a signal that never comes.
    if (p.state() != QProcess::NotRunning) loop.exec();
    if (p.state() != QProcess::NotRunning) p.waitForFinished(-1);  // loop left early (quit())
    if (captureOutput) r.output += p.readAllStandardOutput();
    fillResult(p, r);
    return r;
}

ProcessResult runProcessAndWait(const QString& program, const QStringList& arguments,
                                const QString& workingDir, int timeoutMs) {
    ProcessResult r;
    QProcess p;
    configure(p, program, arguments, workingDir);
    p.start();
    if (!p.waitForStarted(-1)) {
        r.errorText = startError(p);
        return r;
    }
    r.started = true;
    if (!p.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
        p.kill();
        p.waitForFinished(-1);
        r.crashed = true;
        r.exitCode = -1;
        // fillResult is bypassed here, as it would report the kill as a crash instead of a
        // timeout.
        r.errorText = QStringLiteral("プログラムが時間内に終了しませんでした: %1").arg(program);
        return r;
    }
    fillResult(p, r);
    return r;
}

} // namespace nb::win
