/*
 * Finds the cells that cannot go into the merged file as they stand and words the messages about
 * them. The RefusedCell overloads and RefusedControlCell only search, giving a zero-based cell
 * index or -1. The functions in detail turn such an index into an error naming file, line and
 * cell. An unknown line kind is milder: it is passed to the warning callback and control returns
 * to the caller.
 */
#include "merge/UnitMergeCells.h"

#include "merge/UnitMergeParts.h"

#include <algorithm>

namespace nb::merge {

// Cells 0 and 1 are not looked at. The bound is the shorter of line and layout, so missing cells
// are not refused here, and a count of 0 gives -1.
int RefusedCell(const TRecordLayout& l, const std::string_view* cells, int count) {
    const uint32_t held = HeldCells(l);
    const int last = std::min(count - 1, l.LastCell());
    for (int c = 2; c <= last; ++c)
        if (CellRefused(held, c, l.Cell(c), cells[c])) return c;
    return -1;
}

// Also stops at lastCell: with lastCell 20 and a row of 12 cells, cells 2 to 11 are checked at
// most.
int RefusedCell(const TRecordLayout& l, const TCsvRow& row, int lastCell) {
    const uint32_t held = HeldCells(l);
    const int last = std::min({lastCell, row.Count() - 1, l.LastCell()});
    for (int c = 2; c <= last; ++c)
        if (CellRefused(held, c, l.Cell(c), row.CellAt(c))) return c;
    return -1;
}

int RefusedControlCell(const std::vector<std::string>& cells) {
    // Cell 3 is written as the merged file's data count, cells 4 and 8 in quotes.
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (i != 3 && i != 4 && i != 8 && BreaksPlainCell(cells[i])) return static_cast<int>(i);
    return -1;
}

namespace detail {
namespace {

// The caption of a cell the merges refuse, as their other messages name it; empty where the
// cell has none of its own.
const char* cellCaption(const TRecordLayout& l, int c) {
    // Layouts are told apart by address, so `l` must be the very object its layout function
    // returns; a copy would lose its special captions.
    const bool limits = &l == &JougenKihonLayout(), limitOffices = &l == &JougenMeisaiLayout();
    const bool records = &l == &JissekiKihonLayout() || &l == &JissekiMeisaiLayout() ||
                         &l == &JissekiKihonLayoutR0304() || &l == &JissekiMeisaiLayoutR0304();
    switch (c) {
    case 3: return "種別";
    case 4: return "サービス提供年月";
    case 5: return limits ? "" : "市町村番号";
    case 6: return limits ? "市町村番号" : limitOffices ? "上限額管理事業所番号" : "事業所番号";
    case 7: return limits ? "上限額管理事業所番号" : "受給者証番号";
    case 8:
        if (limits) return "受給者証番号";
        if (records) return "コード";
        if (&l == &MeisaiKihonLayout()) return "助成自治体番号";
        if (&l == &MeisaiMeisaiLayout()) return "サービスコード";
        return "";
    case 9: return limitOffices ? "事業所番号" : "";
    case 11: return &l == &MeisaiKihonLayout() ? "地域区分" : "";
    case 15: return &l == &MeisaiKihonLayout() ? "障害支援区分" : "";
    case 16: return &l == &MeisaiKihonLayout() ? "上限額管理事業所番号" : "";
    default: return "";
    }
}

// Cells without a caption are named by position counted from 1: index 9 becomes "10 項目目".
std::string cellName(const TRecordLayout& l, int c) {
    const std::string caption = cellCaption(l, c);
    return !caption.empty() ? caption : std::to_string(c + 1) + " 項目目";
}

// Starts with a particle because it is appended straight after the quoted cell value.
const char* const kBreaks = "にコンマ、二重引用符または改行があります。この項目は引用符で囲まずに書くため、結合したファイルに書けません。";

} // namespace

[[noreturn]] void throwRefusedCell(const std::string& path, int r, const TRecordLayout& l, int cell,
                                   std::string_view value) {
    const std::string shown = cellName(l, cell) + "「" + toDisplay(value) + "」";
    // Width comes first, so a value both too long and holding a comma is reported as too long. The
    // size counts bytes, not characters.
    if (HeldToWidth(HeldCells(l), cell) && value.size() > l.Cell(cell).width)
        fail(path, r, shown + "が " + std::to_string(l.Cell(cell).width) + " バイトを超えています。");
    fail(path, r, shown + kBreaks);
}

// Searches the row again to find the cell, so `lastCell` must be the one the row was refused with;
// otherwise nothing may be found and the logic_error is thrown.
[[noreturn]] void throwRefusedRow(TCsvFile& csv, const std::string& path, int r, const TRecordLayout& l, int lastCell) {
    const TCsvRow& row = csv.GetRow(r);
    const int cell = RefusedCell(l, row, lastCell);
    if (cell >= 0) throwRefusedCell(path, r, l, cell, row.CellAt(cell));
    throw std::logic_error("a row marked refused whose cells are right");
}

void refuseControlRecord(const std::vector<std::string>& cells, const std::string& path) {
    const int cell = RefusedControlCell(cells);
    if (cell >= 0)
        fail(path, 0, "コントロールレコードの " + std::to_string(cell + 1) + " 項目目「" + toDisplay(cells[static_cast<std::size_t>(cell)]) +
                          "」" + kBreaks);
}

// `claimLine` outranks `kind` in choosing the expected kinds. Without a callback nothing is
// reported.
void tellUnknownKind(const TMergeSources& src, TMergeKind kind, const std::string& path, int r,
                     std::string_view kindCell, bool claimLine) {
    if (!src.warning) return;
    const char* kinds = claimLine                     ? "請求書の行の種別（01・02）"
                        : kind == TMergeKind::Seikyu  ? "明細書の行の種別（01～06）"
                        : kind == TMergeKind::Jisseki ? "実績記録票の行の種別（01・02）"
                                                      : "上限額管理結果票の行の種別（01・02）";
    src.warning(lineRef(path, r) + "種別「" + toDisplay(kindCell) + "」は" + kinds +
                "ではありません。この行は結合したファイルに入れません。");
}

} // namespace detail
} // namespace nb::merge
