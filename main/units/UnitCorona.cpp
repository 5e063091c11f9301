/*
 * Works out the temporary home-care top-up from one constant row that holds its months, code, name
 * and rate.
 */
#include "UnitCorona.h"

namespace UnitCorona {

const TKyotakuCorona KyotakuCoronaRow{
    202104, 202109, QStringLiteral("11ZZ01"),
    QStringLiteral("令和３年９月３０日までの上乗せ分（居介）"), RateOf(10), 0};

bool GetKyotakuCorona(int month, int units, TKyotakuCorona& out)
{
    out = KyotakuCoronaRow;
    out.Amount = 0;
    if (month < out.StartYMonth || month > out.EndYMonth)
        return false;
    // Widened to 64 bits before multiplying, so large unit counts cannot overflow.
    const std::int64_t product = static_cast<std::int64_t>(units) * out.Rate.PerTenThousand;
    // 999 units give 9990 and become 1; 1500 give 15000, which rounds to 2.
    if (product < 10000)  // below one unit
        out.Amount = 1;
    else
        out.Amount = static_cast<int>(FeeRate::DivRoundHalfAwayFromZero(product, 10000));
    return true;
}

QString GetKyotakuCoronaName()
{
    return KyotakuCoronaRow.Name;
}

} // namespace UnitCorona
