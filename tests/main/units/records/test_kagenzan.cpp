// Start-addition tables of the April 2006 rules and of the first revision: sizes, first and
// last rows, the names the derived tables take (with their exceptions), the periods of the
// first revision's long tables, the choice list and the amount of a region class.
#include "records/UnitKagenzan.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace nb::records;

// The accessor is kept as a function pointer so the loop can fetch the table itself. firstCode and
// firstName are compared with front(), lastCode and lastName with back(), so a case pins the order
// of the rows at both ends as well as their content.
struct TableCase {
    const char* label;
    const TKagenzanTable& (*table)();
    std::size_t rows;
    int firstCode, lastCode;
    const char* firstName;
    const char* lastName;
};

// The literals are read as UTF-8, and full-width and half-width digits, dots and blanks stay
// different characters, so the name checks compare the widths too.
QString u(const char* s) { return QString::fromUtf8(s); }

TEST(Kagenzan, TablesOfTheApril2006Rules)
{
    // The row count does not follow from the code range: Sintai fills 111911 to 111931 with 21
    // rows, while Kaji has only 10 rows between 112911 and 112930. A table with the suffix 2
    // starts and ends 40 codes above its partner, as 111951 does above 111911.
    const TableCase cases[] = {
        {"Sintai", KagenzanSintai_H1804, 21, 111911, 111931, "居宅身体開始　日中０．５", "居宅身体開始　深夜１ 夜間早朝０．５"},
        {"Sintai2", KagenzanSintai2_H1804, 21, 111951, 111971, "居宅身体開始２　日中０．５", "居宅身体開始２　深夜１ 夜間早朝０．５"},
        {"Kaji", KagenzanKaji_H1804, 10, 112911, 112930, "居宅家事開始　日中０．５", "居宅家事開始　夜間早朝０．５ 深夜１"},
        {"Kaji2", KagenzanKaji2_H1804, 10, 112951, 112970, "居宅家事開始２　日中０．５", "居宅家事開始２　夜間早朝０．５ 深夜１"},
        {"Idou", KagenzanIdou_H1804, 10, 161911, 161930, "外出基本開始　日中０．５", "外出基本開始　夜間早朝０．５ 深夜１"},
        {"Idou2", KagenzanIdou2_H1804, 10, 161951, 161970, "外出基本開始２　日中０．５", "外出基本開始２　夜間早朝０．５ 深夜１"},
        {"IdouSintai", KagenzanIdouSintai_H1804, 21, 162911, 162931, "外出身体介護開始　日中０．５", "外出身体介護開始　深夜１ 夜間早朝０．５"},
        {"IdouSintai2", KagenzanIdouSintai2_H1804, 21, 162951, 162971, "外出身体介護開始２　日中０．５", "外出身体介護開始２　深夜１ 夜間早朝０．５"},
        {"Nitijou", KagenzanNitijou_H1804, 36, 115911, 115946, "居宅日常開始　日中１．５", "居宅日常開始　深２．５夜早０．５"},
        {"Nitijou2", KagenzanNitijou2_H1804, 36, 115951, 115986, "居宅日常開始２　日中１．５", "居宅日常開始２　深２．５夜早０．５"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.label);
        const TKagenzanTable& t = c.table();
        // This has to stop the test when it fails, because front() and back() on an empty table
        // are undefined.
        ASSERT_EQ(t.size(), c.rows);
        EXPECT_EQ(t.front().KasanCode, c.firstCode);
        EXPECT_EQ(t.back().KasanCode, c.lastCode);
        EXPECT_EQ(t.front().KasanName, u(c.firstName));
        EXPECT_EQ(t.back().KasanName, u(c.lastName));
        // Equal codes collapse in the set, so the size check after the loop holds only if no code
        // occurs twice. The first revision cannot be checked this way, since its long tables use a
        // code once per period.
        std::set<int> codes;
        for (const TKagenzanCode& r : t) {
            codes.insert(r.KasanCode);
            EXPECT_TRUE(IsKasanLineCode(r.KasanCode)) << r.KasanCode;
            EXPECT_TRUE(r.appliesIn(200604));
            EXPECT_TRUE(r.appliesIn(200609));
        }
        EXPECT_EQ(codes.size(), c.rows);
    }
}

// Finds the first row with this code that applies in the month, or nullptr. The callers
// dereference the result at once, so the code must exist in that month. The default month suits
// the 2006 tables; for the first revision the month must be passed where a code has one row per
// period.
const TKagenzanCode* row(const TKagenzanTable& t, int code, int ymonth = 200604)
{
    for (const TKagenzanCode& r : t)
        if (r.KasanCode == code && r.appliesIn(ymonth))
            return &r;
    return nullptr;
}

TEST(Kagenzan, NamesKeptAsTheTablesGiveThem)
{
    // One trailing blank, mixed widths, the half-width "2" and the missing blank.
    EXPECT_EQ(row(KagenzanNitijou_H1804(), 115920)->KasanName, u("居宅日常開始　日中３ "));
    // Here the dot in the last number is half-width; the partner row 115964 has the same dot and
    // also lacks the blank before 日中. Building one name from the other by swapping the prefix
    // would lose that difference.
    EXPECT_EQ(row(KagenzanNitijou_H1804(), 115924)->KasanName, u("居宅日常開始　夜早１．５ 日中０.５"));
    EXPECT_EQ(row(KagenzanNitijou2_H1804(), 115964)->KasanName, u("居宅日常開始２　夜早１．５日中０.５"));
    EXPECT_EQ(row(KagenzanNitijou2_H1804(), 115960)->KasanName, u("居宅日常開始２　日中３ "));
    // Only this row has the half-width 2; its neighbour 162969 keeps the full-width one.
    EXPECT_EQ(row(KagenzanIdouSintai2_H1804(), 162970)->KasanName, u("外出身体介護開始2　夜間早朝０．５ 深夜１"));
    EXPECT_EQ(row(KagenzanIdouSintai2_H1804(), 162969)->KasanName, u("外出身体介護開始２　深夜０．５ 夜間早朝１"));
    // The housework amounts of class 4 as given, also in the outing table derived from them.
    EXPECT_EQ(row(KagenzanIdou_H1804(), 161911)->Kingaku, (std::array<int, 5>{-30, -30, -30, 50, -30}));
    // Kingaku is indexed by region class minus 1, so the 10 stands for class 4.
    EXPECT_EQ(row(KagenzanIdou2_H1804(), 161961)->Kingaku, (std::array<int, 5>{-140, -140, -140, 10, -130}));
}

TEST(Kagenzan, ChoiceListByContentWorkerAndMonth)
{
    // The 21 table rows follow one leading entry for no addition, hence 22 items. An item is plain
    // text of code, name and five amounts separated by commas, which GetKasanService takes apart
    // again.
    const QStringList s = LoadKasanItems(TKagenzanRevision::H1804, 1, false, 200604);
    ASSERT_EQ(s.size(), 22);
    EXPECT_EQ(s[0], u("0, なし"));
    EXPECT_EQ(s[1], u("111911,居宅身体開始　日中０．５,1580,1560,1530,1506,1480"));
    const QStringList i = LoadKasanItems(TKagenzanRevision::H1804, 3, false, 200605);
    ASSERT_EQ(i.size(), 11);
    EXPECT_TRUE(i[1].startsWith(u("161911,")));
    EXPECT_TRUE(i[10].startsWith(u("161930,")));
    // The third argument switches to the table with the suffix 2: the same content 3 now starts at
    // 161951 instead of 161911.
    const QStringList i2 = LoadKasanItems(TKagenzanRevision::H1804, 3, true, 200605);
    EXPECT_TRUE(i2[1].startsWith(u("161951,")));
    EXPECT_TRUE(i2[10].startsWith(u("161970,")));
    EXPECT_EQ(LoadKasanItems(TKagenzanRevision::H1804, 5, false, 200604).size(), 37);
    // Contents on either side of 1 to 5 have no table and leave just the entry for no addition.
    for (int content : {0, 6})
        EXPECT_EQ(LoadKasanItems(TKagenzanRevision::H1804, content, false, 200604), QStringList{u("0, なし")});

    // The last daily-life row is stored and selected again.
    const QStringList n = LoadKasanItems(TKagenzanRevision::H1804, 5, false, 200604);
    const auto last = GetKasanService(n.back(), 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->ServiceCode, 115946);
    // SelectKasan returns the index in the list. With the empty choice at index 0, the last of 36
    // rows is found at 36; an unknown code gives -1, which cannot be mistaken for the empty
    // choice.
    EXPECT_EQ(SelectKasan(n, 115946), 36);
    EXPECT_EQ(SelectKasan(n, 999999), -1);
    // The trailing blank does not reach the line's name.
    EXPECT_EQ(GetKasanService(n[10], 1)->ServiceName, u("居宅日常開始　日中３"));
}

TEST(Kagenzan, AmountOfTheRegionClass)
{
    const QStringList i = LoadKasanItems(TKagenzanRevision::H1804, 3, false, 200604);
    struct {
        // Class 4 picks the fourth amount, 50. Classes 0 and 6 lie outside the five amounts: they
        // still return the code and the name, but with 0 units.
        int tiiki, amount;
    } cases[] = {{4, 50}, {1, -30}, {5, -30}, {0, 0}, {6, 0}};
    for (const auto& c : cases) {
        const auto s = GetKasanService(i[1], c.tiiki);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->ServiceCode, 161911);
        EXPECT_EQ(s->ServicePoint, c.amount) << c.tiiki;
        EXPECT_EQ(s->ServiceName, u("外出基本開始　日中０．５"));
    }
    // No addition line results from the empty choice, from empty text or from a code that is not a
    // number, even when the rest of the item is well formed.
    EXPECT_FALSE(GetKasanService(u("0, なし"), 1));
    EXPECT_FALSE(GetKasanService(QString(), 1));
    EXPECT_FALSE(GetKasanService(u("abc,名前,1,2,3,4,5"), 1));
}

TEST(Kagenzan, FirstRevisionTablesAndPeriods)
{
    // 31 rows within a range of 21 codes means that ten codes occur twice, once in the short
    // period and once in the long one. front() is therefore a row of the short period.
    struct {
        const char* label;
        const TKagenzanTable& (*table)();
        std::size_t rows;
        int firstCode, lastCode;
        const char* firstName;
    } cases[] = {
        {"Sintai", KagenzanSintai, 31, 111911, 111931, "居宅身体開始　日中０．５H"},
        {"Sintai2", KagenzanSintai2, 31, 111951, 111971, "居宅身体開始2　日中０．５H"},
        {"Kaji", KagenzanKaji, 21, 112911, 112931, "居宅家事開始　日中０．５H"},
        {"Kaji2", KagenzanKaji2, 21, 112951, 112971, "居宅家事開始2　日中０．５H"},
        {"Idou", KagenzanIdou, 21, 113911, 113931, "居宅移動開始　日中０．５H"},
        {"Idou2", KagenzanIdou2, 21, 113951, 113971, "居宅移動開始2　日中０．５H"},
        {"IdouSintai", KagenzanIdouSintai, 31, 114911, 114931, "居宅移動介護開始　日中０．５H"},
        {"IdouSintai2", KagenzanIdouSintai2, 31, 114951, 114971, "居宅移動介護開始2　日中０．５H"},
        {"Nitijou", KagenzanNitijou, 3, 115917, 115919, "居宅日常開始　日中１．５H"},
        {"Nitijou2", KagenzanNitijou2, 3, 115957, 115959, "居宅日常開始2　日中１．５H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TKagenzanTable& t = c.table();
        ASSERT_EQ(t.size(), c.rows);
        EXPECT_EQ(t.front().KasanCode, c.firstCode);
        EXPECT_EQ(t.back().KasanCode, c.lastCode);
        EXPECT_EQ(t.front().KasanName, u(c.firstName));
        for (const TKagenzanCode& r : t)
            EXPECT_TRUE(IsKasanLineCode(r.KasanCode));
    }
    // Periods: nothing before 2004-04; the ten short rows to 2005-03, the 21 long ones after.
    for (int content = 1; content <= 5; ++content) {
        // A size of 1 is the entry for no addition alone.
        EXPECT_EQ(LoadKasanItems(TKagenzanRevision::First, content, false, 200403).size(), 1) << content;
        EXPECT_EQ(LoadKasanItems(TKagenzanRevision::First, content, true, 200312).size(), 1) << content;
    }
    // Contents 1 and 4 change size between 200503 and 200504, from 10 rows plus the empty choice
    // to 21 plus the empty choice. Contents 2 and 3 show their full 21 rows, content 5 its 3 rows.
    struct {
        int content, ymonth, items;
    } lists[] = {{1, 200404, 11}, {1, 200503, 11}, {1, 200504, 22}, {1, 200603, 22}, {4, 200503, 11},
                 {4, 200504, 22}, {2, 200404, 22}, {3, 200603, 22}, {5, 200404, 4}, {5, 200510, 4}};
    for (const auto& l : lists)
        EXPECT_EQ(LoadKasanItems(TKagenzanRevision::First, l.content, false, l.ymonth).size(), l.items)
            << l.content << " " << l.ymonth;
    const QStringList long1 = LoadKasanItems(TKagenzanRevision::First, 1, false, 200504);
    EXPECT_EQ(GetKasanService(long1[1], 3)->ServicePoint, 1530);
    EXPECT_EQ(GetKasanService(long1[1], 0)->ServicePoint, 0);
    // The same code 111911 has other amounts in the short period: class 3 gets 500 here, against
    // 1530 from 200504 on.
    EXPECT_EQ(LoadKasanItems(TKagenzanRevision::First, 1, false, 200404)[1],
              u("111911,居宅身体開始　日中０．５H,520,510,500,490,490"));
    // Exceptions of the derived mobility tables in the short period.
    EXPECT_EQ(row(KagenzanIdouSintai(), 114914, 200404)->KasanName, u("居宅移動介護開始　日中1H"));
    EXPECT_EQ(row(KagenzanIdouSintai(), 114914, 200504)->KasanName, u("居宅移動介護開始　日中１H"));
    // Class 1 lies below class 2 here, 360 against 370, so the amounts of a row must not be
    // assumed to fall from class to class.
    EXPECT_EQ(row(KagenzanIdouSintai(), 114920, 200404)->Kingaku[0], 360);
    EXPECT_EQ(row(KagenzanIdouSintai(), 114920, 200404)->Kingaku[1], 370);
    EXPECT_EQ(row(KagenzanIdouSintai(), 114920, 200504)->Kingaku[0], 2760);
    // The second table shares the amount of 360 but not the half-width 1 in the name, so the two
    // exceptions have to be kept apart when deriving it.
    EXPECT_EQ(row(KagenzanIdouSintai2(), 114954, 200404)->KasanName, u("居宅移動介護開始2　日中１H"));
    EXPECT_EQ(row(KagenzanIdouSintai2(), 114960, 200404)->Kingaku[0], 360);
    EXPECT_EQ(row(KagenzanIdou(), 113911, 200404)->KasanName, u("居宅移動開始　日中０．５H"));
}

} // namespace
