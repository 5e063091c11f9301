#pragma once
// The contract-entry search of the claim file: which of a recipient's contract rows become
// contract records, once for every layout with contracts; the layouts differ in their code
// table and in which rows they take (a row per period in the .cpp).
//
// The rows come in the contract query's order (business service, contract service, start,
// change reason), so the rows of one service pair follow each other. For each row:
//  - rows the layout does not take are passed over (from 2007-09: only rows with delivered
//    lines of their service pair in the month and not yet reported; 2007-04: not yet
//    reported; 2006-10 and the older form: every row);
//  - a change or end row (change reason 2 or 4) whose code is already in the list cuts the
//    list back so that the first entry of that code is its last one, and takes its place;
//  - a row that ended before the month (END_DATE div 100 < month) is not reported; as an end
//    row it still removes the entry of its code it would have replaced, so the contract it
//    ends is not reported either (an ended contract is stored as its open start row plus an
//    end row);
//  - any other row is appended.

#include "claims/UnitSeikyuData.h"

#include <vector>

namespace nb::claims {

// Older: the older claim data form from 2007-04, which takes every row with the 2007-04 codes.
enum class TKeiyakuPath { H1810, H1904, H1910, Older };

struct TKeiyakuEntry {
    TSeikyuKeiyakuRow Row;
    int Code = 0;  // the contract code of the path's table; 0 when no row matches
};

std::vector<TKeiyakuEntry> FindKeiyakuEntry(TKeiyakuPath path, int serviceMonth,
                                            const std::vector<TSeikyuKeiyakuRow>& rows,
                                            const std::vector<std::pair<int, int>>& servicePairs);

inline std::vector<TKeiyakuEntry> FindKeiyakuEntry_H1810(int m, const TStatementInput& in) {
    return FindKeiyakuEntry(TKeiyakuPath::H1810, m, in.Keiyaku, in.ServicePairs);
}
inline std::vector<TKeiyakuEntry> FindKeiyakuEntry_H1904(int m, const TStatementInput& in) {
    return FindKeiyakuEntry(TKeiyakuPath::H1904, m, in.Keiyaku, in.ServicePairs);
}
inline std::vector<TKeiyakuEntry> FindKeiyakuEntry_H1910(int m, const TStatementInput& in) {
    return FindKeiyakuEntry(TKeiyakuPath::H1910, m, in.Keiyaku, in.ServicePairs);
}

} // namespace nb::claims
