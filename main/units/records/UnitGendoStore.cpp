/*
 * Reads a month's stored lines, gathers them into visits and writes back the burdens and transfers
 * that the cap-day rewrite changes. Reading and rewriting share the same grouping, so both see the
 * same visits and the same money line for each. Nothing here commits; the updates belong to the
 * caller's transaction.
 */
#include "UnitGendoStore.h"

#include "UnitMonthTotal.h"
#include "UnitVisitCoding.h"
#include "my_year.h"
#include "platform/db/Database.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace nb::records {

namespace {

using nb::db::Query;

struct TGendoRow {
    int Id = 0;
    int Date = 0;
    // Minutes of the day; VisitOf turns them into the hours x 100 + minutes that the cap point
    // uses.
    int Start = 0, End = 0;
    int Content = 0;
    int HelperNumber = 1;
    bool Piece = false;
    int Yen = 0;
    int Burden = 0;
    int Transfer = 0;
    int Over = 0;
};

struct TGendoGroup {
    std::vector<TGendoRow> Rows;   // by id
    // The first piece line by id, else the first line of the visit. A group is created only when a
    // row is put into it, so front() has a row to return.
    const TGendoRow& money() const
    {
        for (const TGendoRow& r : Rows)
            if (r.Piece)
                return r;
        return Rows.front();
    }
};

std::vector<TGendoGroup> ReadGroups(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key)
{
    Query q(db, &tr);
    q.setSql(QStringLiteral(
        "SELECT SERVICE_MEISAI_ID, SERVICE_DATE, START_JIKAN, END_JIKAN, SERVICE_NAIYO_ID, HELPER_NUMBER, "
        "  SERVICE_CODE, SERVICE_JIKANTAI, KASAN_CODE, SERVICE_YEN, HONNIN_HUTAN, KYUFU_IKOUGAKU, HONNIN_HUTAN_OVER "
        "FROM R_SERVICE_MEISAI "
        "WHERE SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND RIYOUSYA_ID = :RIYOUSYA_ID "
        "  AND JIGYOSYA_ID = :JIGYOSYA_ID AND JIGYO_SERVICE_ID = :KIND "
        // Sorted, not read in the order of the key's index (that walk visits every line).
        "ORDER BY SERVICE_MEISAI_ID + 0"));
    q.paramByName(QStringLiteral("FROM_DATE")).setInteger(key.YMonth * 100 + 1);
    q.paramByName(QStringLiteral("TO_DATE")).setInteger(JissekiLastDate(key.YMonth));
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
    q.paramByName(QStringLiteral("KIND")).setInteger(key.Kind);
    q.open();
    // A visit's lines share the day, start, end, content and ordinal.
    std::map<std::tuple<int, int, int, int, int>, TGendoGroup> groups;
    auto f = [&](const char* name) -> nb::db::Field& { return q.fieldByName(QString::fromLatin1(name)); };
    for (; !q.eof(); q.next()) {
        const int code = f("SERVICE_CODE").asInteger();
        // Left out before the grouping, so such a line neither forms a visit nor adds to the
        // running sum.
        if (code == JougenKanriKasanCode)
            continue;
        const std::optional<int> s = ParseTimeText(f("START_JIKAN").asString());
        const std::optional<int> e = ParseTimeText(f("END_JIKAN").asString());
        if (!s || !e)
            continue;  // a line without times is no visit
        TGendoRow r;
        r.Id = f("SERVICE_MEISAI_ID").asInteger();
        r.Date = f("SERVICE_DATE").asInteger();
        r.Start = *s;
        r.End = *e;
        r.Content = f("SERVICE_NAIYO_ID").asInteger();
        r.HelperNumber = f("HELPER_NUMBER").asInteger() == 2 ? 2 : 1;
        // A stored 0 still makes a piece; only null, -1 or an addition code rules it out.
        r.Piece = f("KASAN_CODE").asInteger() == 0 && !f("SERVICE_JIKANTAI").isNull() &&
                  f("SERVICE_JIKANTAI").asInteger() != -1;
        r.Yen = f("SERVICE_YEN").asInteger();
        r.Burden = f("HONNIN_HUTAN").asInteger();
        r.Transfer = f("KYUFU_IKOUGAKU").asInteger();
        r.Over = f("HONNIN_HUTAN_OVER").asInteger();
        // The rows arrive in id order and are appended, which keeps each group sorted as money()
        // needs.
        groups[{r.Date, r.Start, r.End, r.Content, r.HelperNumber}].Rows.push_back(r);
    }
    std::vector<TGendoGroup> out;
    out.reserve(groups.size());
    for (auto& [k, g] : groups)
        out.push_back(std::move(g));
    return out;  // the map's order: date, start, end, content, ordinal
}

TGendoVisit VisitOf(const TGendoGroup& g)
{
    const TGendoRow& m = g.money();
    TGendoVisit v;
    v.LineId = m.Id;
    v.Day = m.Date % 100;
    // 630 minutes become 10 x 100 + 30 = 1030.
    v.StartTime = (m.Start / 60) * 100 + m.Start % 60;
    // Without a stored yen amount the two stored parts give the whole: burden 300 and transfer 500
    // make 800.
    v.Amount = m.Yen > 0 ? m.Yen : m.Burden + m.Transfer;
    v.Burden = m.Burden;
    v.Transfer = m.Transfer;
    v.Typed = m.Over == 1;
    return v;
}

} // namespace

std::vector<TGendoVisit> ReadGendoVisits(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key)
{
    std::vector<TGendoVisit> out;
    for (const TGendoGroup& g : ReadGroups(db, tr, key))
        out.push_back(VisitOf(g));
    return out;
}

int RewriteStoredGendoBurdens(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                              std::optional<TGendoPoint> oldPoint, std::optional<TGendoPoint> newPoint, int ceiling,
                              const TGendoSplitRule& rule)
{
    const std::vector<TGendoGroup> groups = ReadGroups(db, tr, key);
    std::vector<TGendoVisit> visits;
    visits.reserve(groups.size());
    for (const TGendoGroup& g : groups)
        visits.push_back(VisitOf(g));
    // The rewrite returns one line per visit in input order, so index i means the same visit in
    // lines and in groups. The running sum starts at 0, and typed burdens at or after the new
    // point are set to 0 too, as both last arguments keep their defaults.
    const std::vector<TGendoLine> lines = RewriteGendoBurdens(visits, oldPoint, newPoint, ceiling, rule);
    Query u(db, &tr);
    u.setSql(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN = :HUTAN, KYUFU_IKOUGAKU = :IKOU "
                            "WHERE SERVICE_MEISAI_ID = :ID"));
    int written = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].Changed)
            continue;
        const TGendoRow& m = groups[i].money();
        for (const TGendoRow& r : groups[i].Rows) {
            // A copy is recognised by the values as read, before any update. If the money line
            // holds 300 and 500, an addition line with 300 and 500 follows it. One with 0 and 0 is
            // left alone even when the money line is also 0 and 0, since it would otherwise gain a
            // burden it never carried. Further piece lines are not written.
            const bool copy = !r.Piece && r.Burden == m.Burden && r.Transfer == m.Transfer &&
                              (r.Burden != 0 || r.Transfer != 0);
            if (r.Id != m.Id && !copy)
                continue;
            u.paramByName(QStringLiteral("HUTAN")).setInteger(lines[i].Burden);
            u.paramByName(QStringLiteral("IKOU")).setInteger(lines[i].Transfer);
            u.paramByName(QStringLiteral("ID")).setInteger(r.Id);
            u.execute();
        }
        // Counts the visit once, however many of its lines were updated.
        ++written;
    }
    return written;
}

} // namespace nb::records
