#pragma once
// Reads the support statements of one service month and service kind: the month totals with
// their recipients (of one paying municipality when its id is above 0), each total's detail
// lines grouped by code, the municipality and the office. Bound parameters; only reads.
#include "UnitSienMeisai.h"

#include "platform/db/Database.h"

namespace UnitSienMeisai {

std::vector<TSienInput> LoadSienMeisai(nb::db::Connection& db, const TSienProfile& profile, int month, int sichosonId,
                                       int serviceKind);

} // namespace UnitSienMeisai
