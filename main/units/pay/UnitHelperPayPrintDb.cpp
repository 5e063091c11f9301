#include "UnitHelperPayPrintDb.h"

#include "UnitHelperPayDb.h"

#include <QStringList>

namespace UnitHelperPayPrint {

using nb::db::Connection;
using nb::db::Field;
using nb::db::Query;

namespace {

QString Columns(const char* prefix, const char* table)
{
    QStringList parts;
    for (int n = 1; n <= 15; ++n)
        parts << QStringLiteral("%1.%2%3").arg(QLatin1String(table), QLatin1String(prefix)).arg(n);
    return parts.join(QStringLiteral(", "));
}

TOptionalYen OptionalYen(const Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return f.asInt64();
}

void ReadAmounts(Query& q, OneBasedArray<TOptionalYen, 15>& sikyu, OneBasedArray<TOptionalYen, 15>& koujo,
                 const QString& prefix = QString())
{
    for (int n = 1; n <= 15; ++n) {
        sikyu[n] = OptionalYen(q.fieldByName(prefix + QStringLiteral("SIKYU_%1").arg(n)));
        koujo[n] = OptionalYen(q.fieldByName(prefix + QStringLiteral("KOUJO_%1").arg(n)));
    }
}

} // namespace

TRecipientNames ReadRecipientNames(Connection& conn, int month, int helperId)
{
    Query q(conn);
    q.setSql(QStringLiteral("SELECT R.RIYOUSYA_ID, R.HISTORY_NO, R.RIYOUSYA_NAME FROM M_RIYOUSYA R "
                            "WHERE R.RIYOUSYA_ID IN (SELECT J.RIYOUSYA_ID FROM R_HELPER_JISSEKI J "
                            "WHERE J.YYYYMM = :YYYYMM%1) "
                            "ORDER BY R.RIYOUSYA_ID, R.HISTORY_NO DESC")
                 .arg(helperId != 0 ? QStringLiteral(" AND J.HELPER_ID = :HELPER_ID") : QString()));
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month);
    if (helperId != 0)
        q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    TRecipientNames names;
    for (q.open(); !q.eof(); q.next())
        names.try_emplace(q.fieldByName(QStringLiteral("RIYOUSYA_ID")).asInteger(),
                          q.fieldByName(QStringLiteral("RIYOUSYA_NAME")).asString());
    return names;
}

std::vector<TJissekiWorker> ReadJissekiHelpers(Connection& conn, int month, int helperId)
{
    // The ids first, then the names of the small worker table: grouping the month's rows
    // joined to the names takes several times longer.
    Query q(conn);
    q.setSql(QStringLiteral("SELECT HELPER_ID FROM R_HELPER_JISSEKI WHERE YYYYMM = :YYYYMM%1 "
                            "GROUP BY HELPER_ID ORDER BY HELPER_ID")
                 .arg(helperId != 0 ? QStringLiteral(" AND HELPER_ID = :HELPER_ID") : QString()));
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month);
    if (helperId != 0)
        q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    std::vector<TJissekiWorker> workers;
    for (q.open(); !q.eof(); q.next())
        workers.push_back({q.field(0).asInteger(), QString(), {}});
    q.close();
    if (workers.empty())
        return workers;
    Query n(conn);
    n.setSql(QStringLiteral("SELECT HELPER_ID, HELPER_NAME FROM M_HELPER"));
    std::unordered_map<int, QString> names;
    for (n.open(); !n.eof(); n.next())
        names.emplace(n.field(0).asInteger(), n.field(1).asString());
    for (TJissekiWorker& w : workers)
        if (const auto it = names.find(w.HelperId); it != names.end())
            w.HelperName = it->second;
    return workers;
}

std::vector<TJissekiPrintRow> ReadJissekiRows(Connection& conn, int month, int helperId, const TRecipientNames& names)
{
    QStringList kingaku;
    for (int n = 1; n <= 10; ++n)
        kingaku << QStringLiteral("KINGAKU_%1").arg(n);
    Query q(conn);
    q.setSql(QStringLiteral("SELECT JISSEKI_ID, DD, START_JIKAN, END_JIKAN, SERVICE_JIKAN, RIYOUSYA_ID, %1 "
                            "FROM R_HELPER_JISSEKI WHERE HELPER_ID = :HELPER_ID AND YYYYMM = :YYYYMM "
                            "ORDER BY DD, START_JIKAN, JISSEKI_ID")
                 .arg(kingaku.join(QStringLiteral(", "))));
    q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month);
    // Fields by position, in the order of the select list.
    enum { fJissekiId, fDd, fStart, fEnd, fJikan, fRiyousya, fKingaku1 };
    std::vector<TJissekiPrintRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        TJissekiPrintRow r;
        r.JissekiId = q.field(fJissekiId).asInteger();
        r.Dd = q.field(fDd).asInteger();
        r.StartJikan = q.field(fStart).asString();
        r.EndJikan = q.field(fEnd).asString();
        r.ServiceJikan = q.field(fJikan).asDouble();
        for (int n = 1; n <= 10; ++n)
            r.Kingaku[n] = q.field(fKingaku1 + n - 1).asInt64();
        const auto it = names.find(q.field(fRiyousya).asInteger());
        if (it != names.end())
            r.RiyousyaName = it->second;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<TSalaryPrintRow> ReadSalaryMonth(Connection& conn, int month, int helperId)
{
    Query q(conn);
    q.setSql(QStringLiteral("SELECT S.HELPER_ID, S.YYYYMM, H.HELPER_NAME, %1, %2 "
                            "FROM R_HELPER_SALARY S LEFT JOIN M_HELPER H ON H.HELPER_ID = S.HELPER_ID "
                            "WHERE S.YYYYMM = :YYYYMM%3 ORDER BY S.HELPER_ID")
                 .arg(Columns("SIKYU_", "S"), Columns("KOUJO_", "S"),
                      helperId != 0 ? QStringLiteral(" AND S.HELPER_ID = :HELPER_ID") : QString()));
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month);
    if (helperId != 0)
        q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    std::vector<TSalaryPrintRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        TSalaryPrintRow r;
        r.HelperId = q.fieldByName(QStringLiteral("HELPER_ID")).asInteger();
        r.Yyyymm = q.fieldByName(QStringLiteral("YYYYMM")).asInteger();
        r.HelperName = q.fieldByName(QStringLiteral("HELPER_NAME")).asString();
        ReadAmounts(q, r.Sikyu, r.Koujo);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<TTinginWorker> ReadTinginYear(Connection& conn, int year, int helperId)
{
    Query q(conn);
    q.setSql(QStringLiteral("SELECT S.HELPER_ID, S.YYYYMM, H.HELPER_NAME, H.HELPER_KANA, %1, %2 "
                            "FROM R_HELPER_SALARY S LEFT JOIN M_HELPER H ON H.HELPER_ID = S.HELPER_ID "
                            "WHERE S.YYYYMM BETWEEN :FROM_YM AND :TO_YM%3 "
                            "ORDER BY H.HELPER_KANA, S.HELPER_ID, S.YYYYMM")
                 .arg(Columns("SIKYU_", "S"), Columns("KOUJO_", "S"),
                      helperId != 0 ? QStringLiteral(" AND S.HELPER_ID = :HELPER_ID") : QString()));
    q.paramByName(QStringLiteral("FROM_YM")).setInteger(year * 100 + 1);
    q.paramByName(QStringLiteral("TO_YM")).setInteger(year * 100 + 12);
    if (helperId != 0)
        q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    std::vector<TTinginWorker> workers;
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.fieldByName(QStringLiteral("HELPER_ID")).asInteger();
        if (workers.empty() || workers.back().HelperId != id)
            workers.push_back({id, q.fieldByName(QStringLiteral("HELPER_NAME")).asString(), {}});
        TSalaryMonth m;
        m.Yyyymm = q.fieldByName(QStringLiteral("YYYYMM")).asInteger();
        for (int n = 1; n <= 15; ++n) {
            m.Salary.Sikyu[n] = q.fieldByName(QStringLiteral("SIKYU_%1").arg(n)).asInt64();
            m.Salary.Koujo[n] = q.fieldByName(QStringLiteral("KOUJO_%1").arg(n)).asInt64();
        }
        workers.back().Months.push_back(std::move(m));
    }
    return workers;
}

std::optional<TSyukeiSums> ReadSyukeiSums(Connection& conn, int month)
{
    QStringList sums;
    for (const char* p : {"SIKYU_", "KOUJO_"})
        for (int n = 1; n <= 15; ++n)
            sums << QStringLiteral("SUM(%1%2) AS SUM_%1%2").arg(QLatin1String(p)).arg(n);
    Query q(conn);
    q.setSql(QStringLiteral("SELECT YYYYMM, %1, COUNT(HELPER_ID) AS COUNT_HELPER FROM R_HELPER_SALARY "
                            "WHERE YYYYMM = :YYYYMM GROUP BY YYYYMM")
                 .arg(sums.join(QStringLiteral(", "))));
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month);
    q.open();
    if (q.eof())
        return std::nullopt;
    TSyukeiSums s;
    ReadAmounts(q, s.Sikyu, s.Koujo, QStringLiteral("SUM_"));
    s.CountHelper = q.fieldByName(QStringLiteral("COUNT_HELPER")).asInteger();
    return s;
}

std::vector<TMeisaiRow> ReadMeisaiRows(Connection& conn)
{
    Query q(conn);
    q.setSql(QStringLiteral("SELECT ITEM_NO, SIKYU_KOUJO, ITEM_NAME FROM T_SIKYU_MEISAI ORDER BY ITEM_NO"));
    std::vector<TMeisaiRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.push_back({q.fieldByName(QStringLiteral("ITEM_NO")).asInteger(),
                        q.fieldByName(QStringLiteral("SIKYU_KOUJO")).asInteger(),
                        q.fieldByName(QStringLiteral("ITEM_NAME")).asString()});
    return rows;
}

void SaveMeisaiCaptions(Connection& conn, const TMeisaiCaptions& captions)
{
    Query find(conn), update(conn), insert(conn);
    find.setSql(QStringLiteral("SELECT ITEM_NO FROM T_SIKYU_MEISAI WHERE ITEM_NO = :ITEM_NO AND SIKYU_KOUJO = :SIKYU_KOUJO"));
    update.setSql(QStringLiteral("UPDATE T_SIKYU_MEISAI SET ITEM_NAME = :ITEM_NAME "
                                 "WHERE ITEM_NO = :ITEM_NO AND SIKYU_KOUJO = :SIKYU_KOUJO"));
    insert.setSql(QStringLiteral("INSERT INTO T_SIKYU_MEISAI (ITEM_NO, SIKYU_KOUJO, ITEM_NAME) "
                                 "VALUES (:ITEM_NO, :SIKYU_KOUJO, :ITEM_NAME)"));
    for (int kind = 1; kind <= 2; ++kind)
        for (int n = 1; n <= 15; ++n) {
            find.paramByName(QStringLiteral("ITEM_NO")).setInteger(n);
            find.paramByName(QStringLiteral("SIKYU_KOUJO")).setInteger(kind);
            find.open();
            const bool exists = !find.eof();
            find.close();
            Query& w = exists ? update : insert;
            w.paramByName(QStringLiteral("ITEM_NO")).setInteger(n);
            w.paramByName(QStringLiteral("SIKYU_KOUJO")).setInteger(kind);
            w.paramByName(QStringLiteral("ITEM_NAME")).setString(kind == 1 ? captions.Sikyu[n] : captions.Koujo[n]);
            w.execute();
        }
}

std::optional<int> ReadSikyuDay(Connection& conn, int month)
{
    UnitHelperPay::THelperPayDb db(conn, month);
    const auto rows = db.ReadTankaRows();
    const auto row = UnitHelperPay::PriceRowForMonth(rows, month, /*requireValid=*/false);
    if (!row)
        return std::nullopt;
    return row->SikyuDay;
}

} // namespace UnitHelperPayPrint
