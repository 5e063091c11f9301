#pragma once
// Federation code lists of the October 2006 rules (support levels, care-worker
// qualifications, service contents, region classes, burden classes) with the unit price by
// region class, the monthly burden cap, the specific-office addition and the upper-limit
// management addition. No state, no database.

#include "UnitShare.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace UniKokuhoCode_H1810 {

struct TKokuhoCode {
    int Code = 0;
    QString Name;
};

struct TKokuhoCode_1 {
    int Code = 0;
    QString Name;
    QString ShortName;
};

struct TKokuhoKingaku {
    int Code = 0;
    QString Name;
    int Yen = 0;
};

struct TServiceClass {
    int Code = 0;
    QString Name;
};

// A home-care service content or addition code with its name: the shared record.
using TKyotakuInfo = ::TKyotakuInfo;

// A service code row with its units (the upper-limit management addition).
struct TGaisyutuService {
    int Code = 0;
    int Units = 0;
    QString Name;
};

// A specific-office addition row.
struct TKyotakuTokutei {
    int Code = 0;
    QString Name;
    int Percent = 0;
    int Amount = 0;  // units
};

extern const std::array<TKokuhoCode, 7> SyougaiTeidoKubunCodes_H1810;  // M_RIYOUSYA.SYOUGAI_TEIDO_KUBUN
extern const std::array<TKokuhoCode_1, 3> SikakuCodes_H1810;           // care-worker qualifications
extern const std::array<TKyotakuInfo, 5> KyotakuServiceNaiyo_H1810;    // home-care contents
extern const std::array<TKyotakuInfo, 3> IdouKaigoNaiyo_H1810;         // mobility contents
extern const TGaisyutuService JougenKanriKasan_H1810;                  // upper-limit management addition
extern const std::array<TKokuhoCode, 2> UmuCodes_H1810;                // 1 無し, 2 有り
extern const std::array<TKokuhoCode, 5> TiikiKubunCodes_H1810;         // region classes before 2012-04
extern const std::array<TKokuhoKingaku, 4> FutanJougenTable_H1810;     // burden classes with caps
extern const std::array<TServiceClass, 2> ServiceClassTable_H1810;
extern const std::array<TKyotakuTokutei, 4> KyotakuTokuteiTable_H1810;

// Name of the service class; empty when none.
QString GetServiceClassName(int serviceClass);

// Contents 1..5 (with "【運転】" appended when the driving flag is 1), the home-care addition
// codes and the upper-limit management addition get their names; any other code gives
// code 0 and an empty name (result false).
bool GetKyotakuInfo_H1810(int code, int driving, TKyotakuInfo& out);

// Grades 1..4: code, percent and Amount = units x percent / 100 rounded half up; any other
// grade: code, percent and amount 0 (result false). The name is left as it was.
bool GetKyotakuTokutei(int grade, int units, TKyotakuTokutei& out);
// Name of a specific-office addition code (116010..116013); empty otherwise.
QString GetKyotakuTokuteiName(int code);

// Value 1 or 2: that row of UmuCodes_H1810; any other value: row 1 ("無し").
void GetUmuCode(int value, TKokuhoCode& out);

// Classes 1..5: the row; otherwise code 0 and an empty name (result false).
bool GetTiikiKubun_H1810(int kubun, TKokuhoCode& out);

// Unit price in hundredths of a yen per unit: the office's own price when it is not 0,
// otherwise the price of the region class (1 -> 1073, 2 -> 1061, 3 -> 1036, 4 -> 1018,
// any other class 1000).
int GetTiikiTanka(int tiikiKubun, int officePrice);

// Ten yen a unit, in hundredths of a yen: the price a mobility-support month's amounts are
// computed with, whatever the office's region class or ratio.
constexpr int MobilityUnitPrice = 1000;

// The unit price, in hundredths of a yen per unit, that a claim record, a printed statement or
// the record form's header states beside a line's amounts: MobilityUnitPrice for a
// mobility-support line, so that units × price is the line's own cost; for any other line the
// price its own rules give (the region's price, or the month's ratio), asked only then.
int StatedUnitPrice(bool mobility, const std::function<int()>& otherPrice);

// Monthly burden cap in yen of a burden class (1 -> 0, 2 -> 15000, 3 -> 24600, 4 -> 37200);
// 0 for a class not in the table. FindFutanJougenYen tells an unknown class apart.
int GetFutanJougenYen(int futanKubun);
std::optional<int> FindFutanJougenYen(int futanKubun);

} // namespace UniKokuhoCode_H1810
