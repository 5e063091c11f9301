// Coding of a visit: band cells, units, code pieces (the H table), lookup parameters, and
// what each rule profile changes; FindServiceCodes against a table of codes.
#include "records/UnitVisitCoding.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace nb::records;

// The text must be a valid time from 00:00 to 23:59, because the optional from ParseTimeText is
// dereferenced without a check.
int T(const char* hhmm) { return *ParseTimeText(QString::fromLatin1(hhmm)); }

// An end earlier than the start means the visit runs into the next day: 23:00 to 01:00 is expected
// as 120 night minutes.
struct BandCase {
    const char* why;
    int content;
    const char* start;
    const char* end;
    TBandArray cells;  // minutes: early morning, daytime, evening, night
};

// Cells are multiples of the step, 15 minutes for content 2 and 30 for content 1. For example,
// 17:40 to 19:00 has 20 daytime and 60 evening minutes. The daytime takes 10 from the evening to
// reach 30, and the remaining 50 come out as 60.
const BandCase kBands[] = {
    {"家事援助 in 15-minute steps", 2, "10:00", "11:40", {0, 105, 0, 0}},
    {"early morning into daytime", 1, "07:00", "09:00", {60, 60, 0, 0}},
    {"daytime into evening", 1, "17:00", "21:00", {0, 60, 180, 0}},
    {"across midnight: both night bands in the night cell", 1, "23:00", "01:00", {0, 0, 0, 120}},
    {"short first band moves into the next (under 15 minutes)", 1, "17:50", "19:00", {0, 0, 90, 0}},
    {"short first band filled up to 30 from the next", 1, "17:40", "19:00", {0, 30, 60, 0}},
    {"short visit alone gets 30 minutes", 1, "10:00", "10:20", {0, 30, 0, 0}},
    {"short evening joins the night", 1, "21:50", "23:00", {0, 0, 0, 90}},
    {"joined night above 120 minutes: the excess goes after midnight", 1, "21:40", "01:00", {0, 0, 30, 180}},
    {"start offset above 15 moves minutes on", 1, "07:20", "09:20", {30, 90, 0, 0}},
    {"start offset below 16 takes minutes back", 1, "07:10", "09:10", {60, 60, 0, 0}},
    {"short night before dawn gets 30 minutes", 1, "03:00", "03:10", {0, 0, 0, 30}},
    {"night into early morning", 1, "05:00", "07:00", {60, 0, 0, 60}},
};

TEST(VisitCoding, FillTimeBands)
{
    const TVisitRuleProfile& p = ProfileR0304();
    for (const BandCase& c : kBands) {
        SCOPED_TRACE(c.why);
        // The step is taken from the profile and the content, so a change in BandStepMinutes also
        // shows up in these cases.
        EXPECT_EQ(FillTimeBands(T(c.start), T(c.end), BandStepMinutes(p, 1, c.content)), c.cells);
    }
}

TEST(VisitCoding, TimeTexts)
{
    EXPECT_EQ(ParseTimeText(QStringLiteral("9.30")), 570);
    // The leading space must be accepted because StoredTimeText writes hours below 10 that way.
    EXPECT_EQ(ParseTimeText(QStringLiteral(" 9:05")), 545);
    EXPECT_EQ(ParseTimeText(QStringLiteral("23:59")), 1439);
    for (const char* bad : {"24:00", "9:75", "", "9", "ab:cd", "9:30:00"})
        EXPECT_FALSE(ParseTimeText(QString::fromLatin1(bad)).has_value()) << bad;
    // Stored times pad the hour with a space, while HhMm pads it with a zero.
    EXPECT_EQ(StoredTimeText(545), QStringLiteral(" 9:05"));
    EXPECT_EQ(StoredTimeText(630), QStringLiteral("10:30"));
    EXPECT_EQ(HhMm(105), QStringLiteral("01:45"));
}

TEST(VisitCoding, BandUnitsAndDayRest)
{
    const TVisitRuleProfile& p = ProfileR0304();
    // 00:10 counts as one 15-minute unit; an empty cell as 0.
    EXPECT_EQ(BandUnitsOf(p, 1, {10, 0, 0, 0}), (TBandArray{1, 0, 0, 0}));
    // 105 minutes / 15 = 7 units.
    EXPECT_EQ(BandUnitsOf(p, 2, {0, 105, 0, 0}), (TBandArray{0, 7, 0, 0}));
    EXPECT_EQ(DayRestUnits(T("23:10"), 30), 4);   // 50 minutes -> 60
    EXPECT_EQ(DayRestUnits(T("23:50"), 15), 2);   // 10 minutes -> 15 -> 1 unit -> 2
    EXPECT_EQ(DayRestUnits(T("21:00"), 30), 12);
}

// All numbers are 15-minute units. own is the visit itself, extra the visits joined to it, base
// the most that the base part may hold, and left the units from the start to midnight. A left of
// 28 is 7 hours, so a start at 17:00.
struct PieceCase {
    const char* why;
    TBandArray own;
    TBandArray extra;
    int base;
    int left;
    std::vector<TCodePiece> pieces;
};

// z marks an increment piece and m holds the units after midnight. With 12 night units and only 4
// left in the day, the second piece carries m = 8.
TCodePiece P(int e, int d, int v, int n, int z = 0, int m = 0) { return TCodePiece{{e, d, v, n}, z, m}; }

// In the H 2 row with 4 daytime and 12 evening units, the base of 12 takes 4 + 8 and the other 4
// evening units become an increment. The empty night increment is part of the expected list;
// FindServiceCodes passes over it when it looks up codes.
const PieceCase kPieces[] = {
    {"within the base: one piece", {4, 4, 0, 0}, {}, 12, 68, {P(4, 4, 0, 0)}},
    {"家事援助 above its base without crossing: one piece", {0, 7, 0, 0}, {}, 6, 56, {P(0, 7, 0, 0)}},
    {"H 2: base, evening increment, empty night increment", {0, 4, 12, 0}, {}, 12, 28,
     {P(0, 4, 8, 0), P(0, 0, 4, 0, 1), P(0, 0, 0, 0, 1)}},
    {"H 0, night above the base", {8, 0, 0, 16}, {}, 12, 88, {P(0, 0, 0, 16), P(8, 0, 0, 0, 1)}},
    {"H 1 with early morning and daytime within the base: no piece", {4, 8, 0, 4}, {}, 12, 80, {}},
    {"H 1 with an evening increment", {4, 12, 4, 0}, {}, 12, 68, {P(4, 8, 0, 0), P(0, 4, 0, 0, 1), P(0, 0, 4, 0, 1)}},
    {"H 3, rest of the day beyond the base", {0, 0, 8, 12}, {}, 12, 16, {P(0, 0, 8, 4), P(0, 0, 0, 8, 1)}},
    {"H 3, the base reaches midnight", {0, 0, 4, 12}, {}, 12, 12, {P(0, 0, 4, 8), P(0, 0, 0, 4, 1)}},
    {"midnight piece after the rest of the day", {0, 0, 0, 12}, {}, 12, 4, {P(0, 0, 0, 4), P(0, 0, 0, 4, 0, 8)}},
    {"night within the rest of the day", {0, 0, 4, 6}, {}, 12, 12, {P(0, 0, 4, 6)}},
    {"joined units: split on the sum", {0, 4, 0, 0}, {0, 10, 0, 0}, 12, 40, {P(0, 14, 0, 0)}},
    {"joined units across bands", {0, 0, 8, 0}, {0, 8, 0, 0}, 12, 28,
     {P(0, 8, 4, 0), P(0, 0, 4, 0, 1), P(0, 0, 0, 0, 1)}},
};

TEST(VisitCoding, Pieces)
{
    for (const PieceCase& c : kPieces) {
        SCOPED_TRACE(c.why);
        const TPieceResult r = MakeCodePieces(c.own, c.extra, c.base, c.left);
        EXPECT_EQ(r.Pieces, c.pieces);
        // Units counts the visit's own units only. {0, 4, 0, 0} joined to {0, 10, 0, 0} makes one
        // piece of 14 units, but Units is 4.
        EXPECT_EQ(r.Units, c.own[0] + c.own[1] + c.own[2] + c.own[3]);
    }
}

TEST(VisitCoding, ProfilesByKindAndMonth)
{
    // The months sit on both sides of a changeover. Kind 2 stays with H2704 in 202104, the month
    // in which kind 1 moves on to R0304.
    EXPECT_STREQ(VisitRuleProfileFor(1, 201503).Name, "H2404");
    EXPECT_STREQ(VisitRuleProfileFor(1, 201504).Name, "H2704");
    EXPECT_STREQ(VisitRuleProfileFor(1, 202103).Name, "H2704");
    EXPECT_STREQ(VisitRuleProfileFor(1, 202104).Name, "R0304");
    EXPECT_STREQ(VisitRuleProfileFor(2, 202104).Name, "H2704");
    EXPECT_STREQ(VisitRuleProfileFor(2, 201409).Name, "H2404");
    // Rules of the save that differ.
    EXPECT_TRUE(ProfileR0304().OverlapAskOnce && ProfileH2704().OverlapAskOnce);
    EXPECT_FALSE(ProfileH2404().OverlapAskOnce);
    EXPECT_TRUE(ProfileH2704().TwoHourIncludesZeroGap);
    EXPECT_FALSE(ProfileH2404().TwoHourIncludesZeroGap);
    EXPECT_TRUE(ProfileR0304().EmergencyPairCheck);
    EXPECT_FALSE(ProfileH2704().EmergencyPairCheck);
    EXPECT_EQ(ProfileR0304().Kasan.size(), 5u);
    EXPECT_EQ(ProfileH2704().Kasan.size(), 4u);
    EXPECT_EQ(ProfileH2404().Kasan.size(), 2u);
}

TEST(VisitCoding, LookupParameters)
{
    TVisitCodingInput v;
    v.Content = 2;
    v.Sikaku = 7;  // outside 1..3 -> 1
    TCodingContext ctx;
    ctx.ServiceYMonth = 202305;
    ctx.Beginner = 1;
    ctx.TatemonoKubun = 2;

    TPieceLookup l = PieceLookupOf(ProfileR0304(), ctx, v, P(0, 7, 0, 0));
    // Jikan counts half hours and Jikan15 the quarter hour left over: 7 units are 3 half hours and
    // 1 quarter.
    EXPECT_EQ(l.Jikan, (TBandArray{0, 3, 0, 0}));
    ASSERT_TRUE(l.Jikan15.has_value());
    EXPECT_EQ(*l.Jikan15, (TBandArray{0, 1, 0, 0}));
    EXPECT_EQ(l.Sikaku, 1);
    EXPECT_EQ(l.Syoninsya, 1);
    // The value is 0 although the context holds class 2, so under this profile the building class
    // does not reach the lookup.
    EXPECT_EQ(l.Tatemono, 0);

    // 2015-04 rules: the building class; before 2018-04 (service month) no office condition.
    l = PieceLookupOf(ProfileH2704(), ctx, v, P(0, 7, 0, 0));
    EXPECT_EQ(l.Tatemono, 2);
    ctx.ServiceYMonth = 201803;
    l = PieceLookupOf(ProfileH2704(), ctx, v, P(0, 7, 0, 0));
    // No value differs from 0: without a value the lookup has no such condition, while 0 is a
    // value to match.
    EXPECT_FALSE(l.Syoninsya.has_value());
    EXPECT_FALSE(l.Tatemono.has_value());
    // 2012-04 rules: never.
    ctx.ServiceYMonth = 202305;
    EXPECT_FALSE(PieceLookupOf(ProfileH2404(), ctx, v, P(0, 7, 0, 0)).Syoninsya.has_value());

    // Body care: no 15-minute columns; 通院等乗降介助 by the first band's flag.
    v.Content = 1;
    l = PieceLookupOf(ProfileR0304(), ctx, v, P(4, 4, 0, 0));
    EXPECT_EQ(l.Jikan, (TBandArray{2, 2, 0, 0}));
    EXPECT_FALSE(l.Jikan15.has_value());
    v.Content = 5;
    l = PieceLookupOf(ProfileR0304(), ctx, v, P(0, 2, 4, 0, 1, 3));
    // The daytime is the first band with units, so it gets the flag 1. Its unit count, the evening
    // units, the increment and the midnight units are all dropped.
    EXPECT_EQ(l.Jikan, (TBandArray{0, 1, 0, 0}));
    EXPECT_EQ(l.Zoubun, 0);
    EXPECT_EQ(l.Matagi, 0);
}

// Codes by (content, daytime units / 2, evening / 2, increment); additions by code.
class TableSource : public TServiceCodeSource {
public:
    // The bands in the key are half hours, as in Jikan. Matagi is not in the key, so this table
    // cannot tell pieces across midnight apart.
    std::map<std::tuple<int, int, int, int, int, int>, int> pieces;  // naiyo, j0..j3, zoubun -> points
    std::map<int, int> kasan;
    // Counts FindPiece calls only; FindKasan leaves it alone.
    int lookups = 0;
    std::optional<TService> FindPiece(const TPieceLookup& l) override
    {
        ++lookups;
        auto it = pieces.find({l.Naiyo, l.Jikan[0], l.Jikan[1], l.Jikan[2], l.Jikan[3], l.Zoubun});
        if (it == pieces.end())
            return std::nullopt;
        TService s;
        s.ServiceCode = 110000 + it->second;
        s.ServicePoint = it->second;
        return s;
    }
    std::optional<TService> FindKasan(int, int code, int) override
    {
        auto it = kasan.find(code);
        if (it == kasan.end())
            return std::nullopt;
        TService s;
        s.ServiceCode = code;
        s.ServicePoint = it->second;
        return s;
    }
};

// Sets only content and times. Ticked additions and driving keep their defaults until a test sets
// them.
TVisitCodingInput visit(int content, const char* s, const char* e)
{
    TVisitCodingInput v;
    v.Content = content;
    v.StartMinutes = T(s);
    v.EndMinutes = T(e);
    return v;
}

TEST(VisitCoding, FindServiceCodes)
{
    TCodingContext ctx;
    ctx.ServiceYMonth = 202305;
    TableSource src;
    // 17:00 to 21:00 is 4 daytime and 12 evening units. The base of 12 takes 4 + 8, which is 2 and
    // 4 half hours, and the other 4 units are the increment of 2 half hours below.
    src.pieces[{1, 0, 2, 4, 0, 0}] = 800;  // base 17:00-21:00
    src.pieces[{1, 0, 0, 2, 0, 1}] = 100;  // evening increment
    src.kasan[116020] = 200;
    src.kasan[116025] = 100;

    TVisitCodingInput v = visit(1, "17:00", "21:00");
    v.KasanTicked = {TKasanBox::Syokai, TKasanBox::Kinkyu, TKasanBox::KinkyuTiiki};
    TVisitCoding c = FindServiceCodes(ProfileR0304(), ctx, v, {}, src);
    ASSERT_EQ(c.Codes.size(), 2u);
    EXPECT_EQ(c.BaseSum, 900);
    EXPECT_EQ(c.Units, 16);
    // The empty night increment is not looked up and not missing.
    EXPECT_TRUE(c.Missing.empty());
    EXPECT_EQ(src.lookups, 2);
    // 116025 wins over 116026: one emergency addition.
    ASSERT_EQ(c.Kasan.size(), 2u);
    EXPECT_EQ(c.Kasan[1].ServiceCode, 116025);
    // -1 marks an addition as belonging to no time band.
    EXPECT_EQ(c.Kasan[1].BandIndex, -1);

    // A piece with units and no code is named.
    src.pieces.erase({1, 0, 0, 2, 0, 1});
    c = FindServiceCodes(ProfileR0304(), ctx, v, {}, src);
    ASSERT_EQ(c.Missing.size(), 1u);
    // The text is built from the piece: its 4 evening units are 60 minutes, and the suffix marks
    // the increment.
    EXPECT_EQ(c.Missing[0].Description, QStringLiteral("夜間 01:00（増分）"));

    // Driving: one "運転" candidate per piece, no lookup.
    src.lookups = 0;
    v.Unten = true;
    c = FindServiceCodes(ProfileR0304(), ctx, v, {}, src);
    EXPECT_EQ(src.lookups, 0);
    // Three rows, not two: when driving, the empty night increment gets a row as well.
    ASSERT_EQ(c.Codes.size(), 3u);
    EXPECT_EQ(c.Codes[0].ServiceName, QStringLiteral("運転"));
    EXPECT_EQ(c.Codes[0].ServiceCode, 0);

    // 通院等乗降介助 across two bands: one code, flagged by the first band.
    src.pieces[{5, 0, 1, 0, 0, 0}] = 97;
    c = FindServiceCodes(ProfileR0304(), ctx, visit(5, "17:30", "18:30"), {}, src);
    ASSERT_EQ(c.Codes.size(), 1u);
    EXPECT_EQ(c.BaseSum, 97);

    // The 2012-04 rules know no 116026.
    v = visit(1, "17:00", "21:00");
    // Puts back the increment erased above, so that this visit finds both of its codes again.
    src.pieces[{1, 0, 0, 2, 0, 1}] = 100;
    v.KasanTicked = {TKasanBox::KinkyuTiiki, TKasanBox::Renkei};
    src.kasan[116026] = 100;
    src.kasan[116105] = 200;
    EXPECT_TRUE(FindServiceCodes(ProfileH2404(), ctx, v, {}, src).Kasan.empty());
    EXPECT_EQ(FindServiceCodes(ProfileH2704(), ctx, v, {}, src).Kasan.size(), 1u);

    // Mobility support: the content's candidate with points x units / 2.
    ctx.Kind = 2;
    c = FindServiceCodes(ProfileH2704(), ctx, visit(1, "10:00", "12:00"), {}, src);
    // The table has no entry for four daytime half hours, so this code cannot come from src. The
    // checks below therefore ask only for positive points and a matching sum.
    ASSERT_EQ(c.Codes.size(), 1u);
    EXPECT_EQ(c.Units, 8);
    EXPECT_GT(c.Codes[0].ServicePoint, 0);
    EXPECT_EQ(c.BaseSum, c.Codes[0].ServicePoint);
}

} // namespace
