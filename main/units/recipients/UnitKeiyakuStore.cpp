/*
 * Reads and writes the contract rows of M_KEIYAKU and fetches the lists a contract form offers:
 * recipients, history entries, offices and reasons. Every function runs its own Query on the
 * connection and transaction it is given and never commits, so the caller decides when changes
 * take effect. Full rows come in through ReadRow and go out through BindValues, while BindKey
 * names a single row by its five key numbers. For a bulk end, the reduced rows of
 * LoadAllKeiyakuKeys suit PlanBulkEnd, whose chosen rows ApplyBulkEnd then updates.
 */
#include "UnitKeiyakuStore.h"

#include <map>
#include <tuple>

namespace nb::contracts {

using nb::db::Query;

namespace {

// ReadRow takes these columns by position, so a column added or moved here needs the same change
// there.
const char* kRowColumns =
    "K.RIYOUSYA_ID, K.RIYOUSYA_HISTORY_NO, K.JIGYO_SERVICE_NAIYOU_ID, K.KEIYAKU_SERVICE_ID, K.HISTORY_NO, "
    "K.ENTRY_DATE, K.JIGYOSYA_ID, K.KEIYAKU_SERVICE_SU, K.START_DATE, K.END_DATE, K.USED_SERVICE_SU, "
    "K.HENKOU_RIYUU_ID, K.KISAI_NO, K.YOBI_KUBUN, K.OUTPUT_FLAG, J.JIGYOSYA_NAME, R.KEIYAKU_RIYUU_NAME";

// Outer joins keep a contract in the result even when its office or reason is no longer in the
// master table; with inner joins the row would vanish from the list.
const char* kRowFrom =
    " FROM M_KEIYAKU K"
    " LEFT OUTER JOIN M_JIGYOSYA J ON (K.JIGYOSYA_ID = J.JIGYOSYA_ID)"
    " LEFT OUTER JOIN M_KEIYAKU_RIYUU R ON (K.HENKOU_RIYUU_ID = R.KEIYAKU_RIYUU_ID)";

TKeiyakuRow ReadRow(Query& q)
{
    TKeiyakuRow r;
    r.riyousyaId = q.field(0).asInteger();
    r.riyousyaHistoryNo = q.field(1).asInteger();
    r.kind = q.field(2).asInteger();
    r.sub = q.field(3).asInteger();
    r.historyNo = q.field(4).asInteger();
    r.entryDate = q.field(5).asInteger();
    r.jigyosyaId = q.field(6).asInteger();
    r.amount = q.field(7).asInteger();
    r.start = q.field(8).asInteger();
    r.end = q.field(9).asInteger();
    r.used = q.field(10).asInteger();
    r.reason = q.field(11).asInteger();
    r.kisaiNo = q.field(12).asInteger();
    r.yobi = q.field(13).asInteger();
    r.outputFlag = q.field(14).asInteger();
    r.officeName = q.field(15).asString();
    r.reasonName = q.field(16).asString();
    return r;
}

// A negative historyNo leaves H unbound, for statements that address a whole sub-service and have
// no such parameter. Statements built with kKeyWhere need a number of 0 or more.
void BindKey(Query& q, int id, int history, int kind, int sub, int historyNo)
{
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    q.paramByName(QStringLiteral("RH")).setInteger(history);
    q.paramByName(QStringLiteral("K")).setInteger(kind);
    q.paramByName(QStringLiteral("S")).setInteger(sub);
    if (historyNo >= 0) q.paramByName(QStringLiteral("H")).setInteger(historyNo);
}

// Column names carry no table alias, which suits UPDATE and DELETE; the aliased SELECT in
// LoadKeiyakuRow spells out its own condition. The leading blank lets the text be appended
// directly.
const char* kKeyWhere =
    " WHERE RIYOUSYA_ID = :ID AND RIYOUSYA_HISTORY_NO = :RH AND JIGYO_SERVICE_NAIYOU_ID = :K"
    " AND KEIYAKU_SERVICE_ID = :S AND HISTORY_NO = :H";

// The prefix f keeps the new values apart from the key parameters of BindKey, as an UPDATE binds
// both sets. Each name must be f plus an entry of kColumns.
void BindValues(Query& q, const TKeiyakuRow& r)
{
    q.paramByName(QStringLiteral("fRIYOUSYA_ID")).setInteger(r.riyousyaId);
    q.paramByName(QStringLiteral("fENTRY_DATE")).setInteger(r.entryDate);
    q.paramByName(QStringLiteral("fHISTORY_NO")).setInteger(r.historyNo);
    q.paramByName(QStringLiteral("fRIYOUSYA_HISTORY_NO")).setInteger(r.riyousyaHistoryNo);
    q.paramByName(QStringLiteral("fJIGYO_SERVICE_NAIYOU_ID")).setInteger(r.kind);
    q.paramByName(QStringLiteral("fJIGYOSYA_ID")).setInteger(r.jigyosyaId);
    q.paramByName(QStringLiteral("fKEIYAKU_SERVICE_ID")).setInteger(r.sub);
    q.paramByName(QStringLiteral("fKEIYAKU_SERVICE_SU")).setInteger(r.amount);
    q.paramByName(QStringLiteral("fSTART_DATE")).setInteger(r.start);
    q.paramByName(QStringLiteral("fEND_DATE")).setInteger(r.end);
    q.paramByName(QStringLiteral("fUSED_SERVICE_SU")).setInteger(r.used);
    q.paramByName(QStringLiteral("fHENKOU_RIYUU_ID")).setInteger(r.reason);
    q.paramByName(QStringLiteral("fKISAI_NO")).setInteger(r.kisaiNo);
    q.paramByName(QStringLiteral("fYOBI_KUBUN")).setInteger(r.yobi);
    q.paramByName(QStringLiteral("fOUTPUT_FLAG")).setInteger(r.outputFlag);
}

// INSERT and UPDATE build their text from this list. A new column has to be added here and in
// BindValues together, or a parameter stays without a value or a value without a parameter. The
// office and reason names of a row belong to other tables and are not written.
const char* kColumns[] = {"RIYOUSYA_ID", "ENTRY_DATE", "HISTORY_NO", "RIYOUSYA_HISTORY_NO", "JIGYO_SERVICE_NAIYOU_ID",
                          "JIGYOSYA_ID", "KEIYAKU_SERVICE_ID", "KEIYAKU_SERVICE_SU", "START_DATE", "END_DATE",
                          "USED_SERVICE_SU", "HENKOU_RIYUU_ID", "KISAI_NO", "YOBI_KUBUN", "OUTPUT_FLAG"};

} // namespace

std::vector<TKeiyakuRow> LoadKeiyakuRows(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT %1%2 WHERE K.RIYOUSYA_ID = :ID AND K.RIYOUSYA_HISTORY_NO = :RH")
                 .arg(QLatin1String(kRowColumns), QLatin1String(kRowFrom)));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    q.paramByName(QStringLiteral("RH")).setInteger(history);
    std::vector<TKeiyakuRow> rows;
    for (q.open(); !q.eof(); q.next()) rows.push_back(ReadRow(q));
    q.close();
    // All sub-services are sorted in one go. Picking the rows of one kind and sub out of the
    // result keeps their list order, so no second sort is needed.
    SortKeiyakuRows(rows);
    return rows;
}

// Reads one row by its full key, with the joined names; nullopt when there is none.
std::optional<TKeiyakuRow> LoadKeiyakuRow(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history,
                                          int kind, int sub, int historyNo)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT %1%2 WHERE K.RIYOUSYA_ID = :ID AND K.RIYOUSYA_HISTORY_NO = :RH"
                            " AND K.JIGYO_SERVICE_NAIYOU_ID = :K AND K.KEIYAKU_SERVICE_ID = :S AND K.HISTORY_NO = :H")
                 .arg(QLatin1String(kRowColumns), QLatin1String(kRowFrom)));
    BindKey(q, id, history, kind, sub, historyNo);
    q.open();
    if (q.eof()) return std::nullopt;
    TKeiyakuRow r = ReadRow(q);
    q.close();
    return r;
}

int NextKeiyakuHistoryNo(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history, int kind, int sub)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT MAX(HISTORY_NO) AS LATESTID FROM M_KEIYAKU WHERE RIYOUSYA_ID = :ID"
                            " AND RIYOUSYA_HISTORY_NO = :RH AND JIGYO_SERVICE_NAIYOU_ID = :K AND KEIYAKU_SERVICE_ID = :S"));
    // The query has no H parameter, so -1 tells BindKey to leave it out.
    BindKey(q, id, history, kind, sub, -1);
    q.open();
    std::vector<int> nos;
    // MAX over no rows still returns one record, holding NULL. Leaving nos empty in that case
    // makes the first contract number 1 and not a value read from NULL.
    if (!q.eof() && !q.field(0).isNull()) nos.push_back(q.field(0).asInteger());
    q.close();
    // The overload taking a vector holds the numbering rule; a greatest number of 4 gives 5.
    return nb::contracts::NextKeiyakuHistoryNo(nos);
}

// The caller sets every number beforehand, including historyNo from NextKeiyakuHistoryNo; nothing
// is assigned here.
void InsertKeiyaku(nb::db::Connection& db, nb::db::Transaction* tr, const TKeiyakuRow& row)
{
    QStringList cols, params;
    for (const char* c : kColumns) {
        cols << QLatin1String(c);
        // Gives ":fSTART_DATE" for START_DATE, in the same order as the column list, so names and
        // values line up.
        params << QStringLiteral(":f") + QLatin1String(c);
    }
    Query q(db, tr);
    q.setSql(QStringLiteral("INSERT INTO M_KEIYAKU (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")),
                                                                      params.join(QStringLiteral(", "))));
    BindValues(q, row);
    q.execute();
}

// The row to change is found by the key inside row itself, so this cannot move a contract to
// another kind, sub or history number. The result is 0 when no such row exists. All columns are
// written, so the row should have been loaded completely first.
int UpdateKeiyaku(nb::db::Connection& db, nb::db::Transaction* tr, const TKeiyakuRow& row)
{
    QStringList sets;
    for (const char* c : kColumns) sets << QLatin1String(c) + QStringLiteral("=:f") + QLatin1String(c);
    Query q(db, tr);
    q.setSql(QStringLiteral("UPDATE M_KEIYAKU SET %1%2").arg(sets.join(QStringLiteral(", ")), QLatin1String(kKeyWhere)));
    BindValues(q, row);
    // Binds the same five numbers a second time under the key names; the SET part thus writes the
    // key columns back unchanged.
    BindKey(q, row.riyousyaId, row.riyousyaHistoryNo, row.kind, row.sub, row.historyNo);
    q.execute();
    return int(q.rowsAffected());
}

// Removes just the one history row; an ending row of the same contract has its own number and
// stays. Returns 0 when nothing matched.
int DeleteKeiyaku(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history, int kind, int sub,
                  int historyNo)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("DELETE FROM M_KEIYAKU%1").arg(QLatin1String(kKeyWhere)));
    BindKey(q, id, history, kind, sub, historyNo);
    q.execute();
    return int(q.rowsAffected());
}

QStringList LoadKeiyakuOffices(nb::db::Connection& db, nb::db::Transaction* tr, const TKeiyakuProfile& p, int tab,
                               int law)
{
    // The tab counts from 1, and a number outside the profile makes the vector's at throw.
    const TKeiyakuTabDef& t = p.tab(tab);
    Query q(db, tr);
    if (p.ownOfficesInUse) {
        q.setSql(QStringLiteral(
            "SELECT M_JIGYOSYA.JIGYOSYA_ID AS FID, M_JIGYOSYA.JIGYOSYA_NAME AS FNAME FROM M_JIGYOSYA"
            " WHERE M_JIGYOSYA.SIEN_KUBUN_ID = :C AND M_JIGYOSYA.JIGYO_SERVICE_ID = :S"
            " AND COALESCE(M_JIGYOSYA.TAJIGYOUSYO, 0) = 0 AND COALESCE(M_JIGYOSYA.NOT_USE, 0) = 0"
            " ORDER BY M_JIGYOSYA.JIGYOSYA_ID"));
        q.paramByName(QStringLiteral("C")).setInteger(t.officeClass);
        // A tab with a fixed service ignores the law category. In the October 2006 profile tab 1
        // asks for service 1 whatever law is, while tab 3 has 0 and asks for law.
        q.paramByName(QStringLiteral("S")).setInteger(t.officeService > 0 ? t.officeService : law);
    } else {
        // The conditions on M_JIGYO_SERVICE drop offices without a matching service, in spite of
        // the LEFT JOIN.
        q.setSql(QStringLiteral(
            "SELECT M_JIGYOSYA.JIGYOSYA_ID AS FID, M_JIGYOSYA.JIGYOSYA_NAME AS FNAME"
            " FROM M_JIGYOSYA LEFT JOIN M_JIGYO_SERVICE ON M_JIGYOSYA.JIGYO_SERVICE_ID = M_JIGYO_SERVICE.JIGYO_SERVICE_ID"
            " WHERE M_JIGYO_SERVICE.JIGYO_SERVICE_NAIYOU_ID = :C AND M_JIGYO_SERVICE.HOU_KUBUN = :L"
            " ORDER BY M_JIGYOSYA.JIGYOSYA_ID"));
        q.paramByName(QStringLiteral("C")).setInteger(t.officeClass);
        q.paramByName(QStringLiteral("L")).setInteger(law);
    }
    // Each item is the id, a tab character and the name, the same form as the reason and history
    // lists.
    QStringList items;
    for (q.open(); !q.eof(); q.next())
        items << q.field(0).asString() + QLatin1Char('\t') + q.field(1).asString();
    q.close();
    return items;
}

QStringList LoadKeiyakuReasons(nb::db::Connection& db, nb::db::Transaction* tr, bool ending)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT KEIYAKU_RIYUU_ID, KEIYAKU_RIYUU_NAME FROM M_KEIYAKU_RIYUU"
                            " WHERE KEIYAKU_RIYUU_TYPE = :A OR KEIYAKU_RIYUU_TYPE = :B ORDER BY KEIYAKU_RIYUU_ID"));
    // Starting entries offer reason types 1 and 3, ending entries types 2 and 4.
    q.paramByName(QStringLiteral("A")).setInteger(ending ? 2 : 1);
    q.paramByName(QStringLiteral("B")).setInteger(ending ? 4 : 3);
    QStringList items;
    for (q.open(); !q.eof(); q.next())
        items << q.field(0).asString() + QLatin1Char('\t') + q.field(1).asString();
    q.close();
    return items;
}

std::vector<TKeiyakuRecipient> LoadKeiyakuRecipients(nb::db::Connection& db, nb::db::Transaction* tr,
                                                     const TKeiyakuProfile& p)
{
    Query q(db, tr);
    // The inserted piece is one of two fixed texts, never user input. COALESCE makes a recipient
    // whose NON_DISPLAY is NULL count as shown.
    q.setSql(QStringLiteral("SELECT RIYOUSYA_ID, JYUKYUSYA_NO, RIYOUSYA_NAME, KANA, SEX, HOU_KUBUN FROM M_RIYOUSYA"
                            " WHERE USED_FLAG = 1%1 ORDER BY KANA")
                 .arg(p.hideHiddenRecipients ? QStringLiteral(" AND COALESCE(NON_DISPLAY, 0) = 0") : QString()));
    std::vector<TKeiyakuRecipient> out;
    for (q.open(); !q.eof(); q.next()) {
        TKeiyakuRecipient r;
        r.id = q.field(0).asInteger();
        r.jyukyusyaNo = q.field(1).asString();
        r.name = q.field(2).asString();
        r.kana = q.field(3).asString();
        r.sex = q.field(4).asInteger();
        r.houKubun = q.field(5).asInteger();
        out.push_back(r);
    }
    q.close();
    return out;
}

QStringList LoadKeiyakuHistoryItems(nb::db::Connection& db, nb::db::Transaction* tr, int id)
{
    Query q(db, tr);
    // Descending order puts the latest history entry of the recipient first.
    q.setSql(QStringLiteral("SELECT HISTORY_NO, JYUKYUSYA_NO FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :ID ORDER BY HISTORY_NO DESC"));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    QStringList items;
    for (q.open(); !q.eof(); q.next())
        items << q.field(0).asString() + QLatin1Char('\t') + q.field(1).asString();
    q.close();
    return items;
}

QString LoadSichosonName(nb::db::Connection& db, nb::db::Transaction* tr, int sichosonId)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT SICHOSON_NAME FROM M_SICHOSON WHERE SICHOSON_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(sichosonId);
    q.open();
    // An unknown id gives an empty name and no error.
    const QString name = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return name;
}

// Loads every contract of every recipient in no particular order; PlanBulkEnd finds the newest
// rows itself. Amount, office, entry date and flags are not read and stay 0, so these rows must
// not be passed to UpdateKeiyaku, which would write those zeros over the stored values.
std::vector<TKeiyakuRow> LoadAllKeiyakuKeys(nb::db::Connection& db, nb::db::Transaction* tr)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID,"
                            " HISTORY_NO, START_DATE, END_DATE, HENKOU_RIYUU_ID, KISAI_NO FROM M_KEIYAKU"));
    std::vector<TKeiyakuRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        TKeiyakuRow r;
        // The positions follow the shorter column list above and differ from those of ReadRow.
        r.riyousyaId = q.field(0).asInteger();
        r.riyousyaHistoryNo = q.field(1).asInteger();
        r.kind = q.field(2).asInteger();
        r.sub = q.field(3).asInteger();
        r.historyNo = q.field(4).asInteger();
        r.start = q.field(5).asInteger();
        r.end = q.field(6).asInteger();
        r.reason = q.field(7).asInteger();
        r.kisaiNo = q.field(8).asInteger();
        rows.push_back(r);
    }
    q.close();
    return rows;
}

// Ends each contract in its own row: the end day is set, reason 4 makes it an ending row, and
// output flag 1 lists it as submitted. No separate ending row is added. A later PlanBulkEnd then
// finds an ending reason there and skips it.
int ApplyBulkEnd(nb::db::Connection& db, nb::db::Transaction* tr, const std::vector<TKeiyakuRow>& rows, int endDay,
                 const std::function<void(int)>& progress)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("UPDATE M_KEIYAKU SET END_DATE = :E, HENKOU_RIYUU_ID = 4, OUTPUT_FLAG = 1%1")
                 .arg(QLatin1String(kKeyWhere)));
    // Bound once ahead of the loop, since the end day is the same for all rows and only the key
    // changes between executions.
    q.paramByName(QStringLiteral("E")).setInteger(endDay);
    int written = 0, done = 0;
    for (const auto& r : rows) {
        BindKey(q, r.riyousyaId, r.riyousyaHistoryNo, r.kind, r.sub, r.historyNo);
        q.execute();
        // Counts rows really changed, so the result falls below the size of the list when one has
        // been deleted in the meantime. Progress counts rows handled, 1 up to that size, whether
        // or not they matched.
        written += int(q.rowsAffected());
        if (progress) progress(++done);
    }
    return written;
}

} // namespace nb::contracts
