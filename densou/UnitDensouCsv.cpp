/*
 * Turns records into comma-separated text lines, driven by the form that each record's layout
 * gives a cell. The public writers put what the conditional cells need into a FormatContext and
 * hand it to one shared loop, which replaces the caller's buffer and adds no line end. Integer
 * parsing and printing are done by small helpers here that append straight to the buffer, and text
 * can be cut by bytes without splitting a two-byte character.
 */
#include "densou/UnitDensouCsv.h"

#include <algorithm>

namespace nb::densou {

namespace {

// Ranges of the first byte of a two-byte character in Shift_JIS (code page 932).
inline bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// What the conditional cells depend on.
struct FormatContext {
    // Chooses between the two widths of a DigitsBy201804 cell: digits when true, digitsBefore when
    // false.
    bool from201804 = false;
    bool resultEmpty = false;   // statement basic: cell 17 is an empty text
    bool exchangeL = false;     // the exchange identifier begins with "L"
    bool totalsResult = false;  // statement totals: the result text is 1 to 3
    TWriter writer = TWriter::Merge;
    const std::vector<int>* blank = nullptr;  // cells written empty
};

// Writes cells 2 to lastCell; cell 1 is never written. The old content of out is dropped first, so
// one buffer can serve many records. lastCell may lie before the end of the layout, which shortens
// the line.
void formatCells(const TRecord& rec, int lastCell, const FormatContext& ctx, std::string& out) {
    out.clear();
    const TRecordLayout& l = rec.Layout();
    for (int c = 2; c <= lastCell; ++c) {
        const TCellDef& d = l.Cell(c);
        const TCellForm form = d.FormFor(ctx.writer);
        // A blanked cell keeps its quotes if its form has them, and its comma, so the later
        // columns stay in place.
        if (ctx.blank && std::find(ctx.blank->begin(), ctx.blank->end(), c) != ctx.blank->end()) {
            if (form == TCellForm::Quoted || form == TCellForm::QuotedNumber || form == TCellForm::QuotedNumberOrEmpty)
                out.append("\"\"");
            if (c != lastCell) out.push_back(',');
            continue;
        }
        switch (form) {
        case TCellForm::Quoted:
            out.push_back('"');
            out.append(rec.Text(c));
            out.push_back('"');
            break;
        case TCellForm::Plain:
            out.append(rec.Text(c));
            break;
        case TCellForm::Number:
            AppendInt(out, rec.Int(c));
            break;
        case TCellForm::Digits:
            AppendPadded(out, rec.Int(c), d.digits);
            break;
        case TCellForm::DigitsBy201804:
            AppendPadded(out, rec.Int(c), ctx.from201804 ? d.digits : d.digitsBefore);
            break;
        case TCellForm::IfResult:
            if (!ctx.resultEmpty) AppendInt(out, rec.Int(c));
            break;
        case TCellForm::IfResultOrL:
            // The "L" test comes first: such a record gets 0 even when the result is empty.
            if (ctx.exchangeL) out.push_back('0');
            else if (!ctx.resultEmpty) AppendInt(out, rec.Int(c));
            break;
        case TCellForm::TotalsResult:
            if (ctx.exchangeL) out.push_back('0');
            else if (ctx.totalsResult) AppendInt(out, rec.Int(c));
            break;
        case TCellForm::NumberOrEmpty:
            if (rec.Int(c) != 0) AppendInt(out, rec.Int(c));
            break;
        case TCellForm::QuotedNumber:
            out.push_back('"');
            AppendInt(out, rec.Int(c));
            out.push_back('"');
            break;
        case TCellForm::QuotedNumberOrEmpty:
            out.push_back('"');
            if (rec.Int(c) != 0) AppendInt(out, rec.Int(c));
            out.push_back('"');
            break;
        }
        if (c != lastCell) out.push_back(',');
    }
}

// With the default context, IfResult and IfResultOrL cells print their number, while TotalsResult
// cells stay empty.
void formatPlain(const TRecord& rec, std::string& out) {
    formatCells(rec, rec.Layout().LastCell(), FormatContext{}, out);
}

// Reads cell 4 as a year and month in one number, so 201803 gives false and 201804 true. Text that
// is no integer throws instead of choosing a layout silently.
bool serviceMonthFrom201804(const TRecord& rec) {
    int32_t month;
    if (!TryParseInt(rec.Text(4), month))
        throw EDensouConvertError("'" + std::string(rec.Text(4)) + "' は正しい整数ではありません");
    return month >= 201804;
}

} // namespace

// Walks from the start because a second byte can have the value of a first byte, so the bytes at
// the cut alone don't tell where a character begins. Three two-byte characters cut to 5 bytes give
// 4: i goes 0, 2, 4, and the next step would reach 6. The result is a view into s and lives no
// longer than its text.
std::string_view CutToBytes(std::string_view s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    std::size_t i = 0;
    while (i < maxBytes) {
        std::size_t n = (isLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
        if (i + n > maxBytes) break;
        i += n;
    }
    return s.substr(0, i);
}

// Accepts an optional sign and decimal digits only, with no spaces. On failure out is left as it
// was.
bool TryParseInt(std::string_view s, int32_t& out) {
    const std::size_t n = s.size();
    if (n == 0) return false;
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        if (n == 1) return false;
        i = 1;
    }
    // Ten digits at most reach the loop below, so the 64-bit sum can't overflow.
    if (n - i > 10) {
        // Leading zeros may still make a long text a small number.
        while (i < n - 1 && s[i] == '0') ++i;
        if (n - i > 10) return false;
    }
    int64_t v = 0;
    for (; i < n; ++i) {
        // A character below '0' wraps round to a huge unsigned value, so the one comparison
        // rejects both sides of the digit range.
        unsigned d = static_cast<unsigned char>(s[i]) - '0';
        if (d > 9) return false;
        v = v * 10 + d;
    }
    if (neg) v = -v;
    // Ten digits can still exceed 32 bits: 2147483648 is refused, -2147483648 is accepted.
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// The default also stands in for numbers outside the 32-bit range.
int32_t IntOr(std::string_view s, int32_t def) {
    int32_t v;
    return TryParseInt(s, v) ? v : def;
}

void AppendInt(std::string& out, int32_t v) {
    // The longest value, -2147483648, takes 11 characters.
    char buf[12];
    char* p = buf + sizeof buf;
    // Negating in unsigned arithmetic keeps the lowest 32-bit value from overflowing.
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do { *--p = static_cast<char>('0' + u % 10); u /= 10; } while (u);
    if (v < 0) *--p = '-';
    out.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
}

// The sign doesn't count towards the width, and longer numbers are not cut: with 3 digits, -5
// gives -005 and 1234 stays 1234.
void AppendPadded(std::string& out, int32_t v, int digits) {
    char buf[12];
    char* p = buf + sizeof buf;
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do { *--p = static_cast<char>('0' + u % 10); u /= 10; } while (u);
    int len = static_cast<int>(buf + sizeof buf - p);
    if (v < 0) out.push_back('-');
    for (int i = len; i < digits; ++i) out.push_back('0');
    out.append(p, static_cast<std::size_t>(len));
}

void RecordToCsv(const TRecord& rec, TWriter writer, std::string& out, std::string_view result,
                 const std::vector<int>* blankCells) {
    const TRecordLayout& l = rec.Layout();
    FormatContext ctx;
    ctx.writer = writer;
    ctx.blank = blankCells;
    ctx.exchangeL = !rec.Text(2).empty() && rec.Text(2)[0] == 'L';
    // Cell 17 is consulted only where the layout has it as text; otherwise the result counts as
    // present.
    if (l.LastCell() >= 17 && l.Cell(17).type == TCellType::Text) ctx.resultEmpty = rec.Text(17).empty();
    // An empty or non-numeric result becomes 0, which lies outside 1 to 3 and leaves the
    // TotalsResult cells empty.
    const int32_t r = IntOr(result, 0);
    ctx.totalsResult = r >= 1 && r <= 3;
    formatCells(rec, l.LastCell(), ctx, out);
}

void SeikyuKihonToCsv(const TSeikyuKihonRec& rec, std::string& out) { formatPlain(rec, out); }
void SeikyuMeisaiToCsv(const TSeikyuMeisaiRec& rec, std::string& out) { formatPlain(rec, out); }
void SyoguKihonToCsv(const TSeikyuKihonRec& rec, std::string& out) { formatPlain(rec, out); }
void SyoguMeisaiToCsv(const TSeikyuMeisaiRec& rec, std::string& out) { formatPlain(rec, out); }

void MeisaiKihonToCsv(const TMeisaiKihonRec& rec, std::string& out) {
    FormatContext ctx;
    ctx.resultEmpty = rec.Text(17).empty();
    ctx.exchangeL = !rec.Text(2).empty() && rec.Text(2)[0] == 'L';
    formatCells(rec, 36, ctx, out);
}

void MeisaiNisuToCsv(const TMeisaiNisuRec& rec, std::string& out) { formatPlain(rec, out); }
void MeisaiMeisaiToCsv(const TMeisaiMeisaiRec& rec, std::string& out) { formatPlain(rec, out); }

void MeisaiSyukeiToCsv(const TMeisaiSyukeiRec& rec, std::string_view result, std::string& out) {
    FormatContext ctx;
    ctx.exchangeL = !rec.Text(2).empty() && rec.Text(2)[0] == 'L';
    int32_t r = IntOr(result, 0);
    ctx.totalsResult = r >= 1 && r <= 3;
    formatCells(rec, 34, ctx, out);
}

void MeisaiKeiyakuToCsv(const TKeiyaku_H1910& rec, std::string& out) { formatPlain(rec, out); }
void MeisaiSyoguToCsv(const TMeisaiSyoguRec& rec, std::string& out) { formatPlain(rec, out); }

// The service month sets both the line's length and its digit widths: 201803 ends at cell 112,
// 201804 at cell 144. A bad month throws before out is touched.
void JissekiKihonToCsv(const TJissekiKihonRec& rec, std::string& out) {
    FormatContext ctx;
    ctx.from201804 = serviceMonthFrom201804(rec);
    formatCells(rec, ctx.from201804 ? 144 : 112, ctx, out);
}

void JissekiMeisaiToCsv(const TJissekiMeisaiRec& rec, std::string& out) {
    FormatContext ctx;
    ctx.from201804 = serviceMonthFrom201804(rec);
    formatCells(rec, ctx.from201804 ? 88 : 69, ctx, out);
}

// Here the caller fixes the last cell and the widths, so cell 4 is not parsed. The Claim writer
// can select other cell forms than the default Merge.
void JissekiToCsvClaim(const TRecord& rec, int lastCell, bool longDigits, std::string& out) {
    FormatContext ctx;
    ctx.from201804 = longDigits;
    ctx.writer = TWriter::Claim;
    formatCells(rec, lastCell, ctx, out);
}

void JissekiKihonToCsvR0304(const TJissekiKihonRecR0304& rec, std::string& out) { formatPlain(rec, out); }
void JissekiMeisaiToCsvR0304(const TJissekiMeisaiRecR0304& rec, std::string& out) { formatPlain(rec, out); }
void JougenKihonToCsv(const TJougenKihonRec& rec, std::string& out) { formatPlain(rec, out); }
void JougenMeisaiToCsv(const TJougenMeisaiRec& rec, std::string& out) { formatPlain(rec, out); }

} // namespace nb::densou
