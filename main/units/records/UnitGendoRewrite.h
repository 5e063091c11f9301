#pragma once
// The rewrite of the stored visits' co-payment when the cap-reached day of a month is set,
// moved or released (pure, no database, no widgets).
//
// The visits come in date and start order. From the cap point on (the day, and on that day
// the visits starting at or after the time; time 0 takes the whole day) the recipient pays
// nothing: burden 0, the whole amount transferred to the benefit. Visits that were at 0
// because of the old point and now lie before the new one (a later point, or a release) are
// split again by the caller's rule against the ceiling, with the running sum of the burdens
// before them. Visits before both points keep their stored values, and so does a visit before
// the new point whose burden the user typed (over flag 1); both count in the running sum.
// Where the revision says so (`overKeepsBurden`), a visit with its over flag set keeps its
// stored values wherever it lies, also at or after the new point.
//
// The split rule is passed in, so every revision (and each of two payers) plugs its own.

#include <functional>
#include <optional>
#include <vector>

namespace nb::records {

// The cap-reached point of a month: day of the month and time (hours x 100 + minutes).
struct TGendoPoint {
    int Day = 0;
    int Time = 0;
};

// One visit as stored: its money line and the values of one payer.
struct TGendoVisit {
    int LineId = 0;         // SERVICE_MEISAI_ID of the line that carries the money
    int Day = 0;            // day of the month
    int StartTime = 0;      // hours x 100 + minutes
    int Amount = 0;         // what is split between the payer and the benefit
    int Burden = 0;         // stored burden (HONNIN_HUTAN)
    int Transfer = 0;       // stored transfer (KYUFU_IKOUGAKU)
    bool Typed = false;     // over flag 1: the burden was typed by the user
};

struct TGendoSplit {
    int Burden = 0;
    int Transfer = 0;
};

// ceiling: the payer's monthly ceiling; soFar: the burdens of the month before the visit.
using TGendoSplitRule = std::function<TGendoSplit(int ceiling, int soFar, const TGendoVisit& v)>;

// The new values of one visit, in the order of the input.
struct TGendoLine {
    int LineId = 0;
    int Burden = 0;
    int Transfer = 0;
    bool Changed = false;   // differs from the stored values
};

// True when the visit starts at or after the point.
bool AtOrAfterGendoPoint(const TGendoVisit& v, const TGendoPoint& p);

// The split of the current mobility rules: the burden is what is left below the ceiling, at
// most the amount; the transfer the rest.
TGendoSplit SplitToCeiling(int ceiling, int soFar, const TGendoVisit& v);

// oldPoint: the point before the change (none: there was none); newPoint: the point after it
// (none: released). soFarStart: burdens of the month that come before the first visit.
// overKeepsBurden: visits with the over flag set are never rewritten.
std::vector<TGendoLine> RewriteGendoBurdens(const std::vector<TGendoVisit>& visits,
                                            std::optional<TGendoPoint> oldPoint,
                                            std::optional<TGendoPoint> newPoint, int ceiling,
                                            const TGendoSplitRule& rule, int soFarStart = 0,
                                            bool overKeepsBurden = false);

} // namespace nb::records
