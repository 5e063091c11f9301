#pragma once
// Records filled from the rows the merge tool reads, and lines formatted straight from those
// rows: the part of the record handling that depends on the tool's CSV reader. The records,
// layouts and line formatters themselves are the shared transmission-record library.

#include "merge/CsvFile.h"
#include "merge/UnitTypeDensou.h"

#include <string>

namespace nb::merge {

// Fills cells 2..lastCell of `rec` from the row: texts cut to their width, integers 0 when
// the cell is not a whole number (the merges refuse the rows whose numbers they do not take
// before they fill a record). The row must hold at least lastCell+1 cells.
void FillRecord(TRecord& rec, const TCsvRow& row, int lastCell);

// Writes into `out` the line that filling a record of layout `l` from `row` (cells
// 2..lastCell) and writing it with the plain formatter up to lastCell gives, straight from
// the cells without building the record, and returns true; `from201804` chooses the digits
// of the cells written by service month. Returns false, leaving the record to be built, for
// a cell that needs the full conversion (an integer cell that is not plain unsigned digits
// within 32 bits) or whose writing depends on other cells.
bool FormatRowDirect(const TRecordLayout& l, const TCsvRow& row, int lastCell, bool from201804, std::string& out);

// What the cells whose writing depends on other cells (the conditional forms of the statement
// basic and totals records) depend on, as the record formatters work it out from the record.
struct TDirectContext {
    bool from201804 = false;
    bool resultEmpty = false;  // statement basic: cell 17 is an empty text
    bool exchangeL = false;    // the exchange identifier begins with "L"
    bool totalsResult = false; // statement totals: the result is 1 to 3
    // FormatLineDirect only: where set, `resultEmpty` is taken from this cell of the line as
    // it is cut (the statement basic's cell 17, as the record holds it).
    int resultCell = -1;
};

// FormatRowDirect for a layout with conditional cells: the line the record formatter gives
// with `context` (MeisaiKihonToCsv, MeisaiSyukeiToCsv, ...) for the record filled from the
// row, written straight from the cells. False where the record is to be built.
bool FormatRowDirect(const TRecordLayout& l, const TCsvRow& row, int lastCell, const TDirectContext& context,
                     std::string& out);

// The same as splitting `line` with TCsvFile::SplitLine(line, separators, quotes, flags,
// delStr) and formatting the cells with FormatRowDirect, in one pass over the line: the cells
// are formatted as they are cut, without a row of them. With `cellCount`, the number of cells
// the line has is set there where it is known (always when the line was formatted), else -1.
// With `head`, the first `heads` cells (at most lastCell + 1) are set there as SplitLine gives
// them, those the line has where its cells are counted; the line is then only formatted where
// it is cut in one pass (false, the cells not counted, for a line the splitter has to copy a
// cell of), for callers that split such a line themselves. With `emptyIntsRefused`, a line with
// an empty integer cell is not formatted either (false), for the merges that do not take an
// empty number as 0.
bool FormatLineDirect(const TRecordLayout& l, std::string_view line, std::string_view separators,
                      std::string_view quotes, TCSVFlags flags, std::string_view delStr, int lastCell,
                      bool from201804, std::string& out, int* cellCount = nullptr,
                      std::string_view* head = nullptr, int heads = 0, bool emptyIntsRefused = false);

// FormatLineDirect for a layout with conditional cells: the line FormatRowDirect with
// `context` gives for the cells of the line, `context.resultCell` read as the line is cut. A
// line with a cell to copy is left to the caller as with `head`.
bool FormatLineDirect(const TRecordLayout& l, std::string_view line, std::string_view separators,
                      std::string_view quotes, TCSVFlags flags, std::string_view delStr, int lastCell,
                      const TDirectContext& context, std::string& out, int* cellCount = nullptr,
                      std::string_view* head = nullptr, int heads = 0);

} // namespace nb::merge
