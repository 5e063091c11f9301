#pragma once
// A working database for tests: the built seed (DB_NOBELSA2006.FDB) brought up by the
// upgrader library, as the main program's login does for a new data folder, copied into a
// temporary folder of its own and opened.
//
// The upgrade runs once per test process, into a template file; every WorkingDatabase then
// copies that file (a copy takes milliseconds, the upgrade most of a second). Each instance
// is private to its test and removed at destruction, so tests may write freely and run in
// parallel. FIREBIRD_LOCK is set to the process's private folder as TempDatabase does.
//
// Form tests point the main program's data module at it:
//     nb::test::WorkingDatabase wdb;
//     DM1 = new TDM1;              // or the test's own data module
//     wdb.attach(*DM1);            // DM1 now opens this file; detached again at destruction
// attach() is a template so that this library needs no link to the main program.

#include "platform/db/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace nb::test {

class WorkingDatabase {
public:
    // Copies the upgraded seed into a new temporary folder; `connect` also opens connection().
    // Throws std::runtime_error when there is no seed or the upgrade failed.
    explicit WorkingDatabase(bool connect = true);
    ~WorkingDatabase();  // detaches an attached data module, closes, removes the folder
    WorkingDatabase(const WorkingDatabase&) = delete;
    WorkingDatabase& operator=(const WorkingDatabase&) = delete;

    const QString& path() const { return path_; }  // the file, named DB_NOBELSA2012.FDB
    const QString& dir() const { return dir_; }    // its folder, removed at the end
    // The test's own connection (opened on demand when the constructor did not).
    nb::db::Connection& connection();
    // A further connection to the same file, e.g. to see what another user sees.
    std::unique_ptr<nb::db::Connection> openAnother() const;

    // Runs one statement in its own committed transaction of connection(): fixture rows.
    void exec(const QString& sql);
    // The first column of the first row of a SELECT (null when no row); commits after.
    QVariant scalar(const QString& sql);

    // Points a data module (TDM1: Disconnect(), DatabaseName, Connect()) at this database
    // and opens it. At destruction the module is disconnected again.
    template <class DM>
    void attach(DM& dm)
    {
        dm.Disconnect();
        dm.DatabaseName = path_;
        dm.Connect();
        detach_ = [&dm] { dm.Disconnect(); };
    }

    static QString user() { return QStringLiteral("SYSDBA"); }
    static QString password() { return QStringLiteral("plumtower"); }

    // The upgraded template of this process (upgraded on first call). Throws on failure.
    static const QString& upgradedSeed();
    // The built seed this fixture starts from (the build's DB_NOBELSA2006.FDB).
    static QString seedPath();

private:
    QTemporaryDir tmp_;
    QString dir_;
    QString path_;
    std::unique_ptr<nb::db::Connection> conn_;
    std::function<void()> detach_;
};

// On any connection (another PC's, a server's): one statement, and the first column of the
// first row of a SELECT (null when no row), each in the connection's default transaction,
// committed after. WorkingDatabase::exec and ::scalar are these on connection().
void execAndCommit(nb::db::Connection& c, const QString& sql);
QVariant scalarAndCommit(nb::db::Connection& c, const QString& sql);

} // namespace nb::test
