// The CSV reader: splitting, line ends, the end-of-file character, Shift-JIS awareness,
// the range checks, column analysis, schema files and typed values.

#include "merge/CsvFile.h"

#include <gtest/gtest.h>

#include "ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace nb::merge;

namespace {

// coDelimi lets quotes hold a separator inside a cell, coDelStr removes the quotes, and coStrData
// keeps the cells as text instead of building typed values on opening.
const TCSVFlags kMergeTool = coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate;

std::vector<std::string> cellsOf(const TCsvRow& row) {
    std::vector<std::string> v;
    for (int i = 0; i < row.Count(); ++i) v.push_back(row.Strings(i));
    return v;
}

// Calls the splitter directly, without a file, so line ends and column analysis play no part.
std::vector<std::string> split(std::string_view line, TCSVFlags flags = kMergeTool, std::string_view sep = ",") {
    TCsvRow row;
    TCsvFile::SplitLine(line, sep, "\"", flags, "\"", row);
    return cellsOf(row);
}

using V = std::vector<std::string>;

// The separator is a string because it may be a double-byte character.
struct SplitCase {
    const char* name;
    std::string line;
    TCSVFlags flags;
    std::string separator;
    V cells;
};

class MergeCsvSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MergeCsvSplit, Cells) {
    const auto& c = GetParam();
    EXPECT_EQ(split(c.line, c.flags, c.separator), c.cells);
}

// A quote only switches grouping on and off; a doubled one isn't an escaped quote. In "a""b",c the
// grouping closes and reopens between a and b, then all quotes go, leaving ab and c. A trailing
// separator adds an empty cell, yet an empty line has none at all.
INSTANTIATE_TEST_SUITE_P(Cases, MergeCsvSplit, ::testing::Values(
    SplitCase{"QuotedCommaStaysInItsCell", "1,2,3,4,\"A,B\"", kMergeTool, ",", V{"1", "2", "3", "4", "A,B"}},
    SplitCase{"TrailingCommaGivesEmptyCell", "a,b,", kMergeTool, ",", V{"a", "b", ""}},
    SplitCase{"DoubledQuoteTogglesTwiceAndIsRemoved", "\"a\"\"b\",c", kMergeTool, ",", V{"ab", "c"}},
    SplitCase{"BlanksAreKept", " a , b ", kMergeTool, ",", V{" a ", " b "}},
    SplitCase{"EmptyLineHasNoCells", "", kMergeTool, ",", V{}},
    SplitCase{"WithoutDelimiQuotesDoNotGroup", "\"a,b\"", coDelStr, ",", V{"a", "b"}},
    SplitCase{"WithoutDelStrQuotesStay", "\"a,b\",c", coDelimi, ",", V{"\"a,b\"", "c"}},
    SplitCase{"TrimBothSidesIncludingFullWidthBlank", "\x81\x40 a\t,\x81\x40", coDelimi | coLTrim | coRTrim, ",", V{"a", ""}},
    // 88 81 is one character and 40 an ASCII '@': not a full-width blank, nothing is trimmed.
    SplitCase{"TrailByteIsNotTakenForBlank", "\x88\x81\x40", coDelimi | coRTrim, ",", V{"\x88\x81\x40"}},
    // 83 5C (a katakana) ends in the byte of a backslash separator but is one character.
    SplitCase{"TrailByteIsNotASeparator", "\x83\x5C\\x", coDelimi, "\\", V{"\x83\x5C", "x"}},
    SplitCase{"DoubleByteSeparator", "a\x81\x43" "b", coDelimi, "\x81\x43", V{"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

class MergeCsvFile : public ::testing::Test, protected ScratchFolderTest {
protected:
    void SetUp() override { makeScratchFolder(); }
    void TearDown() override { removeScratchFolder(); }
};

TEST_F(MergeCsvFile, LineEndsAndEndOfFileCharacter) {
    struct Case { std::string content; V lines; };
    // CR LF, CR and LF each end a line, and a line end at the close of the content doesn't start
    // another. An empty line in the middle still counts.
    const Case cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\r\n\x1a", {"a"}},          // a last line of only the end-of-file character goes
        {"a\r\nb\x1a", {"a", "b"}},    // a last line ending in it keeps its text
        {"", {}},
    };
    for (const auto& c : cases) {
        TCsvFile csv;
        csv.SetCSVFlags(kMergeTool);
        csv.OpenText("mem.csv", c.content);
        V lines;
        for (int r = 0; r < csv.RowCount(); ++r) lines.emplace_back(csv.Line(r));
        EXPECT_EQ(lines, c.lines) << c.content;
    }
}

TEST_F(MergeCsvFile, RangeChecksCarryTheirMessages) {
    TCsvFile csv;
    csv.SetCSVFlags(kMergeTool);
    // Two empty lines make two rows but no columns, hence the message's column range 0 - -1 beside
    // the row range 0 - 1.
    csv.Open(write("empty-lines.csv", "\r\n\r\n"));
    try {
        csv.GetRow(0);
        FAIL();
    } catch (const ECsvRangeError& e) {
        EXPECT_STREQ(e.what(), "0：0\rｾﾙ位置が範囲(0 - -1：0 - 1)を超えました");
    }
    csv.Open(write("two.csv", "a,b\r\nc\r\n"));
    EXPECT_EQ(csv.GetText(1, 1), "");   // a line with fewer cells gives an empty cell
    // The widest line has two cells, so column 2 is out of range for every row, unlike a cell
    // merely missing from a short line.
    EXPECT_THROW(csv.GetText(2, 0), ECsvRangeError);
    try {
        csv.GetFieldState(5);
        FAIL();
    } catch (const ECsvRangeError& e) {
        EXPECT_STREQ(e.what(), "5\r項目数の範囲(0 - 1)外です");
    }
    try {
        // The column holds letters and is typed as text, so asking for an integer is refused as a
        // range error before any conversion.
        csv.GetInteger(0, 0);
        FAIL();
    } catch (const ECsvRangeError& e) {
        EXPECT_STREQ(e.what(), "0 - 0\rInt項目では有りません");
    }
    // Without a schema a column is named after its type and its number counted from 1.
    EXPECT_EQ(csv.FieldName(0), "Char1");
    EXPECT_THROW(csv.Open((dir_ / "missing.csv").string()), ECsvFileError);
}

TEST_F(MergeCsvFile, SameNameIsNotReadAgain) {
    TCsvFile csv;
    csv.SetCSVFlags(kMergeTool);
    std::string a = write("a.csv", "one\r\n");
    std::string b = write("b.csv", "bee\r\n");
    csv.Open(a);
    write("a.csv", "changed\r\nlines\r\n");
    // Opening the name already open keeps the old content, although the file has changed on disk.
    // Only after another file was opened in between is it read afresh, as the lines below show.
    csv.Open(a);
    EXPECT_EQ(csv.RowCount(), 1);
    EXPECT_EQ(csv.GetText(0, 0), "one");
    csv.Open(b);
    csv.Open(a);
    EXPECT_EQ(csv.RowCount(), 2);
    EXPECT_EQ(csv.GetText(0, 0), "changed");
}

TEST_F(MergeCsvFile, ColumnAnalysis) {
    struct Case { std::string column; TDatType type; int width; int decimals; };
    // One type has to fit the whole column. Width is that of the longest value and decimals the
    // largest number seen, in whichever order they come: 1.5 and 2.25 give 4 and 2. A leading zero
    // makes the column text, one word among numbers does too, and empty lines don't count. The
    // time stamp's width of 19 leaves out the " PM".
    const Case cases[] = {
        {"12\r\n40000", dtLongInt, 5, 0},
        {"1.5\r\n2.25", dtFloat, 4, 2},
        {"2.25\r\n1.5", dtFloat, 4, 2},
        {"0123", dtChar, 4, 0},
        {"\"a\"", dtChar, 1, 0},
        {"2020.01.15", dtDate, 10, 0},
        {"10:20:30", dtTime, 8, 0},
        {"2020.01.15 10:20:30 PM", dtTimeStamp, 19, 0},
        {"T\r\nf", dtBool, 1, 0},
        {"7\r\nabc", dtChar, 3, 0},
        {"-5\r\n\r\n300", dtNumber, 3, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        TCsvFile csv;
        csv.SetCSVFlags(kMergeTool);
        csv.Open(write("col" + std::to_string(n++) + ".csv", c.column));
        TFieldState fs = csv.GetFieldState(0);
        EXPECT_EQ(fs.DataType, c.type) << c.column;
        EXPECT_EQ(fs.Width, c.width) << c.column;
        EXPECT_EQ(fs.Decimals, c.decimals) << c.column;
    }
}

TEST_F(MergeCsvFile, TypedValues) {
    TCsvFile csv; // default flags: typed values are built when the file is opened
    // The second row's 2.25 gives that column two decimals, which is why 1.5 reads back as "1.50"
    // below.
    csv.Open(write("typed.csv", "12,1.5,T,2020.01.15,x\r\n40000,2.25,f,2021.12.31,y\r\n"));
    EXPECT_EQ(csv.GetInteger(0, 1), 40000);
    EXPECT_DOUBLE_EQ(csv.GetFloat(1, 0), 1.5);
    EXPECT_EQ(csv.GetText(1, 0), "1.50"); // with the column's decimals
    EXPECT_TRUE(csv.GetBool(2, 0));
    EXPECT_FALSE(csv.GetBool(2, 1));
    EXPECT_EQ(csv.GetText(3, 1), "2021.12.31");
    // 1 January 2020 is day 43831, and 14 more days make 43845; the fraction is zero without a
    // time of day.
    EXPECT_DOUBLE_EQ(csv.GetDateTime(3, 0), 43845.0); // days from 1899-12-30
    EXPECT_EQ(csv.GetText(4, 1), "y");
    EXPECT_EQ(csv.RowCount(), 2);
    // The hook gets the text by reference and may replace it, here for one cell only.
    csv.OnGetText = [](TCsvFile&, int col, int row, TFieldState&, std::string& text) {
        if (col == 4 && row == 0) text = "changed";
    };
    EXPECT_EQ(csv.GetText(4, 0), "changed");
    EXPECT_EQ(csv.GetRow(0)[4], "changed"); // typed rows are built from GetText
}

TEST_F(MergeCsvFile, FixedWidthSchema) {
    std::string data = write("fixed.txt", "AB  123\r\nCDE 456\r\n");
    // The schema shares the data file's base name, which is also its section, and has to exist
    // before the file is opened. A field line gives name, type, width, decimals and offset: Amount
    // takes three bytes from offset 4, the "123" of the first line.
    write("fixed.SCH", "[fixed]\r\nFiletype=Fixed\r\nField1=Code,Char,4,0,0\r\nField2=Amount,LongInt,3,0,4\r\n");
    TCsvFile csv;
    csv.SetCSVFlags(coAutoLoad | coStrData);
    csv.Open(data);
    // The schema turned this flag on; it wasn't among those set above.
    EXPECT_TRUE(csv.CSVFlags() & coFixed);
    ASSERT_EQ(csv.ColCount(), 2);
    EXPECT_EQ(csv.GetText(0, 1), "CDE");
    EXPECT_EQ(csv.GetInteger(1, 0), 123);
    EXPECT_EQ(cellsOf(csv.GetRow(0)), (V{"AB", "123"}));
}

TEST_F(MergeCsvFile, DelimitedSchemaSetsSeparator) {
    std::string data = write("semi.csv", "a;'b;c'\r\n");
    // Separator and quote character come from the schema and replace the comma and double quote,
    // so the semicolon inside 'b;c' stays in its cell.
    write("semi.SCH", "[semi]\r\nFiletype=VARYING\r\nSeparator=;\r\nDelimiter='\r\nField1=A,Char,1,0,0\r\nField2=B,Char,3,0,1\r\n");
    TCsvFile csv;
    csv.SetCSVFlags(coDelimi | coDelStr | coAutoLoad | coStrData);
    csv.Open(data);
    EXPECT_FALSE(csv.CSVFlags() & coFixed);
    EXPECT_EQ(csv.Separator(), ";");
    EXPECT_EQ(csv.Delimiter(), "'");
    EXPECT_EQ(cellsOf(csv.GetRow(0)), (V{"a", "b;c"}));
}

} // namespace
