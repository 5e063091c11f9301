/*
 * Reads one user's month of stored service lines for a list, calendar marks, unit totals and the
 * editing of a single visit, and also deletes a visit or resets its over flags. The month readers
 * select by the same key, and most take a list of contents such as BandContentsOf gives.
 * DeleteBandVisit reads the visit again through ReadBandVisitForEdit and goes on only if the line
 * Ids match those the caller saw earlier. ReadCappedLines finds flagged lines, and ClearCapFlags
 * resets the flags of the Ids it is given. Everything runs in the caller's transaction, and
 * nothing here commits.
 */
#include "UnitBandMonth.h"
#include "UnitServiceGaiLines.h"
#include "UnitVisitStore.h"

#include "UnitShare.h"
#include "platform/db/Database.h"

#include <algorithm>

namespace nb::records {

using nb::db::Query;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// "SERVICE_NAIYO_ID IN (3, 4)" from fixed integers (never outside input).
QString ContentList(const std::vector<int>& contents)
{
    QStringList l;
    for (int c : contents)
        l << QString::number(c);
    // An empty list becomes "0", because IN () is not valid SQL. The query then still runs and
    // finds no line of contents 1 to 5.
    return l.isEmpty() ? QStringLiteral("0") : l.join(QStringLiteral(", "));
}

// The payer's over-flag column: 2 the liable person, else the user (fixed names only).
QString OverFlagColumn(int mode)
{
    // A column name can't be a bound parameter, so it is inserted into the SQL text; that is why
    // it must be one of these two literals.
    return mode == 2 ? QStringLiteral("HUYOU_HUTAN_OVER") : QStringLiteral("HONNIN_HUTAN_OVER");
}

// Fills the five parameters that kKeyWhere names. The SQL must be set before this call and must
// contain all five; any further parameter is bound by the caller itself.
void BindKey(Query& q, const TJissekiMonthKey& key)
{
    q.paramByName(QStringLiteral("FROM_DATE")).setInteger(key.YMonth * 100 + 1);
    q.paramByName(QStringLiteral("TO_DATE")).setInteger(JissekiLastDate(key.YMonth));
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
    q.paramByName(QStringLiteral("KIND")).setInteger(key.Kind);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
}

// Has no WHERE of its own and no table alias, so it fits queries on a single table.
// ReadBandLineList joins several tables and spells out the same conditions with its M alias; a
// change to the key must be made in both.
const char* kKeyWhere = " SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND RIYOUSYA_ID = :RIYOUSYA_ID "
                        " AND JIGYO_SERVICE_ID = :KIND AND JIGYOSYA_ID = :JIGYOSYA_ID ";

} // namespace

// Kind 2 takes contents 3 and 4, and any other kind except 0 takes 1, 2 and 5. The two lists don't
// overlap and together cover 1 to 5, so a content belongs to one side only.
std::vector<int> BandContentsOf(int serviceKind)
{
    // Service kind 0 (the first revision, which takes no kind): every content.
    if (serviceKind == 0)
        return {1, 2, 3, 4, 5};
    return serviceKind == 2 ? std::vector<int>{3, 4} : std::vector<int>{1, 2, 5};
}

QString BandJikantaiText(const QString& stored)
{
    bool ok = false;
    const int n = stored.trimmed().toInt(&ok);
    // Empty or non-numeric text is shown like a stored 0. Numbers other than 0 to 3 give an empty
    // text instead, so " 2 " reads as 夜間 and "7" as nothing.
    if (!ok || n == 0)
        return S("早朝");
    switch (n) {
    case 1: return S("日中");
    case 2: return S("夜間");
    case 3: return S("深夜");
    default: return QString();
    }
}

// Returns one row per stored line with a positive code, in the order of the list, and marks where
// a day starts and which rows carry on the visit above. Both marks depend on the sort order of the
// query.
std::vector<TBandListRow> ReadBandLineList(nb::db::Connection& db, nb::db::Transaction& tr,
                                           const TJissekiMonthKey& key, const std::vector<int>& contents)
{
    Query q(db, &tr);
    // GAI_ID is either the line's own Id or null, so DISTINCT folds the copies that several
    // non-benefit lines would make. The sort ends with the Id, which keeps any remaining copies
    // next to each other, as the check against prevId needs.
    q.setSql(QStringLiteral(
                 "SELECT DISTINCT M.SERVICE_MEISAI_ID, M.SERVICE_DATE, M.SERVICE_NAIYO_ID, M.SERVICE_CODE, "
                 "  M.SERVICE_NAME, M.START_JIKAN, M.END_JIKAN, M.SERVICE_JIKANTAI, M.SERVICE_JIKAN, "
                 "  M.SERVICE_JIKAN_TANI, M.HELPER_NUMBER AS HELPER_NINZU, M.SERVICE_POINT, M.HONNIN_HUTAN, "
                 "  M.HUYOU_HUTAN, M.HONNIN_HUTAN_OVER, M.HUYOU_HUTAN_OVER, M.KYUFU_IKOUGAKU, H1.HELPER_NAME AS HELPER_NAME, "
                 "  H2.HELPER_NAME AS HELPER_NAME1, G.SERVICE_MEISAI_ID AS GAI_ID "
                 "FROM R_SERVICE_MEISAI M "
                 "LEFT JOIN M_HELPER H1 ON H1.HELPER_ID = M.HELPER_ID1 "
                 "LEFT JOIN M_HELPER H2 ON H2.HELPER_ID = M.HELPER_ID2 "
                 "LEFT JOIN R_SERVICE_GAI_MEISAI G ON G.SERVICE_MEISAI_ID = M.SERVICE_MEISAI_ID "
                 "WHERE M.SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND M.RIYOUSYA_ID = :RIYOUSYA_ID "
                 "  AND M.JIGYO_SERVICE_ID = :KIND AND M.JIGYOSYA_ID = :JIGYOSYA_ID AND M.SERVICE_CODE > 0 "
                 "  AND M.SERVICE_NAIYO_ID IN (%1) "
                 "ORDER BY M.SERVICE_DATE, M.START_JIKAN, M.HELPER_NUMBER, M.SERVICE_CODE, M.SERVICE_MEISAI_ID")
                 .arg(ContentList(contents)));
    BindKey(q, key);
    q.open();
    std::vector<TBandListRow> rows;
    // A date of 0 matches no stored day, so the first row always opens a day.
    int prevDate = 0, prevContent = 0, prevHelper = -1, prevId = 0;
    QString prevStart, prevEnd;
    for (; !q.eof(); q.next()) {
        auto I = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asInteger(); };
        auto T = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asString(); };
        TBandListRow r;
        r.Id = I("SERVICE_MEISAI_ID");
        // A line with several non-benefit lines comes once.
        if (r.Id == prevId && !rows.empty()) {
            // The skipped copy may still supply the non-benefit link if the row already kept has
            // none.
            if (rows.back().GaiId == 0)
                rows.back().GaiId = I("GAI_ID");
            continue;
        }
        r.Date = I("SERVICE_DATE");
        r.Content = I("SERVICE_NAIYO_ID");
        r.Code = I("SERVICE_CODE");
        r.Name = T("SERVICE_NAME");
        r.Start = T("START_JIKAN");
        r.End = T("END_JIKAN");
        r.Jikantai = T("SERVICE_JIKANTAI");
        r.Jikan = T("SERVICE_JIKAN");
        r.Units = I("SERVICE_JIKAN_TANI");
        r.HelperNumber = I("HELPER_NINZU");
        r.Point = I("SERVICE_POINT");
        r.HonninHutan = I("HONNIN_HUTAN");
        r.HuyouHutan = I("HUYOU_HUTAN");
        r.HonninOver = I("HONNIN_HUTAN_OVER");
        r.HuyouOver = I("HUYOU_HUTAN_OVER");
        r.KyufuIkougaku = I("KYUFU_IKOUGAKU");
        // The second helper's name is shown only when the first has none.
        r.HelperName = !T("HELPER_NAME").isEmpty() ? T("HELPER_NAME") : T("HELPER_NAME1");
        r.GaiId = I("GAI_ID");
        r.FirstOfDay = r.Date != prevDate;
        // Compares with the row just above only. Three lines of one visit give false, true, true.
        // The first row of a day is never a continuation, even when its times equal those of the
        // last row of the day before.
        r.Continuation = !r.FirstOfDay && r.Start == prevStart && r.End == prevEnd && r.HelperNumber == prevHelper &&
                         r.Content == prevContent;
        prevDate = r.Date;
        prevStart = r.Start;
        prevEnd = r.End;
        prevHelper = r.HelperNumber;
        prevContent = r.Content;
        prevId = r.Id;
        rows.push_back(r);
    }
    q.close();
    return rows;
}

// Runs the same query on the record table and the plan table and collects the days of each
// separately. A day is added once per line, so three lines on the 7th add "7" three times, without
// a leading zero.
TCalendarMarks ReadBandCalendarDays(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                                    const std::vector<int>& contents)
{
    TCalendarMarks m;
    for (const char* table : {"R_SERVICE_MEISAI", "R_KEIKAKU_MEISAI"}) {
        Query q(db, &tr);
        q.setSql(QStringLiteral("SELECT SERVICE_DATE FROM %1 WHERE %2 AND SERVICE_CODE > 0 AND SERVICE_NAIYO_ID IN (%3) "
                                "ORDER BY SERVICE_DATE")
                     .arg(QString::fromLatin1(table), QString::fromLatin1(kKeyWhere), ContentList(contents)));
        BindKey(q, key);
        q.open();
        // The comparison is made on QString values, because comparing the two char pointers would
        // test addresses and not text.
        QStringList& days = QString::fromLatin1(table) == QStringLiteral("R_SERVICE_MEISAI") ? m.RecordDays : m.PlanDays;
        for (; !q.eof(); q.next())
            days << QString::number(q.fieldByName(QStringLiteral("SERVICE_DATE")).asInteger() % 100);
        q.close();
    }
    return m;
}

// Sums the units per content, with the content number as the index; slot 0 stays 0. Lines of
// content 2 with 3 and 4 units give 7 in slot 2. Without counts, all slots are 0 and no query
// runs.
std::array<int, 6> ReadBandUsedUnits(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                                     bool counts)
{
    std::array<int, 6> used{};
    if (!counts)
        return used;
    Query q(db, &tr);
    // The range 1 to 5 also protects the array: a content of 6 would be written past its end. The
    // code limit is stricter here than the "above 0" of the other queries, so lines with lower
    // codes are listed but not summed.
    q.setSql(QStringLiteral("SELECT SERVICE_NAIYO_ID, SUM(SERVICE_JIKAN_TANI) AS JIKAN_TANI FROM R_SERVICE_MEISAI "
                            "WHERE %1 AND SERVICE_CODE > 1000000 AND SERVICE_NAIYO_ID BETWEEN 1 AND 5 "
                            "GROUP BY SERVICE_NAIYO_ID")
                 .arg(QString::fromLatin1(kKeyWhere)));
    BindKey(q, key);
    q.open();
    for (; !q.eof(); q.next())
        used[static_cast<std::size_t>(q.fieldByName(QStringLiteral("SERVICE_NAIYO_ID")).asInteger())] +=
            q.fieldByName(QStringLiteral("JIKAN_TANI")).asInteger();
    q.close();
    return used;
}

// Collects all lines of one visit together with its non-benefit rows. The times are matched as
// text, so they must be passed exactly as stored. If nothing matches, Lines stays empty, which
// callers can use as the sign that the visit is gone.
TBandEditVisit ReadBandVisitForEdit(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                                    int date, const QString& startText, const QString& endText, int content,
                                    int helperNumber)
{
    TBandEditVisit v;
    Query q(db, &tr);
    q.setSql(QStringLiteral(
        "SELECT SERVICE_MEISAI_ID, SERVICE_CODE, SERVICE_NAIYO_ID, START_JIKAN, END_JIKAN, SERVICE_JIKAN, "
        "  SERVICE_JIKANTAI, HELPER_NUMBER, HELPER_ID1, HELPER_ID2, HONNIN_HUTAN_OVER, HONNIN_HUTAN, HUYOU_HUTAN_OVER, HUYOU_HUTAN, "
        "  MANUAL_JIKANTAI, KYUFU_IKOUGAKU FROM R_SERVICE_MEISAI "
        "WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND JIGYOSYA_ID = :JIGYOSYA_ID AND JIGYO_SERVICE_ID = :KIND "
        "  AND SERVICE_DATE = :SERVICE_DATE AND START_JIKAN = :START_JIKAN AND END_JIKAN = :END_JIKAN "
        "  AND SERVICE_NAIYO_ID = :NAIYO AND HELPER_NUMBER = :HELPER_NUMBER AND SERVICE_CODE > 0 "
        // Sorted, not read in the order of the key's index (that walk visits every line).
        "ORDER BY SERVICE_MEISAI_ID + 0"));
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
    q.paramByName(QStringLiteral("KIND")).setInteger(key.Kind);
    q.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(date);
    q.paramByName(QStringLiteral("START_JIKAN")).setString(startText);
    q.paramByName(QStringLiteral("END_JIKAN")).setString(endText);
    q.paramByName(QStringLiteral("NAIYO")).setInteger(content);
    q.paramByName(QStringLiteral("HELPER_NUMBER")).setInteger(helperNumber);
    q.open();
    for (; !q.eof(); q.next()) {
        auto I = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asInteger(); };
        auto T = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asString(); };
        // The visit's own values are taken from the first line only; the WHERE clause makes them
        // equal on every line.
        if (v.Lines.empty()) {
            v.Content = I("SERVICE_NAIYO_ID");
            v.StartText = T("START_JIKAN");
            v.EndText = T("END_JIKAN");
            v.HelperNumber = I("HELPER_NUMBER");
        }
        TBandEditLine l;
        l.Id = I("SERVICE_MEISAI_ID");
        l.Code = I("SERVICE_CODE");
        l.Jikan = T("SERVICE_JIKAN");
        l.Jikantai = T("SERVICE_JIKANTAI");
        l.HelperId1 = I("HELPER_ID1");
        l.HelperId2 = I("HELPER_ID2");
        l.HonninOver = I("HONNIN_HUTAN_OVER");
        l.HonninHutan = I("HONNIN_HUTAN");
        l.HuyouOver = I("HUYOU_HUTAN_OVER");
        l.HuyouHutan = I("HUYOU_HUTAN");
        const QString manual = T("MANUAL_JIKANTAI").trimmed();
        // The flag is read as text so that both number and boolean forms work: empty, "0" and
        // "false" in any case mean not manual, and anything else, such as "1" or "true", means
        // manual.
        l.Manual = !manual.isEmpty() && manual != QStringLiteral("0") && manual.compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
        l.KyufuIkougaku = I("KYUFU_IKOUGAKU");
        v.Lines.push_back(l);
    }
    q.close();
    std::vector<int> ids;
    for (const TBandEditLine& l : v.Lines)
        ids.push_back(l.Id);
    // The non-benefit rows hang on line Ids, so they can be fetched only after all lines of the
    // visit are known.
    TGaiLines gai = ReadGaiLines(db, tr, key.RiyousyaId, ids);
    v.CarFare = gai.CarFare;
    v.GaiRows = std::move(gai.Rows);
    return v;
}

// Deletes a visit only if it is still stored as the caller read it. readIds are the line Ids from
// that earlier read. The fresh read, the comparison and the deletes share one transaction. A
// result of 0 means nothing was deleted.
int DeleteBandVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key, int date,
                    const QString& startText, const QString& endText, int content, int helperNumber,
                    const std::vector<int>& readIds)
{
    const TBandEditVisit v = ReadBandVisitForEdit(db, tr, key, date, startText, endText, content, helperNumber);
    std::vector<int> ids;
    for (const TBandEditLine& l : v.Lines)
        ids.push_back(l.Id);
    if (!VisitStoredAsRead(ids, readIds))
        return 0;  // another PC deleted or rewrote it meanwhile: nothing is deleted
    // The non-benefit rows go first, while their line still exists; left behind, they would refer
    // to a line that is gone.
    for (const TBandEditLine& l : v.Lines) {
        Query g(db, &tr);
        g.setSql(QStringLiteral("DELETE FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_MEISAI_ID = :ID"));
        g.paramByName(QStringLiteral("ID")).setInteger(l.Id);
        g.execute();
        Query d(db, &tr);
        d.setSql(QStringLiteral("DELETE FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = :ID AND JIGYOSYA_ID = :JIGYOSYA_ID"));
        d.paramByName(QStringLiteral("ID")).setInteger(l.Id);
        d.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
        d.execute();
    }
    // The count is of the visit's lines, without the non-benefit rows deleted along with them.
    return static_cast<int>(v.Lines.size());
}

// Lists the month's lines whose over flag is 1 for the payer given by mode, by date and start
// time. beforeDate itself is excluded, and 0 or less means the whole month. Lines in exceptIds are
// left out.
std::vector<int> ReadCappedLines(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                                 const std::vector<int>& contents, int beforeDate, const std::vector<int>& exceptIds,
                                 int mode)
{
    Query q(db, &tr);
    // The markers are filled by number, not by position: %2 is the content list and %3 the flag
    // column, although %3 stands first in the text.
    q.setSql(QStringLiteral("SELECT SERVICE_MEISAI_ID FROM R_SERVICE_MEISAI WHERE %1 AND %3 = 1 "
                            "AND SERVICE_NAIYO_ID IN (%2) AND SERVICE_DATE < :BEFORE ORDER BY SERVICE_DATE, START_JIKAN")
                 .arg(QString::fromLatin1(kKeyWhere), ContentList(contents), OverFlagColumn(mode)));
    BindKey(q, key);
    // The comparison is "less than", so the whole month needs a bound one above its last date.
    // After a date ending in 0630 that is 0631, which is no real day but works as a number.
    q.paramByName(QStringLiteral("BEFORE")).setInteger(beforeDate > 0 ? beforeDate : JissekiLastDate(key.YMonth) + 1);
    q.open();
    std::vector<int> ids;
    for (; !q.eof(); q.next()) {
        const int id = q.fieldByName(QStringLiteral("SERVICE_MEISAI_ID")).asInteger();
        if (std::find(exceptIds.begin(), exceptIds.end(), id) == exceptIds.end())
            ids.push_back(id);
    }
    q.close();
    return ids;
}

// Resets only the flag and leaves the stored burden as it is. The mode must be the one the Ids
// were read with, or the other payer's flag is cleared. The key's two conditions keep an Id of
// another user from being changed, and an empty list does nothing.
void ClearCapFlags(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                   const std::vector<int>& ids, int mode)
{
    for (int id : ids) {
        Query u(db, &tr);
        u.setSql(QStringLiteral("UPDATE R_SERVICE_MEISAI SET %1 = 0 WHERE SERVICE_MEISAI_ID = :ID "
                                "AND JIGYOSYA_ID = :JIGYOSYA_ID AND RIYOUSYA_ID = :RIYOUSYA_ID")
                     .arg(OverFlagColumn(mode)));
        u.paramByName(QStringLiteral("ID")).setInteger(id);
        u.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
        u.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
        u.execute();
    }
}

// Offers only the contents that have a contract amount. The amounts are indexed from 0 for content
// 1, so {10, 0, 5, 0, 0} leaves contents 1 and 3.
std::vector<TBandContentItem> LoadBandServiceNaiyo(nb::db::Connection& db, nb::db::Transaction& tr, int kind,
                                                   const std::array<int, 5>& contractAmounts, bool fixedOutingNames)
{
    std::vector<TBandContentItem> out;
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT SERVICE_NAIYO_ID, SERVICE_NAIYO_NAME FROM M_SERVICE_NAIYO "
                            "WHERE JIGYO_SERVICE_NAIYOU_ID = :KIND ORDER BY SERVICE_NAIYO_ID"));
    q.paramByName(QStringLiteral("KIND")).setInteger(kind);
    q.open();
    for (; !q.eof(); q.next()) {
        TBandContentItem c;
        c.Id = q.fieldByName(QStringLiteral("SERVICE_NAIYO_ID")).asInteger();
        // The range tests must stay ahead of the array access: for an Id of 0 or 6 they end the
        // condition before an invalid index is used.
        if (c.Id < 1 || c.Id > 5 || contractAmounts[static_cast<std::size_t>(c.Id - 1)] <= 0)
            continue;
        // With fixedOutingNames, contents 3 and 4 get fixed names in place of the master table's;
        // the others keep the stored name.
        c.Name = fixedOutingNames && c.Id == 3 ? S("外出介護（身体を伴わない）")
               : fixedOutingNames && c.Id == 4 ? S("外出身体（身体を伴う）")
                                               : q.fieldByName(QStringLiteral("SERVICE_NAIYO_NAME")).asString();
        out.push_back(c);
    }
    q.close();
    return out;
}

} // namespace nb::records
