#pragma once
// The line rows of a visit and the checks before they are written (visit-entry dialogs of
// the current record form; pure, no database, no widgets).
//
// - BuildVisitRows: one R_SERVICE_MEISAI row per code piece or band (the band cursor), the
//   money row first, then the addition rows; ids count up from the caller's next id.
// - SplitHonninHutan: a mobility visit's co-payment against the monthly cap.
// - CheckInput / CheckPickedDays: the input checks with their messages and the control
//   to focus.
// - CheckTimeOverlap: stored visits a new one overlaps (each starts before the other ends).
// - CheckTwoHourRule: visits of one office and content within two hours of each other are
//   coded as one: the last visit of a join carries the units of the others, which are stored
//   without code and points.
// Times are minutes of the day; an end at or before the start lies on the next day.

#include "UnitVisitCoding.h"

#include <QString>
#include <optional>
#include <vector>

namespace nb::records {

// One row of R_SERVICE_MEISAI (R_KEIKAKU_MEISAI has the same columns).
struct TMeisaiRow {
    int ServiceMeisaiId = 0;
    int JigyosyaId = 0;
    int JigyoServiceId = 0;
    int RiyousyaId = 0;
    int ServiceDate = 0;        // YYYYMMDD
    int ServiceNaiyoId = 0;
    int ServiceCode = 0;
    QString ServiceName;
    QString StartJikan;         // "%2d:%.2d"
    QString EndJikan;
    QString ServiceJikan;       // "hh:mm" of the visit's units
    int ServiceJikanTani = 0;
    int ServiceJikantai = 0;    // 0..3, -1 on addition rows
    int HelperNumber = 1;
    int ServicePoint = 0;
    int HonninTanka = 0;
    int HuyouTanka = 0;
    int ServiceYen = 0;         // the visit's base points, on every row
    int HonninHutan = 0;
    std::optional<int> HuyouHutan;      // second payer (left empty by the current rules)
    int HelperId1 = 0;
    int HelperId2 = 0;
    int HonninHutanOver = 0;
    std::optional<int> HuyouHutanOver;  // second payer
    bool ManualJikantai = false;
    int KyufuIkougaku = 0;
    QString Tekiyou;
    int GaisyutuTugaku = 0;
    int Unten = 0;
    int KasanCode = 0;
};

// What every row of one visit on one day carries.
struct TVisitRowValues {
    int JigyosyaId = 0;
    int Kind = 1;               // JIGYO_SERVICE_ID
    int RiyousyaId = 0;
    int ServiceDate = 0;
    int Content = 0;
    int StartMinutes = 0;
    int EndMinutes = 0;
    int HelperNumber = 1;
    int HelperId = 0;           // 0: no care worker
    int HonninTanka = 0;
    int HuyouTanka = 0;
    bool Manual = false;
    bool Unten = false;
    bool Tuugaku = false;
    QString Tekiyou;
    // Money values of the money row.
    int HonninHutan = 0;
    int KyufuIkougaku = 0;
    int HonninHutanOver = 0;
};

// The rows of a visit: rows 0 .. max(codes - 1, bands used - 1) with the band cursor, then
// (withKasan) one row per addition code. nextId is the first id and comes back past the last.
std::vector<TMeisaiRow> BuildVisitRows(const TVisitRuleProfile& p, const TVisitRowValues& v,
                                       const TVisitCoding& coding, bool withKasan, int& nextId);

// Co-payment of a mobility visit against the monthly cap.
struct THonninSplit {
    int HonninHutan = 0;    // charged to the recipient
    int Transfer = 0;       // moved to the benefit (KYUFU_IKOUGAKU)
    bool Reached = false;   // the cap is reached with this visit
};
// cap: the kind's monthly cap; soFar: the month's co-payment before this visit; amount: the
// visit's base amount; capDay/capTime: the stored cap-reached day (0 none) and time
// (hours x 100 + minutes); day/startMinutes: the visit. Before the cap-reached point the
// co-payment is min(amount, max(0, cap - soFar)) and the transfer the rest; at or after it
// (or without a cap) everything is transferred. Never negative.
THonninSplit SplitHonninHutan(int cap, int soFar, int amount, int capDay, int capTime, int day,
                              int startMinutes);
// The information shown when the cap is reached.
QString HonninHutanReachedMessage();

// Controls a check can send the focus to.
enum class TEntryFocus { None, Days, Content, Start, End, Kinkyu, BandCells, Tekiyou, CarFare, HonninYen };

struct TEntryProblem {
    QString Message;
    TEntryFocus Focus = TEntryFocus::None;
};

// The visit as the dialog holds it: texts as typed.
struct TVisitEntry {
    int Content = 0;            // 0: none chosen
    QString StartText;
    QString EndText;
    bool ManualBands = false;
    QString BandCellTexts[BandCount];
    int HelperId = 0;
    int Sikaku = 1;
    bool Second = false;        // "２人目"
    bool Unten = false;
    std::vector<TKasanBox> Kasan;
    QString Tekiyou;
    QString CarFareText;
    bool Tuugaku = false;
    bool HonninOver = false;    // the cap box "上限" (mobility support)
    QString HonninYenText;
};

// Longest remarks accepted, in characters.
inline constexpr int TekiyouMaxLength = 100;

// The checks of a save, in order; none when the entry can be saved.
std::optional<TEntryProblem> CheckInput(const TVisitRuleProfile& p, const TVisitEntry& e);

// Picked days: each must be a day of the month (1 .. its last day), then lie in the contract
// period (START_DATE .. END_DATE; START_DATE 0 no start, END_DATE 0 open).
std::optional<TEntryProblem> CheckPickedDays(int ymonth, const std::vector<int>& days, int startDate,
                                             int endDate);
// The picked days with each day once, in the order first picked.
std::vector<int> PickedDaysOnce(const std::vector<int>& days);

// An amount field: empty -> 0; whole yen (digits, optional thousands separators) -> the
// value; anything else none.
std::optional<int> ParseYenText(const QString& text);

// A visit of a day as the store reads it from its rows (or the visit being saved).
struct TDayVisit {
    int Kind = 0;
    int Content = 0;
    int HelperNumber = 1;
    int StartMinutes = 0;
    int EndMinutes = 0;
    bool Unten = false;
    TBandArray BandUnits{};     // the visit's own units per band
    int JigyosyaId = 0;
};

// Indices of the stored visits the visit overlaps: same care-worker ordinal, any kind, the
// visit itself (skip) excluded; two visits overlap when each starts before the other ends.
std::vector<int> CheckTimeOverlap(const std::vector<TDayVisit>& stored, const TDayVisit& v,
                                   int skip = -1);
// The overlap question of a save: one question naming the days, or (profiles asking per
// line) the question of one line.
QString OverlapQuestion(int kind, const std::vector<int>& days, int month);

// The two-hour rule, the one rule every save, edit and delete of a visit runs over its day:
// home-care visits of the same office, content and ordinal, not driving, join when a visit
// starts within two hours after the join's last end (the 2012-04 rules exclude a gap of 0).
// For each visit the plan names the visit that carries its units (itself when it is coded on
// its own), and for each carrier the units of the others it carries. Visits of other offices
// never join: each office claims its own visits.
struct TJoinPlan {
    std::vector<int> CarrierOf;
    std::vector<TBandArray> Extra;
};
TJoinPlan CheckTwoHourRule(const TVisitRuleProfile& p, const std::vector<TDayVisit>& visits);

// The information shown when a visit is joined.
QString TwoHourMessage();

} // namespace nb::records
