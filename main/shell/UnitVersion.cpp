/*
 * Fills ProgramVersion during static initialisation: the initialiser of versionRead calls
 * ReadVersionInfo and must stay below ProgramVersion, because globals of one source file are
 * initialised in order of definition.
 */
#include "UnitVersion.h"

#include "platform/win/Version.h"

#include <QStringList>

TVersion ProgramVersion;

void ReadVersionInfo()
{
    ProgramVersion = TVersion{};
    const QString text = nb::win::programVersion();
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char('.'));
    int* fields[] = {&ProgramVersion.Major, &ProgramVersion.Minor, &ProgramVersion.Release,
                     &ProgramVersion.Build};
    // "2.1" gives 2, 1, 0, 0; a part that is not a number gives 0.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        *fields[i] = parts[i].toInt();
    ProgramVersion.VersionText = text;
}

namespace {
// Read once when the program's modules are initialised, before the entry runs.
const bool versionRead = (ReadVersionInfo(), true);
} // namespace
