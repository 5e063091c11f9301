// The support statements before October 2006: sheets of nine lines counted as ceiling(lines
// / 9) with the totals on the last sheet only, the era cells of the service month and claim
// date, the number cells, and the co-payment rows of the two revisions.
#include "UnitSienMeisai.h"

#include <gtest/gtest.h>

using namespace UnitSienMeisai;

namespace {

// Builds the common input of these tests, with both the municipality and the office found; a test
// changes its own copy to reach another case. The yen amounts fit together: 45,000 less the shares
// 1,200 and 300 leaves the 43,500 expected as the claim.
TSienInput input(int lines)
{
    TSienInput in;
    in.ServiceYM = 200603;
    in.JyukyusyaNo = QStringLiteral("1234567890");
    in.RiyousyaName = QStringLiteral("山田　太郎");
    in.HouKubun = 1;
    in.ServiceTotalYen = 45000;
    in.HonninHutan = 1200;
    in.HuyoHutan = 300;
    in.HonninTanka = 100;
    in.HuyoTanka = 50;
    in.SichosonFound = true;
    in.SichosonId = 132012;
    in.SichosonName = QStringLiteral("世田谷区");
    in.OfficeFound = true;
    in.JigyosyaNo1 = QStringLiteral("1310000123");
    in.JigyosyaNo2 = QStringLiteral("5");
    in.JigyosyaName = QStringLiteral("ひまわり");
    // Codes and names carry the index, so lines differ. The name must not be empty, because the
    // sheet test counts a line by its name.
    for (int i = 0; i < lines; ++i)
        in.Lines.push_back({110000 + i, QStringLiteral("身体%1").arg(i), 4020, 3, 12060, 0, QString()});
    return in;
}

const TSienProfile& First() { return GetSienProfile(TSienRevision::First); }

} // namespace

TEST(SienMeisai, SheetsOfNineLinesTotalsOnTheLast)
{
    struct Case {
        int lines, sheets;
        std::vector<int> linesPerSheet;
        const char* why;
    };
    const Case cases[] = {
        {9, 1, {9}, "nine lines fill one sheet"},
        {10, 2, {9, 1}, "the tenth line goes to sheet 2, totals only there"},
        {15, 2, {9, 6}, "15 lines"},
        {0, 1, {0}, "no line: one sheet with the totals"},
        {19, 3, {9, 9, 1}, "19 lines"},
    };
    for (const Case& c : cases) {
        const TSienInput in = input(c.lines);
        // Fatal on purpose: the loop below indexes linesPerSheet by sheet, so a wrong count must
        // stop here.
        ASSERT_EQ(SienSheetCount(in), c.sheets) << c.why;
        for (int s = 0; s < c.sheets; ++s) {
            const TSienSheet sh = SienSheet(First(), in, s);
            int n = 0;
            // Unused places on a sheet have an empty name, so the size of Lines would not tell how
            // many are filled.
            for (const auto& l : sh.Lines)
                n += l.Name.isEmpty() ? 0 : 1;
            EXPECT_EQ(n, c.linesPerSheet[s]) << c.why;
            const bool last = s == c.sheets - 1;
            EXPECT_EQ(sh.Last, last) << c.why;
            EXPECT_EQ(sh.ServiceSoGokei, last ? QStringLiteral("45,000") : QString()) << c.why;
            EXPECT_EQ(sh.SienhiSeikyuGaku, last ? QStringLiteral("43,500 円") : QString()) << c.why;
            // 1,200 + 300 = 1,500; earlier sheets leave the cell empty and do not print a
            // subtotal.
            EXPECT_EQ(sh.TogetuRiyoFutanKei, last ? QStringLiteral("1,500") : QString()) << c.why;
            EXPECT_EQ(sh.Futan[0].Title, last ? QStringLiteral("本　人　分") : QString()) << c.why;
        }
    }
}

TEST(SienMeisai, EraCellsOfMonthAndClaimDate)
{
    const TSienSheet s = SienSheet(First(), input(1), 0);
    EXPECT_EQ(s.EraService, QStringLiteral("平成"));
    // 2006 is Heisei 18. The month 3 has a blank in its tens cell, hence the space in the joined
    // text.
    EXPECT_EQ(s.ServiceY1 + s.ServiceY2 + s.ServiceM1 + s.ServiceM2, QStringLiteral("18 3"));
    EXPECT_EQ(s.EraClaim, QStringLiteral("平成"));
    // The input sets no claim date, yet the cells read year 18, month 4, day 10: the tenth of the
    // month after 200603.
    EXPECT_EQ(s.ClaimE1 + s.ClaimE2 + s.ClaimM1 + s.ClaimM2 + s.ClaimD1 + s.ClaimD2, QStringLiteral("18 410"));
}

TEST(SienMeisai, NumberCellsAndLines)
{
    TSienInput in = input(1);
    in.Lines[0].ServiceCode = 11;
    TSienSheet s = SienSheet(First(), in, 0);
    // The code is right-aligned in six places, so 11 gets four leading blanks.
    EXPECT_EQ(s.Lines[0].Code, QStringLiteral("    11"));
    EXPECT_EQ(s.Lines[0].Tanka, QStringLiteral("4,020"));
    EXPECT_EQ(s.Lines[0].Chosei, QString()) << "#,### shows nothing for 0";
    EXPECT_EQ(s.SichosonNo, QStringLiteral("132012"));
    // The expected text is 0000131000012305: the first number zero-filled to 14 digits, then the
    // second to two.
    EXPECT_EQ(s.JigyosyaNo, QStringLiteral("000013100001230" "5").left(14) + QStringLiteral("05"));
    EXPECT_EQ(s.CircledCategory, 1);
    // Seven digits are one too many for the cells, and the first six are kept. The office suffix x
    // is no number and gives two blanks; category 4 circles nothing.
    in.SichosonId = 1234567;
    in.JigyosyaNo2 = QStringLiteral("x");
    in.HouKubun = 4;
    s = SienSheet(First(), in, 0);
    EXPECT_EQ(s.SichosonNo, QStringLiteral("123456"));
    EXPECT_EQ(s.JigyosyaNo.right(2), QStringLiteral("  "));
    EXPECT_EQ(s.CircledCategory, 0);
    // The numbers are still set in the input, so the empty cells come from the found flags alone.
    in.SichosonFound = false;
    in.OfficeFound = false;
    s = SienSheet(First(), in, 0);
    EXPECT_EQ(s.SichosonNo, QString());
    EXPECT_EQ(s.JigyosyaNo, QString());
}

TEST(SienMeisai, CoPaymentRowsOfApril2006)
{
    // The first row takes HonninTanka and HonninHutan. The second prints 0 although HuyoHutan is
    // 300, and unlike Chosei its zero is shown.
    const TSienSheet s = SienSheet(GetSienProfile(TSienRevision::H1804), input(1), 0);
    EXPECT_EQ(s.Futan[0].Title, QStringLiteral("利用者負担額"));
    EXPECT_EQ(s.Futan[0].Tanka, QStringLiteral("100"));
    EXPECT_EQ(s.Futan[0].Amount, QStringLiteral("1,200"));
    EXPECT_EQ(s.Futan[1].Title, QStringLiteral("社会福祉法人等による軽減額"));
    EXPECT_EQ(s.Futan[1].Amount, QStringLiteral("0"));
}
