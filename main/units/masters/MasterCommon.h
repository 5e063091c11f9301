#pragma once
// What every master shares without widgets: the first failing entry check, the usage test
// that guards a delete, and the choice of a new id that no row still names.
//
// Ids: a new office or worker never takes an id that other rows still name, or it would
// inherit the career-path, activity or pay rows left by a deleted one. NextFreeId takes the
// greatest id over the master and over every column that names it, plus 1.
//
// Table and column names passed here are this program's own constants, never user input;
// every value is a bound parameter.

#include "platform/db/Database.h"

#include <QString>
#include <optional>
#include <vector>

namespace nb::masters {

// The first failing check of an entry: the message, the field to focus (its objectName,
// "" for none) and the page to show (-1 for none).
struct EntryFailure {
    QString message;
    QString field;
    int page = -1;
};
using CheckResult = std::optional<EntryFailure>;

// A column that names a master row, and what to tell the user about it.
struct UsageRef {
    QString table;
    QString column;
    QString what;   // "契約", "受給者（支給市町村）"
};

// The description of the first reference that names `id`; nullopt when nothing does.
std::optional<QString> FirstUsage(nb::db::Connection& db, nb::db::Transaction* tr,
                                  const std::vector<UsageRef>& refs, int id);

// The greatest id of table.idColumn and of every reference column, plus 1 (1 when none).
int NextFreeId(nb::db::Connection& db, nb::db::Transaction* tr, const QString& table,
               const QString& idColumn, const std::vector<UsageRef>& refs);

// A master row that is gone (deleted in another window since the list was read).
inline const QString kRowGone = QStringLiteral("選択されたデータは既に削除されています。一覧を読み直します。");
// An update that touched no row.
inline const QString kNothingUpdated = QStringLiteral("登録するデータが見つかりませんでした（既に削除されています）。一覧を読み直します。");

// The refusal of a delete, naming what uses the row on a second line.
QString UsedMessage(const QString& refusal, const QString& what);

// Reads an integer from an entry field: trimmed decimal text, else def.
int IntOr(const QString& text, int def);

} // namespace nb::masters
