// The proxy-receipt notice: the amount received, its seven boxes and the breakdown.
#include "UnitDairiJuryou.h"

#include <gtest/gtest.h>

using namespace nb::billing;

namespace {
// Defaults describe a bill without a municipal subsidy, in class 1 and service 1. The parameters
// are all integers, so swapped arguments still compile; keep the order in mind when adding cases.
TDairiTotal total(std::int64_t cost, std::int64_t honnin, int josei = 0, std::int64_t joseiFutan = 0,
                  std::int64_t joseiSeikyu = 0, int kubun = 1, int service = 1)
{
    TDairiTotal t;
    t.SienKubunId = kubun;
    t.JigyoServiceId = service;
    t.SienhiTotalYen = cost;
    t.HonninRiyousyaHutan = honnin;
    t.JoseiJititai = josei;
    t.JoseiRiyousyaFutan = joseiFutan;
    t.JoseiSeikyu = joseiSeikyu;
    return t;
}
QString boxes(const TDairiAmountBoxes& b)
{
    QString s;
    for (const auto& x : b.Boxes)
        s += QLatin1Char('[') + x + QLatin1Char(']');
    return s;
}
} // namespace

TEST(DairiJuryou, AmountReceived)
{
    EXPECT_EQ(DairiJuryouAmount({total(50000, 5000)}), 45000);
    // With the subsidy flag set, the subsidised share replaces the ordinary one: 50000 - 1000, not
    // 50000 - 5000.
    EXPECT_EQ(DairiJuryouAmount({total(50000, 5000, 1, 1000)}), 49000);
    EXPECT_EQ(DairiJuryouAmount({total(1000, 3000)}), 0); // co-payment above the cost
    // A subsidised share of 0 still counts as set, so the sum is 45000 + 20000 + 90; falling back
    // to 2000 would give 63090.
    EXPECT_EQ(DairiJuryouAmount({total(50000, 5000), total(20000, 2000, 1, 0), total(100, 10)}), 65090);
    EXPECT_EQ(DairiJuryouAmount({}), 0);
}

TEST(DairiJuryou, AmountBoxes)
{
    EXPECT_EQ(boxes(DairiAmountBoxes(45000)), QStringLiteral("[　][　][４][５][０][０][０]"));
    EXPECT_EQ(boxes(DairiAmountBoxes(0)), QStringLiteral("[　][　][　][　][　][　][０]"));
    EXPECT_EQ(boxes(DairiAmountBoxes(DairiJuryouAmount({total(10, 20)}))), QStringLiteral("[　][　][　][　][　][　][０]"));
    EXPECT_EQ(boxes(DairiAmountBoxes(9999999)), QStringLiteral("[９][９][９][９][９][９][９]"));
    // Eight digits don't fit seven boxes: the boxes stay empty and the full number goes to Whole.
    const TDairiAmountBoxes big = DairiAmountBoxes(12345678);
    EXPECT_TRUE(big.Overflow);
    EXPECT_EQ(big.Whole, QStringLiteral("１２３４５６７８"));
    EXPECT_EQ(boxes(big), QStringLiteral("[][][][][][][]"));
    EXPECT_FALSE(DairiAmountBoxes(9999999).Overflow);
}

TEST(DairiJuryou, Breakdown)
{
    const auto rows = DairiBreakdown({total(50000, 5000, 0, 0, 0, 1, 1), total(20000, 2000, 1, 500, 1500, 2, 1),
                                      total(100, 10, 0, 0, 0, 1, 1)});
    EXPECT_EQ(rows[0], (TDairiBreakdownRow{QStringLiteral("居宅介護"), QStringLiteral("５０，０００"),
                                           QStringLiteral("５，０００"), QString()}));
    // The third column shows the subsidised 500 instead of 2000, the fourth the 1500 claimed from
    // the subsidy.
    EXPECT_EQ(rows[1], (TDairiBreakdownRow{QStringLiteral("移動支援"), QStringLiteral("２０，０００"),
                                           QStringLiteral("５００"), QStringLiteral("１，５００")}));
    // A class and kind without a name give an empty row; a missing total too.
    const auto unnamed = DairiBreakdown({total(50000, 5000, 0, 0, 0, 1, 4)});
    EXPECT_EQ(unnamed[0], TDairiBreakdownRow{});
    // One total went in, yet index 1 must exist.
    EXPECT_EQ(unnamed[1], TDairiBreakdownRow{});
    EXPECT_EQ(DairiServiceMonth(200610), QStringLiteral("平成１８年１０月分"));
    // May 2019 is the first month of Reiwa; the year is padded to two digits, the month is not.
    EXPECT_EQ(DairiServiceMonth(201905), QStringLiteral("令和０１年５月分"));
}
