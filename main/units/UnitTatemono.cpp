/*
 * Works out the same-building reduction in two steps joined by a global. SetTatemonoGensanKubun
 * stores the class, and GetKyotakuTatemono applies it until it is set again, so it must be set
 * before each recipient's computation.
 */
#include "UnitTatemono.h"

#include "FeeRate.h"

namespace UnitTatemono {

const std::array<TKyotakuTatemono, 2> KyotakuTatemonoTable{{
    {1, QStringLiteral("11Z011"), QStringLiteral("居介同一建物減算１"), 10, 0},
    {2, QStringLiteral("11Z011"), QStringLiteral("居介同一建物減算２"), 15, 0},
}};

int TatemonoGensanKubun = 0;

void SetTatemonoGensanKubun(int tatemono)
{
    switch (tatemono) {
    case 1:
    case 2: TatemonoGensanKubun = 1; break;
    case 3: TatemonoGensanKubun = 2; break;
    default: TatemonoGensanKubun = 0; break;
    }
}

bool GetKyotakuTatemono(int units, TKyotakuTatemono& out)
{
    if (TatemonoGensanKubun != 1 && TatemonoGensanKubun != 2) {
        out = TKyotakuTatemono{};
        return false;
    }
    // Class 1 is at index 0, so the table order must follow Kubun.
    out = KyotakuTatemonoTable[TatemonoGensanKubun - 1];
    // 1010 units in class 2: 1010 x 15 / 100 = 151.5, giving -152.
    out.Amount = -static_cast<int>(FeeRate::DivRoundHalfAwayFromZero(
        static_cast<std::int64_t>(units) * out.Percent, 100));
    return true;
}

QString GetKyotakuTatemonoName(int kubun)
{
    if (kubun == 1 || kubun == 2)
        return KyotakuTatemonoTable[kubun - 1].Name;
    return {};
}

} // namespace UnitTatemono
