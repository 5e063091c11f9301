#pragma once
// What the shell needs of the platform layer (settings store, data list ini, processes,
// message boxes, program folder), in one place so the forms stay independent of how the
// platform provides it.

#include <QString>
#include <functional>
#include <optional>

namespace nb::shell {

// The program's folder (where nobelsa.ini, Version, Data and Tessaroll live).
QString programFolder();

// Database user name and password (settings; never shown or logged).
QString dbUserName();
QString dbPassword();
// Seconds a call over a database server waits for the server before it is ended as a lost
// connection (the setting "QueryTimeout" beside them; 0: no limit).
int dbQueryTimeout();

// Values of the settings key "SOFTWARE\NOBELSA\Settings".
std::optional<int> readSettingInt(const QString& name);
void writeSettingInt(const QString& name, int value);
std::optional<QString> readSettingString(const QString& name);
void writeSettingString(const QString& name, const QString& value);
// A date-time stored as days since 1899-12-30 (the fraction is the time of day).
std::optional<double> readSettingDateTime(const QString& name);
void writeSettingDateTime(const QString& name, double value);
// Removes a value of the key (nothing when it is not there).
void deleteSetting(const QString& name);

// How a program of the suite ended.
struct ProgramRun {
    bool started = false;   // false: it could not be started
    bool ok = false;        // it exited with code 0
    QString output;         // what it wrote on its standard output (UTF-8)
    QString failure;        // why it did not end well (empty when ok)
    int exitCode = -1;      // its exit code when it ended by itself
};
// Starts a program without arguments and waits for its end while the user interface keeps
// processing events.
ProgramRun runProgramAndWait(const QString& program);

// Message boxes with the application title as caption.
void showInformation(const QString& text);
// What a button whose form or report is not built yet says: "「caption」は、…まだ使用できません。".
void showNotAvailable(const QString& caption);
void showError(const QString& text);
void showWarning(const QString& text);
// Yes/No question; `defaultYes` chooses the preselected button. True for Yes.
bool askYesNo(const QString& text, bool defaultYes);
// The general error display for errors no handler caught.
void showGeneralError(const QString& text);

// Moves a file to the desktop trash. False when that failed.
bool moveToTrash(const QString& path);

// Ends the process with `exitCode`, once the program has closed its windows and its
// connection. A call to a database server that the wait limit gave up on may still wait
// for that server in a thread of its own; the client library's end at the process's exit
// would wait for it (until the server answers), so the process then ends without it.
[[noreturn]] void EndProgram(int exitCode);

} // namespace nb::shell
