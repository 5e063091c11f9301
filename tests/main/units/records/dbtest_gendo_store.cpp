// The cap-day rewrite written into the stored lines on a real embedded database: only the
// office's mobility visits of the month change, an addition line carrying the money line's
// values follows it, another office's visit on the same day is left alone.
#include "JissekiRows.h"
#include "records/UnitGendoStore.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

constexpr int kOwn = 3, kOther = 4, kR = 9, kIdou = 2;

class GendoStore : public ::testing::Test {
protected:
    nb::test::WorkingDatabase wdb;
    jissekirows::Rows rows{wdb};
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    TJissekiMonthKey key{200610, kR, kOwn, kIdou};

    void money(int id, int yen, int burden, int transfer, int over = 0, bool piece = true)
    {
        wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET SERVICE_YEN = %2, HONNIN_HUTAN = %3, KYUFU_IKOUGAKU = %4, "
                                "  HONNIN_HUTAN_OVER = %5, SERVICE_JIKANTAI = %6 WHERE SERVICE_MEISAI_ID = %1")
                     .arg(id)
                     .arg(yen)
                     .arg(burden)
                     .arg(transfer)
                     .arg(over)
                     .arg(piece ? 0 : -1));
    }
    std::pair<int, int> stored(int id)
    {
        return {wdb.scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt(),
                wdb.scalar(QStringLiteral("SELECT KYUFU_IKOUGAKU FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt()};
    }

    void SetUp() override
    {
        rows.office(kOwn, QStringLiteral("1310000003"), QStringLiteral("自事業所"), 1000, 0, 0, kIdou);
        rows.office(kOther, QStringLiteral("1310000004"), QStringLiteral("他事業所"), 1000, 0, 0, kIdou);
        rows.helper(42, QStringLiteral("山田　花子"));
        // Inserted out of order: the rewrite goes by date and start, not by id.
        rows.line(1, kOwn, kIdou, kR, 20061023, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 121111, 300);
        rows.line(2, kOwn, kIdou, kR, 20061005, 1, QStringLiteral(" 9:00"), QStringLiteral("11:00"), 1, 121111, 500);
        rows.line(3, kOwn, kIdou, kR, 20061005, 1, QStringLiteral(" 9:00"), QStringLiteral("11:00"), 1, 121112, 100, 121112, 0);
        rows.line(4, kOwn, kIdou, kR, 20061023, 1, QStringLiteral(" 9:30"), QStringLiteral("10:00"), 1, 121111, 300);
        rows.line(5, kOther, kIdou, kR, 20061023, 1, QStringLiteral("13:00"), QStringLiteral("14:00"), 1, 121111, 300);
        money(2, 6000, 6000, 0);
        money(3, 6000, 6000, 0, 0, false);  // the addition line's copy
        money(4, 3000, 3000, 0);
        money(1, 3000, 300, 2700);
        money(5, 3000, 3000, 0);
    }
};

TEST_F(GendoStore, SetAndReleaseOnTheStoredLines)
{
    const std::vector<TGendoVisit> v = ReadGendoVisits(db, tr, key);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].LineId, 2);
    EXPECT_EQ(v[1].LineId, 4);
    EXPECT_EQ(v[1].StartTime, 930);
    EXPECT_EQ(v[2].LineId, 1);

    // The 23rd at 9:30: both visits of that day from 9:30 on are 0.
    EXPECT_EQ(RewriteStoredGendoBurdens(db, tr, key, std::nullopt, TGendoPoint{23, 930}, 9300, SplitToCeiling), 2);
    EXPECT_EQ(stored(4), std::make_pair(0, 3000));
    EXPECT_EQ(stored(1), std::make_pair(0, 3000));
    EXPECT_EQ(stored(2), std::make_pair(6000, 0));
    EXPECT_EQ(stored(5), std::make_pair(3000, 0));  // another office

    // Moved to the 5th: the first visit and its addition line's copy follow.
    RewriteStoredGendoBurdens(db, tr, key, TGendoPoint{23, 930}, TGendoPoint{5, 0}, 9300, SplitToCeiling);
    EXPECT_EQ(stored(2), std::make_pair(0, 6000));
    EXPECT_EQ(stored(3), std::make_pair(0, 6000));

    // Released: split again against the ceiling with the running sum.
    RewriteStoredGendoBurdens(db, tr, key, TGendoPoint{5, 0}, std::nullopt, 9300, SplitToCeiling);
    EXPECT_EQ(stored(2), std::make_pair(6000, 0));
    EXPECT_EQ(stored(3), std::make_pair(6000, 0));
    EXPECT_EQ(stored(4), std::make_pair(3000, 0));
    EXPECT_EQ(stored(1), std::make_pair(300, 2700));
    EXPECT_EQ(stored(5), std::make_pair(3000, 0));
    tr.commit();
}

} // namespace
