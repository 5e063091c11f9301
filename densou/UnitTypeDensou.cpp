/*
 * Builds the tables that describe transmission lines cell by cell, and stores the texts of the
 * records laid out by them. A table is put together by chained text, free, ints and claim calls;
 * the first three hand out text or integer slots in call order, and TRecord uses those slots to
 * find a cell in its joined text or its number array. The calls must run in ascending cell order,
 * because AppendText relies on text slots following the cells. Each layout function builds its
 * table on the first call and returns the same object afterwards, so a record can keep a pointer
 * to it.
 */
#include "densou/UnitTypeDensou_H2110.h"
#include "densou/UnitTypeDensou_R0304.h"

#include "densou/UnitDensouCsv.h"

#include <initializer_list>

namespace nb::densou {

// Texts and integers are counted apart, so a cell's slot is its rank among the cells of its own
// kind. The cell index is not checked: `to` may not pass the last cell given to the constructor.
// The width is kept in one byte, so 255 is the largest it can hold.
TRecordLayout& TRecordLayout::text(int from, int to, int width, TCellForm form) {
    for (int c = from; c <= to; ++c) {
        auto& d = cells_[static_cast<std::size_t>(c)];
        d.type = TCellType::Text;
        d.form = form;
        d.width = static_cast<uint8_t>(width);
        d.slot = static_cast<int16_t>(texts_++);
    }
    return *this;
}

// The width stays 0 here and has no meaning: the setters cut cells of type Text, and this type
// keeps a value of any length whole.
TRecordLayout& TRecordLayout::free(int cell) {
    auto& d = cells_[static_cast<std::size_t>(cell)];
    d.type = TCellType::Free;
    d.form = TCellForm::Plain;
    d.slot = static_cast<int16_t>(texts_++);
    return *this;
}

// `digits` and `digitsBefore` matter to the padded forms; for the others they stay at their
// default of 0.
TRecordLayout& TRecordLayout::ints(int from, int to, TCellForm form, int digits, int digitsBefore) {
    for (int c = from; c <= to; ++c) {
        auto& d = cells_[static_cast<std::size_t>(c)];
        d.type = TCellType::Int;
        d.form = form;
        d.digits = static_cast<uint8_t>(digits);
        d.digitsBefore = static_cast<uint8_t>(digitsBefore);
        d.slot = static_cast<int16_t>(ints_++);
    }
    return *this;
}

// Changes how the cell is written for one writer and leaves its type and slot alone, so both
// writers read the same stored value.
TRecordLayout& TRecordLayout::claim(int cell, TCellForm form) {
    auto& d = cells_[static_cast<std::size_t>(cell)];
    d.claimDiffers = true;
    d.claimForm = form;
    return *this;
}

// Replaces one text inside the joined string and moves the end offsets behind it. With the texts
// "ab" and "c" the offsets are 2 and 3; setting the first to "xyz" replaces 2 bytes at 0, and a
// delta of 1 makes them 3 and 4.
void TRecord::SetText(int cell, std::string_view value) {
    ensure();
    const TCellDef& d = layout_->Cell(cell);
    if (d.type == TCellType::Text && value.size() > d.width) value = CutToBytes(value, d.width);
    const std::size_t slot = static_cast<std::size_t>(d.slot);
    // A text begins where the one before it ends, and the first begins at 0, so no start offsets
    // are stored.
    const std::size_t begin = slot == 0 ? 0 : static_cast<std::size_t>(v_[slot - 1]);
    const std::size_t oldLen = static_cast<std::size_t>(v_[slot]) - begin;
    if (begin == text_.size() && oldLen == 0) {
        // Filling in cell order: append.
        text_.append(value.data(), value.size());
    } else {
        text_.replace(begin, oldLen, value.data(), value.size());
    }
    const int32_t delta = static_cast<int32_t>(value.size()) - static_cast<int32_t>(oldLen);
    const std::size_t texts = static_cast<std::size_t>(layout_->TextCount());
    // The loop starts at the changed text itself, whose end moves too, and must stop at the text
    // count: the integers of the record follow in the same vector and would be altered.
    for (std::size_t k = slot; k < texts; ++k) v_[k] += delta;
}

// Sets just this cell's end offset, which spares SetText's loop over the later ones. Until
// EndAppend has run, the offsets of cells left out or not yet reached are still 0, below their
// start, so Text and SetText must not be used on them. SetInt may be mixed in, since integers lie
// behind the offsets.
void TRecord::AppendText(int cell, std::string_view value) {
    ensure();
    const TCellDef& d = layout_->Cell(cell);
    if (d.type == TCellType::Text && value.size() > d.width) value = CutToBytes(value, d.width);
    text_.append(value.data(), value.size());
    v_[static_cast<std::size_t>(d.slot)] = static_cast<int32_t>(text_.size());
}

// Raises an offset left at 0 to the end of the text before it, which gives that cell length zero.
// Offsets 4, 0, 6 become 4, 4, 6. Going upwards lets a run of skipped cells take over the same end
// one after another; a skipped first cell is already right with 0.
void TRecord::EndAppend() {
    ensure();
    const std::size_t texts = static_cast<std::size_t>(layout_->TextCount());
    for (std::size_t k = 1; k < texts; ++k)
        if (v_[k] < v_[k - 1]) v_[k] = v_[k - 1];
}

namespace {

using F = TCellForm;

// Cells 2-6 of every record but the upper-limit result basic.
TRecordLayout& head(TRecordLayout& l) {
    return l.text(2, 2, 4, F::Quoted).text(3, 3, 2, F::Plain).text(4, 4, 6, F::Plain)
        .text(5, 5, 6, F::Plain).text(6, 6, 10, F::Plain);
}
// Cells 2-7: the head and the recipient's certificate number.
TRecordLayout& headRecipient(TRecordLayout& l) { return head(l).text(7, 7, 10, F::Quoted); }

// Both versions agree on cells 2 to 16 and 31 to 85; they differ in the padding of cells 17 to 30
// and in the length of the tail.
TRecordLayout makeJissekiKihon(bool r0304) {
    TRecordLayout l(r0304 ? 173 : 144);
    headRecipient(l).text(8, 8, 4, F::Plain).ints(9, 16);
    if (r0304) l.ints(17, 30, F::Digits, 5);
    else l.ints(17, 30, F::DigitsBy201804, 5, 4);
    l.ints(31, 77).ints(78, 78, F::Digits, 4).ints(79, 84).ints(85, 85, F::Digits, 4);
    // Taking the end from the layout lets one line serve both lengths: the tail runs to 173 or to
    // 144.
    l.ints(86, l.LastCell());
    return l;
}

// The quoted text in cell 36 lies between integers. It gets text slot 7, after cells 2 to 8, while
// the integer slots run on across it: cell 35 has 26 and cell 37 has 27.
TRecordLayout makeJissekiMeisai(bool r0304) {
    TRecordLayout l(r0304 ? 114 : 88);
    headRecipient(l).text(8, 8, 4, F::Plain).ints(9, 9).ints(10, 10).ints(11, 14)
        .ints(15, 16, F::Digits, 4);
    if (r0304) l.ints(17, 17, F::Digits, 4);
    else l.ints(17, 17, F::DigitsBy201804, 4, 3);
    l.ints(18, 23).ints(24, 24, F::Digits, 4).ints(25, 27).ints(28, 28, F::Digits, 4).ints(29, 35)
        .text(36, 36, 100, F::Quoted).ints(37, 46).ints(47, 47, F::Digits, 4).ints(48, l.LastCell());
    return l;
}

} // namespace

const TRecordLayout& SeikyuKihonLayout() {
    // The chained calls return a reference to x, so the lambda returns x itself by name, after the
    // table is complete.
    static const TRecordLayout l = [] { TRecordLayout x(24); head(x).ints(7, 24); return x; }();
    return l;
}
const TRecordLayout& SeikyuMeisaiLayout() {
    static const TRecordLayout l = [] {
        TRecordLayout x(15);
        head(x).ints(7, 7).ints(8, 8, F::Digits, 2).ints(9, 15);
        return x;
    }();
    return l;
}
// The forms of cells 18 and 27 are just recorded here. What is written for them depends on other
// cells of the record, which the table does not hold.
const TRecordLayout& MeisaiKihonLayout() {
    static const TRecordLayout l = [] {
        TRecordLayout x(36);
        headRecipient(x).text(8, 8, 6, F::Plain).text(9, 10, 25, F::Quoted).text(11, 11, 2, F::Plain)
            .text(12, 12, 1, F::Plain).ints(13, 13).text(14, 14, 1, F::Plain).text(15, 15, 2, F::Quoted)
            .text(16, 16, 10, F::Plain).text(17, 17, 1, F::Plain).ints(18, 18, F::IfResult)
            .text(19, 19, 10, F::Plain).ints(20, 26).ints(27, 27, F::IfResultOrL).ints(28, 36);
        return x;
    }();
    return l;
}
// Cell 8 has two forms: a stored 5 is written as 05 by the merge tool and as 5 by the claim
// writer.
const TRecordLayout& MeisaiNisuLayout() {
    static const TRecordLayout l = [] {
        TRecordLayout x(13);
        headRecipient(x).ints(8, 8, F::Digits, 2).ints(9, 13).claim(8, F::Number);
        return x;
    }();
    return l;
}
// Cell 8 is a text here, so leading zeros survive; the older detail layouts below hold it as an
// integer, which loses them.
const TRecordLayout& MeisaiMeisaiLayout() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headRecipient(x).text(8, 8, 6, F::Plain).ints(9, 11).text(12, 12, 100, F::Quoted);
        return x;
    }();
    return l;
}
// Cell 21 depends on a value of the statement's basic record, so a formatter must be handed that
// result along with this record.
const TRecordLayout& MeisaiSyukeiLayout() {
    static const TRecordLayout l = [] {
        TRecordLayout x(34);
        headRecipient(x).ints(8, 8, F::Digits, 2).ints(9, 20).ints(21, 21, F::TotalsResult).ints(22, 34);
        return x;
    }();
    return l;
}
// The merge tool pads cell 8 to six digits, so 123 becomes 000123 and 0 becomes 000000, where the
// claim writer leaves the cell empty. Cell 9 is free and is not cut, unlike the 16 bytes of the
// quoted contract layouts below.
const TRecordLayout& KeiyakuLayout() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headRecipient(x).ints(8, 8, F::Digits, 6).free(9).ints(10, 12).claim(8, F::NumberOrEmpty);
        return x;
    }();
    return l;
}
// A 0 in cell 8 is written as 00 by the merge tool and as an empty cell by the claim writer.
const TRecordLayout& MeisaiSyoguLayout() {
    static const TRecordLayout l = [] {
        TRecordLayout x(10);
        headRecipient(x).ints(8, 8, F::Digits, 2).ints(9, 10).claim(8, F::NumberOrEmpty);
        return x;
    }();
    return l;
}
const TRecordLayout& JissekiKihonLayout() {
    static const TRecordLayout l = makeJissekiKihon(false);
    return l;
}
const TRecordLayout& JissekiMeisaiLayout() {
    static const TRecordLayout l = makeJissekiMeisai(false);
    return l;
}
const TRecordLayout& JissekiKihonLayoutR0304() {
    static const TRecordLayout l = makeJissekiKihon(true);
    return l;
}
const TRecordLayout& JissekiMeisaiLayoutR0304() {
    static const TRecordLayout l = makeJissekiMeisai(true);
    return l;
}
// Does not use the common head, because cell 5 is an integer here. The cell takes no text slot, so
// cell 6 follows cell 4 directly in the joined text.
const TRecordLayout& JougenKihonLayout() {
    static const TRecordLayout l = [] {
        TRecordLayout x(15);
        x.text(2, 2, 4, F::Quoted).text(3, 3, 2, F::Plain).text(4, 4, 6, F::Plain).ints(5, 5)
            .text(6, 6, 6, F::Plain).text(7, 7, 10, F::Plain).text(8, 8, 10, F::Quoted)
            .text(9, 10, 25, F::Quoted).ints(11, 15);
        return x;
    }();
    return l;
}
const TRecordLayout& JougenMeisaiLayout() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headRecipient(x).ints(8, 8).text(9, 9, 10, F::Plain).ints(10, 12);
        return x;
    }();
    return l;
}

namespace {
// Cells 2-7 of the unframed layouts: every cell quoted.
TRecordLayout& headQuoted(TRecordLayout& l) {
    return l.text(2, 2, 4, F::Quoted).text(3, 3, 2, F::Quoted).text(4, 5, 6, F::Quoted).text(6, 7, 10, F::Quoted);
}
constexpr F QN = F::QuotedNumber;
constexpr F QE = F::QuotedNumberOrEmpty;
} // namespace

// Types, widths and slots equal those of MeisaiKihonLayout; just the forms differ. Cell 18 is
// written as a number even when cell 17 is empty.
const TRecordLayout& MeisaiKihonLayout_H1904() {
    static const TRecordLayout l = [] {
        TRecordLayout x(36);
        headQuoted(x).text(8, 8, 6, F::Quoted).text(9, 10, 25, F::Quoted).text(11, 11, 2, F::Quoted)
            .text(12, 12, 1, F::Quoted).ints(13, 13, QN).text(14, 14, 1, F::Quoted).text(15, 15, 2, F::Quoted)
            .text(16, 16, 10, F::Quoted).text(17, 17, 1, F::Quoted).ints(18, 18, QN).text(19, 19, 10, F::Quoted)
            .ints(20, 20, QE).ints(21, 23, QN).ints(24, 26, QE).ints(27, 29, QN).ints(30, 36, QE);
        return x;
    }();
    return l;
}
const TRecordLayout& MeisaiNisuLayout_H1904() {
    static const TRecordLayout l = [] { TRecordLayout x(13); headQuoted(x).ints(8, 13, QN); return x; }();
    return l;
}
const TRecordLayout& MeisaiMeisaiLayout_H1904() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headQuoted(x).ints(8, 11, QN).text(12, 12, 100, F::Quoted);
        return x;
    }();
    return l;
}
const TRecordLayout& MeisaiSyukeiLayout_H1904() {
    static const TRecordLayout l = [] { TRecordLayout x(34); headQuoted(x).ints(8, 34, QN); return x; }();
    return l;
}
const TRecordLayout& KeiyakuLayout_H1904() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headQuoted(x).ints(8, 8, QE).text(9, 9, 16, F::Quoted).ints(10, 12, QE);
        return x;
    }();
    return l;
}

// Cells 2 to 19 are as in the 2007-04 layout. From cell 20 on the record has its own length and
// its own pattern of zeros: a 0 shows as "0" in cells 21 to 23, 29, 30 and 33 and as "" in the
// other cells from 20.
const TRecordLayout& MeisaiKihonLayout_H1810() {
    static const TRecordLayout l = [] {
        TRecordLayout x(43);
        headQuoted(x).text(8, 8, 6, F::Quoted).text(9, 10, 25, F::Quoted).text(11, 11, 2, F::Quoted)
            .text(12, 12, 1, F::Quoted).ints(13, 13, QN).text(14, 14, 1, F::Quoted).text(15, 15, 2, F::Quoted)
            .text(16, 16, 10, F::Quoted).text(17, 17, 1, F::Quoted).ints(18, 18, QN).text(19, 19, 10, F::Quoted)
            .ints(20, 20, QE).ints(21, 23, QN).ints(24, 28, QE).ints(29, 30, QN).ints(31, 32, QE).ints(33, 33, QN)
            .ints(34, 43, QE);
        return x;
    }();
    return l;
}
const TRecordLayout& MeisaiNisuLayout_H1810() {
    static const TRecordLayout l = [] { TRecordLayout x(13); headQuoted(x).ints(8, 13, QE); return x; }();
    return l;
}
const TRecordLayout& MeisaiMeisaiLayout_H1810() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headQuoted(x).ints(8, 11, QE).text(12, 12, 100, F::Quoted);
        return x;
    }();
    return l;
}
// Ends at cell 33, one short of the later totals. A 0 is written out in cells 15 to 17, 23 and 27
// and becomes "" in the rest from cell 8.
const TRecordLayout& MeisaiSyukeiLayout_H1810() {
    static const TRecordLayout l = [] {
        TRecordLayout x(33);
        headQuoted(x).ints(8, 14, QE).ints(15, 17, QN).ints(18, 22, QE).ints(23, 23, QN).ints(24, 26, QE)
            .ints(27, 27, QN).ints(28, 33, QE);
        return x;
    }();
    return l;
}
const TRecordLayout& KeiyakuLayout_H1810() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headQuoted(x).ints(8, 8, QE).text(9, 9, 16, F::Quoted).ints(10, 12, QE);
        return x;
    }();
    return l;
}

namespace {
constexpr F NE = F::NumberOrEmpty;
// Totals cells 8-34 (t1-t27) as the older form writes them: t8 to t10, t14 and t15 as
// numbers (t14 left empty by the builder's rule), every other value empty when 0.
TRecordLayout& oldTotals(TRecordLayout& l, F number, F orEmpty) {
    // Value tn sits in cell n + 7, so t8 to t10 are cells 15 to 17, and t14 and t15 are cells 21
    // and 22. The two forms are parameters so that the quoted and the unquoted style keep one
    // pattern.
    return l.ints(8, 14, orEmpty).ints(15, 17, number).ints(18, 20, orEmpty).ints(21, 22, number)
        .ints(23, 34, orEmpty);
}
// Field capacities of the S002 records, field 1 first.
TRecordLayout s002(std::initializer_list<int> widths) {
    // One more than the number of widths, because field 1 goes to cell 2: 50 widths give a last
    // cell of 51. Position in the list decides the field, so a width inserted or dropped shifts
    // the fields behind it.
    TRecordLayout l(static_cast<int>(widths.size()) + 1);
    int cell = 2;
    for (int w : widths) {
        l.text(cell, cell, w, F::Plain);
        ++cell;
    }
    return l;
}
} // namespace

// Differs from the 2007-04 days layout in the zeros: an integer cell holding 0 gives "" and not
// "0".
const TRecordLayout& MeisaiNisuLayout_Old1904() {
    static const TRecordLayout l = [] { TRecordLayout x(13); headQuoted(x).ints(8, 13, QE); return x; }();
    return l;
}
const TRecordLayout& MeisaiMeisaiLayout_Old1904() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headQuoted(x).ints(8, 11, QE).text(12, 12, 100, F::Quoted);
        return x;
    }();
    return l;
}
const TRecordLayout& MeisaiSyukeiLayout_Old1904() {
    static const TRecordLayout l = [] { TRecordLayout x(34); headQuoted(x); oldTotals(x, QN, QE); return x; }();
    return l;
}
// Leaves out zeros in the same cells as the quoted 2007-04 basic record, but quotes texts as
// MeisaiKihonLayout does. Cells 18 and 27 are plain numbers here and do not depend on another
// cell.
const TRecordLayout& MeisaiKihonLayout_Old1910() {
    static const TRecordLayout l = [] {
        TRecordLayout x(36);
        headRecipient(x).text(8, 8, 6, F::Plain).text(9, 10, 25, F::Quoted).text(11, 11, 2, F::Plain)
            .text(12, 12, 1, F::Plain).ints(13, 13).text(14, 14, 1, F::Plain).text(15, 15, 2, F::Quoted)
            .text(16, 16, 10, F::Plain).text(17, 17, 1, F::Plain).ints(18, 18).text(19, 19, 10, F::Plain)
            .ints(20, 20, NE).ints(21, 23).ints(24, 26, NE).ints(27, 29).ints(30, 36, NE);
        return x;
    }();
    return l;
}
const TRecordLayout& MeisaiNisuLayout_Old1910() {
    static const TRecordLayout l = [] { TRecordLayout x(13); headRecipient(x).ints(8, 13, NE); return x; }();
    return l;
}
const TRecordLayout& MeisaiMeisaiLayout_Old1910() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headRecipient(x).ints(8, 11, NE).text(12, 12, 100, F::Quoted);
        return x;
    }();
    return l;
}
const TRecordLayout& MeisaiSyukeiLayout_Old1910() {
    static const TRecordLayout l = [] {
        TRecordLayout x(34);
        headRecipient(x);
        oldTotals(x, F::Number, NE);
        return x;
    }();
    return l;
}
// The code in cell 8 is not padded: 123 stays 123, and 0 leaves the cell empty for both writers.
const TRecordLayout& KeiyakuLayout_Old1910() {
    static const TRecordLayout l = [] {
        TRecordLayout x(12);
        headRecipient(x).ints(8, 8, NE).free(9).ints(10, 12, NE);
        return x;
    }();
    return l;
}
// Cell 8 is written without padding, 5 and not 05, which is the difference from
// SeikyuMeisaiLayout.
const TRecordLayout& SeikyuMeisaiLayout_Old() {
    static const TRecordLayout l = [] { TRecordLayout x(15); head(x).ints(7, 15); return x; }();
    return l;
}

const TRecordLayout& S002KihonLayout() {
    static const TRecordLayout l = s002({4, 1, 4, 8, 6, 1, 6, 14, 2, 6, 1, 10, 30, 30, 8, 8, 1, 1, 1, 1, 4, 6, 1, 1, 1,
                                         6, 40, 4, 6, 1, 1, 1, 6, 40, 7, 10, 10, 10, 1, 1, 2, 1, 2, 2, 2, 2, 2, 1, 4,
                                         5});
    return l;
}
// The first twelve widths are the same as in the basic record, so fields 1 to 12 are cut alike in
// both.
const TRecordLayout& S002MeisaiLayout() {
    static const TRecordLayout l =
        s002({4, 1, 4, 8, 6, 1, 6, 14, 2, 6, 1, 10, 6, 1, 6, 6, 2, 10, 8, 40, 2, 2, 2, 2, 2});
    return l;
}

// The month is a number of the form year times 100 plus month: 201803 gives 112 and 201804 gives
// 144. The layout itself has 144 cells for either month, so the limit has to be asked for
// separately.
int JissekiKihonLastCell(int serviceMonth) { return serviceMonth >= 201804 ? 144 : 112; }
int JissekiMeisaiLastCell(int serviceMonth) { return serviceMonth >= 201804 ? 88 : 69; }

} // namespace nb::densou
