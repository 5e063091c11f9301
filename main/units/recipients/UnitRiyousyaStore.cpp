/*
 * Reads and writes the recipient register, where one recipient has several history rows and
 * USED_FLAG marks the one in use. Loading gives column maps that BuildRow merges with the form's
 * fields; saving writes the result and then moves the flag where a row was added. Deleting also
 * clears the dependent tables and hands the flag on. For the ledger, the chosen ids are first
 * stored in P_RIYOUSYA and the report rows are then read by joining to it. No function here starts
 * or commits a transaction, so several statements form one unit only through the transaction
 * passed in.
 */
#include "UnitRiyousyaStore.h"

#include "main/units/masters/MasterCommon.h"

namespace nb::recipients {

using nb::db::Query;

namespace {

// Runs a statement that has :ID and perhaps :H. H is bound only for a history above 0, so the SQL
// text must contain :H in exactly that case.
void Exec(nb::db::Connection& db, nb::db::Transaction* tr, const QString& sql, int id, int history = 0)
{
    Query q(db, tr);
    q.setSql(sql);
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    if (history > 0)
        q.paramByName(QStringLiteral("H")).setInteger(history);
    q.execute();
}

} // namespace

// A history below 1 asks for the row in use, otherwise for that exact history. No matching row
// gives nullopt.
std::optional<TRiyousyaRow> LoadRiyousya(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history)
{
    Query q(db, tr);
    q.setSql(history < 1
                 ? QStringLiteral("SELECT * FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :ID AND USED_FLAG = 1")
                 : QStringLiteral("SELECT * FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :ID AND HISTORY_NO = :H"));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    if (history >= 1)
        q.paramByName(QStringLiteral("H")).setInteger(history);
    q.open();
    if (q.eof())
        return std::nullopt;
    TRiyousyaRow row;
    // Values are keyed by the names the query reports, so every column of the table reaches
    // BuildRow, including those without a form field that must be written back as stored.
    for (int i = 0; i < q.fieldCount(); ++i)
        row.values[q.field(i).name()] = q.field(i).value();
    q.close();
    return row;
}

std::vector<int> LoadHistoryNos(nb::db::Connection& db, nb::db::Transaction* tr, int id)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT HISTORY_NO FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :ID ORDER BY HISTORY_NO DESC"));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    std::vector<int> out;
    for (q.open(); !q.eof(); q.next())
        out.push_back(q.field(0).asInteger());
    return out;
}

namespace {

// The list lines of a query selecting the columns of kListColumns.
const QString kListColumns = QStringLiteral("RIYOUSYA_ID, JYUKYUSYA_NO, RIYOUSYA_NAME, KANA, SEX, HOU_KUBUN, NON_DISPLAY, BIRTH_DAY");

// Fields are read by position, so their order here must follow kListColumns; a column inserted in
// the middle there shifts everything after it.
std::vector<TRiyousyaListRow> ReadListRows(Query& q)
{
    std::vector<TRiyousyaListRow> out;
    for (q.open(); !q.eof(); q.next()) {
        TRiyousyaListRow r;
        r.id = q.field(0).asInteger();
        r.number = q.field(1).asString();
        r.name = q.field(2).asString();
        r.kana = q.field(3).asString();
        r.sex = q.field(4).asInteger();
        r.category = q.field(5).asInteger();
        r.nonDisplay = q.field(6).asInteger();
        r.birthDay = q.field(7).asInteger();
        out.push_back(r);
    }
    return out;
}

} // namespace

std::vector<TRiyousyaListRow> LoadRiyousyaList(nb::db::Connection& db, nb::db::Transaction* tr, bool withHidden)
{
    Query q(db, tr);
    // A NULL NON_DISPLAY counts as 0, so a row that never had the flag set stays in the list.
    q.setSql(QStringLiteral("SELECT %1 FROM M_RIYOUSYA WHERE USED_FLAG = 1%2 ORDER BY KANA")
                 .arg(kListColumns, withHidden ? QString() : QStringLiteral(" AND COALESCE(NON_DISPLAY, 0) = 0")));
    return ReadListRows(q);
}

std::vector<TRiyousyaListRow> LoadLedgerList(nb::db::Connection& db, nb::db::Transaction* tr)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT %1 FROM M_RIYOUSYA WHERE USED_FLAG = 1 ORDER BY HOU_KUBUN, KANA").arg(kListColumns));
    return ReadListRows(q);
}

// Replaces the whole selection with the given ids and returns the count read back from the table.
// An empty list leaves the table empty and gives 0.
int StoreLedgerIds(nb::db::Connection& db, nb::db::Transaction* tr, const std::vector<int>& ids)
{
    Query del(db, tr);
    del.setSql(QStringLiteral("DELETE FROM P_RIYOUSYA"));
    del.execute();
    Query ins(db, tr);
    ins.setSql(QStringLiteral("INSERT INTO P_RIYOUSYA (RIYOUSYA_ID) VALUES (:RIYOUSYA_ID)"));
    for (int id : ids) {
        ins.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(id);
        ins.execute();
    }
    Query n(db, tr);
    n.setSql(QStringLiteral("SELECT COUNT(RIYOUSYA_ID) FROM P_RIYOUSYA"));
    n.open();
    return n.eof() ? 0 : n.field(0).asInteger();
}

// Needs StoreLedgerIds to have run first, as P_RIYOUSYA decides who is printed.
std::vector<TRiyousyaRow> LoadLedgerRows(nb::db::Connection& db, nb::db::Transaction* tr)
{
    Query q(db, tr);
    // The inner join drops an id that has no history in use, so fewer rows than stored ids can
    // come back. The left join keeps a recipient whose municipality is not found, with a NULL
    // name.
    q.setSql(QStringLiteral("SELECT M_RIYOUSYA.*, M_SICHOSON.SICHOSON_NAME FROM P_RIYOUSYA "
                            "JOIN M_RIYOUSYA ON P_RIYOUSYA.RIYOUSYA_ID = M_RIYOUSYA.RIYOUSYA_ID AND M_RIYOUSYA.USED_FLAG = 1 "
                            "LEFT JOIN M_SICHOSON ON M_RIYOUSYA.SIKYU_SICHOSON_ID = M_SICHOSON.SICHOSON_ID "
                            "ORDER BY M_RIYOUSYA.KANA"));
    std::vector<TRiyousyaRow> out;
    for (q.open(); !q.eof(); q.next()) {
        TRiyousyaRow row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.values[q.field(i).name()] = q.field(i).value();
        out.push_back(std::move(row));
    }
    return out;
}

// Each item is the id, a tab and the text. The two office lists begin with an item of id 0 for no
// office, which is present even when the query finds nothing; the other two lists hold table rows
// only.
QStringList LoadMasterItems(nb::db::Connection& db, nb::db::Transaction* tr, TMasterList list)
{
    QStringList items;
    QString sql;
    switch (list) {
    case TMasterList::Sichoson:
        sql = QStringLiteral("SELECT SICHOSON_ID, SICHOSON_NAME FROM M_SICHOSON ORDER BY SICHOSON_ID");
        break;
    case TMasterList::Kaisou:
        sql = QStringLiteral("SELECT KAISOU_ID, KAISOU_CODE FROM M_KAISOU ORDER BY KAISOU_ID");
        break;
    case TMasterList::KeikakuJigyousyo:
        items << QStringLiteral("0\t指定相談支援事業所なし");
        sql = QStringLiteral("SELECT JIGYOSYA_ID, JIGYOSYA_NAME FROM M_JIGYOSYA WHERE SOUDAN_SIEN_JIGYOUSYO = 1 "
                             "ORDER BY JIGYOSYA_NO1");
        break;
    case TMasterList::JougenJigyousyo:
        items << QStringLiteral("0\t上限管理事業所なし");
        sql = QStringLiteral("SELECT JIGYOSYA_ID, JIGYOSYA_NAME FROM M_JIGYOSYA WHERE FUTAN_JOUGEN_JIGYOUSYO = 1 "
                             "ORDER BY JIGYOSYA_NO1");
        break;
    }
    Query q(db, tr);
    q.setSql(sql);
    for (q.open(); !q.eof(); q.next())
        items << QString::number(q.field(0).asInteger()) + QLatin1Char('\t') + q.field(1).asString();
    return items;
}

QStringList LoadHistoryItems(nb::db::Connection& db, nb::db::Transaction* tr, int id)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT HISTORY_NO, JYUKYUSYA_NO FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :ID "
                            "ORDER BY HISTORY_NO DESC"));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    QStringList items;
    for (q.open(); !q.eof(); q.next())
        items << QString::number(q.field(0).asInteger()) + QLatin1Char('\t') + q.field(1).asString();
    return items;
}

int NewRiyousyaId(nb::db::Connection& db, nb::db::Transaction* tr)
{
    // DeleteRecipient does not clear these tables by recipient id, so rows in them can outlive the
    // recipient. They are passed along so that the choice of a new id takes them into account.
    static const std::vector<nb::masters::UsageRef> kept = {
        {QStringLiteral("R_JOUGEN_KANRI_MONTH"), QStringLiteral("RIYOUSYA_ID"), QString()},
        {QStringLiteral("R_JOUGEN_KANRI_MEISAI"), QStringLiteral("RIYOUSYA_ID"), QString()},
        {QStringLiteral("R_HELPER_JISSEKI"), QStringLiteral("RIYOUSYA_ID"), QString()},
        {QStringLiteral("R_SERVICE_GAI_MEISAI"), QStringLiteral("RIYOUSYA_ID"), QString()},
    };
    return nb::masters::NextFreeId(db, tr, QStringLiteral("M_RIYOUSYA"), QStringLiteral("RIYOUSYA_ID"), kept);
}

// Writes exactly the columns in the map and returns the number of rows affected; an update giving
// 0 found no such history. An update needs RIYOUSYA_ID and HISTORY_NO in the map, because its
// WHERE clause uses their parameters.
int WriteRiyousyaRow(nb::db::Connection& db, nb::db::Transaction* tr, const TRiyousyaRow& row, bool insert)
{
    QStringList cols, params, sets;
    for (const auto& [name, v] : row.values) {
        cols << name;
        params << QStringLiteral(":f") + name;
        // The keys stay out of the SET list, so an update cannot move a row to another recipient
        // or history. KANA, for example, gives "KANA=:fKANA".
        if (name != QLatin1String("RIYOUSYA_ID") && name != QLatin1String("HISTORY_NO"))
            sets << name + QStringLiteral("=:f") + name;
    }
    Query q(db, tr);
    if (insert)
        q.setSql(QStringLiteral("INSERT INTO M_RIYOUSYA (%1) VALUES (%2)").arg(cols.join(','), params.join(',')));
    else
        q.setSql(QStringLiteral("UPDATE M_RIYOUSYA SET %1 WHERE RIYOUSYA_ID=:fRIYOUSYA_ID AND HISTORY_NO=:fHISTORY_NO")
                     .arg(sets.join(',')));
    for (const auto& [name, v] : row.values)
        q.paramByName(QStringLiteral("f") + name).setValue(v);
    q.execute();
    return int(q.rowsAffected());
}

// Makes one history the used one by flagging it and then clearing all others of the recipient. The
// history must be 1 or more, since Exec would otherwise leave :H unbound.
void SetUsedHistory(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history)
{
    Exec(db, tr, QStringLiteral("UPDATE M_RIYOUSYA SET USED_FLAG = 1 WHERE RIYOUSYA_ID = :ID AND HISTORY_NO = :H"), id,
         history);
    Query q(db, tr);
    q.setSql(QStringLiteral("UPDATE M_RIYOUSYA SET USED_FLAG = 0 WHERE RIYOUSYA_ID = :ID AND HISTORY_NO <> :H"));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    q.paramByName(QStringLiteral("H")).setInteger(history);
    q.execute();
}

// An id below 1 means a new recipient, who gets a new id and history 1; otherwise the given
// history is updated in place and its used state is not moved. Returns the id under which the row
// is stored.
int SaveRecipient(nb::db::Connection& db, nb::db::Transaction* tr, const TRiyousyaProfile& p,
                  const TFieldTexts& fields, const TRiyousyaRow& stored, const TFieldTexts& shown, int id,
                  int history, int today)
{
    if (id < 1) {
        const int newId = NewRiyousyaId(db, tr);
        // A new recipient has nothing loaded, so the stored row and shown texts are passed empty
        // and no old value can be carried in.
        WriteRiyousyaRow(db, tr, BuildRow(p, fields, {}, {}, newId, 1, today), true);
        SetUsedHistory(db, tr, newId, 1);
        return newId;
    }
    if (WriteRiyousyaRow(db, tr, BuildRow(p, fields, stored, shown, id, history, today), false) == 0)
        throw nb::db::DbError(QStringLiteral("登録する受給者が見つかりませんでした（既に削除されています）。"));
    return id;
}

// Inserts the fields as a further history and makes it the used one, leaving the older rows in
// place. With histories 1 and 2 the new row is 3. The stored row is still passed, so untouched
// fields keep their exact values in the copy.
int AddHistory(nb::db::Connection& db, nb::db::Transaction* tr, const TRiyousyaProfile& p,
               const TFieldTexts& fields, const TRiyousyaRow& stored, const TFieldTexts& shown, int id, int today)
{
    std::vector<int> nos = LoadHistoryNos(db, tr, id);
    const int h = NextHistoryNo(nos);
    WriteRiyousyaRow(db, tr, BuildRow(p, fields, stored, shown, id, h, today), true);
    SetUsedHistory(db, tr, id, h);
    return h;
}

// A history above 0 deletes that history alone; otherwise the recipient goes with all histories.
void DeleteRecipient(nb::db::Connection& db, nb::db::Transaction* tr, int id, int history)
{
    const bool one = history > 0;
    bool wasUsed = false;
    if (one) {
        // The flag has to be read before the deletes, because the row that holds it is gone
        // afterwards.
        const std::optional<TRiyousyaRow> row = LoadRiyousya(db, tr, id, history);
        wasUsed = row && row->value(QStringLiteral("USED_FLAG")).toLongLong() == 1;
    }
    // The dependent tables name the column RIYOUSYA_HISTORY_NO while M_RIYOUSYA has HISTORY_NO,
    // hence two separate conditions.
    const QString h = one ? QStringLiteral(" AND RIYOUSYA_HISTORY_NO = :H") : QString();
    // The non-benefit lines go with the visit lines they belong to.
    Exec(db, tr,
         QStringLiteral("DELETE FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_MEISAI_ID IN "
                        "(SELECT SERVICE_MEISAI_ID FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = :ID%1)")
             .arg(h),
         id, history);
    Exec(db, tr,
         QStringLiteral("DELETE FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :ID%1")
             .arg(one ? QStringLiteral(" AND HISTORY_NO = :H") : QString()),
         id, history);
    for (const char* t : {"M_KEIYAKU", "R_KEIKAKU_MEISAI", "R_SERVICE_MEISAI", "R_SERVICE_OVER", "R_SERVICE_TOTAL"})
        Exec(db, tr, QStringLiteral("DELETE FROM %1 WHERE RIYOUSYA_ID = :ID%2").arg(QLatin1String(t), h), id, history);
    if (wasUsed) {
        std::vector<int> rest = LoadHistoryNos(db, tr, id);
        // The deleted history was the used one, so it is passed as both and the greatest remaining
        // number results: deleting 3 of 1, 2 and 3 makes 2 the used one. With none left the result
        // is -1 and no flag is set.
        const int top = UsedAfterDelete(rest, history, history);
        if (top > 0)
            SetUsedHistory(db, tr, id, top);
    }
}

} // namespace nb::recipients
