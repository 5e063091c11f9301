/*
 * Moves the activity form's data between the database and plain structs, one SQL statement per
 * function. Readers bind their parameters, open the query, copy each record into a struct by
 * column name and close the query; writers bind and execute. A new grid row takes two calls:
 * NextJissekiId hands out the key, then InsertManualRow stores a nearly empty row under it, which
 * UpdateKatudou later fills. The functions keep no state between calls, so the order of calls and
 * the transaction around them belong to the caller.
 */
#include "UnitHelperJissekiDb.h"

namespace UnitHelperJisseki {

using nb::db::Connection;
using nb::db::Query;
using UnitHelperPay::THelperSalary;

// The pay-row mark comes from a counting subquery inside the one SELECT, so the list needs no
// further query per worker. COALESCE lets a NULL in NON_DISPLAY count as 0; without it the
// comparison with NULL would drop those workers from the list.
std::vector<THelperListRow> ReadHelperList(Connection& conn, int month)
{
    Query q(conn);
    q.setSql(QStringLiteral(
        "SELECT H.HELPER_ID, H.HELPER_NUMBER, H.HELPER_NAME, "
        "(SELECT COUNT(*) FROM R_HELPER_SALARY S WHERE S.HELPER_ID = H.HELPER_ID AND S.YYYYMM = :YYYYMM) AS SALARY_COUNT "
        "FROM M_HELPER H WHERE COALESCE(H.NON_DISPLAY, 0) = 0 ORDER BY H.HELPER_KANA, H.HELPER_ID"));
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month);
    std::vector<THelperListRow> out;
    for (q.open(); !q.eof(); q.next()) {
        THelperListRow r;
        r.HelperId = q.fieldByName(QStringLiteral("HELPER_ID")).asInteger();
        r.Number = q.fieldByName(QStringLiteral("HELPER_NUMBER")).asString().trimmed();
        r.Name = q.fieldByName(QStringLiteral("HELPER_NAME")).asString().trimmed();
        r.HasSalary = q.fieldByName(QStringLiteral("SALARY_COUNT")).asInteger() > 0;
        out.push_back(r);
    }
    q.close();
    return out;
}

// The recipient's name is looked up by a subquery that sorts the history rows by HISTORY_NO
// descending and keeps the first. Its alias keeps it apart from the columns that J.* brings in.
// JISSEKI_ID as the last sort key gives rows with equal day, time and band, such as several fresh
// manual rows of one day, a fixed order.
std::vector<TKatudouRow> ReadKatudou(Connection& conn, int helperId, int month)
{
    Query q(conn);
    q.setSql(QStringLiteral(
        "SELECT J.*, (SELECT FIRST 1 R.RIYOUSYA_NAME FROM M_RIYOUSYA R WHERE R.RIYOUSYA_ID = J.RIYOUSYA_ID "
        "ORDER BY R.HISTORY_NO DESC) AS RIYOUSYA_NAME_LATEST "
        "FROM R_HELPER_JISSEKI J WHERE J.HELPER_ID = :HELPER_ID AND J.YYYYMM = :YYYYMM "
        "ORDER BY J.DD, J.START_JIKAN, J.SERVICE_JIKANTAI, J.JISSEKI_ID"));
    q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month);
    std::vector<TKatudouRow> out;
    for (q.open(); !q.eof(); q.next()) {
        TKatudouRow r;
        r.JissekiId = q.fieldByName(QStringLiteral("JISSEKI_ID")).asInteger();
        r.Dd = q.fieldByName(QStringLiteral("DD")).asInteger();
        r.RiyousyaId = q.fieldByName(QStringLiteral("RIYOUSYA_ID")).asInteger();
        r.RiyousyaName = q.fieldByName(QStringLiteral("RIYOUSYA_NAME_LATEST")).asString().trimmed();
        r.StartJikan = q.fieldByName(QStringLiteral("START_JIKAN")).asString();
        r.EndJikan = q.fieldByName(QStringLiteral("END_JIKAN")).asString();
        r.ServiceJikan = q.fieldByName(QStringLiteral("SERVICE_JIKAN")).asDouble();
        r.ServiceJikantai = q.fieldByName(QStringLiteral("SERVICE_JIKANTAI")).asString().trimmed();
        // TKatudouRow holds seven amounts, so KINGAKU_8 to KINGAKU_10 are not loaded;
        // UpdateKatudou writes those three as 0.
        for (int n = 1; n <= 7; ++n)
            r.Kingaku[n] = q.fieldByName(QStringLiteral("KINGAKU_%1").arg(n)).asInt64();
        r.Manu = q.fieldByName(QStringLiteral("MANU")).asInteger() == 1;
        out.push_back(r);
    }
    q.close();
    return out;
}

// GEN_ID with step 1 advances the generator and returns the new value, and RDB$DATABASE serves as
// a table of exactly one row. Firebird generators stand outside transactions: a rollback does not
// give the number back, so gaps in the ids are normal and two connections do not receive the same
// id.
int NextJissekiId(Connection& conn)
{
    Query q(conn);
    q.setSql(QStringLiteral("SELECT GEN_ID(GEN_R_HELPER_JISSEKI_ID, 1) AS NEW_ID FROM RDB$DATABASE"));
    q.open();
    const int id = q.fieldByName(QStringLiteral("NEW_ID")).asInteger();
    q.close();
    return id;
}

// The caller passes the id in, normally from NextJissekiId, and so knows the key of the new row
// without reading it back. SERVICE_JIKANTAI is not in the column list, so it takes the column's
// default. The literal list must stay in step with the columns: after the two empty times come one
// 0 for SERVICE_JIKAN, ten for the amounts and the 1 for MANU.
void InsertManualRow(Connection& conn, int jissekiId, int helperId, int month, int dd)
{
    Query q(conn);
    q.setSql(QStringLiteral(
        "INSERT INTO R_HELPER_JISSEKI (JISSEKI_ID, HELPER_ID, YYYYMM, DD, RIYOUSYA_ID, START_JIKAN, END_JIKAN, "
        "SERVICE_JIKAN, KINGAKU_1, KINGAKU_2, KINGAKU_3, KINGAKU_4, KINGAKU_5, KINGAKU_6, KINGAKU_7, KINGAKU_8, "
        "KINGAKU_9, KINGAKU_10, MANU) VALUES (:JISSEKI_ID, :HELPER_ID, :YYYYMM, :DD, 0, '', '', 0, 0, 0, 0, 0, 0, "
        "0, 0, 0, 0, 0, 1)"));
    q.paramByName(QStringLiteral("JISSEKI_ID")).setInteger(jissekiId);
    q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month);
    q.paramByName(QStringLiteral("DD")).setInteger(dd);
    q.execute();
}

// The row is found by JISSEKI_ID alone. HELPER_ID and YYYYMM are not in the SET list, so an edit
// cannot move a row to another worker or month, and RiyousyaName is not written because it is only
// looked up from M_RIYOUSYA on reading.
int UpdateKatudou(Connection& conn, const TKatudouRow& row)
{
    Query q(conn);
    q.setSql(QStringLiteral(
        "UPDATE R_HELPER_JISSEKI SET DD = :DD, RIYOUSYA_ID = :RIYOUSYA_ID, START_JIKAN = :START_JIKAN, END_JIKAN = :END_JIKAN, "
        "SERVICE_JIKAN = :SERVICE_JIKAN, SERVICE_JIKANTAI = :SERVICE_JIKANTAI, KINGAKU_1 = :KINGAKU_1, "
        "KINGAKU_2 = :KINGAKU_2, KINGAKU_3 = :KINGAKU_3, KINGAKU_4 = :KINGAKU_4, KINGAKU_5 = :KINGAKU_5, "
        "KINGAKU_6 = :KINGAKU_6, KINGAKU_7 = :KINGAKU_7, KINGAKU_8 = 0, KINGAKU_9 = 0, KINGAKU_10 = 0 "
        "WHERE JISSEKI_ID = :JISSEKI_ID"));
    q.paramByName(QStringLiteral("DD")).setInteger(row.Dd);
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(row.RiyousyaId);
    q.paramByName(QStringLiteral("START_JIKAN")).setString(row.StartJikan);
    q.paramByName(QStringLiteral("END_JIKAN")).setString(row.EndJikan);
    q.paramByName(QStringLiteral("SERVICE_JIKAN")).setDouble(row.ServiceJikan);
    q.paramByName(QStringLiteral("SERVICE_JIKANTAI")).setString(row.ServiceJikantai);
    for (int n = 1; n <= 7; ++n)
        q.paramByName(QStringLiteral("KINGAKU_%1").arg(n)).setInt64(row.Kingaku[n]);
    q.paramByName(QStringLiteral("JISSEKI_ID")).setInteger(row.JissekiId);
    q.execute();
    // The count belongs to the statement just executed, so it has to be taken after execute.
    return q.rowsAffected();
}

// An id that matches no row deletes nothing, and the caller gets no count to tell the difference.
void DeleteKatudou(Connection& conn, int jissekiId)
{
    Query q(conn);
    q.setSql(QStringLiteral("DELETE FROM R_HELPER_JISSEKI WHERE JISSEKI_ID = :JISSEKI_ID"));
    q.paramByName(QStringLiteral("JISSEKI_ID")).setInteger(jissekiId);
    q.execute();
}

// An absent row returns nullopt, which keeps "no pay row" apart from a pay row whose items are all
// 0. The total items are returned as stored; nothing is recalculated here.
std::optional<THelperSalary> ReadSalary(Connection& conn, int helperId, int month)
{
    Query q(conn);
    q.setSql(QStringLiteral("SELECT * FROM R_HELPER_SALARY WHERE HELPER_ID = :HELPER_ID AND YYYYMM = :KEISAN_MONTH"));
    q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    q.paramByName(QStringLiteral("KEISAN_MONTH")).setInteger(month);
    q.open();
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    THelperSalary s;
    for (int n = 1; n <= 15; ++n) {
        s.Sikyu[n] = q.fieldByName(QStringLiteral("SIKYU_%1").arg(n)).asInt64();
        s.Koujo[n] = q.fieldByName(QStringLiteral("KOUJO_%1").arg(n)).asInt64();
    }
    s.Mode = q.fieldByName(QStringLiteral("MODE")).asInteger();
    // NULL leaves the optional empty, while a stored empty text becomes an empty string, so the
    // two comments keep that difference.
    const auto& c = q.fieldByName(QStringLiteral("CONFERENCE"));
    if (!c.isNull()) s.Conference = c.asString();
    const auto& v = q.fieldByName(QStringLiteral("VISIT"));
    if (!v.isNull()) s.Visit = v.asString();
    q.close();
    return s;
}

// Removes by worker and month, the same pair ReadSalary looks up; when no such row exists nothing
// changes.
void DeleteSalary(Connection& conn, int helperId, int month)
{
    Query q(conn);
    q.setSql(QStringLiteral("DELETE FROM R_HELPER_SALARY WHERE HELPER_ID = :HELPER_ID AND YYYYMM = :YYYYMM"));
    q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month);
    q.execute();
}

// Each record with USED_FLAG 1 gives one entry; history rows are not folded together here. KANA
// serves the sorting, with the id deciding between equal readings.
std::vector<TRiyousyaPick> ReadRiyousyaPicks(Connection& conn)
{
    Query q(conn);
    q.setSql(QStringLiteral(
        "SELECT RIYOUSYA_ID, JYUKYUSYA_NO, RIYOUSYA_NAME, KANA, SEX, HOU_KUBUN FROM M_RIYOUSYA "
        "WHERE USED_FLAG = 1 ORDER BY KANA, RIYOUSYA_ID"));
    std::vector<TRiyousyaPick> out;
    for (q.open(); !q.eof(); q.next()) {
        TRiyousyaPick r;
        r.RiyousyaId = q.fieldByName(QStringLiteral("RIYOUSYA_ID")).asInteger();
        r.JyukyusyaNo = q.fieldByName(QStringLiteral("JYUKYUSYA_NO")).asString().trimmed();
        r.Name = q.fieldByName(QStringLiteral("RIYOUSYA_NAME")).asString().trimmed();
        r.HouKubun = q.fieldByName(QStringLiteral("HOU_KUBUN")).asInteger();
        out.push_back(r);
    }
    q.close();
    return out;
}

// From 2006-10 the recipients' categories are numbered anew: children are 4, 3 is unused here.
constexpr int kHouKubunRenumbered = 200610;

// Months are compared as YYYYMM integers, which sort in calendar order. Category 3 gives column 5
// for 200609 but 0 for 200610, and category 4 does the reverse, so the same category must always
// be passed with the month it belongs to.
int HouKubunColumn(int houKubun, int month)
{
    switch (houKubun) {
    case 1: return 3;
    case 2: return 4;
    case 3: return month < kHouKubunRenumbered ? 5 : 0;
    case 4: return month >= kHouKubunRenumbered ? 5 : 0;
    default: return 0;
    }
}

} // namespace UnitHelperJisseki
