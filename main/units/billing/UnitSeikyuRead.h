#pragma once
// Reads the rows of the invoice, receipt and proxy-receipt documents of one billing month
// and office from the database: plain structs for the engines of UnitRiyousyaSeikyu and
// UnitDairiJuryou. Reading only, bound parameters only, in the connection's default
// transaction (the data module's one transaction); nothing is written or committed.
#include "UnitDairiJuryou.h"
#include "UnitRiyousyaSeikyu.h"
#include "platform/db/Database.h"

#include <memory>
#include <vector>

namespace nb::billing {

// One recipient of the month with delivered entries at the office: every month total there
// (in key order), the office's support class and kind.
struct TSeikyuMonthRow {
    int RiyousyaId = 0;
    TSeikyuOffice Office;
    std::vector<TSeikyuTotal> Totals;
};

// The recipients in the order of their reading (KANA), one row each however many totals
// they have; only recipients whose history row in use exists.
std::vector<TSeikyuMonthRow> ReadSeikyuMonthRows(nb::db::Connection& db, int billingMonth, int office);

// The issuer printed on invoices and receipts (row 1 of M_JIGYOUSYA_SEIKYU).
struct TSeikyuIssuer {
    bool Found = false;
    QString Name, Address1, Address2, PostNo, TelNo, FaxNo;
};
TSeikyuIssuer ReadSeikyuIssuer(nb::db::Connection& db);

// The detail rows of one recipient: the history row the first total names (the latest
// history row when that one is missing), the stored visit rows, the car-fare lines and the
// non-benefit sum. The statements are prepared once and run again per recipient.
class TSeikyuReader {
public:
    TSeikyuReader(nb::db::Connection& db, int billingMonth, int office);
    ~TSeikyuReader();
    TSeikyuInput Read(const TSeikyuMonthRow& row);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// One sheet of the proxy-receipt notice: a recipient with any month total at the office.
struct TDairiMonthRow {
    int RiyousyaId = 0;
    QString RiyousyaName;    // of the history row the first total names (the latest when missing)
    QString SichosonName;    // the paying municipality of that row
    QString OfficePost, OfficeAddress1, OfficeAddress2, OfficeName;
    std::vector<TDairiTotal> Totals; // in key order
};
std::vector<TDairiMonthRow> ReadDairiMonthRows(nb::db::Connection& db, int billingMonth, int office);

} // namespace nb::billing
