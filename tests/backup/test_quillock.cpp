// Backup and restore through the library, embedded and through a private server on loopback.

#include "backup/Quillock.h"
#include "platform/db/Database.h"
#include "tests/support/FirebirdServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using nb::db::Connection;
using nb::db::Query;

namespace {

const QString kUser = QStringLiteral("SYSDBA");
const QString kPassword = QStringLiteral("plumtower");

// One private lock folder per test process, set before the first client call.
class LockEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        ::setenv("FIREBIRD_LOCK", QDir(dir_->path()).filePath(QStringLiteral("lock")).toLocal8Bit().constData(), 1);
    }
    void TearDown() override { dir_.reset(); }
private:
    std::unique_ptr<QTemporaryDir> dir_;
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new LockEnvironment);

QByteArray bytes(const QString& s) { return QFile::encodeName(s); }

// A small database with visit-like rows, Japanese text among them.
void makeDatabase(const QString& path, int rows, const QString& tag)
{
    Connection::create(path, kUser, kPassword);
    Connection c;
    c.open(path, kUser, kPassword);
    c.executeImmediate(QStringLiteral(
        "CREATE TABLE R_SERVICE_MEISAI (SERVICE_MEISAI_ID INTEGER NOT NULL PRIMARY KEY, "
        "RIYOUSYA_ID INTEGER, SERVICE_DATE INTEGER, BIKOU VARCHAR(100))"));
    c.defaultTransaction().commit();
    Query q(c);
    q.setSql(QStringLiteral("INSERT INTO R_SERVICE_MEISAI VALUES (:ID, :RID, :D, :B)"));
    for (int i = 1; i <= rows; ++i) {
        q.paramByName(QStringLiteral("ID")).setInteger(i);
        q.paramByName(QStringLiteral("RID")).setInteger(1000 + i % 7);
        q.paramByName(QStringLiteral("D")).setInteger(20240400 + i % 30 + 1);
        q.paramByName(QStringLiteral("B")).setString(tag + QStringLiteral("・身体介護①㈱ ") + QString::number(i));
        q.execute();
    }
    c.defaultTransaction().commit();
    c.close();
}

struct Contents {
    int count = -1;
    qint64 dateSum = 0;
    QString firstText;
    QString lastText;
};

Contents readContents(const QString& path)
{
    Contents r;
    Connection c;
    c.open(path, kUser, kPassword);
    Query q(c);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N, SUM(SERVICE_DATE - 20240400) AS S FROM R_SERVICE_MEISAI"));
    q.open();
    r.count = q.fieldByName(QStringLiteral("N")).asInteger();
    r.dateSum = q.fieldByName(QStringLiteral("S")).asInt64();
    q.close();
    q.setSql(QStringLiteral("SELECT BIKOU FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(1);
    q.open();
    if (!q.eof())
        r.firstText = q.fieldByName(QStringLiteral("BIKOU")).asString();
    q.close();
    q.paramByName(QStringLiteral("ID")).setInteger(r.count);
    q.open();
    if (!q.eof())
        r.lastText = q.fieldByName(QStringLiteral("BIKOU")).asString();
    q.close();
    c.defaultTransaction().commit();
    c.close();
    return r;
}

// Runs an export and returns the error text ("" when it returned normally). The exception
// and the last-error export must agree.
std::string callExport(void (*fn)(const char*, const char*), const QString& db, const QString& fbk)
{
    const QByteArray a = bytes(db), b = bytes(fbk);
    try {
        fn(a.constData(), b.constData());
    } catch (const QuillockError& e) {
        EXPECT_STREQ(e.what(), QuillockLastError());
        return std::string(e.what()).empty() ? std::string("(empty message)") : std::string(e.what());
    }
    EXPECT_STREQ("", QuillockLastError());
    return {};
}

class QuillockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QuillockSetCredentials(nullptr, nullptr);
    }
    QString path(const char* name) const { return QDir(tmp.path()).filePath(QString::fromLatin1(name)); }
    QTemporaryDir tmp;
};

TEST_F(QuillockTest, BackupAndRestoreKeepTheData)
{
    const QString db = path("DB_NOBELSA2012.FDB");
    makeDatabase(db, 500, QStringLiteral("元"));
    const Contents before = readContents(db);
    ASSERT_EQ(500, before.count);

    // The main program keeps its connection open while it backs up.
    Connection open;
    open.open(db, kUser, kPassword);
    const QString fbk = path("DB_NOBELSA2012.FBK");
    ASSERT_EQ("", callExport(FireBuckup, db, fbk));
    ASSERT_TRUE(QFileInfo(fbk).size() > 0);
    open.close();

    const QString restored = path("restored.fdb");
    ASSERT_EQ("", callExport(FireRestore, restored, fbk));
    const Contents after = readContents(restored);
    EXPECT_EQ(before.count, after.count);
    EXPECT_EQ(before.dateSum, after.dateSum);
    EXPECT_EQ(before.firstText, after.firstText);
    EXPECT_EQ(before.lastText, after.lastText);
    EXPECT_EQ(QStringLiteral("元・身体介護①㈱ 1"), after.firstText);
}

TEST_F(QuillockTest, RestoreRefusesAnExistingTargetAndForceRestoreReplacesIt)
{
    const QString source = path("source.fdb");
    makeDatabase(source, 30, QStringLiteral("新"));
    const QString fbk = path("source.fbk");
    ASSERT_EQ("", callExport(FireBuckup, source, fbk));

    const QString target = path("target.fdb");
    makeDatabase(target, 3, QStringLiteral("旧"));

    const std::string refusal = callExport(FireRestore, target, fbk);
    EXPECT_NE("", refusal);
    EXPECT_NE(std::string::npos, refusal.find("exists")) << refusal;
    // The refused restore only looked at the file (the server attaches to it to find it
    // exists, which touches the header page); the data stays as it was.
    const Contents kept = readContents(target);
    EXPECT_EQ(3, kept.count);
    EXPECT_EQ(QStringLiteral("旧・身体介護①㈱ 1"), kept.firstText);

    ASSERT_EQ("", callExport(FireForceRestore, target, fbk));
    const Contents replaced = readContents(target);
    EXPECT_EQ(30, replaced.count);
    EXPECT_EQ(QStringLiteral("新・身体介護①㈱ 1"), replaced.firstText);

    // A forced restore also creates a file that does not exist yet.
    const QString fresh = path("fresh.fdb");
    ASSERT_EQ("", callExport(FireForceRestore, fresh, fbk));
    EXPECT_EQ(30, readContents(fresh).count);
}

// A local forced restore builds its file where no other local user can reach it (the engine
// makes the files it creates group-readable) and leaves the replaced database at the mode it
// had; a database it creates is owner-only.
TEST_F(QuillockTest, ALocalForceRestoreBuildsOwnerOnlyAndKeepsTheTargetsMode)
{
    // The folder may be one the group enters.
    ASSERT_TRUE(QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                      | QFileDevice::ExeGroup));
    const QString source = path("source.fdb");
    makeDatabase(source, 3000, QStringLiteral("新"));
    const QString fbk = path("source.fbk");
    ASSERT_EQ("", callExport(FireBuckup, source, fbk));
    const auto modeOf = [](const QString& p) {
        struct stat st;
        return ::lstat(bytes(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };

    const QString target = path("target.fdb");
    makeDatabase(target, 3, QStringLiteral("旧"));
    for (const int mode : {0600, 0640}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(0, ::chmod(bytes(target).constData(), static_cast<mode_t>(mode)));
        // Whatever appears beside the target while the library works: a file the group can
        // open, or a folder it can enter, is a copy of the data within its reach.
        std::atomic<bool> done{false};
        std::atomic<int> reachable{-1};
        std::thread watch([&] {
            const QString work = path(".target.fdb.restoring");
            while (!done) {
                const int m = modeOf(work);
                if (m >= 0 && (m & 0077) != 0)
                    reachable = m;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const std::string err = callExport(FireForceRestore, target, fbk);
        done = true;
        watch.join();
        ASSERT_EQ("", err);
        EXPECT_EQ(-1, reachable.load());
        EXPECT_EQ(mode, modeOf(target));
        EXPECT_EQ(3000, readContents(target).count);
        EXPECT_EQ(QStringList{QStringLiteral("target.fdb")},
                  QDir(tmp.path()).entryList({QStringLiteral("*target*")}, QDir::AllEntries | QDir::Hidden));
    }
    const QString fresh = path("fresh.fdb");
    ASSERT_EQ("", callExport(FireForceRestore, fresh, fbk));
    EXPECT_EQ(0600, modeOf(fresh));
}

TEST_F(QuillockTest, FailuresNeverLookLikeSuccess)
{
    const QString db = path("ok.fdb");
    makeDatabase(db, 2, QStringLiteral("x"));
    const QString fbk = path("ok.fbk");
    ASSERT_EQ("", callExport(FireBuckup, db, fbk));
    QFile junk(path("junk.fbk"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a backup file\n");
    junk.close();

    struct Case {
        const char* what;
        void (*fn)(const char*, const char*);
        QString db;
        QString fbk;
        QString mustNotExist;
    };
    const Case cases[] = {
        {"backup of a missing database", FireBuckup, path("missing.fdb"), path("m.fbk"), path("m.fbk")},
        {"backup into a missing folder", FireBuckup, db, path("no/such/folder/x.fbk"), QString()},
        {"backup of a file that is no database", FireBuckup, junk.fileName(), path("j.fbk"), QString()},
        {"restore of a missing backup file", FireRestore, path("r1.fdb"), path("nothing.fbk"), path("r1.fdb")},
        {"restore of a file that is no backup", FireRestore, path("r2.fdb"), junk.fileName(), path("r2.fdb")},
        {"forced restore of a file that is no backup", FireForceRestore, path("r3.fdb"), junk.fileName(),
         path("r3.fdb")},
        {"restore into a missing folder", FireRestore, path("no/such/r4.fdb"), fbk, QString()},
        {"empty database path", FireBuckup, QString(), fbk, QString()},
        {"empty backup path", FireRestore, path("r5.fdb"), QString(), path("r5.fdb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = callExport(c.fn, c.db, c.fbk);
        EXPECT_NE("", err);
        if (!c.mustNotExist.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.mustNotExist) && QFileInfo(c.mustNotExist).size() > 0);
        }
    }
    // A failure is forgotten by the next call that works.
    ASSERT_EQ("", callExport(FireBuckup, db, path("again.fbk")));
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A backup file cut short (the last 4 KiB missing, or half of it) is no restore: the engine
// would ask for the next volume and then stop, which used to return as success.
TEST_F(QuillockTest, TruncatedBackupIsRefusedAndReplacesNothing)
{
    const QString db = path("full.fdb");
    makeDatabase(db, 3000, QStringLiteral("全"));
    const QString fbk = path("full.fbk");
    ASSERT_EQ("", callExport(FireBuckup, db, fbk));
    const QByteArray whole = fileBytes(fbk);
    ASSERT_GT(whole.size(), 3 * 4096);

    const QString kept = path("kept.fdb");
    makeDatabase(kept, 5, QStringLiteral("旧"));
    const QByteArray keptBytes = fileBytes(kept);

    struct Cut {
        const char* what;
        qsizetype size;
    };
    for (const Cut& cut : {Cut{"4 KiB short", whole.size() - 4096}, Cut{"half", whole.size() / 2}}) {
        SCOPED_TRACE(cut.what);
        const QString part = path("part.fbk");
        QFile f(part);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole.left(cut.size));
        f.close();

        const QString target = path("new.fdb");
        const std::string err = callExport(FireRestore, target, part);
        EXPECT_NE(std::string::npos, err.find("incomplete")) << err;
        EXPECT_FALSE(QFileInfo::exists(target));

        EXPECT_NE("", callExport(FireForceRestore, kept, part));
        EXPECT_EQ(keptBytes, fileBytes(kept));
        EXPECT_EQ(QStringList{QStringLiteral("kept.fdb")},
                  QDir(tmp.path()).entryList({QStringLiteral("*kept*")}, QDir::Files | QDir::Hidden));
    }
    // The whole file still restores.
    ASSERT_EQ("", callExport(FireForceRestore, kept, fbk));
    EXPECT_EQ(3000, readContents(kept).count);
}

TEST_F(QuillockTest, NullArgumentsAreRefusedWithAMessage)
{
    EXPECT_THROW(FireBuckup(nullptr, "x.fbk"), QuillockError);
    EXPECT_NE(std::string(), QuillockLastError());
    EXPECT_THROW(FireRestore("x.fdb", nullptr), std::exception);
}

// The same round trip through a real server on loopback, reached as "host/port:path".
TEST_F(QuillockTest, RoundTripThroughALoopbackServer)
{
    QString why;
    if (!nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    QuillockSetCredentials("SYSDBA", server.password().toUtf8().constData());

    const QString db = server.remote(QDir(server.dir()).filePath(QStringLiteral("DB_NOBELSA2012.FDB")));
    makeDatabase(db, 200, QStringLiteral("鯖"));
    const Contents before = readContents(db);
    ASSERT_EQ(200, before.count);

    const QString fbk = QDir(server.dir()).filePath(QStringLiteral("DB_NOBELSA2012.FBK"));
    ASSERT_EQ("", callExport(FireBuckup, db, fbk));
    ASSERT_TRUE(QFileInfo(fbk).size() > 0);

    const QString restored = server.remote(QDir(server.dir()).filePath(QStringLiteral("restored.fdb")));
    ASSERT_EQ("", callExport(FireRestore, restored, fbk));
    const Contents after = readContents(restored);
    EXPECT_EQ(before.count, after.count);
    EXPECT_EQ(before.dateSum, after.dateSum);
    EXPECT_EQ(before.lastText, after.lastText);

    // Through the server the errors come in the query replies: they must still arrive.
    EXPECT_NE(std::string::npos, callExport(FireRestore, restored, fbk).find("exists"));
    EXPECT_NE("", callExport(FireBuckup, server.remote(QDir(server.dir()).filePath(QStringLiteral("none.fdb"))),
                             QDir(server.dir()).filePath(QStringLiteral("none.fbk"))));
    ASSERT_EQ("", callExport(FireForceRestore, restored, server.remote(fbk)));
    EXPECT_EQ(200, readContents(restored).count);

    QuillockSetCredentials("SYSDBA", "not-the-password");
    EXPECT_NE("", callExport(FireBuckup, db, QDir(server.dir()).filePath(QStringLiteral("denied.fbk"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(server.dir()).filePath(QStringLiteral("denied.fbk"))));

    // With the server stopped every export fails before anything is started.
    QuillockSetCredentials(nullptr, nullptr);
    server.stop();
    EXPECT_NE("", callExport(FireBuckup, db, QDir(server.dir()).filePath(QStringLiteral("down.fbk"))));
    EXPECT_NE("", callExport(FireRestore, server.remote(QDir(server.dir()).filePath(QStringLiteral("d.fdb"))), fbk));
}

} // namespace

// The calls a restore through a server keeps other PCs out with: the shutdown is refused
// while anyone is attached, the held attachment of a shut-down database is its only one,
// the header is read without taking it, and the database comes online again.
// A server that stops answering (frozen, SIGSTOP) holds none of the calls without end: the
// release of a hold, the shutdown, the read-only switch and a restore's job each give up at
// their limit with the text that the server did not answer, the job's end not seen, and the
// calls left waiting are counted for the program's end.
TEST_F(QuillockTest, CallsOnAServerThatStopsAnsweringGiveUpAtTheirLimits)
{
    QString why;
    if (!nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    QuillockSetCredentials("SYSDBA", server.password().toUtf8().constData());
    const QString db = server.remote(QDir(server.dir()).filePath(QStringLiteral("DB_NOBELSA2012.FDB")));
    makeDatabase(db, 20, QStringLiteral("鯖"));
    const QString fbk = path("DB_NOBELSA2012.FBK");
    ASSERT_EQ("", callExport(FireBuckup, db, fbk));
    const QByteArray name = bytes(db);
    const unsigned h = QuillockHold(name.constData());
    ASSERT_NE(0u, h) << QuillockLastError();

    QuillockSetWaitLimit(2);
    QuillockSetJobLimit(2);
    ASSERT_TRUE(server.freeze());
    const std::string noAnswer = "did not answer within 2 seconds";
    struct Call {
        const char* what;
        std::function<std::string()> run;  // the failure's text ("" when it returned normally)
    };
    const auto text = [](int result) { return result < 0 ? std::string(QuillockLastError()) : std::string(); };
    const Call calls[] = {
        {"release", [&] { return text(QuillockRelease(h, 0)); }},
        {"shutdown", [&] { return text(QuillockShutDown(name.constData())); }},
        {"read-only", [&] { return text(QuillockSetReadOnly(name.constData(), 1)); }},
        {"replace", [&] {
             const std::string err = callExport(FireForceRestore, db, fbk);
             EXPECT_EQ(0, QuillockLastRestore() & QUILLOCK_RESTORE_ENDED);
             return err;
         }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        const auto t0 = std::chrono::steady_clock::now();
        const std::string err = c.run();
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_NE(std::string::npos, err.find(noAnswer)) << err;
        EXPECT_LT(took, std::chrono::seconds(10));
    }
    EXPECT_GT(QuillockCallsGivenUp(), 0);
    ASSERT_TRUE(server.thaw());
    QuillockSetWaitLimit(0);
    QuillockSetJobLimit(0);
    QuillockSetCredentials(nullptr, nullptr);
}

TEST_F(QuillockTest, ShutdownHoldAndHeaderThroughALoopbackServer)
{
    QString why;
    if (!nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    QuillockSetCredentials("SYSDBA", server.password().toUtf8().constData());
    const QString db = server.remote(QDir(server.dir()).filePath(QStringLiteral("DB_NOBELSA2012.FDB")));
    makeDatabase(db, 10, QStringLiteral("鯖"));
    const QByteArray path = db.toUtf8();
    const QByteArray none = server.remote(QDir(server.dir()).filePath(QStringLiteral("none.fdb"))).toUtf8();

    EXPECT_EQ(QUILLOCK_DB_MISSING, QuillockDatabaseHeader(none.constData())) << QuillockLastError();
    EXPECT_EQ(QUILLOCK_DB_MISSING, QuillockProbeDatabase(none.constData()));
    EXPECT_EQ(QUILLOCK_DB_EXISTS, QuillockDatabaseHeader(path.constData()));
    EXPECT_EQ(QUILLOCK_DB_OPENS, QuillockProbeDatabase(path.constData()));
    {
        nb::db::Connection otherPc;
        otherPc.open(db, QStringLiteral("SYSDBA"), server.password());
        EXPECT_EQ(-1, QuillockShutDown(path.constData()));  // nobody is cut off
        EXPECT_EQ(QUILLOCK_DB_OPENS, QuillockProbeDatabase(path.constData()));
    }
    ASSERT_EQ(0, QuillockShutDown(path.constData())) << QuillockLastError();
    const unsigned hold = QuillockHold(path.constData());
    ASSERT_NE(0u, hold) << QuillockLastError();
    // Held: nobody else gets in, and the header still says what state it is in.
    EXPECT_EQ(QUILLOCK_DB_SHUT, QuillockProbeDatabase(path.constData()));
    EXPECT_EQ(0u, QuillockHold(path.constData()));
    EXPECT_EQ(QUILLOCK_DB_EXISTS | QUILLOCK_DB_SHUT, QuillockDatabaseHeader(path.constData()));
    {
        nb::db::Connection otherPc;
        EXPECT_THROW(otherPc.open(db, QStringLiteral("SYSDBA"), server.password()), std::exception);
    }
    EXPECT_EQ(0, QuillockRelease(hold, 0));
    // Not held any more: a probe gets in and sees the shutdown.
    EXPECT_EQ(QUILLOCK_DB_OPENS | QUILLOCK_DB_SHUT, QuillockProbeDatabase(path.constData()));
    ASSERT_EQ(0, QuillockSetReadOnly(path.constData(), 1)) << QuillockLastError();
    EXPECT_EQ(QUILLOCK_DB_EXISTS | QUILLOCK_DB_SHUT | QUILLOCK_DB_READONLY, QuillockDatabaseHeader(path.constData()));
    ASSERT_EQ(0, QuillockSetReadOnly(path.constData(), 0)) << QuillockLastError();
    EXPECT_EQ(1, QuillockBringOnline(path.constData())) << QuillockLastError();
    EXPECT_EQ(0, QuillockBringOnline(path.constData())) << QuillockLastError();
    EXPECT_EQ(QUILLOCK_DB_EXISTS, QuillockDatabaseHeader(path.constData()));
    EXPECT_EQ(10, readContents(db).count);

    // A held attachment drops the database it holds.
    const unsigned again = QuillockHold(path.constData());
    ASSERT_NE(0u, again);
    EXPECT_EQ(0, QuillockRelease(again, 1)) << QuillockLastError();
    EXPECT_EQ(QUILLOCK_DB_MISSING, QuillockDatabaseHeader(path.constData()));
}

// What a replace through the server did, read from the database and the job: a replace that
// another attachment keeps out ends on the server without touching the database (its date
// stays); one that runs makes the database anew (a new date) and restores all of it. A
// database made held in single-user shutdown lets nobody else in from its first moment.
// The server reports a drop done and yet keeps the file (its header marked as no database)
// when another PC's look at the database (a header read, an attempt to attach) has it open
// at that moment: a drop, through a hold or by name, while other PCs look at the database
// over and over, leaves no file.
TEST_F(QuillockTest, ADropAmidOtherPcsLooksLeavesNoFile)
{
    QString why;
    if (!nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    QuillockSetCredentials("SYSDBA", server.password().toUtf8().constData());
    const QString local = QDir(server.dir()).filePath(QStringLiteral("RESTORING_DB.FDB"));
    const QByteArray marker = server.remote(local).toUtf8();
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&, i] {
            while (!stop) {
                (i % 2 ? QuillockProbeDatabase : QuillockDatabaseHeader)(marker.constData());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    // A drop refused while another PC's attempt holds the database is tried again, as the
    // program does; once told done, the file is gone.
    const auto dropped = [&](const std::function<bool()>& drop) {
        for (int tries = 0; tries < 200; ++tries) {
            if (drop())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    for (int round = 0; round < 20 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const unsigned held = QuillockHoldNew(marker.constData(), 0);
        ASSERT_NE(0u, held) << QuillockLastError();
        bool first = true;
        if (round % 2 == 0) {
            ASSERT_TRUE(dropped([&] {
                const unsigned h = first ? held : QuillockHold(marker.constData());
                first = false;
                return h && QuillockRelease(h, 1) == 0;
            })) << QuillockLastError();
        } else {
            EXPECT_EQ(0, QuillockRelease(held, 0));
            ASSERT_TRUE(dropped([&] { return QuillockDropDatabase(marker.constData()) == 1; })) << QuillockLastError();
        }
        EXPECT_FALSE(QFileInfo::exists(local));
    }
    stop = true;
    for (std::thread& t : readers)
        t.join();
}

TEST_F(QuillockTest, TheOutcomeOfAReplaceThroughALoopbackServerIsReadFromTheDatabase)
{
    QString why;
    if (!nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    QuillockSetCredentials("SYSDBA", server.password().toUtf8().constData());
    const QString db = server.remote(QDir(server.dir()).filePath(QStringLiteral("DB_NOBELSA2012.FDB")));
    makeDatabase(db, 10, QStringLiteral("鯖"));
    const QByteArray path = db.toUtf8();
    const QByteArray none = server.remote(QDir(server.dir()).filePath(QStringLiteral("none.fdb"))).toUtf8();
    const QByteArray fbk = this->path("db.fbk").toUtf8();
    FireBuckup(path.constData(), fbk.constData());

    char date[128] = {};
    EXPECT_EQ(0, QuillockCreationDate(none.constData(), date, sizeof date)) << QuillockLastError();
    ASSERT_EQ(1, QuillockCreationDate(path.constData(), date, sizeof date)) << QuillockLastError();
    const std::string before = date;
    EXPECT_FALSE(before.empty());

    struct Case {
        const char* what;
        bool keptOut;  // another attachment holds the database in single-user shutdown
        int seen;
        bool newDate;
    };
    const Case cases[] = {
        {"kept out", true, QUILLOCK_RESTORE_ENDED, false},
        {"replaced", false, QUILLOCK_RESTORE_ENDED | QUILLOCK_RESTORE_CREATED | QUILLOCK_RESTORE_FINISHED, true},
    };
    std::string last = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned other = 0;
        if (c.keptOut) {
            ASSERT_EQ(0, QuillockShutDown(path.constData())) << QuillockLastError();
            other = QuillockHold(path.constData());
            ASSERT_NE(0u, other) << QuillockLastError();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a new second
        bool threw = false;
        try {
            FireForceRestore(path.constData(), fbk.constData());
        } catch (const std::exception&) {
            threw = true;
        }
        EXPECT_EQ(c.keptOut, threw);
        EXPECT_EQ(c.seen, QuillockLastRestore());
        EXPECT_EQ(0, QuillockLastRestore());  // read once
        if (other) {
            EXPECT_EQ(0, QuillockRelease(other, 0));
            EXPECT_EQ(1, QuillockBringOnline(path.constData())) << QuillockLastError();
        }
        ASSERT_EQ(1, QuillockCreationDate(path.constData(), date, sizeof date)) << QuillockLastError();
        EXPECT_EQ(c.newDate, last != date) << last << " / " << date;
        last = date;
        EXPECT_EQ(10, readContents(db).count);
    }

    // Made held: refused to everyone else as shut down, dropped through its hold.
    const QByteArray marker = server.remote(QDir(server.dir()).filePath(QStringLiteral("RESTORING_DB.FDB"))).toUtf8();
    const unsigned held = QuillockHoldNew(marker.constData(), 0);
    ASSERT_NE(0u, held) << QuillockLastError();
    EXPECT_EQ(QUILLOCK_DB_SHUT, QuillockProbeDatabase(marker.constData()));
    EXPECT_EQ(QUILLOCK_DB_EXISTS | QUILLOCK_DB_SHUT, QuillockDatabaseHeader(marker.constData()));
    EXPECT_EQ(0u, QuillockHoldNew(marker.constData(), 1));  // in use: not made anew
    EXPECT_EQ(0, QuillockRelease(held, 1)) << QuillockLastError();
    EXPECT_EQ(QUILLOCK_DB_MISSING, QuillockDatabaseHeader(marker.constData()));
}
