/*
 * Makes a new database file in a temporary folder and opens connections to it. The constructor
 * sets the lock folder first, then creates the file, then connects. The lock folder is shared by
 * the whole process and goes at exit, while each database folder goes with its object.
 */
#include "tests/support/TempDatabase.h"

#include <QDir>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace nb::test {

namespace {
// The string is first built before removeLockFolder is registered with atexit, so it is destroyed
// only after that handler has read it.
QString& lockFolder() {
    static QString folder;
    return folder;
}

void removeLockFolder() {
    if (!lockFolder().isEmpty()) QDir(lockFolder()).removeRecursively();
}
} // namespace

void TempDatabase::usePrivateLockFolder() {
    static std::once_flag once;
    std::call_once(once, [] {
        QByteArray tmpl = (QDir::tempPath() + QStringLiteral("/nb-fblock-XXXXXX")).toLocal8Bit();
        // mkdtemp writes the final name into tmpl itself. If this throws, the once flag stays
        // unset and the next call tries again.
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a lock folder");
        lockFolder() = QString::fromLocal8Bit(tmpl);
        // Through Qt's guarded environment: QtTest's watchdog thread reads the environment
        // while a test runs, and a bare setenv racing with its getenv can crash the test.
        qputenv("FIREBIRD_LOCK", tmpl);
        std::atexit(removeLockFolder);
    });
}

TempDatabase::TempDatabase(bool connect)
    : tmp_(QDir::tempPath() + QStringLiteral("/nb-db-XXXXXX")) {
    usePrivateLockFolder();
    if (!tmp_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    dir_ = tmp_.path();
    path_ = dir_ + QStringLiteral("/test.fdb");
    nb::db::Connection::create(path_, user(), password());
    conn_ = std::make_unique<nb::db::Connection>();
    if (connect) conn_->open(path_, user(), password());
}

TempDatabase::~TempDatabase() {
    try {
        // Runs before the members are destroyed, so the connection is gone before tmp_ removes the
        // folder.
        conn_.reset();
    } catch (...) {
    }
}

std::unique_ptr<nb::db::Connection> TempDatabase::openAnother() const {
    auto c = std::make_unique<nb::db::Connection>();
    c->open(path_, user(), password());
    return c;
}

} // namespace nb::test
