#pragma once
// Fixture rows for database tests: an INSERT of named columns with bound parameters, in a
// committed transaction of its own (Japanese text never goes into the SQL text).
//
//     nb::test::insertRow(db, "M_HELPER", {{"HELPER_ID", 1}, {"HELPER_NAME", u("山田")}});
#include "platform/db/Database.h"

#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace nb::test {

using RowValues = std::initializer_list<std::pair<const char*, QVariant>>;

inline void insertRow(nb::db::Connection& db, const char* table, RowValues row)
{
    QStringList cols, params;
    for (const auto& [c, v] : row) {
        cols << QString::fromLatin1(c);
        params << QStringLiteral(":") + QString::fromLatin1(c);
    }
    nb::db::Transaction tr(db);
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(QString::fromLatin1(table), cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    for (const auto& [c, v] : row)
        q.paramByName(QString::fromLatin1(c)).setValue(v);
    q.execute();
    tr.commit();
}

} // namespace nb::test
