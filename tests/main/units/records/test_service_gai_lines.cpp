// The non-benefit grid rows without a database: the amount of a row, picking an item for a
// row and reading the master again.
#include "records/UnitServiceGaiLines.h"

#include <gtest/gtest.h>

using namespace nb::records;

TEST(ServiceGaiLines, AmountIsCountTimesUnitPriceWithNonNumbersAsZero)
{
    struct Case {
        const char* su;
        const char* tanka;
        int yen;
    };
    const Case cases[] = {{"3", "200", 600}, {"", "200", 0}, {"3", "", 0}, {"x", "200", 0}, {" 2 ", "150", 300}, {"0", "500", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GaiRowAmount(QString::fromUtf8(c.su), QString::fromUtf8(c.tanka)), c.yen) << c.su << " x " << c.tanka;
}

TEST(ServiceGaiLines, PickingAnItemKeepsTheStoredLineAndTheBlankItemEmptiesTheRow)
{
    TGaiGridRow r{41, 2, QStringLiteral("食事"), QStringLiteral("4"), QStringLiteral("食"), QStringLiteral("500"),
                  QStringLiteral("2000"), QStringLiteral("昼")};
    SetGaiRowItem(r, TServiceGaiInfo{1, QStringLiteral("おむつ"), QStringLiteral("枚"), 200});
    EXPECT_EQ(r.LineId, 41);
    EXPECT_EQ(r.GaiId, 1);
    EXPECT_EQ(r.Name, QStringLiteral("おむつ"));
    EXPECT_EQ(r.Su, QString());
    EXPECT_EQ(r.Tanka, QStringLiteral("200"));
    EXPECT_EQ(r.Yen, QStringLiteral("0"));
    EXPECT_EQ(r.Bikou, QString());
    SetGaiRowItem(r, TServiceGaiInfo{});
    EXPECT_EQ(r.LineId, 41);
    EXPECT_EQ(r.GaiId, 0);
    EXPECT_TRUE(r.Name.isEmpty() && r.Tanka.isEmpty() && r.Yen.isEmpty());
}

TEST(ServiceGaiLines, ReadingTheMasterAgainEmptiesRowsOfItemsNoLongerThere)
{
    std::vector<TGaiGridRow> rows{{7, 1, QStringLiteral("旧名"), QStringLiteral("3"), QStringLiteral("個"),
                                   QStringLiteral("200"), QStringLiteral("600"), QString()},
                                  {8, 5, QStringLiteral("消えた品"), QStringLiteral("1"), QString(), QStringLiteral("100"),
                                   QStringLiteral("100"), QStringLiteral("備考")}};
    const TServiceGaiList master{{}, {1, QStringLiteral("おむつ"), QStringLiteral("枚"), 250}};
    ApplyGaiMaster(rows, master);
    // Name and unit from the master; what was typed stays.
    EXPECT_EQ(rows[0].Name, QStringLiteral("おむつ"));
    EXPECT_EQ(rows[0].Tani, QStringLiteral("枚"));
    EXPECT_EQ(rows[0].Tanka, QStringLiteral("200"));
    EXPECT_EQ(rows[0].Yen, QStringLiteral("600"));
    // Gone from the master: only the line id stays, so the save deletes the line.
    EXPECT_EQ(rows[1].LineId, 8);
    EXPECT_EQ(rows[1].GaiId, 0);
    EXPECT_TRUE(rows[1].Name.isEmpty() && rows[1].Su.isEmpty() && rows[1].Bikou.isEmpty());
}
