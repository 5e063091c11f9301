#pragma once
// The month reads of the band-coded record forms (the rules before 2006-10), without widgets:
// the line list (every stored line of the shown contents one row, with its amounts), the
// calendar's day entries (one per line), the used units (codes above 1,000,000 only), the
// edited visit's lines in id order and the delete of one visit.
//
// The contents shown depend on the form's service kind: 2 the outing contents 3 and 4, 1 the
// other home-care contents 1, 2 and 5. Every read and delete is limited to the contract's
// office, the contract's kind and the recipient; every value is a bound parameter. Nothing
// here commits.

#include "UnitJissekiMonth.h"
#include "UnitServiceGaiLines.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace nb::db {
class Connection;
class Transaction;
}

namespace nb::records {

// The contents a band form shows for its service kind (2: 3 and 4; 0: all; else 1, 2 and 5).
std::vector<int> BandContentsOf(int serviceKind);

// One row of the line list (one stored line).
struct TBandListRow {
    int Id = 0;                // SERVICE_MEISAI_ID
    int Date = 0;
    bool FirstOfDay = false;   // day and weekday shown
    bool Continuation = false; // same date, times, worker count and content as the row above
    QString Start, End;
    int Content = 0;
    int Code = 0;
    QString Name;
    QString Jikan;             // SERVICE_JIKAN as stored
    QString Jikantai;          // SERVICE_JIKANTAI as stored
    int HelperNumber = 0;
    int Units = 0;             // SERVICE_JIKAN_TANI
    int Point = 0;             // SERVICE_POINT (yen)
    int HonninHutan = 0;
    int HonninOver = 0;
    int HuyouHutan = 0;
    int HuyouOver = 0;         // the liable person's over flag (the first revision)
    int KyufuIkougaku = 0;
    QString HelperName;        // the first worker's, else the second one's
    int GaiId = 0;             // the line has non-benefit lines
};

// The band's text of the list: 1 "日中", 2 "夜間", 3 "深夜", 0 / empty / no number "早朝",
// any other number empty.
QString BandJikantaiText(const QString& stored);

// The month's lines of the key and contents by date, start, worker count and code.
std::vector<TBandListRow> ReadBandLineList(nb::db::Connection& db, nb::db::Transaction& tr,
                                           const TJissekiMonthKey& key, const std::vector<int>& contents);

// The day entries of the calendar: one per delivered (RecordDays) and planned (PlanDays)
// line of the contents with a code, the day as text.
TCalendarMarks ReadBandCalendarDays(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                                    const std::vector<int>& contents);

// Used 30-minute units per content 1..5 (index 0 unused): only lines whose code is above
// 1,000,000 count; a form of service kind 2 on a mobility contract counts none.
std::array<int, 6> ReadBandUsedUnits(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                                     bool counts);

// The stored visit an edit opens: its lines (the plan's when plan is set) by recipient,
// office, kind, date, times, content and worker count, in id order.
struct TBandEditLine {
    int Id = 0;
    int Code = 0;
    QString Jikan;
    QString Jikantai;
    int HelperId1 = 0, HelperId2 = 0;
    int HonninOver = 0;
    int HonninHutan = 0;
    int HuyouOver = 0;         // the liable person's (the first revision)
    int HuyouHutan = 0;
    bool Manual = false;
    int KyufuIkougaku = 0;
};
struct TBandEditVisit {
    int Content = 0;
    QString StartText, EndText;
    int HelperNumber = 1;
    std::vector<TBandEditLine> Lines;
    int CarFare = 0;           // the car-fare line of the visit's non-benefit lines
    std::vector<TGaiGridRow> GaiRows;  // its item lines, by line id
    bool found() const { return !Lines.empty(); }
};
TBandEditVisit ReadBandVisitForEdit(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                                    int date, const QString& startText, const QString& endText, int content,
                                    int helperNumber);

// Deletes the visit's delivered lines with a code and their non-benefit lines; returns the
// number of lines deleted. 0 where the visit is no longer stored as the list read it
// (`readIds`, its lines' ids; none: the key alone decides), VisitStoredAsRead: nothing is deleted.
int DeleteBandVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key, int date,
                    const QString& startText, const QString& endText, int content, int helperNumber,
                    const std::vector<int>& readIds = {});

// The month's delivered lines of the contents already marked as capped for the payer (mode 1
// the user, HONNIN_HUTAN_OVER 1; mode 2 the liable person, HUYOU_HUTAN_OVER 1): for new visits
// those dated before `beforeDate`, for an edited visit every one but its own lines
// (`exceptIds`). Their ids, in date and start order.
std::vector<int> ReadCappedLines(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                                 const std::vector<int>& contents, int beforeDate, const std::vector<int>& exceptIds,
                                 int mode = 1);
// Clears the payer's cap flag (mode as above) of the given lines of the key's office and
// recipient.
void ClearCapFlags(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                   const std::vector<int>& ids, int mode = 1);

// The content list of the band-coded dialogs: M_SERVICE_NAIYO of the contract's kind by id,
// only contents whose contract amount (index content - 1) is above 0. Under the 2006-04 rules
// contents 3 and 4 carry the fixed names "外出介護（身体を伴わない）" and "外出身体（身体を伴う）";
// with `fixedOutingNames` false (the first revision) every name is the master's.
struct TBandContentItem {
    int Id = 0;
    QString Name;
};
std::vector<TBandContentItem> LoadBandServiceNaiyo(nb::db::Connection& db, nb::db::Transaction& tr, int kind,
                                                   const std::array<int, 5>& contractAmounts,
                                                   bool fixedOutingNames = true);

} // namespace nb::records
