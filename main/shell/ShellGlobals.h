#pragma once
// Globals of the shell: the data list, the entry in use and the provision month, plus the
// request to end the program that a cancelled start-up login makes.

#include <QString>

// DataFiles, DataIndex and ServiceYMonth are the shared globals of UnitShare.
#include "UnitShare.h"

namespace nb::shell {

// Reads the eleven entries of the data list from "nobelsa.ini" into DataFiles.
void ReadDataFiles();

// Ends the program: the message loop ends at once when it runs, or does not start.
void TerminateApplication();
bool TerminateRequested();
void ResetTerminateRequest();  // tests

} // namespace nb::shell
