// Fuzz target for the CSV reader: any bytes are opened as a file's content and read back in
// every way the reader offers (plain rows and cells, column descriptions, typed values, and
// records of the transmission layouts filled and written from the rows). Errors the reader
// reports are fine; crashes, leaks and undefined behaviour are not.

#include "merge/CsvFile.h"
#include "merge/UnitDensouRow.h"
#include "densou/UnitTypeDensou_H2110.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace nb::merge;

namespace {

void readEverything(TCsvFile& csv) {
    const int rows = csv.RowCount();
    std::string out;
    for (int r = 0; r < rows && r < 32; ++r) {
        const TCsvRow& row = csv.GetRow(r);
        // Fill and write back a record of each layout the row is long enough for.
        const TRecordLayout* layouts[] = {&SeikyuKihonLayout(), &MeisaiKihonLayout(), &MeisaiSyukeiLayout(),
                                          &KeiyakuLayout(), &JissekiKihonLayout(), &JougenKihonLayout()};
        for (const TRecordLayout* l : layouts) {
            if (row.Count() <= l->LastCell()) continue;
            TRecord rec(*l);
            FillRecord(rec, row, l->LastCell());
        }
        // Lines formatted straight from the cells must equal the record written back.
        if (row.Count() > 13) {
            std::string fast;
            if (FormatRowDirect(MeisaiNisuLayout(), row, 13, false, fast)) {
                TMeisaiNisuRec n;
                FillRecord(n, row, 13);
                MeisaiNisuToCsv(n, out);
                if (fast != out) __builtin_trap();
            }
        }
        if (row.Count() > 36) {
            TMeisaiKihonRec k;
            FillRecord(k, row, 36);
            MeisaiKihonToCsv(k, out);
        }
        if (row.Count() > 144) {
            TJissekiKihonRec j;
            FillRecord(j, row, 144);
            try { JissekiKihonToCsv(j, out); } catch (const EDensouConvertError&) {}
        }
        for (int c = 0; c < row.Count(); ++c) (void)row[c].size();
    }
    const int cols = csv.ColCount();
    try { csv.GetFieldState(cols); } catch (const ECsvRangeError&) {}
    try { csv.GetText(0, rows); } catch (const ECsvRangeError&) {}
    for (int c = 0; c < cols && c < 6; ++c) {
        const TDatType type = csv.GetFieldState(c).DataType;
        csv.FieldName(c);
        for (int r = 0; r < rows && r < 4; ++r) {
            csv.GetText(c, r);
            try {
                switch (type) {
                case dtChar: break;
                case dtBool: csv.GetBool(c, r); break;
                case dtLongInt:
                case dtNumber: csv.GetInteger(c, r); break;
                case dtFloat: csv.GetFloat(c, r); break;
                default: csv.GetDateTime(c, r); break;
                }
            } catch (const ECsvConvertError&) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const TCSVFlags settings[] = {
        coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate, // the merge tool's
        coDelimi | coDelStr | coAutoLoad | co24Time | coYYYYDate,             // typed values
        coDelimi | coLTrim | coRTrim | coJustNum,                             // trimmed, numbers
    };
    for (TCSVFlags flags : settings) {
        // Typed values hold a value for every column of every row: keep those inputs small.
        if (!(flags & coStrData) && size > 512) continue;
        TCsvFile csv;
        csv.SetCSVFlags(flags);
        try {
            csv.OpenText("/nonexistent-fuzz-folder/input.csv", content);
            readEverything(csv);
        } catch (const ECsvRangeError&) {
        } catch (const ECsvConvertError&) {
        }
    }
    return 0;
}
