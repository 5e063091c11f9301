/*
 * Supplies the form codes and lookups of October 2007. Contract codes are read from the April 2007
 * table through a reference, so an edit there changes the results for both periods.
 */
#include "UnitTypeDensou_H1910.h"

namespace UnitTypeDensou_H1910 {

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

// The class depends on two values, which the one-key pair table cannot express: business 1 with
// type 2 gives 12, business 2 gives 0 whatever the type.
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
