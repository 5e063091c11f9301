// The statement records' smaller rules: supply amounts of contracts, the contract-entry
// search, layout periods.

#include "claims/UnitKeiyakuEntry.h"
#include "claims/UnitMeisaiRecords.h"

#include <gtest/gtest.h>

using namespace nb::claims;

TEST(ClaimRecords, SupplyAmountIsHoursAndHundredthsOfAnHour) {
    struct Row { int minutes; const char* want; const char* why; };
    const Row rows[] = {
        {630, "01050", "10 h 30 min"},
        {615, "01025", "15 min = 25 hundredths"},
        {45, "00075", "(45 x 100) div 60, not 100 div (60 div 45)"},
        {59, "00098", "never three digits of hundredths"},
        {600, "01000", "whole hours"},
        {0, "00000", "nothing"},
        {-30, "00000", "a negative count counts as 0"},
        {60000, "100000", "1000 hours take four digits"},
    };
    for (const Row& r : rows) EXPECT_EQ(KeiyakuSupplyAmount(r.minutes), r.want) << r.why;
}

TEST(ClaimRecords, LayoutBySupportKindAndMonth) {
    struct Row { int month; int sien; TSeikyuLayout want; };
    const Row rows[] = {
        {200609, 1, TSeikyuLayout::S002},       {200610, 1, TSeikyuLayout::J121_H1810},
        {200703, 2, TSeikyuLayout::J121_H1810}, {200708, 1, TSeikyuLayout::J121_H1904},
        {200709, 1, TSeikyuLayout::J121},       {200808, 2, TSeikyuLayout::J121_H1904},
        {200809, 2, TSeikyuLayout::L121},       {202404, 1, TSeikyuLayout::J121},
    };
    for (const Row& r : rows) EXPECT_EQ(SelectSeikyuLayout(r.month, r.sien), r.want) << r.month << " " << r.sien;
}

namespace {
TSeikyuKeiyakuRow row(int service, int start, int end, int reason, int kisai, int flag = 0) {
    TSeikyuKeiyakuRow k;
    k.JigyoServiceNaiyouId = 1;
    k.KeiyakuServiceId = service;
    k.StartDate = start;
    k.EndDate = end;
    k.HenkouRiyuuId = reason;
    k.KisaiNo = kisai;
    k.OutputFlag = flag;
    return k;
}
std::vector<int> kisai(const std::vector<TKeiyakuEntry>& list) {
    std::vector<int> out;
    for (const auto& e : list) out.push_back(e.Row.KisaiNo);
    return out;
}
} // namespace

TEST(ClaimRecords, ContractEntries) {
    const std::vector<std::pair<int, int>> pairs{{1, 1}, {1, 2}};
    // A change row of the same code replaces the earlier entry.
    EXPECT_EQ(kisai(FindKeiyakuEntry(TKeiyakuPath::H1910, 201001, {row(1, 20090401, 0, 1, 1), row(1, 20091001, 0, 2, 2)}, pairs)),
              (std::vector<int>{2}));
    // Ended before the month: not reported; ending within the month: reported.
    EXPECT_TRUE(FindKeiyakuEntry(TKeiyakuPath::H1910, 201001, {row(1, 20090401, 20091231, 1, 1)}, pairs).empty());
    EXPECT_EQ(kisai(FindKeiyakuEntry(TKeiyakuPath::H1910, 201001, {row(1, 20090401, 20100115, 1, 1)}, pairs)),
              (std::vector<int>{1}));
    // An open start row and its end row of an earlier month: the contract is over, nothing is
    // reported (the end row takes the start row away although it is itself skipped).
    EXPECT_TRUE(FindKeiyakuEntry(TKeiyakuPath::H1910, 201001,
                                 {row(1, 20090401, 0, 1, 1), row(1, 20090401, 20091130, 4, 2)}, pairs).empty());
    // The entries after the replaced one of the same code go; other codes before it stay.
    EXPECT_EQ(kisai(FindKeiyakuEntry(TKeiyakuPath::H1910, 201001,
                                     {row(1, 20090401, 0, 1, 1), row(2, 20090401, 0, 1, 2), row(1, 20091001, 0, 2, 3)}, pairs)),
              (std::vector<int>{3}));
    // From 2007-09 only pairs with delivered lines and not yet reported rows; 2007-04 skips
    // reported rows only; 2006-10 takes every row.
    const std::vector<TSeikyuKeiyakuRow> mixed{row(1, 20070401, 0, 1, 1), row(3, 20070401, 0, 1, 2), row(2, 20070401, 0, 1, 3, 1)};
    EXPECT_EQ(kisai(FindKeiyakuEntry(TKeiyakuPath::H1910, 200710, mixed, pairs)), (std::vector<int>{1}));
    EXPECT_EQ(kisai(FindKeiyakuEntry(TKeiyakuPath::H1904, 200705, mixed, pairs)), (std::vector<int>{1, 2}));
    EXPECT_EQ(kisai(FindKeiyakuEntry(TKeiyakuPath::H1810, 200612, mixed, pairs)), (std::vector<int>{1, 2, 3}));
}
