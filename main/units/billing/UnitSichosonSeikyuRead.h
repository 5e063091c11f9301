#pragma once
// Reads the municipality claim list of a service month and the recipient lines behind one of
// its groups, with the queries of UnitSichosonSeikyu and bound parameters.
#include "UnitSichosonSeikyu.h"
#include "platform/db/Database.h"

#include <vector>

namespace nb::billing {

// One recipient line of the breakdown.
struct TSichosonLine {
    int RiyousyaId = 0;
    QString JyukyusyaNo, RiyousyaName, JidouName;
    std::int64_t ServiceTotalYen = 0, SienhiTotalYen = 0, SienhiSeikyuYen = 0, HonninHutan = 0;
};

// The list of the month, in the list's order. A recipient whose month row the record form's
// close refuses is left out as the claim run leaves him out (ReadMonthRowLeftOut): his rows
// are neither counted nor summed. Throws nb::db::DbError.
std::vector<TSichosonRow> ReadSichosonRows(nb::db::Connection& db, int serviceMonth);

// The recipient lines the group counts, ordered by reading, without the recipients the list
// leaves out. Throws nb::db::DbError.
std::vector<TSichosonLine> ReadSichosonLines(nb::db::Connection& db, int serviceMonth,
                                             const TSichosonRow& group);

} // namespace nb::billing
