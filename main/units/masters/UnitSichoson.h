#pragma once
// The municipality master (M_SICHOSON) without widgets: list, load, entry checks, save and
// delete. Nothing here commits; the form runs each action in one TDM1::Work.
//
// A number that another municipality already has is refused before the insert (with a
// message, not a key violation), the number of a municipality that offices or recipients
// name cannot be changed (they would lose it), and a delete is refused while an office or a
// recipient names it.

#include "MasterCommon.h"

#include <QString>
#include <vector>

namespace nb::masters {

struct TSichosonListRow {
    int SichosonId = 0;
    QString SichosonName;
};

// The entry as typed (texts), and as stored.
struct TSichosonEntry {
    QString SichosonIdText;       // EditSichosonID
    QString HukusiJimusyoText;    // EditHukusiJimusyoCode
    QString SichosonName;
    QString PostNumber;
    QString Address1;
    QString Address2;
    QString TantoKa;
    QString Tel;
};

std::vector<TSichosonListRow> LoadSichosonList(nb::db::Connection& db, nb::db::Transaction* tr);
// nullopt when the row is gone.
std::optional<TSichosonEntry> LoadSichoson(nb::db::Connection& db, nb::db::Transaction* tr, int sichosonId);

// The three entry checks of the form (number, name, welfare-office code).
CheckResult CheckSichosonEntry(const TSichosonEntry& e);
// The checks against the table: a number taken by another row; the change of a number in
// use. `loadedId` is the number as loaded (-1 for a new row).
CheckResult CheckSichosonKeys(nb::db::Connection& db, nb::db::Transaction* tr, const TSichosonEntry& e,
                              int loadedId);

// Mode 1 inserts, mode 0 updates the row `loadedId`. Returns the rows written (0 when an
// update found no row).
int SaveSichoson(nb::db::Connection& db, nb::db::Transaction* tr, const TSichosonEntry& e, int loadedId, int mode);

// What uses the municipality (offices, recipients), or nullopt.
std::optional<QString> SichosonUsage(nb::db::Connection& db, nb::db::Transaction* tr, int sichosonId);
const std::vector<UsageRef>& SichosonRefs();
void DeleteSichoson(nb::db::Connection& db, nb::db::Transaction* tr, int sichosonId);

} // namespace nb::masters
