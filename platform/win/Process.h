#pragma once
// Starting another program of the suite and waiting for it to end.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nb::win {

struct ProcessResult {
    bool started = false;   // false: the program could not be started (errorText says why)
    bool crashed = false;   // ended by a signal instead of exiting
    int exitCode = -1;      // the exit code when it exited normally
    QString errorText;
    QByteArray output;      // its standard output, when it was asked for
    bool ok() const { return started && !crashed && exitCode == 0; }
};

// Starts the program and waits until it has ended while this program's user interface keeps
// processing its events (windows repaint and take input meanwhile). Needs a running
// QCoreApplication.
// With captureOutput the program's standard output is collected into `output` instead of
// going to this program's own.
ProcessResult runProcessProcessingEvents(const QString& program, const QStringList& arguments = {},
                                         const QString& workingDir = {}, bool captureOutput = false);

// Starts the program and blocks until it has ended; for callers without a user interface.
// timeoutMs < 0 waits without limit; on timeout the program is killed and errorText set.
ProcessResult runProcessAndWait(const QString& program, const QStringList& arguments = {},
                                const QString& workingDir = {}, int timeoutMs = -1);

} // namespace nb::win
