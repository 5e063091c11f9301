/*
 * Maps a month to the service-code period containing its first day, and builds the matching SQL
 * condition from the same lookup. The periods adjoin without overlapping, so at most one can
 * match.
 */
#include "UnitHistory.h"

namespace UnitHistory {

const std::array<TSupplyDate, 13> SupplyDateHistory{{
    {20030401, 20040331}, {20040401, 20050331}, {20050401, 20060331}, {20060401, 20060930},
    {20061001, 20090331}, {20090401, 20120331}, {20120401, 20140331}, {20140401, 20150331},
    {20150401, 20180331}, {20180401, 20190930}, {20191001, 20210331}, {20210401, 20240331},
    {20240401, 99999999},
}};

std::optional<int> GetSupplyDate(int month)
{
    // Appends day 01, so 202404 becomes 20240401; the wider type keeps the multiplication from
    // overflowing.
    const long long day = static_cast<long long>(month) * 100 + 1;
    for (const TSupplyDate& p : SupplyDateHistory)
        if (p.FromDate <= day && day <= p.ToDate)
            return p.FromDate;
    return std::nullopt;
}

QString GetSupplyDateCondition(int month)
{
    if (!GetSupplyDate(month))
        return {};
    return QStringLiteral("AND SUPPLY_DATE=:") + QString::fromLatin1(SupplyDateParamName);
}

} // namespace UnitHistory
