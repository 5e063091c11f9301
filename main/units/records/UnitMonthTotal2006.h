#pragma once
// Month totals of the 2006-10 and 2007-04 record forms (pure). Against the current rules:
// mobility costs 10 yen a unit, home care ⌊units × the region's unit price ÷ 100⌋; the
// benefit is ⌊cost × 9 ÷ 10⌋ and the user's share the rest; no additions. A typed adjusted
// amount replaces the mobility charge only when it is above 0. The 2006-10 home-care totals
// subtract the social-welfare reduction from the claim; the 2007-04 ones have none.

#include "UnitMonthTotal.h"

namespace nb::records {

// The social-welfare reduction of a 2006-10 home-care month: C the burden class's monthly cap,
// H half of it, M the smaller of the share and the ceiling; H < M: share - H; otherwise a
// share at or above C gives H, else share - H but not below 0. 0 without the reduction.
int SyafukuGenH1810(int syafukuKeigen, int riyosyaKaisouId, int hutanDefault, int honninGendoYen);

TMonthTotals CalcMonthTotalsH1810(const TMonthTotalInput& in);
TMonthTotals CalcMonthTotalsH1904(const TMonthTotalInput& in);

} // namespace nb::records
