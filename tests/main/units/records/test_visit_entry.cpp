// The visit-entry dialog profiles as one table, the date panel, and the treatment-improvement
// breakdown rows of each period from the pure builder.
#include "records/UnitVisitEntry.h"

#include <gtest/gtest.h>

using namespace nb::records;

namespace {

// Compares three profile references with a literal table, field by field in the order of the
// struct below. A change to any tested profile field has to be made in this table as well.
TEST(EntryProfiles, TableOfTheThreePeriods)
{
    // The profile is held by reference, so the row reads the object the EntryProfile function
    // returned and not a copy of it.
    struct Row {
        const TEntryDialogProfile& p;
        std::vector<TKasanBox> boxes;
        bool keys;
        int drop;
        unsigned color;
        // The form height with and without the extra part. The gap is 54 in all three rows, 450 -
        // 396 as well as 404 - 350, so the two heights of a profile have to move together.
        int h1, h0;
        bool beginner, building, hide, askOnce, zeroGap;
    };
    using B = TKasanBox;
    // R0304 against H2704: one more emergency box, the key handling, 20 drop-down rows where H2704
    // has 8, hidden non-display helpers, and no building field. The colour, the heights and both
    // rule flags are the same for these two.
    const Row rows[] = {
        {EntryProfileR0304(), {B::Syokai, B::Kinkyu, B::KinkyuTiiki, B::Renkei, B::Kakutan}, true, 20, 14345438, 450, 396, true, false, true, true, true},
        {EntryProfileH2704(), {B::Syokai, B::Kinkyu, B::Renkei, B::Kakutan}, false, 8, 14345438, 450, 396, true, true, false, true, true},
        {EntryProfileH2404(), {B::Syokai, B::Kinkyu}, false, 8, 13096653, 404, 350, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        // The expectations below do not print which profile they belong to, so the name is added
        // to the failure output here.
        SCOPED_TRACE(r.p.Name);
        // The vector comparison is sensitive to order, so the sequence of the boxes is pinned as
        // well as the set.
        EXPECT_EQ(r.p.Boxes, r.boxes);
        EXPECT_EQ(r.p.KeysEscF12, r.keys);
        EXPECT_EQ(r.p.HelperDropRows, r.drop);
        EXPECT_EQ(r.p.PanelColor, r.color);
        EXPECT_EQ(r.p.HeightWithGai, r.h1);
        EXPECT_EQ(r.p.HeightWithoutGai, r.h0);
        EXPECT_EQ(r.p.TakesBeginner, r.beginner);
        EXPECT_EQ(r.p.TakesBuilding, r.building);
        EXPECT_EQ(r.p.HideNonDisplayHelpers, r.hide);
        EXPECT_EQ(r.p.Rules->OverlapAskOnce, r.askOnce);
        EXPECT_EQ(r.p.Rules->TwoHourIncludesZeroGap, r.zeroGap);
        // Ties the dialog profile to the rule profile it points to: both must have the same name.
        // EXPECT_STREQ compares the characters and not the pointers.
        EXPECT_STREQ(r.p.Rules->Name, r.p.Name);
    }
}

// Months are yyyymm integers. Kind 1 changes profile at 201504 and again at 202104, and the rows
// take the last month before and the first month of both changes. Kind 2 still gets H2704 at
// 202104 and at 202410, so the choice cannot be made from the month alone.
TEST(EntryProfiles, ChoiceByKindAndMonth)
{
    struct { int kind, month; const char* name; } rows[] = {
        {1, 201503, "H2404"}, {1, 201504, "H2704"}, {1, 202103, "H2704"}, {1, 202104, "R0304"},
        {2, 201503, "H2404"}, {2, 202104, "H2704"}, {2, 202410, "H2704"},
    };
    for (const auto& r : rows)
        EXPECT_STREQ(EntryProfileFor(r.kind, r.month).Name, r.name) << r.kind << " " << r.month;
}

// One picked day is written in full-width digits. With several days the range has half-width
// digits while the month stays full-width. Picking 3, 10 and then 5 still gives 3..10, so the
// right end is not simply the day picked last.
TEST(EntryDatePanel, PickedDaysThreeTenFive)
{
    EXPECT_EQ(EntryDatePanel(202104, {3}), QStringLiteral("４月３日"));
    EXPECT_EQ(EntryDatePanel(202104, {3, 10}), QStringLiteral("４月3..10日"));
    EXPECT_EQ(EntryDatePanel(202104, {3, 10, 5}), QStringLiteral("４月3..10日"));
    EXPECT_EQ(EntryDatePanel(202112, {12}), QStringLiteral("１２月１２日"));
}

TEST(EntryHelpers, CapTimeAndBuildingClass)
{
    // The result is hours times 100 plus minutes, not minutes since midnight: 13:45 gives 13 * 100
    // + 45 = 1345. A text that is no time and a null string both give 0.
    EXPECT_EQ(CapTimeNumber(QStringLiteral("9:00")), 900);
    EXPECT_EQ(CapTimeNumber(QStringLiteral("13:45")), 1345);
    EXPECT_EQ(CapTimeNumber(QStringLiteral("朝")), 0);
    EXPECT_EQ(CapTimeNumber(QString()), 0);
    // The index of the array is the argument: 1 and 2 share class 1, 3 has class 2, and 0 and 4
    // both fall to class 0.
    const int classes[] = {0, 1, 1, 2, 0};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(TatemonoClassOf(k), classes[k]) << k;
    // The first and the last byte change places and the middle one stays: FF C4 C4 becomes C4 C4
    // FF.
    EXPECT_EQ(RgbOfFormColor(0xFFC4C4), 0xC4C4FFu);
}

// Both functions start from hundredths of a percent but print differently. The old text drops
// trailing zeros and keeps up to two decimals, so 3020 is 30.2 and 400 is 4. The newer one prints
// one decimal even for 0, and has to round 11.15.
TEST(SyoguBreakdown, RateTexts)
{
    EXPECT_EQ(SyoguOldRateText(400), QStringLiteral("4 %"));
    EXPECT_EQ(SyoguOldRateText(3020), QStringLiteral("30.2 %"));
    EXPECT_EQ(SyoguOldRateText(1234), QStringLiteral("12.34 %"));
    EXPECT_EQ(SyoguOldRateText(0), QStringLiteral("0 %"));
    EXPECT_EQ(SyoguRateText(RateOf(2740)), QStringLiteral("27.4 %"));
    EXPECT_EQ(SyoguRateText(RateOf(740)), QStringLiteral("7.4 %"));
    EXPECT_EQ(SyoguRateText(RateOf(4170)), QStringLiteral("41.7 %"));
    EXPECT_EQ(SyoguRateText(RateOf(0)), QStringLiteral("0.0 %"));
    EXPECT_EQ(SyoguRateText(RateOf(1115)), QStringLiteral("11.2 %"));  // half away from zero
}

TEST(SyoguBreakdown, H2110YenClaimBeforeApril2012)
{
    TSyoguBreakdownInput in;
    in.YMonth = 201203;
    // The yen claim is the field this layout prints as the amount; the later layouts tested below
    // take theirs from the points.
    in.SyoguSeikyuYen = 15185;
    in.SouhiyouYen = 123456;
    in.RateOld = 409;
    in.SyoguKaizenName = QStringLiteral("10%減算");
    const TSyoguBreakdown b = BuildSyoguBreakdown(in);
    EXPECT_EQ(b.Layout, TSyoguLayout::H2110);
    // April 2012 is the first month of the next layout, which together with 201203 above fixes
    // both sides of the change.
    EXPECT_EQ(SyoguLayoutFor(201204), TSyoguLayout::H2404);
    EXPECT_EQ(b.Kingaku, QStringLiteral("15,185 円"));
    // An ASSERT and not an EXPECT, because the lines after it index the rows and must not run when
    // there are fewer.
    ASSERT_EQ(b.Rows.size(), 3u);
    EXPECT_EQ(b.Rows[0].Kubun, QStringLiteral("123,456 円"));
    EXPECT_EQ(b.Rows[1].Kubun, QStringLiteral("4.09 %"));
    EXPECT_EQ(b.Rows[2].Kubun, QStringLiteral("10%減算"));
}

TEST(SyoguBreakdown, H2404)
{
    TSyoguBreakdownInput in;
    in.YMonth = 201904;
    in.SyoguKaizenPoint = 12345;
    in.RateOld = 3020;
    in.SyoguKaizenName = QStringLiteral("キャリアパス区分Ⅰ");
    const TSyoguBreakdown b = BuildSyoguBreakdown(in);
    EXPECT_EQ(b.Layout, TSyoguLayout::H2404);
    EXPECT_EQ(b.KingakuTitle, QStringLiteral("請求金額"));
    // The blank at the end belongs to the expected text. The points are printed with a thousands
    // separator and without a unit, unlike the yen amount of the layout before.
    EXPECT_EQ(b.Kingaku, QStringLiteral("12,345 "));
    ASSERT_EQ(b.Rows.size(), 2u);
    EXPECT_EQ(b.Rows[0].Kubun, QStringLiteral("30.2 %"));
    EXPECT_EQ(b.Rows[1].Kubun, QStringLiteral("キャリアパス区分Ⅰ"));
}

TEST(SyoguBreakdown, R0110OnlyTheImprovementRow)
{
    TSyoguBreakdownInput in;
    in.YMonth = 202104;
    in.CareerPathFound = true;
    in.SyoguKaizenCode = 116715;        // 6715 of the 2021-04 table
    in.SyoguKaizenRate = RateOf(2740);
    // These points appear twice in the result, as the total and as the units of the first row,
    // because no other addition is set in this input.
    in.SyoguKaizenPoint = 1370;
    const TSyoguBreakdown b = BuildSyoguBreakdown(in);
    EXPECT_EQ(b.Layout, TSyoguLayout::R0110);
    EXPECT_EQ(b.Kingaku, QStringLiteral("1,370"));
    ASSERT_EQ(b.Rows.size(), 3u);
    EXPECT_EQ(b.Rows[0].Kubun, QStringLiteral("加算Ⅰ"));
    EXPECT_EQ(b.Rows[0].Rate, QStringLiteral("27.4 %"));
    EXPECT_EQ(b.Rows[0].Units, QStringLiteral("1,370"));
    EXPECT_EQ(b.Rows[1].Kubun, QStringLiteral("無し"));   // code 0: the "none" row of the table
    EXPECT_EQ(b.Rows[2].Kubun, QString());
    EXPECT_EQ(b.Rows[2].Units, QString());

    // The same input with the career path off and the second flag on. The 1,370 points move from
    // the first row to the third, which was blank before, and the first row loses its text.
    in.CareerPathFound = false;
    in.SyoguKaizen2 = true;
    const TSyoguBreakdown s = BuildSyoguBreakdown(in);
    EXPECT_EQ(s.Rows[0].Kubun, QString());
    EXPECT_EQ(s.Rows[2].Title, QStringLiteral("処遇改善特別加算"));
    EXPECT_EQ(s.Rows[2].Kubun, QStringLiteral("有り"));
    EXPECT_EQ(s.Rows[2].Units, QStringLiteral("1,370"));
}

TEST(SyoguBreakdown, R0410BeforeAndFrom202406)
{
    TSyoguBreakdownInput in;
    in.YMonth = 202304;
    in.CareerPathFound = true;
    in.SyoguKaizenCode = 116710;
    in.SyoguKaizenRate = RateOf(2000);
    in.SyoguKaizenPoint = 2000;
    in.TokuteiSyoguKaizenCode = 116772;
    in.TokuteiRate = RateOf(740);
    in.TokuteiSyoguKaizenPoint = 740;
    in.BaseUp = 1;
    in.BaseUpRate = RateOf(450);
    in.BaseupKasanPoint = 450;
    TSyoguBreakdown b = BuildSyoguBreakdown(in);
    EXPECT_EQ(b.Layout, TSyoguLayout::R0410);
    // The total is the sum of all three additions: 2000 + 740 + 450 = 3190.
    EXPECT_EQ(b.Kingaku, QStringLiteral("3,190"));
    EXPECT_EQ(b.Rows[0].Kubun, QStringLiteral("加算Ⅱ"));
    EXPECT_EQ(b.Rows[1].Kubun, QStringLiteral("加算Ⅰ"));
    EXPECT_EQ(b.Rows[1].Rate, QStringLiteral("7.4 %"));
    EXPECT_EQ(b.Rows[2].Title, QStringLiteral("ベースアップ等"));
    EXPECT_EQ(b.Rows[2].Kubun, QStringLiteral("有り"));
    EXPECT_EQ(b.Rows[2].Rate, QStringLiteral("4.5 %"));
    EXPECT_TRUE(b.Rows[1].Visible && b.Rows[2].Visible);

    // The rate and the points of this addition are still set in the input. The flag alone makes
    // the row say "none" and blanks its rate and units.
    in.BaseUp = 0;
    b = BuildSyoguBreakdown(in);
    EXPECT_EQ(b.Rows[2].Kubun, QStringLiteral("無し"));
    EXPECT_EQ(b.Rows[2].Rate, QString());
    EXPECT_EQ(b.Rows[2].Units, QString());

    // From this month the first row stands alone and the other two are hidden, although their
    // input values are unchanged. The code is looked up in a different table, so 5121 gives the
    // same name here that 6710 gave in 202304.
    in.YMonth = 202406;
    in.SyoguKaizenCode = 115121;        // 5121 of the eighteen-row table
    b = BuildSyoguBreakdown(in);
    EXPECT_EQ(b.Rows[0].Kubun, QStringLiteral("加算Ⅱ"));
    EXPECT_FALSE(b.Rows[1].Visible);
    EXPECT_FALSE(b.Rows[2].Visible);
    in.SyoguKaizenCode = 119999;        // no row: the name stays empty
    b = BuildSyoguBreakdown(in);
    EXPECT_EQ(b.Rows[0].Kubun, QString());
}

} // namespace
