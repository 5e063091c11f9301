// Service-code periods: the revision of the service-code table that serves a month.
#include "UnitHistory.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace UnitHistory;

// Each period is tried at its first and last month, since a wrong boundary shows only there.
// Periods differ in length: the one from 200604 ends after six months, because 200610 opens the
// next. The latest stays open, so 209912 still gets 20240401.
TEST(SupplyDate, PeriodOfEveryMonthBoundary)
{
    const struct {
        int month;
        int firstDay;  // 0: no period
    } cases[] = {
        {200303, 0},
        {200304, 20030401}, {200403, 20030401},
        {200404, 20040401}, {200503, 20040401},
        {200504, 20050401}, {200603, 20050401},
        {200604, 20060401}, {200609, 20060401},
        {200610, 20061001}, {200903, 20061001},
        {200904, 20090401}, {201203, 20090401},
        {201204, 20120401}, {201403, 20120401},
        {201404, 20140401}, {201503, 20140401},
        {201504, 20150401}, {201803, 20150401},
        {201804, 20180401}, {201909, 20180401},
        {201910, 20191001}, {202103, 20191001},
        {202104, 20210401}, {202403, 20210401},
        {202404, 20240401}, {209912, 20240401},
        {0, 0},
    };
    for (const auto& c : cases) {
        // value_or turns a missing period into the 0 that the table uses for it.
        const std::optional<int> day = GetSupplyDate(c.month);
        EXPECT_EQ(day.value_or(0), c.firstDay) << c.month;
        // Without a period the condition is empty, so the SQL text holds no :SUPPLY_DATE
        // placeholder to bind.
        EXPECT_EQ(GetSupplyDateCondition(c.month),
                  c.firstDay ? QStringLiteral("AND SUPPLY_DATE=:SUPPLY_DATE") : QString())
            << c.month;
    }
}

struct FakeQuery {
    struct Param {
        // Points into the query's own map, because paramByName returns the Param by value. A Param
        // must not outlive its query.
        std::map<QString, int>* values;
        QString name;
        void setInteger(int v) { (*values)[name] = v; }
    };
    std::map<QString, int> values;
    Param paramByName(const QString& name) { return Param{&values, name}; }
};

TEST(SupplyDate, BindsTheFirstDayAsAParameter)
{
    FakeQuery q;
    EXPECT_TRUE(BindSupplyDate(q, 200610));
    EXPECT_EQ(q.values.at(QStringLiteral("SUPPLY_DATE")), 20061001);

    // With no period, binding returns false and touches no parameter, which matches the empty
    // condition for the same month.
    FakeQuery none;
    EXPECT_FALSE(BindSupplyDate(none, 200303));
    EXPECT_TRUE(none.values.empty());
}

} // namespace
