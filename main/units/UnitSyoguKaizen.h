#pragma once
// Treatment-improvement (処遇改善加算), special and specific treatment-improvement addition
// codes of every period, the lookup of an office's addition code by career-path class and
// service month, code names, and the rate lookups of the record list.
// Months are YYYYMM integers; the newest period is tested first. No state, no database.

#include "FeeRate.h"
#include "UnitJigyo.h"

#include <QString>
#include <array>

namespace UnitSyoguKaizen {

inline constexpr int KindSyoguKaizen = 1;  // treatment-improvement addition
inline constexpr int KindTokubetu = 2;     // special addition

// One addition code row.
struct TSyoguKaizenCode {
    int Code = 0;   // six-digit service code; 0 = none
    QString Name;
    TRate Rate;     // reduction factor a class must have to get this row
    int Kind = 0;   // KindSyoguKaizen or KindTokubetu
};

extern const std::array<TSyoguKaizenCode, 4> SyoguKaizenTable_Pre201504;  // before 2015-04
extern const std::array<TSyoguKaizenCode, 5> SyoguKaizenTable_201504;     // 2015-04 .. 2017-03
extern const std::array<TSyoguKaizenCode, 6> SyoguKaizenTable_201704;     // 2017-04 .. 2024-05
extern const std::array<TSyoguKaizenCode, 18> SyoguKaizenTable_202406;    // from 2024-06
extern const std::array<TSyoguKaizenCode, 2> TokuteiSyoguKaizenTable;     // from 2019-10

// Treatment-improvement rates by service class (hundredths of a percent: 2210 = 22.1 %).
struct TSyoguKaizenRate {
    int ServiceClass = 0;
    TRate Rate1;
    TRate Rate2;
    TRate Rate3;
};
extern const std::array<TSyoguKaizenRate, 1> SyoguKaizenRateTable;

// The addition code row for an office's career-path class in the service month.
// syoguKaizenFlag 1 asks for the treatment-improvement addition, otherwise tokubetuFlag 1
// asks for the special addition (the factor is then taken as 0). The output is first set to
// code 0 and an empty name; it gets the first matching row of the period's code table.
// A class id that the period's class table does not hold, or (from 2024-06) a class outside
// its own months, gets no row: it would otherwise match the first (highest) row of the
// table, or give a code no longer in force. Returns whether a row was found.
bool GetSyoguKaizenCode(int month, int careerClassId, int syoguKaizenFlag, TSyoguKaizenCode& out,
                        TRate gensanRate, int tokubetuFlag);

// The specific treatment-improvement row (from 2019-10, flag 1 and factor 0 only).
// The output is first set to code 0 and an empty name; a specific id whose class code is 0
// ("無し") or unknown clears it entirely. Returns whether a row was found.
bool GetTokuteiSyoguKaizenCode(int month, int tokuteiId, int syoguKaizenFlag,
                               TSyoguKaizenCode& out, TRate gensanRate);

// Name of the addition code in the code table of the month; empty when none.
QString GetSyoguKaizenName(int month, int code);
// From 2019-10 the name of the specific addition code; empty otherwise.
QString GetTokuteiSyoguKaizenName(int month, int code);

// Service kind 1 (class 11, home care): rate A 12.3 %, rate B 4.1 %, true. Any other kind:
// false, outputs unchanged.
bool GetSyoguKaizenRates(int serviceKind, TRate& rateA, TRate& rateB);
// Service kind 1: rate A 22.1 % + 8.2 % for class 6, 22.1 % for class 5, 12.3 % otherwise;
// rate B 4.1 %; true. Any other kind: false, outputs unchanged.
bool GetSyoguKaizenRateByKind(int serviceKind, int careerClassId, TRate& rateA, TRate& rateB);

} // namespace UnitSyoguKaizen
