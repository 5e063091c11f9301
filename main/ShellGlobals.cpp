/*
 * Holds process-wide shell state: eleven database slots filled from the ini settings, and a flag
 * that still tells of a requested shutdown after the event loop was told to exit.
 */
#include "ShellGlobals.h"

#include "ShellPlatform.h"

#include <QCoreApplication>

#ifndef NB_SHELL_GLOBALS_IN_UNITSHARE
TDataFiles DataFiles[11];
int DataIndex = 0;
int ServiceYMonth = 0;
#endif

namespace nb::shell {

namespace { bool g_terminate = false; }

void ReadDataFiles()
{
    // Slot 3 reads Name3 and DatabaseName3; the bound must match DataFiles.
    for (int i = 0; i <= 10; ++i) {
        DataFiles[i].Name = readIniString(QStringLiteral("Database"),
                                          QStringLiteral("Name") + QString::number(i), QString());
        DataFiles[i].DatabaseName = readIniString(
            QStringLiteral("Database"), QStringLiteral("DatabaseName") + QString::number(i), QString());
    }
}

void TerminateApplication()
{
    g_terminate = true;
    QCoreApplication::exit(0);
}

bool TerminateRequested() { return g_terminate; }
void ResetTerminateRequest() { g_terminate = false; }

} // namespace nb::shell
