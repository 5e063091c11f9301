#pragma once
// The claim run on the database: reads one office's month totals, visit lines, contracts
// and masters of a service month for CreateSeikyuFile (bound parameters, each statement
// prepared once and run per recipient, or once for the office's month), writes the file
// safely, and marks the month totals the file holds as claimed.
//
// The marking is the run's only database write. It happens only after the file was written
// and renamed into place, only for the R_SERVICE_TOTAL rows in the file, in a transaction of
// its own that is committed at once; a cancel or a failed write marks nothing, and a failed
// mark is rolled back and reported as such (the file stays).

#include "claims/UnitJissekiFile.h"
#include "claims/UnitJougenFile.h"
#include "claims/UnitSeikyuFile.h"
#include "claims/UnitSeikyuList.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace nb::claims {

// Which form runs: the claim data form, or the older claim data form (recipients in kana
// order, checked by their certificate number, lines of codes above 0 in code order, built by
// CreateSeikyuFile_Old).
enum class TSeikyuForm { Claim, Older };

// How the run reads the checked recipients' totals, lines and contracts: one recipient at a
// time through the recipient's indexes, or the office's whole month in one read of each kind
// (through the office's indexes), kept per recipient. Both give the same rows in the same
// order; Chosen takes the office's month when the checked recipients are many and not few of
// the month's (ReadsSeikyuByOffice), where one read a recipient would cost more.
enum class TSeikyuReadWay { Chosen, ByRecipient, ByOffice };

// The office-wide read from this many checked recipients of the month on.
inline constexpr std::size_t kSeikyuByOfficeFrom = 16;
// Whether Chosen reads the office's month for `read` checked recipients of the month's
// `recipients`: from kSeikyuByOfficeFrom on, when they are at least a third of the month's.
bool ReadsSeikyuByOffice(std::size_t read, std::size_t recipients);

// Reads the run's rows. `officeId` 0 (all offices under one number) gives no office, which
// CreateSeikyuFile refuses. Only the checked recipients' lines and contracts are kept.
// Everything is read in one transaction, so the rows are those of one moment.
// Throws nb::db::DbError.
TSeikyuRunInput ReadSeikyuInput(nb::db::Connection& db, int serviceMonth, int claimDate, int officeId,
                                const QStringList& checked, TSeikyuForm form = TSeikyuForm::Claim,
                                TSeikyuReadWay way = TSeikyuReadWay::Chosen);

// Of the recipients `riyousyaIds`, those whom the claim, record and result runs of the month
// leave out because their upper-limit management meets a change of register row (the one
// decision of the three runs, whatever office reads them), each with whether its paying
// municipality changed (else its certificate number), as SplitUnderJougenMessage tells it.
// An office of support kind 2 (`mobilityOffice`) leaves nobody out for it.
// A month row of the recipient (at any of those offices) that the record form's close would
// refuse (MonthRowLeaveOutReason: under a result 1..3 no amount after management, an amount
// the close's rules refuse or a charge that is not the amount; an amount above a mobility
// month's total cost) leaves him out as well, named with the close's sentence
// (JougenLeftOutMessage). The offices are those of the run's side: the offices of support
// kind 2 for such an office (its statements carry no management result, so the other
// offices' rows are not its), every other office for any other.
std::map<int, TJougenLeftOut> ReadJougenSplitLeftOut(nb::db::Connection& db, int serviceMonth,
                                                     const std::vector<int>& riyousyaIds, bool mobilityOffice = false);

// The recipients of the month whom that decision leaves out for a month row the record form's
// close refuses (the billing prints that read the month rows leave them out as the runs do),
// at an office of support kind 2 (`mobilityOffice`) or at any other.
std::set<int> ReadMonthRowLeftOut(nb::db::Connection& db, int serviceMonth, bool mobilityOffice = false);

// Sets OUTPUT_FLAG = 1 on the given month-total rows in `tr`; does not commit.
void MarkSeikyuTotals(nb::db::Connection& db, nb::db::Transaction& tr, const std::vector<int>& ids);
// Marks the rows `ids` of the file built from `in` only where each is still the version the
// run read (a month total is rewritten with every change of its lines); does not commit.
// The recipients whose rows changed since the read (or are held by another PC's save); when
// any is named the caller rolls back, so nothing is marked.
QStringList MarkSeikyuTotalsRead(nb::db::Connection& db, nb::db::Transaction& tr, const TSeikyuRunInput& in,
                                 const std::vector<int>& ids);

struct TSeikyuWriteOutcome {
    enum TKind {
        Stopped,          // nothing to write (message says why); nothing marked
        Cancelled,        // no file chosen; nothing written or marked
        WriteFailed,      // the file could not be written; no file under its name, nothing marked
        Written,          // written and marked
        WrittenNotMarked  // written, but the marking failed and was rolled back
    };
    TKind Kind = Stopped;
    QString Message;  // what went wrong, for the kinds other than Written and Cancelled
    QString Path;
    TSeikyuRunResult Run;  // recipients left out, counts
    QStringList Changed;   // WrittenNotMarked: recipients changed by another PC since the read
};

// The claim action: reads and builds; when there is something to write, asks
// `chooseFile` for the path (an empty path cancels), writes the file and marks its rows.
TSeikyuWriteOutcome WriteSeikyuFile(nb::db::Connection& db, int serviceMonth, int claimDate, int officeId,
                                    const QStringList& checked, const std::function<QString()>& chooseFile,
                                    TSeikyuForm form = TSeikyuForm::Claim);

// --- the claim data form's lists and the upper-limit result file -----------------------------

// The claim list (kinds 1 and 2) of the month: the month totals of the office (every office
// when 0) whose recipient's home-care or mobility supply period covers the month, by kana.
std::vector<TSeikyuListRow> ReadSeikyuList(nb::db::Connection& db, int month, int officeId);
// The older claim data form's list: the month totals of the office whose recipient's
// home-care or mobility supply period covers the month, by kana.
std::vector<TSeikyuListRow> ReadOldSeikyuList(nb::db::Connection& db, int month, int officeId);
// The upper-limit list (kind 3): the month's results whose recipient's cap the office manages
// (no office: none), by kana.
std::vector<TJougenListRow> ReadJougenList(nb::db::Connection& db, int month, int officeId);
// The upper-limit run's rows: the office, and the month's results the office manages with
// their lines.
TJougenRunInput ReadJougenInput(nb::db::Connection& db, int month, int claimDate, int officeId,
                                const QStringList& checked);

// The upper-limit result action: reads, builds, asks for the path (empty cancels) and writes
// the file safely. Nothing is marked: Written, Cancelled, Stopped or WriteFailed.
TSeikyuWriteOutcome WriteJougenFile(nb::db::Connection& db, int month, int claimDate, int officeId,
                                    const QStringList& checked, const std::function<QString()>& chooseFile);

// --- the service provision record file ---------------------------------------------------

// The service provision record run's rows: the office, the month totals with used units at
// the office in kana order with their recipient and paying municipality, and for each checked
// recipient its visit rows at the office in date, start, worker and time band order. Addition
// rows are not visit rows; from 2018-04 their codes set the first-time, emergency and
// welfare-professional flags of the visit they belong to. Each row carries the qualification
// class of its service code in the month's code revision, or none when the code is unknown.
// `officeId` 0 gives no office, which CreateJissekiFile refuses. Throws nb::db::DbError.
TJissekiRunInput ReadJissekiInput(nb::db::Connection& db, int month, int claimDate, int officeId,
                                  const QStringList& checked);

// The service provision record action: reads, builds, asks for the path (empty cancels) and
// writes the file safely. Nothing is marked: Written, Cancelled, Stopped or WriteFailed.
TSeikyuWriteOutcome WriteJissekiFile(nb::db::Connection& db, int month, int claimDate, int officeId,
                                     const QStringList& checked, const std::function<QString()>& chooseFile);

} // namespace nb::claims
