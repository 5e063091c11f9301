#pragma once
// Care-worker pay documents, database side: the reads of the activity record, the pay
// statement, the wage ledger and the pay totals, each into plain structs the report forms lay
// out with UnitHelperPayPrint.h, and the save of the item names. Every value is a bound parameter. The reads run
// in the connection's default transaction (the data module's one transaction); the reports
// wrap them in a unit of work of their own so each layout run sees what is committed now.

#include "UnitHelperPayPrint.h"
#include "platform/db/Database.h"

#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

namespace UnitHelperPayPrint {

// One worker of the activity record with its rows of the month.
struct TJissekiWorker {
    int HelperId = 0;
    QString HelperName;   // empty when M_HELPER has no row for the id
    std::vector<TJissekiPrintRow> Rows;
};

// The workers with activity rows in the month, ordered by HELPER_ID, without their rows;
// helperId 0 reads every worker.
std::vector<TJissekiWorker> ReadJissekiHelpers(nb::db::Connection& conn, int month, int helperId);

// The name of the latest history of every recipient the month's activity rows name (of the
// one worker, or of all for helperId 0).
using TRecipientNames = std::unordered_map<int, QString>;
TRecipientNames ReadRecipientNames(nb::db::Connection& conn, int month, int helperId);

// One worker's activity rows of the month, ordered by day, start and row id, each with its
// recipient's name (empty when the recipient has no row). Every row is read: two rows equal
// in every printed column both print.
std::vector<TJissekiPrintRow> ReadJissekiRows(nb::db::Connection& conn, int month, int helperId,
                                              const TRecipientNames& names);

// A pay row as printed: an empty column stays empty.
using TOptionalYen = std::optional<std::int64_t>;
struct TSalaryPrintRow {
    int HelperId = 0;
    int Yyyymm = 0;
    QString HelperName;
    QString HelperKana;
    OneBasedArray<TOptionalYen, 15> Sikyu;
    OneBasedArray<TOptionalYen, 15> Koujo;
};

// The month's pay rows ordered by HELPER_ID; helperId 0 reads every worker.
std::vector<TSalaryPrintRow> ReadSalaryMonth(nb::db::Connection& conn, int month, int helperId);

// One worker of the wage ledger with its pay rows of the year (empty columns as 0).
struct TTinginWorker {
    int HelperId = 0;
    QString HelperName;
    std::vector<TSalaryMonth> Months;
};

// The workers with pay rows in year Y (months Y01 to Y12) by kana, then HELPER_ID;
// helperId 0 reads every worker.
std::vector<TTinginWorker> ReadTinginYear(nb::db::Connection& conn, int year, int helperId);

// The month's sums over all pay rows; a column empty in every row sums to empty.
struct TSyukeiSums {
    OneBasedArray<TOptionalYen, 15> Sikyu;
    OneBasedArray<TOptionalYen, 15> Koujo;
    int CountHelper = 0;
};
// Nothing when the month has no pay row.
std::optional<TSyukeiSums> ReadSyukeiSums(nb::db::Connection& conn, int month);

// Every row of T_SIKYU_MEISAI (MeisaiCaptions picks the usable ones).
std::vector<TMeisaiRow> ReadMeisaiRows(nb::db::Connection& conn);

// Writes the thirty captions (pay then deduction items 1..15): the row of each (ITEM_NO,
// SIKYU_KOUJO) pair is updated when it exists, else inserted; rows of other numbers are left
// alone. Does not commit.
void SaveMeisaiCaptions(nb::db::Connection& conn, const TMeisaiCaptions& captions);

// The pay day of the price row in force for the month (greatest START_DATE not after it);
// nothing when no row applies. 0 when the row's pay day is empty.
std::optional<int> ReadSikyuDay(nb::db::Connection& conn, int month);

} // namespace UnitHelperPayPrint
