#pragma once
// The service contracts on the database: lists and single rows of M_KEIYAKU, the offices,
// reasons, recipients and history rows the contract forms offer, the writes of 登録 and
// 削除, and the bulk end. Nothing here commits: each user action runs these inside one
// TDM1::Work. Every value is a bound parameter.

#include "UnitKeiyaku.h"

#include "platform/db/Database.h"

#include <functional>
#include <optional>
#include <vector>

namespace nb::contracts {

// Every row of one recipient history row (all kinds), in list order per sub-service, with
// the office and reason names.
std::vector<TKeiyakuRow> LoadKeiyakuRows(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history);
// One row by its key; nullopt when it is gone.
std::optional<TKeiyakuRow> LoadKeiyakuRow(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history,
                                          int kind, int sub, int historyNo);
// The HISTORY_NO a new row of the sub-service gets (MAX + 1, 1 when none).
int NextKeiyakuHistoryNo(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history, int kind, int sub);

// Inserts the row (its HISTORY_NO already chosen); updates the row of its key. The update
// returns the rows written (0: the row is gone).
void InsertKeiyaku(nb::db::Connection& db, nb::db::Transaction* tr, const TKeiyakuRow& row);
int UpdateKeiyaku(nb::db::Connection& db, nb::db::Transaction* tr, const TKeiyakuRow& row);
int DeleteKeiyaku(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history, int kind, int sub,
                  int historyNo);

// The offices a tab offers ("id\tname"), for the recipient's law category.
QStringList LoadKeiyakuOffices(nb::db::Connection& db, nb::db::Transaction* tr, const TKeiyakuProfile& p, int tab,
                               int law);
// The reasons ("id\tname") that start (types 1, 3) or end (types 2, 4) a contract.
QStringList LoadKeiyakuReasons(nb::db::Connection& db, nb::db::Transaction* tr, bool ending);

struct TKeiyakuRecipient {
    int id = 0;
    QString jyukyusyaNo, name, kana;
    int sex = 0;
    int houKubun = 0;
};
// The recipients' used history rows in kana order (hidden ones left out when the profile
// says so).
std::vector<TKeiyakuRecipient> LoadKeiyakuRecipients(nb::db::Connection& db, nb::db::Transaction* tr,
                                                     const TKeiyakuProfile& p);
// The history rows of a recipient as "HISTORY_NO\tJYUKYUSYA_NO", the newest first.
QStringList LoadKeiyakuHistoryItems(nb::db::Connection& db, nb::db::Transaction* tr, int id);
// The municipality's name ("" when none).
QString LoadSichosonName(nb::db::Connection& db, nb::db::Transaction* tr, int sichosonId);

// Every row of M_KEIYAKU with its key, days and reason (for the bulk end).
std::vector<TKeiyakuRow> LoadAllKeiyakuKeys(nb::db::Connection& db, nb::db::Transaction* tr);
// Ends the rows in place: END_DATE the end day, HENKOU_RIYUU_ID 4, OUTPUT_FLAG 1; one prepared
// statement, `progress` called after each row with the rows done. Returns the rows written.
int ApplyBulkEnd(nb::db::Connection& db, nb::db::Transaction* tr, const std::vector<TKeiyakuRow>& rows, int endDay,
                 const std::function<void(int)>& progress = {});

} // namespace nb::contracts
