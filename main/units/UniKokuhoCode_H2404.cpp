/*
 * Supplies the fixed lists and month rules of this set of codes. The two record lookups pass the
 * tables to shared routines in UniKokuhoCode_Engine, while the column-name lookup works from the
 * service month alone. Nothing here changes after start-up.
 */
#include "UniKokuhoCode_H2404.h"

#include "UniKokuhoCode_Engine.h"

namespace UniKokuhoCode_H2404 {

#define S QStringLiteral

const std::array<TKokuhoCode, 20> TiikiKubunCodes{{
    {1, S("１級地")}, {2, S("２級地")}, {3, S("３級地")}, {4, S("４級地")}, {5, S("５級地")},
    {6, S("６級地")}, {7, S("７級地")}, {8, S("８級地")}, {9, S("９級地")}, {10, S("１０級地")},
    {11, S("１１級地")}, {12, S("１２級地")}, {13, S("１３級地")}, {14, S("１４級地")},
    {15, S("１５級地")}, {16, S("１６級地")}, {17, S("１７級地")}, {18, S("１８級地")},
    {19, S("１９級地")}, {20, S("その他")},
}};

namespace {

// Home-care addition codes named by the visit list, besides the service contents.
const std::array<TKyotakuInfo, 6> additionNames{{
    {116020, S("居介初回加算")},
    {116025, S("居介緊急時対応加算")},
    {116026, S("居介緊急時対応加算（地域生活拠点）")},
    {115010, S("上限額管理加算")},  // JougenKanriKasan
    {116105, S("居介福祉専門職員等連携加算")},
    {116100, S("喀痰吸引等支援体制加算")},
}};

// Months counted from January of year 0, so that differences of YYYYMM months are exact.
int monthIndex(int yyyymm) { return (yyyymm / 100) * 12 + (yyyymm % 100 - 1); }

} // namespace

#undef S

bool GetKyotakuInfo(int code, int driving, TKyotakuInfo& out)
{
    // The service contents shared with the 2006-10 rules and the addition codes above go in as two
    // separate tables.
    return UniKokuhoCode_Engine::GetKyotakuInfo(KyotakuServiceNaiyo, additionNames, code, driving,
                                                out);
}

bool GetTiikiKubun(int kubun, TKokuhoCode& out)
{
    return UniKokuhoCode_Engine::GetKokuhoCode(TiikiKubunCodes, kubun, out);
}

std::optional<QString> GetTiikiKubunWariaiFieldName(int month)
{
    const int mm = month % 100;
    // The month part is checked as well, so 201213 or 201300 gives no column instead of being
    // counted into a neighbouring year.
    if (month < TiikiKubunWariaiFirstYMonth || mm < 1 || mm > 12)
        return std::nullopt;
    // Whole years since April 2012: 201303 is 11 months on and gives 0, 201304 is 12 months on and
    // gives 1.
    const int years = (monthIndex(month) - monthIndex(TiikiKubunWariaiFirstYMonth)) / 12;
    switch (years) {
    case 0: return QStringLiteral("TIIKI_KUBUN_WARIAI");
    case 1: return QStringLiteral("TIIKI_KUBUN_WARIAI_2");
    case 2: return QStringLiteral("TIIKI_KUBUN_WARIAI_3");
    default:
        // Reached from 201504 on, where the year count no longer decides and only the 2024-04
        // boundary does.
        return month < 202404 ? QStringLiteral("TIIKI_KUBUN_WARIAI_4")
                              : QStringLiteral("TIIKI_KUBUN_WARIAI_5");
    }
}

} // namespace UniKokuhoCode_H2404
