// A report over a real query: the master rows come from the database, and every run starts
// again from the first row.
#include "SampleReport.h"

#include "platform/report/PageRenderer.h"
#include "platform/report/QueryRowSource.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace nb::report;

TEST(ReportQuery, RunsOverTheRowsOfAQuery)
{
    nb::test::TempDatabase db;
    auto& conn = db.connection();
    conn.executeImmediate(QStringLiteral("CREATE TABLE T_LIST (LINE_NO INTEGER, NAME VARCHAR(20), KINGAKU INTEGER)"));
    conn.defaultTransaction().commit();
    nb::db::Query ins(conn);
    ins.setSql(QStringLiteral("INSERT INTO T_LIST (LINE_NO, NAME, KINGAKU) VALUES (:LINE_NO, :NAME, :KINGAKU)"));
    for (int i = 1; i <= 7; ++i) {
        ins.paramByName(QStringLiteral("LINE_NO")).setInteger(i);
        ins.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("髙橋%1").arg(i));
        ins.paramByName(QStringLiteral("KINGAKU")).setInteger(i * 1000);
        ins.execute();
    }
    conn.defaultTransaction().commit();

    nb::db::Query q(conn);
    q.setSql(QStringLiteral("SELECT NAME, KINGAKU FROM T_LIST ORDER BY LINE_NO"));
    QueryRowSource rows(q);
    int scrolls = 0;
    rows.AfterScroll = [&](RowSource&) { ++scrolls; };

    sample::ListReport r(0);
    // The sample report reads the memory rows; point its row panel at the query instead.
    r.row->OnBeforePrint = [&](TLRPanel& p, PrintStatus& status) {
        if (rows.eof()) {
            status = psLineOnly;
            return;
        }
        p.item(QStringLiteral("ItemName"))->Text = rows.asString(QStringLiteral("NAME"));
        p.item(QStringLiteral("ItemKingaku"))->setValue(rows.asInt64(QStringLiteral("KINGAKU")));
    };
    r.row->OnAfterPrint = [&](TLRPanel&) { rows.next(); };

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (rows.isOpen())
            rows.first();
        else
            rows.open();
        RecordingOutput out;
        r.rep.runPrintJob(out, [&] { return rows.eof(); });
        ASSERT_EQ(out.pages().size(), 2u);
        EXPECT_NE(out.pages()[0].findText(QStringLiteral("髙橋1")), nullptr);
        EXPECT_NE(out.pages()[0].findText(QStringLiteral("5,000")), nullptr);
        EXPECT_NE(out.pages()[1].findText(QStringLiteral("髙橋7")), nullptr);
        EXPECT_EQ(out.pages()[1].findText(QStringLiteral("髙橋5")), nullptr);
    }
    EXPECT_EQ(scrolls, 2 * 8); // arriving at each of the 7 rows and at the end, twice
    EXPECT_TRUE(rows.fieldValue(QStringLiteral("NAME")).isNull());
}
