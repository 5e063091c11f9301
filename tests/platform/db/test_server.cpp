// The same layer through a Firebird server ("host/port:path").
#include "platform/db/Database.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <functional>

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

namespace {

int countRows(Connection& db) {
    nb::db::Transaction tr(db);
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM T"));
    q.open();
    const int n = q.field(0).asInteger();
    q.close();
    tr.commit();
    return n;
}

} // namespace

// A connection whose server went away (restarted, or the attachment ended by the server):
// the call that meets the break fails with the Japanese sentence and marks the connection
// lost; so does every later call, until it is abandoned, after which it attaches again to the
// same database. What the broken attachment had not committed is not there.
TEST(DbServer, LostConnectionIsToldInJapaneseAndAttachesAgainAfterAbandon) {
    nb::test::TempDatabase::usePrivateLockFolder();
    QString why;
    if (!nb::test::FirebirdServer::available(&why)) GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    if (!server.start(&why)) GTEST_SKIP() << why.toStdString();
    const QString remote = server.remote(server.dir() + QStringLiteral("/lost.fdb"));
    Connection::create(remote, QStringLiteral("SYSDBA"), server.password());
    Connection db;
    db.open(remote, QStringLiteral("SYSDBA"), server.password());
    db.executeImmediate(QStringLiteral("CREATE TABLE T (V INTEGER)"));
    db.defaultTransaction().commit();

    struct Break {
        const char* name;
        std::function<void()> cut;
    };
    const Break breaks[] = {
        {"server restarted", [&] { ASSERT_TRUE(server.restart(&why)) << why.toStdString(); }},
        {"attachment ended by the server",
         [&] {
             Connection admin;
             admin.open(remote, QStringLiteral("SYSDBA"), server.password());
             Query kill(admin);
             kill.setSql(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                        "AND MON$SYSTEM_FLAG = 0"));
             kill.execute();
             admin.close();
         }},
    };
    for (const Break& b : breaks) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(db.isOpen());
        // An unfinished unit of work when the connection breaks.
        nb::db::Transaction tr(db);
        Query ins(db, &tr);
        ins.setSql(QStringLiteral("INSERT INTO T VALUES (:V)"));
        ins.paramByName(QStringLiteral("V")).setInteger(1);
        tr.start();
        ins.execute();
        b.cut();
        try {
            ins.execute();
            FAIL() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("データベースサーバーとの接続が切れたため"))) << e.message().toStdString();
            EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
        }
        EXPECT_TRUE(db.connectionLost());
        // Later calls meet the same break and say the same; so does the end of the unit.
        EXPECT_THROW(countRows(db), DbError);
        try {
            tr.commit();
            FAIL() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
            // It wrote before: whether the commit got through is not known.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("保存の途中でデータベースサーバーとの接続が切れた"))) << e.message().toStdString();
        }
        EXPECT_FALSE(tr.active());
        db.abandon();
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.connectionLost());
        // A new unit attaches again; the broken one's row is not there.
        EXPECT_EQ(countRows(db), 0);
        EXPECT_TRUE(db.isOpen());
        EXPECT_FALSE(db.connectionLost());
    }
    // A lost connection closes without an error (nothing can be committed over it).
    server.restart(&why);
    EXPECT_THROW(countRows(db), DbError);
    EXPECT_TRUE(db.connectionLost());
    EXPECT_NO_THROW(db.close());
    EXPECT_FALSE(db.isOpen());
}
