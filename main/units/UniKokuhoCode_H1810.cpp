/*
 * Holds the constant code tables of one revision and answers lookups on them. GetKyotakuTokutei
 * and GetUmuCode pick rows by position, so the row order of their tables matters; the other table
 * lookups match on Code through FindByCode, directly or by way of UniKokuhoCode_Engine. No
 * function changes a table, so they can be called in any order.
 */
#include "UniKokuhoCode_H1810.h"

#include "FeeRate.h"
#include "UniKokuhoCode_Engine.h"

namespace UniKokuhoCode_H1810 {

#define S QStringLiteral

// The array sizes must agree with the header. A size larger than the rows listed would add rows
// with Code 0 and an empty name, which a lookup of 0 would then find.
const std::array<TKokuhoCode, 7> SyougaiTeidoKubunCodes_H1810{{
    {21, S("区分１")}, {22, S("区分２")}, {23, S("区分３")}, {24, S("区分４")},
    {25, S("区分５")}, {26, S("区分６")}, {99, S("なし")},
}};

const std::array<TKokuhoCode_1, 3> SikakuCodes_H1810{{
    {1, S("ヘルパー３級以上"), S("３級以上")},
    {2, S("ヘルパー３級"), S("３級")},
    {3, S("重度研修修了者"), S("重度研修")},
}};

const std::array<TKyotakuInfo, 5> KyotakuServiceNaiyo_H1810{{
    {1, S("身体介護")}, {2, S("家事援助")}, {3, S("通院介護（身体伴う）")}, {4, S("通院介護")},
    {5, S("通院等乗降介助")},
}};

// These codes overlap codes 1 to 3 of the home-care contents, and GetKyotakuInfo_H1810 does not
// search this table: code 1 gives 身体介護 there.
const std::array<TKyotakuInfo, 3> IdouKaigoNaiyo_H1810{{
    {1, S("移動介護　１Ａ")}, {2, S("移動介護　１Ｃ")}, {3, S("移動介護　１Ｂ")},
}};

// GetKyotakuInfo_H1810 answers 115010 with the shorter name from additionNames, not with this one.
const TGaisyutuService JougenKanriKasan_H1810{115010, 150, S("居宅利用者負担上限額管理加算")};

const std::array<TKokuhoCode, 2> UmuCodes_H1810{{{1, S("無し")}, {2, S("有り")}}};

const std::array<TKokuhoCode, 5> TiikiKubunCodes_H1810{{
    {1, S("特別区")}, {2, S("得甲区")}, {3, S("甲地")}, {4, S("乙地")}, {5, S("丙地")},
}};

const std::array<TKokuhoKingaku, 4> FutanJougenTable_H1810{{
    {1, S("生活保護"), 0}, {2, S("区分１"), 15000}, {3, S("区分２"), 24600}, {4, S("一般"), 37200},
}};

const std::array<TServiceClass, 2> ServiceClassTable_H1810{{{11, S("居宅介護")}, {13, S("行動援護")}}};

// The row order is the grade: GetKyotakuTokutei reads row grade - 1. The last column is Amount,
// which stays 0 here because it depends on the units passed in.
const std::array<TKyotakuTokutei, 4> KyotakuTokuteiTable_H1810{{
    {116010, S("居介特定事業所加算Ⅰ"), 20, 0},
    {116011, S("居介特定事業所加算Ⅱ"), 10, 0},
    {116012, S("居介特定事業所加算Ⅲ"), 10, 0},
    {116013, S("居介特定事業所加算Ⅳ"), 5, 0},
}};

namespace {

// Home-care addition codes named by the visit list, besides the service contents.
const std::array<TKyotakuInfo, 3> additionNames{{
    {116020, S("居介初回加算")},
    {116025, S("居介緊急時対応加算")},
    {115010, S("上限額管理加算")},  // JougenKanriKasan_H1810
}};

// Unit price of a region class without an office price, hundredths of a yen per unit.
struct RegionPrice {
    // FindByCode compares a member of exactly this name, so a row type needs it to be searchable.
    int Code;
    int Price;
};
constexpr std::array<RegionPrice, 4> regionPrices{{{1, 1073}, {2, 1061}, {3, 1036}, {4, 1018}}};
constexpr int otherRegionPrice = 1000;

} // namespace

#undef S

using UniKokuhoCode_Engine::FindByCode;

QString GetServiceClassName(int serviceClass)
{
    const TServiceClass* r = FindByCode(ServiceClassTable_H1810, serviceClass);
    return r ? r->Name : QString();
}

bool GetKyotakuInfo_H1810(int code, int driving, TKyotakuInfo& out)
{
    return UniKokuhoCode_Engine::GetKyotakuInfo(KyotakuServiceNaiyo_H1810, additionNames, code,
                                                driving, out);
}

bool GetKyotakuTokutei(int grade, int units, TKyotakuTokutei& out)
{
    if (grade < 1 || grade > static_cast<int>(KyotakuTokuteiTable_H1810.size())) {
        out.Code = 0;
        out.Percent = 0;
        out.Amount = 0;
        return false;
    }
    const TKyotakuTokutei& r = KyotakuTokuteiTable_H1810[grade - 1];
    out.Code = r.Code;
    out.Percent = r.Percent;
    // The product is formed in 64 bits so that a large unit count cannot overflow int. Grade 4
    // with 250 units: 250 x 5 = 1250, plus 50 is 1300, divided by 100 gives 13 for the exact 12.5.
    out.Amount = static_cast<int>(
        FeeRate::DivTruncPlusHalf(static_cast<std::int64_t>(units) * r.Percent, 100));
    return true;
}

QString GetKyotakuTokuteiName(int code)
{
    const TKyotakuTokutei* r = FindByCode(KyotakuTokuteiTable_H1810, code);
    return r ? r->Name : QString();
}

void GetUmuCode(int value, TKokuhoCode& out)
{
    out = (value == 2) ? UmuCodes_H1810[1] : UmuCodes_H1810[0];
}

bool GetTiikiKubun_H1810(int kubun, TKokuhoCode& out)
{
    return UniKokuhoCode_Engine::GetKokuhoCode(TiikiKubunCodes_H1810, kubun, out);
}

int GetTiikiTanka(int tiikiKubun, int officePrice)
{
    // Any price other than 0 is taken as it is, even a negative one. Region class 5 has no row in
    // regionPrices and gets 1000 through the fallback.
    if (officePrice != 0)
        return officePrice;
    const RegionPrice* p = FindByCode(regionPrices, tiikiKubun);
    return p ? p->Price : otherRegionPrice;
}

int StatedUnitPrice(bool mobility, const std::function<int()>& otherPrice)
{
    // otherPrice must hold a function when mobility is false, since calling an empty std::function
    // throws.
    return mobility ? MobilityUnitPrice : otherPrice();
}

std::optional<int> FindFutanJougenYen(int futanKubun)
{
    // Class 1 gives a present value of 0, an unknown class gives nullopt; GetFutanJougenYen turns
    // both into 0.
    if (const TKokuhoKingaku* r = FindByCode(FutanJougenTable_H1810, futanKubun))
        return r->Yen;
    return std::nullopt;
}

int GetFutanJougenYen(int futanKubun)
{
    return FindFutanJougenYen(futanKubun).value_or(0);
}

} // namespace UniKokuhoCode_H1810
