#pragma once
// The program's version as the menu shows it.

#include <QString>

struct TVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    QString VersionText;
};

extern TVersion ProgramVersion;

// Fills ProgramVersion from the version built into the program (all zero when unknown).
void ReadVersionInfo();
