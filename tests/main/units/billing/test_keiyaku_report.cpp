/*
 * Checks two outputs made from the same contract rows: the printed report and the comma-separated
 * data file. The report tests go from code lookup and cell texts to the pager, which splits a list
 * of printed rows into pages by row index. The data tests turn a row into a record of fields, join
 * it into a line and encode that as CP932 bytes. Most tests start from one baseline row and change
 * just the fields they are about.
 */
#include "UnitKeiyakuData.h"
#include "UnitKeiyakuReport.h"
#include "platform/text/Cp932.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace nb::billing;

namespace {
// Baseline row of kind 1. The third argument lands in KeiyakuServiceSu, which is read as minutes
// here but as a plain count once a test switches JigyoServiceNaiyouId to a kind that is not timed.
TKeiyakuRow homeCare(int service, int start, std::int64_t minutes, int reason = 1)
{
    TKeiyakuRow r;
    r.HouKubun = 1;
    r.JigyoServiceNaiyouId = 1;
    r.KeiyakuServiceId = service;
    r.StartDate = start;
    r.KeiyakuServiceSu = minutes;
    r.HenkouRiyuuId = reason;
    r.SichosonId = 131016;
    r.JigyosyaNo1 = QStringLiteral("1312345678");
    r.JigyosyaNo2 = QStringLiteral("5");
    r.JyukyusyaNo = QStringLiteral("0000012345");
    r.KisaiNo = QStringLiteral("2");
    r.SiteiKijyunKubunId = 1;
    return r;
}
// The pager cases differ only in group key and change reason, so the other texts keep their
// defaults.
TSolutionInfo row(int group, int reason)
{
    TSolutionInfo s;
    s.GroupKey = QString::number(group);
    s.HenkouRiyuuId = reason;
    return s;
}
} // namespace

TEST(KeiyakuReport, CodesByStartDateAndRevision)
{
    // Home-care mobility (service 3) is the outing-support row from 2006-04-01.
    EXPECT_EQ(KeiyakuCodeOf(homeCare(3, 20060331, 600), TKeiyakuRevision::First).Code, QStringLiteral("113000"));
    EXPECT_EQ(KeiyakuCodeOf(homeCare(3, 20060401, 600), TKeiyakuRevision::First).Code, QStringLiteral("161000"));
    // Under kind 1, service 4 is moved to key 7 from this date, while service 3 of kind 2 keeps
    // its own number.
    EXPECT_EQ(KeiyakuServiceKey(1, 4, 20060401), 7);
    EXPECT_EQ(KeiyakuServiceKey(2, 3, 20060401), 3);
    TKeiyakuRow none = homeCare(9, 20060101, 0);
    none.JigyoServiceNaiyouId = 9;
    // A kind without a code row gives six blanks, not an empty string, so that it still fills
    // three code fields of two characters.
    EXPECT_EQ(KeiyakuCodeOf(none, TKeiyakuRevision::First).Code, QStringLiteral("      "));
    TKeiyakuRow kind5 = none;
    kind5.JigyoServiceNaiyouId = 5;
    kind5.KeiyakuServiceId = 1;
    const TKeiyakuCodeText k5 = KeiyakuCodeOf(kind5, TKeiyakuRevision::H1810);
    // Kind 5 does have a code, all zeros, but no name. It must stay distinct from the blanks of a
    // missing code row.
    EXPECT_EQ(k5.Code, QStringLiteral("000000"));
    EXPECT_TRUE(k5.Name.isEmpty());
    EXPECT_EQ(KeiyakuRevisionOf(20060930), TKeiyakuRevision::First);
    EXPECT_EQ(KeiyakuRevisionOf(20061001), TKeiyakuRevision::H1810);
}

TEST(KeiyakuReport, RowAsPrinted)
{
    TKeiyakuRow r = homeCare(1, 20061001, 1805);
    r.UsedServiceSu = 0;
    r.YobiKubun = 1;
    const TSolutionInfo h = MakeSolutionInfo(r, TKeiyakuRevision::H1810);
    // 1805 / 60 = 30.083, printed as 30.08.
    EXPECT_EQ(h.SupplyAmount, QStringLiteral("30.08"));
    EXPECT_EQ(h.UsedAmount, QStringLiteral("0"));
    // YobiKubun 1 puts 予備 before the KisaiNo of 2. The data file shows the same flag as an
    // asterisk in a field of its own.
    EXPECT_EQ(h.KisaiNo, QStringLiteral("予備2"));
    EXPECT_EQ(h.StartDate, QStringLiteral("H18.10.1"));
    EXPECT_EQ(h.EndDate, QString());
    // Mobility support counts minutes from 2006-10 only; day service never.
    r.JigyoServiceNaiyouId = 2;
    r.KeiyakuServiceSu = 1830;
    // The same 1830 is 30.50 hours in one revision and stays a bare count in the other.
    EXPECT_EQ(MakeSolutionInfo(r, TKeiyakuRevision::H1810).SupplyAmount, QStringLiteral("30.50"));
    EXPECT_EQ(MakeSolutionInfo(r, TKeiyakuRevision::First).SupplyAmount, QStringLiteral("1830"));
    // The unit depends on revision, kind and service together: kind 5 has a monthly unit under
    // H1810 and none in the first revision.
    EXPECT_EQ(KeiyakuUnit(TKeiyakuRevision::H1810, 1, 5), QStringLiteral("回"));
    EXPECT_EQ(KeiyakuUnit(TKeiyakuRevision::H1810, 5, 1), QStringLiteral("ヶ月"));
    EXPECT_EQ(KeiyakuUnit(TKeiyakuRevision::First, 2, 1), QStringLiteral("日"));
    EXPECT_EQ(KeiyakuUnit(TKeiyakuRevision::First, 3, 3), QString());
    EXPECT_EQ(KeiyakuUnit(TKeiyakuRevision::First, 5, 1), QString());
    // Where the first revision has no word for the value, the brackets are still printed, empty.
    EXPECT_EQ(KeiyakuTitle(TKeiyakuRevision::First, 4), QStringLiteral("（）　居宅支援"));
    EXPECT_EQ(KeiyakuTitle(TKeiyakuRevision::H1810, 4), QStringLiteral("（児童）　居宅支援"));
    EXPECT_EQ(KeiyakuTitle(TKeiyakuRevision::H1810, 3), QStringLiteral("（精神障害者）　居宅支援"));
}

TEST(KeiyakuReport, OfficeCellsOfBothRevisions)
{
    const auto h = KeiyakuOfficeCells(QStringLiteral("1312345678"), QStringLiteral("5"), TKeiyakuRevision::H1810);
    // Ten digits, then the second number padded to two, then four empty cells: 16 in all. The
    // separator makes the empty cells visible.
    EXPECT_EQ(QStringList(h.begin(), h.end()).join(QLatin1Char('|')), QStringLiteral("1|3|1|2|3|4|5|6|7|8|0|5||||"));
    const auto f = KeiyakuOfficeCells(QStringLiteral("1312345678"), QStringLiteral("5"), TKeiyakuRevision::First);
    // The first revision also has 16 cells, but fills the spare four with zeros and puts them in
    // front.
    EXPECT_EQ(QStringList(f.begin(), f.end()).join(QString()), QStringLiteral("0000131234567805"));
    const auto bad = KeiyakuOfficeCells(QStringLiteral("123"), QStringLiteral("x"), TKeiyakuRevision::H1810);
    // A short number is padded on the left to ten digits; a second number that is not numeric
    // leaves two blank cells instead of zeros.
    EXPECT_EQ(QStringList(bad.begin(), bad.end()).join(QString()), QStringLiteral("0000000123  "));
    const auto s = KeiyakuSichosonCells(1016);
    EXPECT_EQ(QStringList(s.begin(), s.end()).join(QString()), QStringLiteral("001016"));
}

TEST(KeiyakuReport, Pager)
{
    struct Case {
        const char* name;
        TSolutionList rows;
        std::vector<std::pair<std::vector<int>, std::vector<int>>> pages; // contract rows, termination rows
    };
    // Each pair is group and reason; its position in the list is the row index that the expected
    // pages refer to.
    auto rows = [](std::initializer_list<std::pair<int, int>> list) {
        TSolutionList out;
        for (auto [g, reason] : list) out.push_back(row(g, reason));
        return out;
    };
    // Reasons 1 and 3 go to the contract part, 2 and 4 to the termination part. A page holds 8
    // contracts and 4 terminations, so in the first case row 10, the ninth contract, opens a
    // second page. A change of group also starts a page, and a group that returns later is not
    // merged with its earlier rows.
    const Case cases[] = {
        {"9 contracts and 2 terminations",
         rows({{1, 1}, {1, 1}, {1, 3}, {1, 1}, {1, 2}, {1, 1}, {1, 1}, {1, 1}, {1, 4}, {1, 1}, {1, 1}}),
         {{{0, 1, 2, 3, 5, 6, 7, 9}, {4, 8}}, {{10}, {}}}},
        {"only terminations", rows({{1, 2}, {1, 4}}), {{{}, {0, 1}}}},
        {"6 terminations before the next group",
         rows({{1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 4}, {1, 4}, {2, 1}}),
         {{{}, {0, 1, 2, 3}}, {{}, {4, 5}}, {{6}, {}}}},
        {"another group in between comes first",
         rows({{1, 2}, {1, 2}, {1, 2}, {1, 2}, {2, 1}, {1, 4}, {1, 4}}),
         {{{}, {0, 1, 2, 3}}, {{4}, {}}, {{}, {5, 6}}}},
        {"reasons outside 1 to 4 print nowhere", rows({{1, 0}, {1, 5}, {2, 1}}), {{{2}, {}}}},
        {"nothing", rows({{1, 0}}), {}},
    };
    for (const Case& c : cases) {
        const std::vector<TKeiyakuPage> pages = KeiyakuPages(c.rows);
        // Must be the fatal form, because the loop indexes the expected pages with the same p.
        ASSERT_EQ(pages.size(), c.pages.size()) << c.name;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            std::vector<int> contract, termination;
            // Unused places on a page hold a negative index and are skipped, so only printed rows
            // are compared.
            for (int i : pages[p].Contract) if (i >= 0) contract.push_back(i);
            for (int i : pages[p].Termination) if (i >= 0) termination.push_back(i);
            EXPECT_EQ(contract, c.pages[p].first) << c.name << " page " << p;
            EXPECT_EQ(termination, c.pages[p].second) << c.name << " page " << p;
            // The heading must come from the group being printed. The first termination stands in
            // when a page has no contracts, which relies on a page having at least one row.
            EXPECT_EQ(c.rows[std::size_t(pages[p].HeadRow)].GroupKey,
                      c.rows[std::size_t(contract.empty() ? termination[0] : contract[0])].GroupKey);
        }
    }
}

TEST(KeiyakuData, LineFields)
{
    TKeiyakuRow r = homeCare(1, 20060401, 1805);
    r.UsedServiceSu = 1800;
    r.HukusiJimusyoCode = QStringLiteral("3");
    r.Kana = QStringLiteral("ｱｵｷ\"ｲﾁﾛｳ");
    r.YobiKubun = 1;
    // 1805 and 1800 minutes become 30.08 and 30.00, YobiKubun 1 becomes the asterisk, and the
    // quote inside the reading is doubled.
    EXPECT_EQ(FormatDataLine(MakeKeiyakuDataRecord(r, 20060915)),
              QStringLiteral("S001,1,131016,3,1312345678,5,20060915,0000012345,2,*,1,11,10,00,0,30.08,30.00,"
                             "20060401,,1,,,,,\"ｱｵｷ\"\"ｲﾁﾛｳ\",,,"));
    // A change ending the former contract: no contracted amount; the used amount stays.
    r.HenkouRiyuuId = 2;
    r.YobiKubun = 0;
    r.Kana.clear();
    r.EndDate = 20060930;
    r.SiteiKijyunKubunId = 2;
    const TKeiyakuDataRecord rec = MakeKeiyakuDataRecord(r, 20060915);
    EXPECT_EQ(rec.Fields[9], QString());
    // SiteiKijyunKubunId is translated, not copied: 1 was written as 1 above, but 2 is written as
    // 6.
    EXPECT_EQ(rec.Fields[10], QStringLiteral("6"));
    EXPECT_EQ(rec.Fields[15], QString());
    EXPECT_EQ(rec.Fields[16], QStringLiteral("30.00"));
    EXPECT_EQ(rec.Fields[18], QStringLiteral("20060930"));
    // An empty reading leaves the field empty instead of writing a pair of quotes.
    EXPECT_EQ(rec.Fields[24], QString());
    // Day service counts days; an amount over 999.99 is cut to six characters.
    TKeiyakuRow day = homeCare(1, 20060401, 10);
    day.JigyoServiceNaiyouId = 2;
    EXPECT_EQ(MakeKeiyakuDataRecord(day, 20060915).Fields[15], QStringLiteral("10.00"));
    day.KeiyakuServiceSu = 1000;
    // 1000.00 has seven characters, so the last zero is lost. The commas in the search text prove
    // the width of the field.
    EXPECT_TRUE(FormatDataLine(MakeKeiyakuDataRecord(day, 20060915)).contains(QStringLiteral(",1000.0,")));
    // No code row: two blanks in each of the three code fields.
    TKeiyakuRow none = homeCare(9, 20060101, 0);
    none.JigyoServiceNaiyouId = 9;
    EXPECT_TRUE(FormatDataLine(MakeKeiyakuDataRecord(none, 20060915)).contains(QStringLiteral(",  ,  ,  ,0,")));
}

TEST(KeiyakuData, ReadingsKeepTheirClosingQuote)
{
    struct Case { QString reading; QString quoted; };
    const QString k28 = QString(28, QChar(0xFF71));   // 28 half-width kana: 30 bytes quoted
    // One kana more would need 31 bytes with its quotes, so the last kana is dropped and the
    // closing quote stays.
    const QString k29 = QString(29, QChar(0xFF71));
    // Cutting works on whole units. 27 kana and a quote need 27 + 2 + 2 = 31 bytes, so the doubled
    // quote goes as a pair, leaving 29 bytes. Full-width kana take two bytes each: 14 fill 28 of
    // the 30 and the fifteenth is dropped.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("ｱ\"ｲ"), QStringLiteral("\"ｱ\"\"ｲ\"")},
        {k28, QLatin1Char('"') + k28 + QLatin1Char('"')},
        {k29, QLatin1Char('"') + k28 + QLatin1Char('"')},
        {QString(27, QChar(0xFF71)) + QLatin1Char('"'), QLatin1Char('"') + QString(27, QChar(0xFF71)) + QLatin1Char('"')},
        {QString(14, QChar(0x3042)) + QChar(0x3044), QLatin1Char('"') + QString(14, QChar(0x3042)) + QLatin1Char('"')},
    };
    for (const Case& c : cases) {
        const QString q = QuoteReading(c.reading, 30);
        EXPECT_EQ(q, c.quoted) << c.reading.toStdString();
        EXPECT_LE(nb::text::cp932Length(q), 30);
        TKeiyakuRow r = homeCare(1, 20060401, 60);
        r.Kana = c.reading;
        // The record must apply the same limit of 30 bytes to its reading field.
        EXPECT_EQ(MakeKeiyakuDataRecord(r, 20060915).Fields[24], c.quoted);
    }
}

TEST(KeiyakuData, FileBytesAndRefusedCharacters)
{
    TKeiyakuRow r = homeCare(1, 20060401, 60);
    r.RiyousyaName = QStringLiteral("青木一郎");
    r.JidouKana = QStringLiteral("ｱ");
    const QByteArray file = EncodeKeiyakuData({r, r}, 20060915);
    const QByteArray line = nb::text::toCp932(FormatDataLine(MakeKeiyakuDataRecord(r, 20060915))) + "\r\n";
    // The file is just the encoded lines, each ended by CR LF, with no header and nothing between
    // them.
    EXPECT_EQ(file, line + line);
    // CP932 stores a half-width kana in a single byte, here B1.
    EXPECT_TRUE(line.endsWith(",\"\xB1\",,\r\n"));
    // The emoji has no CP932 code, so encoding has to stop with an error instead of writing a
    // substitute.
    r.Kana = QStringLiteral("ｱ\U0001F600");
    try {
        EncodeKeiyakuData({r}, 20060915);
        // Reached only if nothing was thrown; without it a silent success would pass the test.
        FAIL() << "no error";
    } catch (const KeiyakuDataError& e) {
        // The error names the person and the column so that the user can find the entry to
        // correct.
        EXPECT_EQ(e.Recipient, QStringLiteral("青木一郎"));
        EXPECT_EQ(e.Field, QStringLiteral("受給者名カナ"));
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("青木一郎")));
    }
}
