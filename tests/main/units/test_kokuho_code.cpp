// Federation code lists of the October 2006 and April 2012 rules: names, unit prices,
// burden caps, the specific-office addition and the regional ratio column by month.
#include "UniKokuhoCode_H1810.h"
#include "UniKokuhoCode_H2404.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>

namespace {

using namespace UniKokuhoCode_H1810;
using UniKokuhoCode_H2404::GetKyotakuInfo;
using UniKokuhoCode_H2404::GetTiikiKubun;

QString Q(const char* s) { return QString::fromUtf8(s); }

// A non-zero office price overrides the region class: class 2 with 1055 gives 1055, not the class
// price 1061. With an office price of 0 the class decides, and the classes outside 1 to 4 tried
// here (0, 5 and 6) give 1000.
TEST(KokuhoCode, UnitPriceByRegionClass)
{
    const struct {
        int kubun, officePrice, expected;
    } cases[] = {
        {1, 0, 1073}, {2, 0, 1061}, {3, 0, 1036}, {4, 0, 1018}, {5, 0, 1000}, {0, 0, 1000},
        {6, 0, 1000}, {2, 1055, 1055}, {0, 1120, 1120}, {1, 1000, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTiikiTanka(c.kubun, c.officePrice), c.expected) << c.kubun << "," << c.officePrice;
}

// Class 1 is a real class with a cap of 0 yen, so the plain lookup returns the same 0 for it as
// for an unknown class. Only the optional from FindFutanJougenYen tells them apart, which is why
// the table carries a separate known flag.
TEST(KokuhoCode, MonthlyBurdenCap)
{
    const struct {
        int kubun;
        int yen;
        bool known;
    } cases[] = {{1, 0, true}, {2, 15000, true}, {3, 24600, true}, {4, 37200, true},
                 {0, 0, false}, {5, 0, false}, {-1, 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetFutanJougenYen(c.kubun), c.yen) << c.kubun;
        EXPECT_EQ(FindFutanJougenYen(c.kubun).has_value(), c.known) << c.kubun;
    }
}

// Grades 1 to 4 select both code and percentage. Grades 0 and 5 return false and must still zero
// code, percentage and amount. An amount may round down to 0 for a valid grade, as with 9 units at
// 5 %, so the return value follows the grade and not the amount.
TEST(KokuhoCode, SpecificOfficeAdditionRoundsHalfUp)
{
    const struct {
        int grade, units, code, percent, amount;
    } cases[] = {
        {1, 1234, 116010, 20, 247},  // 246.8
        {1, 1000, 116010, 20, 200},
        {2, 1234, 116011, 10, 123},  // 123.4
        {2, 1235, 116011, 10, 124},  // 123.5
        {3, 1235, 116012, 10, 124},
        {4, 1234, 116013, 5, 62},    // 61.7
        {4, 10, 116013, 5, 1},       // 0.5
        {4, 9, 116013, 5, 0},        // 0.45
        {4, 0, 116013, 5, 0},
        {0, 1234, 0, 0, 0},
        {5, 1234, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The sevens stand for leftovers of an earlier call: a field that the lookup forgets to
        // write keeps its 7 and fails. Name is the exception and must survive, so a caller has to
        // fetch it through GetKyotakuTokuteiName.
        TKyotakuTokutei out{7, Q("caller"), 7, 7};
        EXPECT_EQ(GetKyotakuTokutei(c.grade, c.units, out), c.code != 0) << c.grade;
        EXPECT_EQ(out.Code, c.code) << c.grade << "," << c.units;
        EXPECT_EQ(out.Percent, c.percent) << c.grade << "," << c.units;
        EXPECT_EQ(out.Amount, c.amount) << c.grade << "," << c.units;
        EXPECT_EQ(out.Name, Q("caller"));  // never set by the lookup
    }

    // 116009 and 116014 lie directly outside the named codes and must give an empty text.
    const struct {
        int code;
        const char* name;
    } names[] = {{116009, ""}, {116010, "居介特定事業所加算Ⅰ"}, {116011, "居介特定事業所加算Ⅱ"},
                 {116012, "居介特定事業所加算Ⅲ"}, {116013, "居介特定事業所加算Ⅳ"}, {116014, ""}};
    for (const auto& n : names)
        EXPECT_EQ(GetKyotakuTokuteiName(n.code), Q(n.name)) << n.code;
}

// An expectedCode of 0 marks a code that the lookup refuses: it returns false and leaves code 0
// and an empty name.
struct InfoCase {
    int code, driving, expectedCode;
    const char* name;
};

// Driving 1 adds the mark to service contents such as codes 1 and 4, while driving 2 leaves code 5
// with its plain name. 116010 is refused here although GetKyotakuTokuteiName knows it, so the two
// lookups cover different codes.
TEST(KokuhoCode, ServiceContentAndAdditionNames)
{
    const InfoCase common[] = {
        {1, 0, 1, "身体介護"},
        {1, 1, 1, "身体介護【運転】"},
        {2, 0, 2, "家事援助"},
        {3, 0, 3, "通院介護（身体伴う）"},
        {4, 1, 4, "通院介護【運転】"},
        {5, 0, 5, "通院等乗降介助"},
        {5, 2, 5, "通院等乗降介助"},
        {116020, 0, 116020, "居介初回加算"},
        {116020, 1, 116020, "居介初回加算"},  // additions take no driving mark
        {116025, 0, 116025, "居介緊急時対応加算"},
        {115010, 0, 115010, "上限額管理加算"},
        {0, 0, 0, ""},
        {6, 0, 0, ""},
        {116010, 0, 0, ""},
    };
    // These codes exist only under the later rules. The 2006 lookup has to refuse them and clear
    // the row, or an addition could appear under rules that do not have it.
    const InfoCase only2012[] = {
        {116026, 0, 116026, "居介緊急時対応加算（地域生活拠点）"},
        {116105, 0, 116105, "居介福祉専門職員等連携加算"},
        {116100, 0, 116100, "喀痰吸引等支援体制加算"},
    };
    for (const InfoCase& c : common) {
        // Both rows start with 9 and "x", so a refused code such as 6 passes only if each lookup
        // overwrites both fields.
        TKyotakuInfo a{9, Q("x")}, b{9, Q("x")};
        EXPECT_EQ(GetKyotakuInfo_H1810(c.code, c.driving, a), c.expectedCode != 0);
        EXPECT_EQ(a.Code, c.expectedCode) << c.code;
        EXPECT_EQ(a.Name, Q(c.name)) << c.code;
        EXPECT_EQ(GetKyotakuInfo(c.code, c.driving, b), c.expectedCode != 0);
        EXPECT_EQ(b.Code, c.expectedCode) << c.code;
        EXPECT_EQ(b.Name, Q(c.name)) << c.code;
    }
    for (const InfoCase& c : only2012) {
        TKyotakuInfo a{9, Q("x")}, b{9, Q("x")};
        EXPECT_FALSE(GetKyotakuInfo_H1810(c.code, c.driving, a));
        EXPECT_EQ(a.Code, 0) << c.code;
        EXPECT_TRUE(a.Name.isEmpty()) << c.code;
        EXPECT_TRUE(GetKyotakuInfo(c.code, c.driving, b));
        EXPECT_EQ(b.Code, c.expectedCode) << c.code;
        EXPECT_EQ(b.Name, Q(c.name)) << c.code;
    }
    // the table rows themselves keep their names
    EXPECT_EQ(KyotakuServiceNaiyo_H1810[0].Name, Q("身体介護"));
    EXPECT_EQ(IdouKaigoNaiyo_H1810[1].Name, Q("移動介護　１Ｃ"));
    EXPECT_EQ(JougenKanriKasan_H1810.Code, 115010);
    EXPECT_EQ(JougenKanriKasan_H1810.Units, 150);
    // This row's name is longer than the 上限額管理加算 that both lookups return for 115010 above, so the
    // table row and the lookup are not interchangeable as sources of the text.
    EXPECT_EQ(UniKokuhoCode_H2404::JougenKanriKasan.Name, Q("居宅利用者負担上限額管理加算"));
}

TEST(KokuhoCode, RegionPresenceAndServiceClassNames)
{
    // The index is the class number. The empty first and last entries are the classes just outside
    // the range, for which the row must be cleared.
    const char* h1810[] = {"", "特別区", "得甲区", "甲地", "乙地", "丙地", ""};
    for (int k = 0; k <= 6; ++k) {
        TKokuhoCode out{9, Q("x")};
        // Qt treats a null and an empty QString as equal, so the right side is false for classes 0
        // and 6 and true for 1 to 5.
        EXPECT_EQ(GetTiikiKubun_H1810(k, out), Q(h1810[k]) != QString());
        EXPECT_EQ(out.Code, Q(h1810[k]).isEmpty() ? 0 : k) << k;
        EXPECT_EQ(out.Name, Q(h1810[k])) << k;
    }

    const char* h2404[] = {"", "１級地", "２級地", "３級地", "４級地", "５級地", "６級地", "７級地",
                           "８級地", "９級地", "１０級地", "１１級地", "１２級地", "１３級地",
                           "１４級地", "１５級地", "１６級地", "１７級地", "１８級地", "１９級地",
                           "その他", ""};
    for (int k = 0; k <= 21; ++k) {
        TKokuhoCode out{9, Q("x")};
        GetTiikiKubun(k, out);
        EXPECT_EQ(out.Code, Q(h2404[k]).isEmpty() ? 0 : k) << k;
        EXPECT_EQ(out.Name, Q(h2404[k])) << k;
    }

    // Unlike the region lookups, this one does not clear the row for an unknown value: 0, 3 and -1
    // fall back to code 1.
    const struct {
        int value, code;
        const char* name;
    } umu[] = {{1, 1, "無し"}, {2, 2, "有り"}, {0, 1, "無し"}, {3, 1, "無し"}, {-1, 1, "無し"}};
    for (const auto& u : umu) {
        TKokuhoCode out;
        GetUmuCode(u.value, out);
        EXPECT_EQ(out.Code, u.code) << u.value;
        EXPECT_EQ(out.Name, Q(u.name)) << u.value;
    }

    EXPECT_EQ(GetServiceClassName(11), Q("居宅介護"));
    EXPECT_EQ(GetServiceClassName(13), Q("行動援護"));
    EXPECT_EQ(GetServiceClassName(12), QString());
    EXPECT_EQ(GetServiceClassName(0), QString());
}

// An office row as an open query gives it.
struct FakeOfficeRow {
    struct Field {
        int value;
        int asInteger() const { return value; }
    };
    // Filled by the test. A column missing here makes at() throw, so a wrong column name cannot
    // pass unnoticed.
    std::map<QString, int> columns;
    // Names in the order they were asked for, noted before the value is looked up, which lets a
    // test prove that nothing was read.
    QStringList read;
    Field fieldByName(const QString& name)
    {
        read << name;
        return Field{columns.at(name)};
    }
};

// Each column holds a different number, so the returned value shows which column was read. The
// switches come in April: 201303 still reads the first column (1001) and 201304 the second (1002).
// The fourth serves 201504 to 202403, and the fifth has no end among the months tried.
TEST(KokuhoCode, RegionalRatioColumnByMonth)
{
    FakeOfficeRow row;
    row.columns = {{Q("TIIKI_KUBUN_WARIAI"), 1001}, {Q("TIIKI_KUBUN_WARIAI_2"), 1002},
                   {Q("TIIKI_KUBUN_WARIAI_3"), 1003}, {Q("TIIKI_KUBUN_WARIAI_4"), 1004},
                   {Q("TIIKI_KUBUN_WARIAI_5"), 1005}};
    const struct {
        int month, expected;
    } cases[] = {
        {201204, 1001}, {201303, 1001}, {201304, 1002}, {201403, 1002}, {201404, 1003},
        {201503, 1003}, {201504, 1004}, {202403, 1004}, {202404, 1005}, {203012, 1005},
    };
    for (const auto& c : cases) {
        const std::optional<int> v = UniKokuhoCode_H2404::GetTiikiKubunWariai(row, c.month);
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(v.has_value()) << c.month;
        EXPECT_EQ(*v, c.expected) << c.month;
    }

    // before April 2012 (and for a value that is no month) there is no column to read
    row.read.clear();
    // 201213 and 201300 lie after 201204 as plain numbers, so a bare comparison would accept them.
    // The month part has to be checked as well.
    for (const int month : {201203, 200610, 0, 201213, 201300})
        EXPECT_FALSE(UniKokuhoCode_H2404::GetTiikiKubunWariai(row, month).has_value()) << month;
    EXPECT_TRUE(row.read.isEmpty());
}

} // namespace
