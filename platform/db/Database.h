#pragma once
// Database layer over the Firebird client library (OO API): one connection, explicit
// transactions, and queries with named parameters (:NAME) bound by name.
//
// Text crosses the connection as CP932 (connection character set SJIS_0208, SQL dialect 1):
// values are converted with the CP932 codec and IBM extension codes rewritten to their
// NEC-selected twins; a value that still cannot be stored is refused with a DbError naming
// the character, never stored as '?'.
//
// A local path opens the embedded engine (no server); "host/port:path" or "host:path"
// goes through a Firebird server.
//
// What the engine does with SJIS_0208 text, and what this layer does about it:
// - VARCHAR(n) is measured in bytes: it takes up to 2n bytes (n double-byte or 2n
//   half-width characters). Longer text fails with SQLCODE -303 "string right truncation".
// - Codes outside JIS X 0208 (NEC row 13 such as ① ㈱ Ⅲ, and the NEC-selected kanji such
//   as 髙 﨑) are stored and read back unchanged in VARCHAR columns, but the engine fails
//   ("Cannot transliterate") when it pads, trims, cuts or changes the case of such text:
//   reading a CHAR column holding one fails every time, as do UPPER/SUBSTRING/TRIM on such
//   a VARCHAR. Text for a CHAR parameter holding such a code is therefore refused with a
//   DbError naming the character; do text work of that kind in the program, not in SQL.
// - SQL dialect 1: DATE is a date with time (read as QDateTime), `/` on integers yields a
//   double, NUMERIC(p>9,s) is a double, GEN_ID returns 32 bits, "..." is a string literal.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace nb::db {

// A failure reported by the database (or by this layer). `message()` is the server's own
// text, ready to be appended to a user message; `sqlCode()` is the SQLCODE (0 when none).
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int sqlCode = 0, std::intptr_t gdsCode = 0);
    const QString& message() const { return message_; }
    int sqlCode() const { return sqlCode_; }
    std::intptr_t gdsCode() const { return gdsCode_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // Whether the engine reported a broken connection to the server (network read or write
    // error, connection lost or shut down) anywhere in its status.
    bool networkFailure() const { return network_; }
    void setNetworkFailure(bool on) { network_ = on; }
    // Whether the engine's status says that the database is shut down, or that the
    // attachment ended by a shutdown (isc_shutdown, isc_att_shutdown): an attach that a
    // database in single-user shutdown refused, for one.
    bool databaseShutDown() const { return shutDown_; }
    void setDatabaseShutDown(bool on) { shutDown_ = on; }
    // Whether the server could not be reached or did not answer: no answer within the limit
    // (noAnswerSeconds()), or a broken connection that no shutdown explains.
    bool serverAway() const { return noAnswer_ > 0 || (network_ && !shutDown_); }
    // Whether the failure cost an open connection (see Connection::connectionLost).
    bool connectionLost() const { return lost_; }
    // Marks the failure as the loss of the connection: message() and what() become the
    // Japanese sentence that says so. `atCommit`: the connection broke while committing, so
    // whether the work was saved is not known. A failure that is no answer
    // (noAnswerSeconds()) gets the sentence that the server does not answer. Where the
    // server could not be reached or did not answer (serverAway()) the sentence stands
    // alone and the engine's text goes to standard error for support (engineText() keeps
    // it); any other failure (a shutdown, for one) keeps the engine's text after it.
    void markConnectionLost(bool atCommit = false);
    // A connect that failed because the server could not be reached or did not answer
    // (serverAway()): message() and what() become the sentence that says so
    // (ServerAwayText), alone; the engine's text goes to standard error for support.
    void markServerAway();
    // Whether message() is the sentence for the clerk already (markConnectionLost,
    // markServerAway).
    bool told() const { return told_; }
    // The engine's own text of the failure: message() as it was thrown, kept for support
    // once message() has become the clerk's sentence.
    const QString& engineText() const { return engineText_; }
    // The connection broke while committing (markConnectionLost with atCommit): whether the
    // work was saved is not known.
    bool outcomeUnknown() const { return lost_ && atCommit_; }
    // The server gave no answer within this many seconds (the connection's query timeout):
    // the call was ended by the connection's watchdog, or the connect gave up. 0 otherwise.
    int noAnswerSeconds() const { return noAnswer_; }
    void setNoAnswer(int seconds) { noAnswer_ = seconds; }
    // The SQLSTATE of the engine's status ("28000": the server refused the login); empty
    // when the failure is none of the engine's.
    const QString& sqlState() const { return sqlState_; }
    void setSqlState(const QString& state) { sqlState_ = state; }
private:
    QString message_;
    std::string what_;
    int sqlCode_;
    std::intptr_t gdsCode_;
    QString engineText_;
    bool network_ = false;
    bool shutDown_ = false;
    bool told_ = false;
    bool lost_ = false;
    bool atCommit_ = false;
    int noAnswer_ = 0;
    QString sqlState_;
};

// Sets FIREBIRD_LOCK, unless the environment already names a folder, to the user's own lock
// folder: "nobelsa-firebird-lock" in $XDG_RUNTIME_DIR (when that is a folder of this user),
// else in $XDG_CACHE_HOME/nobelsa (or ~/.cache/nobelsa). It is created owner-only; an existing
// one that is a symbolic link or another user's is refused with a DbError. Every process of
// this system that opens a database must use the same folder; the programs the main program
// starts inherit it. Called by this layer before its first client call; code that calls the
// client library directly (the services API) calls it first too. Safe to call again.
void ensureLockFolder();
// The folder ensureLockFolder uses (FIREBIRD_LOCK when set); empty when there is none.
QString lockFolderPath();

class Connection;
class Transaction;

class Connection {
public:
    Connection();
    ~Connection();  // closes (committing the default transaction, as the platform did)
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Creates a new database file: dialect 1, default character set SJIS_0208.
    static void create(const QString& database, const QString& user, const QString& password,
                       int pageSize = 8192);

    // Opens the connection (closing an open one first). The names are remembered: a query
    // or transaction started while the connection is closed reopens it to this database.
    void open(const QString& database, const QString& user, const QString& password);
    // Commits the active transactions (their default action), releases the prepared
    // statements of every query and detaches. A failed commit throws and leaves the
    // connection open. A connection already known lost is abandoned (nothing can be
    // committed over it).
    void close();
    bool isOpen() const;
    const QString& databaseName() const;
    // Whether the database name is a server's ("host:path", "host/port:path"): every
    // statement is then a round trip over the network. A file path is opened by the embedded
    // engine in this process.
    bool isRemote() const;

    // Whether a call on the open connection failed because the connection to the server is
    // gone (server restarted or stopped, network gone, the attachment ended by the server).
    // Every later call on it fails the same way until abandon() and a new open().
    bool connectionLost() const;
    // How long a call over a server connection may wait for the server, in seconds. A call
    // (a statement's run or fetch, a transaction's start, commit or rollback, the detach)
    // still waiting then is ended by a watchdog thread, which closes the client's side of the
    // connection: the call fails as a lost connection (connectionLost(), with the Japanese
    // sentence that the server does not answer, DbError::noAnswerSeconds()), and the
    // connection is given up and opened again as after any loss. Opening the connection
    // waits as long at most. 0 (the default) leaves the waiting to the system. Set it before
    // open(); a connection to a file path (the embedded engine) is never watched. The limit
    // is for the ordinary calls of the program: a statement that may rightly run longer (a
    // backup, a restore, an upgrade) belongs on a connection without it.
    void setQueryTimeout(int seconds);
    int queryTimeout() const;

    // Gives up the connection without a word to the server: the handles of its statements,
    // transactions and attachment are released (the server drops their uncommitted work
    // with the attachment). isOpen() is then false and open() or a new transaction attaches
    // to the same database again. Never throws.
    void abandon();

    // The transaction queries use when none is given (the data module's one transaction).
    Transaction& defaultTransaction();

    // How long a read-write transaction started on this connection waits for a row another
    // connection holds before the statement fails with the engine's lock timeout, in seconds;
    // 0 (the default) waits until the other transaction ends. Kept across open() and close().
    void setLockTimeout(int seconds);
    int lockTimeout() const;

    // Runs one statement without parameters or results (DDL), in the given transaction or
    // the default one, starting it when it is not active.
    void executeImmediate(const QString& sql, Transaction* tr = nullptr);

    // Table and column names as the database reports them (upper case, trimmed).
    QStringList tableNames();
    QStringList columnNames(const QString& table);

    // A check the program runs on every new attachment to a server database, right after
    // the attach and before anything else runs on it (the program's guard against working
    // in a database that a restore keeps closed). It may run statements on the connection;
    // when it throws, the attachment is given up and the exception leaves open() (or the
    // call that reopened the connection). Process-wide; empty: no check. Embedded
    // databases are never checked.
    using AttachCheck = std::function<void(Connection&)>;
    static void setAttachCheck(AttachCheck check);
    // The part of that guard that needs no attachment, run before every attach to a server
    // database under the same conditions: when it throws, nothing was attached (a PC it
    // sends away never takes a place in the database) and the exception leaves open().
    using DatabaseCheck = std::function<void(const QString& database)>;
    static void setBeforeAttachCheck(DatabaseCheck check);
    // While one lives, this thread's attachments are not checked (the restore's own).
    class Unchecked {
    public:
        Unchecked();
        ~Unchecked();
        Unchecked(const Unchecked&) = delete;
        Unchecked& operator=(const Unchecked&) = delete;
    };

    struct Impl;
    Impl* impl() const { return impl_.get(); }
private:
    std::unique_ptr<Impl> impl_;
};

class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();  // rolls back what is still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The client's default parameters: concurrency (snapshot), wait, read-write. start()
    // of an active transaction, and commit()/rollback() of an inactive one, do nothing.
    // commit() and rollback() close the open result sets of queries running in it. A commit
    // that fails rolls the transaction back before it throws: nothing of it stays pending.
    void start();
    void commit();
    void rollback();
    bool active() const;
    Connection& connection() const;
    // From the next start(): read only and read committed (each statement sees what other
    // transactions committed so far), for a long-lived transaction that only looks.
    void setReadOnlyCommitted(bool on);

    // Called before every statement that writes (anything but a SELECT) runs in this
    // transaction; it may throw to refuse the write. The data module uses it to find writes
    // outside a unit of work.
    void setWriteGuard(std::function<void()> guard);
    void checkWrite() const;
    // For a write made by a statement run with Query::open() (an EXECUTE BLOCK that gives
    // what it did as a row), which neither checks the guard nor counts as a write: checks
    // the guard, and counts the write as execute() does (a commit that then breaks off may
    // have saved it).
    void markWrite();

    struct Impl;
    Impl* impl() const { return impl_.get(); }
private:
    std::unique_ptr<Impl> impl_;
};

// One parameter of a query, set by name before open() or execute(). The value keeps until
// it is set again. It is sent as its own kind (integer, double, text, date-time) and the
// server converts it to the type the statement wants: text to a number where it parses
// (otherwise a DbError), numbers to text, doubles to NUMERIC rounding to the scale, text
// to BLOB SUB_TYPE TEXT. setString of a null QString sets '' (not NULL).
class Param {
public:
    void setNull();
    void setInteger(int v);
    void setInt64(std::int64_t v);
    void setDouble(double v);
    void setString(const QString& v);   // converted to CP932 for the connection
    void setDate(const QDate& v);
    void setDateTime(const QDateTime& v);
    void setValue(const QVariant& v);   // null QVariant = NULL; int, qlonglong, double, QString, QDate, QDateTime
    const QVariant& value() const { return value_; }
private:
    QVariant value_;
};

// One field of the current row.
class Field {
public:
    bool isNull() const { return value_.isNull(); }
    // Integer columns read as qlonglong; DOUBLE, FLOAT and scaled NUMERIC as double; text as
    // QString; DATE/TIMESTAMP as QDateTime; BLOB SUB_TYPE TEXT as QString.
    // asInteger/asInt64 of a double round to nearest with ties to even (2.5 -> 2, 3.5 -> 4),
    // as the platform's float-to-integer conversion did; of text they parse it (DbError when
    // it is no number). asInteger throws when the value does not fit an int.
    int asInteger() const;          // NULL -> 0
    std::int64_t asInt64() const;   // NULL -> 0
    double asDouble() const;        // NULL -> 0.0
    QString asString() const;       // NULL -> empty; CHAR padding kept as stored; doubles with
                                    // 15 significant digits; dates "yyyy/MM/dd" (with
                                    // " hh:mm:ss" when the time is not midnight)
    QDate asDate() const;           // NULL -> invalid date
    QDateTime asDateTime() const;   // NULL -> invalid date-time
    const QVariant& value() const { return value_; }
    const QString& name() const { return name_; }
    void set(const QString& name, QVariant v) { name_ = name; value_ = std::move(v); }
private:
    QString name_;
    QVariant value_;
};

class Query {
public:
    // Uses the connection's default transaction unless one is given.
    explicit Query(Connection& conn, Transaction* tr = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Text with :NAME parameters (case-insensitive, one name may occur several times; ':'
    // inside quotes and comments is no parameter; a bare '?' is refused). Closes and
    // unprepares; the parameters start as NULL. The statement is prepared once and runs
    // again and again with new values (the bulk path).
    void setSql(const QString& sql);
    const QString& sql() const;
    // For the statements an action runs again and again (a save, a per-recipient read): a
    // statement such a query no longer uses (new text, or the query destroyed) stays
    // prepared in its connection's cache of the last few dozen, and such a query given the
    // same text takes it from there instead of preparing it again (a round trip to a
    // server). The cache is freed before a DDL statement runs on the connection and stays
    // unused until that transaction ends (a prepared statement holds the tables it names in
    // use), and freed by close(), abandon() and the loss of the connection. A kept statement
    // predates what other connections changed since (a trigger made since does not fire in
    // it), so only statements of the program's own tables, which change only through the
    // upgrader before this program's connection opens, are kept. Off by default.
    void setKeepPrepared(bool on = true);
    void prepare();                      // optional: open()/execute() prepare on first use
    // The engine's access plan of the statement ("PLAN (T INDEX (...))"), prepared when needed.
    QString plan();
    Param& paramByName(const QString& name);  // throws DbError for an unknown name
    QStringList paramNames() const;

    void open();                         // runs a SELECT; starts the transaction if needed
    bool eof() const;
    void next();
    void close();
    bool isOpen() const;
    // Fields are named by their alias (upper case; a repeated name gets "_1", "_2", ...).
    // After the last row they keep its values.
    Field& fieldByName(const QString& name);  // throws DbError for an unknown name
    int fieldCount() const;
    Field& field(int index);

    // Runs a statement without a result set; starts the transaction if needed. A statement
    // with one row of output (EXECUTE PROCEDURE, ... RETURNING) fills the fields.
    void execute();
    // The rows the last execute() changed; -1 when unknown. Asked of the engine on the first
    // call after the execute (a round trip to a server), so that an execute whose count
    // nobody reads costs nothing more. Known until the query runs again or is given new
    // text, also after its transaction ended and after the connection closed; unknown when
    // the connection was abandoned before anybody asked.
    std::int64_t rowsAffected() const;

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
};

// While one lives, every query made on the connection keeps its statements, as with
// Query::setKeepPrepared: put at the top of an action's hot path (a save, a month's totals,
// a claim's reads).
class KeepPrepared {
public:
    explicit KeepPrepared(Connection& conn);
    ~KeepPrepared();
    KeepPrepared(const KeepPrepared&) = delete;
    KeepPrepared& operator=(const KeepPrepared&) = delete;
private:
    Connection& conn_;
};

// The other user attachments to the database of `conn` that stay: those made before the
// count began, counted again every 50 ms for up to `waitMs` while one of them is there (a PC
// that was just saving leaves within milliseconds; a PC that attaches while a restore's run
// marker is there is sent away by its guard after its attach, and neither it nor one that
// attaches later counts).
int otherAttachmentsThatStay(Connection& conn, int waitMs);

} // namespace nb::db
