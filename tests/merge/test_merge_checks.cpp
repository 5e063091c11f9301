// The checks a file passes before it is listed, as a table: the files listed before it, the
// file being added, and the outcome.

#include "merge/UnitMerge.h"

#include <gtest/gtest.h>

#include "ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace nb::merge;

namespace {

// Handed to the check as the name of the wanted kind, and expected again inside the refusal text,
// so the table and the call have to use the same constant.
const char* const kSeikyuName = "介護給付費等請求書・明細情報";
const char* const kJissekiName = "サービス実績記録票情報";

// A framed file: control record, the data lines, end record, all CR LF. Texts are given in
// UTF-8 except where a case needs raw bytes; only ASCII and the bytes written by hand are used.
std::string framed(const std::string& prefix, const std::vector<std::string>& data,
                   const std::string& office = "1312345678", const std::string& month = "202405") {
    std::string s = "1,1,0," + std::to_string(data.size()) + ",\"" + prefix + "\",0," + office + ",0,\"1\"," + month + ",\r\n";
    // The control record is number 1, so data lines start at 2 and the end record's number equals
    // the count of lines. Two data lines give 2, 3 and an end record "3,4".
    int n = 2;
    for (const auto& d : data) s += "2," + std::to_string(n++) + "," + d + "\r\n";
    s += "3," + std::to_string(n) + "\r\n";
    return s;
}

const std::string kStmt = "\"J121\",03,202404,131016,1312345678,\"0000000001\",111111,200,5,1000,\"\"";
const std::string kJ611 = "\"J611\",01,201910,131016,1312345678,\"0000000001\",1111,0";

// claimId stands last with a default so that refused rows can leave it out. An accepted service
// record file leaves it empty as well, since only claim files yield an identifier.
struct CheckCase {
    const char* name;
    TMergeKind kind;
    std::vector<std::string> listed; // contents of the files listed before
    std::string added;               // content of the file being added ("<missing>": no file)
    bool accepted;
    std::string message;             // part of the refusal message
    std::string claimId = {};
};

// The first listed file settles the form: J11 and L11 are each accepted alone, but neither after
// the other. Months compare as numbers, so "0202405" equals 202405 while "20240x" is refused. With
// a line missing, both the end record's number and the control record's count are off, and the end
// record is the one reported; the count is reported only when the end record agrees.
std::vector<CheckCase> cases() {
    // The truncated case cuts this kind of text at the start of its second data line, leaving two
    // whole lines. Cutting at 60 bytes ends 18 bytes into the first data line, since the control
    // record takes 42 with its line end. Byte positions in messages count from 1 within the line:
    // 71 bytes come before the lone lead byte, so it is reported as byte 72.
    const std::string j11 = framed("J11", {kStmt});
    return {
        {"FirstClaimFileIsAccepted", TMergeKind::Seikyu, {}, j11, true, "", "J111"},
        {"SupportKind2FileSetsLIdentifiers", TMergeKind::Seikyu, {}, framed("L11", {}), true, "", "L111"},
        {"SameOfficeAndMonthIsAccepted", TMergeKind::Seikyu, {j11}, framed("J11", {}), true, "", "J111"},
        {"OfficeDiffers", TMergeKind::Seikyu, {j11}, framed("J11", {kStmt}, "1399999999"), false,
         "選択されたファイルの事業所番号が違いします。"},
        {"ClaimMonthDiffers", TMergeKind::Seikyu, {j11}, framed("J11", {kStmt}, "1312345678", "202406"), false,
         "選択されたファイルの請求年月が違いします。"},
        {"ClaimMonthWithLeadingZeroIsTheSameMonth", TMergeKind::Seikyu, {j11},
         framed("J11", {kStmt}, "1312345678", "0202405"), true, "", "J111"},
        {"ClaimFileRefusedAsServiceRecords", TMergeKind::Jisseki, {}, j11, false,
         std::string("選択されたファイルは ") + kJissekiName + " ではないため登録できません。"},
        {"EmptyIdentifierRefused", TMergeKind::Jisseki, {},
         "1,1,0,0,,0,1312345678,0,\"1\",202405,\r\n3,2\r\n", false,
         std::string("選択されたファイルは ") + kJissekiName + " ではないため登録できません。"},
        {"L11AfterJ11Refused", TMergeKind::Seikyu, {j11}, framed("L11", {}), false,
         std::string("選択されたファイルは ") + kSeikyuName + " ではないため登録できません。"},
        {"J11AfterL11Refused", TMergeKind::Seikyu, {framed("L11", {})}, j11, false,
         std::string("選択されたファイルは ") + kSeikyuName + " ではないため登録できません。"},
        {"ServiceRecordFileAccepted", TMergeKind::Jisseki, {}, framed("J61", {kJ611}), true, ""},
        {"PlainCsvIsNotATransmissionFile", TMergeKind::Seikyu, {}, "name,age\r\nTaro,20\r\n", false,
         "ではないため登録できません。"},
        {"EmptyFile", TMergeKind::Seikyu, {}, "", false, "ではないため登録できません。"},
        {"MissingFile", TMergeKind::Seikyu, {}, "<missing>", false, "を開けません。"},
        {"TruncatedWithoutEndRecord", TMergeKind::Seikyu, {},
         framed("J11", {kStmt, kStmt}).substr(0, framed("J11", {kStmt, kStmt}).rfind("2,3,")), false,
         "の 2 行目: エンドレコードがありません。ファイルが途中で切れています。"},
        {"CutInsideALine", TMergeKind::Seikyu, {}, framed("J11", {kStmt}).substr(0, 60), false,
         "の 2 行目: エンドレコードがありません。"},
        {"LineMissingInTheMiddle", TMergeKind::Seikyu, {},
         "1,1,0,2,\"J11\",0,1312345678,0,\"1\",202405,\r\n2,2," + kStmt + "\r\n3,4\r\n", false,
         "の 3 行目: エンドレコードのレコード番号「4」が行数 3 と合いません。"},
        {"ControlCountDiffers", TMergeKind::Seikyu, {},
         "1,1,0,5,\"J11\",0,1312345678,0,\"1\",202405,\r\n2,2," + kStmt + "\r\n3,3\r\n", false,
         "の 1 行目: コントロールレコードのデータ件数 5 がデータレコードの数 1 と合いません。"},
        {"UnknownRecordType", TMergeKind::Seikyu, {},
         "1,1,0,1,\"J11\",0,1312345678,0,\"1\",202405,\r\n9,2,x\r\n3,3\r\n", false,
         "の 2 行目: データレコードではない行があります。"},
        {"LoneLeadByteBeforeComma", TMergeKind::Seikyu, {},
         framed("J11", {"\"J121\",03,202404,131016,1312345678,\"0000000001\",111111,200,5,1000,\"\x82\""}), false,
         "の 2 行目: 文字コード（シフトJIS）が正しくありません（72 バイト目）。"},
        {"InvalidSingleByte", TMergeKind::Seikyu, {},
         framed("J11", {"\"J121\",03,202404,131016,1312345678,\"0000000001\",111111,200,5,1000,\"\xFF\""}), false,
         "文字コード（シフトJIS）が正しくありません"},
        {"DoubleByteKanjiIsFine", TMergeKind::Seikyu, {},
         framed("J11", {"\"J121\",03,202404,131016,1312345678,\"0000000001\",111111,200,5,1000,\"\x93\xFA\x96\x7B\""}),
         true, "", "J111"},
        {"ClaimMonthNotANumber", TMergeKind::Seikyu, {}, framed("J11", {}, "1312345678", "20240x"), false,
         "の 1 行目: 請求年月「20240x」が数値ではありません。"},
    };
}

class MergeSourceCheck : public ::testing::TestWithParam<CheckCase>, protected ScratchFolderTest {
protected:
    // If the folder can't be made, the fatal failure raised here makes googletest skip the test
    // body.
    void SetUp() override { makeScratchFolder(); }
    void TearDown() override { removeScratchFolder(); }
};

TEST_P(MergeSourceCheck, Outcome) {
    const CheckCase& c = GetParam();
    std::vector<std::string> listed;
    // Each listed file gets its own numbered name and the order of the table is kept, because the
    // added file is judged against those before it.
    for (std::size_t i = 0; i < c.listed.size(); ++i) listed.push_back(write("listed" + std::to_string(i) + ".csv", c.listed[i]));
    // The marker yields a path in the scratch folder where nothing is written, unlike an empty
    // content, which makes a real file of no bytes.
    std::string added = c.added == "<missing>" ? (dir_ / "missing.csv").string() : write("added.csv", c.added);
    TCsvFile csv;
    csv.SetCSVFlags(coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate);
    const char* kindName = c.kind == TMergeKind::Seikyu ? kSeikyuName : kJissekiName;
    TSourceCheckResult r = CheckSourceFile(c.kind, kindName, listed, added, csv);
    EXPECT_EQ(r.accepted, c.accepted) << r.message;
    if (!c.message.empty()) {
        // Searched for, not compared whole, because the table gives only part of the message.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
    if (c.accepted) {
        EXPECT_EQ(r.claimId, c.claimId);
    } else {
        // A refusal must not hand back an identifier, even when the file's control record held a
        // usable one.
        EXPECT_TRUE(r.claimId.empty());
    }
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MergeSourceCheck, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
