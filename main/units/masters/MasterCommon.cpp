/*
 * Answers, from a caller's list of table and column pairs, whether a master row is still named
 * elsewhere and which id is free for a new one. Columns that the connected database lacks are
 * passed over in both questions, so one list serves databases of different age.
 */
#include "MasterCommon.h"

namespace nb::masters {

using nb::db::Query;

std::optional<QString> FirstUsage(nb::db::Connection& db, nb::db::Transaction* tr,
                                  const std::vector<UsageRef>& refs, int id)
{
    for (const UsageRef& r : refs) {
        if (!db.columnNames(r.table).contains(r.column)) continue;  // an older database
        Query q(db, tr);
        q.setSql(QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %1 = :ID").arg(r.column, r.table));
        q.paramByName(QStringLiteral("ID")).setInteger(id);
        q.open();
        const bool used = !q.eof();
        q.close();
        if (used) return r.what;
    }
    return std::nullopt;
}

int NextFreeId(nb::db::Connection& db, nb::db::Transaction* tr, const QString& table,
               const QString& idColumn, const std::vector<UsageRef>& refs)
{
    // The master itself heads the list, so its own greatest id counts too.
    std::vector<UsageRef> all{{table, idColumn, QString()}};
    all.insert(all.end(), refs.begin(), refs.end());
    qint64 top = 0;
    for (const UsageRef& r : all) {
        if (!db.columnNames(r.table).contains(r.column)) continue;
        Query q(db, tr);
        q.setSql(QStringLiteral("SELECT MAX(%1) AS TOP_ID FROM %2").arg(r.column, r.table));
        q.open();
        // MAX over an empty table yields a row holding NULL. A master ending at 12 with a
        // reference still naming 15 gives 16.
        if (!q.eof() && !q.field(0).isNull()) top = std::max<qint64>(top, q.field(0).asInt64());
        q.close();
    }
    return int(top + 1);
}

QString UsedMessage(const QString& refusal, const QString& what)
{
    return refusal + QStringLiteral("\n（%1で使われています）").arg(what);
}

// The whole text must be a number that fits an int: "12a" gives def.
int IntOr(const QString& text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

} // namespace nb::masters
