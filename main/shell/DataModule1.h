#pragma once
// The data module: the one database connection of the main program and its one
// transaction. Every form's queries run over IBDatabase1 in IBTransaction1.
//
// No work is carried from one user action to the next: an action that writes wraps its
// work in a TDM1::Work, which commits at the action's end and rolls back only that action's
// work when it fails or is cancelled, so no cancel undoes another form's saves.

#include "platform/db/Database.h"

#include <QString>

class TDM1 {
public:
    TDM1();
    ~TDM1();

    nb::db::Connection IBDatabase1;
    nb::db::Transaction& IBTransaction1;

    // The database the next connect opens (set by the login before every connect).
    QString DatabaseName;

    // Seconds a writing transaction waits for rows another connection holds (the setting
    // "LockTimeout" overrides it).
    static constexpr int kDefaultLockTimeout = 5;
    // Seconds a call over the server may wait beyond the lock timeout before the watchdog
    // takes the server's silence for a lost connection (the engine ends a lock wait about
    // a second after its time).
    static constexpr int kLockTimeoutMargin = 3;

    // How long a call over a server waits for an answer, in seconds (0: no limit): the
    // setting "QueryTimeout", never less than the lock timeout and kLockTimeoutMargin. The
    // login's own looks at the server are bounded by it as well.
    static int ServerWaitLimit();

    // Opens IBDatabase1 on DatabaseName with the connection settings. Throws DbError.
    // Through a server, a database that a restore keeps closed is refused with
    // nb::shell::RestoreRefusal(DatabaseName) (the attachment checked and given up at once).
    void Connect();
    // Closes the connection (an active transaction is committed first, so no work done before
    // is lost; a connection the server dropped is given up).
    void Disconnect();
    bool Connected() const { return IBDatabase1.isOpen(); }
    // The connection, opened on DatabaseName first when it is closed.
    //
    // A connection to the server that broke (server restarted, network gone) fails the action
    // that meets it, with the Japanese sentence that says so; its unit of work is lost with
    // it on the server. The next action that asks for the connection outside a Work (and
    // every outermost Work) gives the broken one up and connects once more; a connect that
    // fails then says the same, and the action after tries again. A connect to a server that
    // cannot be reached or does not answer fails with the sentence that says so (without the
    // engine's text, which goes to standard error), also after Disconnect.
    nb::db::Connection& db();

    // One user action's database work: starts the transaction, commit() makes it permanent,
    // and leaving the scope without commit() rolls it back.
    //
    // A Work opened while another is open joins it: only the outermost one commits or rolls
    // back, so an action that calls another action's code never commits half-way. An inner
    // Work that ends without commit() marks the whole work failed: the outer commit() then
    // rolls everything back and throws.
    class Work {
    public:
        explicit Work(TDM1& dm);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        nb::db::Connection& db() { return dm_.IBDatabase1; }
        nb::db::Transaction& tr() { return dm_.IBTransaction1; }
        void commit();
        void rollback();
        bool outermost() const { return outer_; }
    private:
        TDM1& dm_;
        bool outer_ = false;
        bool done_ = false;
    };

    // Number of Works open now (0: none).
    int WorkDepth() const { return workDepth_; }

    // When set, a statement that writes through IBTransaction1 outside any Work is refused
    // with std::logic_error: the tests run so (environment NOBELSA_STRICT_WORK=1), so that no
    // form can leave work pending in the shared transaction. The program itself lets such a
    // write through and says so on standard error.
    static bool StrictWork;

private:
    int workDepth_ = 0;
    bool workFailed_ = false;
    // The connection broke and has not been opened again since.
    bool lost_ = false;
};

extern TDM1* DM1;
