// The working-database fixture: the upgraded seed holds the upgrader's columns, each
// instance is a private copy, and the main program's data module can be pointed at it.

#include "DataModule1.h"
#include "tests/support/WorkingDatabase.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using nb::test::WorkingDatabase;

// Checks the database support the form tests rest on. Each WorkingDatabase opens its own file,
// runs SQL through exec and scalar, and can open a further connection to the same file. attach
// hands that file to a TDM1, after which work committed through the data module is visible to the
// other connection.
TEST(WorkingDatabase, HoldsTheUpgradedColumns)
{
    WorkingDatabase wdb;
    const QStringList office = wdb.connection().columnNames(QStringLiteral("M_JIGYOSYA"));
    for (const char* c : {"FAX", "NOT_USE", "TIIKI_KUBUN_WARIAI", "SYOGU_KAIZEN_CAREER"})
        EXPECT_TRUE(office.contains(QLatin1String(c))) << c;
    EXPECT_TRUE(wdb.connection().tableNames().contains(QStringLiteral("R_CAREER_PATH")));
    EXPECT_EQ(QStringLiteral("DB_NOBELSA2012.FDB"), QFileInfo(wdb.path()).fileName());
}

TEST(WorkingDatabase, EachInstanceIsAPrivateCopy)
{
    WorkingDatabase a;
    WorkingDatabase b;
    ASSERT_NE(a.path(), b.path());
    // The count is taken before the delete in the other copy, so the test needs no fixed number of
    // seed rows.
    const int before = b.scalar(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON")).toInt();
    a.exec(QStringLiteral("DELETE FROM M_SICHOSON"));
    EXPECT_EQ(0, a.scalar(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON")).toInt());
    EXPECT_EQ(before, b.scalar(QStringLiteral("SELECT COUNT(*) FROM M_SICHOSON")).toInt());
}

TEST(WorkingDatabase, PointsTheDataModuleAtItself)
{
    TDM1 dm;  // outlives wdb, which disconnects it at its end
    WorkingDatabase wdb;
    wdb.attach(dm);
    ASSERT_TRUE(dm.Connected());
    EXPECT_EQ(wdb.path(), dm.IBDatabase1.databaseName());
    {
        // The block ends the unit of work before the second connection reads, and that connection
        // sees only what was committed.
        TDM1::Work work(dm);
        nb::db::Query q(work.db(), &work.tr());
        q.setSql(QStringLiteral("UPDATE M_JIGYOSYA SET FAX = :FAX"));
        q.paramByName(QStringLiteral("FAX")).setString(QStringLiteral("03-0000-0000"));
        q.execute();
        work.commit();
    }
    auto other = wdb.openAnother();
    nb::db::Query q(*other);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM M_JIGYOSYA WHERE FAX <> '03-0000-0000'"));
    q.open();
    EXPECT_EQ(0, q.field(0).asInteger());
}
