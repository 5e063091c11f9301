/*
 * Finds mobility-support codes and units for a month from one table of twelve rows. Small period
 * tables map a month to row numbers counted from 1, and each lookup turns such a number into an
 * array index by subtracting 1. The search by code and the two lookups by type use separate period
 * tables, so a change of period has to be considered in each of them.
 */
#include "UnitGaisyutuServiceCode_H1810.h"

#include <initializer_list>
#include <span>

namespace UnitGaisyutuServiceCode_H1810 {

#define IA(code, units) TGaisyutuService{code, units, QStringLiteral("移動個別支援ⅠＡ"), QStringLiteral("移動ⅠＡ")}
#define IB(code, units) TGaisyutuService{code, units, QStringLiteral("移動個別支援ⅠＢ"), QStringLiteral("移動ⅠＢ")}
#define IC(code, units) TGaisyutuService{code, units, QStringLiteral("移動個別支援ⅠＣ"), QStringLiteral("移動ⅠＣ")}

// Row order is part of the contract: the period tables below refer to rows by position, so
// inserting or moving a row shifts what they select. Codes 11802 and 11306 each occur twice with
// different units, so a code alone does not determine the units.
const std::array<TGaisyutuService, 12> GaisyutuServiceTable{{
    IA(711101, 75),   // 1: before 2008-07
    IC(711301, 140),  // 2: before 2008-09
    IB(711201, 100),  // 3: before 2008-09
    IA(711801, 90),   // 4: 2008-07, 2008-08
    IA(11801, 90),    // 5: 2008-09 .. 2009-03
    IC(11301, 140),   // 6: 2008-09 .. 2009-03
    IB(11201, 100),   // 7: 2008-09 .. 2009-03
    IA(11802, 95),    // 8: 2009-04 .. 2025-03
    IC(11306, 145),   // 9: 2009-04 .. 2025-03
    IB(11206, 105),   // 10: 2009-04 .. 2025-03
    IA(11802, 100),   // 11: from 2025-04
    IC(11306, 150),   // 12: from 2025-04
}};

#undef IA
#undef IB
#undef IC

namespace {

constexpr int NoRow = 0;  // "no service" in the period tables below (rows count from 1)

// A period of a lookup: from its first month (newest first), the row number to use.
struct PeriodRow {
    int FirstMonth;
    int Row;
};

// Rows of the search periods of FindGaisyutuServiceUnit: first month, first row, last row.
struct SearchPeriod {
    int FirstMonth;
    int FirstRow;
    int LastRow;
};
constexpr std::array<SearchPeriod, 4> searchPeriods{{
    {202504, 11, 12},
    {200904, 8, 10},
    {200809, 5, 7},
    {200807, 4, 4},
}};

// GetGaisyutuService, by type 1..3.
constexpr std::array<PeriodRow, 5> serviceType1{{{202504, 11}, {200904, 8}, {200809, 5}, {200807, 4}, {0, 1}}};
constexpr std::array<PeriodRow, 4> serviceType2{{{202504, 12}, {200904, 9}, {200809, 6}, {0, 2}}};
// Type 3 has no row from 2025-04, which GetGaisyutuServiceRow reports as an empty row.
constexpr std::array<PeriodRow, 4> serviceType3{{{202504, NoRow}, {200904, 10}, {200809, 7}, {0, 3}}};

// GetGaisyutuServiceRec, by type 1..3.
constexpr std::array<PeriodRow, 3> recType1{{{200904, 8}, {200807, 4}, {0, 1}}};
// Coarser than serviceType2: for 200810 this selects row 2 (code 711301), while serviceType2
// selects row 6 (code 11301).
constexpr std::array<PeriodRow, 2> recType2{{{200904, 9}, {0, 2}}};
constexpr std::array<PeriodRow, 2> recType3{{{200904, 10}, {0, 3}}};

// Row number for the month; months before every first month take the earliest period.
int rowFor(std::span<const PeriodRow> periods, int month)
{
    // The first match wins, so the entries must stay sorted from newest to oldest.
    for (const PeriodRow& p : periods)
        if (month >= p.FirstMonth)
            return p.Row;
    return periods.back().Row;
}

bool findInRows(int firstRow, int lastRow, int code, int& units)
{
    for (int row = firstRow; row <= lastRow; ++row) {
        const TGaisyutuService& r = GaisyutuServiceTable[row - 1];
        if (r.Code == code) {
            units = r.Units;
            return true;
        }
    }
    return false;
}

} // namespace

bool FindGaisyutuServiceUnit(int month, int code, int& units)
{
    units = 0;
    for (const SearchPeriod& p : searchPeriods) {
        if (month >= p.FirstMonth) {
            // The month's own rows come first so that a repeated code gets the units of its
            // period: 11802 gives 100 in 202504 and 95 in 202503.
            if (findInRows(p.FirstRow, p.LastRow, code, units))
                return true;
            // Only the newest period that has begun is tried; older ones are left to the full
            // scan.
            break;
        }
    }
    // In a full scan the lowest matching row wins. Code 11206 in 202504 is not in rows 11 and 12,
    // so it is found in row 10 with 105 units.
    return findInRows(1, static_cast<int>(GaisyutuServiceTable.size()), code, units);
}

bool GetGaisyutuServiceRow(int type, int month, TGaisyutuService& row)
{
    int r = NoRow;
    switch (type) {
    case 1: r = rowFor(serviceType1, month); break;
    case 2: r = rowFor(serviceType2, month); break;
    case 3: r = rowFor(serviceType3, month); break;
    // The caller's row stays untouched for an unknown type.
    default: return false;
    }
    row = (r == NoRow) ? TGaisyutuService{} : GaisyutuServiceTable[r - 1];
    return true;
}

bool GetGaisyutuServiceRec(int type, int month, TGaisyutuService& out)
{
    int r = NoRow;
    switch (type) {
    case 1: r = rowFor(recType1, month); break;
    case 2: r = rowFor(recType2, month); break;
    case 3: r = rowFor(recType3, month); break;
    default: break;
    }
    // Unlike GetGaisyutuServiceRow, this overwrites the output for an unknown type too, with an
    // empty row.
    out = (r == NoRow) ? TGaisyutuService{} : GaisyutuServiceTable[r - 1];
    return r != NoRow;
}

} // namespace UnitGaisyutuServiceCode_H1810
