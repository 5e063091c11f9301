/*
 * Recomputes burden and transfer for a month's visits in one pass, carrying the sum of the burdens
 * from visit to visit. The input order therefore matters: a visit out of place would be split
 * against the wrong remainder.
 */
#include "UnitGendoRewrite.h"

#include <algorithm>

namespace nb::records {

// With a point on day 15 at 1030, a visit that day at 1000 is before it and one at 1030 is not.
bool AtOrAfterGendoPoint(const TGendoVisit& v, const TGendoPoint& p)
{
    if (p.Day <= 0)
        return false;
    return v.Day > p.Day || (v.Day == p.Day && v.StartTime >= p.Time);
}

TGendoSplit SplitToCeiling(int ceiling, int soFar, const TGendoVisit& v)
{
    TGendoSplit s;
    const int amount = std::max(v.Amount, 0);
    if (ceiling <= 0) {
        s.Transfer = amount;
        return s;
    }
    // With ceiling 5000, 4700 so far and amount 800, the burden is 300 and the transfer 500. A sum
    // already above the ceiling gives burden 0.
    s.Burden = std::min(amount, std::max(0, ceiling - std::max(soFar, 0)));
    s.Transfer = amount - s.Burden;
    return s;
}

std::vector<TGendoLine> RewriteGendoBurdens(const std::vector<TGendoVisit>& visits,
                                            std::optional<TGendoPoint> oldPoint,
                                            std::optional<TGendoPoint> newPoint, int ceiling,
                                            const TGendoSplitRule& rule, int soFarStart, bool overKeepsBurden)
{
    // A point of day 0 is no point.
    if (oldPoint && oldPoint->Day <= 0)
        oldPoint.reset();
    if (newPoint && newPoint->Day <= 0)
        newPoint.reset();
    std::vector<TGendoLine> out;
    out.reserve(visits.size());
    int soFar = soFarStart;
    for (const TGendoVisit& v : visits) {
        TGendoLine l;
        l.LineId = v.LineId;
        l.Burden = v.Burden;
        l.Transfer = v.Transfer;
        if (overKeepsBurden && v.Typed) {
            // Typed by hand or cut at the cap when entered: kept as stored.
        } else if (newPoint && AtOrAfterGendoPoint(v, *newPoint)) {
            l.Burden = 0;
            l.Transfer = std::max(v.Amount, 0);
        } else if (oldPoint && AtOrAfterGendoPoint(v, *oldPoint) && !v.Typed) {
            const TGendoSplit s = rule ? rule(ceiling, soFar, v) : SplitToCeiling(ceiling, soFar, v);
            l.Burden = s.Burden;
            l.Transfer = s.Transfer;
        }
        // Adds the new burden, not the stored one, so later splits see the rewritten values.
        soFar += l.Burden;
        l.Changed = l.Burden != v.Burden || l.Transfer != v.Transfer;
        out.push_back(l);
    }
    return out;
}

} // namespace nb::records
