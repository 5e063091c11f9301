#pragma once
// Care-worker pay: the pure part of the automatic computation of a month's activity rows
// (R_HELPER_JISSEKI) and pay rows (R_HELPER_SALARY), and the rules of the pay settings.
// No widgets, no database, no state: the database side (UnitHelperPayDb.h) reads the visit
// lines and price rows into the structs below, calls these functions and writes what they
// return. The activity form and the pay documents use the same functions:
//   - HelperTankaForMonth      the unit prices in force for a month
//   - MakeJissekiRows          a worker's visit lines of a month -> activity rows
//   - SalaryFromSums           the sums of a worker's activity rows -> the automatic pay row
//   - RecalcSalaryTotals       the totals of a pay row (also what the pay tab shows)
//   - HalfHoursOfUnits, JissekiAmount   the only place that knows how a line counts its time
//
// Time units of a visit line (R_SERVICE_MEISAI.SERVICE_JIKAN_TANI): half hours for service
// months before 2012-04, quarter hours from 2012-04. The unit prices are yen per half hour and
// an activity row's SERVICE_JIKAN is a count of half hours, so from 2012-04 a line's units are
// halved (3 units give 1.5 half hours) and the amount is ceil(units x price x rate / 20000);
// before, ceil(units x price x rate / 10000). Rates are ten-thousandths (12500 = 125 %).
//
// Before 2006-10 the lines of one visit do not each hold their own time: the visit's carrier
// line (the smallest positive service code) holds the visit's total units and every other
// line its own band's units. The carrier is therefore paid for the total less the other
// lines' units, so no visit is paid twice. From 2006-10 every line holds its own units.
//
// Money is whole yen in 64-bit integers; every rounding is the ceiling of an exact quotient.

#include "UnitShare.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace UnitHelperPay {

// First month whose visit lines count quarter hours.
inline constexpr int QuarterHourMonth = 201204;
// First month whose visit lines each hold their own band's units.
inline constexpr int OwnUnitsMonth = 200610;

// ---------------------------------------------------------------------------------------------
// Unit prices

// The unit prices in force for a month. Prices are whole yen per half hour. StartDate and
// EndDate (YYYYMMDD) are used only by the built-in table; a set read from the database leaves
// them as they were.
struct THelperTanka {
    int StartDate = 0;
    int EndDate = 0;
    int SintaiTanka = 0;     // home-care physical care (KINGAKU_1)
    int KajiTanka = 0;       // home-care housework (KINGAKU_2)
    int IdouTanka = 0;       // mobility (KINGAKU_3)
    int IdouKaigoTanka = 0;  // mobility care (KINGAKU_4)
    int Jikangai = 0;        // time-of-day surcharge: 1 on, 0 off
    friend bool operator==(const THelperTanka&, const THelperTanka&) = default;
};

// The built-in prices, used when the database has no usable price row.
extern const std::array<THelperTanka, 1> DefaultHelperTanka;

// One row of M_HELPER_TANKA (empty columns read as 0).
struct THelperTankaRow {
    int StartDate = 0;       // first month of the period, YYYYMM (the key)
    int EndDate = 999999;    // written as 999999, read by nothing
    int SikyuDay = 0;        // pay day 1..30 (30 = the month's last day)
    int SintaiTanka = 0;
    int KajiTanka = 0;
    int IdouTanka = 0;
    int IdouKaigoTanka = 0;
    int Jikangai = 0;        // non-zero: surcharge on
    friend bool operator==(const THelperTankaRow&, const THelperTankaRow&) = default;
};

// Whether a START_DATE forms a real year and month (YYYYMM with the day 1 a valid date).
bool IsValidStartMonth(int yyyymm);

// The row in force for month M: the greatest START_DATE not after M. With requireValid the
// rows whose START_DATE is no real month are passed over (the computation); without it they
// are taken like any other (the pay statement's pay day). Nothing when no row applies. The
// rows may come in any order.
std::optional<THelperTankaRow> PriceRowForMonth(std::span<const THelperTankaRow> rows, int month,
                                                bool requireValid = true);

// The prices of a row (surcharge flag 1 when JIKANGAI is non-zero); validity fields untouched.
void CopyPrices(const THelperTankaRow& row, THelperTanka& tanka);

// The prices the computation uses for a month: the row in force, else the built-in row valid
// on the month's first day.
THelperTanka HelperTankaForMonth(std::span<const THelperTankaRow> rows, int month);

// ---------------------------------------------------------------------------------------------
// One visit line

// Rate in ten-thousandths for a line's time-band text (R_SERVICE_MEISAI.SERVICE_JIKANTAI):
// with the surcharge on, 0 early morning 12500, 1 daytime 10000, 2 evening 12500, 3 late
// night 15000; any other integer, an empty text or one that is no integer 10000. With the
// surcharge off always 10000.
std::int64_t JikantaiRate(int jikangai, const QString& jikantai);

// The activity row's money slot (1..4, KINGAKU_1..KINGAKU_4) for the office's support class
// (M_JIGYOSYA.SIEN_KUBUN_ID, nothing when the office is missing) and the line's content:
// class 1 content 1 -> 1 physical care, 1/2 -> 2 housework, 2/1 -> 3 mobility, 2/2 -> 4
// mobility care; 0 for every other pair (no kind: the row carries no amount).
int JissekiSlot(std::optional<int> sienKubunId, int serviceNaiyoId);

// The price of a money slot 1..4; 0 for any other slot.
int PriceOfSlot(const THelperTanka& tanka, int slot);

// A line's time units as half hours for the form month (units / 2 from 2012-04).
double HalfHoursOfUnits(int month, int units);

// The amount of a line: ceil(units x price x rate / 10000) before 2012-04, / 20000 from then.
std::int64_t JissekiAmount(int month, int units, int price, std::int64_t rate);

// One delivered visit line (R_SERVICE_MEISAI) with what the computation joins to it.
struct TServiceLine {
    int ServiceMeisaiId = 0;
    int JigyosyaId = 0;
    int JigyoServiceId = 0;
    int RiyousyaId = 0;
    int ServiceDate = 0;       // YYYYMMDD
    int ServiceNaiyoId = 0;
    int ServiceCode = 0;
    QString StartJikan;
    QString EndJikan;
    int JikanTani = 0;         // SERVICE_JIKAN_TANI; empty counts 0
    QString Jikantai;          // SERVICE_JIKANTAI as text; empty when the column is empty
    int HelperNumber = 0;
    std::optional<int> SienKubunId;  // of the line's office; nothing when the office is missing
    std::int64_t CarFare = 0;  // SERVICE_YEN of the visit's car-fare line (CAR_FARE = 1), or 0
};

// One activity row as the computation writes it (R_HELPER_JISSEKI, MANU empty).
struct TJissekiRow {
    int Dd = 0;                // SERVICE_DATE mod 100
    int RiyousyaId = 0;
    QString StartJikan;
    QString EndJikan;
    double ServiceJikan = 0;   // half hours
    QString ServiceJikantai;   // the line's band text
    OneBasedArray<std::int64_t, 10> Kingaku;  // yen; 5 and 7..10 stay 0, 6 is the car fare
    friend bool operator==(const TJissekiRow&, const TJissekiRow&) = default;
};

// The units a line is paid for: its own units, except before 2006-10 where a visit's carrier
// line is paid for its units less the units of the visit's other lines (never below 0). A
// visit is the worker's lines of one office, service kind, recipient, date, start, end,
// worker ordinal and content; the carrier is the line with the smallest positive service
// code (the smallest line id among equal codes). Same order as the lines.
std::vector<int> PaidUnits(int month, std::span<const TServiceLine> lines);

// One activity row per visit line of a worker's month, in the lines' order.
std::vector<TJissekiRow> MakeJissekiRows(int month, const THelperTanka& tanka,
                                         std::span<const TServiceLine> lines);

// ---------------------------------------------------------------------------------------------
// The pay row

// One pay row (R_HELPER_SALARY): 15 pay and 15 deduction items in yen, the input mode and the
// two comments (nothing = no value).
struct THelperSalary {
    OneBasedArray<std::int64_t, 15> Sikyu;
    OneBasedArray<std::int64_t, 15> Koujo;
    int Mode = 0;              // 0 automatic, 1 manual
    std::optional<QString> Conference;
    std::optional<QString> Visit;
    friend bool operator==(const THelperSalary&, const THelperSalary&) = default;
};

// The totals of a pay row, from the items the user or the computation set:
//   pay 10 = pay 1 + ... + pay 9;  deduction 4 = pay 10 (the taxable amount);
//   pay 15 = pay 10 + pay 11 + ... + pay 14;
//   deduction 9 = deductions 1 .. 8 without deduction 4;
//   deduction 10 = deduction 15 = pay 15 - deduction 9.
// Whatever the total items held before is replaced.
void RecalcSalaryTotals(THelperSalary& salary);

// The automatic pay row from the sums of a worker's activity rows of the month (sums of
// KINGAKU_1..KINGAKU_10; 8..10 play no part): pay 1..5 = sums 1..5, pay 11 = the car fare
// (sum 6), pay 12 = other (sum 7), every other item 0, the totals, mode 0, no comments.
THelperSalary SalaryFromSums(const OneBasedArray<std::int64_t, 10>& sums);

// ---------------------------------------------------------------------------------------------
// The confirmation of a run

// "平成２４年４月分のヘルパー実績を計算します。" followed by the two warning lines (each line
// break a line feed and a carriage return), for the form month YYYYMM.
QString AutoKeisanMessage(int month);

// ---------------------------------------------------------------------------------------------
// The pay settings

// A start month typed as "YYYY.MM" (four-digit year, point, two-digit month 01..12), read as
// text: "2006.01" -> 200601; or as the other month fields take it: "2006/1", "2006-01",
// "2006年1月", "200601", each also with an existing day ("2006/01/15", "2006.01.15",
// "20060115"). Nothing for anything else ("2006.1", "2006.13", "999.01", "2006/02/30", "").
std::optional<int> ParseStartMonthText(const QString& text);
// The accepted forms, as the messages about the start month name them.
QString StartMonthFormats();
// The list text of a start month: "%.4d.%.2d" (200604 -> "2006.04").
QString StartMonthText(int yyyymm);
// The check on leaving the start field: the text read as an exact decimal number, times 100
// and rounded, has exactly six digits ("2006.1" passes here; saving refuses it).
bool StartMonthTextHasSixDigits(const QString& text);

// What the settings dialog saves, as typed.
struct THelperSetting {
    QString PayDay;            // the pay-day field
    QString SintaiTanka;       // the four price fields
    QString KajiTanka;
    QString IdouTanka;
    QString IdouKaigoTanka;
    bool Jikangai = false;
    QString StartMonth;        // the start-date text
    QString Footer;
};

// The checks before anything is saved, in the order the dialog reports them; the first
// failing one gives its message. On success `row` holds the price row to write (empty prices
// 0, END_DATE 999999).
struct TSettingCheck {
    bool Ok = false;
    QString Message;
    THelperTankaRow Row;
};
TSettingCheck CheckHelperSetting(const THelperSetting& setting);

// The longest footer FOOTER_NAME takes, in CP932 bytes.
inline constexpr int FooterMaxBytes = 80;

} // namespace UnitHelperPay
