/*
 * Formats amounts and dates for the contract report and the data file. Both amount functions split
 * minutes through the same helper, so the two outputs round alike and differ only in when decimals
 * are shown.
 */
#include "UnitKeiyakuFormat.h"

#include "my_year.h"

#include <QDate>

namespace nb::billing {

// Adding 30, half the divisor, rounds half up. The largest remainder, 59, gives 5930 / 60 = 98, so
// the result never reaches 100 and no carry into the hours is needed.
int MinuteHundredths(int minutes) { return (minutes * 100 + 30) / 60; }

namespace {
struct THours {
    std::int64_t Hours;
    int Hundredths;
};
THours toHours(std::int64_t minutes)
{
    if (minutes < 0) minutes = 0;
    return {minutes / 60, MinuteHundredths(static_cast<int>(minutes % 60))};
}
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

QString ContractReportAmount(std::int64_t amount, bool minutes)
{
    if (!minutes) return QString::number(amount);
    const THours h = toHours(amount);
    // The negative test is needed because -30 is not a multiple of 60 and would otherwise print as
    // "0.00" instead of "0".
    if (amount % 60 == 0 || amount < 0) return QString::number(h.Hours);
    return QString::number(h.Hours) + QLatin1Char('.') + two(h.Hundredths);
}

QString ContractFileAmount(std::int64_t amount, bool minutes)
{
    if (!minutes) return QString::number(amount) + QStringLiteral(".00");
    const THours h = toHours(amount);
    return QString::number(h.Hours) + QLatin1Char('.') + two(h.Hundredths);
}

QString FormatContractDate(int ymd)
{
    if (ymd <= 18999999) return {};
    const QDate d(ymd / 10000, ymd / 100 % 100, ymd % 100);
    if (!d.isValid()) return {};
    const TEraDate e = DateToEra(ymd);
    if (e.EraDate == 0) return {};
    return EraTable[e.Row].EraLetterText() + QString::number(e.EraDate / 10000) + QLatin1Char('.')
           + QString::number(d.month()) + QLatin1Char('.') + QString::number(d.day());
}

} // namespace nb::billing
