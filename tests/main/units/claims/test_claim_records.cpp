// The statement records' smaller rules: supply amounts of contracts, the contract-entry
// search, layout periods, the mobility totals record's unit price.

#include "ClaimInputText.h"
#include "claims/UnitKeiyakuEntry.h"
#include "claims/UnitMeisaiRecords.h"
#include "platform/text/Cp932.h"
#include "records/UnitMonthTotal.h"
#include "records/UnitMonthTotalEra.h"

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

// A visit of 570 units at a mobility-support office of region class 3, whatever ratio the
// office carries: the record form prices it 5,700 yen (units × 10). The claim's totals record
// states that cost for those units, and the unit price its amounts are computed with:
// 10.00 yen (10000), so units × unit price / 1000 is the total cost.
TEST(ClaimRecords, MobilityTotalsRecordStatesThePriceOfItsOwnAmounts) {
    struct Row { int month; const char* office; bool older = false; } rows[] = {
        {202407, "wariai=0 monthwariai=1000"},
        {202407, "wariai=1000"},
        {201004, "wariai=0"},
        {201004, "wariai=1000"},
        // The layouts before the mobility record of its own, in both forms, and the older
        // form's records of any later month.
        {200612, "wariai=0"},
        {200612, "wariai=0", true},
        {200804, "wariai=0"},
        {200804, "wariai=0", true},
        {201004, "wariai=0", true},
        {202305, "wariai=0", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.month) + " " + r.office + (r.older ? " older" : ""));
        nb::records::TMonthLineSums lines;
        lines.TotalPoint = lines.KihonPoint = 570;
        lines.LineCount = 1;
        int units = 0, cost = 0, claimed = 0, copay = 0, dflt = 0;
        if (const auto* era = nb::records::MonthTotalEraFor(nb::records::KindIdou, r.month)) {
            nb::records::TMonthTotalEraInput in;
            in.Kind = nb::records::KindIdou;
            in.YMonth = r.month;
            in.Lines = lines;
            in.GaisyutuGendoYen = 9300;
            const auto t = nb::records::CalcMonthTotalsEra(*era, in);
            units = t.TotalPoint, cost = t.SouhiyouYen, claimed = t.SeikyuYen, copay = t.HonninRiyousyaHutan;
            dflt = t.RiyousyaHutanDefault;
        } else {
            nb::records::TMonthTotalInput in;
            in.Kind = nb::records::KindIdou;
            in.YMonth = r.month;
            in.Lines = lines;
            in.GaisyutuGendoYen = 9300;
            const auto t = nb::records::CalcMonthTotals(in);
            units = t.ServiceTotal, cost = t.SienhiTotalYen, claimed = t.SienhiSeikyuYen, copay = t.HonninRiyousyaHutan;
            dflt = t.RiyousyaHutanDefault;
        }
        ASSERT_EQ(units, 570);
        ASSERT_EQ(cost, 5700);
        const QString input =
            QStringLiteral("run month=%1 claim=%2 checked=2000000001,1000000009 form=%9\n"
                           "office id=2 no=1310000002 name=移動支援 sien=2 tiiki=3 %3\n"
                           "recipient id=9 name=立花 no=1000000009 gno=2000000001 kana=ﾀﾁﾊﾞﾅ sikyu=131016 teido=2 start=20080401\n"
                           "total id=91 jigyo=2 used=1 units=%4 cost=%5 claimed=%6 copay=%7 default=%8 cap=9300\n"
                           "meisai code=999999 count=1 point=570\n")
                .arg(r.month)
                .arg(r.month * 100 + 101)
                .arg(QString::fromLatin1(r.office))
                .arg(units)
                .arg(cost)
                .arg(claimed)
                .arg(copay)
                .arg(dflt)
                .arg(r.older ? QStringLiteral("older") : QStringLiteral("claim"));
        bool older = false;
        const TSeikyuRunInput in = nb::claims::test::ParseClaimInput(input, &older);
        const TSeikyuRunResult res = older ? CreateSeikyuFile_Old(in) : CreateSeikyuFile(in);
        ASSERT_TRUE(res.ok()) << res.StopMessage.toStdString();
        ASSERT_TRUE(res.LeftOut.empty());
        QStringList totals;
        for (QString line : nb::text::fromCp932(QByteArray::fromStdString(res.FileBytes)).split(QStringLiteral("\r\n"))) {
            line.remove(QLatin1Char('"'));
            if (line.contains(QStringLiteral("L121,04,")) || line.contains(QStringLiteral("J121,04,")))
                totals = line.split(QLatin1Char(','));
        }
        // The record's kind 04 (after the frame, where the layout has one), then 8 units, 9 unit
        // price, 11 total cost.
        const qsizetype kind = totals.indexOf(QStringLiteral("04"));
        ASSERT_GE(kind, 1) << res.FileBytes;
        ASSERT_GE(totals.size(), kind + 12) << res.FileBytes;
        const int recUnits = totals[kind + 8].toInt(), price = totals[kind + 9].toInt(), recCost = totals[kind + 11].toInt();
        EXPECT_EQ(recUnits, units);
        EXPECT_EQ(price, 10000);
        EXPECT_EQ(recCost, cost);
        EXPECT_EQ(static_cast<long long>(recUnits) * price / 1000, recCost);
    }
}
