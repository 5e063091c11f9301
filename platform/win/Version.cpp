#include "platform/win/Version.h"

#include "nb_win_version.h"

namespace nb::win {

ProgramVersionInfo programVersionInfo() {
    ProgramVersionInfo v;
    v.Major = NB_VERSION_MAJOR;
    v.Minor = NB_VERSION_MINOR;
    v.Release = NB_VERSION_RELEASE;
    v.Build = NB_VERSION_BUILD;
    v.VersionText = QStringLiteral("%1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
    return v;
}

QString programVersion() { return programVersionInfo().VersionText; }

} // namespace nb::win
