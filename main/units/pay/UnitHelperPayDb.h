#pragma once
// Care-worker pay, database side: reads a month's delivered visit lines, car fares and unit
// prices, and writes the activity rows (R_HELPER_JISSEKI) and pay rows (R_HELPER_SALARY) the
// pure computation of UnitHelperPay.h returns; reads and saves the pay settings
// (M_HELPER_TANKA, P_HELPER_FOOTER). No widgets.
//
// Transactions: the writing members never commit; they run in the connection's default
// transaction, which is the data module's one transaction (DM1->IBTransaction1). AutoKeisan
// makes each worker one unit of work through the runner its caller hands in, so a failure
// leaves that worker's month exactly as it was and the run goes on with the next worker. The
// activity form passes a runner that opens a TDM1::Work (and calls AutoKeisan outside any
// open Work, so every worker is committed on its own):
//
//     auto run = [](const std::function<void(nb::db::Connection&)>& fn) {
//         TDM1::Work work(*DM1);
//         fn(work.db());
//         work.commit();
//     };
//     const auto result = UnitHelperPay::AutoKeisan(DM1->db(), month, helperIds, run);
//     if (!result.Failures.empty()) nb::win::showError(AutoKeisanFailureText(result.Failures, nameOf));
//
// After the activity grid saves a row while the month is in automatic mode, the form rewrites
// the pay row inside that save's Work: THelperPayDb(work.db(), month).WriteSalary(helperId).

#include "UnitHelperPay.h"
#include "platform/db/Database.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace UnitHelperPay {

// Runs fn as one unit of work: committed when fn returns, rolled back when it throws (the
// exception then leaves the runner).
using TRunWork = std::function<void(const std::function<void(nb::db::Connection&)>&)>;

// A runner on the connection's default transaction, for callers without the data module
// (tests, the benchmark): starts it (committing nothing earlier: it must not be active),
// commits at the end, rolls back on an exception.
TRunWork DefaultTransactionWork(nb::db::Connection& conn);

// The statements of one month, prepared once and run for every worker and line.
class THelperPayDb {
public:
    THelperPayDb(nb::db::Connection& conn, int month);
    ~THelperPayDb();
    THelperPayDb(const THelperPayDb&) = delete;
    THelperPayDb& operator=(const THelperPayDb&) = delete;

    int Month() const { return month_; }

    // Every row of M_HELPER_TANKA (any order).
    std::vector<THelperTankaRow> ReadTankaRows();
    // The row in force for the month (greatest valid START_DATE not after it) into `tanka`;
    // false, and `tanka` unchanged, when none applies.
    bool GetHelperTanka(THelperTanka& tanka);

    // The input mode of the worker's month: MODE of its pay row, 0 when there is none or the
    // column is empty.
    int GetSalaryMode(int helperId);

    // The month's delivered visit lines of the given workers, by worker (a line of a visit with
    // two workers goes to each of them), ordered by date, start time and line id, each with its
    // office's support class and the car fare of its car-fare line (CAR_FARE = 1).
    std::map<int, std::vector<TServiceLine>> ReadServiceLines(const std::vector<int>& helperIds);

    // Removes the worker's automatic activity rows (MANU other than 1) and its pay row of the
    // month.
    void DeleteMonthData(int helperId);
    // Inserts one activity row per line (JISSEKI_ID by the table's trigger, MANU empty).
    void WriteJisseki(int helperId, const std::vector<TJissekiRow>& rows);
    // Reads the worker's lines and writes its activity rows at the given prices.
    void WriteJisseki(int helperId, const THelperTanka& tanka);
    // The worker's pay row of the month from the sums of all its activity rows (manual ones
    // included): updated when it exists, else inserted; nothing when the worker has no
    // activity rows in the month. Returns whether a row was written.
    bool WriteSalary(int helperId);
    // Writes the worker's pay row of the month as given (update when it exists, else insert);
    // true when it was inserted.
    bool WriteSalaryRow(int helperId, const THelperSalary& salary);

private:
    struct Statements;
    nb::db::Connection& conn_;
    int month_;
    std::unique_ptr<Statements> st_;
};

struct TKeisanFailure {
    int HelperId = 0;
    QString Error;   // the database's or the program's text
};

struct TKeisanResult {
    std::vector<int> Computed;   // workers whose month was rewritten
    std::vector<int> Manual;     // workers skipped because their month is in manual mode
    std::vector<TKeisanFailure> Failures;   // workers left as they were
    QString PriceError;          // set when the price rows could not be read (nothing ran)
};

// The automatic computation of the month for the given workers (the listed ones; nothing for
// an empty list): prices once (built-in ones when no row applies), the visit lines once, then
// per worker one unit of work: unless the month is in manual mode, delete its automatic rows
// and pay row, write the new activity rows and the pay row from all its rows.
TKeisanResult AutoKeisan(nb::db::Connection& conn, int month, const std::vector<int>& helperIds,
                         const TRunWork& runWork);

// The message listing the workers that failed: "次のヘルパーの計算に失敗しました。" and a line
// per worker with its name (nameOf; the id when it gives an empty text) and the error.
QString AutoKeisanFailureText(const std::vector<TKeisanFailure>& failures,
                              const std::function<QString(int helperId)>& nameOf);

// ---------------------------------------------------------------------------------------------
// The pay settings (M_HELPER_TANKA and P_HELPER_FOOTER)

// The start months of the price rows that form a real month, greatest first.
std::vector<int> LoadStartDates(nb::db::Connection& conn);
// The price row of a start month; nothing when there is none.
std::optional<THelperTankaRow> LoadTankaRow(nb::db::Connection& conn, int startDate);
// The footer text (FOOTER_ID 1); nothing when there is no row.
std::optional<QString> LoadFooter(nb::db::Connection& conn);
// Writes the footer (update of row 1, else insert) and the price row (update of the row with
// its START_DATE, else insert), without committing.
void SaveHelperSetting(nb::db::Connection& conn, const THelperTankaRow& row, const QString& footer);

} // namespace UnitHelperPay
