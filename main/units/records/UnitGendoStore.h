#pragma once
// Writes the cap-day rewrite (UnitGendoRewrite) into the month's stored visit lines, in the
// caller's transaction: the cap dialog calls it inside the unit of work that sets or releases
// the cap-reached day, so the day and the lines are committed together.

#include "UnitGendoRewrite.h"
#include "UnitJissekiMonth.h"

#include <optional>

namespace nb::db {
class Connection;
class Transaction;
}

namespace nb::records {

// The month's visits of the key's office, kind and recipient in date and start order, one
// per visit: its money line (the first code line), the amount (SERVICE_YEN), the user's
// burden and transfer and the over flag.
std::vector<TGendoVisit> ReadGendoVisits(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key);

// Rewrites HONNIN_HUTAN and KYUFU_IKOUGAKU of the visits whose values change; an addition
// line that carries a copy of the money line's values gets the same. Returns the number of
// visits written.
int RewriteStoredGendoBurdens(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                              std::optional<TGendoPoint> oldPoint, std::optional<TGendoPoint> newPoint, int ceiling,
                              const TGendoSplitRule& rule);

} // namespace nb::records
