/*
 * Saves one band-coded entry, either as new visits on the picked days or in place of a stored
 * visit, and returns a status, a message and the new money-line ids. The entry is checked and
 * turned into service codes first; an edit then reads and deletes its old lines, the burdens are
 * split over the days, and each day's lines are written before the non-benefit lines that hang on
 * their money line. The transaction is ended here only when this call opened it; a caller already
 * inside one has to commit, or roll back when the status is not Saved.
 */
#include "UnitBandVisitStore.h"

#include "UnitServiceGaiLines.h"
#include "platform/db/Database.h"

namespace nb::records {

using nb::db::Query;

namespace {

// Fills the parameters of kSlot, so it fits any statement that ends its conditions with that text.
// Month and day join as one number: 200604 and day 5 give 20060405. The times are matched for
// equality as text, so StoredTimeText has to give the form in which the lines were stored.
void bindSlot(Query& q, const TBandVisitContext& ctx, const TBandVisitKey& k)
{
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(ctx.RiyousyaId);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(ctx.JigyosyaId);
    q.paramByName(QStringLiteral("KIND")).setInteger(ctx.Kind);
    q.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(ctx.YMonth * 100 + k.Day);
    q.paramByName(QStringLiteral("START_JIKAN")).setString(StoredTimeText(k.StartMinutes));
    q.paramByName(QStringLiteral("END_JIKAN")).setString(StoredTimeText(k.EndMinutes));
    q.paramByName(QStringLiteral("HELPER_NUMBER")).setInteger(k.HelperNumber);
    q.paramByName(QStringLiteral("NAIYO")).setInteger(k.Content);
}

// Picks out the lines of one visit. The code condition leaves out lines whose code is 0 or null,
// so an edit neither reads nor deletes them.
const QString kSlot = QStringLiteral(
    "WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND JIGYOSYA_ID = :JIGYOSYA_ID AND JIGYO_SERVICE_ID = :KIND "
    "  AND SERVICE_DATE = :SERVICE_DATE AND START_JIKAN = :START_JIKAN AND END_JIKAN = :END_JIKAN "
    "  AND HELPER_NUMBER = :HELPER_NUMBER AND SERVICE_NAIYO_ID = :NAIYO AND SERVICE_CODE > 0");

} // namespace

TBandSaveResult SaveBandVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TBandVisitContext& ctx,
                              const TBandVisitInput& in, const std::optional<TBandVisitKey>& edit,
                              TBandCodeSource* source)
{
    TBandSaveResult r;
    r.Payers = ctx.Payers;
    // Returns before the transaction is touched. Status is not set here, so the caller gets the
    // struct's default, Failed, together with the message.
    if (!ctx.Rules || !ctx.Rules->covers(ctx.YMonth)) {
        r.Message = ctx.Rules ? BandRulesPeriodMessage(*ctx.Rules) : BandCodeMissingMessage();
        return r;
    }
    // Only days of the month, each once, whoever passes the picked days.
    const std::vector<int> picked = edit ? std::vector<int>{edit->Day} : PickedDaysOnce(ctx.PickedDays);
    if (auto problem = CheckPickedDays(ctx.YMonth, picked, 0, 0)) {
        r.Status = TSaveVisitStatus::Refused;
        r.Message = problem->Message;
        return r;
    }
    // Has to be read before start(), because afterwards the transaction is active whoever opened
    // it. Each exit below tests it, so a caller's own unit of work is never committed or rolled
    // back here.
    const bool owned = !tr.active();
    tr.start();
    try {
        TDbBandCodeSource dbSource(db, tr);
        TBandCodeSource& src = source ? *source : static_cast<TBandCodeSource&>(dbSource);
        // The coding is done once for all days and ahead of the first delete, so an entry without
        // a code leaves the stored visit as it was.
        const TBandCoding coding = CodeBandVisit({ctx.YMonth, ctx.TiikiKubunId, ctx.JigyoServiceId}, in.Cells,
                                                 in.Content, in.SecondWorker, in.Kasan, src);
        if (!coding.found()) {
            if (owned)
                tr.rollback();
            r.Status = TSaveVisitStatus::Refused;
            r.Message = BandCodeMissingMessage();
            return r;
        }
        std::vector<int> days = picked;
        std::vector<int> keptGai;   // the edited visit's old money line: its non-benefit lines move
        int oldHonnin = 0, oldHuyou = 0;
        if (edit) {
            days = {edit->Day};
            // The edited visit's lines in id order; its money line holds the burdens and the
            // non-benefit lines.
            Query q(db, &tr);
            q.setSql(QStringLiteral("SELECT SERVICE_MEISAI_ID, SERVICE_CODE, HONNIN_HUTAN, HUYOU_HUTAN "
                                    "FROM R_SERVICE_MEISAI ") + kSlot +
                     // Sorted, not read in the order of the key's index (that walk visits every line).
                     QStringLiteral(" ORDER BY SERVICE_MEISAI_ID + 0"));
            bindSlot(q, ctx, *edit);
            q.open();
            std::vector<int> ids;
            while (!q.eof()) {
                ids.push_back(q.fieldByName(QStringLiteral("SERVICE_MEISAI_ID")).asInteger());
                oldHonnin += q.fieldByName(QStringLiteral("HONNIN_HUTAN")).asInteger();
                oldHuyou += q.fieldByName(QStringLiteral("HUYOU_HUTAN")).asInteger();
                q.next();
            }
            q.close();
            // Another PC deleted the visit or wrote it anew since the form read it: nothing is
            // written.
            if (!VisitStoredAsRead(ids, edit->LineIds)) {
                if (owned)
                    tr.rollback();
                r.Status = TSaveVisitStatus::Changed;
                r.Message = VisitChangedElsewhereMessage();
                return r;
            }
            keptGai = ids;
            for (const char* table : {"R_SERVICE_MEISAI", "R_KEIKAKU_MEISAI"}) {
                Query d(db, &tr);
                // A table name cannot be a bound parameter, so it is joined in from the fixed list
                // above. The same slot clears the plan's lines, whose ids are not compared with
                // the form's.
                d.setSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table) + QLatin1Char(' ') + kSlot);
                bindSlot(d, ctx, *edit);
                d.execute();
            }
        }
        TBandPayers payers = ctx.Payers;
        // The month's sums still contain the visit being replaced, so its old burdens come off
        // before the new split. With 5000 so far and an old burden of 800, the split starts from
        // 4200; otherwise the visit would count twice against the cap. For new visits both old
        // values are 0.
        payers.HonninSoFar -= oldHonnin;
        payers.HuyouSoFar -= oldHuyou;
        const std::vector<TBandMoney> money =
            SplitBandVisit(*ctx.Rules, coding, days, in.StartMinutes, in.Honnin, in.Huyou, payers);
        for (const TBandMoney& m : money) {
            TBandVisitValues v;
            v.JigyosyaId = ctx.JigyosyaId;
            v.Kind = ctx.Kind;
            v.RiyousyaId = ctx.RiyousyaId;
            v.ServiceDate = ctx.YMonth * 100 + m.Day;
            v.Content = in.Content;
            v.StartMinutes = in.StartMinutes;
            v.EndMinutes = in.EndMinutes;
            v.SecondWorker = in.SecondWorker;
            v.HelperId = in.HelperId;
            v.HonninTanka = ctx.HonninTanka;
            v.HuyouTanka = ctx.HuyouTanka;
            v.Manual = in.Manual;
            int moneyRow = -1;
            int nextId = 0;
            std::vector<TMeisaiRow> rows = BuildBandLines(*ctx.Rules, v, coding, m, nextId, &moneyRow);
            TakeMeisaiIds(db, tr, rows);
            WriteMeisaiRows(db, tr, rows);
            // Read only after TakeMeisaiIds has run on the rows; the non-benefit lines below refer
            // to the money line by this id.
            const int moneyId = rows[static_cast<std::size_t>(moneyRow)].ServiceMeisaiId;
            r.MoneyRowIds.push_back(moneyId);
            if (m.HonninReached)
                r.Informations.push_back(HonninHutanReachedMessage());
            if (m.HuyouReached)
                r.Informations.push_back(HuyouHutanReachedMessage());
            if (edit) {
                // The visit's non-benefit items follow the new money line; its old car fare
                // gives way to the typed one.
                for (int old : keptGai) {
                    // The old car fare has to go before the update: once the lines carry the new
                    // id, this delete would no longer find them and the old fare would stay beside
                    // the new one. The loop runs over each old line of the visit, so items hanging
                    // on a line other than the money line move too.
                    Query del(db, &tr);
                    del.setSql(QStringLiteral("DELETE FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_MEISAI_ID = :OLD_ID "
                                              "AND CAR_FARE > 0"));
                    del.paramByName(QStringLiteral("OLD_ID")).setInteger(old);
                    del.execute();
                    Query up(db, &tr);
                    up.setSql(QStringLiteral("UPDATE R_SERVICE_GAI_MEISAI SET SERVICE_MEISAI_ID = :NEW_ID "
                                             "WHERE SERVICE_MEISAI_ID = :OLD_ID"));
                    up.paramByName(QStringLiteral("NEW_ID")).setInteger(moneyId);
                    up.paramByName(QStringLiteral("OLD_ID")).setInteger(old);
                    up.execute();
                }
            }
            // The car fare and the grid's item rows go with each day's money line (no times:
            // these rules store none on the non-benefit lines).
            const TGaiLineTarget gai{moneyId, ctx.JigyosyaId, ctx.Kind, in.Content, v.ServiceDate, ctx.RiyousyaId, {}, {}};
            WriteCarFare(db, tr, gai, in.CarFare);
            WriteGaiRows(db, tr, gai, in.GaiRows);
        }
        if (owned)
            tr.commit();
        r.Status = TSaveVisitStatus::Saved;
        r.Payers = payers;
        return r;
    } catch (const nb::db::DbError& e) {
        // A rollback that fails as well is swallowed, so the message still reports the first
        // error. The ids and notices gathered so far are dropped, and Payers still holds the sums
        // passed in, because it is replaced only on success.
        if (owned)
            try { tr.rollback(); } catch (...) {}
        r.Status = TSaveVisitStatus::Failed;
        r.Message = VisitSaveFailedMessage(e);
        r.MoneyRowIds.clear();
        r.Informations.clear();
        return r;
    }
}

} // namespace nb::records
