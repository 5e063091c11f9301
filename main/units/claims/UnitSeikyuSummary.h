#pragma once
// Claim summary records of the claim file (J111, L111 for a mobility-support office): the
// claim "01" and its per-service-kind details "02", folded from the statements' basic and
// totals records; and the grant claim summaries folded from the grant records.
//
// The format has one claim per service month and municipality and one grant claim per
// service month and prefecture, so SummariseSeikyu groups the statements that way (in the
// order their groups are first met) and folds each group into its own claim. The folding
// itself is that of the claim writer: per-kind details in the order their kinds are first
// met, the co-payment sums c7 and k5 floored at 0 as they run.
//
// Also meant for printed claim forms: give SummariseSeikyu the statements of a month (as
// BuildStatement makes them) and read the amounts of each claim's records. Pure: no
// database, no widgets.

#include "claims/UnitMeisaiRecords.h"

#include <string>
#include <vector>

namespace nb::claims {

using nb::densou::TSeikyuKihonRec;
using nb::densou::TSeikyuMeisaiRec;

// One claim: the "01" record (cells 7-24 hold the amounts c1-c18) and its "02" details
// (cell 7 summary class, 8 service kind, 9 count, 10-15 the amounts k1-k6).
struct TSeikyuSummary {
    TSeikyuKihonRec Kihon;
    std::vector<TSeikyuMeisaiRec> Syurui;
    std::vector<std::size_t> Statements;  // indices of the statements folded in, in order
};

// Empties a claim record: empty texts, zero amounts.
void ClearSeikyuKihon(TSeikyuKihonRec& rec);
// Index of the entry of `kind` in the list, appending an initialised entry when there is none.
int FindSeikyuSyurui(std::vector<TSeikyuMeisaiRec>& list, int kind, std::string_view exchangeId);

// Folds one completed statement basic record into the claim ("J111"; "L111" for an L121
// statement).
void AddSeikyuKihon(TSeikyuSummary& s, const TMeisaiKihonRec& b);
// Folds a statement's totals records into the claim's per-kind details.
void AddSeikyuSyurui(TSeikyuSummary& s, const std::vector<TMeisaiSyukeiRec>& totals);
// Folds one grant record into the grant claim; a statement's grant records into its details.
void AddSyoguSeikyuKihon(TSeikyuSummary& s, const TMeisaiSyoguRec& g);
void AddSyoguSeikyuSyurui(TSeikyuSummary& s, const std::vector<TMeisaiSyoguRec>& grants);

std::string FormatSeikyuKihon(const TSeikyuKihonRec& rec);
std::string FormatSeikyuSyurui(const TSeikyuMeisaiRec& rec);

// The claims of the statements: one per service month and municipality, in the order first
// met, each folded from its statements in order.
std::vector<TSeikyuSummary> SummariseSeikyu(const std::vector<TStatementRecords>& statements);
// The grant claims: one per service month and prefecture (the municipality's first two
// digits and "0000"), in the order first met.
std::vector<TSeikyuSummary> SummariseSyogu(const std::vector<TStatementRecords>& statements);

// The older claim data form's claims (J111 "01" with 18 amounts s1-s18, its "02" kinds with
// 9 amounts k1-k9, all plain numbers), folded from the older statement set's sums
// (TStatementRecords::OldSums): one claim per municipality of the service month, in the
// order first met, each followed by its statements.
struct TOldSeikyuSummary {
    TSeikyuKihonRec Kihon;
    std::vector<nb::densou::TRecord> Syurui;
    std::vector<std::size_t> Statements;
};
std::vector<TOldSeikyuSummary> SummariseSeikyu_Old(const std::vector<TStatementRecords>& statements,
                                                   int serviceMonth, std::string_view officeNo);
std::string FormatOldSeikyuSyurui(const nb::densou::TRecord& rec);

} // namespace nb::claims
