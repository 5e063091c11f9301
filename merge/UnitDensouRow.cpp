#include "merge/UnitDensouRow.h"

#include "merge/CsvFile.h"
#include "merge/UnitMergeCells.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace nb::merge {

void FillRecord(TRecord& rec, const TCsvRow& row, int lastCell) {
    const TRecordLayout& l = rec.Layout();
    // A fresh record (the usual case) is filled by appending its texts in cell order.
    bool fresh = true;
    for (int c = 2; c <= l.LastCell() && fresh; ++c)
        if (l.Cell(c).type != TCellType::Int && !rec.Text(c).empty()) fresh = false;
    for (int c = 2; c <= lastCell; ++c) {
        const TCellDef& d = l.Cell(c);
        std::string_view cell = row[c];
        if (d.type == TCellType::Int) rec.SetInt(c, IntOr(cell, 0));
        else if (fresh) rec.AppendText(c, cell);
        else rec.SetText(c, cell);
    }
    if (fresh) rec.EndAppend();
}

namespace {

// Copies the few bytes of a cell: a call to memcpy costs more than the copy, and so does a
// byte at a time. Two copies of a fixed size that overlap cover up to twice their size,
// reading and writing only inside the cell.
inline __attribute__((always_inline)) char* putBytes(char* p, std::string_view s) {
    const char* src = s.data();
    const std::size_t n = s.size();
    if (n >= 8 && n <= 16) {
        uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + n - 8, 8);
        std::memcpy(p, &a, 8);
        std::memcpy(p + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(p, &a, 4);
        std::memcpy(p + n - 4, &b, 4);
    } else if (n > 0 && n < 4) {
        p[0] = src[0];
        p[n / 2] = src[n / 2];
        p[n - 1] = src[n - 1];
    } else if (n > 16) {
        std::memcpy(p, src, n);
    }
    return p + n;
}

// A cell of unsigned digits (an empty cell counts 0) written zero-padded to `width`; null
// where the cell holds anything else or more than 32 bits, for the converting path.
inline char* putDigits(char* p, std::string_view v, std::size_t width) {
    // Most cells are one digit.
    if (v.size() == 1 && static_cast<unsigned>(static_cast<unsigned char>(v[0]) - '0') <= 9) {
        if (width > 1) {
            std::memset(p, '0', width - 1);
            p += width - 1;
        }
        *p++ = v[0];
        return p;
    }
    std::size_t i = 0;
    const std::size_t n = v.size();
    while (i < n && v[i] == '0') ++i;
    std::string_view digitsText = v.substr(i);
    for (char ch : digitsText)
        if (static_cast<unsigned>(static_cast<unsigned char>(ch) - '0') > 9) return nullptr;
    if (digitsText.size() > 10 || (digitsText.size() == 10 && digitsText > std::string_view("2147483647")))
        return nullptr;
    if (digitsText.empty()) digitsText = "0";
    if (digitsText.size() < width) {
        std::memset(p, '0', width - digitsText.size());
        p += width - digitsText.size();
    }
    return putBytes(p, digitsText);
}

// Writes cell `v` of layout cell `d` at `p` as FormatRowDirect writes it (the room is made by
// the caller); null where the cell needs the full conversion.
template <bool Conditional>
inline char* putCell(const TCellDef& d, std::string_view v, const TDirectContext& ctx, char* p) {
    auto put = [&p](std::string_view s) __attribute__((always_inline)) { p = putBytes(p, s); };
    switch (d.form) {
    case TCellForm::Quoted:
        *p++ = '"';
        put(d.type == TCellType::Text ? CutToBytes(v, d.width) : v);
        *p++ = '"';
        return p;
    case TCellForm::Plain:
        if (d.type == TCellType::Int) return nullptr;
        put(d.type == TCellType::Text ? CutToBytes(v, d.width) : v);
        return p;
    case TCellForm::Number:
    case TCellForm::Digits:
    case TCellForm::DigitsBy201804: {
        if (d.type != TCellType::Int) return nullptr;
        const std::size_t width = d.form == TCellForm::Number ? 0
                                  : d.form == TCellForm::Digits ? d.digits
                                                                : (ctx.from201804 ? d.digits : d.digitsBefore);
        return putDigits(p, v, width);
    }
    default:
        break;
    }
    if constexpr (Conditional) {
        // The conditional forms of an integer: written as a number, as "0", or not at all,
        // as the record formatter writes them.
        if (d.type != TCellType::Int) return nullptr;
        // The cell as the number the record holds: unsigned digits within 32 bits only, also
        // where the cell is not written (a cell that holds anything else is left to the
        // record, whose reader decides on it).
        std::size_t i = 0;
        while (i < v.size() && v[i] == '0') ++i;
        const std::string_view digitsText = v.substr(i);
        for (char ch : digitsText)
            if (static_cast<unsigned>(static_cast<unsigned char>(ch) - '0') > 9) return nullptr;
        if (digitsText.size() > 10 || (digitsText.size() == 10 && digitsText > std::string_view("2147483647")))
            return nullptr;
        auto number = [&]() -> char* {
            if (digitsText.empty()) *p++ = '0';
            else put(digitsText);
            return p;
        };
        auto nonZero = [&] { return !digitsText.empty(); };
        switch (d.form) {
        case TCellForm::IfResult:
            return ctx.resultEmpty ? p : number();
        case TCellForm::IfResultOrL:
            if (ctx.exchangeL) {
                *p++ = '0';
                return p;
            }
            return ctx.resultEmpty ? p : number();
        case TCellForm::TotalsResult:
            if (ctx.exchangeL) {
                *p++ = '0';
                return p;
            }
            return ctx.totalsResult ? number() : p;
        case TCellForm::NumberOrEmpty:
            if (!number()) return nullptr;
            if (!nonZero()) --p; // the "0" written: 0 is an empty cell
            return p;
        case TCellForm::QuotedNumber:
        case TCellForm::QuotedNumberOrEmpty: {
            *p++ = '"';
            if (!number()) return nullptr;
            if (d.form == TCellForm::QuotedNumberOrEmpty && !nonZero()) --p;
            *p++ = '"';
            return p;
        }
        default:
            return nullptr;
        }
    }
    return nullptr;
}

// The most a cell of `d` holding `v` takes written: its own length, two quotes, a comma and
// its padding.
inline std::size_t cellRoom(const TCellDef& d, std::string_view v) { return v.size() + 3 + d.digits + d.digitsBefore; }

} // namespace

namespace {

template <bool Conditional>
bool formatRow(const TRecordLayout& l, const TCsvRow& row, int lastCell, const TDirectContext& ctx, std::string& out) {
    if (row.Count() < lastCell + 1 || lastCell > l.LastCell()) {
        out.clear();
        return false;
    }
    // Written through a pointer into room made beforehand (only room beyond what the string
    // already holds is cleared by the resize).
    std::size_t room = 0;
    for (int c = 2; c <= lastCell; ++c) room += cellRoom(l.Cell(c), row.CellAt(c));
    if (out.size() < room) out.resize(std::max(room, out.capacity()));
    char* const begin = out.data();
    char* p = begin;
    // A cell past its held width, or one written without quotes that would break the line,
    // is never written (the merges refuse its line).
    const uint32_t held = HeldCells(l);
    for (int c = 2; c <= lastCell; ++c) {
        if (CellRefused(held, c, l.Cell(c), row.CellAt(c))) {
            out.clear();
            return false;
        }
        p = putCell<Conditional>(l.Cell(c), row.CellAt(c), ctx, p);
        if (!p) {
            out.clear();
            return false;
        }
        if (c != lastCell) *p++ = ',';
    }
    out.resize(static_cast<std::size_t>(p - begin));
    return true;
}

} // namespace

bool FormatRowDirect(const TRecordLayout& l, const TCsvRow& row, int lastCell, bool from201804, std::string& out) {
    TDirectContext ctx;
    ctx.from201804 = from201804;
    return formatRow<false>(l, row, lastCell, ctx, out);
}

bool FormatRowDirect(const TRecordLayout& l, const TCsvRow& row, int lastCell, const TDirectContext& context,
                     std::string& out) {
    return formatRow<true>(l, row, lastCell, context, out);
}

namespace {

// How FormatLineDirect writes each cell of a layout, worked out once per layout, last cell
// and service-month digits: what putCell decides from the cell's description.
struct TLinePlan {
    // Cond: an integer whose writing depends on other cells (see putCell), only with a context.
    // DigitsFilled: Digits where an empty cell is refused. A text `held` to its width is
    // refused where it is longer (see HeldCells); a cell written without quotes is refused
    // where it would break the line (see BreaksPlainCell).
    enum Op : uint8_t { Quoted, QuotedCut, Plain, PlainCut, Digits, DigitsFilled, Cond, Refuse };
    struct Cell {
        Op op;
        uint8_t width; // texts: the most bytes kept; integers: the digits written at least
        bool held = false;
    };
    const TRecordLayout* layout = nullptr;
    int lastCell = -1;
    bool from201804 = false;
    bool emptyIntsRefused = false;
    std::vector<TCellDef> defs; // the layout's cells the plan was made from
    std::vector<Cell> cells;
    std::size_t extra = 0; // the most bytes written beyond the line's own: quotes, commas, padding
};

const TLinePlan& linePlan(const TRecordLayout& l, int lastCell, bool from201804, bool emptyIntsRefused) {
    // A merge formats lines of a few layouts, over and over. A plan is taken again only for
    // the very cells it was made from (a layout made anew where another was is planned anew).
    thread_local std::vector<std::unique_ptr<TLinePlan>> plans;
    const std::size_t n = static_cast<std::size_t>(lastCell) + 1;
    for (const auto& plan : plans)
        if (plan->layout == &l && plan->lastCell == lastCell && plan->from201804 == from201804 &&
            plan->emptyIntsRefused == emptyIntsRefused &&
            std::memcmp(plan->defs.data(), &l.Cell(0), n * sizeof(TCellDef)) == 0)
            return *plan;
    auto plan = std::make_unique<TLinePlan>();
    plan->layout = &l;
    plan->lastCell = lastCell;
    plan->from201804 = from201804;
    plan->emptyIntsRefused = emptyIntsRefused;
    plan->defs.assign(&l.Cell(0), &l.Cell(0) + n);
    plan->cells.resize(static_cast<std::size_t>(lastCell) + 1, {TLinePlan::Refuse, 0});
    const uint32_t held = HeldCells(l);
    for (int c = 2; c <= lastCell; ++c) {
        const TCellDef& d = l.Cell(c);
        TLinePlan::Cell& x = plan->cells[static_cast<std::size_t>(c)];
        const bool heldText = d.type == TCellType::Text && HeldToWidth(held, c);
        switch (d.form) {
        case TCellForm::Quoted:
            x = {d.type == TCellType::Text ? TLinePlan::QuotedCut : TLinePlan::Quoted, d.width, heldText};
            break;
        case TCellForm::Plain:
            if (d.type == TCellType::Int) x = {TLinePlan::Refuse, 0};
            else x = {d.type == TCellType::Text ? TLinePlan::PlainCut : TLinePlan::Plain, d.width, heldText};
            break;
        case TCellForm::Number:
        case TCellForm::Digits:
        case TCellForm::DigitsBy201804: {
            if (d.type != TCellType::Int) {
                x = {TLinePlan::Refuse, 0};
                break;
            }
            const uint8_t width = d.form == TCellForm::Number ? 0
                                  : d.form == TCellForm::Digits ? d.digits
                                                                : (from201804 ? d.digits : d.digitsBefore);
            x = {emptyIntsRefused ? TLinePlan::DigitsFilled : TLinePlan::Digits, width};
            break;
        }
        case TCellForm::IfResult:
        case TCellForm::IfResultOrL:
        case TCellForm::TotalsResult:
        case TCellForm::NumberOrEmpty:
        case TCellForm::QuotedNumber:
        case TCellForm::QuotedNumberOrEmpty:
            x = {d.type == TCellType::Int ? TLinePlan::Cond : TLinePlan::Refuse, 0};
            break;
        default:
            x = {TLinePlan::Refuse, 0};
            break;
        }
        plan->extra += 3 + (x.op == TLinePlan::Digits || x.op == TLinePlan::DigitsFilled ? x.width : 0);
    }
    if (plans.size() >= 32) plans.erase(plans.begin());
    plans.push_back(std::move(plan));
    return *plans.back();
}


// Writes cell `v` as planned at `p`, as putCell writes it; null where the cell needs the full
// conversion.
inline __attribute__((always_inline)) char* putPlanned(TLinePlan::Cell x, std::string_view v, char* p) {
    switch (x.op) {
    case TLinePlan::Quoted:
    case TLinePlan::QuotedCut:
        if (x.held && v.size() > x.width) return nullptr;
        *p++ = '"';
        p = putBytes(p, x.op == TLinePlan::QuotedCut ? CutToBytes(v, x.width) : v);
        *p++ = '"';
        return p;
    case TLinePlan::Plain:
        if (BreaksPlainCell(v)) return nullptr;
        return putBytes(p, v);
    case TLinePlan::PlainCut:
        if ((x.held && v.size() > x.width) || BreaksPlainCell(v)) return nullptr;
        return putBytes(p, CutToBytes(v, x.width));
    case TLinePlan::DigitsFilled:
        if (v.empty()) return nullptr;
        [[fallthrough]];
    case TLinePlan::Digits: {
        const std::size_t width = x.width;
        return putDigits(p, v, width);
    }
    case TLinePlan::Cond:
    case TLinePlan::Refuse:
        break;
    }
    return nullptr;
}

// The loop of FormatLineDirect over the cells, for the splitting settings and whether the
// first cells are asked for: false with the line's cell count set where it has fewer cells
// than the layout writes (`copy`: false with the count unknown, where a cell has characters
// to remove or cannot be written as it stands).
template <bool Trim, bool Head, bool Context>
bool formatCut(const TLinePlan& plan, TCellCursor& cursor, bool ltrim, bool rtrim, std::string_view* head, int heads,
               TDirectContext* ctx, char*& out, int& count, bool& copy) {
    // The cursor and the write position are worked on as locals of their own, which stay in
    // registers across the calls of the loop.
    TCellCursor cells = cursor;
    char* p = out;
    std::string_view v;
    const int lastCell = plan.lastCell;
    const TLinePlan::Cell* cell = plan.cells.data();
    bool done = false;
    int c = 0;
    for (; c <= lastCell; ++c) {
        const TCellCursor::TCell k = cells.Next(v);
        if (k == TCellCursor::End) {
            count = c; // fewer cells than the layout writes
            break;
        }
        if (k == TCellCursor::Removed) {
            copy = true;
            break;
        }
        if constexpr (Trim) {
            if (ltrim) v = TCsvFile::TrimLeft(v);
            if (rtrim) v = TCsvFile::TrimRight(v);
        }
        if constexpr (Head) {
            if (c < heads) head[c] = v;
        }
        if (c < 2) continue;
        const TLinePlan::Cell x = cell[c];
        if constexpr (!Context) {
            p = putPlanned(x, v, p);
        } else if (x.op == TLinePlan::Cond) {
            // A conditional cell (without a context, putPlanned refuses it): written for the
            // context, not before the cell it depends on.
            const TCellForm form = plan.defs[static_cast<std::size_t>(c)].form;
            if ((form == TCellForm::IfResult || form == TCellForm::IfResultOrL) && ctx->resultCell >= c) {
                p = nullptr;
                break;
            }
            p = putCell<true>(plan.defs[static_cast<std::size_t>(c)], v, *ctx, p);
        } else {
            if (c == ctx->resultCell) {
                // The management result as the record holds it decides the cells after it.
                if (x.op == TLinePlan::PlainCut || x.op == TLinePlan::QuotedCut) ctx->resultEmpty = CutToBytes(v, x.width).empty();
                else if (x.op == TLinePlan::Plain || x.op == TLinePlan::Quoted) ctx->resultEmpty = v.empty();
                else {
                    p = nullptr;
                    break;
                }
            }
            p = putPlanned(x, v, p);
        }
        if (!p) break;
        *p++ = ',';
    }
    if (c > lastCell) {
        if (lastCell >= 2) --p; // no comma after the last cell
        done = true;
    }
    cursor = cells;
    out = p;
    return done;
}

} // namespace

namespace {

// Whether an integer cell among cells 2..lastCell of the row is empty.
bool emptyIntCell(const TRecordLayout& l, const TCsvRow& row, int lastCell) {
    const int last = std::min(lastCell, row.Count() - 1);
    for (int c = 2; c <= last; ++c)
        if (l.Cell(c).type == TCellType::Int && row.CellAt(c).empty()) return true;
    return false;
}

bool formatLine(const TRecordLayout& l, std::string_view line, std::string_view separators, std::string_view quotes,
                TCSVFlags flags, std::string_view delStr, int lastCell, bool from201804, bool emptyIntsRefused,
                TDirectContext* ctx, std::string& out, int* cellCount, std::string_view* head, int heads) {
    if (cellCount) *cellCount = -1;
    if (lastCell > l.LastCell()) {
        out.clear();
        return false;
    }
    const std::array<uint8_t, 256>* classes = TCsvFile::FastSplitClasses(separators, quotes, flags, delStr);
    auto splitFirst = [&] {
        thread_local TCsvRow row;
        TCsvFile::SplitLine(line, separators, quotes, flags, delStr, row);
        if (cellCount) *cellCount = row.Count();
        if (emptyIntsRefused && emptyIntCell(l, row, lastCell)) {
            out.clear();
            return false;
        }
        return FormatRowDirect(l, row, lastCell, from201804, out);
    };
    if (!classes) {
        if (head || ctx) return false;
        return splitFirst();
    }
    const bool ltrim = flags & coLTrim, rtrim = flags & coRTrim;
    const TLinePlan& plan = linePlan(l, lastCell, from201804, emptyIntsRefused);
    // The cells are written as they are cut, into room made beforehand for the most they can
    // take (only room beyond what the string already holds is cleared).
    const std::size_t room = line.size() + plan.extra;
    if (out.size() < room) out.resize(std::max(room, out.capacity()));
    char* const base = out.data();
    char* p = base;
    TCellCursor cells(*classes, line);
    int count = -1;
    bool copy = false;
    const bool trim = ltrim || rtrim;
    auto run = [&](auto trimmed, auto withHead) {
        constexpr bool T = decltype(trimmed)::value, H = decltype(withHead)::value;
        return ctx ? formatCut<T, H, true>(plan, cells, ltrim, rtrim, head, heads, ctx, p, count, copy)
                   : formatCut<T, H, false>(plan, cells, ltrim, rtrim, head, heads, ctx, p, count, copy);
    };
    using Yes = std::true_type;
    using No = std::false_type;
    const bool done = trim ? (head ? run(Yes{}, Yes{}) : run(Yes{}, No{})) : (head ? run(No{}, Yes{}) : run(No{}, No{}));
    if (!done) {
        if (copy) {
            // A cell copied without some characters: the caller splits the line itself where
            // it asked for the cells.
            if (head || ctx) {
                out.clear();
                return false;
            }
            return splitFirst();
        }
        if (count >= 0) {
            if (cellCount) *cellCount = count;
            out.clear();
        }
        return false;
    }
    out.resize(static_cast<std::size_t>(p - base));
    if (cellCount) {
        int n = lastCell + 1;
        std::string_view v;
        while (cells.Next(v) != TCellCursor::End) ++n;
        *cellCount = n;
    }
    return true;
}
} // namespace

bool FormatLineDirect(const TRecordLayout& l, std::string_view line, std::string_view separators,
                      std::string_view quotes, TCSVFlags flags, std::string_view delStr, int lastCell,
                      bool from201804, std::string& out, int* cellCount, std::string_view* head, int heads,
                      bool emptyIntsRefused) {
    return formatLine(l, line, separators, quotes, flags, delStr, lastCell, from201804, emptyIntsRefused, nullptr, out,
                      cellCount, head, heads);
}

bool FormatLineDirect(const TRecordLayout& l, std::string_view line, std::string_view separators,
                      std::string_view quotes, TCSVFlags flags, std::string_view delStr, int lastCell,
                      const TDirectContext& context, std::string& out, int* cellCount, std::string_view* head,
                      int heads) {
    TDirectContext ctx = context;
    return formatLine(l, line, separators, quotes, flags, delStr, lastCell, context.from201804, false, &ctx, out,
                      cellCount, head, heads);
}
} // namespace nb::merge
