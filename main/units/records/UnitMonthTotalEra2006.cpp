// Era profiles of the 2006-10 and 2007-04 record forms and the 2006-10 social-welfare
// reduction. Against the 2007-10 rules: a typed mobility amount replaces the charge only
// above 0, the month row has no subsidy columns and stores an empty typed amount as 0, and
// the 2006-10 home-care claim is reduced by the social-welfare reduction.
#include "UnitMonthTotalEra.h"

#include "UniKokuhoCode_H1810.h"

#include <algorithm>

namespace nb::records {

const TMonthTotalEraProfile MonthTotalEra_H1810{
    "H1810", 200610, 200703, /*IdouTypedAmountMin*/ 1, /*TokuteiKasan*/ false, TEraGrant::None,
    /*JoseiColumns*/ false, /*EmptyAmountStoredAsZero*/ true, /*KasanCodeOnLines*/ false,
    /*SyafukuReduction*/ true};
const TMonthTotalEraProfile MonthTotalEra_H1904{
    "H1904", 200704, 200708, 1, false, TEraGrant::None, false, true, false, false};

int SyafukuGenH1810(int syafukuKeigen, int riyosyaKaisouId, int hutanDefault, int honninGendoYen)
{
    if (syafukuKeigen <= 0)
        return 0;
    const int c = UniKokuhoCode_H1810::GetFutanJougenYen(riyosyaKaisouId);
    const int h = c / 2;
    const int m = std::min(hutanDefault, honninGendoYen);
    if (h < m)
        return hutanDefault - h;
    if (hutanDefault >= c)
        return h;
    return std::max(0, hutanDefault - h);
}

} // namespace nb::records
