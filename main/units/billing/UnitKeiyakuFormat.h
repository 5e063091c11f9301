#pragma once
// The texts the service contract report and the contract data file share: contracted and
// used amounts (minutes shown as hours with hundredths) and contract dates in the era. Exact
// integer arithmetic; no widgets, no database.
#include <QString>
#include <cstdint>

namespace nb::billing {

// Hundredths of an hour of a remainder of minutes (0 to 59): minutes x 100 / 60 rounded half
// up (5 minutes give 8, 30 give 50).
int MinuteHundredths(int minutes);

// The report's amount: minutes as hours, the hours alone when the minutes are whole hours
// ("30"), otherwise hours "." two-digit hundredths ("30.50", "30.08"); a negative count
// counts as 0. Other amounts: the stored number ("10").
QString ContractReportAmount(std::int64_t amount, bool minutes);

// The data file's amount, always with two decimals: minutes as hours ("30.00", "30.08"),
// other amounts the number itself ("10.00"). Integer digits, no binary floating point.
QString ContractFileAmount(std::int64_t amount, bool minutes);

// A contract date YYYYMMDD as era letter, era year, month and day without leading zeros
// ("H18.4.1"); empty for 0, for values up to 18999999 and for a day that does not exist.
QString FormatContractDate(int ymd);

} // namespace nb::billing
