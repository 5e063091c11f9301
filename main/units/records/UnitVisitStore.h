#pragma once
// The visit store: saving a visit (new on the picked days, or an edit of one stored visit)
// and deleting one, with their checks, the two-hour joins of the day, the visit's lines,
// its non-benefit lines and the cap-reached day, in one transaction.
//
// Everything the save reads comes in an explicit TVisitContext (never a form's state). The
// questions (overlap, codes missing in the master, an earlier cap day) are asked through
// TVisitStoreUi before anything is written; an answer No writes nothing.
//
// Transactions: when `tr` is not active on entry, the store starts it and commits once at
// the end, or rolls everything back on a failure. When it is active (the caller's
// TDM1::Work), the store only writes; the caller commits, and leaving its Work without a
// commit after a failure rolls the whole action back.
//
// Ids of new lines come from the table's generator (GEN_R_SERVICE_MEISAI_ID), a block of them
// per save, moved past any id already in the table; two PCs saving at once never get the same
// ids. A save that fails for another reason is reported like any failure.
// Every value is a bound parameter; times are stored and compared as "%2d:%.2d" texts.

#include "UnitVisitLines.h"

#include <QString>
#include <optional>
#include <vector>

namespace nb::db {
class Connection;
class Transaction;
}

namespace nb::db {
class DbError;
}

namespace nb::records {

struct TMonthTotalEraProfile;

// Questions and information of a save; the dialog shows message boxes, a test answers.
class TVisitStoreUi {
public:
    virtual ~TVisitStoreUi() = default;
    // A Yes/No question whose default is No; true for Yes.
    virtual bool AskYesNo(const QString& question) = 0;
    virtual void Inform(const QString& message) = 0;
};

struct TVisitContext {
    int YMonth = 0;            // service month YYYYMM
    int RiyousyaId = 0;
    // The contract's certificate row: a new visit outside its decision period (home care or
    // mobility, by kind) is saved only when the clerk agrees; 0 asks nothing.
    int RiyousyaHistoryNo = 0;
    int SichosonId = 0;        // paying municipality (mobility codes)
    int Tatemono = 0;          // recipient's building kind (2015-04 rules)
    int JigyosyaId = 0;        // the contract's office
    int Kind = 1;              // the contract's kind: 1 home care, 2 mobility support
    int JigyoServiceId = 1;    // the contract's JIGYO_SERVICE_ID
    int ContractStart = 0;     // YYYYMMDD
    int ContractEnd = 0;       // YYYYMMDD, 0 open
    int HonninTanka = 0;       // supply figure 6
    int HuyouTanka = 0;        // supply figure 7
    int Beginner = 0;          // the office's SYONINSYA flag
    std::vector<int> PickedDays;  // days of a new visit, in the order they were picked
    int HonninCap = 0;         // the kind's monthly cap
    int HonninSoFar = 0;       // the month's co-payment before this save
    int CapDay = 0;            // stored cap-reached day (0 none)
    int CapTime = 0;           // its time, hours x 100 + minutes
    // Room for a second payer (the first-revision rules add one): cap and amount so far.
    int HuyouCap = 0;
    int HuyouSoFar = 0;
    // The rules of the dialog that saves (the opening form's); none: by kind and month.
    const TVisitRuleProfile* Rules = nullptr;
    // The month rules of the opening record form (the forms of 2006-10 .. 2012-03; none from
    // 2012-04): an upper-limit addition line a delete places anew takes the shape the form's
    // own button gives it.
    const TMonthTotalEraProfile* Era = nullptr;
};

// The stored visit an edit or delete addresses.
struct TVisitKey {
    int Day = 0;
    int StartMinutes = 0;
    int EndMinutes = 0;
    int Content = 0;
    int HelperNumber = 1;
    // The ids of the visit's lines as the form read them (none: the form knows only the key).
    std::vector<int> LineIds = {};
};

enum class TSaveVisitStatus {
    Saved,      // written (and committed when the store owned the transaction)
    Refused,    // an input check failed: Message and Focus say which; nothing written
    Cancelled,  // the user answered No; nothing written
    Failed,     // a database failure or an impossible request; nothing written
    Changed,    // the visit edited or deleted is no longer stored as the form read it (another
                // PC deleted or edited it meanwhile): nothing written, Message says so
};

struct TSaveVisitResult {
    TSaveVisitStatus Status = TSaveVisitStatus::Failed;
    QString Message;                 // the message shown (check, failure)
    TEntryFocus Focus = TEntryFocus::None;
    std::vector<int> MoneyRowIds;    // money rows written, one per day
    int HonninSoFar = 0;             // the running co-payment after the save
    // The cap-reached day the save recorded (the cap box ticked on a new visit of one day or
    // on an edited visit): the opening form takes it for its next visits.
    bool CapDayWritten = false;
    int CapDay = 0;
    int CapTime = 0;                 // hours x 100 + minutes
    // Messages for the user about what was saved (the cap reached), shown only after the
    // commit so that no message box waits while the save's rows are uncommitted: by the store
    // when it owned the transaction, else by the caller after its commit.
    std::vector<QString> Informations;
};

// Saves the visit: new on ctx.PickedDays (edit none), or in place of the visit `edit`.
// source: where codes come from (null: M_KYOTAKU_SERVICE_CODE in `tr`).
TSaveVisitResult SaveVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TVisitContext& ctx,
                           const TVisitEntry& entry, const std::optional<TVisitKey>& edit,
                           TVisitStoreUi& ui, TServiceCodeSource* source = nullptr);

// Deletes one visit of the context's office and kind (its lines in both line tables and their
// non-benefit lines), then re-codes the rest of its join. The month's 115010 line is no part
// of the visit: when it stood on the visit, or when its day has no line of its office and kind
// left (its visit edited off its slot and then deleted), it is placed anew as the record form's
// button places it (on the month's latest line, in the shape of ctx.Era), or removed when the
// month has no line left.
TSaveVisitResult DeleteVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TVisitContext& ctx,
                             const TVisitKey& key, TServiceCodeSource* source = nullptr);

// Whether the visit an edit or delete addresses is still stored as the form read it: `stored`
// the ids of its lines stored now (none: no visit of its key is left), `read` those the form
// read (none: the form knows only the key). Another PC's delete leaves no line; its edit
// writes the visit's lines anew, under ids the form never read.
bool VisitStoredAsRead(const std::vector<int>& stored, const std::vector<int>& read);
// What the clerk reads when it is not: nothing was saved, and the list is read again.
QString VisitChangedElsewhereMessage();
// Every stored visit of the month of an office and kind, as the store groups the lines into
// visits: its key with the ids of its lines (what a form that lists the month passes with an
// edit or a delete).
std::vector<TVisitKey> ReadMonthVisitKeys(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth, int riyousyaId,
                                          int jigyosyaId, int kind);

// New line ids and the line writer, shared with the stores of the older rules.
// TakeMeisaiIdBlock: the first of `count` consecutive ids no other connection receives (from
// the generator GEN_R_SERVICE_MEISAI_ID). TakeMeisaiIds: gives built rows such ids, keeping
// their order and spacing (rows built with ids from 0 take a block of their own).
int TakeMeisaiIdBlock(nb::db::Connection& db, nb::db::Transaction& tr, int count);
void TakeMeisaiIds(nb::db::Connection& db, nb::db::Transaction& tr, std::vector<TMeisaiRow>& rows);
void WriteMeisaiRows(nb::db::Connection& db, nb::db::Transaction& tr, const std::vector<TMeisaiRow>& rows);

// The failure message of a save, with the error's own text.
QString VisitSaveFailedMessage(const QString& errorText);
// The same for a database failure: a clash with another PC's save of the same recipient
// (a row it holds, a newer month total, the month's first total written at the same time)
// gives RecipientClashMessage(); a commit cut by a lost connection (whether it saved is not
// known) says so and asks to look, without calling the save failed; any other failure the
// engine-message mapping's sentence.
QString VisitSaveFailedMessage(const nb::db::DbError& e);
bool IsRecipientClash(const nb::db::DbError& e);
QString RecipientClashMessage();

} // namespace nb::records
