#pragma once
// The upgrade run without its window: which databases, and the change list applied to each.
//
// Each step runs in a transaction of its own and is committed at once, so a step the server
// refuses undoes only itself (Firebird applies schema changes at commit; one transaction for
// the whole list would lose every change when a single one of them failed at commit).

#include "upgrader/DBChangeList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace nb::db {
class Connection;
}

namespace nb::upgrader {

// Name of the working database file of a data folder.
inline const QString kDatabaseFileName = QStringLiteral("DB_NOBELSA2012.FDB");

// How a run logs in to its databases, and how long it waits for a server.
struct Credentials {
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("plumtower");
    // A call over a server that has gone this many seconds without an answer is given up, as
    // a lost connection (0: no limit). Long enough for the slowest step: it bounds one call,
    // never the run.
    int waitLimit = 0;
};

// Reads one value of "nobelsa.ini" (section "Database"); "" when missing.
using IniReader = std::function<QString(const QString& key)>;

// The databases of a run: first every "DB_NOBELSA2012.FDB" found at any depth below
// programDir/"Data", in the order found, then the database of each non-empty value of the
// keys "DatabaseName0" to "DatabaseName10", in key order (see databaseForEntry). Duplicates
// are kept.
QStringList collectDatabaseList(const QString& programDir, const IniReader& ini,
                                const std::function<void()>& processMessages = {});

// The database an entry names: the entry's data folder followed by "DB_NOBELSA2012.FDB". The
// folder is found as the main program finds it: a relative entry lies below programDir, a
// server prefix ("host/port:") stays in front.
QString databaseForEntry(const QString& entry, const QString& programDir);

struct StepResult {
    QString label;      // "12", "77a"
    int group = 0;
    bool ran = false;   // false when its condition did not hold
    bool ok = false;    // ran and was committed
    QString error;      // the server's text when it failed
    // It failed because the server could not be reached or did not answer, or the
    // connection to it was lost.
    bool serverAway = false;
    // Failed, and its change is still not in the database once the whole list has run (a
    // failure whose change was there before, or that a later step made, does not count).
    bool missing = false;
};

struct DatabaseResult {
    QString database;
    bool noFile = false;  // a local working file that does not exist yet: nothing to do
    bool opened = false;
    QString error;      // why it could not be opened
    // Through a server: the other connections to the database when the run began; for a
    // schema not up to date, those of them that stay (a PC that a restore's guard sends away
    // leaves within milliseconds). With any, and a schema not up to date, nothing is changed
    // (their programs would go on with statements prepared for the older schema).
    int otherConnections = 0;
    bool busy = false;  // left unchanged for that reason
    // The run ended by a failure after the database had been opened (a look-up, a commit or
    // the count of the other connections threw): it did not bring the database up to date.
    bool brokenOff = false;
    // A step, look-up or commit of the run met a server that could not be reached or did not
    // answer, or found the connection lost (later steps may have run on a restarted server).
    bool serverLost = false;
    std::vector<StepResult> steps;
    bool allCommitted() const;
    const StepResult* step(const QString& label) const;
    // The steps whose change is missing after the run.
    QStringList missingSteps() const;
    // The run did not bring this database up to date: an existing file that could not be
    // opened, one left unchanged because other PCs use it, a run broken off after the open,
    // or a change still missing.
    bool failed() const;
};

// Whether the change of `step` is in the database: its columns, table, generator, key,
// index, trigger, description or NOT NULL exist, its update finds no row left to change.
// False when the check itself fails.
bool changePresent(nb::db::Connection& conn, const SchemaStep& step);

// The report line of a failed database (empty when it did not fail), naming the data entry
// (`entryName`, or the folder when empty) and the reason, in the clerk's words: a run that met
// a lost or unanswering server says so with the program's server sentence; otherwise the first
// step that failed is named and the next login tries again. The engine's own lines are kept
// for support on standard error (nb::db::KeepForSupport), never in the line.
QString failureReport(const DatabaseResult& result, const QString& entryName);

// Runs one step on an open connection in a transaction of its own, committed at once or
// rolled back when the server refuses it. Never throws.
StepResult applyStep(nb::db::Connection& conn, const SchemaStep& step);

// The tables whose index statistics the run brings up to date once the change list has run:
// the lines, totals, contracts, recipients and codes that grow with the office's work.
const QStringList& statisticsTables();

// Whether every change of the list that a run would make is in the database already.
// False when the look fails.
bool schemaUpToDate(nb::db::Connection& conn);

// Applies the change list to one database, then brings the index statistics of
// statisticsTables() up to date (the engine plans with them; a failure there changes no
// result of the run). opened() is called once the database is open,
// progress(groupsDone) after the last step of every group (1 to 46). Through a server, a
// database that other connections use is changed only when its schema is up to date already
// (then only the list's row updates run); otherwise it is left as it is, `busy`. Never throws.
DatabaseResult upgradeDatabase(const QString& database, const Credentials& credentials,
                               const std::function<void(int)>& progress = {},
                               const std::function<void()>& opened = {});

// The whole run over the list (as collectDatabaseList gives it): each database in turn; one
// that cannot be opened is skipped. openedEntry(index) runs when a database has been opened.
// Never throws.
std::vector<DatabaseResult> upgradeDatabases(const QStringList& databases, const Credentials& credentials,
                                             const std::function<void(int)>& progress = {},
                                             const std::function<void(int)>& openedEntry = {});

} // namespace nb::upgrader
