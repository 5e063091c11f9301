// The month row of the 2006-10 and 2007-04 eras on a real embedded database: the 25 columns
// stored as the totals and the form's values give them (an empty typed amount as 0, no
// subsidy column written), the second save updating this office's row, the empty month
// deleting it; another office's row of the same recipient, kind and month stays as it is.
#include "JissekiRows.h"
#include "records/UnitMonthTotalEra.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

// Both offices get lines and a month row for the same recipient, kind and month, so the office id
// is the only key part that tells their month rows apart.
constexpr int kOwn = 3;
constexpr int kOther = 4;
constexpr int kR = 9;

// The parameter is the service month as yyyymm. Each value runs as a separate test with its own
// fixture, so no rows carry over between eras.
class MonthRow2006 : public ::testing::TestWithParam<int> {
protected:
    nb::test::WorkingDatabase wdb;
    // Members initialize in declaration order: rows, db and tr are all built from wdb, so wdb has
    // to stay declared first.
    jissekirows::Rows rows{wdb};
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();

    int month() const { return GetParam(); }
    // The result is dereferenced at once, so each month in the suite's value list must have an era
    // profile for KindIdou.
    const TMonthTotalEraProfile& era() const { return *MonthTotalEraFor(KindIdou, month()); }
    // The text goes into the select list unquoted, so an aggregate such as COUNT(*) works as well
    // as a column name.
    QString own(const char* column)
    {
        return QStringLiteral("SELECT %1 FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = %2 AND JIGYO_SERVICE_ID = 2 "
                              "AND RIYOUSYA_ID = %3 AND SERVICE_YMONTH = %4")
            .arg(QLatin1String(column))
            .arg(kOwn)
            .arg(kR)
            .arg(month());
    }
    // Builds the record from the lines stored at the moment of the call, so lines must be written
    // or deleted before it. The typed amount goes in twice: into the calculation, where it changes
    // the charge, and into the record, where it is stored.
    TMonthTotalEraRecord record(std::optional<int> typed)
    {
        TMonthTotalEraInput in;
        in.Kind = KindIdou;
        in.YMonth = month();
        in.Lines = ReadMonthLineSums(db, tr, TMonthTotalKey{kOwn, KindIdou, kR, month()});
        in.GaisyutuGendoYen = 1000;
        in.JogenKanriGaku = typed;
        TMonthTotalEraRecord r;
        r.Key = TMonthTotalKey{kOwn, KindIdou, kR, month()};
        r.RiyousyaHistoryNo = 2;
        r.HonninJogenGaku = 1000;
        // Index 0 lands in KEIYAKU_SIKYU_RYO1 and index 1 in RYO2; the entries not set here are
        // expected as 0.
        r.KeiyakuSikyuRyo[0] = 600;
        r.KeiyakuSikyuRyo[1] = 300;
        r.HonninHutanTanka = 1000;
        r.HuyoHutanTanka = 0;
        r.PlanDays = 1;
        r.RecordDays = 2;
        r.JissekiMode = true;
        r.JogenKanriKekka = -1;
        r.JogenKanriGaku = typed;
        r.Totals = CalcMonthTotalsEra(era(), in);
        return r;
    }
};

// The three saves build on each other: the update needs the row the insert left, and the delete
// needs that row still there.
TEST_P(MonthRow2006, StoresTheColumnsBesideAnotherOfficesRow)
{
    rows.office(kOwn, QStringLiteral("1310000003"), QStringLiteral("自事業所"), 1000, 0, 0, 2);
    rows.office(kOther, QStringLiteral("1310000004"), QStringLiteral("他事業所"), 1000, 0, 0, 2);
    // Dates are yyyymmdd numbers: 200610 * 100 + 5 is 20061005.
    const int d = month() * 100;
    rows.line(1, kOwn, 2, kR, d + 5, 1, QStringLiteral(" 9:00"), QStringLiteral("11:00"), 1, 121111, 1000);
    rows.line(2, kOwn, 2, kR, d + 6, 2, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 121211, 235);
    // Were this line counted for the own office, the total would be 1,312 instead of 1,235.
    rows.line(3, kOther, 2, kR, d + 6, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 121111, 77);
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_YMONTH, "
                            "SERVICE_TOTAL_YEN, JOSEI_SEIKYU) VALUES (%1, 2, %2, %3, 77, 5)")
                 .arg(kOther)
                 .arg(kR)
                 .arg(month()));

    // 1,235 units: 12,350 yen, share 1,235 over the ceiling of 1,000: charge 1,000.
    EXPECT_EQ(SaveMonthTotalEra(db, tr, era(), record(std::nullopt)), TSaveMonthResult::Inserted);
    tr.commit();
    const struct { const char* column; int value; } want[] = {
        {"JIGYOSYA_ID", kOwn}, {"JIGYO_SERVICE_ID", 2}, {"RIYOUSYA_ID", kR}, {"RIYOUSYA_HISTORY_NO", 2},
        {"SERVICE_YMONTH", month()}, {"RIYOUSYA_HUTAN_DEFAULT", 1235}, {"RIYOUSYA_JOUGEN_GAKU", 1000},
        {"HONNIN_RIYOUSYA_HUTAN", 1000}, {"HUYO_RIYOUSYA_HUTAN", 0}, {"SERVICE_TOTAL_YEN", 1235},
        {"SIENHI_TOTAL_YEN", 12350}, {"SIENHI_SEIKYU_YEN", 11350}, {"KEIKAKU_USED_SU", 1}, {"JISSEKI_USED_SU", 2},
        {"KEIYAKU_SIKYU_RYO1", 600}, {"KEIYAKU_SIKYU_RYO2", 300}, {"KEIYAKU_SIKYU_RYO3", 0},
        {"KEIYAKU_SIKYU_RYO4", 0}, {"KEIYAKU_SIKYU_RYO5", 0}, {"HONNIN_RIYOUSYA_HUTAN_TANKA", 1000},
        {"HUYO_RIYOUSYA_HUTAN_TANKA", 0}, {"KEIKAKU_JISSEKI", 1}, {"JOGEN_KANRI_KEKKA", -1},
        {"JOGEN_KANRI_CHOSEI_GAKU", 0}, {"JOGEN_KANRI_GAKU", 0},
    };
    for (const auto& w : want) {
        const QVariant v = wdb.scalar(own(w.column));
        // A null QVariant converts to 0, so without this check an unwritten column would pass
        // wherever 0 is expected.
        EXPECT_FALSE(v.isNull()) << w.column;
        EXPECT_EQ(v.toInt(), w.value) << w.column;
    }
    for (const char* unwritten : {"JOSEI_JITITAI", "JOSEI_SEIKYU", "JOSEI_RIYOUSYA_FUTAN"})
        EXPECT_TRUE(wdb.scalar(own(unwritten)).isNull()) << unwritten;

    // A typed 800 updates the same row.
    EXPECT_EQ(SaveMonthTotalEra(db, tr, era(), record(800)), TSaveMonthResult::Updated);
    tr.commit();
    EXPECT_EQ(wdb.scalar(own("COUNT(*)")).toInt(), 1);
    EXPECT_EQ(wdb.scalar(own("JOGEN_KANRI_GAKU")).toInt(), 800);
    // The lines are unchanged, so the total stays 12,350 yen; the typed 800 replaces the charge of
    // 1,000: 12,350 - 800 = 11,550.
    EXPECT_EQ(wdb.scalar(own("SIENHI_SEIKYU_YEN")).toInt(), 11550);

    // The lines deleted, no day left: this office's row goes, the other office's stays.
    wdb.exec(QStringLiteral("DELETE FROM R_SERVICE_MEISAI WHERE JIGYOSYA_ID = %1").arg(kOwn));
    TMonthTotalEraRecord empty = record(std::nullopt);
    // record() always sets one plan day and two record days, so both must be cleared for the month
    // to count as empty. The other office's line is still stored and must not keep this row alive.
    empty.PlanDays = empty.RecordDays = 0;
    EXPECT_EQ(SaveMonthTotalEra(db, tr, era(), empty), TSaveMonthResult::Deleted);
    tr.commit();
    EXPECT_EQ(wdb.scalar(own("COUNT(*)")).toInt(), 0);
    const QString other = QStringLiteral("FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = %1").arg(kOther);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN ") + other).toInt(), 77);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT JOSEI_SEIKYU ") + other).toInt(), 5);
}

INSTANTIATE_TEST_SUITE_P(Eras, MonthRow2006, ::testing::Values(200610, 200704));

} // namespace
