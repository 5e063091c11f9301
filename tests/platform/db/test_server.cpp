// The same layer through a Firebird server ("host/port:path").
#include "platform/db/Database.h"
#include "platform/db/Planning.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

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
