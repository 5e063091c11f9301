/*
 * Compares dates with the decision period of a recipient's certificate row and words the question
 * for the clerk. ReadSupplyPeriod loads the period, SupplyPeriodQuestion tests one date against
 * it, and FirstDateOutsideSupplyPeriod searches the stored contracts and visits for a date that a
 * period would leave out. Both checks pass over a period unless its two dates are above 0. The
 * database functions run in the caller's transaction and neither commit nor roll it back.
 */
#include "UnitSupplyPeriod.h"

#include "UnitShellRules.h"
#include "UnitStrConv.h"
#include "platform/db/Database.h"

std::optional<QString> SupplyPeriodQuestion(int date, const TSupplyPeriod& period)
{
    // Both ends belong to the period: with 20240401 to 20250331, the date 20250331 asks nothing
    // and 20250401 does.
    if (!period.stored() || (date >= period.Start && date <= period.End))
        return std::nullopt;
    // 20240405 / 100 % 100 is 4 and 20240405 % 100 is 5, so the day reads ４月５ without leading
    // zeros or a year.
    const QString day = StrConv(QString::number(date / 100 % 100) + QStringLiteral("月") + QString::number(date % 100),
                                SC_WIDE);
    return QStringLiteral("指定された日付（") + day + QStringLiteral("日）は受給者証の支給決定期間（") +
           nb::shell::EraDayText(period.Start) + QStringLiteral("～") + nb::shell::EraDayText(period.End) +
           QStringLiteral("）の範囲外です。登録を行いますか？");
}

TSupplyPeriod ReadSupplyPeriod(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int historyNo,
                               int kind)
{
    TSupplyPeriod p;
    // The SQL choice below takes everything but 1 as kind 2, so other kinds must stop here.
    if ((kind != 1 && kind != 2) || riyousyaId <= 0 || historyNo <= 0)
        return p;
    nb::db::Query q(db, &tr);
    // Both statements name their columns S and E, so one piece of reading code serves either kind.
    q.setSql(kind == 1 ? QStringLiteral("SELECT KYOTAKU_SUPPLY_START_DATE AS S, KYOTAKU_SUPPLY_END_DATE AS E "
                                        "FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND HISTORY_NO = :HISTORY_NO")
                       : QStringLiteral("SELECT GAISYUTU_SUPPLY_START_DATE AS S, GAISYUTU_SUPPLY_END_DATE AS E "
                                        "FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND HISTORY_NO = :HISTORY_NO"));
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    q.paramByName(QStringLiteral("HISTORY_NO")).setInteger(historyNo);
    q.open();
    if (!q.eof()) {
        // A NULL date becomes 0, and one such end is enough to make stored() false.
        p.Start = q.fieldByName(QStringLiteral("S")).isNull() ? 0 : q.fieldByName(QStringLiteral("S")).asInteger();
        p.End = q.fieldByName(QStringLiteral("E")).isNull() ? 0 : q.fieldByName(QStringLiteral("E")).asInteger();
    }
    q.close();
    return p;
}

int FirstDateOutsideSupplyPeriod(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int historyNo,
                                 int kind, const TSupplyPeriod& period)
{
    if (!period.stored() || (kind != 1 && kind != 2))
        return 0;
    // Runs one query and returns its first column as a date. MIN over no rows still gives one row,
    // holding NULL, so the null test is what turns "nothing found" into 0.
    auto first = [&](const QString& sql) {
        nb::db::Query q(db, &tr);
        q.setSql(sql);
        q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
        q.paramByName(QStringLiteral("HISTORY_NO")).setInteger(historyNo);
        q.paramByName(QStringLiteral("KIND")).setInteger(kind);
        q.paramByName(QStringLiteral("PERIOD_START")).setInteger(period.Start);
        // The contract query has no end-date parameter, so it is set only where the SQL names it.
        if (sql.contains(QLatin1String(":PERIOD_END")))
            q.paramByName(QStringLiteral("PERIOD_END")).setInteger(period.End);
        q.open();
        const int d = q.eof() || q.field(0).isNull() ? 0 : q.field(0).asInteger();
        q.close();
        return d;
    };
    // START_DATE > 0 keeps contracts without a start date from becoming the minimum and hiding a
    // real one. A hit here is returned even if an earlier visit also lies outside the period.
    const int contract = first(QStringLiteral(
        "SELECT MIN(START_DATE) FROM M_KEIYAKU WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND RIYOUSYA_HISTORY_NO = :HISTORY_NO "
        "  AND JIGYO_SERVICE_NAIYOU_ID = :KIND AND START_DATE > 0 AND START_DATE < :PERIOD_START"));
    if (contract > 0)
        return contract;
    // The visit is tied to the certificate row only through EXISTS, by a contract of the same
    // office and kind covering its date. A contract end of NULL or 0 counts as open.
    return first(QStringLiteral(
        "SELECT MIN(M.SERVICE_DATE) FROM R_SERVICE_MEISAI M WHERE M.RIYOUSYA_ID = :RIYOUSYA_ID "
        "  AND M.JIGYO_SERVICE_ID = :KIND AND (M.SERVICE_DATE < :PERIOD_START OR M.SERVICE_DATE > :PERIOD_END) "
        "  AND EXISTS (SELECT 1 FROM M_KEIYAKU K WHERE K.RIYOUSYA_ID = M.RIYOUSYA_ID "
        "    AND K.RIYOUSYA_HISTORY_NO = :HISTORY_NO AND K.JIGYO_SERVICE_NAIYOU_ID = :KIND "
        "    AND K.JIGYOSYA_ID = M.JIGYOSYA_ID AND K.START_DATE <= M.SERVICE_DATE "
        "    AND (COALESCE(K.END_DATE, 0) = 0 OR K.END_DATE >= M.SERVICE_DATE))"));
}
