// The same layer through a Firebird server ("host/port:path").
#include "platform/db/Database.h"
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
