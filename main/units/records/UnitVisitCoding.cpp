/*
 * Turns a visit's times, content and helper into billing service codes. VisitRuleProfileFor picks
 * the rules by kind and month, and FindServiceCodes then drives the rest: the profile's splitter
 * spreads the visit over the bands of the day, BandUnitsOf counts units, MakeCodePieces cuts them
 * into base, increment and past-midnight pieces, and PieceLookupOf makes a search key of each for
 * the code source. Additions follow once a base code was found. The profiles are one table built
 * on first use, and the database source keeps its queries for reuse.
 */
#include "UnitVisitCoding.h"

#include "UnitGaisyutuServiceCode_H1810.h"
#include "UnitHistory.h"
#include "UnitJikantai.h"
#include "platform/db/Database.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <memory>

namespace nb::records {

namespace {

bool contains(const std::vector<int>& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

// The five bands of the day (ClassTimes) as minutes: a band ends at its end time + 1 minute.
constexpr int kBandStart[5] = {0, 360, 480, 1080, 1320};
// Ends are exclusive, so 480 belongs to band 2. Index 0 is the night after midnight and index 4
// the night before it; FillTimeBands adds the two into the last cell of its result.
constexpr int kBandEnd[5] = {360, 480, 1080, 1320, 1440};

// Rounds up to whole steps, 40 minutes in steps of 15 being 3; zero or a negative length gives 0.
// The divisor must be above 0.
int ceilDiv(int a, int b) { return a <= 0 ? 0 : (a + b - 1) / b; }

// Most profiles begin as a copy of another, so a field changed on one reaches the profiles copied
// from it after that line unless they set it themselves. A change to h1910, for example, carries
// into h2104, h2110 and h2210.
std::vector<TVisitRuleProfile> makeProfiles()
{
    TVisitRuleProfile r0304;
    r0304.Name = "R0304";
    r0304.FirstYMonth = 202104;
    r0304.Kinds = {1};
    r0304.StepShortContents = {2};
    r0304.BaseShortContents = {2, 4};
    // Indexed by content 0 to 5. As a band with minutes already rounds up to at least one unit,
    // this minimum matters for a band entered by hand with 0 minutes.
    r0304.MinBandUnits = {0, 1, 1, 1, 1, 1};
    r0304.Remainder15Contents = {2};
    r0304.Splitter = &FillTimeBands;
    // H2704 copies this month although it starts in 201504, so its visits up to 201803 are
    // searched without the beginner and building conditions.
    r0304.OfficeConditionYMonth = 201804;
    r0304.BeginnerCondition = true;
    r0304.Tatemono = TTatemonoCondition::Zero;
    // The third value of a row names a box that suppresses it: with both Kinkyu and KinkyuTiiki
    // ticked, 116025 is added and 116026 is not.
    r0304.Kasan = {{TKasanBox::Syokai, 116020, std::nullopt},
                   {TKasanBox::Kinkyu, 116025, std::nullopt},
                   {TKasanBox::KinkyuTiiki, 116026, TKasanBox::Kinkyu},
                   {TKasanBox::Renkei, 116105, std::nullopt},
                   {TKasanBox::Kakutan, 116100, std::nullopt}};
    r0304.EmergencyPairCheck = true;
    r0304.OverlapAskOnce = true;
    r0304.TwoHourIncludesZeroGap = true;

    TVisitRuleProfile h2704 = r0304;
    h2704.Name = "H2704";
    h2704.FirstYMonth = 201504;
    h2704.Kinds = {1, 2};
    h2704.Tatemono = TTatemonoCondition::Class;
    h2704.Kasan = {{TKasanBox::Syokai, 116020, std::nullopt},
                   {TKasanBox::Kinkyu, 116025, std::nullopt},
                   {TKasanBox::Renkei, 116105, std::nullopt},
                   {TKasanBox::Kakutan, 116100, std::nullopt}};
    h2704.EmergencyPairCheck = false;

    TVisitRuleProfile h2404 = h2704;
    h2404.Name = "H2404";
    h2404.FirstYMonth = 201204;
    // Month 0 switches off both office conditions in PieceLookupOf.
    h2404.OfficeConditionYMonth = 0;
    h2404.BeginnerCondition = false;
    h2404.Tatemono = TTatemonoCondition::None;
    h2404.Kasan = {{TKasanBox::Syokai, 116020, std::nullopt},
                   {TKasanBox::Kinkyu, 116025, std::nullopt}};
    h2404.OverlapAskOnce = false;
    h2404.TwoHourIncludesZeroGap = false;

    // The 30-minute rules: quarter-hour band split, every content stepped by 30 minutes,
    // base 3 units for 家事援助 and 6 for the rest, no remainder, beginner or building
    // columns, one question per overlapping line, a two-hour gap above 0.
    TVisitRuleProfile h1810;
    h1810.Name = "H1810";
    h1810.FirstYMonth = 200610;
    h1810.Kinds = {1, 2};
    h1810.UnitMinutes = 30;
    h1810.MidnightStartNoRest = true;
    h1810.StepMinutesShort = 30;
    h1810.StepMinutesLong = 30;
    h1810.BaseShortContents = {2};
    h1810.BaseLengthShort = 3;
    h1810.BaseLengthLong = 6;
    h1810.MinBandUnits = {0, 1, 1, 1, 1, 1};
    h1810.BandFlagsContent = 0;
    h1810.Splitter = &SplitJikantai;
    h1810.OverlapAskOnce = false;
    h1810.TwoHourIncludesZeroGap = false;
    h1810.ContractPeriodCheck = true;
    h1810.WritesKasanCode = false;

    TVisitRuleProfile h1904 = h1810;
    h1904.Name = "H1904";
    h1904.FirstYMonth = 200704;

    // 2007-10: driving lines, 通院等乗降介助 by band flags, no contract-period check.
    TVisitRuleProfile h1910 = h1904;
    h1910.Name = "H1910";
    h1910.FirstYMonth = 200710;
    h1910.BandFlagsContent = 5;
    h1910.Driving = true;
    h1910.ContractPeriodCheck = false;

    // 2009-04 .. 2012-03: the 2007-10 coding with the contract-period check and the two
    // additions written with their code.
    TVisitRuleProfile h2104 = h1910;
    h2104.Name = "H2104";
    h2104.FirstYMonth = 200904;
    h2104.ContractPeriodCheck = true;
    h2104.WritesKasanCode = true;
    h2104.Kasan = {{TKasanBox::Syokai, 116020, std::nullopt},
                   {TKasanBox::Kinkyu, 116025, std::nullopt}};
    TVisitRuleProfile h2110 = h2104;
    h2110.Name = "H2110";
    h2110.FirstYMonth = 200910;
    TVisitRuleProfile h2210 = h2104;
    h2210.Name = "H2210";
    h2210.FirstYMonth = 201010;

    // The Profile functions below pick from this list by position, so a new profile goes at the
    // end or their indices must move with it.
    return {r0304, h2704, h2404, h1810, h1904, h1910, h2104, h2110, h2210};
}

} // namespace

// Built on the first call and kept until the program ends, so references and pointers to its
// elements stay valid.
const std::vector<TVisitRuleProfile>& VisitRuleProfiles()
{
    static const std::vector<TVisitRuleProfile> profiles = makeProfiles();
    return profiles;
}
const TVisitRuleProfile& ProfileR0304() { return VisitRuleProfiles()[0]; }
const TVisitRuleProfile& ProfileH2704() { return VisitRuleProfiles()[1]; }
const TVisitRuleProfile& ProfileH2404() { return VisitRuleProfiles()[2]; }
const TVisitRuleProfile& ProfileH1810() { return VisitRuleProfiles()[3]; }
const TVisitRuleProfile& ProfileH1904() { return VisitRuleProfiles()[4]; }
const TVisitRuleProfile& ProfileH1910() { return VisitRuleProfiles()[5]; }
const TVisitRuleProfile& ProfileH2104() { return VisitRuleProfiles()[6]; }
const TVisitRuleProfile& ProfileH2110() { return VisitRuleProfiles()[7]; }
const TVisitRuleProfile& ProfileH2210() { return VisitRuleProfiles()[8]; }

// The comparison is exact, capitals included, and an unknown name gives null, which the caller has
// to check.
const TVisitRuleProfile* VisitRuleProfileNamed(const QString& name)
{
    for (const TVisitRuleProfile& p : VisitRuleProfiles())
        if (name == QLatin1String(p.Name))
            return &p;
    return nullptr;
}

// Picks the latest profile of the kind that has begun by the month. Kind 2 in 202204 gets H2704,
// because R0304 serves kind 1 alone; kind 1 in 200909 gets H2104. A month before them all gets the
// kind's earliest profile, and a kind no profile lists gets H2404, so there is a result for any
// input.
const TVisitRuleProfile& VisitRuleProfileFor(int kind, int ymonth)
{
    const TVisitRuleProfile* best = nullptr;
    const TVisitRuleProfile* earliest = nullptr;
    for (const TVisitRuleProfile& p : VisitRuleProfiles()) {
        if (!contains(p.Kinds, kind))
            continue;
        if (p.FirstYMonth <= ymonth && (!best || p.FirstYMonth > best->FirstYMonth))
            best = &p;
        if (!earliest || p.FirstYMonth < earliest->FirstYMonth)
            earliest = &p;
    }
    if (best)
        return *best;
    return earliest ? *earliest : ProfileH2404();
}

// Takes a colon or a dot between hour and minute, so 9.30 means 9:30 and gives 570, not nine and
// three tenths. One-digit parts are accepted: 9:5 is 545. 24:00 is refused, so an end at midnight
// has to come as 0:00, which FillTimeBands moves to the next day.
std::optional<int> ParseTimeText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})[:.](\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    if (h > 23 || mi > 59)
        return std::nullopt;
    return h * 60 + mi;
}

// The hour is padded with a space, not a zero: 545 gives " 9:05", where HhMm gives "09:05". The
// two are not interchangeable where texts are compared.
QString StoredTimeText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString HhMm(int minutes)
{
    if (minutes < 0)
        minutes = 0;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString BandName(int band)
{
    static const char* const names[] = {"早朝", "日中", "夜間", "深夜"};
    return band >= 0 && band < BandCount ? QString::fromUtf8(names[band]) : QString();
}

// Splits a visit into minutes per band, as whole multiples of the step. It works on five bands,
// with the night cut at midnight: it walks the clock, evens out a short first band, moves the
// start's offset across band borders, rounds up, and joins the two nights at the end. The total
// can exceed the visit's real length.
TBandArray FillTimeBands(int startMinutes, int endMinutes, int stepMinutes)
{
    const int U = stepMinutes > 0 ? stepMinutes : 30;
    const int s = startMinutes;
    int e = endMinutes;
    // An end equal to the start is taken as a full day later, not as an empty visit.
    if (e <= s)
        e += 1440;  // across midnight
    // Minutes from the last step mark to the start: 16:50 in steps of 30 gives 20.
    int r = (s % 60) % U;

    // Walk the bands from the start's band through at most five, wrapping to the next day.
    std::array<int, 5> minutes{};
    std::vector<int> walk;
    int k = 0;
    while (k < 4 && s >= kBandEnd[k])
        ++k;
    int pos = s;
    int day = 0;
    for (int step = 0; step < 5; ++step) {
        walk.push_back(k);
        const int bandEnd = day * 1440 + kBandEnd[k];
        // The fifth band takes whatever is left, so a 24-hour visit ends the walk and no band is
        // entered twice.
        if (step == 4 || e <= bandEnd) {
            minutes[k] = e - pos;
            break;
        }
        minutes[k] = bandEnd - pos;
        if (++k == 5) {
            k = 0;
            ++day;
        }
        pos = day * 1440 + kBandStart[k];
    }

    // A short first band (early morning .. night before midnight) is evened out with the
    // band after it.
    int first = -1;
    for (int b = 1; b <= 4; ++b)
        if (minutes[b] > 0) {
            first = b;
            break;
        }
    if (first >= 0) {
        const int m = minutes[first];
        if (m <= U) {
            // The band after 4 is 0, the night continuing past midnight.
            const int n = first == 4 ? 0 : first + 1;
            const bool joinNight = n == 4;
            if (joinNight) {  // the night on both sides of midnight is one band here
                minutes[4] += minutes[0];
                minutes[0] = 0;
            }
            // Nothing in the next band to even out with: 10:00 to 10:10 becomes 30 minutes, also
            // when the step is 15.
            if (minutes[n] == 0) {
                minutes[first] = 30;
            } else if (m < minutes[n] && m < 15) {
                // Under 15 minutes are given up to the longer next band. 07:50 to 09:00 has 10
                // early and 60 day minutes; the day gets all 70, which a step of 30 rounds to 90.
                minutes[n] += m;
                minutes[first] = 0;
                // The border has been moved here already; a remaining offset would make shift move
                // it a second time.
                r = 0;
            } else {
                // The short band is filled to 30 minutes at the cost of the next. 07:40 to 09:00
                // has 20 and 60 minutes, which become 30 and 50 and, in steps of 30, count as 30
                // and 60.
                const int f = 30 - m;
                minutes[first] = 30;
                minutes[n] = std::max(0, minutes[n] - f);
                r = 0;
            }
            // Splits the joined night again at midnight, as 22:00 to 24:00 holds 120 minutes.
            if (joinNight && minutes[4] > 120) {
                minutes[0] = minutes[4] - 120;
                minutes[4] = 120;
            }
        }
    } else if (minutes[0] >= 1 && minutes[0] <= 15) {
        minutes[0] = 30;
        r = 0;
    }

    // The start's offset within the step moves minutes between neighbouring bands, in the
    // order of the walk; then each band is counted in whole steps.
    std::array<int, 5> units{};
    std::array<bool, 5> done{};
    // Moves minutes over the border between a band and the next so that the steps run from the
    // visit's start. 16:50 to 19:00 in steps of 30 has 70 day and 60 evening minutes and an offset
    // of 20: 10 minutes move on, giving 60 and 70, counted as 60 and 90. An offset of 1 to 15
    // pulls minutes back from the next band instead. Returns whether any were moved.
    auto shift = [&](int b) {
        const int nb = b == 4 ? 0 : b + 1;
        if (minutes[nb] <= 0)
            return false;
        if (r > 15) {
            const int mv = std::min(U - r, minutes[b]);
            minutes[b] -= mv;
            minutes[nb] += mv;
            return true;
        }
        if (r > 0 && r < 16) {
            const int mv = std::min(r, minutes[nb]);
            minutes[b] += mv;
            minutes[nb] -= mv;
            return true;
        }
        return false;
    };
    // The walk's order matters: a band hands minutes on before the next is counted, so the next is
    // rounded with them included.
    for (int b : walk) {
        if (minutes[b] <= 0 || done[b])
            continue;
        const bool moved = shift(b);
        units[b] = ceilDiv(minutes[b], U);
        done[b] = true;
        // When the walk began after midnight, band 0 was counted first, and the minutes it has
        // just exchanged with band 4 call for a new count.
        if (b == 4 && moved)
            units[0] = ceilDiv(minutes[0], U);
    }
    // Catches a band the walk never entered. For 21:50 to 24:00, the 10 evening minutes join the
    // night, making 130, and the split at 120 leaves 10 in band 0; without this they would go
    // uncounted.
    for (int b = 0; b < 5; ++b)
        if (!done[b] && minutes[b] > 0 && units[b] == 0)
            units[b] = ceilDiv(minutes[b], U);

    return TBandArray{units[1] * U, units[2] * U, units[3] * U, (units[4] + units[0]) * U};
}

// The short step needs both kind 1 and a listed content; other kinds take the long step whatever
// the content.
int BandStepMinutes(const TVisitRuleProfile& p, int kind, int content)
{
    return kind == 1 && contains(p.StepShortContents, content) ? p.StepMinutesShort : p.StepMinutesLong;
}

// Counts each band in the profile's units, rounded up: 40 minutes are 3 units of 15 or 2 of 30. A
// band entered by hand counts even at 0 minutes and then gets the content's minimum. A content
// outside 0 to 5 has no minimum.
TBandArray BandUnitsOf(const TVisitRuleProfile& p, int content, const TBandArray& cellMinutes,
                       const TBandFlags* entered)
{
    TBandArray u{};
    const int minimum = content >= 0 && content < 6 ? p.MinBandUnits[static_cast<std::size_t>(content)] : 0;
    for (int i = 0; i < BandCount; ++i)
        if (cellMinutes[i] > 0 || (entered && (*entered)[static_cast<std::size_t>(i)]))
            u[i] = std::max(ceilDiv(std::max(cellMinutes[i], 0), p.UnitMinutes), minimum);
    return u;
}

// Whole half hours, rounded down: 5 units of 15 minutes give 2. Units of 30 minutes pass through
// unchanged.
int MobilityHalfHours(const TVisitRuleProfile& p, int units)
{
    return p.UnitMinutes >= 30 ? units : units * p.UnitMinutes / 30;
}

// Quarter hours from the start to midnight, first rounded up to the step, and at least 2. A start
// at 23:50 leaves 10 minutes: a step of 30 gives 2 units, and a step of 15 gives 1, which is
// raised to 2.
int DayRestUnits(int startMinutes, int stepMinutes)
{
    const int left = 1440 - startMinutes;
    const int rounded = ceilDiv(left, stepMinutes) * stepMinutes;
    const int units = ceilDiv(rounded, 15);
    return units == 1 ? 2 : units;
}

int DayRestUnitsOf(const TVisitRuleProfile& p, int startMinutes, int stepMinutes)
{
    if (p.UnitMinutes == 15)
        return DayRestUnits(startMinutes, stepMinutes);
    const int left = 1440 - startMinutes;
    // A start at 0:00 has the whole day ahead; with this flag the result is 0 instead of 48 half
    // hours.
    if (p.MidnightStartNoRest && left >= 1440)
        return 0;
    return ceilDiv(left, p.UnitMinutes);
}

// Cuts the units into pieces that each need one code. B is the base length and L the units from
// the start to midnight, both in the profile's units. Units within B form a base piece, and those
// beyond it increment pieces with Zoubun 1. Matagi carries the part of the base left after
// midnight. The extra units lengthen the bands for the cutting but stay out of res.Units.
TPieceResult MakeCodePieces(const TBandArray& own, const TBandArray& extra, int B, int L)
{
    TPieceResult res;
    TBandArray u{};
    int T = 0;
    bool earlier = false;
    for (int i = 0; i < BandCount; ++i) {
        u[i] = own[i] + extra[i];
        if (u[i] > 0) {
            if (earlier && !res.Crossing) {
                res.Crossing = true;
                // The crossing band is the second one holding units. Night and early morning alone
                // are the exception: the night comes first in time though last in the array, so
                // the crossing is into band 0.
                res.CrossingBand = (i == 3 && u[0] > 0) ? 0 : i;
            }
            earlier = true;
            res.Units += own[i];
            T += u[i];
        }
    }
    const int e = u[0], d = u[1], v = u[2], n = u[3];
    auto piece = [&](int pe, int pd, int pv, int pn, int z, int mt) {
        res.Pieces.push_back(TCodePiece{{pe, pd, pv, pn}, z, mt});
    };

    if (res.Crossing && T > B) {
        switch (res.CrossingBand) {
        // The base is filled from the night first. 05:00 to 07:00 in half hours has n 2 and e 2;
        // with B 3 the base takes both night units and 1 early one, and the other early unit is
        // the increment.
        case 0:
            if (B < n + e) {
                piece(std::max(B - n, 0), 0, 0, n, 0, 0);
                piece(B - n < 0 ? e : e + n - B, 0, 0, 0, 1, 0);
            } else if (B < n + e + d) {
                piece(e, B - n - e, 0, n, 0, 0);
                piece(0, n + e + d - B, 0, 0, 1, 0);
            }
            break;
        case 1:
            // With e 2, d 4 and B 3, the base is 2 early and 1 day unit and the increment 3 day
            // units. An early part longer than B stays whole in the base, and the day part is then
            // all increment.
            if (B < e + d) {
                piece(e, std::max(B - e, 0), 0, 0, 0, 0);
                piece(0, B - e < 0 ? d : e + d - B, 0, 0, 1, 0);
                if (v > 0)
                    piece(0, 0, v, 0, 1, 0);
            }
            break;
        case 2:
            if (B < d + v) {
                // With d 4, v 3 and B 6, the base takes 4 day and 2 evening units and 1 evening
                // unit is the increment. The pieces may come out empty, as the night one does
                // here; FindServiceCodes passes over those without units.
                const int baseV = std::max(B - d, 0);
                piece(0, d, baseV, 0, 0, 0);
                piece(0, 0, v - baseV, 0, 1, 0);
                piece(0, 0, 0, n, 1, 0);
            }
            break;
        case 3:
            if (B < v + n) {
                // When the base ends before midnight it is split at B alone: v 4, n 4, B 6 and L 8
                // give a base of 4 evening and 2 night units and an increment of 2 night units.
                if (n <= 0 || B < L) {
                    piece(0, 0, v, std::max(B - v, 0), 0, 0);
                    piece(0, 0, 0, B - v < 0 ? n : v + n - B, 1, 0);
                } else {
                    const int X = std::clamp(n - L, 0, L);
                    piece(0, 0, v, X < 1 ? B - v : L - v, 0, 0);
                    if (X > 0 && L < B)
                        piece(0, 0, 0, L - v, 0, B - L);
                    piece(0, 0, 0, n - (B - v), 1, 0);
                }
            } else {
                piece(e, 0, 0, n, 0, 0);
            }
            break;
        default:
            break;
        }
    } else if (n == 0 || B < L) {
        piece(e, d, v, n, 0, 0);
    } else {
        // X is the part of the night past midnight. From 23:00 to 1:00 in half hours, L is 2 and n
        // is 4; with B 6 this makes a piece of 2 units up to midnight and one of 2 units after it,
        // whose Matagi is 4, the base length still open.
        const int X = std::clamp(n - L, 0, L);
        piece(e, d, v, X < 1 ? n : L, 0, 0);
        if (X > 0 && L < B)
            piece(0, 0, 0, X, 0, B - L);
        if (X > 0 && B < n)
            piece(0, 0, 0, n - B, 1, 0);
    }
    return res;
}

// Translates a piece into the code table's search columns. A helper number other than 2 counts as
// 1, and a qualification outside 1 to 3 as 1, so an unset value still gives a key.
TPieceLookup PieceLookupOf(const TVisitRuleProfile& p, const TCodingContext& ctx,
                           const TVisitCodingInput& v, const TCodePiece& piece)
{
    TPieceLookup l;
    l.JigyoServiceId = ctx.JigyoServiceId;
    l.HelperNumber = v.HelperNumber == 2 ? 2 : 1;
    l.Sikaku = (v.Sikaku >= 1 && v.Sikaku <= 3) ? v.Sikaku : 1;
    l.Naiyo = v.Content;
    l.ServiceYMonth = ctx.ServiceYMonth;
    if (v.Content == p.BandFlagsContent) {
        // Here the key says which band, not how long: the first band with units is set to 1 and
        // the search ignores the length.
        for (int i = 0; i < BandCount; ++i)
            if (piece.Units[i] > 0) {
                l.Jikan[i] = 1;
                break;
            }
    } else {
        // The band columns count 30-minute units.
        const int per = p.UnitMinutes >= 30 ? 1 : 30 / p.UnitMinutes;
        // With units of 15 minutes, 5 units become 2 half hours. The odd quarter goes into Jikan15
        // for the listed contents and is dropped from the key for others.
        for (int i = 0; i < BandCount; ++i)
            l.Jikan[i] = piece.Units[i] / per;
        l.Zoubun = piece.Zoubun;
        l.Matagi = piece.Matagi / per;
        if (ctx.Kind == 1 && contains(p.Remainder15Contents, v.Content)) {
            TBandArray r{};
            for (int i = 0; i < BandCount; ++i)
                r[i] = piece.Units[i] % 2;
            l.Jikan15 = r;
            l.Matagi15 = piece.Matagi % 2;
        }
    }
    // Conditions left unset are not merely zero: FindPiece then leaves them out of the SQL.
    if (p.OfficeConditionYMonth > 0 && ctx.ServiceYMonth >= p.OfficeConditionYMonth) {
        if (p.BeginnerCondition)
            l.Syoninsya = ctx.Beginner;
        if (p.Tatemono == TTatemonoCondition::Zero)
            l.Tatemono = 0;
        else if (p.Tatemono == TTatemonoCondition::Class)
            l.Tatemono = ctx.TatemonoKubun;
    }
    return l;
}

// ---------------------------------------------------------------------------------------------

struct TDbServiceCodeSource::Impl {
    // Held as references, so the connection and transaction must outlive the code source and its
    // kept queries.
    nb::db::Connection& db;
    nb::db::Transaction& tr;
    std::map<int, std::unique_ptr<nb::db::Query>> pieceQueries;  // by condition variant
    std::unique_ptr<nb::db::Query> kasanWith, kasanWithout;

    Impl(nb::db::Connection& c, nb::db::Transaction& t) : db(c), tr(t) {}

    // Takes the first row, or nothing when there is none. The query is closed either way so that
    // it can be bound again for the next search.
    static std::optional<TService> first(nb::db::Query& q)
    {
        q.open();
        std::optional<TService> s;
        if (!q.eof()) {
            TService t;
            t.ServiceId = q.fieldByName(QStringLiteral("SERVICE_ID")).asInteger();
            t.ServiceCode = q.fieldByName(QStringLiteral("SERVICE_CODE")).asInteger();
            t.ServiceName = q.fieldByName(QStringLiteral("SERVICE_NAME")).asString();
            t.ServicePoint = q.fieldByName(QStringLiteral("SERVICE_POINT")).asInteger();
            s = t;
        }
        q.close();
        return s;
    }
};

TDbServiceCodeSource::TDbServiceCodeSource(nb::db::Connection& db, nb::db::Transaction& tr)
    : impl_(new Impl(db, tr))
{
}

TDbServiceCodeSource::~TDbServiceCodeSource() { delete impl_; }

std::optional<TService> TDbServiceCodeSource::FindPiece(const TPieceLookup& l)
{
    const std::optional<int> supply = UnitHistory::GetSupplyDate(l.ServiceYMonth);
    // One bit for each optional part of the SQL, making the key of the kept query: remainders with
    // a supply date are 1 + 8 = 9. A new optional condition needs its own bit, or a query with the
    // wrong text would be reused.
    const int variant = (l.Jikan15 ? 1 : 0) | (l.Syoninsya ? 2 : 0) | (l.Tatemono ? 4 : 0) | (supply ? 8 : 0);
    auto& slot = impl_->pieceQueries[variant];
    if (!slot) {
        QString sql = QStringLiteral(
            "SELECT SERVICE_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT FROM M_KYOTAKU_SERVICE_CODE "
            "WHERE JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID AND HELPER_NUMBER = :HELPER_NUMBER "
            "  AND SERVICE_SIKAKU = :SERVICE_SIKAKU AND KYOTAKU_SERVICE_NAIYO_ID = :NAIYO "
            "  AND KYOTAKU_SERVICE_JIKAN_SOUCHOU = :J0 AND KYOTAKU_SERVICE_JIKAN_NICCHUU = :J1 "
            "  AND KYOTAKU_SERVICE_JIKAN_YAKAN = :J2 AND KYOTAKU_SERVICE_JIKAN_SINYA = :J3 "
            "  AND SERVICE_ZOUBUN = :ZOUBUN AND SERVICE_MATAGI = :MATAGI ");
        if (l.Jikan15)
            sql += QStringLiteral(
                "  AND KYOTAKU_SERVICE_JIKAN_SOUCHOU15 = :R0 AND KYOTAKU_SERVICE_JIKAN_NICCHUU15 = :R1 "
                "  AND KYOTAKU_SERVICE_JIKAN_YAKAN15 = :R2 AND KYOTAKU_SERVICE_JIKAN_SINYA15 = :R3 "
                "  AND SERVICE_MATAGI15 = :MATAGI15 ");
        // A row with no value in the column counts as 0, so it matches a condition of 0.
        if (l.Syoninsya)
            sql += QStringLiteral("  AND COALESCE(SYONINSYA, 0) = :SYONINSYA ");
        if (l.Tatemono)
            sql += QStringLiteral("  AND COALESCE(TATEMONO, 0) = :TATEMONO ");
        if (supply)
            sql += QStringLiteral("  AND SUPPLY_DATE = :SUPPLY_DATE ");
        // Without a supply date to filter on, this puts the newest row first, the one Impl::first
        // takes.
        sql += QStringLiteral("ORDER BY SUPPLY_DATE DESC");
        slot = std::make_unique<nb::db::Query>(impl_->db, &impl_->tr);
        slot->setSql(sql);
    }
    nb::db::Query& q = *slot;
    q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(l.JigyoServiceId);
    q.paramByName(QStringLiteral("HELPER_NUMBER")).setInteger(l.HelperNumber);
    q.paramByName(QStringLiteral("SERVICE_SIKAKU")).setInteger(l.Sikaku);
    q.paramByName(QStringLiteral("NAIYO")).setInteger(l.Naiyo);
    for (int i = 0; i < BandCount; ++i)
        q.paramByName(QStringLiteral("J%1").arg(i)).setInteger(l.Jikan[i]);
    q.paramByName(QStringLiteral("ZOUBUN")).setInteger(l.Zoubun);
    q.paramByName(QStringLiteral("MATAGI")).setInteger(l.Matagi);
    if (l.Jikan15) {
        for (int i = 0; i < BandCount; ++i)
            q.paramByName(QStringLiteral("R%1").arg(i)).setInteger((*l.Jikan15)[i]);
        q.paramByName(QStringLiteral("MATAGI15")).setInteger(l.Matagi15.value_or(0));
    }
    if (l.Syoninsya)
        q.paramByName(QStringLiteral("SYONINSYA")).setInteger(*l.Syoninsya);
    if (l.Tatemono)
        q.paramByName(QStringLiteral("TATEMONO")).setInteger(*l.Tatemono);
    if (supply)
        q.paramByName(QStringLiteral("SUPPLY_DATE")).setInteger(*supply);
    return Impl::first(q);
}

std::optional<TService> TDbServiceCodeSource::FindKasan(int jigyoServiceId, int code, int serviceYMonth)
{
    const std::optional<int> supply = UnitHistory::GetSupplyDate(serviceYMonth);
    // The supply filter is the one part of this SQL that varies, so two kept queries are enough.
    auto& slot = supply ? impl_->kasanWith : impl_->kasanWithout;
    if (!slot) {
        slot = std::make_unique<nb::db::Query>(impl_->db, &impl_->tr);
        slot->setSql(QStringLiteral(
                         "SELECT SERVICE_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT FROM M_KYOTAKU_SERVICE_CODE "
                         "WHERE JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID AND SERVICE_CODE = :SERVICE_CODE ") +
                     (supply ? QStringLiteral("  AND SUPPLY_DATE = :SUPPLY_DATE ") : QString()) +
                     QStringLiteral("ORDER BY SUPPLY_DATE DESC"));
    }
    nb::db::Query& q = *slot;
    q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(jigyoServiceId);
    q.paramByName(QStringLiteral("SERVICE_CODE")).setInteger(code);
    if (supply)
        q.paramByName(QStringLiteral("SUPPLY_DATE")).setInteger(*supply);
    return Impl::first(q);
}

// ---------------------------------------------------------------------------------------------

namespace {

QString describePiece(const TCodePiece& piece)
{
    QStringList parts;
    for (int i = 0; i < BandCount; ++i)
        if (piece.Units[i] > 0)
            parts << BandName(i) + QLatin1Char(' ') + HhMm(piece.Units[i] * 15);
    if (piece.Matagi > 0)
        parts << QStringLiteral("日跨ぎ ") + HhMm(piece.Matagi * 15);
    QString s = parts.join(QStringLiteral("・"));
    if (piece.Zoubun)
        s += QStringLiteral("（増分）");
    return s;
}


} // namespace

// Follows the order of the profile's rules, not that in which boxes were ticked. A code not found
// goes into Missing and the rest are still tried; the return value counts those found.
int AddKasanCodes(const TVisitRuleProfile& p, const TCodingContext& ctx, const std::vector<TKasanBox>& ticked,
                  TServiceCodeSource& source, TVisitCoding& coding)
{
    auto has = [&](TKasanBox b) { return std::find(ticked.begin(), ticked.end(), b) != ticked.end(); };
    int found = 0;
    for (const TKasanRule& rule : p.Kasan) {
        if (!has(rule.Box) || (rule.UnlessBox && has(*rule.UnlessBox)))
            continue;
        std::optional<TService> s = source.FindKasan(ctx.JigyoServiceId, rule.Code, ctx.ServiceYMonth);
        if (s) {
            // Sets the addition apart from lines that belong to a band, whose indices start at 0.
            s->BandIndex = -1;
            coding.Kasan.push_back(*s);
            ++found;
        } else {
            coding.Missing.push_back({QStringLiteral("加算 %1").arg(rule.Code)});
        }
    }
    return found;
}

TVisitCoding FindServiceCodes(const TVisitRuleProfile& p, const TCodingContext& ctx,
                       const TVisitCodingInput& v, const TBandArray& extra,
                       TServiceCodeSource& source)
{
    TVisitCoding c;
    const int step = BandStepMinutes(p, ctx.Kind, v.Content);
    // Bands typed by hand replace the splitter's result entirely; the start time still counts
    // below, for the rest of the day.
    c.CellMinutes = v.ManualBands ? v.ManualCellMinutes : p.Splitter(v.StartMinutes, v.EndMinutes, step);
    c.BandUnits = BandUnitsOf(p, v.Content, c.CellMinutes, v.ManualBands ? &v.ManualCellEntered : nullptr);
    for (int u : c.BandUnits)
        c.Units += u;

    // Kinds other than 1 take a single code with its points multiplied by half hours, 50 points
    // for 90 minutes giving 150. Extra units, pieces and additions play no part, and a code not
    // found leaves Codes empty without an entry in Missing.
    if (ctx.Kind != 1) {
        TService s;
        if (UnitGaisyutuServiceCode_H1810::GetGaisyutuService(v.Content, ctx.SichosonId, ctx.ServiceYMonth, s) &&
            s.ServiceCode != 0) {
            // Points of the code x the visit's 30-minute units.
            s.ServicePoint *= MobilityHalfHours(p, c.Units);
            c.Codes.push_back(s);
            c.BaseSum = s.ServicePoint;
        }
        return c;
    }

    const int base = contains(p.BaseShortContents, v.Content) ? p.BaseLengthShort : p.BaseLengthLong;
    const TPieceResult pieces = MakeCodePieces(c.BandUnits, extra, base, DayRestUnitsOf(p, v.StartMinutes, step));
    std::vector<TMissingCode> missing;
    for (const TCodePiece& piece : pieces.Pieces) {
        // Driving lines need no search: the content id stands in as the service id.
        if (v.Unten) {
            TService s;
            s.ServiceId = v.Content;
            s.ServiceName = QStringLiteral("運転");
            c.Codes.push_back(s);
            continue;
        }
        if (!piece.hasUnits())
            continue;
        const std::optional<TService> s = source.FindPiece(PieceLookupOf(p, ctx, v, piece));
        if (s) {
            c.Codes.push_back(*s);
            if (v.Content == p.BandFlagsContent)
                break;
        } else {
            missing.push_back({describePiece(piece)});
        }
    }
    // Content 5 takes one code for the whole visit: the pieces tried before it are no loss.
    if (!(v.Content == p.BandFlagsContent && !c.Codes.empty()))
        c.Missing = std::move(missing);
    // Additions are kept in Kasan, so their points are not part of this sum.
    for (const TService& s : c.Codes)
        c.BaseSum += s.ServicePoint;

    // Additions are not searched for when no line was made for the visit itself.
    if (!c.Codes.empty())
        AddKasanCodes(p, ctx, v.KasanTicked, source, c);
    return c;
}

} // namespace nb::records
