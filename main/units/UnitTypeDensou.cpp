/*
 * Turns six key values of a contract into its decision code and name. GetKeiyakuCode goes through
 * KeiyakuCodeTable twice, first over the rows that demand a short-stay flag and then over the
 * rest, and stops at the first row whose six keys all fit. Because 0 in a row fits anything, the
 * order of the passes and of the rows decides wherever several rows fit.
 */
#include "UnitTypeDensou.h"

namespace UnitTypeDensou {

// The columns follow the field order of TKeiyakuCode: law class, business, contract service,
// scale, the two short-stay flags, code, name.
#define R(h, j, k, t, m, y, c, n) TKeiyakuCode{h, j, k, t, m, y, QStringLiteral(c), QStringLiteral(n)}
// The home-care rows have law class 0 and so serve every law class. For day service under law
// class 1, scales 1 and 3 share the 121 codes and scales 2 and 4 the 122 codes; any other scale
// finds no row there.
const std::array<TKeiyakuCode, 44> KeiyakuCodeTable{{
    R(0, 1, 1, 0, 0, 0, "111000", "居宅身体決定"),
    R(0, 1, 2, 0, 0, 0, "112000", "居宅家事決定"),
    R(0, 1, 3, 0, 0, 0, "113000", "居宅移動決定"),
    R(0, 1, 4, 0, 0, 0, "114000", "居宅移動介護決定"),
    R(0, 1, 5, 0, 0, 0, "115000", "居宅日常決定決定"),
    R(0, 1, 6, 0, 0, 0, "161000", "外出介護決定"),
    R(0, 1, 7, 0, 0, 0, "162000", "外出身体決定"),
    R(1, 2, 1, 1, 0, 0, "121000", "デイ（Ⅰ）決定"),
    R(1, 2, 2, 1, 0, 0, "121901", "デイ（Ⅰ）送迎決定"),
    R(1, 2, 3, 1, 0, 0, "121962", "デイ（Ⅰ）食事決定"),
    R(1, 2, 4, 1, 0, 0, "121961", "デイ（Ⅰ）入浴決定"),
    R(1, 2, 1, 3, 0, 0, "121000", "デイ（Ⅰ）決定"),
    R(1, 2, 2, 3, 0, 0, "121901", "デイ（Ⅰ）送迎決定"),
    R(1, 2, 3, 3, 0, 0, "121962", "デイ（Ⅰ）食事決定"),
    R(1, 2, 4, 3, 0, 0, "121961", "デイ（Ⅰ）入浴決定"),
    R(1, 2, 1, 2, 0, 0, "122000", "デイ（Ⅱ）決定"),
    R(1, 2, 2, 2, 0, 0, "122901", "デイ（Ⅱ）送迎決定"),
    R(1, 2, 3, 2, 0, 0, "122962", "デイ（Ⅱ）食事決定"),
    R(1, 2, 4, 2, 0, 0, "122961", "デイ（Ⅱ）入浴決定"),
    R(1, 2, 1, 4, 0, 0, "122000", "デイ（Ⅱ）決定"),
    R(1, 2, 2, 4, 0, 0, "122901", "デイ（Ⅱ）送迎決定"),
    R(1, 2, 3, 4, 0, 0, "122962", "デイ（Ⅱ）食事決定"),
    R(1, 2, 4, 4, 0, 0, "122961", "デイ（Ⅱ）入浴決定"),
    R(2, 2, 1, 0, 0, 0, "121000", "デイ単独決定"),
    R(2, 2, 2, 0, 0, 0, "121901", "デイ加算送迎決定"),
    R(2, 2, 3, 0, 0, 0, "121962", "デイ加算食事決定"),
    R(2, 2, 4, 0, 0, 0, "121961", "デイ加算入浴決定"),
    R(3, 2, 1, 0, 0, 0, "121000", "デイ基本決定"),
    R(3, 2, 2, 0, 0, 0, "121901", "デイ加算送迎決定"),
    R(1, 3, 1, 0, 0, 0, "131000", "短期基本決定"),
    R(1, 3, 1, 0, 1, 0, "132000", "短期遷延性決定"),
    R(1, 3, 2, 0, 0, 0, "131902", "短期基本加算福祉送迎決定"),
    R(1, 3, 2, 0, 1, 0, "132902", "短期遷延性加算福祉送迎決定"),
    R(2, 3, 1, 0, 0, 0, "131000", "短期基本決定"),
    R(2, 3, 1, 0, 0, 1, "132000", "短期重心決定"),
    R(2, 3, 2, 0, 0, 0, "131902", "短期基本加算福祉送迎決定"),
    R(2, 3, 2, 0, 0, 1, "132902", "短期重心加算福祉送迎決定"),
    R(3, 3, 1, 0, 0, 0, "131000", "短期基本決定"),
    R(3, 3, 1, 0, 1, 0, "132000", "短期遷延性決定"),
    R(3, 3, 1, 0, 0, 1, "133000", "短期重心決定"),
    R(3, 3, 2, 0, 0, 0, "131000", "短期基本加算送迎決定"),
    R(3, 3, 2, 0, 1, 0, "132000", "短期遷延性加算送迎決定"),
    R(3, 3, 2, 0, 0, 1, "133000", "短期重心加算送迎決定"),
    R(2, 4, 1, 0, 0, 0, "142000", "地域生活援助基本決定"),
}};
#undef R

namespace {

// Only the row's 0 is a wildcard. An argument of 0 does not fit a row that asks for 1, so an
// unflagged contract passes by the flagged rows.
bool keyMatches(int rowValue, int argument) { return rowValue == 0 || rowValue == argument; }

bool rowMatches(const TKeiyakuCode& r, int hou, int jigyo, int keiyaku, int teiin, int manen,
                int jyudo)
{
    return keyMatches(r.HouKubun, hou) && keyMatches(r.JigyoServiceNaiyouId, jigyo)
        && keyMatches(r.KeiyakuServiceId, keiyaku) && keyMatches(r.TeiinKiboId, teiin)
        && keyMatches(r.TankiManenSyogai, manen) && keyMatches(r.TankiJyudoSyogai, jyudo);
}

// Splits the table into two groups without overlap, so each row is tried in exactly one pass.
bool requiresFlag(const TKeiyakuCode& r) { return r.TankiManenSyogai != 0 || r.TankiJyudoSyogai != 0; }

} // namespace

bool GetKeiyakuCode(int houKubun, int jigyoServiceNaiyouId, int keiyakuServiceId,
                    int teiinKiboId, int tankiManenSyogai, int tankiJyudoSyogai,
                    QString& code, QString& name)
{
    // Set before the search, so a miss leaves blanks as wide as a real code.
    code = QStringLiteral("      ");
    name.clear();
    // Two passes: rows with a flag requirement first, then the others, each in table order.
    for (const bool flaggedPass : {true, false}) {
        // Law class 2, business 3, service 1 with the severe flag gets 132000 in the first pass;
        // in plain table order 131000 would come first. With only the prolonged flag, no flagged
        // row of law class 2 fits and the second pass gives 131000. Under law class 3 with both
        // flags set, the prolonged row stands first and gives 132000.
        for (const TKeiyakuCode& r : KeiyakuCodeTable) {
            if (requiresFlag(r) != flaggedPass)
                continue;
            if (rowMatches(r, houKubun, jigyoServiceNaiyouId, keiyakuServiceId, teiinKiboId,
                           tankiManenSyogai, tankiJyudoSyogai)) {
                code = r.Code;
                name = r.Name;
                return true;
            }
        }
    }
    return false;
}

} // namespace UnitTypeDensou
