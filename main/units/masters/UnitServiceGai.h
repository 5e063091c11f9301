#pragma once
// The non-benefit item master (M_SERVICE_GAI) without widgets. The id of a new item comes
// from the table's trigger (generator GEN_M_SERVICE_GAI_ID), which never hands out a number
// twice. An item needs a name, and an update that found no row is reported. Nothing here commits.

#include "MasterCommon.h"

#include <vector>

namespace nb::masters {

struct TServiceGaiRow {
    int ServiceGaiId = 0;
    QString Name;
    QString Tani;
    int Tanka = 0;
};

struct TServiceGaiEntry {
    QString Name;
    QString Tani;
    QString TankaText;   // 0 when not a number
};

std::vector<TServiceGaiRow> LoadServiceGaiList(nb::db::Connection& db, nb::db::Transaction* tr);
std::optional<TServiceGaiRow> LoadServiceGai(nb::db::Connection& db, nb::db::Transaction* tr, int id);
CheckResult CheckServiceGaiEntry(const TServiceGaiEntry& e);
// Mode 1 inserts, mode 0 updates `id`; the rows written.
int SaveServiceGai(nb::db::Connection& db, nb::db::Transaction* tr, const TServiceGaiEntry& e, int id, int mode);
std::optional<QString> ServiceGaiUsage(nb::db::Connection& db, nb::db::Transaction* tr, int id);
void DeleteServiceGai(nb::db::Connection& db, nb::db::Transaction* tr, int id);

} // namespace nb::masters
