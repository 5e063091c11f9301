#pragma once
// Start additions and reductions of a home-care visit (the label "開始時加（減）算") for the
// band-by-band visit rules before 2006-10: the April 2006 tables and the first revision's
// tables, compiled in; nothing reads them from or writes them to the database.
//
// A start addition is one extra line of a visit: a code whose amount depends on the band in
// which the visit starts and on the length of its first part. Every code has 9 in its
// hundreds digit, which is how a stored visit's addition line is found again.
//
// There are ten tables per revision, one per service content (1 body care, 2 housework,
// 3 outing care / mobility without body care, 4 with body care, 5 daily-life support) and per
// number of care workers (the second worker's table). Names are kept exactly as the code
// tables give them, mixed full- and half-width points and blanks included.

#include "UnitShare.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace nb::records {

struct TKagenzanCode {
    int StartYm = 0;      // first service month the row applies in, YYYYMM
    int EndYm = 999999;   // last one, 999999 open
    int KasanCode = 0;    // service code of the addition line
    QString KasanName;    // service name of the line
    std::array<int, 5> Kingaku{};  // amount (yen) for region class 1..5, written as SERVICE_POINT
    bool appliesIn(int ymonth) const { return StartYm <= ymonth && ymonth <= EndYm; }
};

using TKagenzanTable = std::vector<TKagenzanCode>;

// The two revisions with tables of their own.
enum class TKagenzanRevision {
    H1804,  // service months 2006-04 .. 2006-09
    First,  // service months before 2006-04
};

// The tables of the April 2006 rules.
const TKagenzanTable& KagenzanSintai_H1804();
const TKagenzanTable& KagenzanSintai2_H1804();
const TKagenzanTable& KagenzanKaji_H1804();
const TKagenzanTable& KagenzanKaji2_H1804();
const TKagenzanTable& KagenzanIdou_H1804();
const TKagenzanTable& KagenzanIdou2_H1804();
const TKagenzanTable& KagenzanIdouSintai_H1804();
const TKagenzanTable& KagenzanIdouSintai2_H1804();
const TKagenzanTable& KagenzanNitijou_H1804();
const TKagenzanTable& KagenzanNitijou2_H1804();

// The tables of the first revision (the 31-row tables hold two periods).
const TKagenzanTable& KagenzanSintai();
const TKagenzanTable& KagenzanSintai2();
const TKagenzanTable& KagenzanKaji();
const TKagenzanTable& KagenzanKaji2();
const TKagenzanTable& KagenzanIdou();
const TKagenzanTable& KagenzanIdou2();
const TKagenzanTable& KagenzanIdouSintai();
const TKagenzanTable& KagenzanIdouSintai2();
const TKagenzanTable& KagenzanNitijou();
const TKagenzanTable& KagenzanNitijou2();

// The table of a content and worker count; none for a content outside 1..5.
const TKagenzanTable* KagenzanTableFor(TKagenzanRevision rev, int content, bool secondWorker);

// The first item of every choice list.
QString KasanNoneItem();  // "0, なし"

// The choice list of the addition box: "0, なし", then each row of the table that applies in
// the month as code, name and the five amounts joined by commas
// ("111911,居宅身体開始　日中０．５,1580,1560,1530,1506,1480").
QStringList LoadKasanItems(TKagenzanRevision rev, int content, bool secondWorker, int ymonth);

// The addition piece of a chosen item: code and name (trimmed) of the item, the amount of the
// region class (0 for a class outside 1..5), units 0. None for "0, なし", an empty item or an
// item that does not read.
std::optional<TService> GetKasanService(const QString& item, int tiikiKubunId);

// The index of the item whose code is `code` (a stored visit's addition line); -1 when none.
int SelectKasan(const QStringList& items, int code);

// A service code with 9 in its hundreds digit (a start-addition line).
inline bool IsKasanLineCode(int code) { return code > 0 && (code / 100) % 10 == 9; }

} // namespace nb::records
