#pragma once
// The proxy-receipt notice ("介護給付費代理受領のお知らせ"): from one recipient's month totals
// at the office, the amount the office received on the recipient's behalf, its seven boxes,
// and the breakdown by service. One revision for every month. No widgets, no database.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace nb::billing {

// One month total of the recipient at the office (empty amounts read as 0), with the
// office's support class and service kind that name its breakdown row.
struct TDairiTotal {
    int SienKubunId = 0;
    int JigyoServiceId = 0;
    std::int64_t SienhiTotalYen = 0;
    std::int64_t HonninRiyousyaHutan = 0;
    int JoseiJititai = 0;
    std::int64_t JoseiSeikyu = 0;
    std::int64_t JoseiRiyousyaFutan = 0;
};

// Received = the total cost less the co-payment (the subsidised one where a municipality
// subsidises it), over every total; never below 0.
std::int64_t DairiJuryouAmount(const std::vector<TDairiTotal>& totals);

// The seven boxes, millions to ones: "%7d" of the amount, each character in full width (a
// leading blank becomes a full-width blank). An amount of eight digits or more does not fit:
// the boxes stay empty and `Whole` holds the whole amount in full width, to be printed over
// the seven boxes in a condensed font.
struct TDairiAmountBoxes {
    std::array<QString, 7> Boxes;
    bool Overflow = false;
    QString Whole;
};
TDairiAmountBoxes DairiAmountBoxes(std::int64_t amount);

// The two rows of the breakdown, from the first two totals: service name, total cost,
// co-payment, subsidy ("#,##0", the subsidy "#,###", full width). A total whose class and
// kind have no name, and a missing total, give an empty row.
struct TDairiBreakdownRow {
    QString Name, Money, Hutan, Keigen;
    bool operator==(const TDairiBreakdownRow&) const = default;
};
std::array<TDairiBreakdownRow, 2> DairiBreakdown(const std::vector<TDairiTotal>& totals);

// "平成１８年１０月分": the 10th of the billing month in the era, two-digit era year.
QString DairiServiceMonth(int billingMonth);

} // namespace nb::billing
