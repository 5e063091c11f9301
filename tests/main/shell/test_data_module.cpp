// The data module's unit of work: nested Works join the outermost one, which alone commits or
// rolls back; a write outside any Work is refused while the tests run.

#include "DataModule1.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class DataModuleWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<nb::test::TempDatabase>();
        db->connection().executeImmediate(QStringLiteral("CREATE TABLE T (N INTEGER)"));
        db->connection().defaultTransaction().commit();
        db->connection().close();
        dm.DatabaseName = db->path();
        TDM1::StrictWork = true;
    }
    int rows()
    {
        auto c = db->openAnother();
        nb::db::Query q(*c);
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM T"));
        q.open();
        const int n = q.fieldByName(QStringLiteral("N")).asInteger();
        q.close();
        c->defaultTransaction().commit();
        return n;
    }
    void insert(TDM1::Work& w, int n)
    {
        nb::db::Query q(w.db(), &w.tr());
        q.setSql(QStringLiteral("INSERT INTO T (N) VALUES (:N)"));
        q.paramByName(QStringLiteral("N")).setInteger(n);
        q.execute();
    }
    std::unique_ptr<nb::test::TempDatabase> db;
    TDM1 dm;
};

TEST_F(DataModuleWork, AnInnerWorkJoinsTheOuterOne)
{
    {
        TDM1::Work outer(dm);
        insert(outer, 1);
        {
            TDM1::Work inner(dm);
            insert(inner, 2);
            inner.commit();  // joins: nothing is permanent yet
        }
        EXPECT_EQ(0, rows());
        EXPECT_TRUE(dm.IBTransaction1.active());
        outer.rollback();
    }
    EXPECT_EQ(0, rows());  // the outer rollback undid both

    {
        TDM1::Work outer(dm);
        insert(outer, 1);
        {
            TDM1::Work inner(dm);
            insert(inner, 2);
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(2, rows());
    EXPECT_EQ(0, dm.WorkDepth());

    // An inner Work that fails spoils the outer one: its commit undoes everything and says so.
    {
        TDM1::Work outer(dm);
        insert(outer, 3);
        {
            TDM1::Work inner(dm);
            insert(inner, 4);
        }
        EXPECT_THROW(outer.commit(), nb::db::DbError);
    }
    EXPECT_EQ(2, rows());
    EXPECT_FALSE(dm.IBTransaction1.active());
}

// A commit the database refuses (here a commit trigger raising an exception for one
// connection, as a full disk refuses the commit of a large action): the Work says so, and
// nothing of its writes is pending afterwards, so the next Work commits only its own rows.
TEST_F(DataModuleWork, AFailedCommitLeavesNothingForTheNextWork)
{
    {
        auto c = db->openAnother();
        c->executeImmediate(QStringLiteral("CREATE SEQUENCE G_FAIL_COMMIT"));
        c->executeImmediate(QStringLiteral("CREATE EXCEPTION E_COMMIT_REFUSED 'commit refused'"));
        c->defaultTransaction().commit();
        c->executeImmediate(QStringLiteral(
            "CREATE TRIGGER T_REFUSE_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
            "IF (GEN_ID(G_FAIL_COMMIT, 0) = CURRENT_CONNECTION) THEN EXCEPTION E_COMMIT_REFUSED; END"));
        c->defaultTransaction().commit();
    }
    // The sequence names the connection whose commits fail; it changes at once, outside any
    // transaction.
    auto refuseCommitsOf = [&](nb::db::Connection& conn, nb::db::Transaction* tr) {
        nb::db::Query q(conn, tr);
        q.setSql(QStringLiteral("SELECT CURRENT_CONNECTION AS C, GEN_ID(G_FAIL_COMMIT, 0) AS G FROM RDB$DATABASE"));
        q.open();
        const int step = q.fieldByName(QStringLiteral("C")).asInteger() - q.fieldByName(QStringLiteral("G")).asInteger();
        q.close();
        q.setSql(QStringLiteral("SELECT GEN_ID(G_FAIL_COMMIT, %1) FROM RDB$DATABASE").arg(step));
        q.open();
        q.close();
    };
    {
        TDM1::Work work(dm);
        for (int n = 1; n <= 3000; ++n)
            insert(work, n);
        refuseCommitsOf(work.db(), &work.tr());
        EXPECT_THROW(work.commit(), nb::db::DbError);
    }
    EXPECT_FALSE(dm.IBTransaction1.active());
    EXPECT_EQ(0, dm.WorkDepth());
    {
        // Room again: the next action's commit goes through.
        auto c = db->openAnother();
        nb::db::Transaction tr(*c);
        tr.start();
        nb::db::Query q(*c, &tr);
        q.setSql(QStringLiteral("SELECT GEN_ID(G_FAIL_COMMIT, -GEN_ID(G_FAIL_COMMIT, 0)) FROM RDB$DATABASE"));
        q.open();
        q.close();
        tr.commit();
    }
    {
        TDM1::Work work(dm);
        insert(work, 4000);
        work.commit();
    }
    EXPECT_EQ(1, rows());
}

TEST_F(DataModuleWork, AWriteOutsideAnyWorkIsRefused)
{
    nb::db::Query q(dm.db());
    q.setSql(QStringLiteral("INSERT INTO T (N) VALUES (1)"));
    EXPECT_THROW(q.execute(), std::logic_error);
    EXPECT_THROW(dm.db().executeImmediate(QStringLiteral("DELETE FROM T")), std::logic_error);
    // Reading needs no Work.
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM T"));
    q.open();
    EXPECT_EQ(0, q.fieldByName(QStringLiteral("N")).asInteger());
    q.close();
    if (dm.IBTransaction1.active())
        dm.IBTransaction1.commit();
    EXPECT_EQ(0, rows());
}

} // namespace
