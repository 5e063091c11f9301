// Contract rows on a working database: a written row reads back whole in list order with its
// names, history numbers per sub-service, the offices each revision offers, and the bulk
// end writing exactly its rows (or, when it fails midway and the action rolls back, none).

#include "main/units/recipients/UnitKeiyakuStore.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace nb::contracts;

// Gives each test a database, its connection and the default transaction. Writes a test leaves
// uncommitted are rolled back in TearDown; a test that commits keeps them past that point.
class KeiyakuStore : public ::testing::Test {
protected:
    nb::test::WorkingDatabase wdb;
    // db and tr refer into wdb, and members are initialised in order of declaration, so wdb has to
    // stay first.
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    void TearDown() override { tr.rollback(); }

    // Builds a contract row for recipient 7, history 1, kind 1. Only sub-service and history
    // number tell its key apart, so two calls with the same pair would describe the same contract.
    TKeiyakuRow row(int sub, int hno, int start, int reason, int kisai = 1)
    {
        TKeiyakuRow r;
        r.riyousyaId = 7;
        r.riyousyaHistoryNo = 1;
        r.kind = 1;
        r.sub = sub;
        r.historyNo = hno;
        r.entryDate = 20261215;
        r.jigyosyaId = 0;
        r.amount = 90;
        r.start = start;
        r.reason = reason;
        r.kisaiNo = kisai;
        return r;
    }
    // Turns the matching rows into one string for comparing whole states. Sorting by the key
    // columns makes the result independent of storage order, and the loop bound 7 must match the
    // number of selected columns.
    QString dump(const QString& where)
    {
        nb::db::Query q(db, &tr);
        q.setSql("SELECT RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, KEIYAKU_SERVICE_ID, HISTORY_NO, END_DATE, HENKOU_RIYUU_ID,"
                 " OUTPUT_FLAG FROM M_KEIYAKU WHERE " + where + " ORDER BY 1, 2, 3, 4");
        QStringList out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList f;
            for (int i = 0; i < 7; ++i) f << q.field(i).asString();
            out << f.join(',');
        }
        q.close();
        return out.join(' ');
    }
};

TEST_F(KeiyakuStore, RowsReadBackInListOrderAndNumbersCount)
{
    // With no rows stored yet, numbering starts at 1.
    EXPECT_EQ(NextKeiyakuHistoryNo(db, &tr, 7, 1, 1, 1), 1);
    TKeiyakuRow a = row(1, 1, 20061001, 1);
    a.end = 20070331;
    a.used = 45;
    a.yobi = 1;
    a.outputFlag = 1;
    InsertKeiyaku(db, &tr, a);
    InsertKeiyaku(db, &tr, row(1, 2, 20061001, 2));
    InsertKeiyaku(db, &tr, row(2, 1, 20070101, 1));
    // Sub-service 1 now has numbers 1 and 2, so 3 is next. Sub-service 3 still starts at 1,
    // because rows of other sub-services do not count.
    EXPECT_EQ(NextKeiyakuHistoryNo(db, &tr, 7, 1, 1, 1), 3);
    EXPECT_EQ(NextKeiyakuHistoryNo(db, &tr, 7, 1, 1, 3), 1);
    const auto rows = LoadKeiyakuRows(db, &tr, 7, 1);
    ASSERT_EQ(rows.size(), 3u);
    // The list runs from the latest start day to the earliest, so sub-service 2, starting
    // 20070101, comes before both rows of 20061001.
    EXPECT_EQ(rows[0].sub, 2);
    EXPECT_EQ(rows[1].historyNo, 2);  // the ending row first on the same start day
    const TKeiyakuRow& b = rows[2];
    EXPECT_EQ(b.end, 20070331);
    EXPECT_EQ(b.used, 45);
    EXPECT_EQ(b.yobi, 1);
    EXPECT_EQ(b.outputFlag, 1);
    // The test never sets reasonName; loading fills it in from the reason number.
    EXPECT_FALSE(b.reasonName.isEmpty());
    a.amount = 120;
    // The row is found by its key and the number of rows changed is returned. The same call gives
    // 0 once the row is deleted, so an update never inserts.
    EXPECT_EQ(UpdateKeiyaku(db, &tr, a), 1);
    EXPECT_EQ(LoadKeiyakuRow(db, &tr, 7, 1, 1, 1, 1)->amount, 120);
    EXPECT_EQ(DeleteKeiyaku(db, &tr, 7, 1, 1, 1, 1), 1);
    EXPECT_FALSE(LoadKeiyakuRow(db, &tr, 7, 1, 1, 1, 1).has_value());
    EXPECT_EQ(UpdateKeiyaku(db, &tr, a), 0);
    EXPECT_EQ(LoadKeiyakuReasons(db, &tr, false).size() + LoadKeiyakuReasons(db, &tr, true).size() > 0, true);
}

TEST_F(KeiyakuStore, OfficeListsOfEachRevision)
{
    // The two offices differ in name and in NOT_USE only, so that flag alone explains why 902 is
    // not offered.
    wdb.exec("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, SIEN_KUBUN_ID, JIGYO_SERVICE_ID, NOT_USE) VALUES (901, 'A', 1, 1, 0)");
    wdb.exec("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, SIEN_KUBUN_ID, JIGYO_SERVICE_ID, NOT_USE) VALUES (902, 'B', 1, 1, 1)");
    const QStringList now = LoadKeiyakuOffices(db, &tr, KeiyakuProfileH1810(), 1, 1);
    EXPECT_TRUE(now.contains("901\tA"));
    EXPECT_FALSE(now.contains("902\tB"));  // not in use
    const int service = wdb.scalar("SELECT FIRST 1 JIGYO_SERVICE_ID FROM M_JIGYO_SERVICE WHERE JIGYO_SERVICE_NAIYOU_ID = 1 AND HOU_KUBUN = 1").toInt();
    // Office 902 moves to a service id looked up in M_JIGYO_SERVICE before the older form's list
    // is read. Its NOT_USE stays 1, so finding it there shows that the flag is not applied.
    wdb.exec(QString("UPDATE M_JIGYOSYA SET JIGYO_SERVICE_ID = %1 WHERE JIGYOSYA_ID = 902").arg(service));
    const QStringList older = LoadKeiyakuOffices(db, &tr, KeiyakuProfileFirst(), 1, 1);
    EXPECT_TRUE(older.contains("902\tB"));  // unfiltered in the older forms
}

TEST_F(KeiyakuStore, BulkEndWritesItsRowsOrNone)
{
    InsertKeiyaku(db, &tr, row(1, 1, 20060401, 1));
    InsertKeiyaku(db, &tr, row(2, 1, 20060401, 3));
    InsertKeiyaku(db, &tr, row(3, 1, 20061101, 1));
    // Commits the starting rows, so that the rollback after the forced failure undoes the bulk end
    // alone.
    tr.commit();
    // Selects contracts that started before 20061001. The one starting 20061101 is left out, which
    // leaves two.
    const TBulkEndPlan plan = PlanBulkEnd(LoadAllKeiyakuKeys(db, &tr), 20061001, 20060930);
    ASSERT_EQ(plan.rows.size(), 2u);
    const QString before = dump("RIYOUSYA_ID = 7");
    // The callback receives the running count of rows and throws at the second. ApplyBulkEnd lets
    // the exception through, and the caller's rollback restores the rows.
    EXPECT_THROW(ApplyBulkEnd(db, &tr, plan.rows, 20060930, [](int done) {
                     if (done == 2) throw std::runtime_error("forced");
                 }),
                 std::runtime_error);
    tr.rollback();
    EXPECT_EQ(dump("RIYOUSYA_ID = 7"), before);
    int steps = 0;
    EXPECT_EQ(ApplyBulkEnd(db, &tr, plan.rows, 20060930, [&](int) { ++steps; }), 2);
    EXPECT_EQ(steps, 2);
    // Both ended rows get the end date, reason 4 and output flag 1, whatever their reason was
    // before (1 and 3). The third keeps end 0, reason 1 and flag 0.
    EXPECT_EQ(dump("RIYOUSYA_ID = 7"), "7,1,1,1,20060930,4,1 7,1,2,1,20060930,4,1 7,1,3,1,0,1,0");
}

} // namespace
