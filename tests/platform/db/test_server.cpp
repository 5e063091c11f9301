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
