#include "platform/db/Database.h"
#include "platform/db/EngineMessages.h"
#include "platform/db/Planning.h"

#include "platform/db/SqlParams.h"
#include "platform/text/Cp932.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nb::db {

using namespace Firebird;

namespace {

// Character set id of SJIS_0208, the connection and database character set.
constexpr unsigned kCharsetSjis = 5;
// The widest text a parameter may carry; the server checks the real column size.
constexpr unsigned kMaxTextParam = 32765;
// Day number of 1858-11-17 (the client library's day zero) as a QDate Julian day.
constexpr qint64 kFbEpochJulian = 2400001;

constexpr const char* kLockFolderName = "nobelsa-firebird-lock";

IMaster* master() {
    static IMaster* m = [] {
        ensureLockFolder();
        return fb_get_master_interface();
    }();
    return m;
}

QString decodeLenient(const char* s) {
    QString out;
    if (nb::text::tryFromCp932(std::string_view(s), out)) return out;
    return QString::fromUtf8(s);
}

// Whether a status vector holds one of the engine's codes for a broken connection.
bool holdsNetworkFailure(const ISC_STATUS* vec) {
    for (const ISC_STATUS* p = vec; *p != isc_arg_end;) {
        const ISC_STATUS kind = p[0];
        if (kind == isc_arg_gds) {
            switch (p[1]) {
            case isc_network_error: case isc_net_read_err: case isc_net_write_err:
            case isc_lost_db_connection: case isc_conn_lost: case isc_att_shutdown:
            case isc_shutdown: case isc_net_connect_err:
                return true;
            default:
                break;
            }
        }
        // Every item is a kind and a value, but for the interpreted string with its length.
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// Whether a status vector holds the engine's code for a database that is shut down (or for
// an attachment ended by a shutdown).
bool holdsShutdown(const ISC_STATUS* vec) {
    for (const ISC_STATUS* p = vec; *p != isc_arg_end;) {
        if (p[0] == isc_arg_gds && (p[1] == isc_shutdown || p[1] == isc_att_shutdown)) return true;
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// Collects the server's text and SQLCODE from a failed call.
[[noreturn]] void throwStatus(IStatus* status, const QString& context = {}) {
    const ISC_STATUS* vec = status->getErrors();
    QStringList lines;
    char buf[1024];
    const ISC_STATUS* p = vec;
    while (fb_interpret(buf, sizeof buf, &p) > 0) lines << decodeLenient(buf);
    int sqlCode = isc_sqlcode(vec);
    std::intptr_t gds = (vec[0] == isc_arg_gds) ? vec[1] : 0;
    QString msg = lines.join(QLatin1Char('\n'));
    if (msg.isEmpty()) msg = QStringLiteral("データベースの操作に失敗しました。");
    if (!context.isEmpty()) msg = context + QLatin1Char('\n') + msg;
    DbError e(msg, sqlCode, gds);
    e.setNetworkFailure(holdsNetworkFailure(vec));
    e.setDatabaseShutDown(holdsShutdown(vec));
    char state[6] = {};
    fb_sqlstate(state, vec);
    e.setSqlState(QString::fromLatin1(state, int(::strnlen(state, 5))));
    throw e;
}

// Status holder for the client calls of one object.
struct Status {
    IStatus* raw;
    CheckStatusWrapper w;
    Status() : raw(master()->getStatus()), w(raw) {}
    ~Status() { raw->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    CheckStatusWrapper* operator&() { return &w; }
    bool failed() const { return (w.getState() & IStatus::STATE_ERRORS) != 0; }
    void check(const QString& context = {}) {
        if (failed()) throwStatus(&w, context);
    }
};

// Ends a client handle with its closing call (close, free, detach, rollback). When the call
// fails the handle is released without it, so nothing leaks; the pointer is cleared either
// way and st keeps the outcome for a caller that reports it.
template <class Handle>
void endHandle(Handle*& handle, void (Handle::*end)(CheckStatusWrapper*), Status& st) {
    if (!handle) return;
    (handle->*end)(&st);
    if (st.failed()) handle->release();
    handle = nullptr;
}

template <class Handle>
void endHandle(Handle*& handle, void (Handle::*end)(CheckStatusWrapper*)) {
    if (!handle) return;
    Status st;
    endHandle(handle, end, st);
}

// A new parameter block for creating or attaching a database: UTF-8 file name, the user and
// the password when there is one. The caller adds its own items and disposes of it.
IXpbBuilder* loginDpb(Status& st, const QString& user, const QString& password) {
    IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
    if (!password.isEmpty()) dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
    return dpb;
}

qint64 roundHalfEven(double v) {
    // Round to nearest, ties to even: the rounding the platform's float-to-integer
    // conversion used.
    double r = std::nearbyint(v);  // default floating environment: to nearest, ties even
    if (std::fabs(v - std::trunc(v)) == 0.5) {
        double t = std::trunc(v);
        r = (std::fmod(t, 2.0) == 0.0) ? t : t + (v > 0 ? 1.0 : -1.0);
    }
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        throw DbError(QStringLiteral("数値 %1 は整数の範囲を超えています。").arg(v));
    return static_cast<qint64>(r);
}

QDateTime fromFbTimestamp(ISC_DATE d, ISC_TIME t) {
    QDate date = QDate::fromJulianDay(qint64(d) + kFbEpochJulian);
    QTime time = QTime::fromMSecsSinceStartOfDay(int(t / 10));
    return QDateTime(date, time);
}

void toFbTimestamp(const QDateTime& dt, ISC_TIMESTAMP* out) {
    out->timestamp_date = ISC_DATE(dt.date().toJulianDay() - kFbEpochJulian);
    out->timestamp_time = ISC_TIME(qint64(dt.time().msecsSinceStartOfDay()) * 10);
}

// The engine cannot pad, trim or change the case of SJIS_0208 text holding codes outside
// JIS X 0208 (NEC row 13 and the NEC-selected IBM extensions): a CHAR column holding one
// could be written but never read again. Such text is refused for CHAR parameters.
void refuseOutsideJis0208(const QByteArray& cp932) {
    for (qsizetype i = 0; i < cp932.size(); ++i) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        if (!nb::text::isCp932LeadByte(b)) continue;
        if (b == 0x87 || b >= 0xED) {
            const QString ch = nb::text::fromCp932(cp932.mid(i, 2));
            throw DbError(QStringLiteral("文字「%1」は固定長の項目に保存できません。").arg(ch));
        }
        ++i;
    }
}

// A local file path (embedded engine) rather than "host:path" or "host/port:path".
bool isLocalPath(const QString& database) {
    return database.startsWith(QLatin1Char('/')) || database.startsWith(QLatin1Char('.')) ||
           !database.contains(QLatin1Char(':'));
}

qint64 pow10i(int n) {
    qint64 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------

DbError::DbError(const QString& message, int sqlCode, std::intptr_t gdsCode)
    : std::runtime_error(message.toStdString()), message_(message), what_(message.toStdString()),
      sqlCode_(sqlCode), gdsCode_(gdsCode), engineText_(message) {}

void DbError::markConnectionLost(bool atCommit) {
    if (lost_) return;
    lost_ = true;
    atCommit_ = atCommit;
    const bool away = serverAway();
    if (away) KeepForSupport(engineText_);
    message_ = ConnectionLostText(away ? QString() : message_, atCommit, noAnswer_);
    what_ = message_.toStdString();
    told_ = true;
}

void DbError::markServerAway() {
    if (told_ || !serverAway()) return;
    KeepForSupport(engineText_);
    message_ = ServerAwayText(noAnswer_);
    what_ = message_.toStdString();
    told_ = true;
}

namespace {

bool ownDirectory(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Creates `path` owner-only when it is missing; true when it is then a folder of this user
// (never a symbolic link, never another user's).
bool makeOwnFolder(const QByteArray& path, QString* why) {
    if (::mkdir(path.constData(), 0700) == 0) {
        // Just created here: bring it to owner-only whatever the umask did.
        ::chmod(path.constData(), 0700);
        return true;
    }
    if (errno != EEXIST) {
        if (why) *why = QStringLiteral("%1 を作成できません: %2").arg(QString::fromLocal8Bit(path),
                                                              QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!ownDirectory(path)) {
        if (why) *why = QStringLiteral("%1 はシンボリックリンクか、他のユーザーのものです。").arg(QString::fromLocal8Bit(path));
        return false;
    }
    return true;
}

} // namespace

QString lockFolderPath() {
    const char* env = std::getenv("FIREBIRD_LOCK");
    if (env && *env) return QString::fromLocal8Bit(env);
    // The user's runtime folder when it is a real one of this user; else the user's cache.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && ownDirectory(QByteArray(runtime)))
        return QString::fromLocal8Bit(runtime) + QLatin1Char('/') + QLatin1String(kLockFolderName);
    QString cache = QString::fromLocal8Bit(std::getenv("XDG_CACHE_HOME"));
    if (!cache.startsWith(QLatin1Char('/'))) {
        const QString home = QString::fromLocal8Bit(std::getenv("HOME"));
        cache = home.startsWith(QLatin1Char('/')) ? home + QStringLiteral("/.cache") : QString();
    }
    if (cache.isEmpty()) return {};
    return cache + QStringLiteral("/nobelsa/") + QLatin1String(kLockFolderName);
}

void ensureLockFolder() {
    const char* env = std::getenv("FIREBIRD_LOCK");
    if (env && *env) return;
    // One folder for every process of this user: the main program, the schema upgrader and
    // the backup library share the engine's lock files (the programs it starts inherit it).
    const QString folder = lockFolderPath();
    if (folder.isEmpty())
        throw DbError(QStringLiteral("データベースのロック用フォルダを決められません（HOME が設定されていません）。"));
    QString why;
    const QByteArray path = QFile::encodeName(folder);
    if (folder.contains(QStringLiteral("/nobelsa/"))) {
        // The cache folder and our folder in it are made when missing.
        const QByteArray parent = QFile::encodeName(QFileInfo(QFileInfo(folder).absolutePath()).absolutePath());
        ::mkdir(parent.constData(), 0700);
        if (!makeOwnFolder(QFile::encodeName(QFileInfo(folder).absolutePath()), &why))
            throw DbError(QStringLiteral("データベースのロック用フォルダを使えません: ") + why);
    }
    if (!makeOwnFolder(path, &why))
        throw DbError(QStringLiteral("データベースのロック用フォルダを使えません: ") + why);
    ::setenv("FIREBIRD_LOCK", path.constData(), 1);
}

// ---------------------------------------------------------------------------------------

struct CachedStatement;

namespace {

// Ends a call on a server connection that has waited longer than its limit for the server.
// A thread of its own sleeps until the deadline of the call in progress and, when that call
// is still running then, closes the client's side of the connection (the client library's
// cancel with fb_cancel_abort); the call then fails at once as a broken connection. The
// thread wakes only when a call starts while it sleeps without a deadline; a call ending
// costs one lock.
//
// Everything both threads touch is guarded by one mutex, and the cancel runs under it: it
// happens only between begin() and end() of a call, and never after the connection gave the
// attachment up. The watchdog holds a reference of its own on the attachment, so that a
// detach (which frees the client's object) running while the deadline passes never leaves
// it a freed object.
class CallWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    CallWatchdog() : thread_([this] { run(); }) {}
    ~CallWatchdog() {
        {
            std::lock_guard<std::mutex> lk(m_);
            stop_ = true;
        }
        cv_.notify_one();
        thread_.join();
        if (att_) att_->release();
    }
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

    // The attachment the calls run on (nullptr: none, after a detach or when given up).
    void watch(IAttachment* att) {
        std::lock_guard<std::mutex> lk(m_);
        if (att) att->addRef();
        if (att_) att_->release();
        att_ = att;
        inCall_ = false;
        fired_ = false;
    }
    // A call starts; it may wait `limit` for the server.
    void begin(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lk(m_);
        inCall_ = true;
        deadline_ = Clock::now() + limit;
        const bool wake = sleeping_ && deadline_ < wakeAt_;
        lk.unlock();
        if (wake) cv_.notify_one();
    }
    // The call has ended; true when the watchdog ended the connection under it.
    bool end() {
        std::lock_guard<std::mutex> lk(m_);
        inCall_ = false;
        return fired_;
    }
    // The watchdog has ended the watched attachment's connection.
    bool fired() const {
        std::lock_guard<std::mutex> lk(m_);
        return fired_;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lk(m_);
        while (!stop_) {
            if (!inCall_ || fired_ || !att_) {
                sleepUntil(lk, Clock::time_point::max());
                continue;
            }
            if (Clock::now() < deadline_) {
                // A later call moves the deadline on; the wake-up then sleeps again.
                sleepUntil(lk, deadline_);
                continue;
            }
            Status st;
            att_->cancelOperation(&st, fb_cancel_abort);
            fired_ = true;
        }
    }
    void sleepUntil(std::unique_lock<std::mutex>& lk, Clock::time_point t) {
        sleeping_ = true;
        wakeAt_ = t;
        if (t == Clock::time_point::max()) cv_.wait(lk);
        else cv_.wait_until(lk, t);
        sleeping_ = false;
    }

    mutable std::mutex m_;
    std::condition_variable cv_;
    IAttachment* att_ = nullptr;
    bool inCall_ = false;
    bool fired_ = false;
    bool stop_ = false;
    bool sleeping_ = false;
    Clock::time_point deadline_{};
    Clock::time_point wakeAt_{};
    std::thread thread_;  // last: it starts once everything above is set
};

} // namespace

namespace {
std::mutex& attachCheckMutex() {
    static std::mutex m;
    return m;
}
Connection::AttachCheck& attachCheck() {
    static Connection::AttachCheck check;
    return check;
}
Connection::DatabaseCheck& beforeAttachCheck() {
    static Connection::DatabaseCheck check;
    return check;
}
thread_local int t_unchecked = 0;
} // namespace

void Connection::setAttachCheck(AttachCheck check) {
    std::lock_guard<std::mutex> lk(attachCheckMutex());
    attachCheck() = std::move(check);
}
void Connection::setBeforeAttachCheck(DatabaseCheck check) {
    std::lock_guard<std::mutex> lk(attachCheckMutex());
    beforeAttachCheck() = std::move(check);
}
Connection::Unchecked::Unchecked() { ++t_unchecked; }
Connection::Unchecked::~Unchecked() { --t_unchecked; }

struct Connection::Impl {
    Connection* self = nullptr;
    // The attach check runs (its own statements do not check again).
    bool checking = false;
    QString database;
    QString user;
    QString password;
    IProvider* provider = nullptr;
    IAttachment* att = nullptr;
    std::unique_ptr<Transaction> defaultTr;
    std::vector<Transaction::Impl*> transactions;
    std::vector<Query::Impl*> queries;
    int lockTimeout = 0;
    // A call on the open attachment reported a broken connection.
    bool lost = false;
    // Seconds a call over a server connection may wait (0: no limit), and the watchdog that
    // ends one waiting longer (made with the first server attachment that has a limit).
    int queryTimeout = 0;
    std::unique_ptr<CallWatchdog> watchdog;
    // Nesting depth of the calls being timed (only the outermost one is).
    int callDepth = 0;
    // Whether calls on the open attachment are timed.
    bool watched() const { return watchdog && att && queryTimeout > 0; }
    // Whether the watchdog ended the open attachment's connection.
    bool noAnswer() const { return watchdog && att && watchdog->fired(); }
    // The attachment goes (detached or given up): the watchdog lets go of it too.
    void unwatch() {
        if (watchdog) watchdog->watch(nullptr);
    }

    // Statements prepared on this attachment that no query uses now, the most recently
    // returned first: a query given the same text takes one instead of preparing again.
    std::vector<std::unique_ptr<CachedStatement>> cache;
    // Counts the changes of metadata on this attachment (a DDL statement run, a transaction
    // that ran one ended): a statement prepared before the last one never enters the cache.
    std::uint64_t ddlEpoch = 0;
    // Live KeepPrepared scopes: queries made meanwhile keep their statements.
    int keepScopes = 0;
    // The parsed texts of the statements queries keep prepared: a statement run for every
    // recipient of a month is given its text again each time, and parsing it (and making its
    // engine bytes) would cost more than its run. Bounded: emptied when it grows past the
    // limit. Text only, so it holds across DDL and reconnects.
    struct SqlText {
        ParsedSql parsed;
        QByteArray sqlBytes;
        QHash<QString, int> paramIndex;
    };
    QHash<QString, std::shared_ptr<const SqlText>> sqlTexts;

    void ensureOpen();
    void releaseStatements();
    // Frees the cached statements (over a lost connection only their handles are released).
    void dropStatementCache();
    // Before a DDL statement runs in `t`: the cache is freed (a prepared statement holds the
    // objects it names in use) and stays unused until `t` ends.
    void beforeDdl(Transaction::Impl& t);
    // After a transaction ends: when it ran DDL, what was prepared meanwhile is not cached.
    void afterTransaction(Transaction::Impl& t);
    bool ddlPending() const;
    // Runs a call of the connection's objects; a broken connection it reports marks the
    // connection lost and the failure as the loss of the connection.
    // `atCommit`: the call commits, so that the server may have committed before the
    // connection broke.
    // The call is timed (see ServerCall); one the watchdog ended is lost, and says that the
    // server did not answer.
    template <class F>
    auto guarded(F&& call, bool atCommit = false) -> decltype(call());
};

// A call on a server connection that has a query timeout: while one lives, the watchdog may
// end the connection when the server does not answer in time. Nested scopes time the
// outermost call only. The connection of a call the watchdog ended counts as lost from the
// call's end, also when the call itself came back without an error.
class ServerCall {
public:
    explicit ServerCall(Connection::Impl* c) {
        if (!c || !c->watched()) return;
        if (c->callDepth++ == 0) c->watchdog->begin(std::chrono::seconds(c->queryTimeout));
        c_ = c;
    }
    ~ServerCall() {
        if (!c_ || --c_->callDepth > 0) return;
        if (c_->watchdog->end() && c_->att) c_->lost = true;
    }
    ServerCall(const ServerCall&) = delete;
    ServerCall& operator=(const ServerCall&) = delete;
private:
    Connection::Impl* c_ = nullptr;
};

template <class F>
auto Connection::Impl::guarded(F&& call, bool atCommit) -> decltype(call()) {
    ServerCall timed(this);
    try {
        return call();
    } catch (DbError& e) {
        const bool unanswered = noAnswer();
        if (att && (unanswered || e.networkFailure() || (lost && e.gdsCode() != 0))) {
            lost = true;
            dropStatementCache();
            if (unanswered) e.setNoAnswer(queryTimeout);
            e.markConnectionLost(atCommit);
        }
        throw;
    }
}

struct Transaction::Impl {
    Connection* conn = nullptr;
    ITransaction* tra = nullptr;
    std::function<void()> writeGuard;
    bool readOnlyCommitted = false;
    // A statement that writes ran since the start: a commit that breaks off may have saved it.
    bool wrote = false;
    // A DDL statement ran since the start.
    bool ddl = false;
    void endCursors();
    // Starts the handle on the open attachment with this transaction's parameters.
    void startHandle();
    // Commits the open handle, its cursors closed first; throws what the engine reports.
    void commitHandle();
};

struct Query::Impl {
    Connection* conn = nullptr;
    Transaction* explicitTr = nullptr;
    QString sql;
    ParsedSql parsed;
    QByteArray sqlBytes;
    std::vector<std::unique_ptr<Param>> params;
    QHash<QString, int> paramIndex;

    IStatement* stmt = nullptr;
    // The connection's DDL count when the statement was prepared.
    std::uint64_t preparedEpoch = 0;
    unsigned stmtType = 0;
    bool hasCursor = false;
    IMessageMetadata* declIn = nullptr;   // what the statement describes
    IMessageMetadata* inMeta = nullptr;   // what is sent (types follow the bound values)
    std::vector<int> inSignature;
    std::vector<unsigned char> inBuf;
    struct Item {
        unsigned type = 0, offset = 0, nullOffset = 0, length = 0, charset = 0;
        int scale = 0, subType = 0;
    };
    std::vector<Item> inItems;
    std::vector<Item> declInItems;
    IMessageMetadata* outMeta = nullptr;
    std::vector<Item> outItems;
    std::vector<unsigned char> outBuf;

    IResultSet* rs = nullptr;
    Transaction* cursorTr = nullptr;
    bool open = false;
    bool eof = true;
    std::vector<Field> fields;
    QHash<QString, int> fieldIndex;
    std::int64_t rows = -1;
    // The last execute() changed rows the engine has not been asked to count yet.
    bool rowsPending = false;

    Transaction& transaction() {
        return explicitTr ? *explicitTr : conn->defaultTransaction();
    }
    // Ends the prepared statement: with `reuse`, a statement in good order goes back to the
    // connection's cache, otherwise (and when the cache may not keep it) it is freed.
    void unprepare(bool reuse = true);
    // Takes a statement of the same text from the connection's cache; false when none.
    bool takeCached();
    // The statement came from the cache and has not been prepared afresh since.
    bool fromCache = false;
    // The query takes its statements from the connection's cache and gives them back.
    bool keepPrepared = false;
    // Runs `run` (a run of the statement, up to its first row); when a statement from the
    // cache fails in it, the statement may predate another connection's change of the
    // tables it names (a column widened, say), so it is prepared afresh and run once more,
    // and that outcome stands. A failed statement leaves nothing behind in the engine, and
    // no row had been handed out. A lost connection and a lock conflict are not run again.
    template <class F>
    void rerunStale(F&& run);
    void closeCursor();
    void prepare();
    void bindInput();
    void readRow();
    // Before a run: the old cursor closed, the statement prepared, its transaction started
    // and the parameters bound. Returns the transaction it runs in.
    Transaction& startRun();
    // Opens a cursor of the prepared statement in the transaction; throws on failure.
    IResultSet* openCursor(Transaction& tr);
    // Asks the engine how many rows the last execute() changed, when nobody asked yet.
    void settleRows();
};

// A prepared statement with what its prepare described, kept while no query uses it.
struct CachedStatement {
    QByteArray sqlBytes;
    IStatement* stmt = nullptr;
    unsigned stmtType = 0;
    bool hasCursor = false;
    IMessageMetadata* declIn = nullptr;
    IMessageMetadata* inMeta = nullptr;
    std::vector<int> inSignature;
    std::vector<unsigned char> inBuf;
    std::vector<Query::Impl::Item> inItems;
    std::vector<Query::Impl::Item> declInItems;
    IMessageMetadata* outMeta = nullptr;
    std::vector<Query::Impl::Item> outItems;
    std::vector<unsigned char> outBuf;
    std::vector<Field> fields;
    QHash<QString, int> fieldIndex;

    // Frees the statement on the server; `release` only drops the handles (lost connection).
    void end(bool release) {
        for (IMessageMetadata** m : {&inMeta, &declIn, &outMeta})
            if (*m) { (*m)->release(); *m = nullptr; }
        if (!stmt) return;
        if (release) {
            stmt->release();
            stmt = nullptr;
        } else {
            endHandle(stmt, &IStatement::free<CheckStatusWrapper>);
        }
    }
};

template <class F>
void Query::Impl::rerunStale(F&& run) {
    try {
        run();
    } catch (const DbError& e) {
        if (!fromCache || !conn || conn->impl()->lost || e.networkFailure()) throw;
        switch (e.gdsCode()) {
        case isc_lock_conflict: case isc_deadlock: case isc_update_conflict: case isc_lock_timeout:
            throw;
        default:
            break;
        }
        // The other statements kept may be as old: all of them go.
        unprepare(false);
        conn->impl()->dropStatementCache();
        run();
    }
}

namespace {
// How many unused prepared statements a connection keeps.
constexpr std::size_t kStatementCacheSize = 48;
constexpr qsizetype kSqlTextCacheSize = 256;
std::atomic<std::uint64_t> preparedCount{0};
} // namespace

// ---------------------------------------------------------------------------------------

namespace {

std::vector<Query::Impl::Item> describe(IMessageMetadata* meta, Status& st) {
    std::vector<Query::Impl::Item> items;
    const unsigned n = meta->getCount(&st);
    st.check();
    items.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        auto& it = items[i];
        it.type = meta->getType(&st, i) & ~1u;
        it.offset = meta->getOffset(&st, i);
        it.nullOffset = meta->getNullOffset(&st, i);
        it.length = meta->getLength(&st, i);
        it.charset = meta->getCharSet(&st, i);
        it.scale = meta->getScale(&st, i);
        it.subType = meta->getSubType(&st, i);
        st.check();
    }
    return items;
}

// Kinds of bound values; a change of kinds rebuilds the message layout.
enum Kind : int { KNull = 0, KInt = 1, KDouble = 2, KText = 3, KDateTime = 4 };

int kindOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return KNull;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Bool: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return KInt;
    case QMetaType::Double: case QMetaType::Float:
        return KDouble;
    case QMetaType::QDate: case QMetaType::QDateTime:
        return KDateTime;
    default:
        return KText;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------

Connection::Connection() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->defaultTr = std::make_unique<Transaction>(*this);
}

Connection::~Connection() {
    try {
        close();
    } catch (...) {
        // A failed commit at the end: the engine rolls back on detach.
        if (impl_->att) {
            ServerCall timed(impl_.get());
            impl_->releaseStatements();
            for (auto* t : impl_->transactions)
                endHandle(t->tra, &ITransaction::rollback<CheckStatusWrapper>);
            endHandle(impl_->att, &IAttachment::detach<CheckStatusWrapper>);
        }
        impl_->unwatch();
    }
    for (auto* q : impl_->queries) q->conn = nullptr;
    impl_->defaultTr.reset();
    for (auto* t : impl_->transactions) t->conn = nullptr;
    if (impl_->provider) impl_->provider->release();
}

void Connection::create(const QString& database, const QString& user, const QString& password,
                        int pageSize) {
    Status st;
    IXpbBuilder* dpb = loginDpb(st, user, password);
    dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
    dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    dpb->insertString(&st, isc_dpb_set_db_charset, "SJIS_0208");
    dpb->insertString(&st, isc_dpb_lc_ctype, "SJIS_0208");
    if (st.failed()) { dpb->dispose(); st.check(); }
    IProvider* prov = master()->getDispatcher();
    const QByteArray path = database.toUtf8();
    IAttachment* att = prov->createDatabase(&st, path.constData(), dpb->getBufferLength(&st),
                                            dpb->getBuffer(&st));
    dpb->dispose();
    if (st.failed()) {
        prov->release();
        st.check(QStringLiteral("データベース %1 を作成できません。").arg(database));
    }
    endHandle(att, &IAttachment::detach<CheckStatusWrapper>);
    prov->release();
}

void Connection::open(const QString& database, const QString& user, const QString& password) {
    close();
    impl_->database = database;
    impl_->user = user;
    impl_->password = password;
    impl_->ensureOpen();
}

void Connection::Impl::ensureOpen() {
    if (att) return;
    if (database.isEmpty()) throw DbError(QStringLiteral("データベースが指定されていません。"));
    if (!isLocalPath(database) && t_unchecked == 0 && !checking) {
        DatabaseCheck before;
        {
            std::lock_guard<std::mutex> lk(attachCheckMutex());
            before = beforeAttachCheck();
        }
        if (before)
            before(database);
    }
    Status st;
    if (!provider) provider = master()->getDispatcher();
    IXpbBuilder* dpb = loginDpb(st, user, password);
    dpb->insertString(&st, isc_dpb_lc_ctype, "SJIS_0208");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
    // A server that does not answer: the client library gives the attach up after as long
    // as a call may wait.
    const bool timed = queryTimeout > 0 && !isLocalPath(database);
    if (timed) dpb->insertInt(&st, isc_dpb_connect_timeout, queryTimeout);
    if (st.failed()) { dpb->dispose(); st.check(); }
    const QByteArray path = database.toUtf8();
    const auto started = std::chrono::steady_clock::now();
    IAttachment* a = provider->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st),
                                              dpb->getBuffer(&st));
    dpb->dispose();
    if (st.failed()) {
        QString context = QStringLiteral("データベース %1 に接続できません。").arg(database);
        const ISC_STATUS* v = st.w.getErrors();
        if (isLocalPath(database) && v[0] == isc_arg_gds && v[1] == isc_network_error)
            context += QStringLiteral("\n(組み込みの Firebird エンジンが見つかりません。)");
        try {
            st.check(context);
        } catch (DbError& e) {
            // No server went away under an embedded database (its engine is missing).
            if (isLocalPath(database)) e.setNetworkFailure(false);
            // The client library says "connection rejected" when it gave up waiting.
            if (timed && std::chrono::steady_clock::now() - started >=
                             std::chrono::seconds(queryTimeout) - std::chrono::milliseconds(200))
                e.setNoAnswer(queryTimeout);
            throw;
        }
    }
    att = a;
    if (timed) {
        if (!watchdog) watchdog = std::make_unique<CallWatchdog>();
        watchdog->watch(att);
    }
    if (!isLocalPath(database) && t_unchecked == 0 && !checking) {
        AttachCheck check;
        {
            std::lock_guard<std::mutex> lk(attachCheckMutex());
            check = attachCheck();
        }
        if (check) {
            checking = true;
            try {
                check(*self);
            } catch (...) {
                checking = false;
                // Nothing of the program ran on it: the attachment goes at once.
                try {
                    self->close();
                } catch (...) {
                    self->abandon();
                }
                throw;
            }
            checking = false;
        }
    }
}

void Connection::Impl::releaseStatements() {
    for (auto* q : queries) {
        q->settleRows();
        q->unprepare(false);
    }
    dropStatementCache();
}

void Connection::Impl::dropStatementCache() {
    if (cache.empty()) return;
    ServerCall timed(this);
    const bool release = lost || !att;
    for (auto& c : cache) c->end(release);
    cache.clear();
}

bool Connection::Impl::ddlPending() const {
    for (const auto* t : transactions)
        if (t->tra && t->ddl) return true;
    return false;
}

void Connection::Impl::beforeDdl(Transaction::Impl& t) {
    t.ddl = true;
    ++ddlEpoch;
    dropStatementCache();
}

void Connection::Impl::afterTransaction(Transaction::Impl& t) {
    if (!t.ddl) return;
    t.ddl = false;
    ++ddlEpoch;
    dropStatementCache();
}

void Connection::close() {
    if (!impl_->att) return;
    if (impl_->lost) {
        abandon();
        return;
    }
    bool wrote = false;
    for (auto* t : impl_->transactions) wrote = wrote || (t->tra && t->wrote);
    impl_->guarded([&] {
        // Active transactions end with their default action, commit; the default one first.
        impl_->defaultTr->commit();
        for (auto* t : std::vector<Transaction::Impl*>(impl_->transactions))
            if (t->tra) t->commitHandle();
    }, wrote);
    {
        ServerCall timed(impl_.get());
        impl_->releaseStatements();
        endHandle(impl_->att, &IAttachment::detach<CheckStatusWrapper>);
    }
    impl_->unwatch();
}

void Connection::abandon() {
    impl_->lost = false;
    if (!impl_->att) return;
    // Nothing is committed or rolled back: every handle is released (the client library's
    // own attempt to end one over the broken connection fails at once and is dropped).
    for (auto* q : impl_->queries) {
        if (q->rowsPending) q->rows = -1;
        q->rowsPending = false;
        if (q->rs) q->rs->release();
        q->rs = nullptr;
        if (q->stmt) q->stmt->release();
        q->stmt = nullptr;
        q->unprepare(false);
    }
    for (auto& c : impl_->cache) c->end(true);
    impl_->cache.clear();
    for (auto* t : impl_->transactions) {
        if (t->tra) t->tra->release();
        t->tra = nullptr;
        t->ddl = false;
    }
    ++impl_->ddlEpoch;
    impl_->att->release();
    impl_->att = nullptr;
    impl_->unwatch();
}

bool Connection::connectionLost() const { return impl_->att != nullptr && impl_->lost; }

bool Connection::isOpen() const { return impl_->att != nullptr; }
const QString& Connection::databaseName() const { return impl_->database; }
bool Connection::isRemote() const { return !isLocalPath(impl_->database); }
Transaction& Connection::defaultTransaction() { return *impl_->defaultTr; }

void recomputeIndexStatistics(Connection& conn, const QStringList& tables) {
    if (tables.isEmpty()) return;
    Transaction tr(conn);
    tr.start();
    QStringList names;
    {
        Query q(conn, &tr);
        q.setSql(QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = :T "
                                "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 ORDER BY RDB$INDEX_NAME"));
        for (const QString& t : tables) {
            q.paramByName(QStringLiteral("T")).setString(t);
            for (q.open(); !q.eof(); q.next()) names << q.field(0).asString().trimmed();
            q.close();
        }
    }
    // The names come from the system table; one that is not a plain name (it would need
    // quoting, which dialect 1 does not give) is passed over rather than spliced in.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    for (const QString& n : names)
        if (plain.match(n).hasMatch()) conn.executeImmediate(QStringLiteral("SET STATISTICS INDEX ") + n, &tr);
    tr.commit();
}

void Connection::executeImmediate(const QString& sql, Transaction* tr) {
    Transaction& t = tr ? *tr : defaultTransaction();
    t.checkWrite();
    if (!t.active()) t.start();
    if (!impl_->att) throw DbError(QStringLiteral("データベース接続がありません。"));
    QByteArray bytes;
    try {
        bytes = nb::text::toCp932ForDb(sql);
    } catch (const nb::text::CodecError& e) {
        throw DbError(e.userMessage());
    }
    t.impl()->wrote = true;
    impl_->beforeDdl(*t.impl());
    impl_->guarded([&] {
        Status st;
        impl_->att->execute(&st, t.impl()->tra, bytes.size(), bytes.constData(), 1, nullptr,
                            nullptr, nullptr, nullptr);
        st.check();
    });
}

QStringList Connection::tableNames() {
    // A transaction of its own, as the platform's metadata calls had: the default one is
    // neither started nor ended here.
    Transaction tr(*this);
    Query q(*this, &tr);
    q.setSql(QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
        "ORDER BY RDB$RELATION_NAME"));
    QStringList out;
    for (q.open(); !q.eof(); q.next()) out << q.field(0).asString().trimmed().toUpper();
    q.close();
    tr.commit();
    return out;
}

QStringList Connection::columnNames(const QString& table) {
    // A transaction of its own, as the platform's metadata calls had: the default one is
    // neither started nor ended here.
    Transaction tr(*this);
    Query q(*this, &tr);
    q.setSql(QStringLiteral(
        "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
        "ORDER BY RDB$FIELD_POSITION"));
    q.paramByName(QStringLiteral("T")).setString(table.trimmed().toUpper());
    QStringList out;
    for (q.open(); !q.eof(); q.next()) out << q.field(0).asString().trimmed().toUpper();
    q.close();
    tr.commit();
    return out;
}

// ---------------------------------------------------------------------------------------

Transaction::Transaction(Connection& conn) : impl_(std::make_unique<Impl>()) {
    impl_->conn = &conn;
    conn.impl()->transactions.push_back(impl_.get());
}

Transaction::~Transaction() {
    try {
        rollback();
    } catch (...) {
        if (impl_->tra) impl_->tra->release();
        impl_->tra = nullptr;
    }
    if (impl_->conn) {
        impl_->conn->impl()->afterTransaction(*impl_);
        auto& v = impl_->conn->impl()->transactions;
        v.erase(std::remove(v.begin(), v.end(), impl_.get()), v.end());
    }
}

void Transaction::Impl::endCursors() {
    if (!conn) return;
    for (auto* q : conn->impl()->queries)
        if (q->rs && q->cursorTr && q->cursorTr->impl() == this) q->closeCursor();
}

void Transaction::start() {
    if (impl_->tra) return;
    if (!impl_->conn) throw DbError(QStringLiteral("データベース接続がありません。"));
    Connection::Impl& c = *impl_->conn->impl();
    c.ensureOpen();
    c.guarded([&] { impl_->startHandle(); });
}

void Transaction::Impl::startHandle() {
    Status st;
    // The client's default parameters (concurrency, wait, read-write), or read only and
    // read committed with record versions.
    static const unsigned char readCommitted[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                                  isc_tpb_rec_version, isc_tpb_wait};
    // A lock timeout: the default parameters spelled out, with the wait bounded.
    const int timeout = conn->impl()->lockTimeout;
    const unsigned char waitBounded[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait,
                                         isc_tpb_lock_timeout, 4,
                                         static_cast<unsigned char>(timeout & 0xFF),
                                         static_cast<unsigned char>((timeout >> 8) & 0xFF),
                                         static_cast<unsigned char>((timeout >> 16) & 0xFF),
                                         static_cast<unsigned char>((timeout >> 24) & 0xFF)};
    IAttachment* att = conn->impl()->att;
    ITransaction* t = readOnlyCommitted ? att->startTransaction(&st, sizeof readCommitted, readCommitted)
        : timeout > 0                   ? att->startTransaction(&st, sizeof waitBounded, waitBounded)
                                        : att->startTransaction(&st, 0, nullptr);
    st.check();
    tra = t;
    wrote = false;
}

void Transaction::Impl::commitHandle() {
    endCursors();
    Status st;
    tra->commit(&st);
    if (st.failed()) {
        // A commit that fails leaves the transaction open with all its writes; they are
        // dropped here, so that nothing of the failed action is committed later by whatever
        // comes next. The commit's own error is what the caller hears.
        Status ignored;
        endHandle(tra, &ITransaction::rollback<CheckStatusWrapper>, ignored);
        if (conn) conn->impl()->afterTransaction(*this);
        st.check();
    }
    tra = nullptr;
    if (conn) conn->impl()->afterTransaction(*this);
}

void Transaction::commit() {
    if (!impl_->tra) return;
    if (impl_->conn) impl_->conn->impl()->guarded([&] { impl_->commitHandle(); }, impl_->wrote);
    else impl_->commitHandle();
}

void Transaction::rollback() {
    if (!impl_->tra) return;
    ServerCall timed(impl_->conn ? impl_->conn->impl() : nullptr);
    impl_->endCursors();
    // A failed rollback still releases the handle: the engine drops what the transaction
    // did when its handle goes away.
    Status st;
    endHandle(impl_->tra, &ITransaction::rollback<CheckStatusWrapper>, st);
    if (impl_->conn) impl_->conn->impl()->afterTransaction(*impl_);
    if (impl_->conn) impl_->conn->impl()->guarded([&] { st.check(); });
    else st.check();
}

bool Transaction::active() const { return impl_->tra != nullptr; }

void Connection::setLockTimeout(int seconds) { impl_->lockTimeout = seconds > 0 ? seconds : 0; }
int Connection::lockTimeout() const { return impl_->lockTimeout; }
void Connection::setQueryTimeout(int seconds) { impl_->queryTimeout = seconds > 0 ? seconds : 0; }
int Connection::queryTimeout() const { return impl_->queryTimeout; }

void Transaction::setReadOnlyCommitted(bool on) { impl_->readOnlyCommitted = on; }
Connection& Transaction::connection() const { return *impl_->conn; }

// ---------------------------------------------------------------------------------------

void Param::setNull() { value_ = QVariant(); }
void Param::setInteger(int v) { value_ = QVariant(qlonglong(v)); }
void Param::setInt64(std::int64_t v) { value_ = QVariant(qlonglong(v)); }
void Param::setDouble(double v) { value_ = QVariant(v); }
void Param::setString(const QString& v) { value_ = QVariant(v.isNull() ? QString(QLatin1String("")) : v); }
void Param::setDate(const QDate& v) { value_ = v.isValid() ? QVariant(v) : QVariant(); }
void Param::setDateTime(const QDateTime& v) { value_ = v.isValid() ? QVariant(v) : QVariant(); }
void Param::setValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) { value_ = QVariant(); return; }
    switch (kindOf(v)) {
    case KInt: value_ = QVariant(v.toLongLong()); break;
    case KDouble: value_ = QVariant(v.toDouble()); break;
    case KDateTime: value_ = v; break;
    default: value_ = QVariant(v.toString()); break;
    }
}

void Transaction::setWriteGuard(std::function<void()> guard) { impl_->writeGuard = std::move(guard); }

void Transaction::checkWrite() const {
    if (impl_->writeGuard) impl_->writeGuard();
}

void Transaction::markWrite() {
    checkWrite();
    if (impl_->tra) impl_->wrote = true;
}

// ---------------------------------------------------------------------------------------

namespace {

QString textOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy/MM/dd"));
        return dt.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    }
    default: return v.toString();
    }
}

bool parseInt(const QString& s, qint64& out) {
    bool ok = false;
    out = s.trimmed().toLongLong(&ok);
    return ok;
}

bool parseDouble(const QString& s, double& out) {
    bool ok = false;
    out = s.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

[[noreturn]] void notNumber(const QString& s, const QString& what) {
    throw DbError(QStringLiteral("'%1' は%2として正しくありません。").arg(s, what));
}

} // namespace

int Field::asInteger() const {
    const std::int64_t v = asInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("%1 の値 %2 は整数の範囲を超えています。").arg(name_).arg(v));
    return int(v);
}

std::int64_t Field::asInt64() const {
    if (value_.isNull()) return 0;
    switch (kindOf(value_)) {
    case KInt: return value_.toLongLong();
    case KDouble: return roundHalfEven(value_.toDouble());
    case KDateTime:
        throw DbError(QStringLiteral("%1 は日付の項目で、整数として読めません。").arg(name_));
    default: {
        const QString s = value_.toString();
        qint64 i;
        if (parseInt(s, i)) return i;
        double d;
        if (parseDouble(s, d)) return roundHalfEven(d);
        notNumber(s, QStringLiteral("整数値"));
    }
    }
}

double Field::asDouble() const {
    if (value_.isNull()) return 0.0;
    switch (kindOf(value_)) {
    case KInt: return double(value_.toLongLong());
    case KDouble: return value_.toDouble();
    case KDateTime:
        throw DbError(QStringLiteral("%1 は日付の項目で、数値として読めません。").arg(name_));
    default: {
        const QString s = value_.toString();
        double d;
        if (parseDouble(s, d)) return d;
        notNumber(s, QStringLiteral("数値"));
    }
    }
}

QString Field::asString() const {
    if (value_.isNull()) return QString(QLatin1String(""));
    return textOf(value_);
}

QDate Field::asDate() const {
    if (value_.isNull()) return {};
    if (value_.typeId() == QMetaType::QDateTime) return value_.toDateTime().date();
    if (value_.typeId() == QMetaType::QDate) return value_.toDate();
    if (kindOf(value_) == KText) {
        const QString s = value_.toString().trimmed();
        for (const char* f : {"yyyy/M/d", "yyyy-M-d", "yyyy.M.d"}) {
            QDate d = QDate::fromString(s.section(QLatin1Char(' '), 0, 0), QLatin1String(f));
            if (d.isValid()) return d;
        }
    }
    throw DbError(QStringLiteral("%1 の値 '%2' は日付として正しくありません。").arg(name_, asString()));
}

QDateTime Field::asDateTime() const {
    if (value_.isNull()) return {};
    if (value_.typeId() == QMetaType::QDateTime) return value_.toDateTime();
    if (value_.typeId() == QMetaType::QDate) return QDateTime(value_.toDate(), QTime(0, 0));
    if (kindOf(value_) == KText) {
        const QString s = value_.toString().trimmed();
        for (const char* f : {"yyyy/M/d H:m:s", "yyyy-M-d H:m:s", "yyyy-M-dTH:m:s"}) {
            QDateTime d = QDateTime::fromString(s, QLatin1String(f));
            if (d.isValid()) return d;
        }
        return QDateTime(asDate(), QTime(0, 0));
    }
    throw DbError(QStringLiteral("%1 の値 '%2' は日時として正しくありません。").arg(name_, asString()));
}

// ---------------------------------------------------------------------------------------

namespace {

// A query's call, with a broken connection marking its connection lost.
template <class F>
auto onConnection(Query::Impl& d, F&& call) -> decltype(call()) {
    if (d.conn) return d.conn->impl()->guarded(call);
    return call();
}

} // namespace

Query::Query(Connection& conn, Transaction* tr) : impl_(std::make_unique<Impl>()) {
    impl_->conn = &conn;
    impl_->explicitTr = tr;
    impl_->keepPrepared = conn.impl()->keepScopes > 0;
    conn.impl()->queries.push_back(impl_.get());
}

Query::~Query() {
    impl_->rowsPending = false;
    impl_->unprepare();
    if (impl_->conn) {
        auto& v = impl_->conn->impl()->queries;
        v.erase(std::remove(v.begin(), v.end(), impl_.get()), v.end());
    }
}

void Query::Impl::closeCursor() {
    if (rs) {
        ServerCall timed(conn ? conn->impl() : nullptr);
        endHandle(rs, &IResultSet::close<CheckStatusWrapper>);
    }
    cursorTr = nullptr;
    open = false;
    eof = true;
}

void Query::Impl::unprepare(bool reuse) {
    ServerCall timed(conn && (rs || stmt) ? conn->impl() : nullptr);
    Status st;
    endHandle(rs, &IResultSet::close<CheckStatusWrapper>, st);
    closeCursor();
    Connection::Impl* c = conn ? conn->impl() : nullptr;
    // Only a statement in good order on a sound attachment, prepared since the last change
    // of metadata, goes back to the cache.
    if (reuse && keepPrepared && stmt && c && c->att && !c->lost && !st.failed() && preparedEpoch == c->ddlEpoch &&
        !c->ddlPending()) {
        auto e = std::make_unique<CachedStatement>();
        e->sqlBytes = sqlBytes;
        e->stmt = std::exchange(stmt, nullptr);
        e->stmtType = stmtType;
        e->hasCursor = hasCursor;
        e->declIn = std::exchange(declIn, nullptr);
        e->inMeta = std::exchange(inMeta, nullptr);
        e->outMeta = std::exchange(outMeta, nullptr);
        e->inSignature = std::move(inSignature);
        e->inBuf = std::move(inBuf);
        e->inItems = std::move(inItems);
        e->declInItems = std::move(declInItems);
        e->outItems = std::move(outItems);
        e->outBuf = std::move(outBuf);
        e->fields = fields;
        e->fieldIndex = fieldIndex;
        c->cache.insert(c->cache.begin(), std::move(e));
        while (c->cache.size() > kStatementCacheSize) {
            c->cache.back()->end(false);
            c->cache.pop_back();
        }
    }
    if (inMeta) { inMeta->release(); inMeta = nullptr; }
    if (declIn) { declIn->release(); declIn = nullptr; }
    if (outMeta) { outMeta->release(); outMeta = nullptr; }
    endHandle(stmt, &IStatement::free<CheckStatusWrapper>);
    inSignature.clear();
    inItems.clear();
    declInItems.clear();
    outItems.clear();
}

bool Query::Impl::takeCached() {
    Connection::Impl& c = *conn->impl();
    for (auto it = c.cache.begin(); it != c.cache.end(); ++it) {
        CachedStatement& e = **it;
        if (e.sqlBytes != sqlBytes) continue;
        stmt = std::exchange(e.stmt, nullptr);
        preparedEpoch = c.ddlEpoch;
        stmtType = e.stmtType;
        hasCursor = e.hasCursor;
        declIn = std::exchange(e.declIn, nullptr);
        inMeta = std::exchange(e.inMeta, nullptr);
        outMeta = std::exchange(e.outMeta, nullptr);
        inSignature = std::move(e.inSignature);
        inBuf = std::move(e.inBuf);
        inItems = std::move(e.inItems);
        declInItems = std::move(e.declInItems);
        outItems = std::move(e.outItems);
        outBuf = std::move(e.outBuf);
        fields = std::move(e.fields);
        for (auto& f : fields) f.set(f.name(), QVariant());
        fieldIndex = std::move(e.fieldIndex);
        c.cache.erase(it);
        fromCache = true;
        return true;
    }
    return false;
}

void Query::setSql(const QString& sql) {
    impl_->rowsPending = false;
    impl_->unprepare();
    impl_->fields.clear();
    impl_->fieldIndex.clear();
    impl_->rows = -1;
    impl_->sql = sql;
    // Nothing of the text before stays behind when the new one cannot be used.
    impl_->parsed = {};
    impl_->sqlBytes.clear();
    impl_->params.clear();
    impl_->paramIndex.clear();
    Connection::Impl* c = impl_->conn ? impl_->conn->impl() : nullptr;
    const bool keep = c && impl_->keepPrepared;
    std::shared_ptr<const Connection::Impl::SqlText> text;
    if (keep) {
        const auto it = c->sqlTexts.constFind(sql);
        if (it != c->sqlTexts.cend()) text = it.value();
    }
    if (!text) {
        auto t = std::make_shared<Connection::Impl::SqlText>();
        t->parsed = parseNamedParams(sql);
        try {
            t->sqlBytes = nb::text::toCp932ForDb(t->parsed.sql);
        } catch (const nb::text::CodecError& e) {
            throw DbError(e.userMessage());
        }
        for (int i = 0; i < t->parsed.names.size(); ++i) t->paramIndex.insert(t->parsed.names[i], i);
        if (keep) {
            if (c->sqlTexts.size() >= kSqlTextCacheSize) c->sqlTexts.clear();
            c->sqlTexts.insert(sql, t);
        }
        text = std::move(t);
    }
    impl_->parsed = text->parsed;
    impl_->sqlBytes = text->sqlBytes;
    impl_->paramIndex = text->paramIndex;
    for (int i = 0; i < impl_->parsed.names.size(); ++i) impl_->params.push_back(std::make_unique<Param>());
}

const QString& Query::sql() const { return impl_->sql; }

void Query::setKeepPrepared(bool on) { impl_->keepPrepared = on; }

KeepPrepared::KeepPrepared(Connection& conn) : conn_(conn) { ++conn_.impl()->keepScopes; }
KeepPrepared::~KeepPrepared() { --conn_.impl()->keepScopes; }

namespace {
PlanObserver& planObserver() {
    static PlanObserver observer;
    return observer;
}
} // namespace

void setPlanObserver(PlanObserver observer) { planObserver() = std::move(observer); }

std::uint64_t statementsPrepared() { return preparedCount.load(); }

void Query::Impl::prepare() {
    if (stmt) return;
    if (!conn) throw DbError(QStringLiteral("データベース接続がありません。"));
    if (sql.trimmed().isEmpty()) throw DbError(QStringLiteral("SQL が空です。"));
    Transaction& tr = transaction();
    if (!tr.active()) tr.start();
    if (keepPrepared && !conn->impl()->ddlPending() && takeCached()) {
        if (planObserver()) {
            Status st;
            const char* text = stmt->getPlan(&st, false);
            if (st.failed()) {
                unprepare(false);
                st.check();
            }
            planObserver()(sql, text ? QString::fromLatin1(text).trimmed() : QString());
        }
        return;
    }
    Status st;
    IStatement* s = conn->impl()->att->prepare(&st, tr.impl()->tra, sqlBytes.size(),
                                               sqlBytes.constData(), 1,
                                               IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    ++preparedCount;
    fromCache = false;
    stmt = s;
    preparedEpoch = conn->impl()->ddlEpoch;
    try {
        stmtType = stmt->getType(&st);
        hasCursor = (stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;
        declIn = stmt->getInputMetadata(&st);
        st.check();
        outMeta = stmt->getOutputMetadata(&st);
        st.check();
        declInItems = describe(declIn, st);
        if (declInItems.size() != parsed.positions.size())
            throw DbError(QStringLiteral("パラメータの数が SQL と合いません。"));
        outItems = describe(outMeta, st);
        outBuf.assign(outMeta->getMessageLength(&st), 0);
        st.check();
        fields.assign(outItems.size(), Field());
        fieldIndex.clear();
        for (unsigned i = 0; i < outItems.size(); ++i) {
            QString name = decodeLenient(outMeta->getAlias(&st, i)).trimmed().toUpper();
            if (name.isEmpty()) name = decodeLenient(outMeta->getField(&st, i)).trimmed().toUpper();
            QString unique = name;
            for (int k = 1; fieldIndex.contains(unique); ++k)
                unique = name + QLatin1Char('_') + QString::number(k);
            fieldIndex.insert(unique, int(i));
            fields[i].set(unique, QVariant());
        }
        if (planObserver()) {
            const char* text = stmt->getPlan(&st, false);
            st.check();
            planObserver()(sql, text ? QString::fromLatin1(text).trimmed() : QString());
        }
    } catch (...) {
        unprepare(false);
        throw;
    }
}

void Query::prepare() {
    onConnection(*impl_, [&] { impl_->prepare(); });
}

QString Query::plan() {
    return onConnection(*impl_, [&] {
        impl_->prepare();
        Status st;
        const char* text = impl_->stmt->getPlan(&st, false);
        st.check();
        return text ? QString::fromLatin1(text).trimmed() : QString();
    });
}

Param& Query::paramByName(const QString& name) {
    auto it = impl_->paramIndex.constFind(name.trimmed().toUpper());
    if (it == impl_->paramIndex.constEnd())
        throw DbError(QStringLiteral("パラメータ %1 がありません。").arg(name));
    return *impl_->params[*it];
}

QStringList Query::paramNames() const { return impl_->parsed.names; }

void Query::Impl::bindInput() {
    const size_t n = declInItems.size();
    std::vector<int> sig(n);
    std::vector<char> isNull(n);
    for (size_t i = 0; i < n; ++i) {
        sig[i] = kindOf(params[parsed.positions[i]]->value());
        isNull[i] = sig[i] == KNull;
        // A NULL fits any layout: keep the one in use rather than rebuilding it.
        if (isNull[i] && inMeta) sig[i] = inSignature[i];
    }
    Status st;
    if (!inMeta || sig != inSignature) {
        // Lay the message out for the kinds of values bound now: the server converts them
        // to the declared types (and reports what does not fit).
        IMetadataBuilder* b = declIn->getBuilder(&st);
        st.check();
        for (unsigned i = 0; i < n; ++i) {
            const auto& d = declInItems[i];
            switch (sig[i]) {
            case KInt:
                b->setType(&st, i, SQL_INT64 | 1); b->setScale(&st, i, 0);
                b->setSubType(&st, i, 0); b->setLength(&st, i, sizeof(ISC_INT64));
                break;
            case KDouble:
                b->setType(&st, i, SQL_DOUBLE | 1); b->setScale(&st, i, 0);
                b->setSubType(&st, i, 0); b->setLength(&st, i, sizeof(double));
                break;
            case KText:
                if (d.type != SQL_BLOB) {
                    b->setType(&st, i, SQL_VARYING | 1); b->setScale(&st, i, 0);
                    b->setSubType(&st, i, 0);
                    // Text for a text parameter keeps the declared size (the server then
                    // sees exactly what the column takes); text for another type is
                    // converted by the server and only needs room.
                    b->setLength(&st, i, (d.type == SQL_TEXT || d.type == SQL_VARYING)
                                             ? std::max(d.length, 1u) : kMaxTextParam);
                    b->setCharSet(&st, i, (d.type == SQL_TEXT || d.type == SQL_VARYING) &&
                                              d.charset != 0 ? d.charset : kCharsetSjis);
                }
                break;
            case KDateTime:
                b->setType(&st, i, SQL_TIMESTAMP | 1); b->setScale(&st, i, 0);
                b->setSubType(&st, i, 0); b->setLength(&st, i, sizeof(ISC_TIMESTAMP));
                break;
            default:
                break;
            }
        }
        IMessageMetadata* m = b->getMetadata(&st);
        b->release();
        st.check();
        std::vector<Item> items;
        try {
            items = describe(m, st);
            inBuf.assign(m->getMessageLength(&st), 0);
            st.check();
        } catch (...) {
            m->release();
            throw;
        }
        if (inMeta) inMeta->release();
        inMeta = m;
        inItems = std::move(items);
        inSignature = sig;
    }
    unsigned char* buf = inBuf.data();
    for (size_t i = 0; i < n; ++i) {
        const auto& it = inItems[i];
        const QVariant& v = params[parsed.positions[i]]->value();
        auto* nullFlag = reinterpret_cast<short*>(buf + it.nullOffset);
        unsigned char* data = buf + it.offset;
        if (isNull[i]) { *nullFlag = -1; continue; }
        *nullFlag = 0;
        switch (sig[i]) {
        case KInt: {
            ISC_INT64 x = v.toLongLong();
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case KDouble: {
            double x = v.toDouble();
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case KDateTime: {
            ISC_TIMESTAMP ts;
            toFbTimestamp(v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                         : v.toDateTime(), &ts);
            std::memcpy(data, &ts, sizeof ts);
            break;
        }
        case KText: {
            QByteArray bytes;
            try {
                bytes = nb::text::toCp932ForDb(v.toString());
            } catch (const nb::text::CodecError& e) {
                throw DbError(e.userMessage());
            }
            if (it.type == SQL_BLOB) {
                ITransaction* tra = transaction().impl()->tra;
                ISC_QUAD id{};
                IBlob* blob = conn->impl()->att->createBlob(&st, tra, &id, 0, nullptr);
                st.check();
                for (qsizetype off = 0; off < bytes.size() && !st.failed(); off += 32768)
                    blob->putSegment(&st, unsigned(std::min<qsizetype>(32768, bytes.size() - off)),
                                     bytes.constData() + off);
                if (st.failed()) { blob->cancel(&st); blob->release(); st.check(); }
                blob->close(&st);
                st.check();
                std::memcpy(data, &id, sizeof id);
                break;
            }
            if (unsigned(bytes.size()) > it.length)
                throw DbError(QStringLiteral("arithmetic exception, numeric overflow, or string "
                                             "truncation\nstring right truncation\nexpected "
                                             "length %1, actual %2")
                                  .arg(it.length).arg(bytes.size()),
                              -303, isc_arith_except);
            if (declInItems[i].type == SQL_TEXT) refuseOutsideJis0208(bytes);
            const unsigned short len = static_cast<unsigned short>(bytes.size());
            std::memcpy(data, &len, sizeof len);
            std::memcpy(data + sizeof len, bytes.constData(), len);
            break;
        }
        default:
            break;
        }
    }
}

void Query::Impl::readRow() {
    const unsigned char* buf = outBuf.data();
    for (size_t i = 0; i < outItems.size(); ++i) {
        const auto& it = outItems[i];
        Field& f = fields[i];
        if (*reinterpret_cast<const short*>(buf + it.nullOffset)) {
            f.set(f.name(), QVariant());
            continue;
        }
        const unsigned char* data = buf + it.offset;
        QVariant v;
        auto scaled = [&](qint64 x) -> QVariant {
            if (it.scale >= 0) return QVariant(qlonglong(x));
            return QVariant(double(x) / double(pow10i(-it.scale)));
        };
        auto text = [&](const char* p, unsigned len) {
            QString s;
            if (!nb::text::tryFromCp932(std::string_view(p, len), s)) {
                QString err;
                nb::text::tryFromCp932(std::string_view(p, len), s, &err);
                throw DbError(QStringLiteral("%1 の文字を読めません。%2").arg(f.name(), err));
            }
            return s;
        };
        switch (it.type) {
        case SQL_SHORT: { ISC_SHORT x; std::memcpy(&x, data, sizeof x); v = scaled(x); break; }
        case SQL_LONG: { ISC_LONG x; std::memcpy(&x, data, sizeof x); v = scaled(x); break; }
        case SQL_INT64: { ISC_INT64 x; std::memcpy(&x, data, sizeof x); v = scaled(x); break; }
        case SQL_FLOAT: { float x; std::memcpy(&x, data, sizeof x); v = QVariant(double(x)); break; }
        case SQL_DOUBLE: case SQL_D_FLOAT: {
            double x; std::memcpy(&x, data, sizeof x); v = QVariant(x); break;
        }
        case SQL_BOOLEAN: v = QVariant(qlonglong(*data ? 1 : 0)); break;
        case SQL_TEXT: {
            QString s = text(reinterpret_cast<const char*>(data), it.length);
            // Multi-byte columns arrive padded to their byte width; keep the declared
            // number of characters (the padding the column itself stores).
            if (it.charset == kCharsetSjis) {
                const int chars = int(it.length / 2);
                int end = s.size();
                while (end > chars && s[end - 1] == QLatin1Char(' ')) --end;
                s.truncate(end);
            }
            v = QVariant(s);
            break;
        }
        case SQL_VARYING: {
            unsigned short len; std::memcpy(&len, data, sizeof len);
            v = QVariant(text(reinterpret_cast<const char*>(data + 2), len));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts; std::memcpy(&ts, data, sizeof ts);
            v = QVariant(fromFbTimestamp(ts.timestamp_date, ts.timestamp_time));
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d; std::memcpy(&d, data, sizeof d);
            v = QVariant(QDate::fromJulianDay(qint64(d) + kFbEpochJulian));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t; std::memcpy(&t, data, sizeof t);
            v = QVariant(QTime::fromMSecsSinceStartOfDay(int(t / 10)).toString(QStringLiteral("hh:mm:ss")));
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id; std::memcpy(&id, data, sizeof id);
            Status st;
            ITransaction* tra = cursorTr ? cursorTr->impl()->tra : transaction().impl()->tra;
            IBlob* blob = conn->impl()->att->openBlob(&st, tra, &id, 0, nullptr);
            st.check();
            QByteArray bytes;
            char chunk[16384];
            for (;;) {
                unsigned got = 0;
                int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
                if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
                    bytes.append(chunk, got);
                    continue;
                }
                break;
            }
            if (st.failed()) { blob->release(); st.check(); }
            endHandle(blob, &IBlob::close<CheckStatusWrapper>);
            if (it.subType == 1) v = QVariant(text(bytes.constData(), unsigned(bytes.size())));
            else v = QVariant(bytes);
            break;
        }
        default:
            throw DbError(QStringLiteral("%1 の型 (%2) は読めません。").arg(f.name()).arg(it.type));
        }
        f.set(f.name(), std::move(v));
    }
}

Transaction& Query::Impl::startRun() {
    closeCursor();
    prepare();
    Transaction& tr = transaction();
    if (!tr.active()) tr.start();
    bindInput();
    return tr;
}

IResultSet* Query::Impl::openCursor(Transaction& tr) {
    Status st;
    IResultSet* cursor = stmt->openCursor(&st, tr.impl()->tra, inMeta, inBuf.data(), outMeta, 0);
    st.check();
    return cursor;
}

void Query::open() {
    onConnection(*impl_, [&] { impl_->rerunStale([&] {
        auto& d = *impl_;
        Transaction& tr = d.startRun();
        for (auto& f : d.fields) f.set(f.name(), QVariant());
        d.rows = -1;
        d.rowsPending = false;
        if (d.hasCursor) {
            d.rs = d.openCursor(tr);
            d.cursorTr = &tr;
            d.open = true;
            d.eof = false;
            next();
            return;
        }
        if (d.outItems.empty())
            throw DbError(QStringLiteral("この SQL は結果を返しません。"));
        // A statement with one row of output (EXECUTE PROCEDURE, ... RETURNING).
        Status st;
        d.stmt->execute(&st, tr.impl()->tra, d.inMeta, d.inBuf.data(), d.outMeta, d.outBuf.data());
        st.check();
        d.cursorTr = &tr;
        d.readRow();
        d.open = true;
        d.eof = false;
    }); });
}

bool Query::eof() const { return impl_->eof; }

void Query::next() {
    onConnection(*impl_, [&] {
        auto& d = *impl_;
        if (!d.open || d.eof) return;
        if (!d.rs) { d.eof = true; return; }
        Status st;
        int r = d.rs->fetchNext(&st, d.outBuf.data());
        st.check();
        if (r == IStatus::RESULT_OK) {
            d.readRow();
        } else {
            d.eof = true;
            endHandle(d.rs, &IResultSet::close<CheckStatusWrapper>);
        }
    });
}

void Query::close() { impl_->closeCursor(); }
bool Query::isOpen() const { return impl_->open; }

Field& Query::fieldByName(const QString& name) {
    auto it = impl_->fieldIndex.constFind(name.trimmed().toUpper());
    if (it == impl_->fieldIndex.constEnd())
        throw DbError(QStringLiteral("項目 %1 がありません。").arg(name));
    return impl_->fields[*it];
}

int Query::fieldCount() const { return int(impl_->fields.size()); }

Field& Query::field(int index) {
    if (index < 0 || index >= int(impl_->fields.size()))
        throw DbError(QStringLiteral("項目の番号 %1 は範囲外です。").arg(index));
    return impl_->fields[index];
}

void Query::execute() {
    onConnection(*impl_, [&] {
        auto& d = *impl_;
        d.closeCursor();
        d.prepare();
        if (!d.hasCursor) d.transaction().checkWrite();
        d.rerunStale([&] {
        d.rowsPending = false;
        Transaction& tr = d.startRun();
        if (d.hasCursor) {
            IResultSet* rs = d.openCursor(tr);
            endHandle(rs, &IResultSet::close<CheckStatusWrapper>);
            d.rows = 0;
            return;
        }
        tr.impl()->wrote = true;
        if (d.stmtType == isc_info_sql_stmt_ddl) d.conn->impl()->beforeDdl(*tr.impl());
        Status st;
        d.stmt->execute(&st, tr.impl()->tra, d.inMeta, d.inBuf.data(),
                        d.outItems.empty() ? nullptr : d.outMeta,
                        d.outItems.empty() ? nullptr : d.outBuf.data());
        st.check();
        if (!d.outItems.empty()) {
            d.cursorTr = &tr;
            d.readRow();
        }
        // The count is asked for when somebody wants it: over a server it is a round trip
        // of its own, and most writes never look at it.
        d.rows = -1;
        d.rowsPending = true;
        });
    });
}

void Query::Impl::settleRows() {
    if (!rowsPending) return;
    rowsPending = false;
    rows = -1;
    if (!stmt || !conn || !conn->impl()->att || conn->impl()->lost) return;
    ServerCall timed(conn->impl());
    Status st;
    const std::int64_t n = std::int64_t(stmt->getAffectedRecords(&st));
    if (!st.failed()) rows = n;
}

std::int64_t Query::rowsAffected() const {
    impl_->settleRows();
    return impl_->rows;
}

int otherAttachmentsThatStay(Connection& conn, int waitMs) {
    QDateTime since;
    {
        Transaction tr(conn);
        tr.setReadOnlyCommitted(true);
        Query q(conn, &tr);
        q.setSql(QStringLiteral("SELECT CURRENT_TIMESTAMP AS T FROM RDB$DATABASE"));
        q.open();
        since = q.fieldByName(QStringLiteral("T")).asDateTime();
        q.close();
        tr.commit();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        Transaction tr(conn);
        tr.setReadOnlyCommitted(true);
        Query q(conn, &tr);
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM MON$ATTACHMENTS "
                                "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0 "
                                "AND MON$TIMESTAMP < :SINCE"));
        q.paramByName(QStringLiteral("SINCE")).setDateTime(since);
        q.open();
        const int n = q.fieldByName(QStringLiteral("N")).asInteger();
        q.close();
        tr.commit();
        if (n == 0 || std::chrono::steady_clock::now() > until)
            return n;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace nb::db
