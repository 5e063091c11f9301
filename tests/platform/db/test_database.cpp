#include "platform/db/Database.h"
#include "platform/db/Planning.h"
#include "platform/text/Cp932.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QFile>

using nb::db::Connection;
using nb::db::DbError;
using nb::db::Query;
using nb::db::Transaction;
using nb::test::TempDatabase;

namespace {

struct DbFixture : ::testing::Test {
    TempDatabase tdb;
    Connection& db = tdb.connection();

    void exec(const char* sql) {
        db.executeImmediate(QString::fromUtf8(sql));
    }
    void ddl(const char* sql) {
        exec(sql);
        db.defaultTransaction().commit();
    }
    qint64 count(const char* table) {
        Query q(db);
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM ") + QString::fromUtf8(table));
        q.open();
        return q.fieldByName(QStringLiteral("n")).asInt64();
    }
};

} // namespace

TEST_F(DbFixture, TypesRoundTripAndNullIsDistinct) {
    ddl("CREATE TABLE T (ID INTEGER NOT NULL, S SMALLINT, I INTEGER, B DOUBLE PRECISION, "
        "V VARCHAR(10), C CHAR(4), D DOUBLE PRECISION, F FLOAT, N92 NUMERIC(9,2), "
        "N152 NUMERIC(15,2), DT DATE, TS TIMESTAMP, BL BLOB SUB_TYPE TEXT)");
    Query ins(db);
    ins.setSql(QStringLiteral("INSERT INTO T VALUES (:ID, :S, :I, :B, :V, :C, :D, :F, :N92, "
                              ":N152, :DT, :TS, :BL)"));
    // row 1: values; row 2: zeros and empty text; row 3: NULLs
    ins.paramByName("ID").setInteger(1);
    ins.paramByName("S").setInteger(-32768);
    ins.paramByName("I").setInteger(2147483647);
    ins.paramByName("B").setInt64(9007199254740993LL);
    ins.paramByName("V").setString(QStringLiteral("あいう abc"));
    ins.paramByName("C").setString(QStringLiteral("ab"));
    ins.paramByName("D").setDouble(0.1);
    ins.paramByName("F").setDouble(1.5);
    ins.paramByName("N92").setDouble(12.345);
    ins.paramByName("N152").setString(QStringLiteral("1234567.89"));
    ins.paramByName("DT").setDate(QDate(2024, 2, 29));
    ins.paramByName("TS").setDateTime(QDateTime(QDate(1899, 12, 30), QTime(23, 59, 58, 120)));
    ins.paramByName("BL").setString(QString(20000, QChar(0x9AD9)));  // 髙 x 20000
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
    ins.paramByName("ID").setInteger(2);
    for (const char* p : {"S", "I", "B", "D", "F", "N92", "N152"}) ins.paramByName(p).setInteger(0);
    for (const char* p : {"V", "C", "BL"}) ins.paramByName(p).setString(QString());
    ins.paramByName("DT").setNull();
    ins.paramByName("TS").setNull();
    ins.execute();
    ins.paramByName("ID").setInteger(3);
    for (const QString& p : ins.paramNames())
        if (p != "ID") ins.paramByName(p).setNull();
    ins.execute();

    Query q(db);
    q.setSql(QStringLiteral("SELECT T.*, V AS ALIAS_V FROM T ORDER BY ID"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName("s").asInteger(), -32768);
    EXPECT_EQ(q.fieldByName("I").asInteger(), 2147483647);
    EXPECT_EQ(q.fieldByName("B").asDouble(), 9007199254740992.0);
    EXPECT_EQ(q.fieldByName("V").asString(), QStringLiteral("あいう abc"));
    EXPECT_EQ(q.fieldByName("alias_v").asString(), QStringLiteral("あいう abc"));
    EXPECT_EQ(q.fieldByName("C").asString(), QStringLiteral("ab  "));
    EXPECT_EQ(q.fieldByName("D").asDouble(), 0.1);
    EXPECT_EQ(q.fieldByName("F").asDouble(), 1.5);
    EXPECT_EQ(q.fieldByName("F").asInteger(), 2);   // ties to even
    EXPECT_EQ(q.fieldByName("N92").asString(), QStringLiteral("12.35"));
    EXPECT_EQ(q.fieldByName("N152").asDouble(), 1234567.89);
    EXPECT_EQ(q.fieldByName("DT").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(q.fieldByName("TS").asDateTime(),
              QDateTime(QDate(1899, 12, 30), QTime(23, 59, 58, 120)));
    EXPECT_EQ(q.fieldByName("BL").asString(), QString(20000, QChar(0x9AD9)));
    q.next();
    ASSERT_FALSE(q.eof());
    for (const char* f : {"S", "I", "B", "D", "F", "N92", "N152"}) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(q.fieldByName(f).isNull());
        EXPECT_EQ(q.fieldByName(f).asInt64(), 0);
    }
    for (const char* f : {"V", "BL"}) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(q.fieldByName(f).isNull());
        EXPECT_EQ(q.fieldByName(f).asString(), QString());
    }
    EXPECT_EQ(q.fieldByName("C").asString(), QStringLiteral("    "));
    q.next();
    ASSERT_FALSE(q.eof());
    for (int i = 1; i < q.fieldCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(q.field(i).isNull());
        EXPECT_EQ(q.field(i).asInteger(), 0);
        EXPECT_EQ(q.field(i).asString(), QString());
    }
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_F(DbFixture, AsIntegerRoundsDoublesToNearestTiesEven) {
    struct Case { double v; int want; };
    const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
                          {-0.6, -1}, {1234.0, 1234}};
    ddl("CREATE TABLE R (V DOUBLE PRECISION)");
    Query ins(db);
    ins.setSql("INSERT INTO R VALUES (:V)");
    Query q(db);
    q.setSql("SELECT V FROM R");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        exec("DELETE FROM R");
        ins.paramByName("v").setDouble(c.v);
        ins.execute();
        q.open();
        EXPECT_EQ(q.fieldByName("V").asInteger(), c.want);
        q.close();
    }
}

TEST_F(DbFixture, Cp932TextRoundTripsByteExact) {
    ddl("CREATE TABLE J (ID INTEGER, V VARCHAR(40), C CHAR(10))");
    struct Case { QString text; bool jis0208; };
    const Case cases[] = {
        {QStringLiteral("①㈱～髙﨑"), false},
        {QStringLiteral("ｱｲｳｴｵﾞﾟｰ"), true},
        {QStringLiteral("Ⅲ∵≒―‐－＼~\\"), false},
        {QStringLiteral("株式会社　福祉～∵"), true},
    };
    Query insV(db), insC(db);
    insV.setSql("INSERT INTO J (ID, V) VALUES (:ID, :T)");
    insC.setSql("UPDATE J SET C = :T WHERE ID = :ID");
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        insV.paramByName("ID").setInteger(++id);
        insV.paramByName("T").setString(c.text);
        insV.execute();
        insC.paramByName("ID").setInteger(id);
        insC.paramByName("T").setString(c.text);
        // A fixed-width column cannot give back codes outside JIS X 0208: refused, not stored.
        if (c.jis0208) EXPECT_NO_THROW(insC.execute());
        else EXPECT_THROW(insC.execute(), DbError);
    }
    Query q(db);
    q.setSql("SELECT V, C FROM J WHERE ID = :ID");
    id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        q.paramByName("ID").setInteger(++id);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldByName("V").asString(), c.text);
        EXPECT_EQ(nb::text::toCp932ForDb(q.fieldByName("V").asString()), nb::text::toCp932ForDb(c.text));
        if (c.jis0208) EXPECT_EQ(q.fieldByName("C").asString().trimmed(), c.text);
        else EXPECT_TRUE(q.fieldByName("C").isNull());
        q.close();
    }
    // Text in a WHERE parameter finds the row.
    q.setSql("SELECT ID FROM J WHERE V = :V");
    q.paramByName("V").setString(cases[0].text);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
}

TEST_F(DbFixture, UnstorableTextIsRefusedNamingTheCharacter) {
    ddl("CREATE TABLE J (V VARCHAR(10))");
    Query ins(db);
    ins.setSql("INSERT INTO J VALUES (:V)");
    ins.paramByName("V").setString(QStringLiteral("A😀B"));
    try {
        ins.execute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("😀"))) << e.message().toStdString();
    }
    EXPECT_EQ(count("J"), 0);
}

TEST_F(DbFixture, ParameterConversionsFollowTheStatement) {
    ddl("CREATE TABLE P (I INTEGER, V VARCHAR(20), N NUMERIC(9,2), D DATE)");
    Query ins(db);
    ins.setSql("INSERT INTO P VALUES (:I, :V, :N, :D)");
    ins.paramByName("I").setString(QStringLiteral(" 42 "));
    ins.paramByName("V").setInteger(-7);
    ins.paramByName("N").setString(QStringLiteral("3.14"));
    ins.paramByName("D").setString(QStringLiteral("2024-04-01"));
    ins.execute();
    Query q(db);
    q.setSql("SELECT * FROM P");
    q.open();
    EXPECT_EQ(q.fieldByName("I").asInteger(), 42);
    EXPECT_EQ(q.fieldByName("V").asString(), QStringLiteral("-7"));
    EXPECT_EQ(q.fieldByName("N").asDouble(), 3.14);
    EXPECT_EQ(q.fieldByName("D").asDate(), QDate(2024, 4, 1));
    q.close();

    ins.paramByName("I").setString(QStringLiteral("12a"));
    EXPECT_THROW(ins.execute(), DbError);
    ins.paramByName("I").setInteger(1);
    // The engine measures SJIS_0208 VARCHAR(n) in bytes: up to 2n.
    struct Len { QString text; bool fits; };
    const Len lens[] = {{QString(20, QChar(0x3042)), true}, {QString(21, QChar(0x3042)), false},
                        {QString(40, QLatin1Char('x')), true}, {QString(41, QLatin1Char('x')), false}};
    for (const auto& l : lens) {
        SCOPED_TRACE(l.text.size());
        ins.paramByName("V").setString(l.text);
        if (l.fits) {
            EXPECT_NO_THROW(ins.execute());
        } else {
            try {
                ins.execute();
                ADD_FAILURE() << "no error";
            } catch (const DbError& e) {
                EXPECT_EQ(e.sqlCode(), -303);
            }
        }
    }
    EXPECT_EQ(count("P"), 3);
}

TEST_F(DbFixture, UnknownNamesAndServerErrors) {
    ddl("CREATE TABLE U (A INTEGER NOT NULL PRIMARY KEY)");
    Query q(db);
    q.setSql("SELECT A FROM U WHERE A = :A");
    EXPECT_THROW(q.paramByName("B"), DbError);
    q.paramByName("a").setInteger(1);
    q.open();
    EXPECT_THROW(q.fieldByName("B"), DbError);
    EXPECT_TRUE(q.eof());
    q.close();

    Query bad(db);
    bad.setSql("SELECT NOPE FROM U");
    try {
        bad.open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlCode(), -206);
        EXPECT_TRUE(e.message().contains("NOPE")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains('\n')) << e.message().toStdString();
    }
    Query dup(db);
    dup.setSql("INSERT INTO U VALUES (:A)");
    dup.paramByName("A").setInteger(1);
    dup.execute();
    try {
        dup.execute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_TRUE(e.message().contains("PRIMARY") || e.message().contains("unique"))
            << e.message().toStdString();
    }
    // The failed statement leaves the transaction usable.
    dup.paramByName("A").setInteger(2);
    dup.execute();
    EXPECT_EQ(count("U"), 2);
}

TEST_F(DbFixture, RollbackUndoesCommitKeepsCloseCommits) {
    ddl("CREATE TABLE X (A INTEGER)");
    Query ins(db);
    ins.setSql("INSERT INTO X VALUES (:A)");
    ins.paramByName("A").setInteger(1);
    ins.execute();
    EXPECT_TRUE(db.defaultTransaction().active());
    db.defaultTransaction().rollback();
    EXPECT_EQ(count("X"), 0);
    ins.execute();
    db.defaultTransaction().commit();
    db.defaultTransaction().rollback();  // nothing active: no effect
    EXPECT_EQ(count("X"), 1);

    // Pending work is committed when the connection closes, and a query reconnects on
    // its own to the database last named.
    ins.paramByName("A").setInteger(2);
    ins.execute();
    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(count("X"), 2);
    EXPECT_TRUE(db.isOpen());

    // A separate transaction rolls back when it goes away.
    {
        Transaction t(db);
        Query q(db, &t);
        q.setSql("INSERT INTO X VALUES (3)");
        q.execute();
        EXPECT_TRUE(t.active());
    }
    db.defaultTransaction().commit();
    EXPECT_EQ(count("X"), 2);
}

TEST_F(DbFixture, CommitClosesOpenCursors) {
    ddl("CREATE TABLE X (A INTEGER)");
    exec("INSERT INTO X VALUES (1)");
    exec("INSERT INTO X VALUES (2)");
    Query q(db);
    q.setSql("SELECT A FROM X");
    q.open();
    EXPECT_TRUE(q.isOpen());
    db.defaultTransaction().commit();
    EXPECT_FALSE(q.isOpen());
    EXPECT_TRUE(q.eof());
    q.next();  // harmless
    q.open();
    EXPECT_FALSE(q.eof());
}

TEST_F(DbFixture, PrepareOnceExecuteMany) {
    ddl("CREATE TABLE M (A INTEGER, B VARCHAR(10))");
    Query ins(db);
    ins.setSql("INSERT INTO M VALUES (:A, :B)");
    ins.prepare();
    for (int i = 0; i < 2000; ++i) {
        ins.paramByName("A").setInteger(i);
        // the kind of value changes from row to row: text, NULL, integer, double
        switch (i % 4) {
        case 0: ins.paramByName("B").setString(QString::number(i)); break;
        case 1: ins.paramByName("B").setNull(); break;
        case 2: ins.paramByName("B").setInteger(i); break;
        default: ins.paramByName("B").setDouble(i + 0.5); break;
        }
        ins.execute();
    }
    Query q(db);
    q.setSql("SELECT SUM(A) AS S, COUNT(B) AS C FROM M");
    q.open();
    EXPECT_EQ(q.fieldByName("S").asInt64(), 1999LL * 2000 / 2);
    EXPECT_EQ(q.fieldByName("C").asInteger(), 1500);
    q.close();
    q.setSql("SELECT A, B FROM M WHERE A < 8 ORDER BY A");
    QStringList got;
    for (q.open(); !q.eof(); q.next())
        got << (q.fieldByName("B").isNull() ? QStringLiteral("NULL") : q.fieldByName("B").asString());
    // (a double sent to a text column is formatted by the server)
    EXPECT_EQ(got.join(QLatin1Char(',')).toStdString(),
              "0,NULL,2,3.500000000000000,4,NULL,6,7.500000000000000");
}

TEST_F(DbFixture, DialectOneTraps) {
    Query q(db);
    // Integer division yields a double; a double-quoted text is a string literal.
    q.setSql("SELECT 7 / 2 AS Q, \"abc\" AS S, CAST(:N AS NUMERIC(15,2)) AS N FROM RDB$DATABASE");
    q.paramByName("N").setDouble(1.005);
    q.open();
    EXPECT_EQ(q.fieldByName("Q").asDouble(), 3.5);
    EXPECT_EQ(q.fieldByName("S").asString(), QStringLiteral("abc"));
    EXPECT_NEAR(q.fieldByName("N").asDouble(), 1.005, 1e-12);
}

TEST_F(DbFixture, TableAndColumnNames) {
    ddl("CREATE TABLE m_one (b_col INTEGER, a_col VARCHAR(2))");
    ddl("CREATE TABLE M_TWO (X INTEGER)");
    ddl("CREATE VIEW V_ONE AS SELECT X FROM M_TWO");
    EXPECT_EQ(db.tableNames(), (QStringList{"M_ONE", "M_TWO"}));
    EXPECT_FALSE(db.defaultTransaction().active());
    EXPECT_EQ(db.columnNames("m_one"), (QStringList{"B_COL", "A_COL"}));
    EXPECT_TRUE(db.columnNames("NONE").isEmpty());
}

TEST(DbConnection, FailuresAreReadable) {
    TempDatabase tdb(false);
    Connection c;
    try {
        c.open(tdb.dir() + "/missing.fdb", TempDatabase::user(), TempDatabase::password());
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("missing.fdb")) << e.message().toStdString();
    }
    EXPECT_FALSE(c.isOpen());
    // The file is dialect 1 with SJIS_0208 as its default character set.
    c.open(tdb.path(), TempDatabase::user(), TempDatabase::password());
    Query q(c);
    q.setSql("SELECT MON$SQL_DIALECT AS D, RDB$CHARACTER_SET_NAME AS CS "
             "FROM MON$DATABASE, RDB$DATABASE");
    q.open();
    EXPECT_EQ(q.fieldByName("D").asInteger(), 1);
    EXPECT_EQ(q.fieldByName("CS").asString().trimmed(), QStringLiteral("SJIS_0208"));
}

TEST_F(DbFixture, RepeatedParameterAndSingletonOutput) {
    ddl("CREATE TABLE RP (A INTEGER, B INTEGER, S VARCHAR(10))");
    Query ins(db);
    ins.setSql("INSERT INTO RP (A, B, S) VALUES (:V, :v + 1, ':V') RETURNING A, B, S");
    EXPECT_EQ(ins.paramNames(), QStringList{"V"});
    ins.paramByName("V").setInteger(5);
    ins.execute();
    EXPECT_EQ(ins.fieldByName("B").asInteger(), 6);
    EXPECT_EQ(ins.fieldByName("S").asString(), QStringLiteral(":V"));
    ins.paramByName("V").setInteger(6);
    ins.open();   // a singleton result reads as one row
    ASSERT_FALSE(ins.eof());
    EXPECT_EQ(ins.fieldByName("A").asInteger(), 6);
    ins.next();
    EXPECT_TRUE(ins.eof());

    Query q(db);
    q.setSql("SELECT COUNT(*) AS N FROM RP WHERE A = :X OR B = :X");
    q.paramByName("x").setInteger(6);
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 2);
    q.close();
    q.paramByName("X").setNull();   // NULL matches nothing, unlike 0
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 0);
    q.close();

    Query upd(db);
    upd.setSql("UPDATE RP SET S = 'x' WHERE A >= :A");
    struct Case { int a; std::int64_t rows; };
    for (const Case c : {Case{5, 2}, Case{6, 1}, Case{7, 0}}) {
        upd.paramByName("A").setInteger(c.a);
        upd.execute();
        EXPECT_EQ(upd.rowsAffected(), c.rows) << c.a;
    }
}

namespace {

// Runs `sql` in a query of its own (one that keeps its statement) and gives the first column
// of every row as text.
QStringList column(Connection& db, const QString& sql) {
    Query q(db);
    q.setKeepPrepared();
    q.setSql(sql);
    QStringList out;
    for (q.open(); !q.eof(); q.next()) out << q.field(0).asString();
    return out;
}

} // namespace

// A statement a query no longer needs stays prepared for the next query of the same text on
// the same connection; a query holding its statement keeps it to itself.
TEST_F(DbFixture, SameTextIsPreparedOnceAndStartsWithNullParameters) {
    ddl("CREATE TABLE T (K INTEGER, V VARCHAR(10))");
    const QString ins = QStringLiteral("INSERT INTO T (K, V) VALUES (:K, :V)");
    const QString sel = QStringLiteral("SELECT V FROM T WHERE K = :K OR (:K IS NULL AND K IS NULL) ORDER BY V");
    const auto start = nb::db::statementsPrepared();
    for (int k = 1; k <= 3; ++k) {
        Query q(db);
        q.setKeepPrepared();
        q.setSql(ins);
        q.paramByName("K").setInteger(k);
        q.paramByName("V").setString(QString::number(k * 11));
        q.execute();
    }
    EXPECT_EQ(nb::db::statementsPrepared() - start, 1u);
    {
        // A reused statement starts with NULL parameters, as a new one does.
        Query q(db);
        q.setKeepPrepared();
        q.setSql(ins);
        q.paramByName("V").setString(QStringLiteral("null"));
        q.execute();
    }
    EXPECT_EQ(column(db, QStringLiteral("SELECT COUNT(*) FROM T WHERE K IS NULL")), QStringList{"1"});

    // Two live queries of one text each have a statement, and their cursors run side by side.
    const auto before = nb::db::statementsPrepared();
    Query a(db), b(db);
    a.setKeepPrepared();
    b.setKeepPrepared();
    a.setSql(sel);
    b.setSql(sel);
    a.paramByName("K").setInteger(1);
    b.paramByName("K").setInteger(2);
    a.open();
    b.open();
    EXPECT_EQ(nb::db::statementsPrepared() - before, 2u);
    EXPECT_EQ(a.field(0).asString(), QStringLiteral("11"));
    EXPECT_EQ(b.field(0).asString(), QStringLiteral("22"));
    b.next();
    EXPECT_TRUE(b.eof());
    // Given new text, a query hands its statement on; taking it back costs no prepare, even
    // with its cursor left open, and the plan is still there.
    a.setSql(QStringLiteral("SELECT COUNT(*) FROM T"));
    a.open();
    const auto mid = nb::db::statementsPrepared();
    a.setSql(sel);
    a.paramByName("K").setInteger(3);
    a.open();
    EXPECT_EQ(a.field(0).asString(), QStringLiteral("33"));
    EXPECT_TRUE(a.plan().startsWith(QStringLiteral("PLAN"))) << a.plan().toStdString();
    EXPECT_EQ(nb::db::statementsPrepared(), mid);

    // The plan observer hears of a statement taken from the cache too.
    a.close();
    a.setSql(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    QStringList seen;
    nb::db::setPlanObserver([&seen](const QString& sql, const QString&) { seen << sql; });
    {
        Query c(db);
        c.setKeepPrepared();
        c.setSql(sel);
        c.open();
    }
    nb::db::setPlanObserver({});
    EXPECT_EQ(seen, QStringList{sel});
    EXPECT_EQ(nb::db::statementsPrepared(), mid);

    // A statement that failed to prepare is not kept: the same text works once it can.
    Query bad(db);
    bad.setKeepPrepared();
    bad.setSql(QStringLiteral("SELECT W FROM T"));
    EXPECT_THROW(bad.open(), DbError);
    ddl("ALTER TABLE T ADD W INTEGER");
    bad.open();
    EXPECT_FALSE(bad.eof());
}

// A kept query's text is parsed once per connection; a text that cannot be sent (a character
// the database's character set lacks) fails each time it is given, and the query it was given
// to runs nothing of its earlier text.
TEST_F(DbFixture, AFailedTextLeavesNothingOfTheEarlierOneToRun) {
    ddl("CREATE TABLE T (K INTEGER)");
    const QString bad = QStringLiteral("INSERT INTO T (K) SELECT 1 FROM RDB$DATABASE WHERE '\U0001F600' <> ''");
    Query q(db);
    q.setKeepPrepared();
    q.setSql(QStringLiteral("INSERT INTO T (K) VALUES (:K)"));
    q.paramByName("K").setInteger(7);
    q.execute();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(q.setSql(bad), DbError);
        EXPECT_THROW(q.execute(), DbError);
        EXPECT_THROW(q.paramByName("K"), DbError);
    }
    EXPECT_EQ(column(db, QStringLiteral("SELECT COUNT(*) FROM T")), QStringList{"1"});
}

// Kept statements hold their tables in use; DDL on the same connection still runs, and what
// is prepared afterwards sees the new tables.
TEST_F(DbFixture, DdlAfterKeptStatementsRunsAndIsSeen) {
    ddl("CREATE TABLE T (K INTEGER)");
    ddl("CREATE TABLE GONE (K INTEGER)");
    exec("INSERT INTO T VALUES (1)");
    db.defaultTransaction().commit();
    EXPECT_EQ(column(db, QStringLiteral("SELECT * FROM T")), QStringList{"1"});
    EXPECT_EQ(column(db, QStringLiteral("SELECT COUNT(*) FROM GONE")), QStringList{"0"});
    {
        Query q(db);
        q.setKeepPrepared();
        q.setSql(QStringLiteral("INSERT INTO GONE VALUES (:K)"));
        q.execute();
    }
    // Without the kept statements freed first the engine refuses: object TABLE "GONE" is in use.
    ddl("DROP TABLE GONE");
    ddl("ALTER TABLE T ADD W INTEGER");
    {
        Query q(db);
        q.setKeepPrepared();
        q.setSql(QStringLiteral("SELECT * FROM T"));
        q.open();
        EXPECT_EQ(q.fieldCount(), 2);
    }
    // The same through a query that runs the DDL.
    {
        Query q(db);
        q.setKeepPrepared();
        q.setSql(QStringLiteral("ALTER TABLE T DROP W"));
        q.execute();
        db.defaultTransaction().commit();
    }
    {
        Query q(db);
        q.setKeepPrepared();
        q.setSql(QStringLiteral("SELECT * FROM T"));
        q.open();
        EXPECT_EQ(q.fieldCount(), 1);
    }
    // The engine applies DDL at commit: what is prepared before that is not kept past it.
    exec("ALTER TABLE T ADD X INTEGER");
    column(db, QStringLiteral("SELECT * FROM T"));
    db.defaultTransaction().commit();
    const auto start = nb::db::statementsPrepared();
    column(db, QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(nb::db::statementsPrepared() - start, 1u);
}

// Another connection's changes of a table (what the schema upgrader does at another PC's
// login) neither fail nor leave this connection reading through a kept statement that no
// longer fits: a widened column reads and takes its new width.
TEST_F(DbFixture, KeptStatementsFollowAnotherConnectionsTableChanges) {
    ddl("CREATE TABLE T (K INTEGER NOT NULL, V VARCHAR(5))");
    exec("INSERT INTO T VALUES (1, 'abc')");
    db.defaultTransaction().commit();
    const QString sel = QStringLiteral("SELECT V FROM T WHERE K = 1");
    const QString upd = QStringLiteral("UPDATE T SET V = :V WHERE K = 1");
    EXPECT_EQ(column(db, sel), QStringList{"abc"});
    {
        Query q(db);
        q.setKeepPrepared();
        q.setSql(upd);
        q.paramByName("V").setString(QStringLiteral("xy"));
        q.execute();
        db.defaultTransaction().commit();
    }
    auto other = tdb.openAnother();
    for (const char* change : {"ALTER TABLE T ALTER COLUMN V TYPE VARCHAR(30)", "ALTER TABLE T ADD W INTEGER",
                               "CREATE INDEX T_V ON T (V)", "ALTER TABLE T ADD CONSTRAINT T_K UNIQUE (K)"}) {
        other->executeImmediate(QString::fromLatin1(change));
        other->defaultTransaction().commit();
    }
    {
        Query q(*other);
        q.setKeepPrepared();
        q.setSql(QStringLiteral("UPDATE T SET V = 'abcdefghijklmnopq'"));
        q.execute();
        other->defaultTransaction().commit();
    }
    EXPECT_EQ(column(db, sel), QStringList{"abcdefghijklmnopq"});
    Query q(db);
    q.setKeepPrepared();
    q.setSql(upd);
    q.paramByName("V").setString(QStringLiteral("0123456789abcdef"));
    q.execute();
    db.defaultTransaction().commit();
    EXPECT_EQ(column(*other, sel), QStringList{"0123456789abcdef"});
}

// close() frees the kept statements: the next connection prepares again.
TEST_F(DbFixture, CloseDropsKeptStatements) {
    ddl("CREATE TABLE T (K INTEGER)");
    const QString sel = QStringLiteral("SELECT COUNT(*) FROM T");
    column(db, sel);
    db.close();
    const auto start = nb::db::statementsPrepared();
    db.open(tdb.path(), TempDatabase::user(), TempDatabase::password());
    EXPECT_EQ(column(db, sel), QStringList{"0"});
    EXPECT_EQ(nb::db::statementsPrepared() - start, 1u);
}

// Only queries that ask keep their statements: one by one, or all made while a KeepPrepared
// scope of their connection lives.
TEST_F(DbFixture, OnlyQueriesThatAskKeepTheirStatements) {
    ddl("CREATE TABLE T (K INTEGER)");
    const QString sel = QStringLiteral("SELECT COUNT(*) FROM T");
    auto prepares = [&](bool keep) {
        const auto start = nb::db::statementsPrepared();
        for (int i = 0; i < 3; ++i) {
            Query q(db);
            q.setKeepPrepared(keep);
            q.setSql(sel);
            q.open();
        }
        return nb::db::statementsPrepared() - start;
    };
    EXPECT_EQ(prepares(false), 3u);
    EXPECT_EQ(prepares(true), 1u);
    EXPECT_EQ(prepares(false), 3u);  // and a query that does not ask leaves the kept one alone
    auto plain = [&] {
        Query q(db);
        q.setSql(sel);
        q.open();
    };
    const auto start = nb::db::statementsPrepared();
    {
        const nb::db::KeepPrepared keep(db);
        for (int i = 0; i < 3; ++i) plain();
    }
    EXPECT_EQ(nb::db::statementsPrepared() - start, 0u);
    plain();
    EXPECT_EQ(nb::db::statementsPrepared() - start, 1u);
}
