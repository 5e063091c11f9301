#pragma once
// What steers and shows the engine's access plans: the index statistics it plans with, and
// the plans of the statements this process prepares.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace nb::db {

// Brings the selectivity the engine plans with up to date (SET STATISTICS INDEX) for every
// active index of the given tables, in one transaction of its own, committed. The engine
// computes it only when an index is made or a database restored, so a database filled from
// the seed keeps the statistics of empty tables until this runs. A table that does not exist
// has no index and is passed over. Throws DbError when the server refuses.
void recomputeIndexStatistics(Connection& conn, const QStringList& tables);

// Called with the text and the engine's access plan of every statement prepared from now on,
// or taken prepared from its connection's cache (an empty function: none). For tests and
// tools that check how statements are planned; set it while no other thread prepares
// statements.
using PlanObserver = std::function<void(const QString& sql, const QString& plan)>;
void setPlanObserver(PlanObserver observer);

// How many statements this process has sent to the engine to prepare so far (a statement
// taken from a connection's cache of prepared statements is not counted). For tests and
// benchmarks that count round trips.
std::uint64_t statementsPrepared();

} // namespace nb::db
