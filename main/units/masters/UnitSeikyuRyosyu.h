#pragma once
// The invoice issuer (M_JIGYOUSYA_SEIKYU): the one row 1 that invoices and receipts print.
// The save inserts row 1 or updates row 1 only (the old statement had no condition and
// would have rewritten any other row as well). Nothing here commits.

#include "platform/db/Database.h"

#include <QString>
#include <optional>

namespace nb::masters {

struct TSeikyuRyosyu {
    QString PostNo;
    QString Addr1;
    QString Addr2;
    QString Name;   // the third line
    QString Tel;
    QString Fax;
};

std::optional<TSeikyuRyosyu> LoadSeikyuRyosyu(nb::db::Connection& db, nb::db::Transaction* tr);
void SaveSeikyuRyosyu(nb::db::Connection& db, nb::db::Transaction* tr, const TSeikyuRyosyu& r);

} // namespace nb::masters
