#pragma once
// The store of band-coded visits (the visit-entry rules before 2006-10): new visits on the
// picked days and the edit of one stored visit, in one transaction.
//
// New visits are added beside each day's other visits (nothing is deleted), the running sums
// of the payers carried over the days in picking order. An edit reads the visit's lines in id
// order, replaces them (and the plan lines of the same slot) and keeps its non-benefit lines,
// pointed at the new money line; the typed car fare replaces the stored one, and the grid's
// rows are written over them (UnitServiceGaiLines). Every read and
// delete is limited to the contract's office. A picked day that is no day of the month or no
// band with a code refuses the save; a day picked twice is saved once; a database failure
// rolls the whole save back.

#include "UnitBandCoding.h"
#include "UnitServiceGaiLines.h"
#include "UnitVisitStore.h"

namespace nb::records {

struct TBandVisitContext {
    const TBandRules* Rules = nullptr;
    int YMonth = 0;
    int RiyousyaId = 0;
    int JigyosyaId = 0;
    int Kind = 1;              // the contract's kind (JIGYO_SERVICE_ID of the lines)
    int JigyoServiceId = 0;    // the contract's JIGYO_SERVICE_ID of the code master
    int TiikiKubunId = 0;
    int HonninTanka = 0;       // the contract's burdens per unit
    int HuyouTanka = 0;
    std::vector<int> PickedDays;  // new visits, in picking order
    TBandPayers Payers;        // caps, cap points and the month's sums before this save
};

struct TBandVisitInput {
    int Content = 0;
    int StartMinutes = 0;
    int EndMinutes = 0;
    std::array<QString, BandCount> Cells;   // the band grid as shown
    bool Manual = false;
    bool SecondWorker = false;
    int HelperId = 0;
    std::optional<TService> Kasan;          // the chosen start addition (none: "0, なし")
    TPayerEntry Honnin, Huyou;
    int CarFare = 0;
    // The non-benefit grid: new rows are written for every day, stored rows of the edited
    // visit updated or (their item cleared) deleted.
    std::vector<TGaiGridRow> GaiRows;
};

// The stored visit an edit replaces.
struct TBandVisitKey {
    int Day = 0;
    int StartMinutes = 0;
    int EndMinutes = 0;
    int Content = 0;
    int HelperNumber = 1;
    // The ids of the visit's lines as the form read them (none: the form knows only the key).
    std::vector<int> LineIds = {};
};

struct TBandSaveResult {
    TSaveVisitStatus Status = TSaveVisitStatus::Failed;
    QString Message;
    std::vector<int> MoneyRowIds;     // one per day written
    TBandPayers Payers;               // the running sums after the save
    std::vector<QString> Informations; // cap-reached notices of the save
};

TBandSaveResult SaveBandVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TBandVisitContext& ctx,
                              const TBandVisitInput& in, const std::optional<TBandVisitKey>& edit,
                              TBandCodeSource* source = nullptr);

} // namespace nb::records
