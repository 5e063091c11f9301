#pragma once
// A text picture of a database's schema (tables, columns with their types, generators,
// triggers, indices, constraints, column descriptions), sorted, for comparing two states.

#include "platform/db/Database.h"

#include <QStringList>

namespace nb::test {

QStringList schemaSnapshot(nb::db::Connection& conn);

// "TABLE.COLUMN" -> declared type such as "INTEGER", "VARCHAR(20)".
QMap<QString, QString> columnTypes(nb::db::Connection& conn);

} // namespace nb::test
