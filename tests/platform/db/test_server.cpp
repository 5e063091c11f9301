// The same layer through a Firebird server ("host/port:path").
#include "platform/db/Database.h"
#include "platform/db/EngineMessages.h"
#include "platform/db/Planning.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using nb::db::Connection;
using nb::db::DbError;
using nb::db::Query;

TEST(DbServer, RemoteConnectionRoundTripsTextAndReportsBadLogin) {
    nb::test::TempDatabase::usePrivateLockFolder();
    QString why;
    if (!nb::test::FirebirdServer::available(&why)) GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    if (!server.start(&why)) GTEST_SKIP() << why.toStdString();

    const QString remote = server.remote(server.dir() + QStringLiteral("/remote.fdb"));
    Connection::create(remote, QStringLiteral("SYSDBA"), server.password());
    {
        Connection db;
        db.open(remote, QStringLiteral("SYSDBA"), server.password());
        db.executeImmediate(QStringLiteral("CREATE TABLE T (V VARCHAR(20))"));
        db.defaultTransaction().commit();
        Query ins(db);
        ins.setSql(QStringLiteral("INSERT INTO T VALUES (:V)"));
        ins.paramByName(QStringLiteral("V")).setString(QStringLiteral("①㈱～髙﨑ｱｲｳ"));
        ins.execute();
        db.close();  // commits
        db.open(remote, QStringLiteral("SYSDBA"), server.password());
        Query q(db);
        q.setSql(QStringLiteral("SELECT V, MON$SQL_DIALECT AS D FROM T, MON$DATABASE"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldByName(QStringLiteral("V")).asString(), QStringLiteral("①㈱～髙﨑ｱｲｳ"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("D")).asInteger(), 1);
    }
    Connection bad;
    try {
        bad.open(remote, QStringLiteral("SYSDBA"), QStringLiteral("wrong-password"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("password"))) << e.message().toStdString();
        EXPECT_NE(e.sqlCode(), 0);
    }
    EXPECT_FALSE(bad.isOpen());
}

// The statements a connection keeps prepared go with a lost connection: the next query after
// the loss reports it, and the connection opened again prepares afresh and reads.
TEST(DbServer, LostConnectionDropsKeptStatements) {
    nb::test::TempDatabase::usePrivateLockFolder();
    QString why;
    if (!nb::test::FirebirdServer::available(&why)) GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    if (!server.start(&why)) GTEST_SKIP() << why.toStdString();
    const QString remote = server.remote(server.dir() + QStringLiteral("/kept.fdb"));
    Connection::create(remote, QStringLiteral("SYSDBA"), server.password());
    Connection db;
    db.open(remote, QStringLiteral("SYSDBA"), server.password());
    db.executeImmediate(QStringLiteral("CREATE TABLE T (K INTEGER)"));
    db.defaultTransaction().commit();
    const QString sel = QStringLiteral("SELECT COUNT(*) FROM T");
    auto count = [&] {
        Query q(db);
        q.setKeepPrepared();
        q.setSql(sel);
        q.open();
        return q.field(0).asInteger();
    };
    EXPECT_EQ(count(), 0);
    db.defaultTransaction().commit();
    auto start = nb::db::statementsPrepared();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(nb::db::statementsPrepared(), start);
    db.defaultTransaction().commit();

    ASSERT_TRUE(server.restart(&why)) << why.toStdString();
    try {
        count();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    EXPECT_TRUE(db.connectionLost());
    db.abandon();
    db.open(remote, QStringLiteral("SYSDBA"), server.password());
    start = nb::db::statementsPrepared();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(nb::db::statementsPrepared() - start, 1u);
}

// The count of rows an execute changed is asked of the engine only when somebody reads it,
// so it must still be that execute's count whatever ran between: other statements, the
// commit, the close of the connection; a new run of the query gives its own count. Over a
// server and embedded alike.
TEST(DbServer, AffectedRowCountIsTheLastExecutesWhenReadLater) {
    nb::test::TempDatabase::usePrivateLockFolder();
    QString why;
    if (!nb::test::FirebirdServer::available(&why)) GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    if (!server.start(&why)) GTEST_SKIP() << why.toStdString();
    nb::test::TempDatabase local(false);
    struct Side {
        const char* name;
        QString database;
        QString password;
    };
    for (const Side& side : {Side{"server", server.remote(server.dir() + QStringLiteral("/rows.fdb")), server.password()},
                             Side{"embedded", local.path(), nb::test::TempDatabase::password()}}) {
        SCOPED_TRACE(side.name);
        if (QStringLiteral("server") == QLatin1String(side.name))
            Connection::create(side.database, QStringLiteral("SYSDBA"), side.password);
        Connection db;
        db.open(side.database, QStringLiteral("SYSDBA"), side.password);
        db.executeImmediate(QStringLiteral("CREATE TABLE R (K INTEGER, V INTEGER)"));
        db.defaultTransaction().commit();
        {
            Query ins(db);
            ins.setSql(QStringLiteral("INSERT INTO R (K, V) SELECT 1, 0 FROM RDB$DATABASE UNION ALL "
                                      "SELECT 1, 0 FROM RDB$DATABASE UNION ALL SELECT 2, 0 FROM RDB$DATABASE"));
            ins.execute();
            EXPECT_EQ(ins.rowsAffected(), 3);
            db.defaultTransaction().commit();
        }
        nb::db::Transaction tr(db);
        Query upd(db, &tr);
        upd.setKeepPrepared();
        upd.setSql(QStringLiteral("UPDATE R SET V = V + 1 WHERE K <= :K"));
        Query other(db, &tr);
        other.setSql(QStringLiteral("UPDATE R SET V = V + 1 WHERE K = 2"));

        // Read after another statement ran and after the commit.
        upd.paramByName(QStringLiteral("K")).setInteger(1);
        upd.execute();
        other.execute();
        tr.commit();
        EXPECT_EQ(upd.rowsAffected(), 2);
        EXPECT_EQ(other.rowsAffected(), 1);
        // Read twice; a new run counts anew, also when the earlier count was never read.
        EXPECT_EQ(upd.rowsAffected(), 2);
        upd.paramByName(QStringLiteral("K")).setInteger(0);
        upd.execute();
        EXPECT_EQ(upd.rowsAffected(), 0);
        upd.paramByName(QStringLiteral("K")).setInteger(2);
        upd.execute();
        upd.paramByName(QStringLiteral("K")).setInteger(1);
        upd.execute();
        EXPECT_EQ(upd.rowsAffected(), 2);
        // A statement kept for the next query of the same text counts for that query only.
        upd.paramByName(QStringLiteral("K")).setInteger(2);
        upd.execute();
        upd.setSql(QStringLiteral("UPDATE R SET V = V + 1 WHERE K <= :K"));
        EXPECT_EQ(upd.rowsAffected(), -1);
        upd.paramByName(QStringLiteral("K")).setInteger(1);
        upd.execute();
        EXPECT_EQ(upd.rowsAffected(), 2);
        // A query opened after the execute has no count.
        upd.setSql(QStringLiteral("SELECT COUNT(*) FROM R"));
        upd.open();
        EXPECT_EQ(upd.rowsAffected(), -1);
        upd.close();
        // Read after the connection closed (its close commits).
        other.execute();
        db.close();
        EXPECT_EQ(other.rowsAffected(), 1);
        db.open(side.database, QStringLiteral("SYSDBA"), side.password);
        EXPECT_EQ(upd.rowsAffected(), -1);
        Query v(db);
        v.setSql(QStringLiteral("SELECT SUM(V) FROM R"));
        v.open();
        EXPECT_EQ(v.field(0).asInteger(), 2 * 5 + 4);  // every execute above ran once
    }
}

// The server stops answering (its process stopped, as a server PC that hangs or sleeps)
// during a call on a connection with a query timeout: the call ends after about that time as
// a lost connection with the sentence that the server does not answer, nothing of the
// action is saved (a commit is said to be of unknown outcome), and once the server answers
// again the connection opened anew reads and saves.
TEST(DbServer, CallOnAStalledServerEndsAfterTheQueryTimeoutAsALostConnection) {
    nb::test::TempDatabase::usePrivateLockFolder();
    QString why;
    if (!nb::test::FirebirdServer::available(&why)) GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    if (!server.start(&why)) GTEST_SKIP() << why.toStdString();
    const QString remote = server.remote(server.dir() + QStringLiteral("/stall.fdb"));
    Connection::create(remote, QStringLiteral("SYSDBA"), server.password());
    constexpr int kTimeout = 2;
    Connection db;
    db.setQueryTimeout(kTimeout);
    db.open(remote, QStringLiteral("SYSDBA"), server.password());
    db.executeImmediate(QStringLiteral("CREATE TABLE T (K INTEGER)"));
    db.defaultTransaction().commit();
    auto count = [&](int k) {
        Connection other;
        other.open(remote, QStringLiteral("SYSDBA"), server.password());
        Query q(other);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM T WHERE K = :K"));
        q.paramByName(QStringLiteral("K")).setInteger(k);
        q.open();
        return q.field(0).asInteger();
    };
    auto insert = [&](int k) {
        Query q(db);
        q.setSql(QStringLiteral("INSERT INTO T (K) VALUES (:K)"));
        q.paramByName(QStringLiteral("K")).setInteger(k);
        q.execute();
    };
    struct Case {
        const char* name;
        std::function<void()> before;   // while the server answers
        std::function<void()> stalled;  // while it does not
        int unsaved;                    // the row that must not be there afterwards (0: none)
        bool atCommit;
    };
    const Case cases[] = {
        {"read", [] {},
         [&] { Query q(db); q.setSql(QStringLiteral("SELECT COUNT(*) FROM T")); q.open(); }, 0, false},
        {"write", [&] { db.defaultTransaction().start(); },
         [&] { insert(1); db.defaultTransaction().commit(); }, 1, false},
        // The commit's request may still reach the server when it runs on: unknown outcome.
        {"commit", [&] { insert(2); }, [&] { db.defaultTransaction().commit(); }, 0, true},
    };
    const QString notAnswering = QStringLiteral("データベースサーバーが2秒以上応答しないため、この操作を打ち切りました"
                                                "（途中までの変更は保存されていません）。");
    const QString commitUnknown = QStringLiteral("保存の途中でデータベースサーバーが2秒以上応答しなくなったため");
    int k = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        ASSERT_TRUE(server.freeze());
        QElapsedTimer waited;
        waited.start();
        try {
            c.stalled();
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
            EXPECT_EQ(e.noAnswerSeconds(), kTimeout);
            EXPECT_TRUE(e.message().startsWith(c.atCommit ? commitUnknown : notAnswering)) << e.message().toStdString();
        }
        const qint64 ms = waited.elapsed();
        EXPECT_GE(ms, kTimeout * 1000 - 100);
        EXPECT_LT(ms, kTimeout * 1000 + 3000);
        EXPECT_TRUE(db.connectionLost());
        // Nothing more waits on the given-up connection.
        waited.restart();
        db.defaultTransaction().rollback();
        db.abandon();
        EXPECT_LT(waited.elapsed(), 1000);
        ASSERT_TRUE(server.thaw());
        if (c.unsaved) {
            EXPECT_EQ(count(c.unsaved), 0);
        }
        db.open(remote, QStringLiteral("SYSDBA"), server.password());
        insert(k);
        db.defaultTransaction().commit();
        EXPECT_EQ(count(k), 1);
        ++k;
    }

    // A connect to the silent server gives up after the same time and says so.
    ASSERT_TRUE(server.freeze());
    QElapsedTimer waited;
    waited.start();
    Connection late;
    late.setQueryTimeout(kTimeout);
    try {
        late.open(remote, QStringLiteral("SYSDBA"), server.password());
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.noAnswerSeconds(), kTimeout);
        EXPECT_TRUE(nb::db::EngineMessage(e).startsWith(QStringLiteral("データベースサーバーが2秒以内に応答しませんでした。")))
            << nb::db::EngineMessage(e).toStdString();
    }
    EXPECT_LT(waited.elapsed(), kTimeout * 1000 + 3000);
    EXPECT_FALSE(late.isOpen());
    ASSERT_TRUE(server.thaw());
}

// The watchdog ends only a call that waits: a connection left idle for longer than its
// limit, and a run of short calls that together take longer, go on undisturbed.
TEST(DbServer, QueryTimeoutLeavesIdleConnectionsAndShortCallsAlone) {
    nb::test::TempDatabase::usePrivateLockFolder();
    QString why;
    if (!nb::test::FirebirdServer::available(&why)) GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    if (!server.start(&why)) GTEST_SKIP() << why.toStdString();
    const QString remote = server.remote(server.dir() + QStringLiteral("/idle.fdb"));
    Connection::create(remote, QStringLiteral("SYSDBA"), server.password());
    Connection db;
    db.setQueryTimeout(1);
    db.open(remote, QStringLiteral("SYSDBA"), server.password());
    Query q(db);
    q.setSql(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    q.open();
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));  // idle in the middle of a read
    q.close();
    db.defaultTransaction().commit();
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    QElapsedTimer busy;
    busy.start();
    int runs = 0;
    while (busy.elapsed() < 2500) {
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1);
        q.close();
        db.defaultTransaction().commit();
        ++runs;
    }
    EXPECT_GT(runs, 10);
    EXPECT_FALSE(db.connectionLost());
    db.close();
    EXPECT_FALSE(db.isOpen());
}
