#pragma once
// Inserts one row into a table of the working database: the column names and values of the
// map, every value a bound parameter. For the report tests that put their rows straight into
// the tables.
#include "platform/db/Database.h"

#include <QStringList>
#include <QVariantMap>

namespace statementtest {

inline void insert(nb::db::Connection& db, const QString& table, const QVariantMap& row)
{
    nb::db::Query q(db);
    QStringList names, params;
    for (auto it = row.begin(); it != row.end(); ++it) {
        names << it.key();
        params << QLatin1Char(':') + it.key();
    }
    q.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
    for (auto it = row.begin(); it != row.end(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    q.execute();
}

} // namespace statementtest
