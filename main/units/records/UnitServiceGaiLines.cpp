/*
 * Reads a visit's non-benefit lines into dialog rows and writes edited rows back. Reading splits
 * the stored lines: one marked as car fare becomes a plain amount, the others become grid rows.
 * Editing works on a row's two ids, and the save derives insert, update or delete from them, so
 * clearing a row must keep its line id. The statements all run on the connection and transaction
 * the caller passes in.
 */
#include "UnitServiceGaiLines.h"

#include "platform/db/Database.h"

#include <algorithm>

namespace nb::records {

using nb::db::Query;

namespace {

// Text that is not a whole int gives 0, so an empty cell, "2.5" or "1,000" counts as nothing.
// Spaces at the ends are dropped and a minus sign is kept.
int numberOr0(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Binds the keys shared by the insert and update statements, so those must name the parameters set
// here. Start and End have to be set or empty together: timeColumns and timeValues look at Start
// alone, and a Start without an End would leave END_JIKAN in the SQL with no value bound.
void bindTarget(Query& q, const TGaiLineTarget& t)
{
    q.paramByName(QStringLiteral("SERVICE_MEISAI_ID")).setInteger(t.MeisaiId);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(t.JigyosyaId);
    q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(t.Kind);
    q.paramByName(QStringLiteral("SERVICE_NAIYO_ID")).setInteger(t.Content);
    q.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(t.Date);
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(t.RiyousyaId);
    if (t.Start)
        q.paramByName(QStringLiteral("START_JIKAN")).setString(*t.Start);
    if (t.End)
        q.paramByName(QStringLiteral("END_JIKAN")).setString(*t.End);
}

// The time columns of an insert or update, where the dialog writes them.
QString timeColumns(const TGaiLineTarget& t) { return t.Start ? QStringLiteral(", START_JIKAN, END_JIKAN") : QString(); }
// Keeps the same order as timeColumns, since the two fill matching places of one INSERT.
QString timeValues(const TGaiLineTarget& t) { return t.Start ? QStringLiteral(", :START_JIKAN, :END_JIKAN") : QString(); }

// The amount is worked out again from count and price and the row's Yen text is not read: a count
// of 3 at 250 stores 750 whatever the grid shows.
void bindRow(Query& q, const TGaiGridRow& r)
{
    const int su = numberOr0(r.Su);
    const int tanka = numberOr0(r.Tanka);
    q.paramByName(QStringLiteral("SERVICE_GAI_ID")).setInteger(r.GaiId);
    q.paramByName(QStringLiteral("SERVICE_SU")).setInteger(su);
    q.paramByName(QStringLiteral("SERVICE_TANKA")).setInteger(tanka);
    q.paramByName(QStringLiteral("SERVICE_YEN")).setInteger(su * tanka);
    q.paramByName(QStringLiteral("BIKOU")).setString(r.Bikou);
}

} // namespace

int GaiRowAmount(const QString& su, const QString& tanka) { return numberOr0(su) * numberOr0(tanka); }

void SetGaiRowItem(TGaiGridRow& row, const TServiceGaiInfo& item)
{
    // The line id has to survive the reset: WriteGaiRows needs it to update the stored line with
    // the new item, or to delete the line when the item is blank.
    const int lineId = row.LineId;
    row = TGaiGridRow{};
    row.LineId = lineId;
    if (item.Id <= 0)
        return;
    row.GaiId = item.Id;
    row.Name = item.Name;
    row.Tani = item.Tani;
    row.Tanka = QString::number(item.Tanka);
    // The count is empty after the reset, so 0 agrees with what GaiRowAmount gives for the row.
    row.Yen = QStringLiteral("0");
}

void ApplyGaiMaster(std::vector<TGaiGridRow>& rows, const TServiceGaiList& master)
{
    for (TGaiGridRow& r : rows) {
        if (r.GaiId <= 0)
            continue;
        const auto it = std::find_if(master.begin(), master.end(), [&](const TServiceGaiInfo& m) { return m.Id == r.GaiId; });
        if (it == master.end()) {
            const int lineId = r.LineId;
            r = TGaiGridRow{};
            r.LineId = lineId;
        } else {
            // Unit price, count and amount stay as they are, so a price changed in the master does
            // not reprice a line already entered.
            r.Name = it->Name;
            r.Tani = it->Tani;
        }
    }
}

TServiceGaiList ReadGaiMaster(nb::db::Connection& db, nb::db::Transaction& tr)
{
    // One default element, whose id 0 is the blank choice that SetGaiRowItem takes as clearing the
    // row.
    TServiceGaiList out(1);
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT SERVICE_GAI_ID, SERVICE_GAI_NAME, TANI, TANKA FROM M_SERVICE_GAI ORDER BY SERVICE_GAI_ID"));
    q.open();
    for (; !q.eof(); q.next())
        out.push_back({q.field(0).asInteger(), q.field(1).asString().trimmed(), q.field(2).asString().trimmed(),
                       q.field(3).asInteger()});
    q.close();
    return out;
}

TGaiLines ReadGaiLines(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, const std::vector<int>& meisaiIds)
{
    TGaiLines out;
    Query q(db, &tr);
    // The LEFT JOIN keeps a line whose item is gone from the master. An inner join would drop it
    // from the grid, and its line id would be lost for a later delete.
    q.setSql(QStringLiteral(
        "SELECT G.SERVICE_GAI_MEISAI_ID, G.SERVICE_GAI_ID, S.SERVICE_GAI_NAME AS SVS_NAME, G.SERVICE_SU, "
        "  S.TANI AS SVS_TANI, G.SERVICE_TANKA, G.SERVICE_YEN, G.BIKOU, G.CAR_FARE "
        "FROM R_SERVICE_GAI_MEISAI G LEFT JOIN M_SERVICE_GAI S ON S.SERVICE_GAI_ID = G.SERVICE_GAI_ID "
        "WHERE G.SERVICE_MEISAI_ID = :ID AND G.RIYOUSYA_ID = :RIYOUSYA_ID ORDER BY G.SERVICE_GAI_MEISAI_ID"));
    // The one query is bound and opened again for each id, hence the close at the end of each
    // round. An id given twice would bring its rows twice.
    for (int id : meisaiIds) {
        q.paramByName(QStringLiteral("ID")).setInteger(id);
        q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
        q.open();
        for (; !q.eof(); q.next()) {
            auto I = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asInteger(); };
            auto T = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asString().trimmed(); };
            // The mark decides, not the item id. The line stays out of the rows, so WriteGaiRows
            // does not touch it.
            if (I("CAR_FARE") > 0) {
                out.CarFare = I("SERVICE_YEN");
                continue;
            }
            TGaiGridRow r;
            r.LineId = I("SERVICE_GAI_MEISAI_ID");
            r.GaiId = I("SERVICE_GAI_ID");
            r.Name = T("SVS_NAME");
            r.Su = QString::number(I("SERVICE_SU"));
            r.Tani = T("SVS_TANI");
            r.Tanka = QString::number(I("SERVICE_TANKA"));
            r.Yen = QString::number(I("SERVICE_YEN"));
            r.Bikou = T("BIKOU");
            out.Rows.push_back(r);
        }
        q.close();
    }
    // The SQL orders rows within one visit line; this orders them across several. Ids 12 and 40
    // from the first and 25 from the second become 12, 25, 40.
    std::sort(out.Rows.begin(), out.Rows.end(), [](const TGaiGridRow& a, const TGaiGridRow& b) { return a.LineId < b.LineId; });
    return out;
}

// Adds a line without looking for an earlier one: called twice for a visit, it stores two car-fare
// lines, of which ReadGaiLines keeps the last.
void WriteCarFare(nb::db::Connection& db, nb::db::Transaction& tr, const TGaiLineTarget& t, int fare)
{
    if (fare <= 0)
        return;
    Query q(db, &tr);
    q.setSql(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                            "  SERVICE_NAIYO_ID, SERVICE_GAI_ID, SERVICE_DATE%1, RIYOUSYA_ID, SERVICE_SU, SERVICE_TANKA, "
                            "  SERVICE_YEN, BIKOU, CAR_FARE) "
                            "VALUES (:SERVICE_MEISAI_ID, :JIGYOSYA_ID, :JIGYO_SERVICE_ID, :SERVICE_NAIYO_ID, %2, "
                            "  :SERVICE_DATE%3, :RIYOUSYA_ID, 1, :SERVICE_TANKA, :SERVICE_YEN, '', 1)")
                 .arg(timeColumns(t))
                 .arg(CarFareServiceGaiId)
                 .arg(timeValues(t)));
    bindTarget(q, t);
    q.paramByName(QStringLiteral("SERVICE_TANKA")).setInteger(fare);
    q.paramByName(QStringLiteral("SERVICE_YEN")).setInteger(fare);
    q.execute();
}

// The rows are const, so the ids of inserted lines are not handed back. Writing the same new rows
// a second time would insert them again; read them anew first.
void WriteGaiRows(nb::db::Connection& db, nb::db::Transaction& tr, const TGaiLineTarget& t,
                  const std::vector<TGaiGridRow>& rows)
{
    for (const TGaiGridRow& r : rows) {
        Query q(db, &tr);
        if (r.GaiId > 0 && r.LineId <= 0) {
            q.setSql(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                    "  SERVICE_NAIYO_ID, SERVICE_GAI_ID, SERVICE_DATE%1, RIYOUSYA_ID, SERVICE_SU, "
                                    "  SERVICE_TANKA, SERVICE_YEN, BIKOU) "
                                    "VALUES (:SERVICE_MEISAI_ID, :JIGYOSYA_ID, :JIGYO_SERVICE_ID, :SERVICE_NAIYO_ID, "
                                    "  :SERVICE_GAI_ID, :SERVICE_DATE%2, :RIYOUSYA_ID, :SERVICE_SU, :SERVICE_TANKA, "
                                    "  :SERVICE_YEN, :BIKOU)")
                         .arg(timeColumns(t), timeValues(t)));
            bindTarget(q, t);
            bindRow(q, r);
        } else if (r.GaiId > 0) {
            // RIYOUSYA_ID stands in the WHERE and not in the SET, yet bindTarget fills it like the
            // other keys.
            q.setSql(QStringLiteral("UPDATE R_SERVICE_GAI_MEISAI SET SERVICE_MEISAI_ID = :SERVICE_MEISAI_ID, "
                                    "  JIGYOSYA_ID = :JIGYOSYA_ID, JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID, "
                                    "  SERVICE_NAIYO_ID = :SERVICE_NAIYO_ID, SERVICE_GAI_ID = :SERVICE_GAI_ID, "
                                    "  SERVICE_DATE = :SERVICE_DATE%1, SERVICE_SU = :SERVICE_SU, "
                                    "  SERVICE_TANKA = :SERVICE_TANKA, SERVICE_YEN = :SERVICE_YEN, BIKOU = :BIKOU "
                                    "WHERE SERVICE_GAI_MEISAI_ID = :LINE_ID AND RIYOUSYA_ID = :RIYOUSYA_ID")
                         .arg(t.Start ? QStringLiteral(", START_JIKAN = :START_JIKAN, END_JIKAN = :END_JIKAN") : QString()));
            bindTarget(q, t);
            bindRow(q, r);
            q.paramByName(QStringLiteral("LINE_ID")).setInteger(r.LineId);
        } else if (r.LineId > 0) {
            q.setSql(QStringLiteral("DELETE FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_GAI_MEISAI_ID = :LINE_ID "
                                    "AND RIYOUSYA_ID = :RIYOUSYA_ID"));
            // bindTarget would not fit here, as the DELETE names just these two parameters.
            q.paramByName(QStringLiteral("LINE_ID")).setInteger(r.LineId);
            q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(t.RiyousyaId);
        } else {
            // Neither id is set: the row is empty and the query has no SQL to execute.
            continue;
        }
        q.execute();
    }
}

} // namespace nb::records
