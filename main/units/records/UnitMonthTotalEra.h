#pragma once
// Month totals of the older record forms (service months before 2012-04), one computation
// driven by an era profile.
//
// CalcMonthTotalsEra is pure, as CalcMonthTotals: the caller reads the month's line sums
// (ReadMonthLineSums, lines of the contract's office, kind and recipient) and hands them in
// with the contract's figures, the upper-limit controls and the grant switch. Every amount is
// an exact integer:
//   - specific-office units: (base units x percent + 50) div 100 (GetKyotakuTokutei);
//   - home-care cost: (units + specific-office units) x unit price (hundredths of a yen) div 100;
//   - the tenth of the cost: cost - (cost x 9 div 10), the tenth rounded up to whole yen;
//   - the grant claim: cost x rate (hundredths of a percent) div 10000, and with a class
//     factor cost x rate x factor div 10^8, floored once.
// MonthTotalEraColumns maps the totals to the 25, 28, 30 or 33 columns of R_SERVICE_TOTAL the
// era's forms write; SaveMonthTotalEra writes them inside the caller's transaction.
//
// An era profile is data; a record-form profile names the era of its months. Profiles of
// further eras live beside the ones here (each in its own source file) and are found by
// MonthTotalEraFor when they are listed in its table.

#include "UnitMonthTotal.h"

#include <QString>
#include <optional>

namespace nb::records {

// Where the treatment-improvement grant claim of an era is switched on.
enum class TEraGrant {
    None,            // no grant claim in the era
    ContractSwitch,  // the contract's grant grade 1 from its start month (2009-10 rules)
    CareerPath,      // an R_CAREER_PATH row of the office covering the month, class factor
};

struct TMonthTotalEraProfile {
    const char* Name = "";     // revision name of the record form ("H1910")
    int FirstYMonth = 0;       // first and last service month of the era
    int LastYMonth = 0;
    // Mobility: a typed upper-limit amount of at least this value replaces the charge
    // (0 in the 2007-10 rules: a typed 0 charges nothing; 1 where only a positive amount counts).
    int IdouTypedAmountMin = 0;
    bool TokuteiKasan = false;      // specific-office addition on the lines without addition code
    TEraGrant Grant = TEraGrant::None;
    bool JoseiColumns = true;       // the month row stores JOSEI_JITITAI, JOSEI_SEIKYU, JOSEI_RIYOUSYA_FUTAN
    bool EmptyAmountStoredAsZero = false;  // JOGEN_KANRI_GAKU 0 (not NULL) for an empty field
    bool KasanCodeOnLines = false;  // record lines carry KASAN_CODE (visit list, addition line)
    bool SyafukuReduction = false;  // home care: the social-welfare reduction comes off the claim
};

// The 2007-10 rules (service months 2007-09 .. 2012-03: home care to 2009-03, mobility
// throughout, as the October 2007 form serves mobility to the end of 2012-03).
extern const TMonthTotalEraProfile MonthTotalEra_H1910;
// The 2009-04 rules: the specific-office addition (2009-04 .. 2009-09).
extern const TMonthTotalEraProfile MonthTotalEra_H2104;
// The 2009-10 rules: the grant claim switched by the contract (2009-10 .. 2010-09).
extern const TMonthTotalEraProfile MonthTotalEra_H2110;
// The 2010-10 rules: the grant claim switched and reduced by the career path (2010-10 .. 2012-03).
extern const TMonthTotalEraProfile MonthTotalEra_H2210;

// The 2006-10 rules (2006-10 .. 2007-03) and the 2007-04 rules (2007-04 .. 2007-08): no
// subsidy columns, an empty typed amount stored as 0, a typed mobility amount counting only
// above 0; the 2006-10 home-care claim less the social-welfare reduction.
extern const TMonthTotalEraProfile MonthTotalEra_H1810;
extern const TMonthTotalEraProfile MonthTotalEra_H1904;

// The profile of a kind's month: mobility 2007-09 .. 2012-03 the 2007-10 rules, other kinds
// the era whose months hold ym; nullptr outside them (months from 2012-04 use CalcMonthTotals).
const TMonthTotalEraProfile* MonthTotalEraFor(int kind, int ym);

// Grant switch and rate of the contract.
struct TEraGrantInput {
    int SyoguKaizen = 0;            // contract's grant grade (ContractSwitch: 1 switches it on)
    int SyoguKaizenStartMonth = 0;  // first month of the grant, YYYYMM
    int SyoguKaizenKoufuritu = 0;   // grant rate in hundredths of a percent (1230 = 12.3 %)
    bool CareerPathFound = false;   // CareerPath: a row of the office covers the service month
    int CareerPassKbn = 0;          // class of that row, 0..4
};

struct TMonthTotalEraInput {
    int Kind = 0;       // 1 home care, 2 mobility, 3..5 units only (no cost)
    int YMonth = 0;     // service month YYYYMM
    TMonthLineSums Lines;
    int TiikiTanka = 0;       // unit price in hundredths of a yen (home care)
    int TokuteiKasan = 0;     // office's specific-office grade (0 or less: none)
    int HonninGendoYen = 0;   // home-care ceiling
    int GaisyutuGendoYen = 0; // mobility ceiling
    int JogenKanriKekka = -1; // upper-limit result 0..3, -1 none
    std::optional<int> JogenKanriGaku;  // typed amount; none when the field holds no integer
    TEraGrantInput Grant;
    int SyafukuKeigen = 0;    // the recipient's social-welfare reduction (0: none)
    int RiyosyaKaisouId = 0;  // the recipient's burden class
};

struct TMonthTotalsEra {
    int TotalPoint = 0;          // units of all lines (additions included)
    int TokuteiBasePoint = 0;    // units of the lines without addition code (NULL counts as 0)
    int TokuteiPoint = 0;        // specific-office units
    int TokuteiCode = 0;         // its code when TokuteiPoint > 0, else 0
    int GokeiPoint = 0;          // TotalPoint + TokuteiPoint (posted to the record list)
    int SouhiyouYen = 0;         // total cost
    int RiyousyaHutanDefault = 0;  // the tenth before the ceiling
    bool HutanOverCeiling = false; // shown in red
    int HonninRiyousyaHutan = 0;   // charged co-payment
    int HuyoRiyousyaHutan = 0;     // always 0 in these eras
    int SeikyuYen = 0;             // benefit claim
    int TotalSvsGai = 0;           // non-benefit total of the office
    bool JogenKasanFlag = false;   // the month holds the 115010 line
    int IdouHutan = 0;             // mobility: sum of the lines' co-payments (shown only)
    bool SyoguKaizenFlag = false;  // the grant claim is on
    int SyoguKaizenSeikyuGaku = 0; // the grant claim
    TRate CareerRitu;              // class factor (0 none, 0.8, 0.9)
    QString CareerKbnName;         // short name of the class
    int SyafukuGen = 0;            // social-welfare reduction taken off the claim
};

// The social-welfare reduction of a home-care month: C the burden class's monthly cap, H half
// of it, M the smaller of the share and the ceiling; H < M: share - H; otherwise a share at or
// above C gives H, else share - H but not below 0. 0 without the reduction.
int SyafukuGenH1810(int syafukuKeigen, int riyosyaKaisouId, int hutanDefault, int honninGendoYen);

// The class factor and short name of a career-path class (1..4); class 0 and others give
// factor 0 and an empty name.
void CareerClassOf(int careerPassKbn, TRate& factor, QString& shortName);

// The month's totals of the era.
TMonthTotalsEra CalcMonthTotalsEra(const TMonthTotalEraProfile& era, const TMonthTotalEraInput& in);

// Everything a month row of the era stores beside the totals.
struct TMonthTotalEraRecord {
    TMonthTotalKey Key;
    int RiyousyaHistoryNo = 0;
    int HonninJogenGaku = 0;       // the ceiling of the kind
    int KeiyakuSikyuRyo[5] = {0, 0, 0, 0, 0};
    int HonninHutanTanka = 0;
    int HuyoHutanTanka = 0;
    int PlanDays = 0;
    int RecordDays = 0;
    bool JissekiMode = true;
    int JogenKanriKekka = -1;
    std::optional<int> JogenKanriGaku;
    int JogenKanriChoseiGaku = 0;
    int JoseiJititai = 0;                   // the recipient's municipal subsidy (0 for mobility)
    std::optional<int> JoseiSeikyu;         // subsidy fields; none when they hold no integer
    std::optional<int> JoseiRiyousyaFutan;
    int SyoguKaizenKoufuritu = 0;           // the contract's grant rate
    TMonthTotalsEra Totals;
};

// Columns of the era's month row other than JIGYO_SERVICE_ID, RIYOUSYA_ID and SERVICE_YMONTH,
// in the order the row lists them: 22, 25, 27 or 30 (25, 28, 30 or 33 with those three).
TColumnValues MonthTotalEraColumns(const TMonthTotalEraProfile& era, const TMonthTotalEraRecord& rec);

// Writes or deletes the month row as SaveMonthTotal does, with the era's columns; never commits.
TSaveMonthResult SaveMonthTotalEra(nb::db::Connection& db, nb::db::Transaction& tr,
                                   const TMonthTotalEraProfile& era, const TMonthTotalEraRecord& rec);

// The class (CAREER_PASS_KBN) of the office's R_CAREER_PATH row covering the service month;
// none when no row covers it.
std::optional<int> ReadEraCareerPath(nb::db::Connection& db, nb::db::Transaction& tr, int jigyosyaId, int ymonth);

// The subsidy amounts of the month row; none for NULL or no row.
struct TJoseiAmounts {
    std::optional<int> Seikyu;
    std::optional<int> RiyousyaFutan;
};
TJoseiAmounts ReadJoseiAmounts(nb::db::Connection& db, nb::db::Transaction& tr, const TMonthTotalKey& key);

} // namespace nb::records
