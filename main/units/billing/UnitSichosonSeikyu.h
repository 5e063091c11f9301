#pragma once
// The municipality claim list and breakdown ("市町村請求書一覧" / "市町村請求書内訳"): the
// list query of a service month, the breakdown's recipient query, the claim-month boxes,
// the page plan of both reports and the month steps of the dialog. No widgets, no database.
#include <QString>
#include <cstdint>
#include <vector>

namespace nb::billing {

// The list query of one service month, one row per paying municipality and office. The
// month is the bound parameter SERVICE_MONTH. Before 201204 the raw sums; from 201204 the
// units add the special-office, treatment-improvement and specific treatment-improvement
// points, and from 202210 also the base-up addition, so that units, total cost and claimed
// amount belong together. Groups whose raw units sum to 0 (or NULL) are left out. Ordered by
// office, then municipality id, so the order is fixed.
QString SichosonListSql(int serviceMonth);

// The recipient rows behind one group of the list, by the bound parameters SERVICE_MONTH,
// JIGYOSYA_ID and SICHOSON_ID; a group without municipality row (SICHOSON_ID NULL in the
// list) takes noSichoson and selects the month totals whose municipality has no row, so the
// breakdown lists exactly the rows the group counts. The lines follow the list's unit rule
// of the month, so they add up to the group.
QString SichosonDetailSql(int serviceMonth, bool noSichoson);

// The claim-month line: era name, tens and units of the era year, tens and units of the
// month (a tens digit of 0 is a blank, a units digit always shows).
struct TClaimMonthBoxes {
    QString EraName;
    QString EraYearTens, EraYearUnits;
    QString MonthTens, MonthUnits;
    bool operator==(const TClaimMonthBoxes&) const = default;
};
TClaimMonthBoxes ClaimMonthBoxes(int serviceMonth);

// One row of the list (and the group row of the breakdown).
struct TSichosonRow {
    int SichosonId = 0;
    bool HasSichoson = true;
    QString SiName;
    int JigyosyaId = 0;
    QString JiName;
    std::int64_t RiyouSu = 0;
    std::int64_t ServiceTotalYen = 0;
    std::int64_t SienhiTotalYen = 0;
    std::int64_t SienhiSeikyuYen = 0;
    std::int64_t HonninHutan = 0;
};

// The totals of the list's last page.
struct TSichosonTotals {
    std::int64_t RiyouSu = 0, ServiceTotalYen = 0, SienhiTotalYen = 0, SienhiSeikyuYen = 0,
                 HonninHutan = 0;
    bool operator==(const TSichosonTotals&) const = default;
};
TSichosonTotals SichosonTotals(const std::vector<TSichosonRow>& rows);

// The list's pages: 35 rows a page; only the last page carries the totals.
inline constexpr int SichosonListRowsPerPage = 35;
struct TListPage {
    int FirstRow = 0;  // index into the rows
    int RowCount = 0;  // filled rows; the rest of the 35 are framed empty
    bool Totals = false;
    bool operator==(const TListPage&) const = default;
};
std::vector<TListPage> SichosonListPages(int rowCount);

// The breakdown's pages: one or more per group, 32 recipient lines a page; a group with more
// recipients continues on further pages that repeat its group row and headings.
inline constexpr int SichosonDetailLinesPerPage = 32;
struct TDetailPage {
    int Group = 0;      // index of the group
    int FirstLine = 0;  // index into the group's recipient lines
    int LineCount = 0;
    bool Continued = false;  // not the group's first page
    bool operator==(const TDetailPage&) const = default;
};
std::vector<TDetailPage> SichosonDetailPages(const std::vector<int>& recipientsPerGroup);

// The dialog's month steps. A year and month that do not form a month are replaced by
// 200304 (down) or stepped from 200304 (up); down never goes before 200304.
int SichosonStepDown(int year, int month);
int SichosonStepUp(int year, int month);

} // namespace nb::billing
