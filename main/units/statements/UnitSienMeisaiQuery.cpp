/*
 * Loads the statements of a month in two passes. The first query collects the totals joined with
 * their recipients and is closed; the second pass runs three queries, set up once, again for each
 * total to add its detail lines, municipality and office. The ids that tie the passes together are
 * held in a list parallel to the result.
 */
#include "UnitSienMeisaiQuery.h"

#include "UnitMonthRead.h"
#include "my_year.h"

namespace UnitSienMeisai {

namespace {

int Int(nb::db::Query& q, const char* n) { return q.fieldByName(QString::fromLatin1(n)).asInteger(); }
QString Str(nb::db::Query& q, const char* n) { return q.fieldByName(QString::fromLatin1(n)).asString().trimmed(); }

} // namespace

std::vector<TSienInput> LoadSienMeisai(nb::db::Connection& db, const TSienProfile& profile, int month, int sichosonId,
                                       int serviceKind)
{
    // Ids the second pass needs but TSienInput has no field for; keys[i] belongs to out[i].
    struct Key {
        int rid, office;
    };
    std::vector<TSienInput> out;
    std::vector<Key> keys;
    {
        nb::db::Query q(db);
        // The join also compares the history number, so the recipient's data is the version the
        // total was made with and not some other one. Totals with no used amount are left out.
        QString sql = QStringLiteral(
            "SELECT T.*, R.JYUKYUSYA_NO, R.RIYOUSYA_NAME, R.JIDOU_NAME, R.HOU_KUBUN, R.SIKYU_SICHOSON_ID "
            "FROM R_SERVICE_TOTAL T INNER JOIN M_RIYOUSYA R "
            "ON R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO "
            "WHERE T.SERVICE_YMONTH = :SERVICE_YMONTH AND T.JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID "
            "AND T.JISSEKI_USED_SU > 0");
        // The same test guards the condition here and its parameter below; the two must stay in
        // step, or a value would be bound to a name the statement doesn't have.
        if (sichosonId > 0)
            sql += QStringLiteral(" AND R.SIKYU_SICHOSON_ID = :SIKYU_SICHOSON_ID");
        // The total's id settles the order of recipients with equal KANA, so repeated runs list
        // them alike.
        sql += QStringLiteral(" ORDER BY R.KANA, T.R_SERVICE_TOTAL_ID");
        q.setSql(sql);
        q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(month);
        q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(serviceKind);
        if (sichosonId > 0)
            q.paramByName(QStringLiteral("SIKYU_SICHOSON_ID")).setInteger(sichosonId);
        for (q.open(); !q.eof(); q.next()) {
            TSienInput in;
            in.ServiceYM = month;
            in.JyukyusyaNo = Str(q, "JYUKYUSYA_NO");
            in.RiyousyaName = Str(q, "RIYOUSYA_NAME");
            in.JidouName = Str(q, "JIDOU_NAME");
            in.HouKubun = Int(q, "HOU_KUBUN");
            in.SichosonId = Int(q, "SIKYU_SICHOSON_ID");
            in.ServiceTotalYen = Int(q, "SERVICE_TOTAL_YEN");
            in.HonninHutan = Int(q, "HONNIN_RIYOUSYA_HUTAN");
            in.HuyoHutan = Int(q, "HUYO_RIYOUSYA_HUTAN");
            in.HonninTanka = Int(q, "HONNIN_RIYOUSYA_HUTAN_TANKA");
            in.HuyoTanka = Int(q, "HUYO_RIYOUSYA_HUTAN_TANKA");
            // Both lists grow together in each round, which is what keeps their indexes matched.
            keys.push_back({Int(q, "RIYOUSYA_ID"), Int(q, "JIGYOSYA_ID")});
            out.push_back(std::move(in));
        }
        q.close();
    }
    // Without totals there is nothing to look up, so the other queries aren't even set up.
    if (out.empty())
        return out;

    nb::db::Query lines(db);
    // Records alike in code, name, unit, adjustment and note become one line: three records of 150
    // give a count of 3 and a sum of 450, and a fourth with another note gets its own line. The
    // adjustment is part of the grouping and isn't summed. COALESCE lets missing and empty notes
    // fall into one group. The text put in for %1 must end with a blank, because GROUP BY follows
    // it directly.
    lines.setSql(QStringLiteral(
                     "SELECT SERVICE_CODE, COUNT(SERVICE_CODE) AS SERVICE_COUNT, SERVICE_NAME, SERVICE_POINT, "
                     "SUM(SERVICE_POINT) AS SERVICE_SUM, SERVICE_CHOUSEI_YEN, COALESCE(TEKIYOU, '') AS TEKIYOU "
                     "FROM R_SERVICE_MEISAI WHERE SERVICE_DATE BETWEEN :FIRST_DATE AND :LAST_DATE "
                     "AND SERVICE_CODE > 0 AND JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID AND RIYOUSYA_ID = :RIYOUSYA_ID %1"
                     "GROUP BY SERVICE_CODE, SERVICE_NAME, SERVICE_POINT, SERVICE_CHOUSEI_YEN, COALESCE(TEKIYOU, '') "
                     "%2ORDER BY SERVICE_CODE")
                     .arg(profile.LinesOfOffice ? QStringLiteral("AND JIGYOSYA_ID = :JIGYOSYA_ID ") : QString(),
                          // The recipient's month through the recipient's index.
                          nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI"))));
    nb::db::Query sichoson(db);
    sichoson.setSql(QStringLiteral("SELECT SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE FROM M_SICHOSON "
                                   "WHERE SICHOSON_ID = :SIKYU_SICHOSON_ID"));
    nb::db::Query office(db);
    office.setSql(QStringLiteral("SELECT JIGYOSYA_NO1, JIGYOSYA_NO2, JIGYOSYA_NAME FROM M_JIGYOSYA "
                                 "WHERE JIGYOSYA_ID = :JIGYOSYA_ID"));
    for (std::size_t i = 0; i < out.size(); ++i) {
        TSienInput& in = out[i];
        // Dates are whole numbers and BETWEEN includes both ends: 200604 gives 20060401 to
        // 20060430.
        lines.paramByName(QStringLiteral("FIRST_DATE")).setInteger(month * 100 + 1);
        lines.paramByName(QStringLiteral("LAST_DATE")).setInteger(month * 100 + DaysInMonthYm(month));
        lines.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(serviceKind);
        lines.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(keys[i].rid);
        // The parameter is in the statement only for profiles with LinesOfOffice, so it is set
        // under the same condition.
        if (profile.LinesOfOffice)
            lines.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(keys[i].office);
        for (lines.open(); !lines.eof(); lines.next()) {
            TSienLine l;
            l.ServiceCode = Int(lines, "SERVICE_CODE");
            l.ServiceName = Str(lines, "SERVICE_NAME");
            l.ServicePoint = Int(lines, "SERVICE_POINT");
            l.ServiceCount = Int(lines, "SERVICE_COUNT");
            l.ServiceSum = Int(lines, "SERVICE_SUM");
            l.ChouseiYen = Int(lines, "SERVICE_CHOUSEI_YEN");
            l.Tekiyou = Str(lines, "TEKIYOU");
            // Lines arrive sorted by code, and SienSheet keeps this order when it cuts them into
            // sheets.
            in.Lines.push_back(l);
        }
        // Closed here because the next round sets new parameters on the same query and opens it
        // again.
        lines.close();
        sichoson.paramByName(QStringLiteral("SIKYU_SICHOSON_ID")).setInteger(in.SichosonId);
        sichoson.open();
        // Without a row the found flag stays false, and SienSheet then skips all the
        // municipality's cells, its number included.
        if (!sichoson.eof()) {
            in.SichosonFound = true;
            in.SichosonName = Str(sichoson, "SICHOSON_NAME");
            in.HukusiJimusyoCode = Str(sichoson, "HUKUSI_JIMUSYO_CODE");
        }
        sichoson.close();
        office.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(keys[i].office);
        office.open();
        if (!office.eof()) {
            in.OfficeFound = true;
            in.JigyosyaNo1 = Str(office, "JIGYOSYA_NO1");
            in.JigyosyaNo2 = Str(office, "JIGYOSYA_NO2");
            in.JigyosyaName = Str(office, "JIGYOSYA_NAME");
        }
        office.close();
    }
    return out;
}

} // namespace UnitSienMeisai
