// Treatment-improvement, special and specific addition codes by period and class, their
// names and the record list's rates.
#include "UnitSyoguKaizen.h"
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <span>

namespace {

using namespace UnitSyoguKaizen;

QString Q(const char* s) { return QString::fromUtf8(s); }

// "0.9" -> 9000
TRate rate(const char* decimal) { return RateOf(testing_units::tenThousandths(decimal)); }

// class id, the class's reduction factor, the expected addition code and name
struct ClassCase {
    // The order of the rows in the tables below has no meaning; each row is looked up on its own.
    int classId;
    const char* factor;
    // 0 means that no addition applies: the lookup returns false and the name must be empty.
    int code;
    const char* name;
};

// Factor 0 gives 116665, 0.9 gives 116670 and 0.8 gives 116675, even for the unknown class 99. A
// factor outside these, such as 0.5, gives nothing.
const ClassCase kPre201504[] = {  // no class test: the factor alone decides
    {1, "0", 116665, "居介処遇改善加算Ｉ"},
    {4, "0.9", 116670, "居介処遇改善加算Ⅱ"},
    {3, "0.9", 116670, "居介処遇改善加算Ⅱ"},
    {2, "0.8", 116675, "居介処遇改善加算Ⅲ"},
    {99, "0", 116665, "居介処遇改善加算Ｉ"},
    {1, "0.5", 0, ""},
};
// From here class and factor must both match. 116710 takes the first place, so the older codes
// keep their numbers but move down in name: 116665 was Ｉ before and is Ⅱ now. A name therefore
// cannot be told from the code without the month.
const ClassCase k201504[] = {
    {5, "0", 116710, "居介処遇改善加算Ｉ"},
    {1, "0", 116665, "居介処遇改善加算Ⅱ"},
    {2, "0.8", 116675, "居介処遇改善加算Ⅳ"},
    {3, "0.9", 116670, "居介処遇改善加算Ⅲ"},
    {4, "0.9", 116670, "居介処遇改善加算Ⅲ"},
    {6, "0", 0, ""},    // not a class of the period
    {0, "0", 0, ""},
    {3, "0", 0, ""},    // factor of another class
};
// 116715 enters at the top and shifts the names once more, so 116710 goes from first to Ⅱ. The
// first name also changes its last character, from the full-width letter Ｉ to the numeral Ⅰ, and
// the comparison is exact.
const ClassCase k201704[] = {  // 2017-04 .. 2024-05, same codes under three class tables
    {6, "0", 116715, "居介処遇改善加算Ⅰ"},
    {5, "0", 116710, "居介処遇改善加算Ⅱ"},
    {1, "0", 116665, "居介処遇改善加算Ⅲ"},
    {3, "0.9", 116670, "居介処遇改善加算Ⅳ"},
    {2, "0.8", 116675, "居介処遇改善加算Ⅴ"},
    {4, "0.9", 0, ""},  // class 4 ended in 2017-03
    {3, "0", 0, ""},
    {99, "0", 0, ""},
};
// For classes 7 to 19 the code is the class plus 115118, so class 7 gives 115125 and class 19
// gives 115137. Classes 6, 5, 1, 3 and 2 follow no such rule.
const ClassCase k202406[] = {  // any factor
    {6, "0", 115120, "居介処遇改善加算Ⅰ"},
    {5, "0.9", 115121, "居介処遇改善加算Ⅱ"},
    {1, "0", 115122, "居介処遇改善加算Ⅲ"},
    {3, "0.8", 115123, "居介処遇改善加算Ⅳ"},
    {2, "0", 115124, "居介処遇改善加算Ⅴ１"},
    {7, "0", 115125, "居介処遇改善加算Ⅴ２"},
    {8, "0", 115126, "居介処遇改善加算Ⅴ３"},
    {9, "0", 115127, "居介処遇改善加算Ⅴ４"},
    {10, "0", 115128, "居介処遇改善加算Ⅴ５"},
    {11, "0", 115129, "居介処遇改善加算Ⅴ６"},
    {12, "0", 115130, "居介処遇改善加算Ⅴ７"},
    {13, "0", 115131, "居介処遇改善加算Ⅴ８"},
    {14, "0", 115132, "居介処遇改善加算Ⅴ９"},
    {15, "0", 115133, "居介処遇改善加算Ⅴ１０"},
    {16, "0", 115134, "居介処遇改善加算Ⅴ１１"},
    {17, "0", 115135, "居介処遇改善加算Ⅴ１２"},
    {18, "0", 115136, "居介処遇改善加算Ⅴ１３"},
    {19, "0", 115137, "居介処遇改善加算Ⅴ１４"},
    {4, "0", 0, ""},    // unknown class: no addition rather than the first row
    {99, "0", 0, ""},
};
const ClassCase k202504[] = {  // the Ⅴ classes ended in 2025-03
    {6, "0", 115120, "居介処遇改善加算Ⅰ"},
    {5, "0", 115121, "居介処遇改善加算Ⅱ"},
    {1, "0", 115122, "居介処遇改善加算Ⅲ"},
    {3, "0", 115123, "居介処遇改善加算Ⅳ"},
    {2, "0", 0, ""},
    {19, "0", 0, ""},
};

// The months sit mostly on the edges of the periods, where a wrong comparison would show. Month 0
// counts as the oldest period instead of being refused, and the last period has no end. The spans
// let tables of different length share one loop.
TEST(SyoguKaizen, AdditionCodeByPeriodAndClass)
{
    const struct {
        int month;
        std::span<const ClassCase> cases;
    } periods[] = {
        {0, kPre201504},      {201404, kPre201504}, {201503, kPre201504},
        {201504, k201504},    {201703, k201504},
        {201704, k201704},    {201804, k201704},    {201909, k201704}, {201910, k201704},
        {202103, k201704},    {202104, k201704},    {202204, k201704}, {202405, k201704},
        {202406, k202406},    {202503, k202406},
        {202504, k202504},    {203001, k202504},
    };
    for (const auto& p : periods) {
        for (const ClassCase& c : p.cases) {
            // The row starts with leftovers, so a refused class passes only if the lookup clears
            // code and name itself.
            TSyoguKaizenCode out{1, Q("stale"), RateOf(1), 9};
            // The 1 before the row asks for the ordinary addition, and the 0 at the end says that
            // the special one is not wanted.
            const bool found = GetSyoguKaizenCode(p.month, c.classId, 1, out, rate(c.factor), 0);
            EXPECT_EQ(found, c.code != 0) << p.month << " class " << c.classId << " factor " << c.factor;
            EXPECT_EQ(out.Code, c.code) << p.month << " class " << c.classId << " factor " << c.factor;
            EXPECT_EQ(out.Name, Q(c.name)) << p.month << " class " << c.classId << " factor " << c.factor;
            if (found) {
                EXPECT_EQ(out.Kind, KindSyoguKaizen);
            }
        }
    }
}

// The special addition ignores class and factor: class 99 with 0.9 gets it as well as class 3. It
// needs a special flag of exactly 1, an addition flag other than 1 and a month before 202406. With
// both flags at 1 the ordinary code is returned.
TEST(SyoguKaizen, SpecialAdditionAndFlags)
{
    const struct {
        int month, classId, flag;
        const char* factor;
        int special, code;
        const char* name;
    } cases[] = {
        {201404, 3, 0, "0.9", 1, 116685, "居介処遇改善特別加算"},
        {201504, 0, 0, "0", 1, 116685, "居介処遇改善特別加算"},
        {201804, 6, 0, "0.8", 1, 116685, "居介処遇改善特別加算"},
        {202405, 99, 0, "0.9", 1, 116685, "居介処遇改善特別加算"},
        {202406, 6, 0, "0", 1, 0, ""},        // no special addition from 2024-06
        {201804, 6, 1, "0", 1, 116715, "居介処遇改善加算Ⅰ"},  // the addition flag wins
        {201804, 6, 0, "0", 0, 0, ""},        // neither flag
        {201804, 6, 2, "0", 2, 0, ""},
    };
    for (const auto& c : cases) {
        TSyoguKaizenCode out{1, Q("stale"), RateOf(0), 1};
        GetSyoguKaizenCode(c.month, c.classId, c.flag, out, rate(c.factor), c.special);
        EXPECT_EQ(out.Code, c.code) << c.month << " flag " << c.flag << " special " << c.special;
        EXPECT_EQ(out.Name, Q(c.name)) << c.month << " flag " << c.flag << " special " << c.special;
    }
}

// Four conditions must hold together: a month from 201910 on, flag 1, factor 0 and id 1 or 2. Each
// refused row breaks just one of them, so a failure points to the condition that was lost. The
// 202504 row shows that this addition goes on after the Ⅴ classes have ended.
TEST(SyoguKaizen, SpecificAdditionCode)
{
    const struct {
        int month, tokuteiId, flag;
        const char* factor;
        int code;
        const char* name;
    } cases[] = {
        {201910, 1, 1, "0", 116772, "居介特定処遇改善加算Ⅰ"},
        {201910, 2, 1, "0", 116773, "居介特定処遇改善加算Ⅱ"},
        {202504, 2, 1, "0", 116773, "居介特定処遇改善加算Ⅱ"},
        {201909, 1, 1, "0", 0, ""},
        {201910, 1, 0, "0", 0, ""},
        {201910, 1, 1, "0.9", 0, ""},
        {201910, 3, 1, "0", 0, ""},
    };
    for (const auto& c : cases) {
        TSyoguKaizenCode out{5, Q("stale"), RateOf(0), 1};
        GetTokuteiSyoguKaizenCode(c.month, c.tokuteiId, c.flag, out, rate(c.factor));
        EXPECT_EQ(out.Code, c.code) << c.month << " id " << c.tokuteiId;
        EXPECT_EQ(out.Name, Q(c.name)) << c.month << " id " << c.tokuteiId;
    }

    // specific id 0 ("無し") clears the whole row
    TSyoguKaizenCode out{5, Q("stale"), RateOf(9000), 2};
    // The row was filled with a rate of 9000 and kind 2, so this also shows that rate and kind are
    // reset, not only code and name.
    EXPECT_FALSE(GetTokuteiSyoguKaizenCode(201910, 0, 1, out, RateOf(0)));
    EXPECT_EQ(out.Code, 0);
    EXPECT_TRUE(out.Name.isEmpty());
    EXPECT_TRUE(out.Rate.isZero());
    EXPECT_EQ(out.Kind, 0);
}

// Here the name comes from month and code alone, without class or factor. The same code reads
// differently by period: 116710 has no name in 201503, is the first grade in 201504 and is Ⅱ from
// 201704. A stored code must therefore be named with the month it belongs to.
TEST(SyoguKaizen, CodeNamesByPeriod)
{
    const struct {
        int month, code;
        const char* name;
    } cases[] = {
        {201503, 116665, "居介処遇改善加算Ｉ"},
        {201503, 116670, "居介処遇改善加算Ⅱ"},
        {201503, 116710, ""},
        {201504, 116710, "居介処遇改善加算Ｉ"},
        {201504, 116675, "居介処遇改善加算Ⅳ"},
        {201703, 116715, ""},
        {201704, 116715, "居介処遇改善加算Ⅰ"},
        {201704, 116710, "居介処遇改善加算Ⅱ"},
        {202405, 116685, "居介処遇改善特別加算"},
        {202405, 115120, ""},
        {202406, 116685, ""},
        {202406, 115120, "居介処遇改善加算Ⅰ"},
        {202406, 115137, "居介処遇改善加算Ⅴ１４"},
        {202406, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSyoguKaizenName(c.month, c.code), Q(c.name)) << c.month << " " << c.code;

    // The specific names follow the same start month as their codes: nothing in 201909, a name
    // from 201910.
    EXPECT_EQ(GetTokuteiSyoguKaizenName(201909, 116772), QString());
    EXPECT_EQ(GetTokuteiSyoguKaizenName(201910, 116772), Q("居介特定処遇改善加算Ⅰ"));
    EXPECT_EQ(GetTokuteiSyoguKaizenName(201910, 116773), Q("居介特定処遇改善加算Ⅱ"));
    EXPECT_EQ(GetTokuteiSyoguKaizenName(201910, 116774), QString());
}

TEST(SyoguKaizen, RecordListRates)
{
    // Two different negative start values show that a refused call leaves both arguments alone.
    // This is the opposite of the code lookups, which clear their row, so a caller must test the
    // return value before using the rates.
    TRate a = RateOf(-1), b = RateOf(-2);
    EXPECT_FALSE(GetSyoguKaizenRates(2, a, b));
    EXPECT_FALSE(GetSyoguKaizenRateByKind(0, 6, a, b));
    EXPECT_EQ(a, RateOf(-1));
    EXPECT_EQ(b, RateOf(-2));

    EXPECT_TRUE(GetSyoguKaizenRates(1, a, b));
    EXPECT_EQ(a, rate("0.123"));  // 12.3 %
    EXPECT_EQ(b, rate("0.041"));  // 4.1 %

    // The class affects only the first rate. Classes 6 and 5 have their own, while 1, 3 and 0 get
    // the 0.123 that GetSyoguKaizenRates gives. The second rate stays at 0.041.
    const struct {
        int classId;
        const char* a;
    } byClass[] = {{6, "0.303"}, {5, "0.221"}, {1, "0.123"}, {3, "0.123"}, {0, "0.123"}};
    for (const auto& c : byClass) {
        EXPECT_TRUE(GetSyoguKaizenRateByKind(1, c.classId, a, b));
        EXPECT_EQ(a, rate(c.a)) << c.classId;
        EXPECT_EQ(b, rate("0.041")) << c.classId;
    }
}

} // namespace
