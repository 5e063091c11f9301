#pragma once
// Display masks of report items ("#,##0", "#,###", "#,##0.0#", "0000", "#,##0円",
// "#,##0;▲#,##0;0"): '0' a digit always shown, '#' a digit shown when significant, ','
// thousands separators, '.' the decimal point, other characters and quoted texts printed as
// they stand; up to three sections for positive, negative and zero values.
// Values are exact decimals (mantissa and scale): 1234 with scale 2 is 12.34. Digits beyond
// the mask's decimals are rounded half away from zero.
#include <QString>
#include <cstdint>

namespace nb::report {

QString formatMask(const QString& mask, std::int64_t mantissa, int scale = 0);

} // namespace nb::report
