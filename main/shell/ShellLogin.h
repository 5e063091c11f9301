#pragma once
// The login steps of the data selection dialog, without any window: preparing the working
// database of a data entry, deciding whether the schema upgrader has to run, connecting,
// and the service-code import.

#include "UnitServiceCodeImport.h"
#include "platform/win/FileOps.h"

#include "ShellPlatform.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <functional>

class TDM1;

namespace nb::db {
class DbError;
}

namespace nb::shell {

inline constexpr const char* kWorkingDbName = "DB_NOBELSA2012.FDB";
inline constexpr const char* kSeedDbName = "DB_NOBELSA2006.FDB";
#ifdef _WIN32
inline constexpr const char* kUpgraderName = "Tessaroll.exe";
#else
inline constexpr const char* kUpgraderName = "Tessaroll";
#endif

// The folder part of a data entry's DatabaseName, relative entries taken from the program
// folder (shared with the upgrader, which reads the same entries).
using nb::win::DataFolderOf;

// Days since 1899-12-30 for a local date-time, and the file's last-write time in that form
// (two-second resolution); nullopt when the file does not exist.
double ToSerialDays(const QDateTime& local);
std::optional<double> FileTimeAsDateTime(const QString& path);

// The provision month from the setting "Month"; when missing, the current month, which is
// written back. Settings errors fall back to the current month; a failing write-back is
// ignored, or, with `writeError`, its text is handed back there (the menu shows it with
// the general error display).
int LoadServiceYMonth(QString* writeError = nullptr);

// Starts the upgrader and waits for its end.
using UpgraderRunner = std::function<ProgramRun(const QString& program)>;

// The upgrader run for data entry `dataIndex`, kept honest in the settings: the upgrader
// file's time goes to "DataBaseUp<n>" only after the upgrader ended with exit code 0; any
// other end removes the value, so the next login runs it again, and returns the message
// that tells the user. Nothing is run (and nothing said) when the upgrader file is missing.
struct UpgraderCheck {
    bool ran = false;
    bool ok = true;
    QString message;  // for the user when !ok
    // Not ok only because each database it left behind was left unchanged for the other
    // connections that stay in it (the upgrader's exit code kUpgraderOthersStay).
    bool othersStay = false;
    // Why it failed in the upgrader's own words (its report, or why it could not be started);
    // empty when it did not fail.
    QString reason;
};
// The upgrader's exit code when each database it could not bring up to date was left
// unchanged because other connections stay in it.
inline constexpr int kUpgraderOthersStay = 2;
UpgraderCheck RunUpgraderFor(int dataIndex, const UpgraderRunner& run);

// What the user reads of an upgrade that did not finish for `reason`: that it did not end
// well, why, and that the next login tries again.
QString UpgradeFailedText(const QString& reason);
// Removes the record of data entry `dataIndex`'s upgrader run ("DataBaseUp<n>"), so that the
// next login runs the upgrader again; a settings error is passed over.
void ForgetUpgraderRun(int dataIndex);

// The schema of a database as the program reads it after an upgrader run (or where none could
// run), with the upgrader library's own check (nb::upgrader::schemaUpToDate), over an
// unchecked connection (a run marker keeps the other PCs out meanwhile).
enum class SchemaState {
    UpToDate,
    Behind,      // a change of the upgrader's list is missing
    NotRead,     // the database could not be opened or the check failed
    ServerAway,  // the server could not be reached or did not answer
};
SchemaState ReadSchemaState(const QString& database);

struct LoginHooks {
    std::function<void(const QString&)> status;         // the status line of the dialog
    std::function<void(const QString&)> information;    // an information box
    std::function<void(const QString&)> warning;        // a warning box (the upgrader failed)
    UpgraderRunner runUpgrader;                         // start and wait
    std::function<void()> importStarted;                 // the service-code import begins
    std::function<void(int, int)> importProgress;
    std::function<void()> importFailed;
    std::function<void(const QString&)> importPhase;     // the import's commit, its statistics
    // The provision month as read at this login; called before the steps that may still fail
    // (the region reset), so the month is taken over even then.
    std::function<void(int)> provisionMonth;
    int connectPauseMs = 700;                           // pause after connecting
};

enum class LoginOutcome {
    LoggedIn,
    Stopped,         // the working database could not be made; `message` says why and what to do
    UpgradeFailed,   // the upgrade of a new copy failed; its warning was shown

    ConnectFailed,   // status line says so; the dialog stays open; `message`, when not
                     // empty, says why (the server refused the user name or password, or
                     // could not be reached)
    ImportFailed,    // the import's message is in `message`; the dialog stays open
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::ConnectFailed;
    bool seedCopied = false;
    bool regionReset = false;   // the one-time region step ran at this login
    bool upgraderRun = false;
    int serviceYMonth = 0;
    ServiceCodeImportResult import;
    QString message;  // for ImportFailed and Stopped: the message to show
};

// The whole login to entry `dataIndex` whose DatabaseName is `databaseName`. DM1's
// connection ends connected to the entry's working database when the result is LoggedIn.
// Errors of the region reset and of the revision test propagate as exceptions, for the
// general error display; the dialog then stays open.
LoginResult RunLogin(TDM1& dm, int dataIndex, const QString& databaseName,
                     const LoginHooks& hooks);

// What the clerk is told of a connect to a server database that failed because the server
// could not be reached or did not answer: the program's server sentence, the engine's text
// kept for support (nb::db::KeepForSupport); empty for any other failure.
QString ServerConnectFailureText(const std::exception& e);
// What the clerk is told when the server refused the user name or password of the settings
// (the login ends with the status line of a connect that failed).
QString LoginRefusedText();
// What the clerk is told when the server gave no answer to a step of the login within the
// wait limit (`seconds`): that, and the other cause it can be, a refusal of the user name or
// password that the server delays after several wrong logins in a row (named by the
// settings as LoginRefusedText names them).
QString LoginNoAnswerText(int seconds);
// The same for the failure `e` of a step (its noAnswerSeconds()); the engine's or the backup
// library's text goes to standard error for support.
QString LoginNoAnswerText(const nb::db::DbError& e);

// The single steps, for the dialog and for tests.
struct WorkingDatabasePrep {
    bool copied = false;  // a new working database was made from the seed
    QString stop;         // not empty: the login stops with this message
    // Through a server: a restore broken off after its copy was complete was finished now
    // (CheckServerRestore); the login then runs the upgrader as a restore does.
    bool restoreFinished = false;
    // Not empty: the login goes on and says this (a restore's copy left on the server).
    QString notice;
};
// Makes the working database of the data folder `folder` from its seed when there is none:
// a local folder by a copy, a server folder ("host/port:path/") through the server. Never
// while files of a restore stopped half-way are there; then `stop` names them. A server
// folder is first checked for a restore that runs or was broken off (CheckServerRestore, which
// runs hooks.runUpgrader for entry `dataIndex` before it drops a run marker that was left).
WorkingDatabasePrep PrepareWorkingDatabase(const QString& folder, const LoginHooks& hooks, int dataIndex = -1);
// true: it ran; `failed` (when given) tells whether it failed, `message` what the user was
// told then.
bool CheckUpgrader(bool copied, int dataIndex, const LoginHooks& hooks, bool* failed = nullptr,
                   QString* message = nullptr);
// The setting that keeps the one-time region step of entry `dataIndex` pending until the new
// copy's upgrade has succeeded.
QString RegionStepPendingName(int dataIndex);
void ResetOfficeRegion(TDM1& dm);

} // namespace nb::shell
