#include "merge/UnitDensouRow.h"

#include "merge/CsvFile.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// Writes cell `v` of layout cell `d` at `p` as FormatRowDirect writes it (the room is made by
// the caller); null where the cell needs the full conversion.
template <bool Conditional>
inline char* putCell(const TCellDef& d, std::string_view v, const TDirectContext& ctx, char* p) {
    auto put = [&p](std::string_view s) __attribute__((always_inline)) {
        // Cells are mostly a few bytes: a call to memcpy costs more than the copy.
        if (s.size() <= 16) {
            for (char ch : s) *p++ = ch;
        } else {
            std::memcpy(p, s.data(), s.size());
            p += s.size();
        }
    };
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
        // Most cells are one digit.
        if (v.size() == 1 && static_cast<unsigned>(static_cast<unsigned char>(v[0]) - '0') <= 9) {
            for (std::size_t k = 1; k < width; ++k) *p++ = '0';
            *p++ = v[0];
            return p;
        }
        // Unsigned digits only (an empty cell counts 0); anything else takes the converting
        // path.
        std::size_t i = 0;
        const std::size_t n = v.size();
        while (i < n && v[i] == '0') ++i;
        std::string_view digitsText = v.substr(i);
        for (char ch : digitsText)
            if (static_cast<unsigned>(static_cast<unsigned char>(ch) - '0') > 9) return nullptr;
        if (digitsText.size() > 10 || (digitsText.size() == 10 && digitsText > std::string_view("2147483647")))
            return nullptr;
        if (digitsText.empty()) digitsText = "0";
        for (std::size_t k = digitsText.size(); k < width; ++k) *p++ = '0';
        put(digitsText);
        return p;
    }
    default:
        break;
    }
    if constexpr (Conditional) {
        // The conditional forms of an integer: written as a number, as "0", or not at all,
        // as the record formatter writes them.
        if (d.type != TCellType::Int) return nullptr;
        // The cell as the number the record holds: unsigned digits within 32 bits only.
        std::size_t i = 0;
        while (i < v.size() && v[i] == '0') ++i;
        const std::string_view digitsText = v.substr(i);
        auto number = [&]() -> char* {
            for (char ch : digitsText)
                if (static_cast<unsigned>(static_cast<unsigned char>(ch) - '0') > 9) return nullptr;
            if (digitsText.size() > 10 || (digitsText.size() == 10 && digitsText > std::string_view("2147483647")))
                return nullptr;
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
    for (int c = 2; c <= lastCell; ++c) {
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

bool FormatLineDirect(const TRecordLayout& l, std::string_view line, std::string_view separators,
                      std::string_view quotes, TCSVFlags flags, std::string_view delStr, int lastCell,
                      bool from201804, std::string& out, int* cellCount, std::string_view* head, int heads) {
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
        return FormatRowDirect(l, row, lastCell, from201804, out);
    };
    if (!classes) {
        if (head) return false;
        return splitFirst();
    }
    const bool ltrim = flags & coLTrim, rtrim = flags & coRTrim;
    TDirectContext ctx;
    ctx.from201804 = from201804;
    // The cells are written as they are cut, into room that grows as it is needed (only its
    // new part is cleared).
    if (out.size() < line.size() + 64) out.resize(std::max(line.size() + 64, out.capacity()));
    char* base = out.data();
    char* p = base;
    char* end = base + out.size();
    TCellCursor cells(*classes, line);
    std::string_view v;
    for (int c = 0; c <= lastCell; ++c) {
        const TCellCursor::TCell k = cells.Next(v);
        if (k == TCellCursor::End) {
            if (cellCount) *cellCount = c;
            out.clear();
            return false; // fewer cells than the layout writes
        }
        if (k == TCellCursor::Removed) {
            // A cell copied without some characters: the caller splits the line itself where
            // it asked for the cells.
            if (head) {
                out.clear();
                return false;
            }
            return splitFirst();
        }
        if (ltrim) v = TCsvFile::TrimLeft(v);
        if (rtrim) v = TCsvFile::TrimRight(v);
        if (c < heads) head[c] = v;
        if (c < 2) continue;
        const TCellDef& d = l.Cell(c);
        const std::size_t need = cellRoom(d, v);
        if (static_cast<std::size_t>(end - p) < need) {
            const std::size_t at = static_cast<std::size_t>(p - base);
            out.resize(std::max(out.size() * 2, at + need + 64));
            base = out.data();
            p = base + at;
            end = base + out.size();
        }
        p = putCell<false>(d, v, ctx, p);
        if (!p) return false;
        if (c != lastCell) *p++ = ',';
    }
    out.resize(static_cast<std::size_t>(p - base));
    if (cellCount) {
        int n = lastCell + 1;
        while (cells.Next(v) != TCellCursor::End) ++n;
        *cellCount = n;
    }
    return true;
}
} // namespace nb::merge
