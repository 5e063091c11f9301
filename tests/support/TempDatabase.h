#pragma once
// A fresh, empty embedded database in a temporary folder, for tests.
//
// The first use in a process points FIREBIRD_LOCK at a private lock folder of this process
// (before the first client call), so tests run in parallel without sharing engine locks;
// child processes started by a test inherit it. Everything is removed at destruction.

#include "platform/db/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace nb::test {

class TempDatabase {
public:
    // Creates the folder and the database file; `connect` also opens connection().
    explicit TempDatabase(bool connect = true);
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    const QString& path() const { return path_; }   // the database file
    const QString& dir() const { return dir_; }     // its folder, removed at the end
    nb::db::Connection& connection() { return *conn_; }

    // Opens a further connection to the same file (same process, same engine).
    std::unique_ptr<nb::db::Connection> openAnother() const;

    static QString user() { return QStringLiteral("SYSDBA"); }
    static QString password() { return QStringLiteral("plumtower"); }

    // Sets the process's private FIREBIRD_LOCK once; call before any database work when a
    // test uses the database layer without a TempDatabase.
    static void usePrivateLockFolder();

private:
    QTemporaryDir tmp_;
    QString dir_;
    QString path_;
    std::unique_ptr<nb::db::Connection> conn_;
};

} // namespace nb::test
