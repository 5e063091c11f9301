// The frame of a transmission file the program makes itself: control record, numbered data
// lines, end record, CR LF after every line.

#include "densou/UnitDensouCsv.h"
#include "densou/UnitDensouFrame.h"

#include <gtest/gtest.h>

using namespace nb::densou;

TEST(DensouFrame, ControlDataAndEndRecords) {
    TOutputLines lines;
    for (int i = 0; i < 57; ++i) lines.Add("\"J121\",01");
    EXPECT_EQ(MakeControlRecord(lines.Count(), "J111", "1310000001", 200801),
              "1,1,0,57,\"J11\",0,1310000001,0,\"1\",200801,");
    const std::string text = FramedFileText(MakeControlRecord(lines.Count(), "J111", "1310000001", 200801), lines);
    EXPECT_EQ(text.substr(text.size() - 6), "3,59\r\n");
    EXPECT_NE(text.find("\r\n2,2,\"J121\",01\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n2,58,\"J121\",01\r\n3,59\r\n"), std::string::npos);
}

TEST(DensouFrame, OfficeWithoutNumberLeavesItsCellEmpty) {
    EXPECT_EQ(MakeControlRecord(6, "L111", "", 200809), "1,1,0,6,\"L11\",0,,0,\"1\",200809,");
}

TEST(DensouFrame, CutsKeepWholeDoubleByteCharacters) {
    // "アイ" in CP932 is four bytes; a cut at three keeps one character.
    const std::string kana = "\x83\x41\x83\x43";
    EXPECT_EQ(CutToBytes(kana, 3), "\x83\x41");
    EXPECT_EQ(CutToBytes(kana, 4), kana);
    std::string s;
    AppendPadded(s, 75, 5);
    EXPECT_EQ(s, "00075");
}
