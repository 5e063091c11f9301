#pragma once
// Periods of the official service-code table (M_KYOTAKU_SERVICE_CODE.SUPPLY_DATE holds the
// first day of the period a code row belongs to), to select the revision serving a month.

#include <QString>
#include <array>
#include <optional>

namespace UnitHistory {

struct TSupplyDate {
    int FromDate = 0;  // YYYYMMDD, first day of the period
    int ToDate = 0;    // YYYYMMDD, last day of the period
};

extern const std::array<TSupplyDate, 13> SupplyDateHistory;

// Name of the query parameter GetSupplyDateCondition uses.
inline constexpr const char* SupplyDateParamName = "SUPPLY_DATE";

// First day of the service-code period holding the month's first day; none when no period
// holds it.
std::optional<int> GetSupplyDate(int month);

// SQL condition selecting the service-code revision of the month, to append to a lookup of
// M_KYOTAKU_SERVICE_CODE: "AND SUPPLY_DATE=:SUPPLY_DATE", or an empty text when no period
// holds the month. The date travels as a bound parameter: after setSql, call
// BindSupplyDate(query, month) with the same month (a condition left unbound compares with
// NULL and matches no row).
QString GetSupplyDateCondition(int month);

// Binds the SUPPLY_DATE parameter of a query built with GetSupplyDateCondition(month).
// Query is any query with paramByName(QString).setInteger(int) (nb::db::Query).
// Returns false (and binds nothing) when no period holds the month.
template <class Query>
bool BindSupplyDate(Query& query, int month)
{
    const std::optional<int> date = GetSupplyDate(month);
    if (!date)
        return false;
    query.paramByName(QString::fromLatin1(SupplyDateParamName)).setInteger(*date);
    return true;
}

} // namespace UnitHistory
