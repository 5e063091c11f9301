#pragma once
// The quarter-hour band split of a visit (the visit-entry rules of 2006-10 to 2012-03).
//
// The day has five spans: 00:00-06:00 (night, after midnight), 06:00-08:00 (early morning),
// 08:00-18:00 (daytime), 18:00-22:00 (evening), 22:00-24:00 (night). A visit is walked span by
// span from the one holding its start; the 15-minute block that straddles a span boundary
// counts wholly in the earlier span, and each span is counted in whole quarter hours. The
// four cells are early morning, daytime, evening and night (both night spans together).
//
// This is not the evening-out split of the 2012-04 rules (FillTimeBands): that one works in
// the step of the content and evens a short first band out with the next.

#include "UnitVisitCoding.h"

namespace nb::records {

// start, end: minutes of the day; an end at or before the start lies on the next day (an end
// equal to the start gives four empty cells). stepMinutes is not used (the split always works
// in quarter hours); it keeps the signature of a profile's band splitter. Returns minutes per
// cell, 0 for an empty cell.
TBandArray SplitJikantai(int startMinutes, int endMinutes, int stepMinutes = 15);

// The same split under the name the 2006-10 dialog gives it.
inline TBandArray CalcJikantai(int startMinutes, int endMinutes, int stepMinutes = 15)
{
    return SplitJikantai(startMinutes, endMinutes, stepMinutes);
}

} // namespace nb::records
