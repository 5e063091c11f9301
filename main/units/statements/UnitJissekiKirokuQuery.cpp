/*
 * Collects everything the record sheets of one month and service need and returns it as one input
 * per month row. Month rows come first, joined to the recipient revision they name; offices and
 * municipalities are then looked up through caches, and the visit lines are read in a single pass
 * and handed out by recipient and office. Two parallel vectors carry this: `out` holds the inputs,
 * `keys` the ids that complete them, and an index means the same month row in both. Optional
 * filters are written into the SQL and bound under the same conditions, so the text and the
 * binding must be changed together.
 */
#include "UnitJissekiKirokuQuery.h"

#include "UnitHistory.h"
#include "UnitMonthRead.h"
#include "my_year.h"

#include <QHash>
#include <utility>

namespace UnitJissekiKiroku {

namespace {

using nb::db::Query;

int Int(Query& q, const char* name) { return q.fieldByName(QString::fromLatin1(name)).asInteger(); }
QString Str(Query& q, const char* name) { return q.fieldByName(QString::fromLatin1(name)).asString().trimmed(); }

// Ids of one month row, stored at the same index as its TKirokuInput. They outlive the first query
// because the office, municipality and visit line lookups need them later.
struct MonthRow {
    int RiyousyaId = 0;
    int JigyosyaId = 0;
    int SichosonId = 0;
};

} // namespace

std::vector<TKirokuInput> LoadKiroku(nb::db::Connection& db, const TKirokuSelection& sel)
{
    std::vector<TKirokuInput> out;
    std::vector<MonthRow> keys;
    {
        Query q(db);
        // The join goes through RIYOUSYA_HISTORY_NO, so names, numbers and ceilings come from the
        // recipient revision stored in the month row, not from the latest one. Being an inner
        // join, it leaves out a month row whose revision does not exist.
        QString sql = QStringLiteral(
            "SELECT T.RIYOUSYA_ID, T.JIGYOSYA_ID, T.KEIYAKU_SIKYU_RYO1, T.KEIYAKU_SIKYU_RYO2, T.KEIYAKU_SIKYU_RYO3, "
            "T.KEIYAKU_SIKYU_RYO4, T.KEIYAKU_SIKYU_RYO5, T.HONNIN_RIYOUSYA_HUTAN_TANKA, T.HUYO_RIYOUSYA_HUTAN_TANKA, "
            "R.HOU_KUBUN, R.GIMUSYA_GENDO_YEN, R.RIYOUSYA_NAME, R.JIDOU_NAME, R.SIKYU_SICHOSON_ID, R.JYUKYUSYA_NO, "
            "R.HONNIN_GENDO_YEN, R.GAISYUTU_JYUKYUSYA_NO, R.GAISYUTU_HONNIN_GENDO_YEN "
            "FROM M_RIYOUSYA R INNER JOIN R_SERVICE_TOTAL T "
            "ON R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO "
            "WHERE T.SERVICE_YMONTH = :SERVICE_YMONTH AND T.JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID");
        // A filter of 0 or less adds no condition. The parameter then does not exist in the
        // statement either, which is why the binding below repeats the same three tests.
        if (sel.SichosonId > 0)
            sql += QStringLiteral(" AND R.SIKYU_SICHOSON_ID = :SIKYU_SICHOSON_ID");
        if (sel.OfficeId > 0)
            sql += QStringLiteral(" AND T.JIGYOSYA_ID = :JIGYOSYA_ID");
        if (sel.RiyousyaId > 0)
            sql += QStringLiteral(" AND R.RIYOUSYA_ID = :RIYOUSYA_ID");
        // The recipient id separates people with the same kana, and the total's own id gives
        // several month rows of one recipient a stable order.
        sql += QStringLiteral(" ORDER BY R.KANA, T.RIYOUSYA_ID, T.R_SERVICE_TOTAL_ID");
        q.setSql(sql);
        q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(sel.Month);
        q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(sel.ServiceId);
        if (sel.SichosonId > 0)
            q.paramByName(QStringLiteral("SIKYU_SICHOSON_ID")).setInteger(sel.SichosonId);
        if (sel.OfficeId > 0)
            q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(sel.OfficeId);
        if (sel.RiyousyaId > 0)
            q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(sel.RiyousyaId);
        for (q.open(); !q.eof(); q.next()) {
            TKirokuInput in;
            in.ServiceYM = sel.Month;
            in.RiyousyaName = Str(q, "RIYOUSYA_NAME");
            in.JidouName = Str(q, "JIDOU_NAME");
            in.JyukyusyaNo = Str(q, "JYUKYUSYA_NO");
            // Columns are numbered from 1 and the array from 0: i = 2 reads KEIYAKU_SIKYU_RYO3.
            // The fifth amount has a field of its own.
            for (int i = 0; i < 4; ++i)
                in.KeiyakuSikyuRyo[i] = q.fieldByName(QStringLiteral("KEIYAKU_SIKYU_RYO%1").arg(i + 1)).asInteger();
            in.KeiyakuSikyuRyo5 = Int(q, "KEIYAKU_SIKYU_RYO5");
            in.HonninGendoYen = Int(q, "HONNIN_GENDO_YEN");
            in.HonninTanka = Int(q, "HONNIN_RIYOUSYA_HUTAN_TANKA");
            in.HuyoTanka = Int(q, "HUYO_RIYOUSYA_HUTAN_TANKA");
            in.GimusyaGendoYen = Int(q, "GIMUSYA_GENDO_YEN");
            in.HouKubun = Str(q, "HOU_KUBUN");
            in.SikyuSichosonId = Int(q, "SIKYU_SICHOSON_ID");
            in.GaisyutuJyukyusyaNo = Str(q, "GAISYUTU_JYUKYUSYA_NO");
            in.GaisyutuGendoYen = Int(q, "GAISYUTU_HONNIN_GENDO_YEN");
            // Exactly one push to each vector per record keeps the indexes of `keys` and `out`
            // aligned; a `continue` between the two would shift every later row.
            keys.push_back({Int(q, "RIYOUSYA_ID"), Int(q, "JIGYOSYA_ID"), Int(q, "SIKYU_SICHOSON_ID")});
            out.push_back(std::move(in));
        }
    }
    // Without month rows there is nothing to attach lines to, so the remaining queries are
    // skipped.
    if (out.empty())
        return out;

    // Offices and municipalities, each read once.
    struct Office {
        QString No1, No2, Name;
    };
    QHash<int, Office> offices;
    struct Sichoson {
        QString Id, Name, Hukusi;
    };
    QHash<int, Sichoson> sichosons;
    {
        Query q(db);
        q.setSql(QStringLiteral("SELECT JIGYOSYA_NO1, JIGYOSYA_NO2, JIGYOSYA_NAME FROM M_JIGYOSYA WHERE JIGYOSYA_ID = :JIGYOSYA_ID"));
        Query c(db);
        c.setSql(QStringLiteral("SELECT SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE FROM M_SICHOSON WHERE SICHOSON_ID = :SICHOSON_ID"));
        // Both statements are prepared once and reused: close, bind the next id, open. The caches
        // keep repeated ids from being queried again.
        for (const MonthRow& k : keys) {
            if (!offices.contains(k.JigyosyaId)) {
                q.close();
                q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(k.JigyosyaId);
                q.open();
                // An id without a master row is cached as an empty entry. The month row then keeps
                // empty texts, and the missing id is not looked up a second time.
                offices.insert(k.JigyosyaId, q.eof() ? Office() : Office{Str(q, "JIGYOSYA_NO1"), Str(q, "JIGYOSYA_NO2"), Str(q, "JIGYOSYA_NAME")});
            }
            if (!sichosons.contains(k.SichosonId)) {
                c.close();
                c.paramByName(QStringLiteral("SICHOSON_ID")).setInteger(k.SichosonId);
                c.open();
                sichosons.insert(k.SichosonId, c.eof() ? Sichoson() : Sichoson{Str(c, "SICHOSON_ID"), Str(c, "SICHOSON_NAME"), Str(c, "HUKUSI_JIMUSYO_CODE")});
            }
        }
    }

    // Every visit line of the month and service (of the office when one is chosen), with the
    // pay class of its code in the month's code revision, handed to the month rows of the same
    // recipient and office.
    QHash<QPair<int, int>, std::vector<int>> rowsOf;
    // One recipient can have several month rows at the same office, so the map holds a list of
    // indexes: rows 0 and 3 with the same pair of ids give {0, 3}, and both receive the visit
    // lines.
    for (int i = 0; i < int(keys.size()); ++i) {
        TKirokuInput& in = out[i];
        const auto& o = offices.value(keys[i].JigyosyaId);
        in.JigyosyaNo1 = o.No1;
        in.JigyosyaNo2 = o.No2;
        in.JigyosyaName = o.Name;
        const auto& s = sichosons.value(keys[i].SichosonId);
        in.SichosonId = s.Id;
        in.SichosonName = s.Name;
        in.HukusiCode = s.Hukusi;
        rowsOf[qMakePair(keys[i].RiyousyaId, keys[i].JigyosyaId)].push_back(i);
    }
    // Care-worker names, read once (the care-worker sheet prints the line's first worker, else
    // its second).
    QHash<int, QString> helpers;
    {
        Query h(db);
        h.setSql(QStringLiteral("SELECT HELPER_ID, HELPER_NAME FROM M_HELPER"));
        for (h.open(); !h.eof(); h.next())
            helpers.insert(Int(h, "HELPER_ID"), Str(h, "HELPER_NAME"));
    }
    Query q(db);
    // Tells whether a supply date is known for the month. It decides both the subquery text here
    // and the binding further down; the two must agree, or a parameter would be missing or left
    // over.
    const bool period = UnitHistory::GetSupplyDate(sel.Month).has_value();
    // The inner arg puts the date condition into the subquery, the outer one puts the finished
    // expression into the select list. FIRST 1 holds the subquery to one value per line. Without a
    // supply date a typed NULL takes its place, so the column SERVICE_SIKAKU exists in both cases
    // and the reading loop needs no second form.
    QString sql = QStringLiteral(
        "SELECT M.RIYOUSYA_ID, M.JIGYOSYA_ID, M.SERVICE_DATE, M.SERVICE_NAIYO_ID, M.START_JIKAN, M.END_JIKAN, "
        "M.HELPER_NUMBER, M.SERVICE_JIKAN_TANI, M.SERVICE_CODE, M.SERVICE_NAME, M.UNTEN, M.KASAN_CODE, "
        "M.HONNIN_HUTAN, M.HUYOU_HUTAN, M.HONNIN_HUTAN_OVER, M.HUYOU_HUTAN_OVER, M.KYUFU_IKOUGAKU, "
        "M.GAISYUTU_TUGAKU, M.HELPER_ID1, M.HELPER_ID2, "
        "%1 AS SERVICE_SIKAKU FROM R_SERVICE_MEISAI M "
        "WHERE M.SERVICE_DATE BETWEEN :DATE_FROM AND :DATE_TO AND M.JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID")
                      .arg(period ? QStringLiteral("(SELECT FIRST 1 C.SERVICE_SIKAKU FROM M_KYOTAKU_SERVICE_CODE C "
                                                   "WHERE C.SERVICE_CODE = M.SERVICE_CODE %1)")
                                        .arg(UnitHistory::GetSupplyDateCondition(sel.Month))
                                  : QStringLiteral("CAST(NULL AS INTEGER)"));
    // The municipality filter is not repeated here. Lines of recipients outside it are read and
    // then dropped by the lookup in `rowsOf`.
    if (sel.OfficeId > 0)
        sql += QStringLiteral(" AND M.JIGYOSYA_ID = :JIGYOSYA_ID");
    if (sel.RiyousyaId > 0)
        sql += QStringLiteral(" AND M.RIYOUSYA_ID = :RIYOUSYA_ID");
    // One recipient's or one office's month through that key's index (see UnitMonthRead.h).
    if (sel.RiyousyaId > 0)
        sql += nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("M"));
    else if (sel.OfficeId > 0)
        sql += nb::monthread::OfficePlan(QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("M"));
    // This order is the order of Lines in every input, since lines are appended as they are read.
    // The row id settles ties of date, start time and helper number.
    sql += QStringLiteral(" ORDER BY M.SERVICE_DATE, M.START_JIKAN, M.HELPER_NUMBER, M.SERVICE_MEISAI_ID");
    q.setSql(sql);
    // Dates are YYYYMMDD numbers: month 202404 gives 20240401 here and 20240430 as the upper
    // bound.
    q.paramByName(QStringLiteral("DATE_FROM")).setInteger(sel.Month * 100 + 1);
    q.paramByName(QStringLiteral("DATE_TO")).setInteger(sel.Month * 100 + DaysInMonthYm(sel.Month));
    // The lines may belong to another service than the month rows; LineServiceId replaces
    // ServiceId here only, never in the first query.
    q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(sel.LineServiceId > 0 ? sel.LineServiceId : sel.ServiceId);
    if (sel.OfficeId > 0)
        q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(sel.OfficeId);
    if (sel.RiyousyaId > 0)
        q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(sel.RiyousyaId);
    if (period)
        UnitHistory::BindSupplyDate(q, sel.Month);
    for (q.open(); !q.eof(); q.next()) {
        // A line without a month row for the same recipient and office has no sheet to go to and
        // is passed over.
        const auto it = rowsOf.constFind(qMakePair(Int(q, "RIYOUSYA_ID"), Int(q, "JIGYOSYA_ID")));
        if (it == rowsOf.constEnd())
            continue;
        TKirokuVisitLine l;
        l.ServiceDate = Int(q, "SERVICE_DATE");
        l.ServiceNaiyoId = Int(q, "SERVICE_NAIYO_ID");
        l.StartJikan = Str(q, "START_JIKAN");
        l.EndJikan = Str(q, "END_JIKAN");
        l.HelperNumber = Int(q, "HELPER_NUMBER");
        l.JikanTani = Int(q, "SERVICE_JIKAN_TANI");
        l.ServiceCode = Int(q, "SERVICE_CODE");
        l.ServiceName = Str(q, "SERVICE_NAME");
        l.Unten = Int(q, "UNTEN");
        l.KasanCode = Int(q, "KASAN_CODE");
        l.HonninHutan = Int(q, "HONNIN_HUTAN");
        l.HuyouHutan = Int(q, "HUYOU_HUTAN");
        l.HonninHutanOver = Int(q, "HONNIN_HUTAN_OVER");
        l.HuyouHutanOver = Int(q, "HUYOU_HUTAN_OVER");
        l.KyufuIkougaku = Int(q, "KYUFU_IKOUGAKU");
        l.Tugaku = Int(q, "GAISYUTU_TUGAKU");
        // The first worker id that is set and known in M_HELPER wins. If HELPER_ID1 is filled but
        // has no master row, HELPER_ID2 is tried; if neither matches, the name keeps its default.
        for (const char* col : {"HELPER_ID1", "HELPER_ID2"}) {
            const nb::db::Field& f = q.fieldByName(QString::fromLatin1(col));
            if (!f.isNull() && helpers.contains(f.asInteger())) {
                l.HelperName = helpers.value(f.asInteger());
                break;
            }
        }
        // NULL means that no supply date applies or that the subquery gave no value for the code.
        // ServiceSikaku then keeps its default instead of being set to a number.
        const nb::db::Field& sik = q.fieldByName(QStringLiteral("SERVICE_SIKAKU"));
        if (!sik.isNull())
            l.ServiceSikaku = sik.asInteger();
        for (int row : *it)
            out[row].Lines.push_back(l);
    }
    return out;
}

} // namespace UnitJissekiKiroku
