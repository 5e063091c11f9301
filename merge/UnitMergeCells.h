#pragma once
// The cells a merge writes back only as it read them: the cells the merges key on and compare
// (month, municipality, office, recipient, code) and the identifier cells of the statement
// basic, detail and result office lines are held to their field's width rather than cut; a
// cell written without quotes, and a cell of the control record, holds no character that would
// end or split it. A line that breaks either rule is refused by the merges where they read it,
// so that no formatter (the one writing straight from the cells, or the record formatters)
// ever writes such a cell.

#include "merge/CsvFile.h"
#include "merge/UnitTypeDensou.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nb::merge {

// Whether a cell written without quotes holding `v` would end or split its line: it holds a
// comma, a double quote, a carriage return or a line feed.
inline bool BreaksPlainCell(std::string_view v) {
    constexpr uint64_t breaking = 1ull << ',' | 1ull << '"' | 1ull << '\r' | 1ull << '\n';
    for (const char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 64 && ((breaking >> u) & 1u)) return true;
    }
    return false;
}

// Whether a cell of `d` is written without quotes.
inline bool WrittenPlain(const TCellDef& d) { return d.form == TCellForm::Plain && d.type != TCellType::Int; }

// The cells of lines of layout `l` held to their field's width (bit c for cell c): a line
// whose cell is longer is refused rather than written cut. The month, municipality, office and
// recipient of every line the merges take; the code of a service provision record; the
// subsidising municipality, region class, support level class and management office of a
// statement's basic line; the service code of its detail line; the office of a result's
// office line.
uint32_t heldCellsOf(const TRecordLayout& l);
inline uint32_t HeldCells(const TRecordLayout& l) {
    // Asked line after line of a few layouts: the last answer is kept.
    thread_local const TRecordLayout* last = nullptr;
    thread_local uint32_t lastHeld = 0;
    if (&l != last) {
        lastHeld = heldCellsOf(l);
        last = &l;
    }
    return lastHeld;
}
inline uint32_t heldCellsOf(const TRecordLayout& l) {
    constexpr uint32_t head = 1u << 4 | 1u << 5 | 1u << 6 | 1u << 7;
    if (&l == &MeisaiKihonLayout()) return head | 1u << 8 | 1u << 11 | 1u << 15 | 1u << 16;
    if (&l == &MeisaiMeisaiLayout() || &l == &JissekiKihonLayoutR0304() || &l == &JissekiMeisaiLayoutR0304() ||
        &l == &JissekiKihonLayout() || &l == &JissekiMeisaiLayout())
        return head | 1u << 8;
    if (&l == &MeisaiNisuLayout() || &l == &MeisaiSyukeiLayout() || &l == &KeiyakuLayout() || &l == &MeisaiSyoguLayout())
        return head;
    if (&l == &JougenKihonLayout()) return 1u << 4 | 1u << 6 | 1u << 7 | 1u << 8; // cell 5 is a number
    if (&l == &JougenMeisaiLayout()) return head | 1u << 9;
    return 0;
}
inline bool HeldToWidth(uint32_t held, int c) { return c < 32 && ((held >> c) & 1u); }

// Whether cell `c` of `d` (of a layout whose held cells are `held`) holding `v` is refused.
inline bool CellRefused(uint32_t held, int c, const TCellDef& d, std::string_view v) {
    return (HeldToWidth(held, c) && v.size() > d.width) || (WrittenPlain(d) && BreaksPlainCell(v));
}

// The first of cells 2..count-1 (`cells[0]` being cell 0) of a line of layout `l` that the
// merges refuse: held to its width and longer, or written without quotes and holding what
// would break it; -1 where there is none.
int RefusedCell(const TRecordLayout& l, const std::string_view* cells, int count);
// The same over the cells 2..lastCell a row has.
int RefusedCell(const TRecordLayout& l, const TCsvRow& row, int lastCell);

// The first cell of a control record that would break it written back (every cell but the
// data count and the two quoted ones is written without quotes); -1 where there is none.
int RefusedControlCell(const std::vector<std::string>& cells);

namespace detail {

// Throws the refusal of cell `cell` of line `r` of `path` found by RefusedCell: the file, the
// line, the cell's caption and what it holds.
[[noreturn]] void throwRefusedCell(const std::string& path, int r, const TRecordLayout& l, int cell,
                                   std::string_view value);
// Throws the refusal of row `r` of `csv`, of layout `l`, which the reading thread found
// refused by RefusedCell.
[[noreturn]] void throwRefusedRow(TCsvFile& csv, const std::string& path, int r, const TRecordLayout& l, int lastCell);
// Throws the refusal of the control record `cells` of `path` where RefusedControlCell finds
// a cell in it.
void refuseControlRecord(const std::vector<std::string>& cells, const std::string& path);

} // namespace detail
} // namespace nb::merge
