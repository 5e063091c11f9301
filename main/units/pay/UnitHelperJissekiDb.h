#pragma once
// The activity form's reads and writes, without widgets: the worker list with its pay-row
// mark, a worker's activity rows of the month, the manual row a new grid row creates, the
// update and delete of one activity row, the pay row of the pay tab and its delete, and the
// recipients of the picker. Every value is a bound parameter; nothing here commits (the form
// runs each user action in one TDM1::Work).

#include "UnitHelperJisseki.h"
#include "UnitHelperPay.h"
#include "platform/db/Database.h"

#include <QString>
#include <optional>
#include <vector>

namespace UnitHelperJisseki {

// One worker of the list.
struct THelperListRow {
    int HelperId = 0;
    QString Number;
    QString Name;
    bool HasSalary = false;   // a pay row exists for the month ("◎")
};
// The shown workers (NON_DISPLAY empty or 0) by kana, then id.
std::vector<THelperListRow> ReadHelperList(nb::db::Connection& conn, int month);

// The worker's activity rows of the month ordered by day, start time and band, each with the
// name of its recipient's latest history (empty when there is none).
std::vector<TKatudouRow> ReadKatudou(nb::db::Connection& conn, int helperId, int month);

// The next value of the generator that numbers the activity rows.
int NextJissekiId(nb::db::Connection& conn);
// A new manual row: the day only (recipient 0, empty times, no time, no amounts, MANU 1).
void InsertManualRow(nb::db::Connection& conn, int jissekiId, int helperId, int month, int dd);
// Writes an edited row (day, recipient, times, half hours, band, amounts 1..7; 8..10 as 0;
// MANU unchanged): the day typed into the grid is stored too, not only checked. Returns the number of rows written (0: the row is gone).
int UpdateKatudou(nb::db::Connection& conn, const TKatudouRow& row);
// Deletes one activity row.
void DeleteKatudou(nb::db::Connection& conn, int jissekiId);

// The worker's pay row of the month; nothing when there is none (empty columns read 0).
std::optional<UnitHelperPay::THelperSalary> ReadSalary(nb::db::Connection& conn, int helperId, int month);
// Deletes the worker's pay row of the month.
void DeleteSalary(nb::db::Connection& conn, int helperId, int month);

// One recipient of the picker.
struct TRiyousyaPick {
    int RiyousyaId = 0;
    QString JyukyusyaNo;
    QString Name;
    int HouKubun = 0;
};
// The recipients in use (USED_FLAG 1) by kana.
std::vector<TRiyousyaPick> ReadRiyousyaPicks(nb::db::Connection& conn);
// The picker's mark column of a recipient category for the form month: 3 身障 (1), 4 知的
// (2), 5 児童 (3 before 2006-10, 4 from then); 0 for none.
int HouKubunColumn(int houKubun, int month);

} // namespace UnitHelperJisseki
