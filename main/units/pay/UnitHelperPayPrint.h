#pragma once
// Care-worker pay documents: what the activity record, the pay statement, the wage ledger and
// the pay totals compute, apart from their layout. Pure: the report forms read the rows,
// call these functions and put the texts into their items.
//   - SikyuDate, EraDayText, PeriodText      the statement's pay date and period
//   - TinginTitle, SyukeiTitle               the ledger's and the totals' titles
//   - JissekiRevisionForMonth                which activity-record layout a month prints in
//   - MeisaiCaptions, SiharaiFormats, FormatAmount   item captions and their display masks
//   - JissekiPages                           activity rows to pages, categories and sums
//   - TinginTable                            the ledger's 30 items x 12 months

#include "UnitHelperPay.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace UnitHelperPayPrint {

// ---------------------------------------------------------------------------------------------
// Dates and titles

// The pay date (YYYYMMDD) of activity month M for a pay day: in the month after M, on the pay
// day, or on that month's last day when the pay day is 30 or more or lies past the month's end
// (pay day 29 in a February of 28 days is 28 February). 0 when the pay day is not positive.
int SikyuDate(int month, int payDay);

// The era name and "%2d年%2d月%2d日" of a day: 20060525 -> "平成18年 5月25日".
QString EraDayText(int ymd);

// "平成18年 4月 1日　～　平成18年 4月30日" for activity month 200604.
QString PeriodText(int month);

// The wage ledger title, in full width: 2006 -> "（平成１８年）給　与　賃　金　台　帳"; the
// era is the one of 25 February of the year.
QString TinginTitle(int year);

// The pay totals title from the 25th of the month after M: 200604 ->
// "ヘルパー支給集計（平成18年 5月分）".
QString SyukeiTitle(int month);

// The print dialog's month line, in full width: 200610 -> "平成１８年１０月分を印刷します。"
// (era year and month without leading zeros: 201905 -> "令和１年５月分を印刷します。").
QString PrintMonthText(int month);

// The ledger's fixed pay-date headings, " 1月25日" .. "12月25日" (index 0 = January).
std::array<QString, 12> TinginDayHeadings();

// ---------------------------------------------------------------------------------------------
// Activity record revisions

enum class TJissekiRevision {
    First,   // before 2006-04: four categories and an empty "区分" column
    H1804,   // 2006-04 to 2006-09: five categories
    H1810,   // 2006-10 and later: five categories
};
TJissekiRevision JissekiRevisionForMonth(int month);

// The headings of the activity grid, left to right.
std::vector<QString> JissekiHeadings(TJissekiRevision revision);

// ---------------------------------------------------------------------------------------------
// Item captions and masks

// One row of T_SIKYU_MEISAI.
struct TMeisaiRow {
    int ItemNo = 0;       // 1..15 are read
    int SikyuKoujo = 0;   // 1 pay, 2 deduction
    QString Name;
};

// Fifteen pay and fifteen deduction captions.
struct TMeisaiCaptions {
    OneBasedArray<QString, 15> Sikyu;
    OneBasedArray<QString, 15> Koujo;
    friend bool operator==(const TMeisaiCaptions&, const TMeisaiCaptions&) = default;
};

// The built-in captions of the item-names dialog, the ledger and the totals.
TMeisaiCaptions DefaultMeisaiCaptions();

// The captions from the table's rows (kind 1 or 2, item 1..15; other rows left aside; items
// without a row empty), or the defaults when there are no rows at all.
TMeisaiCaptions MeisaiCaptions(std::span<const TMeisaiRow> rows);

// A caption with its amount display mask.
struct TMeisaiFormat {
    QString Caption;
    QString Mask;
    friend bool operator==(const TMeisaiFormat&, const TMeisaiFormat&) = default;
};
struct TMeisaiFormats {
    OneBasedArray<TMeisaiFormat, 15> Sikyu;
    OneBasedArray<TMeisaiFormat, 15> Koujo;
};

// The mask of an amount under a caption: "#,##0" when the caption is not empty (zero prints
// 0), "#,###" when it is empty (zero prints blank).
QString MaskForCaption(const QString& caption);

// Captions and masks of the pay statement: its own built-in table when there are no rows,
// otherwise the rows' captions with the mask rule above.
TMeisaiFormats SiharaiFormats(std::span<const TMeisaiRow> rows);

// Captions with the mask rule (the ledger and the totals).
TMeisaiFormats FormatsOfCaptions(const TMeisaiCaptions& captions);

// An amount under a mask: "#,##0" groups thousands and prints 0; "#,###" prints zero blank.
// An empty value prints blank under either mask.
QString FormatAmount(const QString& mask, std::optional<std::int64_t> value);

// ---------------------------------------------------------------------------------------------
// Activity record pages

// Rows a page of the activity record holds.
inline constexpr int JissekiRowsPerPage = 37;

// One activity row as printed (R_HELPER_JISSEKI with the recipient's latest name).
struct TJissekiPrintRow {
    int JissekiId = 0;
    int Dd = 0;
    QString StartJikan;
    QString EndJikan;
    double ServiceJikan = 0;   // half hours, quarter hours possible from 2012-04
    OneBasedArray<std::int64_t, 10> Kingaku;
    QString RiyousyaName;
};

// A worker's sums: amounts of categories 1..5, carfare and other (1..7); half hours of
// categories 1..5.
struct TJissekiSums {
    OneBasedArray<std::int64_t, 7> Kingaku;
    OneBasedArray<double, 5> HalfHours;
    friend bool operator==(const TJissekiSums&, const TJissekiSums&) = default;
};

// The category (1..5) a row's hours count in: the first of KINGAKU_1..4 that is 1 or more,
// else 5 when KINGAKU_5 is above 0 (not in the first revision); 0 for none.
int JissekiCategory(TJissekiRevision revision, const TJissekiPrintRow& row);

// The sums of a worker's rows. Each amount sum adds its column of every row (the first
// revision prints no fifth category, its sum stays 0); each row's hours go to its category.
TJissekiSums JissekiSums(TJissekiRevision revision, std::span<const TJissekiPrintRow> rows);

// One printed page of a worker: up to 37 rows; the sums only on the worker's last page.
struct TJissekiPage {
    std::vector<TJissekiPrintRow> Rows;
    bool LastOfWorker = false;
    TJissekiSums Sums;
};

// A worker's rows (already ordered by day and start) to pages of 37. No rows, no page.
std::vector<TJissekiPage> JissekiPages(TJissekiRevision revision,
                                       std::span<const TJissekiPrintRow> rows);

// The hours of a count of half hours, exactly: "1.5" for 3, "0.75" for 1.5, "1.0" for 2;
// blank for 0.
QString HoursText(double halfHours);

// ---------------------------------------------------------------------------------------------
// Wage ledger

// One pay row of the year.
struct TSalaryMonth {
    int Yyyymm = 0;
    UnitHelperPay::THelperSalary Salary;
};

// Thirty items (pay 1..15 at 0..14, deduction 1..15 at 15..29) by twelve months (January at
// 0), zero where the year has no row.
using TTinginTable = std::array<std::array<std::int64_t, 12>, 30>;
TTinginTable TinginTable(std::span<const TSalaryMonth> rows);

} // namespace UnitHelperPayPrint
