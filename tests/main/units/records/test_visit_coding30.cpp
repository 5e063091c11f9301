// The 30-minute visit rules of 2006-10 to 2012-03: the quarter-hour band split, band units and
// the rest of the day in 30-minute units, the pieces each visit is looked up with, and what the
// revision profiles change (band flags, driving, additions, the profile of a month).
#include "records/UnitJikantai.h"
#include "records/UnitVisitCoding.h"
#include "UnitGaisyutuServiceCode_H1810.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

using namespace nb::records;

int T(const char* hhmm) { return *ParseTimeText(QString::fromLatin1(hhmm)); }

struct SplitCase {
    const char* start;
    const char* end;
    TBandArray split;    // SplitJikantai: early morning, daytime, evening, night (minutes)
    TBandArray current;  // FillTimeBands with a 30-minute step, for comparison
};

const SplitCase kSplits[] = {
    // The straddling quarter hour counts in the earlier band.
    {"07:50", "09:00", {15, 60, 0, 0}, {0, 90, 0, 0}},
    {"21:50", "00:30", {0, 0, 15, 150}, {0, 0, 0, 180}},
    {"05:00", "07:00", {60, 0, 0, 60}, {60, 0, 0, 60}},
    {"07:45", "08:15", {15, 15, 0, 0}, {30, 0, 0, 0}},
    // The straddling block takes the few daytime minutes: the daytime stays empty.
    {"07:50", "08:02", {15, 0, 0, 0}, {30, 0, 0, 0}},
    {"10:00", "11:10", {0, 75, 0, 0}, {0, 90, 0, 0}},
    {"17:00", "19:00", {0, 60, 60, 0}, {0, 60, 60, 0}},
    {"23:00", "02:00", {0, 0, 0, 180}, {0, 0, 0, 180}},
    // Every boundary takes the start's offset.
    {"07:50", "19:00", {15, 600, 60, 0}, {}},
};

TEST(VisitCoding30, SplitJikantaiAgainstTheCurrentSplit)
{
    for (const SplitCase& c : kSplits) {
        SCOPED_TRACE(std::string(c.start) + "-" + c.end);
        EXPECT_EQ(SplitJikantai(T(c.start), T(c.end)), c.split);
        EXPECT_EQ(CalcJikantai(T(c.start), T(c.end)), c.split);
        if (c.current != TBandArray{}) {
            EXPECT_EQ(FillTimeBands(T(c.start), T(c.end), 30), c.current);
        }
    }
    // A start equal to the end: four empty cells.
    EXPECT_EQ(SplitJikantai(T("10:00"), T("10:00")), TBandArray{});
}

TEST(VisitCoding30, UnitsAndRestOfTheDay)
{
    const TVisitRuleProfile& p = ProfileH1810();
    EXPECT_EQ(BandUnitsOf(p, 1, {15, 30, 45, 150}), (TBandArray{1, 1, 2, 5}));
    EXPECT_EQ(BandUnitsOf(p, 2, {0, 75, 0, 0}), (TBandArray{0, 3, 0, 0}));
    // A cell typed "00:00" holds a time and counts one unit; an empty cell counts none.
    const TBandFlags entered{false, true, false, false};
    EXPECT_EQ(BandUnitsOf(p, 1, {0, 0, 0, 0}, &entered), (TBandArray{0, 1, 0, 0}));
    EXPECT_EQ(BandUnitsOf(p, 1, {0, 0, 0, 0}), (TBandArray{}));
    EXPECT_EQ(DayRestUnitsOf(p, T("21:10"), 30), 6);
    EXPECT_EQ(DayRestUnitsOf(p, T("21:40"), 30), 5);
    EXPECT_EQ(DayRestUnitsOf(p, T("00:00"), 30), 0);
    // The 15-minute profiles keep their own count.
    EXPECT_EQ(DayRestUnitsOf(ProfileH2404(), T("21:00"), 30), 12);
}

using Key = std::tuple<int, int, int, int, int, int>;  // four bands, increment, midnight

// Every lookup recorded; each piece found with 100 points, additions with 50.
class RecordingSource : public TServiceCodeSource {
public:
    std::vector<Key> lookups;
    std::vector<int> kasanLookups;
    std::optional<TService> FindPiece(const TPieceLookup& l) override
    {
        lookups.emplace_back(l.Jikan[0], l.Jikan[1], l.Jikan[2], l.Jikan[3], l.Zoubun, l.Matagi);
        EXPECT_FALSE(l.Jikan15.has_value());
        EXPECT_FALSE(l.Syoninsya.has_value());
        EXPECT_FALSE(l.Tatemono.has_value());
        TService s;
        s.ServiceCode = 111000 + static_cast<int>(lookups.size());
        s.ServicePoint = 100;
        return s;
    }
    std::optional<TService> FindKasan(int, int code, int) override
    {
        kasanLookups.push_back(code);
        TService s;
        s.ServiceCode = code;
        s.ServicePoint = 50;
        return s;
    }
};

TVisitCodingInput visit(int content, const char* s, const char* e)
{
    TVisitCodingInput v;
    v.Content = content;
    v.StartMinutes = T(s);
    v.EndMinutes = T(e);
    return v;
}

struct CodingCase {
    int content;  // 1 身体介護, 2 家事援助
    const char* start;
    const char* end;
    TBandArray units;
    std::vector<Key> lookups;
};

const CodingCase kCodings[] = {
    {1, "10:00", "11:10", {0, 3, 0, 0}, {{0, 3, 0, 0, 0, 0}}},
    {1, "07:50", "09:00", {1, 2, 0, 0}, {{1, 2, 0, 0, 0, 0}}},
    {2, "07:00", "09:30", {2, 3, 0, 0}, {{2, 1, 0, 0, 0, 0}, {0, 2, 0, 0, 1, 0}}},
    {2, "07:00", "09:00", {2, 2, 0, 0}, {{2, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 1, 0}}},
    {1, "17:00", "23:00", {0, 2, 8, 2}, {{0, 2, 4, 0, 0, 0}, {0, 0, 4, 0, 1, 0}, {0, 0, 0, 2, 1, 0}}},
    {1, "21:30", "03:00", {0, 0, 1, 10}, {{0, 0, 1, 4, 0, 0}, {0, 0, 0, 4, 0, 1}, {0, 0, 0, 5, 1, 0}}},
    {1, "23:00", "02:00", {0, 0, 0, 6}, {{0, 0, 0, 2, 0, 0}, {0, 0, 0, 2, 0, 4}}},
    {1, "09:00", "13:00", {0, 8, 0, 0}, {{0, 8, 0, 0, 0, 0}}},
    // The third piece (empty night increment) has no units and is not looked up.
    {1, "16:00", "20:00", {0, 4, 4, 0}, {{0, 4, 2, 0, 0, 0}, {0, 0, 2, 0, 1, 0}}},
    {1, "19:00", "02:00", {0, 0, 6, 8}, {{0, 0, 6, 0, 0, 0}, {0, 0, 0, 8, 1, 0}}},
    {1, "22:00", "01:00", {0, 0, 0, 6}, {{0, 0, 0, 4, 0, 0}, {0, 0, 0, 2, 0, 2}}},
    {1, "05:00", "07:00", {2, 0, 0, 2}, {{2, 0, 0, 2, 0, 0}}},
    {2, "09:00", "12:00", {0, 6, 0, 0}, {{0, 6, 0, 0, 0, 0}}},
};

TEST(VisitCoding30, PiecesLookedUp)
{
    TCodingContext ctx;
    ctx.ServiceYMonth = 200611;
    for (const TVisitRuleProfile* p : {&ProfileH1810(), &ProfileH1910(), &ProfileH2210()}) {
        for (const CodingCase& c : kCodings) {
            SCOPED_TRACE(std::string(p->Name) + " " + c.start + "-" + c.end);
            RecordingSource src;
            const TVisitCoding r = FindServiceCodes(*p, ctx, visit(c.content, c.start, c.end), {}, src);
            EXPECT_EQ(r.BandUnits, c.units);
            EXPECT_EQ(src.lookups, c.lookups);
            EXPECT_EQ(r.Codes.size(), c.lookups.size());
            EXPECT_EQ(r.BaseSum, 100 * static_cast<int>(c.lookups.size()));
        }
    }
}

TEST(VisitCoding30, JoinedVisitShapesThePieces)
{
    // Two hours of daytime joined to this hour: 6 units, one piece.
    TCodingContext ctx;
    ctx.ServiceYMonth = 200611;
    RecordingSource src;
    const TVisitCoding r = FindServiceCodes(ProfileH1810(), ctx, visit(1, "13:00", "14:00"), {0, 4, 0, 0}, src);
    EXPECT_EQ(r.Units, 2);
    EXPECT_EQ(r.BandUnits, (TBandArray{0, 2, 0, 0}));
    EXPECT_EQ(src.lookups, (std::vector<Key>{{0, 6, 0, 0, 0, 0}}));
}

TEST(VisitCoding30, WhatTheRevisionsChange)
{
    TCodingContext ctx;
    ctx.ServiceYMonth = 200711;

    // 通院等乗降介助: by band flags from 2007-10, by its units before.
    RecordingSource a, b;
    FindServiceCodes(ProfileH1904(), ctx, visit(5, "17:00", "19:00"), {}, a);
    EXPECT_EQ(a.lookups, (std::vector<Key>{{0, 2, 2, 0, 0, 0}}));
    FindServiceCodes(ProfileH1910(), ctx, visit(5, "17:00", "19:00"), {}, b);
    EXPECT_EQ(b.lookups, (std::vector<Key>{{0, 1, 0, 0, 0, 0}}));

    // Driving: "運転" rows with code 0, no lookup.
    RecordingSource d;
    TVisitCodingInput v = visit(1, "17:00", "23:00");
    v.Unten = true;
    const TVisitCoding dr = FindServiceCodes(ProfileH1910(), ctx, v, {}, d);
    EXPECT_TRUE(d.lookups.empty());
    ASSERT_FALSE(dr.Codes.empty());
    EXPECT_EQ(dr.Codes[0].ServiceName, QStringLiteral("運転"));
    EXPECT_EQ(dr.Codes[0].ServiceCode, 0);

    // Additions: 116020 and 116025 from 2009-04 only, with band -1.
    v = visit(1, "10:00", "11:00");
    v.KasanTicked = {TKasanBox::Syokai, TKasanBox::Kinkyu};
    RecordingSource k1, k2;
    EXPECT_TRUE(FindServiceCodes(ProfileH1910(), ctx, v, {}, k1).Kasan.empty());
    const TVisitCoding kc = FindServiceCodes(ProfileH2104(), ctx, v, {}, k2);
    EXPECT_EQ(k2.kasanLookups, (std::vector<int>{116020, 116025}));
    ASSERT_EQ(kc.Kasan.size(), 2u);
    EXPECT_EQ(kc.Kasan[0].BandIndex, -1);

    // The flags the store and the dialogs read.
    EXPECT_FALSE(ProfileH1810().Driving);
    EXPECT_TRUE(ProfileH1910().Driving && ProfileH2110().Driving);
    EXPECT_FALSE(ProfileH1910().WritesKasanCode);
    EXPECT_TRUE(ProfileH2104().WritesKasanCode && ProfileH2210().WritesKasanCode);
    EXPECT_FALSE(ProfileH1910().ContractPeriodCheck);
    EXPECT_TRUE(ProfileH1810().ContractPeriodCheck && ProfileH1904().ContractPeriodCheck &&
                ProfileH2110().ContractPeriodCheck);
    for (const TVisitRuleProfile* p : {&ProfileH1810(), &ProfileH1910(), &ProfileH2104()}) {
        EXPECT_FALSE(p->TwoHourIncludesZeroGap);
        EXPECT_FALSE(p->OverlapAskOnce);
    }
}

TEST(VisitCoding30, MobilityPointsTimesThirtyMinuteUnits)
{
    TCodingContext ctx;
    ctx.Kind = 2;
    ctx.ServiceYMonth = 200610;
    TService one;
    ASSERT_TRUE(UnitGaisyutuServiceCode_H1810::GetGaisyutuService(1, ctx.SichosonId, ctx.ServiceYMonth, one));
    RecordingSource src;
    // 1 hour 10 minutes of daytime: 3 units.
    const TVisitCoding c = FindServiceCodes(ProfileH1810(), ctx, visit(1, "10:00", "11:10"), {}, src);
    EXPECT_EQ(c.Units, 3);
    ASSERT_EQ(c.Codes.size(), 1u);
    EXPECT_EQ(c.Codes[0].ServicePoint, 3 * one.ServicePoint);
    EXPECT_TRUE(src.lookups.empty());
}

TEST(VisitCoding30, ProfileOfAMonth)
{
    const std::pair<int, const char*> cases[] = {
        {200610, "H1810"}, {200703, "H1810"}, {200704, "H1904"}, {200710, "H1910"}, {200903, "H1910"},
        {200904, "H2104"}, {200910, "H2110"}, {201010, "H2210"}, {201203, "H2210"}, {201204, "H2404"},
    };
    for (const auto& [ym, name] : cases) {
        EXPECT_STREQ(VisitRuleProfileFor(1, ym).Name, name) << ym;
        EXPECT_STREQ(VisitRuleProfileFor(2, ym).Name, name) << ym;
    }
    ASSERT_NE(VisitRuleProfileNamed(QStringLiteral("H2110")), nullptr);
    EXPECT_EQ(VisitRuleProfileNamed(QStringLiteral("H2110")), &ProfileH2110());
    EXPECT_EQ(VisitRuleProfileNamed(QStringLiteral("X")), nullptr);
}

} // namespace
