#pragma once
// The benefit claim form "介護給付費・訓練等給付費等請求書": one sheet per paying municipality
// of an office's month, its class rows (count, units, cost, municipal claim, co-payment,
// social-welfare reduction, municipal subsidy), subtotal, special benefit, total and the claim
// amount. The figures are those of the claim file the office sends for the month: folded from
// the statement records the claim engine builds (nb_claims), with the claim summaries of the
// file from 2007-09, and from the totals records of the unframed layouts of 2006-10 to
// 2007-08 before (2006-10 to 2007-03 with their social-welfare reduction cells). Pure: no
// database, no widgets.
#include "claims/UnitMeisaiRecords.h"

#include <QString>
#include <vector>

namespace UnitKyufuSeikyu {

struct TSeikyuFormRow {
    int Kind = 0;          // service kind code of the file (11 居宅介護, ...)
    QString Name;          // the class name printed in the class cell
    int Count = 0;         // statements of the kind
    long long Units = 0;
    long long Cost = 0;
    long long Seikyu = 0;  // claimed from the municipality
    long long Riyousya = 0;
    long long Keigen = 0;  // social-welfare reduction
    long long Josei = 0;   // municipal subsidy
    void add(const TSeikyuFormRow& r);
};

struct TSeikyuFormSheet {
    int ServiceYM = 0;
    QString SichosonNo;    // the municipality number of the claim
    QString JigyosyaNo;
    QString JigyosyaName;
    std::vector<TSeikyuFormRow> Kaigo;   // care benefits, in the order their kinds were first met
    std::vector<TSeikyuFormRow> Kunren;  // training benefits
    TSeikyuFormRow Subtotal;
    TSeikyuFormRow Total;                // the subtotal; no special benefit is claimed here
    long long Amount = 0;                // 請求金額: the municipal claim and the subsidy
};

inline constexpr int KaigoRows = 9;
inline constexpr int KunrenRows = 4;

// The sheets of one office's month from its statements (as BuildStatement makes them), one
// per paying municipality in the order first met.
std::vector<TSeikyuFormSheet> BuildKyufuSeikyu(int serviceMonth, const nb::claims::TSeikyuOffice& office,
                                               const std::vector<nb::claims::TStatementRecords>& statements);

// The class name of a service kind code; a code not in the table gives "種類" and the code.
QString SyuruiName(int kind);
// Whether a service kind is a training benefit (自立訓練, 就労移行支援, 就労継続支援).
bool IsKunren(int kind);

} // namespace UnitKyufuSeikyu
