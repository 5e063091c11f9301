#pragma once
// The claim run: one office's statements of a service month, checked in the list, folded
// into their claims and framed as the claim transmission file, as bytes. Pure: the reader
// (UnitSeikyuReader) supplies the rows, and writing the file and marking the month totals
// are done by its caller once the bytes are complete.
//
// Every recipient is built apart; one that cannot be written is left out with its reason
// and the others go on. Nothing is written when nothing was built (no framed file with an
// empty claim), and a run that cannot be made at all (no office, an office without a number
// or a unit price for the month, a layout this version does not build) stops with a message
// before any file is chosen.

#include "claims/UnitMeisaiRecords.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace nb::claims {

struct TSeikyuRunInput {
    int ServiceMonth = 0;  // YYYYMM
    int ClaimDate = 0;     // YYYYMMDD; the control record holds its month
    std::optional<TSeikyuOffice> Office;
    // One entry per recipient with month totals at the office, in the month query's order
    // (paying municipality, then kana).
    std::vector<TStatementInput> Recipients;
    // The recipient numbers checked in the list.
    QStringList Checked;
};

struct TSeikyuLeftOut {
    QString RecipientNo;
    QString Name;
    QString Reason;
    // The reason is the whole message (the recipient was left out on purpose, not for a
    // fault in its data).
    bool Whole = false;
    // "<name>さんのデータに異常があります。確認してください。" LF CR reason; the reason alone
    // when it is the whole message.
    QString Message() const;
};

struct TSeikyuRunResult {
    // Set when the run stops without a file; the file is then empty.
    QString StopMessage;
    std::string FileBytes;  // the whole file, CP932, CR LF after every line
    std::vector<int> TotalIds;  // R_SERVICE_TOTAL rows of the statements in the file
    std::vector<TSeikyuLeftOut> LeftOut;
    // What the clerk is told about statements written in the file (a part that could not
    // be written), in the order of the statements.
    QStringList Notes;
    int StatementCount = 0;  // recipients in the file
    int DataCount = 0;       // data records (framed files)
    bool ok() const { return StopMessage.isEmpty(); }
};

TSeikyuRunResult CreateSeikyuFile(const TSeikyuRunInput& in);

// The older claim data form's run (the form opened for service months before 2007-09, whose
// buttons reach any later month): S002 before 2006-10, the 2006-10 layout to 2007-03, then
// its own 2007-04 statement set, unframed to 2007-09 and framed with its own claim records
// from 2007-10. Recipients are checked by their certificate number. The form has no claim
// date: a ClaimDate of 0 takes the first day of the month after the service month (the S002
// records carry it); the control record carries the service month.
enum class TOldSeikyuLayout { S002, J121_H1810, Old1904, Old1910 };
TOldSeikyuLayout SelectOldSeikyuLayout(int serviceMonth);
int OldClaimDate(int serviceMonth);
TSeikyuRunResult CreateSeikyuFile_Old(const TSeikyuRunInput& in);

// "データ作成する受給者の作成欄に一つ以上チェックしてください。" and the no-data message.
QString NoCheckedMessage();
QString NoDataMessage(int serviceMonth);
// Why a recipient whose month totals name two register rows of other municipalities or other
// certificate numbers while under upper-limit management is left out of the claim, service
// provision record and upper-limit result files (its one management result cannot follow two
// statements): to be claimed by hand. `moved`: the municipality changed (whether or not the
// number did too); else only the number.
QString SplitUnderJougenMessage(const QString& name, bool moved);

// Why the claim, record and result runs leave a recipient out under upper-limit management:
// a change of register row (Moved: of municipality, else of number), or, where Reason is not
// empty, a month row whose amount after management the record form's close refuses, with the
// close's sentence.
struct TJougenLeftOut {
    bool Moved = false;
    QString Reason;
};
// The message naming the recipient: SplitUnderJougenMessage for a change of row, else the
// recipient's data called wrong, with the reason.
QString JougenLeftOutMessage(const QString& name, const TJougenLeftOut& why);

} // namespace nb::claims
