// Career-path classes by period, the specific and base-up choices and the business names.
#include "UnitJigyo.h"
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <span>

namespace {

using namespace UnitJigyo;

QString Q(const char* s) { return QString::fromUtf8(s); }

using testing_units::tenThousandths;

// One expected class. The rates are decimal text and are compared as whole ten-thousandths, so no
// floating-point rounding enters. In gensan, 0.8 is what remains after a 20% cut, while 0 marks a
// class without reduction, not a factor of zero.
struct ClassRow {
    int id, code;
    const char* name;
    const char* shortName;
    const char* gensan;
    const char* kasan;
};

// The code does not identify a class: ids 1 and 4 share 6665 here. Only the id tells them apart.
const ClassRow kPre201504[] = {
    {1, 6665, "減算なし", "減算なし", "0", "0"},
    {2, 6675, "20%減算(キャリアパス要件、定量的要件)", "20%減算", "0.8", "0"},
    {3, 6670, "10%減算(キャリアパス要件)", "10%減算", "0.9", "0"},
    {4, 6665, "10%減算(定量的要件)", "10%減算", "0.9", "0"},
};
// Id 5 is new and stands first, so rows are not sorted by id. Id 4 moves from code 6665 to 6670,
// which it now shares with id 3.
const ClassRow k201504[] = {
    {5, 6710, "減算なし（Ⅰ）", "減算なし", "0", "0"},
    {1, 6665, "減算なし（Ⅱ）", "減算なし", "0", "0"},
    {2, 6675, "20%減算(キャリアパス要件、定量的要件)", "20%減算", "0.8", "0"},
    {3, 6670, "10%減算(キャリアパス要件)", "10%減算", "0.9", "0"},
    {4, 6670, "10%減算(定量的要件)", "10%減算", "0.9", "0"},
};
// Ids keep their codes while the names change: id 5 with 6710 was 減算なし（Ⅰ） and is now 加算Ⅱ. Id 4 is
// gone and id 6 is added on top, so a stored id must be read together with its month.
const ClassRow k201704[] = {
    {6, 6715, "加算Ⅰ", "加算Ⅰ", "0", "0"},
    {5, 6710, "加算Ⅱ", "加算Ⅱ", "0", "0"},
    {1, 6665, "加算Ⅲ", "加算Ⅲ", "0", "0"},
    {3, 6670, "加算Ⅳ", "加算Ⅳ(10%減)", "0.9", "0"},
    {2, 6675, "加算Ⅴ", "加算Ⅴ(20%減)", "0.8", "0"},
};
// Same ids, codes and names as before, now with an addition rate. The lower two classes carry the
// same 0.122 as 加算Ⅲ, since their cut stays apart in gensan.
const ClassRow k201910[] = {
    {6, 6715, "加算Ⅰ", "加算Ⅰ", "0", "0.302"},
    {5, 6710, "加算Ⅱ", "加算Ⅱ", "0", "0.22"},
    {1, 6665, "加算Ⅲ", "加算Ⅲ", "0", "0.122"},
    {3, 6670, "加算Ⅳ", "加算Ⅳ(10%減)", "0.9", "0.122"},
    {2, 6675, "加算Ⅴ", "加算Ⅴ(20%減)", "0.8", "0.122"},
};
// Only the addition rates differ from the table before, for example 0.274 in place of 0.302 for id
// 6.
const ClassRow k202104[] = {
    {6, 6715, "加算Ⅰ", "加算Ⅰ", "0", "0.274"},
    {5, 6710, "加算Ⅱ", "加算Ⅱ", "0", "0.2"},
    {1, 6665, "加算Ⅲ", "加算Ⅲ", "0", "0.111"},
    {3, 6670, "加算Ⅳ", "加算Ⅳ(10%減)", "0.9", "0.111"},
    {2, 6675, "加算Ⅴ", "加算Ⅴ(20%減)", "0.8", "0.111"},
};
// first three rows of the 2021-04 table
const std::span<const ClassRow> k202204(k202104, 3);

// From 2024-06 a row carries its own first and last month, both inclusive. There is no short name
// and no reduction here because expect202406Rows expects the short name to equal the name and the
// reduction to be zero.
struct Row202406 {
    int id, code;
    const char* name;
    const char* kasan;
    int from, to;
};
// The first four classes are open-ended, with 999999 above any real month; the other fourteen end
// with 202503. Ids 6, 5, 1, 3 and 2 live on from the older tables but have new codes.
const Row202406 k202406[] = {
    {6, 5120, "加算Ⅰ", "0.417", 202406, 999999},
    {5, 5121, "加算Ⅱ", "0.402", 202406, 999999},
    {1, 5122, "加算Ⅲ", "0.347", 202406, 999999},
    {3, 5123, "加算Ⅳ", "0.273", 202406, 999999},
    {2, 5124, "加算Ⅴ１", "0.372", 202406, 202503},
    {7, 5125, "加算Ⅴ２", "0.343", 202406, 202503},
    {8, 5126, "加算Ⅴ３", "0.357", 202406, 202503},
    {9, 5127, "加算Ⅴ４", "0.328", 202406, 202503},
    {10, 5128, "加算Ⅴ５", "0.298", 202406, 202503},
    {11, 5129, "加算Ⅴ６", "0.283", 202406, 202503},
    {12, 5130, "加算Ⅴ７", "0.254", 202406, 202503},
    {13, 5131, "加算Ⅴ８", "0.302", 202406, 202503},
    {14, 5132, "加算Ⅴ９", "0.239", 202406, 202503},
    {15, 5133, "加算Ⅴ１０", "0.209", 202406, 202503},
    {16, 5134, "加算Ⅴ１１", "0.228", 202406, 202503},
    {17, 5135, "加算Ⅴ１２", "0.194", 202406, 202503},
    {18, 5136, "加算Ⅴ１３", "0.184", 202406, 202503},
    {19, 5137, "加算Ⅴ１４", "0.139", 202406, 202503},
};

// Compares by position, so the order of the rows is part of the expectation. The month only labels
// failures, and callers pass 0 for a table not fetched by month. A size mismatch leaves this
// helper before any indexing, but the caller goes on with its next case.
void expectRows(const TCareerPathArray& got, std::span<const ClassRow> want, int month)
{
    ASSERT_EQ(got.size(), want.size()) << month;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const ClassRow& w = want[i];
        EXPECT_EQ(got[i].Id, w.id) << month << " row " << i;
        EXPECT_EQ(got[i].Code, w.code) << month << " row " << i;
        EXPECT_EQ(got[i].Name, Q(w.name)) << month << " row " << i;
        EXPECT_EQ(got[i].ShortName, Q(w.shortName)) << month << " row " << i;
        EXPECT_EQ(got[i].GensanRate.PerTenThousand, tenThousandths(w.gensan)) << month << " row " << i;
        EXPECT_EQ(got[i].KasanRate.PerTenThousand, tenThousandths(w.kasan)) << month << " row " << i;
    }
}

void expect202406Rows(const TCareerPathArray& got, int month)
{
    std::vector<const Row202406*> want;
    // Picks the rows valid in the month, keeping table order: 202503 still takes all 18, 202504
    // leaves 4.
    for (const Row202406& r : k202406)
        if (r.from <= month && month <= r.to)
            want.push_back(&r);
    ASSERT_EQ(got.size(), want.size()) << month;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Id, want[i]->id) << month << " row " << i;
        EXPECT_EQ(got[i].Code, want[i]->code) << month << " row " << i;
        EXPECT_EQ(got[i].Name, Q(want[i]->name)) << month << " row " << i;
        EXPECT_EQ(got[i].ShortName, Q(want[i]->name)) << month << " row " << i;
        EXPECT_TRUE(got[i].GensanRate.isZero()) << month << " row " << i;
        EXPECT_EQ(got[i].KasanRate.PerTenThousand, tenThousandths(want[i]->kasan)) << month << " row " << i;
    }
}

TEST(CareerPath, ClassesOfEveryPeriodAtItsBoundaries)
{
    // Takes the first and last month of the periods, so a limit shifted by one month shows up.
    // Month 0 falls into the earliest period, and from 202204 the two reduced classes are no
    // longer offered.
    const struct {
        int month;
        std::span<const ClassRow> rows;
    } cases[] = {
        {0, kPre201504},      {200904, kPre201504}, {201503, kPre201504},
        {201504, k201504},    {201703, k201504},
        {201704, k201704},    {201909, k201704},
        {201910, k201910},    {202103, k201910},
        {202104, k202104},    {202203, k202104},
        {202204, k202204},    {202405, k202204},
    };
    for (const auto& c : cases)
        expectRows(GetCareerPathArray(c.month), c.rows, c.month);
}

TEST(CareerPath, From202406EachClassHasItsOwnMonths)
{
    // The row counts are written out because expect202406Rows derives its expectation with a month
    // filter of its own; 18 and 4 check that filter as well.
    const struct {
        int month;
        std::size_t rows;
    } cases[] = {{202406, 18}, {202503, 18}, {202504, 4}, {203012, 4}};
    for (const auto& c : cases) {
        const TCareerPathArray got = GetCareerPathArray(c.month);
        EXPECT_EQ(got.size(), c.rows) << c.month;
        expect202406Rows(got, c.month);
    }
    // the table itself carries the months
    ASSERT_EQ(CareerPathTable_202406.size(), std::size(k202406));
    for (std::size_t i = 0; i < std::size(k202406); ++i) {
        EXPECT_EQ(CareerPathTable_202406[i].StartYMonth, k202406[i].from);
        EXPECT_EQ(CareerPathTable_202406[i].EndYMonth, k202406[i].to);
    }
}

TEST(CareerPath, SpecificAndBaseUpChoices)
{
    // The lists of choices begin with a 無し row of id 0 and code 0, so "none" is an ordinary entry.
    const ClassRow tokutei[] = {
        {0, 0, "無し", "無し", "0", "0"},
        {1, 6772, "特定処遇改善加算Ⅰ", "加算Ⅰ", "0", "0.074"},
        {2, 6773, "特定処遇改善加算Ⅱ", "加算Ⅱ", "0", "0.058"},
    };
    // The second table has lower rates, 0.07 against 0.074. It is read directly because the lookup
    // by month still gives the first table at 202504.
    const ClassRow tokutei2[] = {
        {0, 0, "無し", "無し", "0", "0"},
        {1, 6772, "特定処遇改善加算Ⅰ", "加算Ⅰ", "0", "0.07"},
        {2, 6773, "特定処遇改善加算Ⅱ", "加算Ⅱ", "0", "0.055"},
    };
    const ClassRow baseUp[] = {
        {0, 0, "無し", "無し", "0", "0"},
        {1, 116766, "ベースアップ等支援加算", "ﾍﾞｰｽｱｯﾌﾟ加算", "0", "0.045"},
    };
    // Before the first month the list is empty, without even the 無し row, so a caller must not
    // count on a first element.
    EXPECT_TRUE(GetTokuteiCareerPathArray(201909).empty());
    expectRows(GetTokuteiCareerPathArray(201910), tokutei, 201910);
    expectRows(GetTokuteiCareerPathArray(202504), tokutei, 202504);
    expectRows(TCareerPathArray(TokuteiCareerPathTable_2.begin(), TokuteiCareerPathTable_2.end()),
               tokutei2, 0);

    EXPECT_TRUE(GetBaseUpArray(202209).empty());
    expectRows(GetBaseUpArray(202210), baseUp, 202210);

    // A single row, wrapped in an array so that expectRows can check it. Its code 6665 is also
    // that of 加算Ⅲ, so the code alone does not say which is meant.
    const ClassRow tokubetu[] = {{1, 6665, "特別加算", "特別加算", "0", "0.041"}};
    expectRows(TCareerPathArray{TokubetuCareerPath}, tokubetu, 0);
    // Compares addresses: both names must refer to one object, and an equal copy would fail.
    EXPECT_EQ(&TokubetuCareerPathRow, &TokubetuCareerPath);
}

TEST(CareerPath, BaseUpRowAndNames)
{
    // The preset values show that a failed lookup leaves the caller's row untouched; the return
    // value is the only sign of failure.
    TBaseUp row;
    row.Code = 7;
    row.Name = Q("caller");
    EXPECT_FALSE(GetBaseUp(202209, row));
    EXPECT_EQ(row.Code, 7);
    EXPECT_EQ(row.Name, Q("caller"));

    EXPECT_TRUE(GetBaseUp(202210, row));
    EXPECT_EQ(row.Code, 116766);
    EXPECT_EQ(row.Name, Q("ベースアップ等支援加算"));
    EXPECT_EQ(row.KasanRate.PerTenThousand, tenThousandths("0.045"));

    // The key is the code as text, not the id: "1" is the id of the base-up row and finds nothing.
    // Unknown and empty codes give an empty name.
    const struct {
        const char* code;
        const char* name;
    } names[] = {{"0", "無し"}, {"116766", "ベースアップ等支援加算"}, {"1", ""}, {"", ""}, {"116767", ""}};
    for (const auto& n : names)
        EXPECT_EQ(GetBaseUpName(Q(n.code)), Q(n.name)) << n.code;
}

TEST(CareerPath, ServiceBusinessNames)
{
    const struct {
        int kubun;
        const char* name;
    } kubun[] = {{1, "居宅生活支援"}, {2, "地域生活支援"}, {0, ""}, {3, ""}};
    for (const auto& k : kubun)
        EXPECT_EQ(GetServiceJigyouKubunName(k.kubun), Q(k.name)) << k.kubun;

    // The ids of business 1 have a gap at 4, so they cannot be treated as a run from 1 to 5. Id 1
    // means a different service under each business.
    const struct {
        int kubun, id;
        const char* name;
    } services[] = {
        {1, 1, "居宅介護"}, {1, 2, "重度訪問"}, {1, 3, "行動援護"}, {1, 4, ""}, {1, 5, "同行援護"},
        {1, 0, ""},         {2, 1, "移動支援"}, {2, 2, ""},         {0, 1, ""}, {3, 1, ""},
    };
    for (const auto& s : services)
        EXPECT_EQ(GetServiceJigyouName(s.kubun, s.id), Q(s.name)) << s.kubun << "," << s.id;
}

} // namespace
