#pragma once
// Reads the rows of the benefit statements of one office and service month: the month totals
// with their recipients, the grouped visit lines, the service kinds, the office and the
// recipients' upper-limit management offices, each in one query over all recipients, with
// bound parameters. Only reads.
#include "UnitKyufuMeisai.h"

#include "platform/db/Database.h"

#include <QStringList>

#include <vector>

namespace UnitKyufuMeisai {

// One input per recipient with a month total at the office in the month (and of the paying
// municipality when `sichosonId` is above 0), ordered by the recipients' kana. A recipient
// the claim run leaves out because its upper-limit management meets a change of register row,
// or because a month row of his holds an amount after management the record form's close
// refuses, is left out here too (never at a mobility-support office, which claims it); when
// `leftOut` is given, each such recipient of the chosen statements is named there once, with
// the claim run's sentence, in the statements' order.
std::vector<TMeisaiInput> LoadKyufuMeisai(nb::db::Connection& db, const TMeisaiProfile& profile, int month,
                                          int officeId, int sichosonId, QStringList* leftOut = nullptr);

} // namespace UnitKyufuMeisai
