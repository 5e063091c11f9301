#include "merge/UnitDensouRow.h"

#include "merge/CsvFile.h"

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

bool FormatRowDirect(const TRecordLayout& l, const TCsvRow& row, int lastCell, bool from201804, std::string& out) {
    out.clear();
    if (row.Count() < lastCell + 1 || lastCell > l.LastCell()) return false;
    // Written through a pointer into room made beforehand: a cell takes at most its own
    // length, two quotes, a comma and its padding (at most 255 digits).
    std::size_t room = 0;
    for (int c = 2; c <= lastCell; ++c) room += row.CellAt(c).size() + 3 + l.Cell(c).digits + l.Cell(c).digitsBefore;
    out.resize(room);
    char* const begin = out.data();
    char* p = begin;
    auto put = [&p](std::string_view s) __attribute__((always_inline)) {
        // Cells are mostly a few bytes: a call to memcpy costs more than the copy.
        if (s.size() <= 16) {
            for (char ch : s) *p++ = ch;
        } else {
            std::memcpy(p, s.data(), s.size());
            p += s.size();
        }
    };
    for (int c = 2; c <= lastCell; ++c) {
        const TCellDef& d = l.Cell(c);
        std::string_view v = row.CellAt(c);
        switch (d.form) {
        case TCellForm::Quoted:
            *p++ = '"';
            put(d.type == TCellType::Text ? CutToBytes(v, d.width) : v);
            *p++ = '"';
            break;
        case TCellForm::Plain:
            if (d.type == TCellType::Int) return false;
            put(d.type == TCellType::Text ? CutToBytes(v, d.width) : v);
            break;
        case TCellForm::Number:
        case TCellForm::Digits:
        case TCellForm::DigitsBy201804: {
            if (d.type != TCellType::Int) return false;
            // Unsigned digits only (an empty cell counts 0); anything else takes the
            // converting path.
            std::size_t i = 0;
            const std::size_t n = v.size();
            while (i < n && v[i] == '0') ++i;
            std::string_view digitsText = v.substr(i);
            for (char ch : digitsText)
                if (static_cast<unsigned>(static_cast<unsigned char>(ch) - '0') > 9) return false;
            if (digitsText.size() > 10 || (digitsText.size() == 10 && digitsText > std::string_view("2147483647")))
                return false;
            if (digitsText.empty()) digitsText = "0";
            const std::size_t width = d.form == TCellForm::Number ? 0
                                      : d.form == TCellForm::Digits ? d.digits
                                                                    : (from201804 ? d.digits : d.digitsBefore);
            for (std::size_t k = digitsText.size(); k < width; ++k) *p++ = '0';
            put(digitsText);
            break;
        }
        default:
            return false;
        }
        if (c != lastCell) *p++ = ',';
    }
    out.resize(static_cast<std::size_t>(p - begin));
    return true;
}

} // namespace nb::merge
