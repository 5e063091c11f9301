#pragma once
// Which revision of the official service-code table ships with the program (the numbered
// folders under "Version") and whether it is already loaded.

#include <QString>

namespace nb::db { class Connection; }

// The highest whole-number name among the entries (files and folders) of `versionFolder`;
// names beginning with "." and names that are not whole numbers are skipped. 0 when none.
int GetNewestVersionNo(const QString& versionFolder);

// True when M_KYOTAKU_SERVICE_CODE holds at least one row of revision `historyNo`.
// Database errors propagate (the caller shows them).
bool IsHistoryImported(nb::db::Connection& db, int historyNo);

#include <vector>

// One loaded revision and import of the service-code table.
struct LoadedServiceCodeRevision {
    int historyNo = 0;
    int supplyDate = 0;   // YYYYMMDD
    int entryDate = 0;    // YYYYMMDD
};

// The loaded revisions, one line per revision and import day, the newest revision first.
std::vector<LoadedServiceCodeRevision> LoadServiceCodeRevisions(nb::db::Connection& db);

// Deletes every row of revision `historyNo` and commits; a failure rolls the deletion back
// and propagates.
void DeleteServiceCodeRevision(nb::db::Connection& db, int historyNo);
