/*
 * Looks up contract codes and service-type codes in two small constant tables. The Find functions
 * hold the search rules and take the table as an argument, while the _H1810 functions only bind
 * them to the tables here.
 */
#include "UnitTypeDensou_H1810.h"

namespace UnitTypeDensou_H1810 {

// Each pair of ids occurs once and none is 0, so row order does not affect the result.
const std::array<TKeiyakuCode, 7> KeiyakuCodeTable_H1810{{
    {1, 1, 111000, QStringLiteral("居宅介護　身体介護決定")},
    {1, 2, 112000, QStringLiteral("居宅介護　家事援助決定")},
    {1, 3, 113000, QStringLiteral("居宅介護　通院介助（身体伴う）決定")},
    {1, 4, 114000, QStringLiteral("居宅介護　通院介助（身体伴わない）決定")},
    {1, 5, 115000, QStringLiteral("居宅介護　通院等乗降介助決定")},
    {2, 1, 711100, QStringLiteral("地域生活移動支援Ⅰ（身体介護無）")},
    {2, 2, 711300, QStringLiteral("地域生活移動支援ⅠＣ（行動援護）")},
}};

const std::array<TServiceSyurui, 2> ServiceSyuruiTable_H1810{{{1, 11}, {2, 71}}};

bool FindKeiyakuCode(std::span<const TKeiyakuCode> table, int jigyoServiceId, int serviceNaiyoId,
                     int& code, QString& name)
{
    code = 0;
    name.clear();
    for (const TKeiyakuCode& r : table) {
        // A row key of 0 would fit any argument and the first fit wins, so such a row must stand
        // below the specific ones. Here (2, 2) gives 711300 and (2, 3) gives nothing.
        if ((r.JigyoServiceId == 0 || r.JigyoServiceId == jigyoServiceId)
            && (r.ServiceNaiyoId == 0 || r.ServiceNaiyoId == serviceNaiyoId)) {
            code = r.Code;
            name = r.Name;
            return true;
        }
    }
    return false;
}

int FindServiceSyuruiCode(std::span<const TServiceSyurui> table, int jigyoServiceId)
{
    // No wildcard here: the id must be equal, and 0 means no entry.
    for (const TServiceSyurui& p : table)
        if (p.JigyoServiceId == jigyoServiceId)
            return p.ServiceSyuruiCode;
    return 0;
}

bool GetKeiyakuCode_H1810(int jigyoServiceId, int serviceNaiyoId, int& code, QString& name)
{
    return FindKeiyakuCode(KeiyakuCodeTable_H1810, jigyoServiceId, serviceNaiyoId, code, name);
}

int GetServiceSyuruiCode_H1810(int jigyoServiceId)
{
    return FindServiceSyuruiCode(ServiceSyuruiTable_H1810, jigyoServiceId);
}

} // namespace UnitTypeDensou_H1810
