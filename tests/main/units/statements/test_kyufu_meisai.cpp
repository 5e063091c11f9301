// The benefit statement engine over its five revision profiles: addition lines, the
// outing-support merge, the service-kind columns (each from its own totals row), the totals
// rows' texts, the header cells, the sheets with their count and number, the grant area and
// the refusal of a missing unit price.
#include "UnitKyufuMeisai.h"

#include <gtest/gtest.h>

using namespace UnitKyufuMeisai;

namespace {

const TMeisaiProfile& P(TMeisaiRevision r) { return GetMeisaiProfile(r); }

// Baseline totals row for one service. Its amounts agree with each other: a cost of 33600 less the
// claim of 30240 leaves the burden of 3360. No addition field is set here, so a statement gets
// addition lines only when a test fills in their codes and points.
TMeisaiTotal total(int jigyoServiceId = 1)
{
    TMeisaiTotal t;
    t.TotalId = jigyoServiceId;
    t.JigyoServiceId = jigyoServiceId;
    t.ServiceTotalYen = 3000;
    t.SienhiTotalYen = 33600;
    t.SienhiSeikyuYen = 30240;
    t.HonninRiyousyaHutan = 3360;
    t.JissekiUsedSu = 8;
    t.RiyousyaHutanDefault = 3360;
    t.RiyousyaJougenGaku = 9300;
    // The two start dates differ on purpose of comparison: the header test can tell from the
    // printed date whether the home-care date or the outing date was taken.
    t.KyotakuSupplyStartDate = 20210401;
    t.GaisyutuSupplyStartDate = 20200101;
    return t;
}

// Builds one detail line whose amount is always point times count, for example 250 x 2 = 500. The
// code is stored both as a number and as text, because the month decides which of the two is
// printed.
TMeisaiDetail detail(int code, int point, int count, QString remark = QString())
{
    TMeisaiDetail d;
    d.ServiceCode = code;
    d.CharServiceCode = QString::number(code);
    d.ServiceName = QStringLiteral("居介身体%1").arg(code);
    d.ServicePoint = point;
    d.ServiceCount = count;
    d.ServiceSum = point * count;
    d.Tekiyou = remark;
    return d;
}

// Smallest complete input: one recipient, one totals row, one service kind and a home-care office.
// Tests change single fields from here. Pass 0 for details when a test supplies its own lines or
// wants an addition to be the first line.
TMeisaiInput input(int ym, int details = 1)
{
    TMeisaiInput in;
    in.ServiceYM = ym;
    in.Recipient.RiyousyaId = 7;
    in.Recipient.RiyousyaName = QStringLiteral("山田　太郎");
    in.Recipient.JyukyusyaNo = QStringLiteral("1234567890");
    in.Recipient.GaisyutuJyukyusyaNo = QStringLiteral("9900000001");
    in.Recipient.SikyuSichosonId = 132012;
    in.Recipient.FutanJigyousyo = 5;
    in.Totals.push_back(total());
    for (int i = 0; i < details; ++i)
        in.Details.push_back(detail(111000 + i, 250, 2));
    // Pairs service id 1, the id of the default totals row, with item code 11. A test that adds a
    // second totals row has to add its pair here too, as the two-service test does with {2, 12}.
    in.Kinds.push_back({1, 11});
    in.Office.Found = true;
    in.Office.JigyosyaId = 1;
    in.Office.JigyosyaNo1 = QStringLiteral("123");
    in.Office.JigyosyaName = QStringLiteral("ひまわり介護");
    in.Office.SienKubunId = 1;
    in.Office.JigyoServiceId = 1;
    in.Office.TiikiKubunId = 3;
    // The price is held in hundredths of a yen, so 1120 means 11.20 yen per unit and is printed as
    // "1120" by the April 2021 form.
    in.Office.WariaiOfMonth = 1120;
    return in;
}

// Reads one cell of a totals row by key. Column 0 is the first service kind and column 4 the
// total. A struck total and an unknown key come back as marker texts, so either one fails a
// comparison with a readable message. The column is not range-checked, so callers must pass one
// that the row has.
QString row(const TMeisaiSheet& s, const QString& key, int col)
{
    for (const TSyukeiRow& r : s.Syukei)
        if (r.Key == key)
            return r.StrikeTotal && col == 4 ? QStringLiteral("<struck>") : r.Texts[col];
    return QStringLiteral("<no row>");
}

} // namespace

// Every case sets the same six additions on the totals row, so a difference in the resulting lines
// can come only from the profile and the month. The expected order is that of the lines
// themselves, not of the code numbers: 116350 comes before 116010.
TEST(KyufuMeisai, AdditionLinesInProfileOrderAfterTheDetails)
{
    struct Case {
        TMeisaiRevision rev;
        int ym;
        QStringList codes;
        const char* why;
    };
    const Case cases[] = {
        {TMeisaiRevision::R0304, 202210, {QStringLiteral("111000"), QStringLiteral("116350"), QStringLiteral("116359"),
                                          QStringLiteral("116010"), QStringLiteral("116715"), QStringLiteral("116772"),
                                          QStringLiteral("116766")},
         "six additions, codes as text from the first cell"},
        {TMeisaiRevision::H2404, 202010, {QStringLiteral("111000"), QStringLiteral("116010"), QStringLiteral("116715"),
                                          QStringLiteral("116772")},
         "three additions: same building, corona and base-up ignored"},
        {TMeisaiRevision::H2110, 201006, {QStringLiteral("111000"), QStringLiteral("116010")}, "specific office only"},
        {TMeisaiRevision::H1904, 200806, {QStringLiteral("111000"), QStringLiteral("116010")}, "specific office only"},
        {TMeisaiRevision::H1810, 200612, {QStringLiteral("111000")}, "no additions"},
    };
    for (const Case& c : cases) {
        TMeisaiInput in = input(c.ym);
        TMeisaiTotal& t = in.Totals.front();
        t.TatemonoGensanNo = 1;
        t.TatemonoGensanCode = QStringLiteral("116350");
        t.TatemonoGensanPoint = -30;
        t.CoronaCode = QStringLiteral("116359");
        t.CoronaPoint = 1;
        t.KyotakuTokuteiCode = 116010;
        t.KyotakuTokuteiPoint = 100;
        t.SyoguKaizenCode = 116715;
        t.SyoguKaizenPoint = 200;
        t.TokuteiSyoguKaizenCode = 116772;
        t.TokuteiSyoguKaizenPoint = 50;
        t.BaseupKasanCode = 116766;
        t.BaseupKasanPoint = 40;
        const TMeisaiStatement st = BuildMeisai(P(c.rev), in);
        QStringList codes;
        for (const TMeisaiLine& l : st.Lines) {
            // Trimmed because some profiles pad the code with leading spaces; this comparison is
            // about which lines exist and in what order, and the padding has its own test.
            codes << l.CodeText.trimmed();
            if (l.Kasan) {
                // An addition is billed once, so its amount equals its unit value. That includes
                // the building reduction, which stays at -30 instead of being dropped or made
                // positive.
                EXPECT_EQ(l.ServiceCount, 1) << c.why;
                EXPECT_EQ(l.ServiceGokei, l.ServiceTani) << c.why;
            }
        }
        EXPECT_EQ(codes, c.codes) << c.why;
        // Names are checked by position: after the single detail at index 0 come the building
        // reduction, the corona addition and the specific-office addition. Giving the input more
        // details would shift these indexes.
        if (c.rev == TMeisaiRevision::R0304) {
            EXPECT_EQ(st.Lines[1].CodeText, QStringLiteral("116350"));
            EXPECT_EQ(st.Lines[2].ServiceName, QStringLiteral("令和３年９月３０日までの上乗せ分（居介）"));
            EXPECT_EQ(st.Lines[3].ServiceName, QStringLiteral("居介特定事業所加算Ⅰ"));
        }
    }
}

TEST(KyufuMeisai, AdditionCodeCellsTextOrRightAligned)
{
    // With no details the addition is the first line, which is why both forms can be read at index
    // 0.
    TMeisaiInput in = input(202010, 0);
    in.Totals.front().KyotakuTokuteiCode = 116010;
    in.Totals.front().KyotakuTokuteiPoint = 100;
    const TMeisaiStatement r = BuildMeisai(P(TMeisaiRevision::R0304), in);
    const TMeisaiStatement h = BuildMeisai(P(TMeisaiRevision::H2404), in);
    EXPECT_EQ(r.Lines.at(0).CodeText, QStringLiteral("116010"));
    EXPECT_EQ(h.Lines.at(0).CodeText, QStringLiteral("116010"));
    // Six digits fill the cell and look the same either way. Four digits show the difference:
    // R0304 prints the text from the first cell, H2404 right-aligns it in six cells with two
    // leading spaces.
    in.Totals.front().KyotakuTokuteiCode = 1160;  // a short code shows where each form puts it
    EXPECT_EQ(BuildMeisai(P(TMeisaiRevision::R0304), in).Lines.at(0).CodeText, QStringLiteral("1160"));
    EXPECT_EQ(BuildMeisai(P(TMeisaiRevision::H2404), in).Lines.at(0).CodeText, QStringLiteral("  1160"));
}

// A sheet holds 13 lines, details and additions counted together, and an empty statement still
// gets one sheet. So 15 details plus one addition make 16 lines on 2 sheets, and 26 plus one make
// 27 lines on 3 sheets.
TEST(KyufuMeisai, SheetsCountAndNumber)
{
    struct Case {
        TMeisaiRevision rev;
        int details;
        bool tokutei;
        int sheets;
        const char* why;
    };
    const Case cases[] = {
        {TMeisaiRevision::R0304, 0, false, 1, "no line: one blank sheet"},
        {TMeisaiRevision::R0304, 13, false, 1, "13 lines fill one sheet"},
        {TMeisaiRevision::R0304, 13, true, 2, "an addition after 13 details goes to sheet 2"},
        {TMeisaiRevision::R0304, 15, true, 2, "15 details and one addition"},
        {TMeisaiRevision::R0304, 26, true, 3, "27 lines"},
        {TMeisaiRevision::H2110, 13, true, 2, "specific-office line after 13 details"},
        {TMeisaiRevision::H2110, 13, false, 1, "13 details without the addition"},
        {TMeisaiRevision::H1904, 13, true, 2, "April 2007 likewise"},
        {TMeisaiRevision::H1810, 13, true, 1, "no additions in 2006-10"},
        {TMeisaiRevision::H1810, 14, false, 2, "a 14th line"},
    };
    for (const Case& c : cases) {
        // Each profile is given a month from its own period. The H1810 rows use 200612, and the
        // line below moves H2110 and H1904 to 201001 and 200801.
        TMeisaiInput in = input(c.rev == TMeisaiRevision::H1810 ? 200612 : 202104, c.details);
        if (c.rev == TMeisaiRevision::H2110 || c.rev == TMeisaiRevision::H1904)
            in.ServiceYM = c.rev == TMeisaiRevision::H2110 ? 201001 : 200801;
        if (c.tokutei) {
            in.Totals.front().KyotakuTokuteiCode = 116010;
            in.Totals.front().KyotakuTokuteiPoint = 75;
        }
        const TMeisaiStatement st = BuildMeisai(P(c.rev), in);
        // Fatal on purpose of the loop below, which asks for sheets by index up to SheetCount. A
        // wrong count ends the whole test, so later cases are not reported in that run.
        ASSERT_EQ(st.SheetCount, c.sheets) << c.why;
        for (int s = 0; s < st.SheetCount; ++s) {
            const TMeisaiSheet sh = MeisaiSheet(st, s);
            EXPECT_EQ(sh.text(QStringLiteral("itmPageMaxNo")), FormatWidth(2, c.sheets)) << c.why;
            // Sheets are indexed from 0 but numbered from 1 on paper, hence s + 1. Both page cells
            // are two characters wide.
            EXPECT_EQ(sh.text(QStringLiteral("itmPageNo")), FormatWidth(2, s + 1)) << c.why;
        }
    }
}

TEST(KyufuMeisai, SecondSheetContinuesWithTheAdditionsThenBlankLines)
{
    TMeisaiInput in = input(202104, 13);
    // The remark sits on the 13th detail, the last row of the first sheet. If row texts were
    // carried over between sheets, it would turn up in row 12 of the second one, which the loop
    // below would catch.
    in.Details.back().Tekiyou = QStringLiteral("摘要あり");
    in.Totals.front().KyotakuTokuteiCode = 116010;
    in.Totals.front().KyotakuTokuteiPoint = 75;
    in.Totals.front().SyoguKaizenCode = 116715;
    in.Totals.front().SyoguKaizenPoint = 300;
    const TMeisaiStatement st = BuildMeisai(P(TMeisaiRevision::R0304), in);
    // Index 1 is the second sheet. The 13 details have filled the first, so the two additions take
    // its rows 0 and 1.
    const TMeisaiSheet two = MeisaiSheet(st, 1);
    EXPECT_EQ(two.text(QStringLiteral("itmServiceName.0")), QStringLiteral("居介特定事業所加算Ⅰ"));
    // The widths differ by column: units take four cells ("  75"), the count two (" 1") and the
    // amount five ("  300").
    EXPECT_EQ(two.text(QStringLiteral("itmServiceTani.0")), QStringLiteral("  75"));
    EXPECT_EQ(two.text(QStringLiteral("itmServiceCount.0")), QStringLiteral(" 1"));
    EXPECT_EQ(two.text(QStringLiteral("itmServiceGokei.1")), QStringLiteral("  300"));
    // Rows without a line are still written out. The code cell is filled with six blanks, while
    // name and remark are empty texts, so the two kinds of blank are not interchangeable here.
    for (int i = 2; i < 13; ++i) {
        const QString n = QString::number(i);
        EXPECT_EQ(two.text(QStringLiteral("itmServiceName.") + n), QString());
        EXPECT_EQ(two.text(QStringLiteral("itmServiceCode.") + n), QStringLiteral("      "));
        EXPECT_EQ(two.text(QStringLiteral("itmSerciceBikou.") + n), QString()) << "no remark on blank lines";
    }
    // Header and totals repeat on the second sheet.
    EXPECT_EQ(two.text(QStringLiteral("itmSyogaiName")), QStringLiteral("山田　太郎"));
    EXPECT_EQ(row(two, QStringLiteral("Hiyou"), 0), QStringLiteral(" 33600"));
}

// Rows a and b agree in code, price and remark and become one line: count 2 + 1 = 3, amount 180 +
// 90 = 270, and the unit price stays 90 instead of being added up. Row c differs only in its
// remark, and that is enough to keep it on its own line.
TEST(KyufuMeisai, OutingSupportRowsOfOneCodeAndRemarkMerge)
{
    TMeisaiInput in = input(200807, 0);
    TMeisaiDetail a = detail(711801, 90, 2);
    TMeisaiDetail b = detail(711801, 90, 1);
    TMeisaiDetail c = detail(711801, 90, 1, QStringLiteral("通学"));
    in.Details = {a, b, c};
    const TMeisaiStatement st = BuildMeisai(P(TMeisaiRevision::H1904), in);
    // Fatal, since the next lines index into Lines and would read past the end if the merge gave
    // fewer lines.
    ASSERT_EQ(st.Lines.size(), 2u);
    EXPECT_EQ(st.Lines[0].ServiceTani, 90);
    EXPECT_EQ(st.Lines[0].ServiceCount, 3);
    EXPECT_EQ(st.Lines[0].ServiceGokei, 270);
    EXPECT_EQ(st.Lines[1].ServiceCount, 1);
    EXPECT_EQ(st.Lines[1].Tekiyou, QStringLiteral("通学"));
}

TEST(KyufuMeisai, DetailCodeFromCharacterCodeFrom201804)
{
    TMeisaiInput in = input(201804, 0);
    // The number is 0 and the character code holds a letter, so the printed cell shows which of
    // the two fields was used.
    TMeisaiDetail d = detail(0, 100, 1);
    d.CharServiceCode = QStringLiteral("11A001");
    in.Details = {d, detail(111000, 100, 1)};
    const TMeisaiStatement st = BuildMeisai(P(TMeisaiRevision::H2404), in);
    EXPECT_EQ(st.Lines[0].CodeText, QStringLiteral("11A001"));
    EXPECT_EQ(st.Lines[1].CodeText, QStringLiteral("111000"));
    // Only the month changes while the profile stays H2404, which shows that the switch depends on
    // the service month within one revision. One month earlier the numeric field is printed,
    // right-aligned in six cells, so 0 becomes five blanks and a zero.
    in.ServiceYM = 201803;
    EXPECT_EQ(BuildMeisai(P(TMeisaiRevision::H2404), in).Lines[0].CodeText, QStringLiteral("     0"));
}

TEST(KyufuMeisai, TotalsRowsPerRevision)
{
    struct Case {
        TMeisaiRevision rev;
        int ym;
        QString key;
        int col;
        QString text;
        const char* why;
    };
    // 12345 is chosen because it divides unevenly in both formulas: a tenth is 1234.5 and prints
    // as 1234, and 90 percent is 11110.5 and prints as 11110. Fractions are cut off, not rounded
    // up, so changing to rounding would break these rows.
    const Case cases[] = {
        {TMeisaiRevision::R0304, 202104, QStringLiteral("Seikyu"), 0, QStringLiteral("  1234"), "one tenth of 12345, exact"},
        {TMeisaiRevision::H2404, 201504, QStringLiteral("Seikyu"), 0, QStringLiteral("  1234"), "one tenth"},
        {TMeisaiRevision::H2110, 201001, QStringLiteral("Seikyu"), 0, QStringLiteral(" 11110"), "90 percent of 12345"},
        {TMeisaiRevision::H1904, 200801, QStringLiteral("Kyufu"), 0, QStringLiteral(" 90"), "benefit rate"},
        {TMeisaiRevision::H1810, 200612, QStringLiteral("Seikyu"), 0, QStringLiteral(" 11110"), "90 percent"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("Hiyou"), 4, QStringLiteral(" 12345"), "total column sums"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("Tanka"), 0, QStringLiteral("1120"), "unit price of the month"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("Tanka"), 4, QStringLiteral("<struck>"), "struck"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("Seikyu"), 4, QStringLiteral("<struck>"), "struck"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("Riyousya"), 4, QStringLiteral("<struck>"), "struck"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("Riyousya"), 0, QStringLiteral("     0"), "%6d row prints 0"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("Riyousya"), 1, QStringLiteral("      "), "no kind: blanks"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("KetteiRiyousyaFutan"), 0, QStringLiteral("     0"), "%6d row"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("KetteiRiyousyaFutan"), 4, QStringLiteral("     0"), "%6d total"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("SichousonSeikyu"), 0, QStringLiteral("      "), "0 blank"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("TokubetuTaisaku"), 4, QStringLiteral("      "), "always empty"},
        {TMeisaiRevision::R0304, 202104, QStringLiteral("Tani"), 0, QStringLiteral("  1000"), "units"},
        {TMeisaiRevision::H1810, 200612, QStringLiteral("Tani"), 0, QStringLiteral("  1000"), "units alone"},
        {TMeisaiRevision::H1810, 200612, QStringLiteral("Kyufu"), 4, QStringLiteral("<struck>"), "struck rate"},
        {TMeisaiRevision::H1810, 200612, QStringLiteral("ChouseiRiyousya"), 4, QStringLiteral("      "), "blank"},
    };
    for (const Case& c : cases) {
        TMeisaiInput in = input(c.ym);
        TMeisaiTotal& t = in.Totals.front();
        // Despite its name this field feeds the unit row: 1000 here is what the Tani cells print.
        t.ServiceTotalYen = 1000;
        t.SienhiTotalYen = 12345;
        // The zero burdens separate two kinds of row. Riyousya and KetteiRiyousyaFutan print a 0
        // in six cells, whereas other rows leave blanks, so the zero rule belongs to the row and
        // not to the value.
        t.RiyousyaHutanDefault = 0;
        t.HonninRiyousyaHutan = 0;
        // A negative claim must not reach the paper: the SichousonSeikyu cell is expected to hold
        // six blanks instead of -5.
        t.SienhiSeikyuYen = -5;
        const TMeisaiStatement st = BuildMeisai(P(c.rev), in);
        EXPECT_EQ(row(MeisaiSheet(st, 0), c.key, c.col), c.text) << c.why;
    }
    // The number of totals rows belongs to the form: 16 for April 2021 and 17 for October 2009 and
    // October 2006. A row lost or added by mistake is caught here even if no case above looks at
    // its key.
    EXPECT_EQ(MeisaiSheet(BuildMeisai(P(TMeisaiRevision::R0304), input(202104)), 0).Syukei.size(), 16u);
    EXPECT_EQ(MeisaiSheet(BuildMeisai(P(TMeisaiRevision::H2110), input(201001)), 0).Syukei.size(), 17u);
    EXPECT_EQ(MeisaiSheet(BuildMeisai(P(TMeisaiRevision::H1810), input(200612)), 0).Syukei.size(), 17u);
}

// 360 units at 3,600 yen, the cost the record form gives a mobility month at any region
// class: the statement prints the price of those amounts, 10.00 yen; a home-care office of the
// same class prints its region's price, as it always has.
TEST(KyufuMeisai, MobilityStatementStatesTheUnitPriceOfItsOwnAmounts)
{
    struct Case {
        TMeisaiRevision rev;
        int ym;
        int sienKubun;
        const char* tanka;
    };
    // Region class 3 comes from input() and is the same in every row; only the support kind
    // changes. Kind 2 expects 1000, and 360 units at 10.00 yen do give 3600. Kind 1 expects 1036,
    // the class price, and not the 1120 set as the office's monthly price.
    const Case cases[] = {
        {TMeisaiRevision::H1810, 200612, 2, "1000"}, {TMeisaiRevision::H1904, 200804, 2, "1000"},
        {TMeisaiRevision::H2110, 202305, 2, "1000"}, {TMeisaiRevision::H1810, 200612, 1, "1036"},
        {TMeisaiRevision::H1904, 200804, 1, "1036"}, {TMeisaiRevision::H2110, 202305, 1, "1036"},
    };
    for (const Case& c : cases) {
        // The expectations below carry no message of their own; this adds the month and support
        // kind to any failure inside the loop.
        SCOPED_TRACE(std::to_string(c.ym) + " support kind " + std::to_string(c.sienKubun));
        TMeisaiInput in = input(c.ym);
        in.Office.SienKubunId = c.sienKubun;
        TMeisaiTotal& t = in.Totals.front();
        t.ServiceTotalYen = 360;
        t.SienhiTotalYen = 3600;
        const TMeisaiSheet sh = MeisaiSheet(BuildMeisai(P(c.rev), in), 0);
        EXPECT_EQ(row(sh, QStringLiteral("Tanka"), 0), QString::fromLatin1(c.tanka));
        EXPECT_EQ(row(sh, QStringLiteral("Tani"), 0).trimmed(), QStringLiteral("360"));
        EXPECT_EQ(row(sh, QStringLiteral("Hiyou"), 0).trimmed(), QStringLiteral("3600"));
    }
}

// Which points count as units depends on the revision. R0304 gives 1000 + 100 + 7 + 20 + 3 + 40 =
// 1170, H2404 leaves out the base-up 40 and gives 1130, H2110 takes just the specific-office 100,
// and H1810 takes none. The corona 9 and the building reduction of -50 are set but appear in no
// sum.
TEST(KyufuMeisai, UnitsByRevision)
{
    TMeisaiInput in = input(202210);
    TMeisaiTotal& t = in.Totals.front();
    t.ServiceTotalYen = 1000;
    t.KyotakuTokuteiCode = 116010;
    t.KyotakuTokuteiPoint = 100;
    t.SyoguKaizen = 1;
    t.SyoguKaizenSeikyuGaku = 7;
    t.SyoguKaizenPoint = 20;
    t.TokuteiSyoguKaizenPoint = 3;
    t.BaseupKasanPoint = 40;
    t.CoronaPoint = 9;
    t.TatemonoGensanPoint = -50;
    EXPECT_EQ(BuildMeisai(P(TMeisaiRevision::R0304), in).Columns[0].Tani, 1000 + 100 + 7 + 20 + 3 + 40);
    EXPECT_EQ(BuildMeisai(P(TMeisaiRevision::H2404), in).Columns[0].Tani, 1000 + 100 + 7 + 20 + 3);
    EXPECT_EQ(BuildMeisai(P(TMeisaiRevision::H2110), in).Columns[0].Tani, 1100);
    EXPECT_EQ(BuildMeisai(P(TMeisaiRevision::H1810), in).Columns[0].Tani, 1000);
    // Leaves the 100 points in place and removes only the code. t refers to the row inside in, so
    // the next build sees the change, and the units fall back to 1000.
    t.KyotakuTokuteiCode = 0;  // the point counts only with its code
    EXPECT_EQ(BuildMeisai(P(TMeisaiRevision::H1904), in).Columns[0].Tani, 1000);
}

TEST(KyufuMeisai, TwoServiceRowsGiveOneStatementWithTheirOwnColumns)
{
    TMeisaiInput in = input(202104, 1);
    TMeisaiTotal second = total(2);
    // The row id no longer equals the service id 2, so a column that looked up its totals by the
    // wrong id would not find the figures of the second service.
    second.TotalId = 9;
    second.SienhiTotalYen = 10000;
    second.SienhiSeikyuYen = 9000;
    second.HonninRiyousyaHutan = 1000;
    second.RiyousyaHutanDefault = 1000;
    // The cap is set below the burden of 1000, so the smaller of the two is 500. In the first row
    // it is the other way round, a burden of 3360 under a cap of 9300.
    second.RiyousyaJougenGaku = 500;
    second.JissekiUsedSu = 3;
    second.KyotakuTokuteiCode = 116011;
    second.KyotakuTokuteiPoint = 60;
    in.Totals.front().KyotakuTokuteiCode = 116010;
    in.Totals.front().KyotakuTokuteiPoint = 30;
    in.Totals.push_back(second);
    in.Details.push_back(detail(121000, 300, 1));
    in.Kinds.push_back({2, 12});
    const TMeisaiStatement st = BuildMeisai(P(TMeisaiRevision::R0304), in);
    EXPECT_EQ(st.Columns[0].Hiyou, 33600);
    EXPECT_EQ(st.Columns[1].Hiyou, 10000);
    EXPECT_EQ(st.Columns[0].KetteiRiyousyaFutan, 3360);
    EXPECT_EQ(st.Columns[1].KetteiRiyousyaFutan, 1000);
    EXPECT_EQ(st.Columns[1].SichousonSeikyu, 9000);
    EXPECT_EQ(st.Columns[1].JogenGetugaku, 500) << "the smaller of its own burden and cap";
    EXPECT_EQ(st.Columns[1].Nissuu, 3);
    const TMeisaiSheet sh = MeisaiSheet(st, 0);
    // The total column adds the service columns: 30240 + 9000 = 39240 for the claim and 3360 +
    // 1000 = 4360 for the burden. With a single service a total copied from the first column would
    // pass unnoticed.
    EXPECT_EQ(row(sh, QStringLiteral("SichousonSeikyu"), 4), QStringLiteral(" 39240"));
    EXPECT_EQ(row(sh, QStringLiteral("KetteiRiyousyaFutan"), 4), QStringLiteral("  4360"));
    // The additions of both rows in key order, after both detail lines.
    ASSERT_EQ(st.Lines.size(), 4u);
    EXPECT_EQ(st.Lines[2].CodeText, QStringLiteral("116010"));
    EXPECT_EQ(st.Lines[3].CodeText, QStringLiteral("116011"));
    EXPECT_EQ(sh.text(QStringLiteral("itmServiceItemCode.1")), QStringLiteral("12"));
}

TEST(KyufuMeisai, HeaderCells)
{
    TMeisaiInput in = input(202104);
    const TMeisaiSheet r = MeisaiSheet(BuildMeisai(P(TMeisaiRevision::R0304), in), 0);
    EXPECT_EQ(r.text(QStringLiteral("itmSeikyuWareki")), QStringLiteral("令和"));
    // Year and month in the era calendar, with the year right-aligned: 2021 is Reiwa 3, so 202104
    // prints as " 304". The era name goes into a cell of its own.
    EXPECT_EQ(r.text(QStringLiteral("itmSeikyu_ym")), QStringLiteral(" 304"));
    // The office number "123" is padded with zeros to ten digits, unlike the money and count
    // cells, which are padded with blanks.
    EXPECT_EQ(r.text(QStringLiteral("itmJigyosyo")), QStringLiteral("0000000123"));
    EXPECT_EQ(r.text(QStringLiteral("itmSichoson")), QStringLiteral("132012"));
    EXPECT_EQ(r.text(QStringLiteral("itmJoseiNo_1")), QStringLiteral("      "));
    EXPECT_EQ(r.text(QStringLiteral("itmTiikiKubun")), QStringLiteral("３級地"));
    EXPECT_EQ(r.text(QStringLiteral("itmJogen")), QStringLiteral(" 9300"));
    EXPECT_EQ(r.text(QStringLiteral("itmServiceStart_T2.0")), QStringLiteral("令和"));
    // 20210401, the home-care start date, as Reiwa 3 April 1 in six cells. The second slot has no
    // service and so gets six blanks and no era name.
    EXPECT_EQ(r.text(QStringLiteral("itmServiceStart.0")), QStringLiteral(" 30401"));
    EXPECT_EQ(r.text(QStringLiteral("itmServiceStart.1")), QStringLiteral("      "));
    EXPECT_EQ(r.text(QStringLiteral("itmServiceStart_T2.1")), QString());
    EXPECT_EQ(r.text(QStringLiteral("itmRiyouNisuu.0")), QStringLiteral(" 8"));

    // The October 2009 revision serves a mobility office in 2022-01: the era is Reiwa.
    in.ServiceYM = 202201;
    // Switching the support kind to 2 changes which fields are read: the recipient number becomes
    // the outing-support one, and the start date becomes 20200101, printed as Reiwa 2 January 1.
    in.Office.SienKubunId = 2;
    const TMeisaiSheet h = MeisaiSheet(BuildMeisai(P(TMeisaiRevision::H2110), in), 0);
    EXPECT_EQ(h.text(QStringLiteral("itmSeikyuWareki")), QStringLiteral("令和"));
    EXPECT_EQ(h.text(QStringLiteral("itmSeikyu_ym")), QStringLiteral(" 401"));
    EXPECT_EQ(h.text(QStringLiteral("itmTiikiKubun")), QString()) << "no region class for a mobility office";
    EXPECT_EQ(h.text(QStringLiteral("itmJukyusya")), QStringLiteral("9900000001"));
    EXPECT_EQ(h.text(QStringLiteral("itmServiceStart_T2.0")), QStringLiteral("令和"));
    EXPECT_EQ(h.text(QStringLiteral("itmServiceStart.0")), QStringLiteral(" 20101"));
    EXPECT_EQ(h.text(QStringLiteral("itmServiceStart_T2.1")), QStringLiteral("平成")) << "layout text kept";
    EXPECT_EQ(BuildMeisai(P(TMeisaiRevision::H2110), in).Columns[0].Tanka, 1000) << "ten yen, its amounts' price";

    // Back to a home-care office, with a month in the previous era: 2009 is Heisei 21, a two-digit
    // year that leaves no leading blank. The same class 3 that R0304 names ３級地 is named 甲地 on this
    // form.
    in.ServiceYM = 200910;
    in.Office.SienKubunId = 1;
    const TMeisaiSheet h09 = MeisaiSheet(BuildMeisai(P(TMeisaiRevision::H2110), in), 0);
    EXPECT_EQ(h09.text(QStringLiteral("itmSeikyuWareki")), QStringLiteral("平成"));
    EXPECT_EQ(h09.text(QStringLiteral("itmSeikyu_ym")), QStringLiteral("2110"));
    EXPECT_EQ(h09.text(QStringLiteral("itmTiikiKubun")), QStringLiteral("甲地"));
}

TEST(KyufuMeisai, CapManagementOffice)
{
    struct Case {
        int kekka;
        int sienKubun;
        bool found;
        QString no, result, amount;
        const char* why;
    };
    // The three cells are blanked by different rules. Result 4 removes the result and the amount
    // but keeps the office number; a mobility office or an unknown managing office removes all
    // three. An empty number is ten blanks and an empty amount five, while an empty result is an
    // empty text.
    const Case cases[] = {
        {2, 1, true, QStringLiteral("1310000001"), QStringLiteral("2"), QStringLiteral(" 4500"), "managed"},
        {4, 1, true, QStringLiteral("1310000001"), QString(), QStringLiteral("     "), "result 4: empty"},
        {2, 2, true, QStringLiteral("          "), QString(), QStringLiteral("     "), "mobility office: empty"},
        {2, 1, false, QStringLiteral("          "), QString(), QStringLiteral("     "), "no such office"},
    };
    for (const Case& c : cases) {
        TMeisaiInput in = input(202104);
        in.Totals.front().JogenKanriKekka = c.kekka;
        in.Totals.front().JogenKanriGaku = 4500;
        in.Office.SienKubunId = c.sienKubun;
        // Filled by position: found flag, office number, name. The number is present even when
        // found is false, so the last case shows that the flag decides and not the text.
        in.KanriOffice = {c.found, QStringLiteral("1310000001"), QStringLiteral("上限管理事業所")};
        const TMeisaiSheet s = MeisaiSheet(BuildMeisai(P(TMeisaiRevision::R0304), in), 0);
        EXPECT_EQ(s.text(QStringLiteral("itmJogenJigyosyo")), c.no) << c.why;
        EXPECT_EQ(s.text(QStringLiteral("ItemJogenKekka")), c.result) << c.why;
        EXPECT_EQ(s.text(QStringLiteral("itemKanriKekka")), c.amount) << c.why;
    }
}

TEST(KyufuMeisai, GrantAreaOfTheOctober2009Revision)
{
    TMeisaiInput in = input(201001);
    // The value 1 turns the grant area on and the value 2 turns it off, although the amount of
    // 2500 stays set in both builds.
    in.Totals.front().SyoguKaizen = 1;
    in.Totals.front().SyoguKaizenSeikyuGaku = 2500;
    const TMeisaiSheet s = MeisaiSheet(BuildMeisai(P(TMeisaiRevision::H2110), in), 0);
    // The expected number keeps the first two digits of the recipient's municipality id 132012 and
    // has zeros for the rest.
    EXPECT_EQ(s.text(QStringLiteral("itemSeikyusakiNo")), QStringLiteral("130000"));
    EXPECT_EQ(s.text(QStringLiteral("itemServiceSyurui.1")), QStringLiteral("11"));
    EXPECT_EQ(s.text(QStringLiteral("itemSeikyugaku.1")), QStringLiteral("  2500"));
    in.Totals.front().SyoguKaizen = 2;
    const TMeisaiSheet two = MeisaiSheet(BuildMeisai(P(TMeisaiRevision::H2110), in), 0);
    EXPECT_EQ(two.text(QStringLiteral("itemSeikyusakiNo")), QStringLiteral("      "));
    EXPECT_EQ(two.text(QStringLiteral("itemSeikyugaku.1")), QStringLiteral("      "));
    // Asks for the cell itself, not its text, to show that the April 2007 form has no grant area
    // at all, as opposed to one printed blank.
    EXPECT_EQ(MeisaiSheet(BuildMeisai(P(TMeisaiRevision::H1904), in), 0).cell(QStringLiteral("itemSeikyusakiNo")), nullptr);
}

// Two burdens on either side of the ceiling of 24600. At 5000 both the reduction and the burden
// after it are 0. At 30000 the reduction is half the ceiling, 12300, and the burden left is 24600
// - 12300 = 12300, so it is counted from the ceiling and not from the 30000.
TEST(KyufuMeisai, SocialWelfareReductionOfOctober2006)
{
    TMeisaiInput in = input(200612);
    in.Recipient.FutanSyafukuKeigen = 1;
    in.Recipient.RiyosyaKaisouId = 3;  // ceiling 24600, half 12300
    in.Totals.front().RiyousyaHutanDefault = 5000;
    in.Totals.front().RiyousyaJougenGaku = 24600;
    const TMeisaiStatement st = BuildMeisai(P(TMeisaiRevision::H1810), in);
    EXPECT_EQ(st.Columns[0].Keigen, 0);
    EXPECT_EQ(st.Columns[0].KeigenGoRiyousya, 0);
    const TMeisaiSheet s = MeisaiSheet(st, 0);
    // Both reduction rows print a zero in six cells, so "no reduction" appears on the form as a 0
    // and not as blanks.
    EXPECT_EQ(row(s, QStringLiteral("KeigenGoRiyousya"), 0), QStringLiteral("     0"));
    EXPECT_EQ(row(s, QStringLiteral("Keigen"), 0), QStringLiteral("     0"));
    EXPECT_EQ(s.text(QStringLiteral("ItemSyafukuKeigen")), QStringLiteral("2"));

    in.Totals.front().RiyousyaHutanDefault = 30000;  // at or above the ceiling: half of it
    const TMeisaiStatement big = BuildMeisai(P(TMeisaiRevision::H1810), in);
    EXPECT_EQ(big.Columns[0].Keigen, 12300);
    EXPECT_EQ(big.Columns[0].KeigenGoRiyousya, 12300);
}

TEST(KyufuMeisai, WideValuesAreKeptWholeAndNamed)
{
    TMeisaiInput in = input(201001, 0);
    // 1000 x 120 = 120000 needs six digits where the amount has five cells, and 120 needs three
    // where this form has two for the count.
    TMeisaiDetail d = detail(111000, 1000, 120);
    in.Details = {d};
    const TMeisaiSheet h2110 = MeisaiSheet(BuildMeisai(P(TMeisaiRevision::H2110), in), 0);
    EXPECT_EQ(h2110.text(QStringLiteral("itmServiceCount.0")), QStringLiteral("120"));
    // A value too wide for its cell is neither cut nor refused: its full text stays and the cell's
    // key is added to Overflows, which is how a caller can find out about it.
    EXPECT_TRUE(h2110.Overflows.contains(QStringLiteral("itmServiceCount.0")));
    EXPECT_TRUE(h2110.Overflows.contains(QStringLiteral("itmServiceGokei.0"))) << "120000 units in five cells";
    in.ServiceYM = 200801;
    // Same detail on the April 2007 form: three count cells hold 120 exactly, so the limit depends
    // on the profile and a full cell does not count as an overflow.
    const TMeisaiSheet h1904 = MeisaiSheet(BuildMeisai(P(TMeisaiRevision::H1904), in), 0);
    EXPECT_EQ(h1904.text(QStringLiteral("itmServiceCount.0")), QStringLiteral("120"));
    EXPECT_FALSE(h1904.Overflows.contains(QStringLiteral("itmServiceCount.0"))) << "three count cells";
}

// MeisaiInputError returns a message when the statement cannot be priced and an empty optional
// when it can. Whether the office's monthly price is needed depends on both the profile and the
// service month, so the cases below vary each in turn.
TEST(KyufuMeisai, MissingUnitPriceStopsWithTheOfficeNamed)
{
    TMeisaiInput in = input(202404);
    in.Office.WariaiOfMonth.reset();
    const auto err = MeisaiInputError(P(TMeisaiRevision::R0304), in);
    // Fatal because the next lines dereference the result. The message must name the office and
    // the month, since those tell the user which price to enter.
    ASSERT_TRUE(err);
    EXPECT_TRUE(err->contains(QStringLiteral("ひまわり介護")));
    EXPECT_TRUE(err->contains(QStringLiteral("2024年4月")));
    // A price of 0 is refused like an absent one; it stays 0 for the remaining checks, so the two
    // accepted cases pass without any usable monthly price.
    in.Office.WariaiOfMonth = 0;
    EXPECT_TRUE(MeisaiInputError(P(TMeisaiRevision::R0304), in));
    in.ServiceYM = 201203;  // before the ratio columns the class price serves
    EXPECT_FALSE(MeisaiInputError(P(TMeisaiRevision::H2404), in));
    in.ServiceYM = 202404;
    EXPECT_FALSE(MeisaiInputError(P(TMeisaiRevision::H2110), in)) << "class price in every month";
}

TEST(KyufuMeisai, ProfilesByClassName)
{
    // Looks up each profile by name and checks that it carries the same name, so two table entries
    // swapped or a misspelt one would fail. These are the class names that the print buttons yield
    // for the benefit statement.
    for (const char* n : {"TRepKyotakuKyufuMeisai_R0304", "TRepKyotakuKyufuMeisai_H2404", "TRepKyotakuKyufuMeisai_H2110",
                          "TRepKyotakuKyufuMeisai_H1904", "TRepKyotakuKyufuMeisai_H1810"}) {
        const TMeisaiProfile* p = FindMeisaiProfile(QString::fromLatin1(n));
        // Fatal because p is dereferenced on the next line. An unknown name gives a null pointer,
        // so callers have to test the result before using it.
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(p->ClassName, QString::fromLatin1(n));
    }
    EXPECT_EQ(FindMeisaiProfile(QStringLiteral("TRepOther")), nullptr);
}
