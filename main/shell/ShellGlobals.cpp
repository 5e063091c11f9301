/*
 * Fills the shared data list from numbered ini keys and keeps an end request that stays set until
 * reset.
 */
#include "ShellGlobals.h"

#include "ShellPlatform.h"
#include "UnitShare.h"

#include <QCoreApplication>


namespace nb::shell {

namespace { bool g_terminate = false; }

void ReadDataFiles()
{
    // The bound is inclusive: i = 10 reads Name10 and DatabaseName10 into DataFiles[10].
    for (int i = 0; i <= 10; ++i) {
        DataFiles[i].Name = ReadIniString(QStringLiteral("Database"),
                                          QStringLiteral("Name") + QString::number(i), QString());
        DataFiles[i].DatabaseName = ReadIniString(
            QStringLiteral("Database"), QStringLiteral("DatabaseName") + QString::number(i), QString());
    }
}

void TerminateApplication()
{
    // QCoreApplication::exit has no effect before the event loop runs; the flag still records the
    // request.
    g_terminate = true;
    QCoreApplication::exit(0);
}

bool TerminateRequested() { return g_terminate; }
void ResetTerminateRequest() { g_terminate = false; }

} // namespace nb::shell
