#pragma once
// Record types of the claim transmission lines, shared by the merge tool and the main
// program's claim writer: one type per exchange identifier and record kind. Each record keeps its cells from cell 2 (the exchange
// identifier) on; a cell is either a text of limited width (in bytes of the file's code
// page), a 32-bit integer, or a free text. How each cell is written back is part of its
// description, so that the reader and the line formatters share one table per record type.

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace nb::densou {

enum class TCellType : uint8_t { Text, Int, Free };

// How a cell is written.
enum class TCellForm : uint8_t {
    Quoted, // "text"
    Plain,  // text unchanged
    Number, // integer in decimal
    Digits, // integer zero-padded to `digits`
    // Digits for service months from 2018-04 (`digits`) and before (`digitsBefore`).
    DigitsBy201804,
    // Integers whose writing depends on other cells; see the formatters.
    IfResult,      // statement basic cell 18: empty when cell 17 is empty
    IfResultOrL,   // statement basic cell 27
    TotalsResult,  // statement totals cell 21
    NumberOrEmpty, // integer in decimal, an empty cell when 0
    // The unframed layouts before 2007-09 quote every cell.
    QuotedNumber,        // "integer"
    QuotedNumberOrEmpty, // "integer", or "" when 0
};

// Who writes a line. The merge tool and the main program's claim writer agree on every cell
// but a few, where the claim writer follows its own layout: the days record's service kind
// (bare number), the contract code and the grant record's service kind (empty when 0). Those
// cells carry the claim writer's form beside the merge tool's in the one table.
enum class TWriter : uint8_t { Merge, Claim };

struct TCellDef {
    TCellType type = TCellType::Int;
    TCellForm form = TCellForm::Number;
    uint8_t width = 0;        // texts: the most bytes held
    uint8_t digits = 0;       // Digits forms
    uint8_t digitsBefore = 0; // DigitsBy201804 before 2018-04
    int16_t slot = -1;        // index into the record's texts or ints
    bool claimDiffers = false; // the claim writer writes the cell as `claimForm`
    TCellForm claimForm = TCellForm::Number;

    TCellForm FormFor(TWriter w) const { return w == TWriter::Claim && claimDiffers ? claimForm : form; }
};

class TRecordLayout {
public:
    // Cells from 2 to `lastCell`.
    explicit TRecordLayout(int lastCell) : cells_(static_cast<std::size_t>(lastCell) + 1) {}
    TRecordLayout& text(int from, int to, int width, TCellForm form);
    TRecordLayout& free(int cell);
    TRecordLayout& ints(int from, int to, TCellForm form = TCellForm::Number, int digits = 0, int digitsBefore = 0);
    // The claim writer writes `cell` as `form` (see TWriter).
    TRecordLayout& claim(int cell, TCellForm form);

    int LastCell() const { return static_cast<int>(cells_.size()) - 1; }
    const TCellDef& Cell(int c) const { return cells_[static_cast<std::size_t>(c)]; }
    int TextCount() const { return texts_; }
    int IntCount() const { return ints_; }

private:
    std::vector<TCellDef> cells_;
    int texts_ = 0;
    int ints_ = 0;
};

// One transmission record: cells 2..LastCell of its layout. A new record holds empty texts
// and zero integers. Its storage comes from the memory resource in force when it is created,
// so that a merge can keep hundreds of thousands of records in one arena; it is taken only
// when a cell is first set (a merge keeps many records only as their written lines).
class TRecord {
public:
    explicit TRecord(const TRecordLayout& layout)
        : layout_(&layout) {}

    const TRecordLayout& Layout() const { return *layout_; }
    std::string_view Text(int cell) const {
        if (v_.empty()) return {};
        const std::size_t slot = slotOf(cell);
        const std::size_t begin = slot == 0 ? 0 : static_cast<std::size_t>(v_[slot - 1]);
        return std::string_view(text_.data() + begin, static_cast<std::size_t>(v_[slot]) - begin);
    }
    int32_t Int(int cell) const {
        if (v_.empty()) return 0;
        return v_[static_cast<std::size_t>(layout_->TextCount()) + slotOf(cell)];
    }
    // Stores a text cut to the cell's width without splitting a double-byte character.
    void SetText(int cell, std::string_view value);
    void SetInt(int cell, int32_t value) {
        ensure();
        v_[static_cast<std::size_t>(layout_->TextCount()) + slotOf(cell)] = value;
    }
    // Appends the text of the next text cell of a record being filled in cell order (every
    // text cell before it filled, every one after it still empty).
    void AppendText(int cell, std::string_view value);
    // Ends a fill by AppendText: text cells left out stay empty.
    void EndAppend();

private:
    void ensure() {
        if (v_.empty()) v_.assign(static_cast<std::size_t>(layout_->TextCount() + layout_->IntCount()), 0);
    }
    std::size_t slotOf(int cell) const { return static_cast<std::size_t>(layout_->Cell(cell).slot); }
    const TRecordLayout* layout_;
    // The texts one after the other; v_ holds the end offset of each text, then the integers.
    std::pmr::string text_;
    std::pmr::vector<int32_t> v_;
};

// The layouts.
const TRecordLayout& SeikyuKihonLayout();   // J111/L111 kind 01, cells 2-24
const TRecordLayout& SeikyuMeisaiLayout();  // J111/L111 kind 02, cells 2-15
const TRecordLayout& MeisaiKihonLayout();   // J121/L121 kind 01, cells 2-36
const TRecordLayout& MeisaiNisuLayout();    // kind 02, cells 2-13
const TRecordLayout& MeisaiMeisaiLayout();  // kind 03, cells 2-12
const TRecordLayout& MeisaiSyukeiLayout();  // kind 04, cells 2-34
const TRecordLayout& KeiyakuLayout();       // kind 05, cells 2-12
const TRecordLayout& MeisaiSyoguLayout();   // kind 06, cells 2-10
const TRecordLayout& JissekiKihonLayout();  // J611 kind 01 before 2019-10, cells 2-144
const TRecordLayout& JissekiMeisaiLayout(); // J611 kind 02 before 2019-10, cells 2-88
const TRecordLayout& JougenKihonLayout();   // J411 kind 01, cells 2-15
const TRecordLayout& JougenMeisaiLayout();  // J411 kind 02, cells 2-12

struct TSeikyuKihonRec : TRecord { TSeikyuKihonRec() : TRecord(SeikyuKihonLayout()) {} };
struct TSeikyuMeisaiRec : TRecord { TSeikyuMeisaiRec() : TRecord(SeikyuMeisaiLayout()) {} };
struct TMeisaiKihonRec : TRecord { TMeisaiKihonRec() : TRecord(MeisaiKihonLayout()) {} };
struct TMeisaiNisuRec : TRecord { TMeisaiNisuRec() : TRecord(MeisaiNisuLayout()) {} };
struct TMeisaiMeisaiRec : TRecord { TMeisaiMeisaiRec() : TRecord(MeisaiMeisaiLayout()) {} };
struct TMeisaiSyukeiRec : TRecord { TMeisaiSyukeiRec() : TRecord(MeisaiSyukeiLayout()) {} };
struct TKeiyaku_H1910 : TRecord { TKeiyaku_H1910() : TRecord(KeiyakuLayout()) {} };
struct TMeisaiSyoguRec : TRecord { TMeisaiSyoguRec() : TRecord(MeisaiSyoguLayout()) {} };
struct TJissekiKihonRec : TRecord { TJissekiKihonRec() : TRecord(JissekiKihonLayout()) {} };
struct TJissekiMeisaiRec : TRecord { TJissekiMeisaiRec() : TRecord(JissekiMeisaiLayout()) {} };
struct TJougenKihonRec : TRecord { TJougenKihonRec() : TRecord(JougenKihonLayout()) {} };
struct TJougenMeisaiRec : TRecord { TJougenMeisaiRec() : TRecord(JougenMeisaiLayout()) {} };

// Statement records of the unframed layout of service months 2007-04 to 2007-08 (support
// kind 2: to 2008-08): the cells of the later layout, every one quoted, some empty when 0.
const TRecordLayout& MeisaiKihonLayout_H1904();   // kind 01, cells 2-36
const TRecordLayout& MeisaiNisuLayout_H1904();    // kind 02, cells 2-13
const TRecordLayout& MeisaiMeisaiLayout_H1904();  // kind 03, cells 2-12
const TRecordLayout& MeisaiSyukeiLayout_H1904();  // kind 04, cells 2-34
const TRecordLayout& KeiyakuLayout_H1904();       // kind 05, cells 2-12

struct TMeisaiKihon_H1904 : TRecord { TMeisaiKihon_H1904() : TRecord(MeisaiKihonLayout_H1904()) {} };
struct TMeisaiNisu_H1904 : TRecord { TMeisaiNisu_H1904() : TRecord(MeisaiNisuLayout_H1904()) {} };
struct TMeisaiData_H1904 : TRecord { TMeisaiData_H1904() : TRecord(MeisaiMeisaiLayout_H1904()) {} };
struct TMeisaiSyukei_H1904 : TRecord { TMeisaiSyukei_H1904() : TRecord(MeisaiSyukeiLayout_H1904()) {} };
struct TKeiyaku_H1904 : TRecord { TKeiyaku_H1904() : TRecord(KeiyakuLayout_H1904()) {} };

// Statement records of the unframed layout of service months 2006-10 to 2007-03.
const TRecordLayout& MeisaiKihonLayout_H1810();   // kind 01, cells 2-43
const TRecordLayout& MeisaiNisuLayout_H1810();    // kind 02, cells 2-13
const TRecordLayout& MeisaiMeisaiLayout_H1810();  // kind 03, cells 2-12
const TRecordLayout& MeisaiSyukeiLayout_H1810();  // kind 04, cells 2-33
const TRecordLayout& KeiyakuLayout_H1810();       // kind 05, cells 2-12

struct TJ121Kihon_H1810 : TRecord { TJ121Kihon_H1810() : TRecord(MeisaiKihonLayout_H1810()) {} };
struct TJ121Nissu_H1810 : TRecord { TJ121Nissu_H1810() : TRecord(MeisaiNisuLayout_H1810()) {} };
struct TJ121Meisai_H1810 : TRecord { TJ121Meisai_H1810() : TRecord(MeisaiMeisaiLayout_H1810()) {} };
struct TJ121Syukei_H1810 : TRecord { TJ121Syukei_H1810() : TRecord(MeisaiSyukeiLayout_H1810()) {} };
struct TKeiyaku_H1810 : TRecord { TKeiyaku_H1810() : TRecord(KeiyakuLayout_H1810()) {} };

// The older claim data form's statement set of service months from 2007-04: the 2007-04
// records in its two line styles. The 2007-04 style (to 2007-09) quotes every cell, the
// 2007-10 style quotes the cells the 2007-09 layout quotes; both write zero as an empty cell
// in the days, detail and totals lines and in the amounts and contract cells the older
// form leaves out when 0. Its basic and contract records of the 2007-04 style are those of
// the 2007-04 layout above.
const TRecordLayout& MeisaiNisuLayout_Old1904();    // kind 02, cells 2-13
const TRecordLayout& MeisaiMeisaiLayout_Old1904();  // kind 03, cells 2-12
const TRecordLayout& MeisaiSyukeiLayout_Old1904();  // kind 04, cells 2-34
const TRecordLayout& MeisaiKihonLayout_Old1910();   // kind 01, cells 2-36
const TRecordLayout& MeisaiNisuLayout_Old1910();    // kind 02, cells 2-13
const TRecordLayout& MeisaiMeisaiLayout_Old1910();  // kind 03, cells 2-12
const TRecordLayout& MeisaiSyukeiLayout_Old1910();  // kind 04, cells 2-34
const TRecordLayout& KeiyakuLayout_Old1910();       // kind 05, cells 2-12
// The older form's J111 kind "02" record: the head and nine amounts, all plain numbers.
const TRecordLayout& SeikyuMeisaiLayout_Old();      // cells 2-15

// Claim records of service months before 2006-10 (S002): every field a text of limited
// width, unquoted, written as given and never filled up. Field n of the record is cell
// n + 1 (cell 1 is the record type of the framed layouts, which S002 lines do not have).
const TRecordLayout& S002KihonLayout();   // basic, fields 1-50
const TRecordLayout& S002MeisaiLayout();  // detail, fields 1-25

struct TS002Kihon : TRecord {
    TS002Kihon() : TRecord(S002KihonLayout()) {}
    static constexpr int Cell(int field) { return field + 1; }
};
struct TS002Meisai : TRecord {
    TS002Meisai() : TRecord(S002MeisaiLayout()) {}
    static constexpr int Cell(int field) { return field + 1; }
};

// The last cell a record of the earlier service provision layouts holds for its own month.
int JissekiKihonLastCell(int serviceMonth);  // 112 before 201804, 144 from then
int JissekiMeisaiLastCell(int serviceMonth); // 69 before 201804, 88 from then

} // namespace nb::densou
