// The menu's choice of form revision by provision month, month stepping and month texts.

#include "UnitShellRules.h"

#include <gtest/gtest.h>

using namespace nb::shell;

// Checks the month rules on plain yyyymm integers, with 0 standing for no month set. Revision
// choice, stepping and texts are tested apart from each other, and no state is shared between the
// tests.
TEST(ShellRules, RevisionByProvisionMonth)
{
    struct Case { int ym; RegisterRevision reg; bool selection; };
    // The rows sit on both sides of each change: 200603/200604, 200609/200610 and 200708/200709.
    // The last pair switches only the claim selection; the revision stays H1810.
    const Case cases[] = {
        {0, RegisterRevision::First, false},      {200603, RegisterRevision::First, false},
        {200604, RegisterRevision::H1804, false}, {200609, RegisterRevision::H1804, false},
        {200610, RegisterRevision::H1810, false}, {200708, RegisterRevision::H1810, false},
        {200709, RegisterRevision::H1810, true},  {202404, RegisterRevision::H1810, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegisterRevisionFor(c.ym), c.reg) << c.ym;
        EXPECT_EQ(UsesClaimSelection(c.ym), c.selection) << c.ym;
    }
}

TEST(ShellRules, MonthSteppingStopsAtApril2003)
{
    int y = 2024, m = 4;
    // 21 years of 12 months lead from April 2024 to exactly April 2003, with y and m changed in
    // place.
    for (int i = 0; i < 252; ++i)
        StepMonthBack(y, m);
    EXPECT_EQ(y * 100 + m, 200304);
    StepMonthBack(y, m);
    EXPECT_EQ(y * 100 + m, 200304);
    y = 2024; m = 12;
    StepMonthForward(y, m);
    EXPECT_EQ(y * 100 + m, 202501);
    y = 2025; m = 1;
    StepMonthBack(y, m);
    EXPECT_EQ(y * 100 + m, 202412);
    // Only April 2003 itself stops: a stored month before it still steps back.
    y = 2003; m = 1;
    StepMonthBack(y, m);
    EXPECT_EQ(y * 100 + m, 200212);
}

TEST(ShellRules, MonthTextsAndCaptions)
{
    EXPECT_EQ(EraMonthText(202404), QStringLiteral("令和06年04月"));
    // Reiwa begins on 1 May 2019, so April 2019 is still Heisei: 2019 - 1988 = 31.
    EXPECT_EQ(EraMonthText(201904), QStringLiteral("平成31年04月"));
    EXPECT_EQ(EraMonthText(198901), QStringLiteral("昭和64年01月"));   // the 1st is still Showa
    EXPECT_EQ(EraDayText(20210401), QStringLiteral("令和03年04月01日"));
    EXPECT_EQ(EraDayText(20190430), QStringLiteral("平成31年04月30日"));
    EXPECT_EQ(EraDayText(20190501), QStringLiteral("令和01年05月01日"));
    // The caption widens the digits that EraMonthText gives in half width, and puts the caller's
    // separator before the bracket.
    EXPECT_EQ(MenuCaption(QStringLiteral("Nobelsaシステム"), 202404, QStringLiteral("ー")),
              QStringLiteral("Nobelsaシステムー【令和０６年０４月】"));
    EXPECT_EQ(MenuCaption(QStringLiteral("Nobelsaシステム"), 202501, QStringLiteral("－")),
              QStringLiteral("Nobelsaシステム－【令和０７年０１月】"));
    // Without a month the separator and the brackets go too, leaving the bare title.
    EXPECT_EQ(MenuCaption(QStringLiteral("Nobelsaシステム"), 0, QStringLiteral("ー")),
              QStringLiteral("Nobelsaシステム"));
    EXPECT_EQ(MonthPanelText(202404), QStringLiteral("提供月 令和06年04月"));
    EXPECT_EQ(MonthPanelText(0), QStringLiteral("提供年月設定なし"));
}
