#pragma once
// Temporary top-up of home care for April to September 2021 (0.1 % of the units, at least
// one unit).

#include "FeeRate.h"

#include <QString>

namespace UnitCorona {

struct TKyotakuCorona {
    int StartYMonth = 0;  // YYYYMM, first month of the top-up
    int EndYMonth = 0;    // YYYYMM, last month
    QString Code;         // service code text
    QString Name;
    TRate Rate;           // 0.1 % = 10 ten-thousandths; toPercent() gives 0.1
    int Amount = 0;       // units
};

extern const TKyotakuCorona KyotakuCoronaRow;

// The output is the top-up row with Amount 0; for a month from StartYMonth to EndYMonth
// the amount is units x 0.1 / 100 rounded half away from zero to whole units, and 1 when
// that is below 1 (also for 0 units); true then, false outside the months.
bool GetKyotakuCorona(int month, int units, TKyotakuCorona& out);

QString GetKyotakuCoronaName();

} // namespace UnitCorona
