// A merge writes only numbers that stood in its sources: a number cell it cannot read stops it
// with the file, the line and the cell named, and no merged file is written; so does a line cut
// where the merge would have to make up a cell, and a whole line without its identifier or its
// kind. A file every cell of which reads merges into its expected file byte for byte.

#include "merge/UnitMerge.h"
#include "MergeAgain.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace nb::merge;

namespace {

const TCSVFlags kMergeTool = coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate;

// The cells of a line as they stand in the file (quotes kept), cut at the commas outside quotes.
std::vector<std::string> rawCells(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) cells.emplace_back();
        else cells.back().push_back(c);
    }
    return cells;
}

std::string joined(const std::vector<std::string>& cells) {
    std::string s;
    for (std::size_t i = 0; i < cells.size(); ++i) s += (i ? "," : "") + cells[i];
    return s;
}

// How a case changes the first line of its identifier and kind.
enum class Change {
    Cell,     // cell `cell` holds `value` instead
    CutLast,  // the line ends right after the comma before its last cell
    Payload,  // everything after the record number is `value`
    Repeat,   // everything after the record number is that of the first line of this
              // identifier and kind in source `cell`
};

struct Case {
    const char* what;
    TMergeKind kind;
    const char* golden; // the golden case whose sources are merged
    int source;         // the source changed, from 1
    const char* id;     // the line changed: the first of this identifier and kind
    const char* lineKind;
    Change change;
    int cell;
    const char* value;
    // The refusal after the file and line, or null where the file merges: then as it merges
    // with `sameAs` in place of `value` (null: with the line passed over, as a line of another
    // identifier is).
    const char* refusal;
    const char* sameAs = nullptr;
    // Where the file merges: the warning the merge gives, after the file and line of the
    // changed line (null: none is looked for). A refusal or warning may name the sources'
    // files, as {1} and {2}: such a warning is the whole message.
    const char* warning = nullptr;
};

const TMergeKind kClaims = TMergeKind::Seikyu, kRecords = TMergeKind::Jisseki, kLimits = TMergeKind::Jougen;
const char* const kClaimGolden = "seikyu_duplicates_summed";
const char* const kRecordGolden = "jisseki_from_201910";
const char* const kLimitGolden = "jougen_sorted_and_joined";
#define FULL_WIDTH_5000 "\x82\x54\x82\x4F\x82\x4F\x82\x4F" // ５０００ in Shift-JIS

const Case kCases[] = {
    // Claims: every kind of statement line, the cells written and those the statement leaves
    // out (a managed amount without a management result, a totals line's co-payment after
    // management), and the copies of a statement whose amounts are summed.
    {"claim cap, full-width digits", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 13, FULL_WIDTH_5000,
     "利用者負担上限月額「５０００」が数値ではありません。"},
    {"claim cap, leading blank", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 13, " 9300",
     "利用者負担上限月額「 9300」が数値ではありません。"},
    {"claim cap, letter O", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 13, "93OO",
     "利用者負担上限月額「93OO」が数値ではありません。"},
    {"claim cap, past 32 bits", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 13, "2147483648",
     "利用者負担上限月額「2147483648」が大きすぎて読めません。"},
    {"claim cap, below 32 bits", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 13, "-2147483649",
     "利用者負担上限月額「-2147483649」が大きすぎて読めません。"},
    {"claim cap, decimal", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 13, "12.5",
     "利用者負担上限月額「12.5」が数値ではありません。"},
    {"claim cap, exponent", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 13, "1e3",
     "利用者負担上限月額「1e3」が数値ではありません。"},
    {"claim managed amount without a result", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 18, "93OO",
     "上限額管理結果額「93OO」が数値ではありません。"},
    {"claim amount of a copy summed", kClaims, kClaimGolden, 2, "J121", "01", Change::Cell, 20, "2OO",
     "21 項目目「2OO」が数値ではありません。"},
    {"claim days", kClaims, kClaimGolden, 1, "J121", "02", Change::Cell, 9, "2024O401",
     "開始年月日「2024O401」が数値ではありません。"},
    {"claim detail", kClaims, kClaimGolden, 1, "J121", "03", Change::Cell, 11, "1OOO",
     "サービス単位数「1OOO」が数値ではありません。"},
    {"claim totals", kClaims, kClaimGolden, 1, "J121", "04", Change::Cell, 14, "112OO",
     "総費用額「112OO」が数値ではありません。"},
    {"claim totals of a copy summed", kClaims, kClaimGolden, 2, "J121", "04", Change::Cell, 23, FULL_WIDTH_5000,
     "請求額「５０００」が数値ではありません。"},
    {"claim totals, co-payment after management left out", kClaims, kClaimGolden, 1, "J121", "04", Change::Cell, 21,
     "1e3", "上限額管理後利用者負担額「1e3」が数値ではありません。"},
    {"claim contract", kClaims, kClaimGolden, 1, "J121", "05", Change::Cell, 10, "2024O401",
     "契約開始年月日「2024O401」が数値ではありません。"},
    {"claim grant amount", kClaims, "seikyu_grant_claims", 1, "J121", "06", Change::Cell, 10, "15OOO",
     "特別給付額「15OOO」が数値ではありません。"},
    // The claim writers leave zeros empty: an empty cell is 0, a line cut after its last comma
    // merges; a sign stays read as it was.
    {"claim cap empty", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 13, "", nullptr, "0"},
    {"claim totals cut after its last comma", kClaims, kClaimGolden, 1, "J121", "04", Change::CutLast, 0, "", nullptr,
     "0"},
    {"claim cap with a plus", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 13, "+9300", nullptr, "9300"},
    {"claim amount with a minus", kClaims, kClaimGolden, 1, "J121", "04", Change::Cell, 14, "-5000", nullptr, "-5000"},
    // Whole lines without their identifier or kind.
    {"claim line without identifier", kClaims, kClaimGolden, 1, "J121", "03", Change::Cell, 2, "\"\"",
     "交換情報識別番号が空です。"},
    {"claim line with a blank kind", kClaims, kClaimGolden, 1, "J121", "03", Change::Cell, 3, "\"  \"",
     "種別が空です。"},

    // A statement's other lines hold its month, municipality, office and recipient (as the
    // keys cut them): a line of another stops the merge, naming the statement's basic line.
    {"claim days line of another month", kClaims, kClaimGolden, 1, "J121", "02", Change::Cell, 4, "202405",
     "サービス提供年月「202405」が、この行の明細書の基本情報の行（4 行目）のサービス提供年月「202404」と違います。"},
    {"claim detail line, month with a letter O", kClaims, kClaimGolden, 1, "J121", "03", Change::Cell, 4, "2O2404",
     "サービス提供年月「2O2404」が、この行の明細書の基本情報の行（4 行目）のサービス提供年月「202404」と違います。"},
    {"claim totals line, month in full-width digits", kClaims, kClaimGolden, 1, "J121", "04", Change::Cell, 4,
     "\x82\x51\x82\x4F\x82\x51\x82\x53\x82\x4F\x82\x53", "サービス提供年月「２０２４０４」が 6 バイトを超えています。"},
    {"claim totals line of another municipality", kClaims, kClaimGolden, 1, "J121", "04", Change::Cell, 5, "131024",
     "市町村番号「131024」が、この行の明細書の基本情報の行（4 行目）の市町村番号「131016」と違います。"},
    {"claim contract line of another office", kClaims, kClaimGolden, 1, "J121", "05", Change::Cell, 6, "1312345679",
     "事業所番号「1312345679」が、この行の明細書の基本情報の行（4 行目）の事業所番号「1312345678」と違います。"},
    {"claim days line of another recipient", kClaims, kClaimGolden, 1, "J121", "02", Change::Cell, 7,
     "\"0000000002\"", "受給者証番号「0000000002」が、この行の明細書の基本情報の行（4 行目）の受給者証番号「0000000001」と違います。"},
    {"claim grant line of another recipient", kClaims, "seikyu_grant_claims", 1, "J121", "06", Change::Cell, 7,
     "\"0000000099\"", "受給者証番号「0000000099」が、この行の明細書の基本情報の行（2 行目）の受給者証番号「0000000011」と違います。"},
    {"claim days line, month longer than its field", kClaims, kClaimGolden, 1, "J121", "02", Change::Cell, 4,
     "2024041", "サービス提供年月「2024041」が 6 バイトを超えています。"},
    // A statement line of a kind no statement has is left out (and told), even in a municipality
    // of no statement.
    {"claim line of kind 07 in a municipality of no statement", kClaims, kClaimGolden, 1, "J121", "03",
     Change::Payload, 0, "\"J121\",07,202404,999999,1312345678,\"0000000001\"", nullptr},

    // Service provision records: their sources hold every number, each as digits.
    {"record start time with a letter O", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 15, "O900",
     "開始時間「O900」が数値ではありません。"},
    {"record day in full-width digits", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 10, "\x82\x50",
     "日付「１」が数値ではありません。"},
    {"record workers, a letter", kRecords, kRecordGolden, 2, "J611", "02", Change::Cell, 20, "x",
     "派遣人数「x」が数値ではありません。"},
    {"record basic cell, decimal", kRecords, kRecordGolden, 1, "J611", "01", Change::Cell, 9, "1.5",
     "10 項目目「1.5」が数値ではありません。"},
    {"record basic cell past 32 bits", kRecords, kRecordGolden, 1, "J611", "01", Change::Cell, 12, "99999999999",
     "13 項目目「99999999999」が大きすぎて読めません。"},
    // A detail line of another month, municipality or office has no record of its key.
    {"record detail line of another month", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 4, "201911",
     "この明細の行に対応する基本情報の行（同じサービス提供年月・市町村番号・事業所番号・受給者証番号・コード）がその前にありません。"},
    {"record detail line of another municipality", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 5, "132012",
     "この明細の行に対応する基本情報の行（同じサービス提供年月・市町村番号・事業所番号・受給者証番号・コード）がその前にありません。"},
    {"record detail line of another office", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 6, "1312345679",
     "この明細の行に対応する基本情報の行（同じサービス提供年月・市町村番号・事業所番号・受給者証番号・コード）がその前にありません。"},
    {"record start time empty", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 15, "",
     "開始時間が空です。"},
    {"record basic cell empty", kRecords, kRecordGolden, 1, "J611", "01", Change::Cell, 9, "", "10 項目目が空です。"},
    {"record line cut after its last comma", kRecords, kRecordGolden, 1, "J611", "02", Change::CutLast, 0, "",
     "115 項目目が空です。"},
    {"record line without identifier", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 2, "",
     "交換情報識別番号が空です。"},
    {"record line without kind", kRecords, kRecordGolden, 1, "J611", "01", Change::Cell, 3, "", "種別が空です。"},

    // Upper-limit results: their sources hold every number.
    {"result total cost, full-width digits", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 13,
     FULL_WIDTH_5000, "総費用額「５０００」が数値ではありません。"},
    {"result total cost, leading blank", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 13, " 50000",
     "総費用額「 50000」が数値ではありません。"},
    {"result total cost, letter O", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 13, "5OOOO",
     "総費用額「5OOOO」が数値ではありません。"},
    {"result total cost, past 32 bits", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 13, "99999999999",
     "総費用額「99999999999」が大きすぎて読めません。"},
    {"result total cost, decimal", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 13, "12.5",
     "総費用額「12.5」が数値ではありません。"},
    {"result total cost, exponent", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 13, "1e3",
     "総費用額「1e3」が数値ではありません。"},
    {"result total cost empty", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 13, "", "総費用額が空です。"},
    {"result creation kind empty", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 5, "", "作成区分が空です。"},
    {"result office line", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 11, "3OOO",
     "利用者負担額「3OOO」が数値ではありません。"},
    {"result basic cut after the comma before its last cell", kLimits, kLimitGolden, 1, "J411", "01",
     Change::CutLast, 0, "", "管理結果後利用者負担額が空です。"},
    {"result office line cut after the comma before its last cell", kLimits, kLimitGolden, 1, "J411", "02",
     Change::CutLast, 0, "", "管理結果後利用者負担額が空です。"},
    // An office line holds the municipality and management office of the result it joins.
    {"result office line of another municipality", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 5, "131016",
     "市町村番号「131016」が、この行の上限管理結果の基本情報の行（2 行目）の市町村番号「132012」と違います。"},
    {"result office line of another management office", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 6,
     "1310000002", "上限額管理事業所番号「1310000002」が、この行の上限管理結果の基本情報の行（2 行目）の上限額管理事業所番号「1310000001」と違います。"},
    {"result with a plus", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 13, "+50000", nullptr, "50000"},
    {"result with a minus", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 10, "-30000", nullptr, "-30000"},
    // A line of another kind is passed over only where it holds the cells the results are keyed
    // on; a shorter one is a cut line.
    {"result line of an unknown kind", kLimits, kLimitGolden, 1, "J411", "02", Change::Payload, 0, "\"J411\",07",
     "項目数が正しくありません（4 項目、この種類の行は 8 項目）。"},
    {"result line cut inside its kind", kLimits, kLimitGolden, 1, "J411", "02", Change::Payload, 0, "\"J411\",0",
     "項目数が正しくありません（4 項目、この種類の行は 8 項目）。"},
    {"result line of another kind, seven cells", kLimits, kLimitGolden, 1, "J411", "02", Change::Payload, 0,
     "\"J411\",99,202404,132012,1310000001", "項目数が正しくありません（7 項目、この種類の行は 8 項目）。"},
    {"result line of another kind, eight cells", kLimits, kLimitGolden, 1, "J411", "02", Change::Payload, 0,
     "\"J411\",99,202404,132012,1310000001,\"0000000051\"", nullptr},
    {"result line without identifier", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 2, "",
     "交換情報識別番号が空です。"},
    {"result line with a blank kind", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 3, " ", "種別が空です。"},

    // A line of the file's identifier whose kind the merge does not know is left out, and told.
    {"record line of kind 03", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 3, "03", nullptr, nullptr,
     "種別「03」は実績記録票の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},
    {"record line of kind 7", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 3, "7", nullptr, nullptr,
     "種別「7」は実績記録票の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},
    {"record line of kind 07 and a blank", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 3, "07 ", nullptr,
     nullptr, "種別「07 」は実績記録票の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},
    {"record basic line of kind 1", kRecords, kRecordGolden, 2, "J611", "02", Change::Cell, 3, "1", nullptr, nullptr,
     "種別「1」は実績記録票の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},
    {"result office line of kind 07", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 3, "07", nullptr, nullptr,
     "種別「07」は上限額管理結果票の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},
    {"result office line of kind 3", kLimits, kLimitGolden, 2, "J411", "02", Change::Cell, 3, "3", nullptr, nullptr,
     "種別「3」は上限額管理結果票の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},
    // A claim line of the file's claim identifier is made anew from the statements; one of a
    // kind no claim has is left out all the same, and told.
    {"claim line of kind 07", kClaims, kClaimGolden, 1, "J111", "02", Change::Cell, 3, "07", nullptr, nullptr,
     "種別「07」は請求書の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},
    {"claim line of kind 3", kClaims, kClaimGolden, 2, "J111", "01", Change::Cell, 3, "3", nullptr, nullptr,
     "種別「3」は請求書の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},

    // A cell the merges key on or compare, or an identifier cell, longer than its field stops
    // the merge rather than being cut (and then joining another key).
    {"claim basic line, recipient of eleven bytes", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 7,
     "\"00000000019\"", "受給者証番号「00000000019」が 10 バイトを超えています。"},
    {"claim days line, office of eleven bytes", kClaims, kClaimGolden, 1, "J121", "02", Change::Cell, 6,
     "13123456789", "事業所番号「13123456789」が 10 バイトを超えています。"},
    {"claim days line, municipality of seven bytes", kClaims, kClaimGolden, 1, "J121", "02", Change::Cell, 5,
     "1310169", "市町村番号「1310169」が 6 バイトを超えています。"},
    {"claim basic line, month of seven bytes", kClaims, kClaimGolden, 2, "J121", "01", Change::Cell, 4, "2024041",
     "サービス提供年月「2024041」が 6 バイトを超えています。"},
    {"claim detail line, service code of seven bytes", kClaims, kClaimGolden, 1, "J121", "03", Change::Cell, 8,
     "1111119", "サービスコード「1111119」が 6 バイトを超えています。"},
    {"claim basic line, management office of eleven bytes", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 16,
     "13100000991", "上限額管理事業所番号「13100000991」が 10 バイトを超えています。"},
    {"claim basic line, subsidising municipality of seven bytes", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell,
     8, "1310011", "助成自治体番号「1310011」が 6 バイトを超えています。"},
    {"claim basic line, region class of three bytes", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 11, "031",
     "地域区分「031」が 2 バイトを超えています。"},
    {"claim basic line, support level class of three bytes", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 15,
     "\"213\"", "障害支援区分「213」が 2 バイトを超えています。"},
    {"claim grant line, recipient of eleven bytes", kClaims, "seikyu_grant_claims", 1, "J121", "06", Change::Cell, 7,
     "\"00000000119\"", "受給者証番号「00000000119」が 10 バイトを超えています。"},
    {"record detail line, recipient of eleven bytes", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 7,
     "\"00000000419\"", "受給者証番号「00000000419」が 10 バイトを超えています。"},
    {"record detail line, code of five bytes", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 8, "11119",
     "コード「11119」が 4 バイトを超えています。"},
    {"record basic line, month of eight bytes", kRecords, kRecordGolden, 1, "J611", "01", Change::Cell, 4, "20113011",
     "サービス提供年月「20113011」が 6 バイトを超えています。"},
    {"record basic line, month of seven bytes", kRecords, kRecordGolden, 2, "J611", "01", Change::Cell, 4, "2019101",
     "サービス提供年月「2019101」が 6 バイトを超えています。"},
    {"record basic line, month of eight bytes that reads", kRecords, kRecordGolden, 1, "J611", "01", Change::Cell, 4,
     "20191011", "サービス提供年月「20191011」が 6 バイトを超えています。"},
    {"record basic line, office of eleven bytes", kRecords, kRecordGolden, 1, "J611", "01", Change::Cell, 6,
     "13123456789", "事業所番号「13123456789」が 10 バイトを超えています。"},
    {"result basic line, recipient of eleven bytes", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 8,
     "\"00000000519\"", "受給者証番号「00000000519」が 10 バイトを超えています。"},
    {"result basic line, municipality of seven bytes", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 6,
     "1320129", "市町村番号「1320129」が 6 バイトを超えています。"},
    {"result office line, recipient of eleven bytes", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 7,
     "\"00000000519\"", "受給者証番号「00000000519」が 10 バイトを超えています。"},
    {"result office line, office of eleven bytes", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 9,
     "13100000771", "事業所番号「13100000771」が 10 バイトを超えています。"},
    {"result office line, management office of eleven bytes", kLimits, kLimitGolden, 2, "J411", "02", Change::Cell, 6,
     "13100000011", "上限額管理事業所番号「13100000011」が 10 バイトを超えています。"},

    // A cell written without quotes that holds a comma or a double quote would split its line:
    // the merge stops at it. In a quoted text cell it is written as read.
    {"claim days line, month holding a comma", kClaims, kClaimGolden, 1, "J121", "02", Change::Cell, 4, "\"2024,4\"",
     "サービス提供年月「2024,4」にコンマ、二重引用符または改行があります。この項目は引用符で囲まずに書くため、結合したファイルに書けません。"},
    {"claim basic line, management office holding a comma", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 16,
     "\"13,1\"", "上限額管理事業所番号「13,1」にコンマ、二重引用符または改行があります。この項目は引用符で囲まずに書くため、結合したファイルに書けません。"},
    {"claim basic line, ten-character field holding a comma", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 19,
     "\"1,2\"", "20 項目目「1,2」にコンマ、二重引用符または改行があります。この項目は引用符で囲まずに書くため、結合したファイルに書けません。"},
    {"claim contract line, free field holding a comma", kClaims, kClaimGolden, 1, "J121", "05", Change::Cell, 9,
     "\"20,h\"", "10 項目目「20,h」にコンマ、二重引用符または改行があります。この項目は引用符で囲まずに書くため、結合したファイルに書けません。"},
    {"record basic line, code holding a comma", kRecords, kRecordGolden, 1, "J611", "01", Change::Cell, 8, "\"1,11\"",
     "コード「1,11」にコンマ、二重引用符または改行があります。この項目は引用符で囲まずに書くため、結合したファイルに書けません。"},
    {"result office line, office holding a comma", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 9,
     "\"131,000001\"", "事業所番号「131,000001」にコンマ、二重引用符または改行があります。この項目は引用符で囲まずに書くため、結合したファイルに書けません。"},
    {"result basic line, management office holding a comma", kLimits, kLimitGolden, 1, "J411", "01", Change::Cell, 7,
     "\"1310,00001\"", "上限額管理事業所番号「1310,00001」にコンマ、二重引用符または改行があります。この項目は引用符で囲まずに書くため、結合したファイルに書けません。"},
    {"claim recipient's name holding a comma", kClaims, kClaimGolden, 1, "J121", "01", Change::Cell, 9,
     "\"\xD4\xCF,\xC0\xDE\"", nullptr, "\"\xD4\xCF,\xC0\xDE\""},
    {"record remark holding a comma", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 36, "\"a,b\"", nullptr,
     "\"a,b\""},
    // A repeated record joins its own copy of an earlier file; a basic line that joins a
    // record unlike it is told, its lines under that record.
    {"record basic line joining a record unlike it", kRecords, kRecordGolden, 1, "J611", "01", Change::Cell, 9, "0034",
     nullptr, "0034",
     "ファイル「{2}」の 5 行目の実績記録票の基本情報が、同じ記録票（ファイル「{1}」の 2 行目）と違います。"
     "この行の明細は、その記録票に結合しました。"},
    // A line read again as it is from another file would be claimed twice: a visit line of a
    // record, an office line of a result. Copies of a statement with detail lines of one
    // service code are summed, and told.
    {"record visit line repeating one of another file", kRecords, kRecordGolden, 2, "J611", "02", Change::Repeat, 1, "",
     "受給者証番号「0000000041」の実績記録票の明細は、ファイル「{1}」の同じ記録票の明細と内容がまったく同じです。"
     "同じ請求を二重に合算することになるため、合算できません。"},
    {"result office line repeating one of another file", kLimits, kLimitGolden, 2, "J411", "02", Change::Repeat, 1, "",
     "受給者証番号「0000000051」の上限額管理結果票の事業所の行は、ファイル「{1}」の同じ結果票の事業所の行と内容がまったく同じです。"
     "同じ請求を二重に合算することになるため、合算できません。"},
    {"claim detail line of a copy with a service code of the other copy", kClaims, kClaimGolden, 2, "J121", "03",
     Change::Cell, 8, "111111", nullptr, "111111",
     "受給者証番号「0000000001」のサービスコード「111111」の明細が、ファイル「{1}」とファイル「{2}」の両方にあります。"
     "同じサービスを二重に請求していないか確かめてください。"},
    // A kind in full-width digits is a kind the merge does not know; a key or identifier cell
    // of exactly its width in double-byte characters is held and written as read.
    {"record detail line of a full-width kind", kRecords, kRecordGolden, 1, "J611", "02", Change::Cell, 3,
     "\x82\x4F\x82\x52", nullptr, nullptr,
     "種別「０３」は実績記録票の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},
    {"result office line of a full-width kind", kLimits, kLimitGolden, 1, "J411", "02", Change::Cell, 3,
     "\x82\x4F\x82\x52", nullptr, nullptr,
     "種別「０３」は上限額管理結果票の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"},
    {"result office line, office of ten bytes in double-byte characters", kLimits, kLimitGolden, 1, "J411", "02",
     Change::Cell, 9, "\x82\x50\x82\x50\x82\x50\x82\x50\x82\x50", nullptr,
     "\x82\x50\x82\x50\x82\x50\x82\x50\x82\x50"},
    {"claim detail line, service code of six bytes in double-byte characters", kClaims, kClaimGolden, 1, "J121", "03",
     Change::Cell, 8, "\x82\x50\x82\x50\x82\x50", nullptr, "\x82\x50\x82\x50\x82\x50"},
};

// `text` with {1} and {2} in it the files of sources 1 and 2 in `folder`.
std::string withSources(std::string text, const fs::path& folder) {
    for (const char* n : {"1", "2"}) {
        const std::string mark = std::string("{") + n + "}";
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), (folder / (std::string("case-") + n + ".csv")).string());
    }
    return text;
}

class MergeNumbers : public ::testing::Test, protected ScratchFolderTest {
protected:
    void SetUp() override { makeScratchFolder(); }
    void TearDown() override { removeScratchFolder(); }

    // The sources of a golden case, and of their lines the first of an identifier and kind.
    struct Found {
        std::vector<std::string> sources;
        std::size_t begin = 0, end = 0; // the line's bytes in its source, without its line end
        int line = 0;                   // from 1
    };
    static Found find(const char* golden, int source, const char* id, const char* kind) {
        Found f;
        const fs::path dir = fs::path(NB_MERGE_GOLDEN_DIR) / golden;
        for (int i = 1; fs::exists(dir / (std::to_string(i) + ".csv")); ++i)
            f.sources.push_back(readFile(dir / (std::to_string(i) + ".csv")));
        const std::string& text = f.sources.at(static_cast<std::size_t>(source - 1));
        const std::string head = std::string("\"") + id + "\"," + kind + ",";
        for (std::size_t at = 0; at < text.size(); ++f.line) {
            const std::size_t end = text.find("\r\n", at);
            const std::string line = text.substr(at, end - at);
            const std::size_t payload = line.find(',', 2);
            if (line.rfind("2,", 0) == 0 && line.compare(payload + 1, head.size(), head) == 0) {
                f.begin = at;
                f.end = end;
                ++f.line;
                return f;
            }
            at = end + 2;
        }
        ADD_FAILURE() << "no " << id << " " << kind << " line in " << golden;
        f.line = 0;
        return f;
    }

    // The changed line. `asRow`: its record number holds quotes to remove, so that the line is
    // split into its row before it is read.
    static std::string changed(const std::string& line, Change change, int cell, const std::string& value, bool asRow) {
        std::vector<std::string> cells = rawCells(line);
        switch (change) {
        case Change::Cell: cells.at(static_cast<std::size_t>(cell)) = value; break;
        case Change::CutLast: cells.back().clear(); break;
        case Change::Payload:
        case Change::Repeat:
            cells.resize(2);
            cells.push_back(value);
            break;
        }
        if (asRow) cells[1] = "\"" + cells[1] + "\"\"\"";
        return joined(cells);
    }

    // Merges the sources into `out` as the tool does: the merge, then the write. The refusal,
    // or "" when it merged.
    std::string merge(TMergeKind kind, const std::vector<std::string>& sources, const std::string& tag,
                      const fs::path& out, int rowsPerPart) {
        TMergeSources src;
        for (std::size_t i = 0; i < sources.size(); ++i)
            src.files.push_back(write(tag + "-" + std::to_string(i + 1) + ".csv", sources[i]));
        if (sources.front().find("\"L11\"") != std::string::npos) {
            src.claimId = "L111";
            src.statementId = "L121";
        }
        src.rowsPerPart = rowsPerPart;
        warnings_.clear();
        src.warning = [this](const std::string& m) { warnings_.push_back(m); };
        TCsvFile csv;
        csv.SetCSVFlags(kMergeTool);
        try {
            WriteMergedFile(out.string(), RunMerge(kind, src, csv));
        } catch (const EMergeError& e) {
            return e.what();
        }
        return "";
    }
    std::vector<std::string> warnings_; // of the last merge
};

TEST_F(MergeNumbers, UnreadableCellsAndCutLinesStopTheMerge) {
    for (const Case& c : kCases) {
        for (const bool asRow : {false, true}) {
            for (const int rowsPerPart : {0, 1}) {
                SCOPED_TRACE(std::string(c.what) + (asRow ? ", split into its row" : "") +
                             (rowsPerPart ? ", a row a part" : ""));
                const Found f = find(c.golden, c.source, c.id, c.lineKind);
                if (f.line == 0) continue;
                auto with = [&](const std::string& line) {
                    std::vector<std::string> sources = f.sources;
                    std::string& s = sources[static_cast<std::size_t>(c.source - 1)];
                    s = s.substr(0, f.begin) + line + s.substr(f.end);
                    return sources;
                };
                const std::string line = f.sources[static_cast<std::size_t>(c.source - 1)].substr(f.begin, f.end - f.begin);
                const fs::path out = dir_ / "merged.CSV";
                std::string value = c.value;
                if (c.change == Change::Repeat) {
                    const Found from = find(c.golden, c.cell, c.id, c.lineKind);
                    const std::string repeated = from.sources[static_cast<std::size_t>(c.cell - 1)].substr(from.begin, from.end - from.begin);
                    value = repeated.substr(repeated.find(',', repeated.find(',') + 1) + 1);
                }
                const std::string refusal = merge(c.kind, with(changed(line, c.change, c.cell, value, asRow)), "case",
                                                  out, rowsPerPart);
                if (c.refusal) {
                    const std::string path = (dir_ / ("case-" + std::to_string(c.source) + ".csv")).string();
                    EXPECT_EQ(refusal, "ファイル「" + path + "」の " + std::to_string(f.line) + " 行目: " +
                                           withSources(c.refusal, dir_));
                    EXPECT_FALSE(fs::exists(out)) << "a merged file was written";
                    continue;
                }
                ASSERT_EQ(refusal, "");
                if (c.warning) {
                    const std::string path = (dir_ / ("case-" + std::to_string(c.source) + ".csv")).string();
                    const std::string warning = withSources(c.warning, dir_);
                    const std::string told = warning != c.warning ? warning
                                                                  : "ファイル「" + path + "」の " + std::to_string(f.line) +
                                                                        " 行目: " + c.warning;
                    EXPECT_NE(std::find(warnings_.begin(), warnings_.end(), told), warnings_.end())
                        << "not told: " << told;
                }
                const std::string merged = readFile(out);
                fs::remove(out);
                // The file the merge wrote is one it takes back and merges again as itself.
                EXPECT_TRUE(MergedAgain(c.kind, merged, dir_ / "again.csv") == merged) << "merged again differently";
                // As the file merges with the cell as it is read, or without the line.
                const std::string other =
                    c.sameAs ? changed(line, Change::Cell, c.change == Change::CutLast
                                                               ? static_cast<int>(rawCells(line).size()) - 1
                                                               : c.cell,
                                       c.sameAs, asRow)
                             : changed(line, Change::Payload, 0, std::string("\"J999\",") + c.lineKind, asRow);
                ASSERT_EQ(merge(c.kind, with(other), "same", out, rowsPerPart), "");
                EXPECT_TRUE(readFile(out) == merged) << "merged differently";
                fs::remove(out);
            }
        }
    }
}

// The control record is written back from the first source's cells, all but two without
// quotes: a cell that would break it stops the merge at the first source's first line.
TEST_F(MergeNumbers, AControlCellThatWouldBreakItsLineStopsTheMerge) {
    const struct {
        TMergeKind kind;
        const char* golden;
        int cell;
        const char* value;
    } cases[] = {{kClaims, kClaimGolden, 6, "\"1312,45678\""},
                 {kRecords, kRecordGolden, 9, "\"2019,11\""},
                 {kLimits, kLimitGolden, 5, "\"0,1\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        Found f = find(c.golden, 1, c.kind == kClaims ? "J111" : c.kind == kRecords ? "J611" : "J411", "01");
        std::string& first = f.sources.front();
        const std::size_t end = first.find("\r\n");
        std::vector<std::string> cells = rawCells(first.substr(0, end));
        cells.at(static_cast<std::size_t>(c.cell)) = c.value;
        first = joined(cells) + first.substr(end);
        const fs::path out = dir_ / "merged.CSV";
        const std::string shown = std::string(c.value).substr(1, std::string(c.value).size() - 2);
        const std::string path = (dir_ / "control-1.csv").string();
        EXPECT_EQ(merge(c.kind, f.sources, "control", out, 0),
                  "ファイル「" + path + "」の 1 行目: コントロールレコードの " + std::to_string(c.cell + 1) + " 項目目「" + shown +
                      "」にコンマ、二重引用符または改行があります。この項目は引用符で囲まずに書くため、結合したファイルに書けません。");
        EXPECT_FALSE(fs::exists(out));
    }
}

// The grant claims of a merged file follow the order their grant lines are written in, which
// is the order a merge of that file makes them in: claim sources whose grant lines come in
// another month order (the earlier month's file listed first) give a file that merges again
// as itself, in any part size.
TEST_F(MergeNumbers, GrantClaimsOfSourcesReadInAnotherOrderMergeAgainAsThemselves) {
    const Found f = find("seikyu_grant_claims", 1, "J121", "06");
    ASSERT_EQ(f.sources.size(), 2u);
    const std::vector<std::string> reversed = {f.sources[1], f.sources[0]};
    const fs::path out = dir_ / "merged.CSV";
    for (const int rowsPerPart : {0, 1}) {
        SCOPED_TRACE(rowsPerPart ? "a row a part" : "one part");
        ASSERT_EQ(merge(kClaims, reversed, "grants", out, rowsPerPart), "");
        const std::string merged = readFile(out);
        fs::remove(out);
        EXPECT_TRUE(MergedAgain(kClaims, merged, dir_ / "again.csv") == merged) << merged;
    }
}

// A file whose every number reads merges byte for byte into its expected file: the older claim
// data form's file, which leaves its zeros empty, alone as a claim source.
TEST_F(MergeNumbers, OlderClaimFormWithEmptyZerosMergesAsBefore) {
    const std::string source = readFile(fs::path(NB_CLAIMS_GOLDEN_DIR) / "older_form_200710_framed" / "expected.CSV");
    ASSERT_FALSE(source.empty());
    const fs::path out = dir_ / "merged.CSV";
    ASSERT_EQ(merge(kClaims, {source}, "older", out, 0), "");
    EXPECT_TRUE(readFile(out) == readFile(fs::path(NB_MERGE_EXPECTED_DIR) / "older_form_200710_framed.CSV"));
}

} // namespace
