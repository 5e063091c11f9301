#pragma once
// The decision period of a recipient's certificate row (M_RIYOUSYA): home care in
// KYOTAKU_SUPPLY_START_DATE .. KYOTAKU_SUPPLY_END_DATE, mobility support in
// GAISYUTU_SUPPLY_START_DATE .. GAISYUTU_SUPPLY_END_DATE. A date outside the period (a visit, a
// contract's start) is not refused: the clerk is asked whether to register it. A row that
// stores no period (either date 0 or empty) asks nothing.

#include <QString>
#include <optional>

namespace nb::db {
class Connection;
class Transaction;
}

struct TSupplyPeriod {
    int Start = 0;  // YYYYMMDD, 0 none
    int End = 0;    // YYYYMMDD, 0 none
    bool stored() const { return Start > 0 && End > 0; }
};

// The question for `date` (YYYYMMDD) against the period; none where the date lies inside it
// or the row stores no period.
std::optional<QString> SupplyPeriodQuestion(int date, const TSupplyPeriod& period);

// The period of the certificate row of the kind (1 home care, 2 mobility support; any other
// kind, or no such row: none stored).
TSupplyPeriod ReadSupplyPeriod(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int historyNo,
                               int kind);

// The first date under the certificate row, for the kind, that `period` would leave out: the
// earliest start of a contract under the row that begins before the period, else the earliest
// visit of the recipient at the office of a contract under the row, within that contract's
// period, that lies outside it. 0: none (or the period is not stored).
int FirstDateOutsideSupplyPeriod(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int historyNo,
                                 int kind, const TSupplyPeriod& period);
