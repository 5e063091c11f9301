#pragma once
// Reads the rows of the service record sheets of a service month and service: the month rows
// with their recipients, offices and municipalities, and the visit lines of every month row at
// its own office, read once for all recipients (the per-visit time sums and the addition marks
// are made from those rows by the engine). Bound parameters only; only reads.
#include "UnitJissekiKiroku.h"

#include "platform/db/Database.h"

#include <vector>

namespace UnitJissekiKiroku {

struct TKirokuSelection {
    int Month = 0;        // YYYYMM
    int ServiceId = 1;    // JIGYO_SERVICE_ID
    int SichosonId = 0;   // above 0: only recipients paid by that municipality
    int OfficeId = 0;     // above 0: only month rows of that office
    int RiyousyaId = 0;   // above 0: only that recipient
    int LineServiceId = 0; // above 0: the visit lines' service when it differs (the record book reads service 2)
};

// One input per month row (R_SERVICE_TOTAL), ordered by the recipients' kana.
std::vector<TKirokuInput> LoadKiroku(nb::db::Connection& db, const TKirokuSelection& sel);

} // namespace UnitJissekiKiroku
