#pragma once
// Reads of one month's visit lines, bounded by their own keys whatever the index statistics.
//
// The line tables R_SERVICE_MEISAI and R_KEIKAKU_MEISAI carry an index on (recipient, date)
// (`_IDX1`) and one on (office, date) (`_IDX2`); R_SERVICE_MEISAI also one on the date alone
// (`_IDX3`). While the index statistics are those of empty tables (a new database, until they
// are recomputed) the engine rates a date range on the date index above the same range behind
// an equal recipient or office, and reads the month of every recipient of every office to
// keep one recipient's lines. A month read therefore gives the month as the range of its first
// and last day and names its index in the statement's plan: the recipient's index for one
// recipient, the office's index for one office.

#include "my_year.h"

#include <QString>

namespace nb::monthread {

// The first and last day of a YYYYMM month as YYYYMMDD.
inline int FirstDay(int ym) { return ym * 100 + 1; }
inline int LastDay(int ym) { return ym * 100 + DaysInMonthYm(ym); }

// " PLAN (<stream> INDEX (<table>_IDX1))": the line table `table` (read as `stream`, its alias,
// when it has one) through its (recipient, date) index.
inline QString RecipientPlan(const QString& table, const QString& stream = {})
{
    return QStringLiteral(" PLAN (%1 INDEX (%2_IDX1)) ").arg(stream.isEmpty() ? table : stream, table);
}

// " PLAN (<stream> INDEX (<table>_IDX2))": through its (office, date) index.
inline QString OfficePlan(const QString& table, const QString& stream = {})
{
    return QStringLiteral(" PLAN (%1 INDEX (%2_IDX2)) ").arg(stream.isEmpty() ? table : stream, table);
}

} // namespace nb::monthread
