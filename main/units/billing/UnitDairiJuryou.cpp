/*
 * Turns a recipient's month totals into the texts of the notice: the amount received, its digits
 * box by box, and two breakdown rows. Every function works only from its arguments and keeps no
 * state. The amount and the breakdown choose the co-payment by the same JoseiJititai test, so a
 * change to one must be made in the other.
 */
#include "UnitDairiJuryou.h"

#include "UnitJigyo.h"
#include "UnitRiyousyaSeikyu.h"
#include "UnitStrConv.h"
#include "platform/report/DisplayMask.h"

namespace nb::billing {

using nb::report::formatMask;

std::int64_t DairiJuryouAmount(const std::vector<TDairiTotal>& totals)
{
    std::int64_t amount = 0;
    for (const auto& t : totals)
        amount += t.SienhiTotalYen - (t.JoseiJititai != 0 ? t.JoseiRiyousyaFutan : t.HonninRiyousyaHutan);
    // The floor applies to the sum, not to each total: 500 and -200 give 300.
    return amount < 0 ? 0 : amount;
}

TDairiAmountBoxes DairiAmountBoxes(std::int64_t amount)
{
    TDairiAmountBoxes b;
    // The width of 7 is a minimum: 12345 becomes two blanks and five digits, while 12345678 comes
    // out as eight characters and takes the overflow branch.
    const QString text = QString::asprintf("%7lld", static_cast<long long>(amount));
    if (text.size() > 7) {
        b.Overflow = true;
        b.Whole = StrConv(text, SC_WIDE);
        return b;
    }
    for (int i = 0; i < 7; ++i)
        b.Boxes[std::size_t(i)] = StrConv(text.mid(i, 1), SC_WIDE);
    return b;
}

std::array<TDairiBreakdownRow, 2> DairiBreakdown(const std::vector<TDairiTotal>& totals)
{
    std::array<TDairiBreakdownRow, 2> rows;
    for (std::size_t i = 0; i < rows.size() && i < totals.size(); ++i) {
        const TDairiTotal& t = totals[i];
        const QString name = UnitJigyo::GetServiceJigyouName(t.SienKubunId, t.JigyoServiceId);
        // Rows are not closed up: if the first total has no name, row 0 stays empty and the second
        // total still goes to row 1.
        if (name.isEmpty())
            continue;
        rows[i].Name = name;
        rows[i].Money = StrConv(formatMask(QStringLiteral("#,##0"), t.SienhiTotalYen), SC_WIDE);
        rows[i].Hutan = StrConv(formatMask(QStringLiteral("#,##0"),
                                           t.JoseiJititai != 0 ? t.JoseiRiyousyaFutan : t.HonninRiyousyaHutan),
                                SC_WIDE);
        rows[i].Keigen = StrConv(formatMask(QStringLiteral("#,###"), t.JoseiSeikyu), SC_WIDE);
    }
    return rows;
}

QString DairiServiceMonth(int billingMonth)
{
    // The same text as the month title of the revisions without "元年".
    return SeikyuMonthTitle(SeikyuProfile(TSeikyuRevision::H1810), billingMonth);
}

} // namespace nb::billing
