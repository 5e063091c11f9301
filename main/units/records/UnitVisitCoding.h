#pragma once
// Coding of one visit into official service codes: the visit-entry rules of 2012-04, 2015-04
// and 2021-04 in 15-minute units, and those of 2006-10 to 2012-03 in 30-minute units.
//
// One engine, rule profiles as data: TVisitRuleProfile holds what differs between periods
// (step unit, base lengths, minimum band units, the contents with 15-minute remainder
// columns, the band splitter, the office conditions, the addition codes, the overlap and
// two-hour rules). The steps are pure:
//   FillTimeBands      start and end -> the four band cells (early morning, daytime, evening,
//                      night), in minutes;
//   BandUnitsOf        band cells -> units of the profile per band;
//   MakeCodePieces     band units (with the units of joined visits) -> code pieces;
//   PieceLookupOf      piece -> the parameters of its M_KYOTAKU_SERVICE_CODE lookup;
// and FindServiceCodes runs them against a TServiceCodeSource (the database, or a table in tests
// and benchmarks). Nothing here writes; times are minutes of the day.

#include "UnitShare.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace nb::db {
class Connection;
class Transaction;
class Query;
}

namespace nb::records {

inline constexpr int BandCount = 4;  // 0 early morning, 1 daytime, 2 evening, 3 night
using TBandArray = std::array<int, BandCount>;
using TBandFlags = std::array<bool, BandCount>;

// The band splitter of a profile: start and end (minutes of the day; an end at or before the
// start lies on the next day) and the step in minutes -> minutes per band cell (0 = empty).
using TBandSplitter = TBandArray (*)(int startMinutes, int endMinutes, int stepMinutes);

// An addition box of a visit-entry dialog.
enum class TKasanBox { Syokai, Kinkyu, KinkyuTiiki, Renkei, Kakutan };

// One addition of a profile: its box, its code, and the box whose tick makes this one
// ignored (the two emergency additions share one lookup: 116025 wins over 116026).
struct TKasanRule {
    TKasanBox Box;
    int Code = 0;
    std::optional<TKasanBox> UnlessBox;
};

// What the 2015-04 profile adds to the code query as the building condition.
enum class TTatemonoCondition { None, Zero, Class };

struct TVisitRuleProfile {
    const char* Name = "";         // revision suffix of the dialog ("R0304", "H2704", "H2404", "H1810", ...)
    // Minutes of one unit: band units, base lengths, minimum band units and the rest of the
    // day are counted in it (15 from 2012-04, 30 before). Lookups are in 30-minute units.
    int UnitMinutes = 15;
    bool MidnightStartNoRest = false;  // a start at 00:00 has no time left to midnight (30-minute rules)
    int FirstYMonth = 0;           // first service month the profile serves
    std::vector<int> Kinds;        // service kinds it serves (1 home care, 2 mobility support)
    int StepMinutesShort = 15;     // band step of the contents in StepShortContents (home care)
    int StepMinutesLong = 30;      // band step of every other content
    std::vector<int> StepShortContents;  // home-care contents stepped by 15 minutes
    int BaseLengthShort = 6;       // base length in units of BaseShortContents
    int BaseLengthLong = 12;       // of every other content and of mobility support
    std::vector<int> BaseShortContents;
    std::array<int, 6> MinBandUnits{};     // minimum units of a non-empty band, by content 0..5
    std::vector<int> Remainder15Contents;  // contents looked up with the 15-minute columns
    int BandFlagsContent = 5;      // the content looked up by band flags (通院等乗降介助); 0 none
    TBandSplitter Splitter = nullptr;
    // Office conditions of the code query, from the service month OfficeConditionYMonth.
    int OfficeConditionYMonth = 0;
    bool BeginnerCondition = false;                  // SYONINSYA = the beginner flag
    TTatemonoCondition Tatemono = TTatemonoCondition::None;
    std::vector<TKasanRule> Kasan;                   // the addition boxes, in lookup order
    bool EmergencyPairCheck = false;  // refuse both emergency boxes ticked
    bool OverlapAskOnce = true;       // one question per save (else one per overlapping line)
    bool TwoHourIncludesZeroGap = true;  // a visit starting when another ends is within two hours
    bool Driving = false;           // the dialog has the driving box; its lines carry UNTEN
    bool WritesKasanCode = true;    // addition lines carry KASAN_CODE (not the 30-minute rules before 2009-04)
    bool ContractPeriodCheck = true;  // the visit day must lie in the contract's period
};

// The profiles of this revision family, newest first.
const std::vector<TVisitRuleProfile>& VisitRuleProfiles();
const TVisitRuleProfile& ProfileR0304();
const TVisitRuleProfile& ProfileH2704();
const TVisitRuleProfile& ProfileH2404();
// The 30-minute rules: 2006-10, 2007-04, 2007-10 and the three of 2009-04 .. 2012-03 (one
// behaviour under the names of their dialogs).
const TVisitRuleProfile& ProfileH1810();
const TVisitRuleProfile& ProfileH1904();
const TVisitRuleProfile& ProfileH1910();
const TVisitRuleProfile& ProfileH2104();
const TVisitRuleProfile& ProfileH2110();
const TVisitRuleProfile& ProfileH2210();
// The profile of a dialog suffix ("H1810"); none for an unknown one.
const TVisitRuleProfile* VisitRuleProfileNamed(const QString& name);
// The profile of a service kind and month: among the profiles serving the kind, the one with
// the latest FirstYMonth not after the month (the earliest for earlier months). Home care:
// from 2021-04 R0304, 2015-04 .. 2021-03 H2704, before H2404; mobility support: from 2015-04
// H2704, 2012-04 .. 2015-03 H2404, before that the 30-minute profile of the month (H2210
// from 2010-10 back to H1810 from 2006-10); before 2006-10 the earliest.
const TVisitRuleProfile& VisitRuleProfileFor(int kind, int ymonth);

// "9:30", "9.30", " 9:05", "09:30" -> minutes of the day; none for anything else ("24:00",
// "9:75", "", "9").
std::optional<int> ParseTimeText(const QString& text);
// The stored form "%2d:%.2d" (" 9:05", "10:30").
QString StoredTimeText(int minutes);
// "hh:mm" of a count of minutes.
QString HhMm(int minutes);

// The band cells of a visit (the current profiles' splitter).
TBandArray FillTimeBands(int startMinutes, int endMinutes, int stepMinutes);

// Step of the band split for a content of a kind.
int BandStepMinutes(const TVisitRuleProfile& p, int kind, int content);

// Units of the profile per band of the band cells (minutes, 0 = empty): rounded up, and at
// least the profile's minimum of the content for a non-empty cell. `entered`: the cells typed
// by hand that hold a time; such a cell is not empty even at 0 minutes ("00:00" counts the
// minimum, one unit), while an empty one counts nothing.
TBandArray BandUnitsOf(const TVisitRuleProfile& p, int content, const TBandArray& cellMinutes,
                       const TBandFlags* entered = nullptr);

// The half hours a mobility visit of `units` units of the profile is billed for (a code's
// points are per half hour whatever the unit of the rules).
int MobilityHalfHours(const TVisitRuleProfile& p, int units);

// One code piece: units of the profile per band, the increment flag and the units after
// midnight.
struct TCodePiece {
    TBandArray Units{};
    int Zoubun = 0;
    int Matagi = 0;
    bool hasUnits() const { return Units[0] + Units[1] + Units[2] + Units[3] + Matagi > 0; }
    friend bool operator==(const TCodePiece&, const TCodePiece&) = default;
};

// The pieces of a home-care visit. own: the visit's band units; extra: the units of the
// visits it is joined with (two-hour rule); base: the base length; left: the rest of the
// day from the start in units (DayRestUnitsOf).
struct TPieceResult {
    std::vector<TCodePiece> Pieces;
    int Units = 0;        // the visit's own units
    bool Crossing = false;
    int CrossingBand = -1;
};
TPieceResult MakeCodePieces(const TBandArray& own, const TBandArray& extra, int base, int left);

// The time from the start to the following midnight, its minutes rounded up to the step, in
// 15-minute units rounded up; 1 becomes 2.
int DayRestUnits(int startMinutes, int stepMinutes);
// The rest of the day in the profile's units: DayRestUnits for 15-minute profiles; for
// 30-minute ones the time to midnight in 30-minute units rounded up (21:10 -> 6, 00:00 -> 0).
int DayRestUnitsOf(const TVisitRuleProfile& p, int startMinutes, int stepMinutes);

// Everything the coding of a visit reads.
struct TCodingContext {
    int Kind = 1;              // the contract's kind (1 home care, 2 mobility support)
    int JigyoServiceId = 1;    // the contract's JIGYO_SERVICE_ID
    int ServiceYMonth = 0;     // the service month (decides the code-table period and the office conditions)
    int SichosonId = 0;        // paying municipality (mobility support)
    int Beginner = 0;          // beginner office flag (SYONINSYA) 0/1
    int TatemonoKubun = 0;     // same-building reduction class 0..2 (2015-04 profile)
};

// The visit as entered.
struct TVisitCodingInput {
    int Content = 0;           // SERVICE_NAIYO_ID
    int StartMinutes = 0;
    int EndMinutes = 0;
    bool ManualBands = false;  // band cells entered by hand
    TBandArray ManualCellMinutes{};  // the cells when entered by hand (0 = empty or "00:00")
    TBandFlags ManualCellEntered{};  // which of them hold a time ("00:00" too)
    int HelperNumber = 1;      // 2 for the second care worker
    int Sikaku = 1;            // the care worker's qualification
    bool Unten = false;        // driving
    std::vector<TKasanBox> KasanTicked;
};

// The parameters of one lookup in M_KYOTAKU_SERVICE_CODE (bound, never spliced).
struct TPieceLookup {
    int JigyoServiceId = 0;
    int HelperNumber = 1;
    int Sikaku = 1;
    int Naiyo = 0;
    TBandArray Jikan{};              // the band columns (30-minute units, or flags for content 5)
    int Zoubun = 0;
    int Matagi = 0;
    std::optional<TBandArray> Jikan15;   // the 15-minute remainder columns
    std::optional<int> Matagi15;
    std::optional<int> Syoninsya;        // office conditions
    std::optional<int> Tatemono;
    int ServiceYMonth = 0;           // selects SUPPLY_DATE
    friend bool operator==(const TPieceLookup&, const TPieceLookup&) = default;
};
TPieceLookup PieceLookupOf(const TVisitRuleProfile& p, const TCodingContext& ctx,
                           const TVisitCodingInput& v, const TCodePiece& piece);

// Where codes come from. Find* return none when the master has no row; a failing lookup
// throws (nb::db::DbError from the database source).
class TServiceCodeSource {
public:
    virtual ~TServiceCodeSource() = default;
    virtual std::optional<TService> FindPiece(const TPieceLookup& lookup) = 0;
    virtual std::optional<TService> FindKasan(int jigyoServiceId, int code, int serviceYMonth) = 0;
};

// The database source: the first row by SUPPLY_DATE descending of the month's code-table
// period, in the given transaction. The statements are prepared once per source.
class TDbServiceCodeSource : public TServiceCodeSource {
public:
    TDbServiceCodeSource(nb::db::Connection& db, nb::db::Transaction& tr);
    ~TDbServiceCodeSource() override;
    std::optional<TService> FindPiece(const TPieceLookup& lookup) override;
    std::optional<TService> FindKasan(int jigyoServiceId, int code, int serviceYMonth) override;
private:
    struct Impl;
    Impl* impl_;
};

// A piece (or a ticked addition) with units for which the master holds no code.
struct TMissingCode {
    QString Description;  // e.g. "日中 1:00（増分）" or the addition's name
};

struct TVisitCoding {
    TBandArray CellMinutes{};   // the band cells used
    TBandArray BandUnits{};     // the visit's own units (of the profile) per band
    int Units = 0;              // total own units
    std::vector<TService> Codes;      // base codes, in piece order
    std::vector<TService> Kasan;      // addition codes
    std::vector<TMissingCode> Missing;
    int BaseSum = 0;            // sum of the base codes' points
    bool found() const { return !Codes.empty(); }
};

// The addition codes of the ticked boxes in the profile's order, one lookup each (116025
// wins over 116026): appended to coding.Kasan with band -1; a box whose code the master
// lacks is named in coding.Missing. Returns the number found.
int AddKasanCodes(const TVisitRuleProfile& p, const TCodingContext& ctx, const std::vector<TKasanBox>& ticked,
                  TServiceCodeSource& source, TVisitCoding& coding);

// Codes one visit: band cells (computed, or as entered), units, pieces, one lookup per piece
// with units (content 5 stops at its first code; a driving visit gets "運転" candidates
// without lookup), then the additions when a code was found. Mobility support gets one
// candidate of its content with points x (units / 2). extra: units of joined visits per band.
TVisitCoding FindServiceCodes(const TVisitRuleProfile& p, const TCodingContext& ctx,
                       const TVisitCodingInput& v, const TBandArray& extra,
                       TServiceCodeSource& source);

// Name of a band column: "早朝", "日中", "夜間", "深夜".
QString BandName(int band);

} // namespace nb::records
