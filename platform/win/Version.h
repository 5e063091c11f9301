#pragma once
// The program version, fixed at build time from the project version (four parts, e.g.
// "1.0.0.0"), standing in for the program file's version resource.

#include <QString>

namespace nb::win {

struct ProgramVersionInfo {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    QString VersionText;   // "Major.Minor.Release.Build"
};

ProgramVersionInfo programVersionInfo();
// "Major.Minor.Release.Build".
QString programVersion();

} // namespace nb::win
