#pragma once
// The recipient register on the database: load, save, history add and delete, recipient
// delete. Nothing here commits: each user action runs one of these inside one TDM1::Work,
// so all of its statements land or none. Every value is a bound parameter.

#include "UnitRiyousya.h"

#include "platform/db/Database.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace nb::recipients {

// The row of recipient `id`: its used history when history < 1, else that history.
// nullopt when there is none. Every column of the table is read.
std::optional<TRiyousyaRow> LoadRiyousya(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history);

// The recipient's history numbers, the newest first.
std::vector<int> LoadHistoryNos(nb::db::Connection& db, nb::db::Transaction* tr, int id);

// One line of the register's list: the used history of each recipient, by kana.
struct TRiyousyaListRow {
    int id = 0;
    QString number, name, kana;
    int sex = 0, category = 0, nonDisplay = 0;
    int birthDay = 0;  // YYYYMMDD, 0 when none
};
// withHidden: also the recipients marked hidden (NULL counts as shown).
std::vector<TRiyousyaListRow> LoadRiyousyaList(nb::db::Connection& db, nb::db::Transaction* tr, bool withHidden);

// The ledger's list: the used history of every recipient, by category and kana.
std::vector<TRiyousyaListRow> LoadLedgerList(nb::db::Connection& db, nb::db::Transaction* tr);
// Replaces the ledger's work rows (P_RIYOUSYA) with `ids` and returns how many it holds.
// A failing insert is an error of the print action, not a recipient left out.
int StoreLedgerIds(nb::db::Connection& db, nb::db::Transaction* tr, const std::vector<int>& ids);
// The marked recipients' used rows with the municipality's name (SICHOSON_NAME), by kana.
std::vector<TRiyousyaRow> LoadLedgerRows(nb::db::Connection& db, nb::db::Transaction* tr);

// The items ("code\tname") of the register's choice lists.
enum class TMasterList {
    Sichoson,          // paying municipalities by id
    Kaisou,            // burden classes of the first revision by id
    KeikakuJigyousyo,  // consultation support offices by office number, after "0\t指定相談支援事業所なし"
    JougenJigyousyo,   // cap-managing offices by office number, after "0\t上限管理事業所なし"
};
QStringList LoadMasterItems(nb::db::Connection& db, nb::db::Transaction* tr, TMasterList list);

// The history list of a recipient, newest first: "history\tnumber".
QStringList LoadHistoryItems(nb::db::Connection& db, nb::db::Transaction* tr, int id);

// A new recipient id above every id of M_RIYOUSYA and of every table that keeps rows of a
// deleted recipient (upper-limit results, activity rows, non-benefit lines), so that a new
// recipient never inherits them.
int NewRiyousyaId(nb::db::Connection& db, nb::db::Transaction* tr);

// Writes the row's columns: insert a new row, or update the row (RIYOUSYA_ID, HISTORY_NO).
// Returns the rows written (0 when the row to update is gone).
int WriteRiyousyaRow(nb::db::Connection& db, nb::db::Transaction* tr, const TRiyousyaRow& row, bool insert);

// Marks `history` the used row of the recipient and the others not used.
void SetUsedHistory(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history);

// "登録": a new recipient (id < 1) gets a new id, history 1 and the used mark; otherwise the
// row (id, history) is updated. Returns the recipient id; throws DbError when the row to
// update is gone.
int SaveRecipient(nb::db::Connection& db, nb::db::Transaction* tr, const TRiyousyaProfile& p,
                  const TFieldTexts& fields, const TRiyousyaRow& stored, const TFieldTexts& shown, int id,
                  int history, int today);

// "履歴追加": the fields become a new history of the recipient, the used one. Returns its number.
int AddHistory(nb::db::Connection& db, nb::db::Transaction* tr, const TRiyousyaProfile& p,
               const TFieldTexts& fields, const TRiyousyaRow& stored, const TFieldTexts& shown, int id, int today);

// Deletes a history (history > 0) or the whole recipient (history < 1) with its contracts,
// plans, visit lines and the non-benefit lines of those visit lines, month totals and
// over-limit rows. A deleted used history passes the mark to the highest remaining one.
void DeleteRecipient(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history);

} // namespace nb::recipients
