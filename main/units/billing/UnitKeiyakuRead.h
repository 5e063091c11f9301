#pragma once
// Reads the contracts of the service contract report and of the contract data file, the
// recipients the contract form lists, and marks reported contracts as submitted. Bound
// parameters throughout.
#include "UnitKeiyakuReport.h"
#include "platform/db/Database.h"

#include <vector>

namespace nb::billing {

// The form's choices: submission date YYYYMMDD, municipality and office (0: all), view 0
// (contracts started on or before the date) or 1 (contracts not yet submitted).
struct TKeiyakuFilter {
    int SubmissionDate = 0;
    int SichosonId = 0;
    int JigyosyaId = 0;
    int View = 0;
};

enum class TKeiyakuOrder {
    // Both end on the rest of the contract's key, so that the order is fixed.
    Report,   // municipality, office, reading, start, service
    DataFile  // municipality, office, recipient, start
};

// The contracts of offices in use that are not outside offices. Throws nb::db::DbError.
std::vector<TKeiyakuRow> ReadKeiyakuRows(nb::db::Connection& db, const TKeiyakuFilter& filter, TKeiyakuOrder order);

// One recipient of the form's list.
struct TKeiyakuRecipient {
    int RiyousyaId = 0;
    QString RiyousyaName, Kana, JyukyusyaNo;
    int HouKubun = 0;
};
// The recipients whose contracts match, by reading. Throws nb::db::DbError.
std::vector<TKeiyakuRecipient> ReadKeiyakuRecipients(nb::db::Connection& db, const TKeiyakuFilter& filter);

// Sets OUTPUT_DATE to the submission date (and OUTPUT_FLAG to 1 when setFlag) on exactly
// the given contracts, by their keys, in the given transaction (the caller commits).
// Returns the number of contracts marked. Throws nb::db::DbError.
int MarkSubmitted(nb::db::Connection& db, nb::db::Transaction& tr, const std::vector<TKeiyakuRow>& contracts,
                  int submissionDate, bool setFlag);

} // namespace nb::billing
