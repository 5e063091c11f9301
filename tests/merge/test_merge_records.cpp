// Records, line formatters and item lists: the cell forms, the conditional cells, the
// service-month changes of the earlier service provision layout, reading cells into records,
// and the sorts.

#include "merge/CsvFile.h"
#include "merge/UnitDensouRow.h"
#include "merge/UnitMergeCells.h"
#include "merge/UnitJissekiClass.h"
#include "merge/UnitJissekiClassR0304.h"
#include "merge/UnitJougenClass.h"
#include "merge/UnitSeikyuClass.h"

#include <gtest/gtest.h>

using namespace nb::merge;

namespace {

// Splits a payload the way the merge's reader splits a line and counts the cells, so a comma
// inside quotes does not add one. A payload starts at cell 2, since the record type and line
// number come before it; a count of 14 therefore means that the last cell is number 15.
int cellCount(const std::string& payload) {
    TCsvRow row;
    TCsvFile::SplitLine(payload, ",", "\"", coDelimi | coDelStr, "\"", row);
    return row.Count();
}

// Fills cells 2 to 6, the head that the records in these tests share. Cells are numbered as in a
// whole line counted from 0, where 0 is the record type and 1 the line number.
void head(TRecord& r, const char* id, const char* kind, const char* month) {
    r.SetText(2, id);
    r.SetText(3, kind);
    r.SetText(4, month);
    r.SetText(5, "131016");
    r.SetText(6, "1312345678");
}

// The output string starts with text in it, so the exact comparison below also proves that the
// formatter replaces what it is given and does not append to it.
TEST(MergeFormatters, ClaimDetailPayload) {
    TSeikyuMeisaiRec d;
    head(d, "J111", "02", "202404");
    d.SetInt(7, 1);
    d.SetInt(8, 11);
    std::string out = "left over";
    SeikyuMeisaiToCsv(d, out);
    // Cells 7 and 8 hold the values set above, and the seven integers from 9 to 15 that were never
    // set come out as 0, not as empty cells. Of the head, only the exchange identifier is quoted.
    EXPECT_EQ(out, "\"J111\",02,202404,131016,1312345678,1,11,0,0,0,0,0,0,0");
    EXPECT_EQ(cellCount(out), 14);
    std::string grant;
    SyoguMeisaiToCsv(d, grant);
    // Both formatters must give the same bytes for the same record, so a change to the cells of
    // one has to be made in the other too.
    EXPECT_EQ(grant, out);
}

TEST(MergeFormatters, PaddedDigits) {
    struct Case { int32_t value; int digits; const char* text; };
    // The digits are a least width, not a limit: 123 in two digits stays 123. The sign is not
    // counted, so -5 in two digits is -05. INT32_MIN has no positive counterpart in 32 bits, so a
    // formatter that simply negated its value would overflow there.
    const Case cases[] = {{5, 2, "05"}, {123, 2, "123"}, {-5, 2, "-05"}, {0, 4, "0000"}, {INT32_MIN, 2, "-2147483648"}};
    for (const auto& c : cases) {
        std::string s;
        AppendPadded(s, c.value, c.digits);
        EXPECT_EQ(s, c.text);
    }
    std::string s;
    // The same lower limit without padding, because AppendInt has to cope with the sign by itself
    // as well.
    AppendInt(s, INT32_MIN);
    EXPECT_EQ(s, "-2147483648");
}

TEST(MergeFormatters, StatementBasicConditionalCells) {
    struct Case { const char* id; const char* result; const char* cell18; const char* cell27; };
    // An empty management result in cell 17 blanks cell 18 under both identifiers. Cell 27 follows
    // the result only for J121; for L121 it is 0 either way, even though the record below holds 27
    // in it.
    const Case cases[] = {
        {"J121", "", "", ""},
        {"J121", "2", "18", "27"},
        {"L121", "", "", "0"},
        {"L121", "2", "18", "0"},
    };
    for (const auto& c : cases) {
        TMeisaiKihonRec k;
        head(k, c.id, "01", "202404");
        k.SetText(7, "0000000001");
        k.SetText(17, c.result);
        k.SetInt(18, 18);
        k.SetInt(27, 27);
        std::string out;
        MeisaiKihonToCsv(k, out);
        TCsvRow row;
        TCsvFile::SplitLine(out, ",", "\"", coDelimi | coDelStr, "\"", row);
        // 35 cells are cells 2 to 36, the last cell of the statement basic line.
        ASSERT_EQ(row.Count(), 35);
        // Cell n of a line is at index n - 2 of a split payload, so cell 18 is read at index 16.
        EXPECT_EQ(row[18 - 2], c.cell18) << c.id << " " << c.result;
        EXPECT_EQ(row[27 - 2], c.cell27) << c.id << " " << c.result;
        // The splitter takes the quotes off, so a quoted empty text and a bare empty cell look
        // alike in the row. The next check therefore searches the raw output for the pair of
        // quotes.
        EXPECT_EQ(row[10 - 2], "");               // empty quoted text
        EXPECT_NE(out.find(",\"\","), std::string::npos);
    }
}

TEST(MergeFormatters, TotalsCell21FollowsTheResult) {
    struct Case { const char* id; const char* result; const char* cell21; };
    // Results 1 and 3 let the amount through, while 0, 4, a letter and an empty result blank the
    // cell. Under L121 the cell is 0 although the record holds 21.
    const Case cases[] = {{"J121", "3", "21"}, {"J121", "1", "21"}, {"J121", "0", ""}, {"J121", "4", ""},
                          {"J121", "A", ""}, {"J121", "", ""}, {"L121", "", "0"}};
    for (const auto& c : cases) {
        TMeisaiSyukeiRec t;
        head(t, c.id, "04", "202404");
        t.SetInt(21, 21);
        std::string out;
        // A totals record has no result of its own to look at, so the caller passes the one that
        // applies. This is why totals lines depend on the basic line that comes before them.
        MeisaiSyukeiToCsv(t, c.result, out);
        TCsvRow row;
        TCsvFile::SplitLine(out, ",", "\"", coDelimi | coDelStr, "\"", row);
        ASSERT_EQ(row.Count(), 33);
        EXPECT_EQ(row[21 - 2], c.cell21) << c.id << " " << c.result;
    }
}

TEST(MergeFormatters, ServiceProvisionRecordMonthChanges) {
    struct Case { const char* month; int basicCells; const char* cell17basic; int lineCells; const char* cell17line; };
    // The service month alone changes the shape of the line. From 201804 the basic line grows from
    // 111 to 143 cells and the detail line from 68 to 87, and cell 17 gets one more digit in each:
    // 17 is written 0017 and then 00017 in the basic line, 017 and then 0017 in the detail line.
    const Case cases[] = {{"201803", 111, "0017", 68, "017"}, {"201804", 143, "00017", 87, "0017"}};
    for (const auto& c : cases) {
        TJissekiKihonRec k;
        head(k, "J611", "01", c.month);
        k.SetInt(17, 17);
        std::string out;
        JissekiKihonToCsv(k, out);
        EXPECT_EQ(cellCount(out), c.basicCells) << c.month;
        // The commas on both sides pin the width: searching for 0017 alone would also succeed
        // inside 00017.
        EXPECT_NE(out.find(std::string(",") + c.cell17basic + ","), std::string::npos) << c.month;
        // No separator may follow the last cell, because a reader would count one more, empty cell
        // after it.
        EXPECT_NE(out.back(), ',');
        TJissekiMeisaiRec m;
        head(m, "J611", "02", c.month);
        m.SetInt(17, 17);
        // The string still holds the basic payload here, so the cell count below would be wrong if
        // this formatter appended.
        JissekiMeisaiToCsv(m, out);
        EXPECT_EQ(cellCount(out), c.lineCells) << c.month;
        TCsvRow row;
        TCsvFile::SplitLine(out, ",", "\"", coDelimi | coDelStr, "\"", row);
        EXPECT_EQ(row[17 - 2], c.cell17line);
    }
    TJissekiKihonRec bad;
    // The month decides how many cells are written and how wide they are, so a month that is not
    // made of digits has to end in an exception, not in a line of some arbitrary shape.
    head(bad, "J611", "01", "2018x4");
    std::string out;
    EXPECT_THROW(JissekiKihonToCsv(bad, out), EDensouConvertError);
    // The later layout has record types and formatters of its own. Its payloads run to cell 173
    // for the basic line and cell 114 for the detail line, the same last cells that the direct
    // formatting test uses.
    TJissekiKihonRecR0304 late;
    head(late, "J611", "01", "201910");
    JissekiKihonToCsvR0304(late, out);
    EXPECT_EQ(cellCount(out), 172);
    TJissekiMeisaiRecR0304 lateLine;
    head(lateLine, "J611", "02", "201910");
    JissekiMeisaiToCsvR0304(lateLine, out);
    EXPECT_EQ(cellCount(out), 113);
}

TEST(MergeFormatters, DetailLineEndsWithTheClosingQuoteAndTextsAreNotEscaped) {
    TMeisaiMeisaiRec m;
    head(m, "J121", "03", "202404");
    m.SetText(7, "0000000001");
    m.SetText(8, "11,1");
    m.SetText(12, "a\"b");
    std::string out;
    MeisaiMeisaiToCsv(m, out);
    // Texts go out exactly as they are held. The comma in cell 8, which is written without quotes,
    // reads back as a cell boundary, and the quote inside cell 12 is not doubled. The direct
    // formatters tested further down refuse a plain cell with such a character.
    EXPECT_EQ(out, "\"J121\",03,202404,131016,1312345678,\"0000000001\",11,1,0,0,0,\"a\"b\"");
}

TEST(MergeRecords, FillingFromCells) {
    // Texts are cut to their width without splitting a double-byte character; integers are 0
    // when the cell is not a whole number in 32 bits.
    std::vector<std::string> cells = {"2", "3", "\"J121x\"", "01", "202404", "131016", "1312345678999",
        "\"0000000001\"", "",
        // 24 half-width kana and one double-byte character: 26 bytes for a field of 25
        "\"\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\x88\x9F\"",
        "\"\"", "03", "1", "2147483648", "", "\"21\"", "", "", "-2147483648", "", "x", "007", "+5", " 5", "5 "};
    // The literal list ends at cell 24; the rest are added as empty cells so that the line reaches
    // cell 36, the last one FillRecord is asked to read.
    cells.resize(37);
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + cells[i];
    TCsvRow row;
    TCsvFile::SplitLine(line, ",", "\"", coDelimi | coDelStr, "\"", row);
    ASSERT_EQ(row.Count(), 37);
    TMeisaiKihonRec k;
    FillRecord(k, row, 36);
    EXPECT_EQ(k.Text(2), "J121");
    EXPECT_EQ(k.Text(6), "1312345678");
    // The first 25 bytes would be the 24 kana and the first half of the double-byte character. The
    // cut steps back to the character's start, which leaves 24 bytes.
    EXPECT_EQ(k.Text(9).size(), 24u);
    EXPECT_EQ(k.Int(13), 0);          // 2147483648 does not fit
    // The lowest 32-bit value is still taken as a number, while 2147483648, one past the highest,
    // became 0 above.
    EXPECT_EQ(k.Int(18), INT32_MIN);
    EXPECT_EQ(k.Int(20), 0);
    EXPECT_EQ(k.Int(21), 7);
    // Leading zeros do not make a number octal or invalid, and a plus sign is accepted, as the
    // next check shows.
    EXPECT_EQ(k.Int(22), 5);
    EXPECT_EQ(k.Int(23), 0);          // blanks make it no whole number
    EXPECT_EQ(k.Int(24), 0);
}

// Texts are set out of cell order, shortened and cut, and then the neighbouring cells are checked.
// Setting one cell must not shift, overwrite or lengthen another, however the record stores them.
TEST(MergeRecords, TextsSetInAnyOrderStayApart) {
    TSeikyuKihonRec r;
    r.SetText(5, "131016");
    r.SetText(2, "J111");
    // A shorter text replaces a longer one whole: nothing of the earlier 131016 may remain after
    // the 13.
    r.SetText(5, "13");
    r.SetText(6, "1312345678");
    r.SetText(3, "01");
    r.SetText(2, "L1111"); // cut to its four bytes
    EXPECT_EQ(r.Text(2), "L111");
    EXPECT_EQ(r.Text(3), "01");
    EXPECT_EQ(r.Text(4), "");
    EXPECT_EQ(r.Text(5), "13");
    EXPECT_EQ(r.Text(6), "1312345678");
    TSeikyuKihonRec copy;
    copy = r;
    // Writing to the copy must leave the original's cell 4 empty, so an assigned record may not
    // share its texts with its source.
    copy.SetText(4, "202404");
    EXPECT_EQ(copy.Text(5), "13");
    EXPECT_EQ(r.Text(4), "");
}

TEST(MergeItems, ListsAndSorts) {
    TSeikyuKihonItems claims;
    EXPECT_EQ(claims.Count(), 0);
    // An index of -1 gives a null pointer, whereas an index at or past the count throws. Callers
    // may rely on either behaviour, so the two must not be merged into one.
    EXPECT_EQ(claims.Items(-1), nullptr);
    EXPECT_THROW(claims.Items(0), std::out_of_range);
    const char* keys[][2] = {{"201904", "012345"}, {"201905", "012345"}, {"201904", "011111"}, {"201905", "011111"}};
    for (auto& k : keys) {
        // Add returns the index of the new item, and the item is then filled in place through
        // Items.
        int i = claims.Add();
        claims.Items(i)->Rec.SetText(4, k[0]);
        claims.Items(i)->Rec.SetText(5, k[1]);
    }
    claims.Sort();
    std::vector<std::string> order;
    for (int i = 0; i < claims.Count(); ++i)
        order.push_back(std::string(claims.Items(i)->Rec.Text(4)) + "/" + std::string(claims.Items(i)->Rec.Text(5)));
    // Claims sort by month with the latest first, and within a month by cell 5 in ascending order.
    // The two directions differ, so reversing the whole comparison would break one of them.
    EXPECT_EQ(order, (std::vector<std::string>{"201905/011111", "201905/012345", "201904/011111", "201904/012345"}));

    TSeikyuMeisaiItems details;
    // Details sort by the number in cell 8, ascending.
    for (int code : {12, 11, 20}) details.Items(details.Add())->Rec.SetInt(8, code);
    details.Sort();
    EXPECT_EQ(details.Items(0)->Rec.Int(8), 11);
    EXPECT_EQ(details.Items(1)->Rec.Int(8), 12);
    EXPECT_EQ(details.Items(2)->Rec.Int(8), 20);

    TJougenKihonItems results;
    for (const char* muni : {"132012", "131016", "132012"}) results.Items(results.Add())->Rec.SetText(6, muni);
    // The mark goes on the first of the two items that share 132012. After the sort it must be at
    // index 1, ahead of its twin, which only a stable sort guarantees.
    results.Items(0)->Rec.SetText(8, "first");
    results.Sort();
    EXPECT_EQ(results.Items(0)->Rec.Text(6), "131016");
    EXPECT_EQ(results.Items(1)->Rec.Text(8), "first"); // same municipality keeps the read order
}

// Lines formatted straight from their cells must be byte for byte what filling the record
// and writing it gives. Lines are made from cells of every tricky kind at random (fixed seed);
// plain lines must take the direct way so that it is really exercised.
TEST(MergeFormatters, DirectFormattingEqualsRecordRoundTrip) {
    using Writer = void (*)(const TRecord&, std::string&);
    // A layout, the record formatter that serves as the reference for it, and the last cell of its
    // line. The earlier service provision layouts appear twice, with months on either side of
    // 201804, because one layout then ends at two different cells: 112 or 144 for the basic line,
    // 69 or 88 for the detail line.
    struct Kind { const char* name; const TRecordLayout& layout; int lastCell; const char* month; Writer write; };
    const Kind kinds[] = {
        {"nisu", MeisaiNisuLayout(), 13, "202404", [](const TRecord& r, std::string& o) { MeisaiNisuToCsv(static_cast<const TMeisaiNisuRec&>(r), o); }},
        {"meisai", MeisaiMeisaiLayout(), 12, "202404", [](const TRecord& r, std::string& o) { MeisaiMeisaiToCsv(static_cast<const TMeisaiMeisaiRec&>(r), o); }},
        {"keiyaku", KeiyakuLayout(), 12, "202404", [](const TRecord& r, std::string& o) { MeisaiKeiyakuToCsv(static_cast<const TKeiyaku_H1910&>(r), o); }},
        {"jougen basic", JougenKihonLayout(), 15, "202404", [](const TRecord& r, std::string& o) { JougenKihonToCsv(static_cast<const TJougenKihonRec&>(r), o); }},
        {"jougen line", JougenMeisaiLayout(), 12, "202404", [](const TRecord& r, std::string& o) { JougenMeisaiToCsv(static_cast<const TJougenMeisaiRec&>(r), o); }},
        {"jisseki basic late", JissekiKihonLayoutR0304(), 173, "202404", [](const TRecord& r, std::string& o) { JissekiKihonToCsvR0304(static_cast<const TJissekiKihonRecR0304&>(r), o); }},
        {"jisseki line late", JissekiMeisaiLayoutR0304(), 114, "202404", [](const TRecord& r, std::string& o) { JissekiMeisaiToCsvR0304(static_cast<const TJissekiMeisaiRecR0304&>(r), o); }},
        {"jisseki basic 2018", JissekiKihonLayout(), 144, "201804", [](const TRecord& r, std::string& o) { JissekiKihonToCsv(static_cast<const TJissekiKihonRec&>(r), o); }},
        {"jisseki basic 2017", JissekiKihonLayout(), 112, "201703", [](const TRecord& r, std::string& o) { JissekiKihonToCsv(static_cast<const TJissekiKihonRec&>(r), o); }},
        {"jisseki line 2018", JissekiMeisaiLayout(), 88, "201804", [](const TRecord& r, std::string& o) { JissekiMeisaiToCsv(static_cast<const TJissekiMeisaiRec&>(r), o); }},
        {"jisseki line 2017", JissekiMeisaiLayout(), 69, "201703", [](const TRecord& r, std::string& o) { JissekiMeisaiToCsv(static_cast<const TJissekiMeisaiRec&>(r), o); }},
    };
    // These cells sit on the edges of what can be copied unchanged: signs, blanks, leading zeros,
    // values just inside and just outside 32 bits, texts longer than many fields, quotes and
    // commas, and a text that ends in the first half of a double-byte character.
    const char* const cells[] = {"", "0", "7", "007", "0000", "12345", "-5", "+5", "- 1", " 5", "2147483647",
                                 "2147483648", "0002147483647", "99999999999", "abc", "\"\"", "\"q\"",
                                 "\"a\"\"b\"", "\"x,y\"", "12345678901234567890123456789",
                                 "\"\x83\x65\x83\x58\x83\x67\x83\x65\x83\x58\x83\x67\"", "\x83\x65\x83\x58\x83\x67\x83\x65\x83\x58\x83"};
    const int nCells = static_cast<int>(sizeof cells / sizeof cells[0]);
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform. The
    // low bits of such a generator repeat quickly, which is why a draw takes bits 16 to 30 and
    // gives 0 to 32767.
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    for (const Kind& k : kinds) {
        int direct = 0;
        for (int n = 0; n < 400; ++n) {
            std::string line = std::string("2,9,\"J611\",01,") + k.month;
            for (int c = 5; c <= k.lastCell; ++c) {
                line += ',';
                // One line in four is all zeros and plain texts; the others draw a tricky
                // cell now and then.
                if (n % 4 != 0 && next() % 6 == 0) line += cells[next() % nCells];
                else line += k.layout.Cell(c).form == TCellForm::Quoted ? "\"t\"" : "0";
            }
            TCsvRow row;
            TCsvFile::SplitLine(line, ",", "\"", coDelimi | coDelStr, "\"", row);
            // A tricky cell may change how many cells the splitter finds. Such a line no longer
            // fits the layout and is left out of the comparison.
            if (row.Count() != k.lastCell + 1) continue;
            std::string fast;
            // Months are six digits, so comparing them as text orders them as dates. A refusal is
            // no failure here: the direct way may decline a line, and the count after the loop
            // makes sure that it does not decline too many.
            if (!FormatRowDirect(k.layout, row, k.lastCell, std::string_view(k.month) >= "201804", fast)) continue;
            ++direct;
            TRecord rec(k.layout);
            FillRecord(rec, row, k.lastCell);
            std::string slow;
            k.write(rec, slow);
            ASSERT_EQ(fast, slow) << k.name << ": " << line;
        }
        // A quarter of the 400 lines, 100 of them, are plain. The direct way reaches this number
        // if it takes just those, and falling short would mean that it refuses ordinary lines.
        EXPECT_GE(direct, 100) << k.name;
    }
}

// The statement basic and totals lines formatted straight from their cells, with the cells
// their conditional cells depend on worked out from the cells, must be byte for byte what the
// record formatters give: every exchange identifier, management result and totals result,
// with tricky cells at random (fixed seed); plain lines must take the direct way.
TEST(MergeFormatters, DirectFormattingOfConditionalCellsEqualsTheRecordFormatters) {
    const char* const cells[] = {"", "0", "7", "007", "0000", "12345", "-5", "+5", " 5", "2147483647",
                                 "2147483648", "0002147483647", "99999999999", "abc", "\"\"", "\"q\"",
                                 "\"a\"\"b\"", "\"x,y\"", "\"\x83\x65\x83\x58\x83\x67\"", "\x83\x65\x83"};
    const int nCells = static_cast<int>(sizeof cells / sizeof cells[0]);
    // The identifier is cut to four bytes before its first letter is looked at, so the last entry
    // still counts as an L. The empty one must not be indexed at all.
    const char* const ids[] = {"\"J121\"", "\"L121\"", "\"\"", "L", "\"LX12345\""};
    const char* const results[] = {"", "0", "1", "2", "3", "4", "01", "x", "\"\"", "\"2\""};
    uint32_t seed = 4242;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    int direct[2] = {0, 0};
    for (int kind = 0; kind < 2; ++kind) {
        const TRecordLayout& layout = kind == 0 ? MeisaiKihonLayout() : MeisaiSyukeiLayout();
        const int lastCell = kind == 0 ? 36 : 34;
        for (int n = 0; n < 600; ++n) {
            std::string line = std::string("2,9,") + ids[next() % 5] + (kind == 0 ? ",01," : ",04,") + "202404";
            for (int c = 5; c <= lastCell; ++c) {
                line += ',';
                // The result is drawn from its own list on plain lines too, so that each way of
                // writing it is met without depending on the rare tricky cells.
                if (kind == 0 && c == 17) line += results[next() % 10];
                else if (n % 4 != 0 && next() % 6 == 0) line += cells[next() % nCells];
                else line += layout.Cell(c).form == TCellForm::Quoted ? "\"t\"" : "0";
            }
            TCsvRow row;
            TCsvFile::SplitLine(line, ",", "\"", coDelimi | coDelStr, "\"", row);
            if (row.Count() != lastCell + 1) continue;
            std::string slow;
            TDirectContext context;
            const bool totalsResult = next() % 2 == 0;
            if (kind == 0) {
                TMeisaiKihonRec rec;
                FillRecord(rec, row, lastCell);
                MeisaiKihonToCsv(rec, slow);
                // The context is taken from the filled record, after quotes are removed and texts
                // cut, so that both ways decide on the same value and not on the raw cell.
                context.resultEmpty = rec.Text(17).empty();
                context.exchangeL = !rec.Text(2).empty() && rec.Text(2)[0] == 'L';
            } else {
                TMeisaiSyukeiRec rec;
                FillRecord(rec, row, lastCell);
                // The record formatter takes the result itself and the direct one only a yes or
                // no. A result of 1 keeps cell 21 and an empty one blanks it, which matches true
                // and false in the context.
                MeisaiSyukeiToCsv(rec, totalsResult ? "1" : "", slow);
                context.exchangeL = !rec.Text(2).empty() && rec.Text(2)[0] == 'L';
                context.totalsResult = totalsResult;
            }
            std::string fast = "left over from the line before";
            if (!FormatRowDirect(layout, row, lastCell, context, fast)) continue;
            ++direct[kind];
            ASSERT_EQ(fast, slow) << kind << ": " << line;
        }
    }
    // A quarter of the 600 lines of each kind is plain, which gives 150. The kinds are counted
    // apart so that one cannot make up for refusals in the other.
    EXPECT_GE(direct[0], 150);
    EXPECT_GE(direct[1], 150);
}

// The statement basic and totals lines formatted as they are cut, the management result read
// from the basic line's cell 17 on the way, must give what cutting them into rows and
// formatting the rows with the context worked out from the cells gives, the refusals too.
TEST(MergeFormatters, FormattingALineWithConditionalCellsEqualsFormattingItsRow) {
    const char* const cells[] = {"", "0", "7", "007", "2147483648", "-5", " 5 ", "abc", "\"\"", "\"q\"", "\"a\"\"b\"",
                                 "\"x,y\"", "\x83\x65", "\"\x83\x65\x83\x58\""};
    const int nCells = static_cast<int>(sizeof cells / sizeof cells[0]);
    // The double-byte character is not empty as a cell but becomes empty when cut to one byte. The
    // single blank is empty only under the settings that trim.
    const char* const results[] = {"", "1", "2", "4", "\x83\x65", "\"\"", " "};
    const TCSVFlags settings[] = {coDelimi | coDelStr, coDelimi | coDelStr | coLTrim | coRTrim};
    uint32_t seed = 99;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    int formatted = 0, refused = 0;
    for (int kind = 0; kind < 2; ++kind) {
        const TRecordLayout& layout = kind == 0 ? MeisaiKihonLayout() : MeisaiSyukeiLayout();
        const int lastCell = kind == 0 ? 36 : 34;
        for (int n = 0; n < 400; ++n) {
            const TCSVFlags flags = settings[next() % 2];
            std::string line = std::string("2,9,") + (next() % 3 == 0 ? "\"L121\"" : "\"J121\"") + (kind == 0 ? ",01," : ",04,") + "202404";
            // The line ends up to two cells before or after the layout's last one, so wrong
            // lengths are compared too.
            const int last = lastCell + static_cast<int>(next() % 5) - 2;
            for (int c = 5; c <= last; ++c) {
                line += ',';
                if (kind == 0 && c == 17) line += results[next() % 7];
                else if (n % 3 != 0 && next() % 6 == 0) line += cells[next() % nCells];
                else line += c <= lastCell && layout.Cell(c).form == TCellForm::Quoted ? "\"t\"" : "0";
            }
            TCsvRow row;
            TCsvFile::SplitLine(line, ",", "\"", flags, "\"", row);
            TDirectContext fromCells;
            if (row.Count() > 2) {
                const std::string_view id = CutToBytes(row.CellAt(2), 4);
                fromCells.exchangeL = !id.empty() && id[0] == 'L';
            }
            fromCells.totalsResult = kind == 1 && next() % 2 == 0;
            TDirectContext asCut = fromCells;
            if (kind == 0) {
                asCut.resultCell = 17;
                asCut.resultEmpty = next() % 2 == 0; // whatever it was: cell 17 decides
                // This is the rule the line formatter has to reproduce while cutting: the cell
                // counts as empty after it is cut to one byte, and a line that ends before cell 17
                // has an empty result.
                fromCells.resultEmpty = row.Count() > 17 && CutToBytes(row.CellAt(17), 1).empty();
            }
            std::string fromRow, fromLine = "left over from the line before";
            const bool viaRow = FormatRowDirect(layout, row, lastCell, fromCells, fromRow);
            // The start value is neither a cell count nor the -1 that marks a line left to the
            // caller, so a call that forgets to set the count fails the comparison below.
            int count = -2;
            const bool viaLine = FormatLineDirect(layout, line, ",", "\"", flags, "\"", lastCell, asCut, fromLine, &count);
            if (count == -1) {
                // Left to the caller: a cell to copy, or one that needs the record.
                ASSERT_FALSE(viaLine) << line;
                ++refused;
                continue;
            }
            // The count has to be right even where the line is then refused, for example because
            // it is a cell short.
            ASSERT_EQ(count, row.Count()) << line;
            ASSERT_EQ(viaLine, viaRow) << line;
            if (viaLine) {
                ASSERT_EQ(fromLine, fromRow) << line;
                ++formatted;
            }
        }
    }
    EXPECT_GE(formatted, 150);
    EXPECT_GE(refused, 50);
}

// Formatting a line as it is cut must give what cutting it into a row and formatting the row
// gives, the refusals too: lines of every tricky cell at random (fixed seed), short and long
// lines, cells with quotes removed inside them, and the reader's other splitting settings.
TEST(MergeFormatters, FormattingALineEqualsFormattingItsRow) {
    struct Kind { const TRecordLayout& layout; int lastCell; bool from201804; };
    const Kind kinds[] = {{MeisaiNisuLayout(), 13, false}, {KeiyakuLayout(), 12, false},
                          {JougenKihonLayout(), 15, false}, {JissekiMeisaiLayoutR0304(), 114, true},
                          {JissekiKihonLayout(), 112, false}, {JissekiMeisaiLayout(), 88, true}};
    // The literal with the digit 7 is in two pieces because a hex escape runs on as long as hex
    // digits follow, and the 7 would otherwise become part of it. The last cell has a second byte
    // equal to a backslash, which must not be taken for a character of its own.
    const char* const cells[] = {"", "0", "007", "2147483647", "2147483648", "-5", " 5 ", "abc", "\"\"", "\"q\"",
                                 "\"a\"\"b\"", "\"x,y\"", "a\"b\"c", "\"open", "12345678901234567890",
                                 "\x81\x40" "7", "\"\x83\x65\x83\x58\x83\x67\"", "\x83\x5C"};
    const int nCells = static_cast<int>(sizeof cells / sizeof cells[0]);
    struct Split { const char* separator; const char* quotes; TCSVFlags flags; const char* delStr; };
    // The settings vary trimming, keeping the quotes, another quote character and a separator of
    // two bytes. The head of each line is always written with commas, so under the two-byte
    // separator it is read as a single cell.
    const Split splits[] = {{",", "\"", coDelimi | coDelStr, "\""},
                            {",", "\"", coDelimi | coDelStr | coLTrim | coRTrim, "\""},
                            {",", "\"", coDelimi, "\""},
                            {",", "'", coDelimi | coDelStr, "\"'"},
                            {"\x81\x43", "\"", coDelimi | coDelStr, "\""}};
    uint32_t seed = 777;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    int formatted = 0, refused = 0;
    for (const Kind& k : kinds) {
        for (int n = 0; n < 300; ++n) {
            const Split& sp = splits[next() % 5];
            std::string line = std::string("2,9,\"J611\",01,202404");
            const int last = k.lastCell + static_cast<int>(next() % 5) - 2; // a cell short or over now and then
            for (int c = 5; c <= last; ++c) {
                line += sp.separator;
                if (n % 3 != 0 && next() % 5 == 0) line += cells[next() % nCells];
                else line += c <= k.layout.LastCell() && k.layout.Cell(c).form == TCellForm::Quoted ? "\"t\"" : "0";
            }
            TCsvRow row;
            TCsvFile::SplitLine(line, sp.separator, sp.quotes, sp.flags, sp.delStr, row);
            std::string fromRow, fromLine = "left over from the line before";
            const bool viaRow = FormatRowDirect(k.layout, row, k.lastCell, k.from201804, fromRow);
            int cellCount = -2;
            const bool viaLine = FormatLineDirect(k.layout, line, sp.separator, sp.quotes, sp.flags, sp.delStr,
                                                  k.lastCell, k.from201804, fromLine, &cellCount);
            // Both ways must agree on refusing as well as on formatting; otherwise the choice of
            // path would decide whether a line is accepted.
            ASSERT_EQ(viaLine, viaRow) << line;
            // The cells are counted whenever the line was formatted, and never miscounted.
            if (viaLine || cellCount != -1) {
                ASSERT_EQ(cellCount, row.Count()) << line;
            }
            if (viaRow) {
                ASSERT_EQ(fromLine, fromRow) << line;
            }
            ++(viaRow ? formatted : refused);
        }
    }
    EXPECT_GE(formatted, 300);
    EXPECT_GE(refused, 100);
    std::string out;
    // An empty line has nothing to format and is refused.
    EXPECT_FALSE(FormatLineDirect(MeisaiNisuLayout(), "", ",", "\"", coDelimi | coDelStr, "\"", 13, false, out));
}

// A line formatted as it is cut gives its first cells as SplitLine gives them, where it counts
// its cells; a line with a cell the splitter has to copy is then left to the caller (not
// formatted, not counted), whatever the splitting settings.
TEST(MergeFormatters, FormattingALineGivesItsFirstCells) {
    struct Split { const char* separator; const char* quotes; TCSVFlags flags; const char* delStr; };
    const Split splits[] = {{",", "\"", coDelimi | coDelStr, "\""},
                            {",", "\"", coDelimi | coDelStr | coLTrim | coRTrim, "\""},
                            {",", "\"", coDelimi, "\""},
                            {",", "'", coDelimi | coDelStr, "\"'"}};
    const char* const lines[] = {
        "2,4,\"J121\",03,202404,131001,1312345678,\"0000000001\",111111,200,5,1000,\"\"",
        "2,4, \"J121\" ,03 , 202404,131001,1312345678,\"0000000001\",111111,200,5,1000,\"\"",
        "2,4,\"J121\",03,202404,131001,1312345678,\"0000000001\",111111,200,5,1000,\"13,1001\"",
        "2,4,\"J121\",03,202404,131001,1312345678,\"0000000001\",111111,200,5,1000,\"a,b,c\"",
        "2,4,\"J121\",03,202404,131001,1312345678,\"0000000001\",111111,200,5,1000",   // a cell short
        "2,4,\"J121\",03,202404",                                                    // only the head
        "2,4,\"J121\",03,202404,131001,1312345678,\"0000000001\",111111,200,5,1000,\"\",9", // a cell over
        "2,4,\"J121\",03,202404,13\"10\"01,1312345678,\"0000000001\",111111,200,5,1000,\"\"", // quotes inside
        "2,4,'J121',03,202404,131001,1312345678,'0000000001',111111,200,5,1000,''",
        "2,4,\"J121\",03,202404,131001,1312345678,\"0000000001\",-5,200,5,1000,\"\"",     // not written directly
    };
    int counted = 0, copied = 0;
    for (const Split& sp : splits) {
        for (const char* line : lines) {
            TCsvRow row;
            TCsvFile::SplitLine(line, sp.separator, sp.quotes, sp.flags, sp.delStr, row);
            // Room for cells 0 to 6, enough for the head that ends with cell 6. They are filled
            // while the line is being cut, so no row has to be built for them.
            std::string_view head[7];
            std::string out, fromRow;
            int count = -2;
            const bool formatted = FormatLineDirect(MeisaiMeisaiLayout(), line, sp.separator, sp.quotes, sp.flags,
                                                    sp.delStr, 12, false, out, &count, head, 7);
            const bool viaRow = FormatRowDirect(MeisaiMeisaiLayout(), row, 12, false, fromRow);
            if (count == -1) {
                EXPECT_FALSE(formatted) << line;
                ++copied;
                continue;
            }
            ++counted;
            ASSERT_EQ(count, row.Count()) << line;
            EXPECT_EQ(formatted, viaRow) << line;
            if (formatted) {
                EXPECT_EQ(out, fromRow) << line;
            }
            // A line can have fewer cells than were asked for. The one that stops after the month
            // has five, so only those five are compared.
            for (int c = 0; c < std::min(7, count); ++c) {
                EXPECT_EQ(head[c], row.CellAt(c)) << line << " cell " << c;
            }
        }
    }
    // Ten lines under four settings make 40 cases. Both outcomes must occur, or one branch above
    // would pass without being tested.
    EXPECT_GE(counted, 20);
    EXPECT_GE(copied, 4);
}

// A cell written without quotes that holds a comma, a double quote, CR or LF would split or end
// its line: neither formatter writes it (the merges refuse its line), whatever the splitting
// settings; in a quoted cell it is written as read.
TEST(MergeFormatters, APlainCellThatWouldBreakItsLineIsNeverWritten) {
    const TCSVFlags flags[] = {coDelimi | coDelStr, coDelimi | coDelStr | coLTrim | coRTrim, coDelimi};
    for (const char* cell : {"\"13,1001\"", "\"13\"\"1001\"", "\"13\r1001\"", "\"13\n1001\""}) {
        // The cell under test is number 5, which is written without quotes. Its own quotes in the
        // source line are what let the comma or line break get into it.
        const std::string line = std::string("2,4,\"J121\",03,202404,") + cell +
                                 ",1312345678,\"0000000001\",111111,200,5,1000,\"\"";
        for (const TCSVFlags f : flags) {
            // A doubled quote is taken out of the cell where the reader removes its quotes.
            if ((f & coDelStr) && std::string_view(cell).find("\"\"") != std::string_view::npos) continue;
            SCOPED_TRACE(line);
            TCsvRow row;
            TCsvFile::SplitLine(line, ",", "\"", f, "\"", row);
            // The quotes still hold the line together when it is read: 13 cells, numbers 0 to 12,
            // under each of the settings. It is only writing the cell back without them that would
            // break it.
            ASSERT_EQ(row.Count(), 13);
            std::string out;
            EXPECT_FALSE(FormatLineDirect(MeisaiMeisaiLayout(), line, ",", "\"", f, "\"", 12, false, out));
            EXPECT_FALSE(FormatRowDirect(MeisaiMeisaiLayout(), row, 12, false, out));
            // RefusedCell names the first cell that cannot be written, here 5, and gives -1 when
            // there is none, as the last check of this test shows.
            EXPECT_EQ(RefusedCell(MeisaiMeisaiLayout(), row, 12), 5);
        }
    }
    // The same text in the quoted remark is written as read.
    TCsvRow row;
    const std::string line = "2,4,\"J121\",03,202404,131001,1312345678,\"0000000001\",111111,200,5,1000,\"13,1001\"";
    TCsvFile::SplitLine(line, ",", "\"", coDelimi | coDelStr, "\"", row);
    std::string out;
    ASSERT_TRUE(FormatRowDirect(MeisaiMeisaiLayout(), row, 12, false, out));
    // The first four characters are the record type and line number with their commas. The
    // formatter leaves these out, since the payload begins at cell 2.
    EXPECT_EQ(out, line.substr(4));
    EXPECT_EQ(RefusedCell(MeisaiMeisaiLayout(), row, 12), -1);
}

} // namespace
