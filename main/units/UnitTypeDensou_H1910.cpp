#include "UnitTypeDensou_H1910.h"

namespace UnitTypeDensou_H1910 {

const std::array<TKeiyakuCode, 8> KeiyakuCodeTable_H1910{{
    {1, 1, 111000, QStringLiteral("居宅介護　身体介護決定")},
    {1, 2, 112000, QStringLiteral("居宅介護　家事援助決定")},
    {1, 3, 113000, QStringLiteral("居宅介護　通院介助（身体伴う）決定")},
    {1, 4, 114000, QStringLiteral("居宅介護　通院介助（身体伴わない）決定")},
    {1, 5, 115000, QStringLiteral("居宅介護　通院等乗降介助決定")},
    {2, 1, 711100, QStringLiteral("地域生活移動支援Ⅰ（身体介護無）")},
    {2, 2, 711300, QStringLiteral("地域生活移動支援ⅠＣ（行動援護）")},
    {2, 3, 711200, QStringLiteral("地域生活移動支援ⅠＢ")},
}};

const std::array<QString, 19> DensouCodeTable_H1910{
    QStringLiteral("0101"), QStringLiteral("0201"), QStringLiteral("0301"), QStringLiteral("0302"),
    QStringLiteral("0401"), QStringLiteral("0501"), QStringLiteral("0601"), QStringLiteral("0701"),
    QStringLiteral("0801"), QStringLiteral("0901"), QStringLiteral("1001"), QStringLiteral("1101"),
    QStringLiteral("1201"), QStringLiteral("1301"), QStringLiteral("1401"), QStringLiteral("1501"),
    QStringLiteral("1601"), QStringLiteral("1701"), QStringLiteral("1801")};

bool GetKeiyakuCode_H1910(int jigyoServiceId, int serviceNaiyoId, int& code, QString& name)
{
    return UnitTypeDensou_H1810::FindKeiyakuCode(KeiyakuCodeTable_H1910, jigyoServiceId,
                                                 serviceNaiyoId, code, name);
}

int GetServiceSyuruiCode_H1910(int jigyoServiceId, int serviceSikaku)
{
    if (jigyoServiceId != 1)
        return 0;
    switch (serviceSikaku) {
    case 1: return 11;
    case 2: return 12;
    case 3: return 13;
    default: return 0;
    }
}

} // namespace UnitTypeDensou_H1910
