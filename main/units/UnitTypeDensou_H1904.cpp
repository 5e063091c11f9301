/*
 * Holds the April 2007 constant tables and answers lookups on them by passing each table to the
 * scan functions of the October 2006 unit, so the matching rules live in one place. A contract
 * code is found by business and content together, a service class by business alone, and a miss
 * gives 0.
 */
#include "UnitTypeDensou_H1904.h"

namespace UnitTypeDensou_H1904 {

// No row has a key of 0, so none acts as a wildcard and row order cannot change a result.
const std::array<TKeiyakuCode, 8> KeiyakuCodeTable_H1904{{
    {1, 1, 111000, QStringLiteral("居宅介護　身体介護決定")},
    {1, 2, 112000, QStringLiteral("居宅介護　家事援助決定")},
    {1, 3, 113000, QStringLiteral("居宅介護　通院介助（身体伴う）決定")},
    {1, 4, 114000, QStringLiteral("居宅介護　通院介助（身体伴わない）決定")},
    {1, 5, 115000, QStringLiteral("居宅介護　通院等乗降介助決定")},
    {2, 1, 711100, QStringLiteral("地域生活移動支援Ⅰ（身体介護無）")},
    {2, 2, 711300, QStringLiteral("地域生活移動支援ⅠＣ（行動援護）")},
    {2, 3, 711200, QStringLiteral("地域生活移動支援ⅠＢ")},
}};

const std::array<TServiceSyurui, 2> ServiceSyuruiTable_H1904{{{1, 11}, {2, 71}}};
// Differs from the first table only for business 2, which gives 1 here instead of 71.
const std::array<TServiceSyurui, 2> ServiceSyuruiTable2_H1904{{{1, 11}, {2, 1}}};

const std::array<QString, 4> DensouCodeTable_H1904{
    QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")};

bool GetKeiyakuCode_H1904(int jigyoServiceId, int serviceNaiyoId, int& code, QString& name)
{
    return UnitTypeDensou_H1810::FindKeiyakuCode(KeiyakuCodeTable_H1904, jigyoServiceId,
                                                 serviceNaiyoId, code, name);
}

int GetServiceSyuruiCode_H1904(int jigyoServiceId)
{
    return UnitTypeDensou_H1810::FindServiceSyuruiCode(ServiceSyuruiTable_H1904, jigyoServiceId);
}

int GetServiceSyuruiCode2_H1904(int jigyoServiceId)
{
    return UnitTypeDensou_H1810::FindServiceSyuruiCode(ServiceSyuruiTable2_H1904, jigyoServiceId);
}

} // namespace UnitTypeDensou_H1904
