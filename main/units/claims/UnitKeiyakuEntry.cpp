/*
 * Picks the contract rows that become entries of the claim file in a single pass over the rows.
 * The path selects a table row holding a code function and two filters. Each row taken is then
 * appended, replaces an earlier entry of its code, or removes it, so the result depends on the
 * order of the input.
 */
#include "claims/UnitKeiyakuEntry.h"

#include "UnitTypeDensou_H1810.h"
#include "UnitTypeDensou_H1904.h"
#include "UnitTypeDensou_H1910.h"

#include <algorithm>

namespace nb::claims {

namespace {

using TCodeLookup = bool (*)(int, int, int&, QString&);

struct TKeiyakuPathRow {
    TKeiyakuPath Path;
    TCodeLookup Code;
    bool NeedsDeliveredLines;  // only pairs with delivered lines in the month
    bool SkipsReported;        // only rows whose OUTPUT_FLAG is 0
};

const TKeiyakuPathRow& pathRow(TKeiyakuPath p) {
    static const TKeiyakuPathRow rows[] = {
        {TKeiyakuPath::H1810, &UnitTypeDensou_H1810::GetKeiyakuCode_H1810, false, false},
        {TKeiyakuPath::H1904, &UnitTypeDensou_H1904::GetKeiyakuCode_H1904, false, true},
        {TKeiyakuPath::H1910, &UnitTypeDensou_H1910::GetKeiyakuCode_H1910, true, true},
        {TKeiyakuPath::Older, &UnitTypeDensou_H1904::GetKeiyakuCode_H1904, false, false},
    };
    for (const auto& r : rows)
        if (r.Path == p) return r;
    // A path not in the table gets the H1910 row by its index, so reordering the table changes
    // this fallback.
    return rows[2];
}

} // namespace

std::vector<TKeiyakuEntry> FindKeiyakuEntry(TKeiyakuPath path, int serviceMonth,
                                            const std::vector<TSeikyuKeiyakuRow>& rows,
                                            const std::vector<std::pair<int, int>>& servicePairs) {
    const TKeiyakuPathRow& p = pathRow(path);
    std::vector<TKeiyakuEntry> list;
    for (const TSeikyuKeiyakuRow& row : rows) {
        if (p.NeedsDeliveredLines) {
            const std::pair<int, int> pair{row.JigyoServiceNaiyouId, row.KeiyakuServiceId};
            // The pair must match in both ids.
            if (std::find(servicePairs.begin(), servicePairs.end(), pair) == servicePairs.end()) continue;
        }
        if (p.SkipsReported && row.OutputFlag != 0) continue;
        int code = 0;
        QString name;
        p.Code(row.JigyoServiceNaiyouId, row.KeiyakuServiceId, code, name);
        const bool replaces = row.HenkouRiyuuId == 2 || row.HenkouRiyuuId == 4;
        // Stays at end() for other change reasons, so such a row is appended even if its code is
        // listed.
        auto same = list.end();
        if (replaces)
            same = std::find_if(list.begin(), list.end(), [code](const TKeiyakuEntry& e) { return e.Code == code; });
        // An end date of 0 means none. 20190430 / 100 is 201904, which is before 201905 but not
        // before 201904.
        const bool ended = row.EndDate != 0 && row.EndDate / 100 < serviceMonth;
        if (ended) {
            if (same != list.end()) list.erase(same, list.end());
            continue;
        }
        if (same != list.end()) {
            // Erasing behind `same` leaves it valid for the assignment: replacing B in A, B, C
            // gives A, B.
            list.erase(same + 1, list.end());
            *same = TKeiyakuEntry{row, code};
        } else {
            list.push_back(TKeiyakuEntry{row, code});
        }
    }
    return list;
}

} // namespace nb::claims
