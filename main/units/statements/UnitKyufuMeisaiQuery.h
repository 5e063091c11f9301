#pragma once
// Reads the rows of the benefit statements of one office and service month: the month totals
// with their recipients, the grouped visit lines, the service kinds, the office and the
// recipients' upper-limit management offices, each in one query over all recipients, with
// bound parameters. Only reads.
#include "UnitKyufuMeisai.h"

#include "platform/db/Database.h"

#include <vector>

namespace UnitKyufuMeisai {

// One input per recipient with a month total at the office in the month (and of the paying
// municipality when `sichosonId` is above 0), ordered by the recipients' kana.
std::vector<TMeisaiInput> LoadKyufuMeisai(nb::db::Connection& db, const TMeisaiProfile& profile, int month,
                                          int officeId, int sichosonId);

} // namespace UnitKyufuMeisai
