#include "DataModule1.h"

#include "RestoreGuard.h"
#include "ShellPlatform.h"
#include "platform/win/Registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

TDM1* DM1 = nullptr;

bool TDM1::StrictWork = [] {
    const char* v = std::getenv("NOBELSA_STRICT_WORK");
    return v && *v && *v != '0';
}();

TDM1::TDM1()
    : IBTransaction1(IBDatabase1.defaultTransaction())
{
    // Every attachment of this program to a server is checked against a running restore.
    nb::shell::InstallRestoreGuard();
    IBTransaction1.setWriteGuard([this] {
        if (workDepth_ > 0)
            return;
        if (StrictWork)
            throw std::logic_error("a statement that writes ran outside TDM1::Work");
        std::fprintf(stderr, "Nobelsa2012: a statement that writes ran outside TDM1::Work\n");
    });
}

TDM1::~TDM1()
{
    try { Disconnect(); } catch (...) {}
}

namespace {

int lockTimeoutSetting()
{
    try {
        return nb::shell::readSettingInt(QStringLiteral("LockTimeout")).value_or(TDM1::kDefaultLockTimeout);
    } catch (const std::exception&) {
        return TDM1::kDefaultLockTimeout;  // an unreadable settings store keeps the default
    }
}

} // namespace

int TDM1::ServerWaitLimit()
{
    // A call over a server that has not answered for this long is ended as a lost connection
    // (the setting "QueryTimeout" beside the database login, seconds; 0: no limit). A save
    // that waits for another PC's rows is answered by the lock timeout first, so the limit
    // is never shorter than that wait.
    int queryTimeout = nb::win::kDefaultQueryTimeout;
    try {
        queryTimeout = nb::shell::dbQueryTimeout();
    } catch (const std::exception&) {
        // an unreadable settings store keeps the default
    }
    const int lockTimeout = lockTimeoutSetting();
    if (queryTimeout > 0 && lockTimeout > 0)
        queryTimeout = std::max(queryTimeout, lockTimeout + kLockTimeoutMargin);
    return queryTimeout;
}

void TDM1::Connect()
{
    if (IBDatabase1.isOpen())
        return;
    // A save waits at most this long for a recipient's rows that another PC is saving, then
    // fails with the lock timeout (the setting "LockTimeout", seconds).
    IBDatabase1.setLockTimeout(lockTimeoutSetting());
    IBDatabase1.setQueryTimeout(ServerWaitLimit());
    try {
        IBDatabase1.open(DatabaseName, nb::shell::dbUserName(), nb::shell::dbPassword());
    } catch (const nb::db::DbError& e) {
        // A database a restore keeps closed refuses the attach (shut down, or being
        // replaced): the PC is told that a restore runs, not that the network failed.
        if (IBDatabase1.isRemote() && !nb::shell::IsRestoreRefusal(e) && nb::shell::RestoreKeepsClosed(DatabaseName, e))
            throw nb::shell::RestoreRefusal(DatabaseName);
        throw;
    }
    lost_ = false;
}

void TDM1::Disconnect()
{
    lost_ = false;
    if (IBDatabase1.isOpen())
        IBDatabase1.close();
}

nb::db::Connection& TDM1::db()
{
    if (workDepth_ == 0 && IBDatabase1.connectionLost()) {
        // The action that met the break has failed and said so; nothing of it is kept (the
        // server drops the broken attachment's uncommitted work). This one starts afresh.
        IBDatabase1.abandon();
        lost_ = true;
    }
    if (!IBDatabase1.isOpen()) {
        try {
            Connect();
        } catch (nb::db::DbError& e) {
            // A server that cannot be reached or does not answer is told by its sentence,
            // also when this module had ended its connection itself.
            if (lost_ && !nb::shell::IsRestoreRefusal(e))
                e.markConnectionLost();
            else if (IBDatabase1.isRemote() && e.serverAway())
                e.markServerAway();
            throw;
        }
    }
    return IBDatabase1;
}

TDM1::Work::Work(TDM1& dm) : dm_(dm)
{
    dm_.db();
    if (dm_.workDepth_ > 0) {
        ++dm_.workDepth_;  // joins the open work
        return;
    }
    // Nothing of an earlier action may be taken into this one (only reads can be pending:
    // writes happen inside a Work).
    if (dm_.IBTransaction1.active())
        dm_.IBTransaction1.commit();
    dm_.IBTransaction1.start();
    dm_.workFailed_ = false;
    dm_.workDepth_ = 1;
    outer_ = true;
}

TDM1::Work::~Work()
{
    if (!done_) {
        try { rollback(); } catch (...) {}
    }
}

void TDM1::Work::commit()
{
    if (done_)
        return;
    done_ = true;
    if (!outer_) {
        --dm_.workDepth_;
        return;
    }
    dm_.workDepth_ = 0;
    if (dm_.workFailed_) {
        dm_.workFailed_ = false;
        if (dm_.IBTransaction1.active())
            dm_.IBTransaction1.rollback();
        throw nb::db::DbError(QStringLiteral("処理の途中で失敗したため、この操作の変更はすべて取り消しました。"));
    }
    try {
        if (dm_.IBTransaction1.active())
            dm_.IBTransaction1.commit();
    } catch (...) {
        // The action's writes are dropped with the failed commit: the next Work starts clean.
        if (dm_.IBTransaction1.active()) {
            try { dm_.IBTransaction1.rollback(); } catch (...) {}
        }
        throw;
    }
}

void TDM1::Work::rollback()
{
    if (done_)
        return;
    done_ = true;
    if (!outer_) {
        --dm_.workDepth_;
        dm_.workFailed_ = true;
        return;
    }
    dm_.workDepth_ = 0;
    dm_.workFailed_ = false;
    if (dm_.IBTransaction1.active())
        dm_.IBTransaction1.rollback();
}
