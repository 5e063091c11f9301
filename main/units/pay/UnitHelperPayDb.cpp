/*
 * Turns a month's visit lines into stored activity and pay rows. AutoKeisan drives the run: one
 * unit of work reads the prices and the lines of the workers, MakeJissekiRows turns each worker's
 * lines into rows, and a further unit per worker checks the mode, deletes the old automatic rows,
 * inserts the new ones and sums them into the pay row, in that order. THelperPayDb holds the month
 * and one set of query objects that its members share, so a member binds the parameters it needs
 * and closes what it opened before it returns. The free functions at the end handle the settings
 * tables with queries of their own.
 */
#include "UnitHelperPayDb.h"

#include "UniKokuhoCode_H2404.h"

#include <QStringList>
#include <algorithm>
#include <set>
#include <unordered_map>

namespace UnitHelperPay {

using nb::db::Connection;
using nb::db::DbError;
using nb::db::Query;

namespace {

// Builds a comma-separated SQL list for numbered columns. QString::arg replaces every %1 in the
// pattern, so "SUM(%1) AS SUM_%1" with the prefix KINGAKU_ and 1 to 10 starts with "SUM(KINGAKU_1)
// AS SUM_KINGAKU_1, SUM(KINGAKU_2) AS SUM_KINGAKU_2". Both ends of the range are included; the
// list is empty when from is greater than to.
QString ColumnList(const QString& prefix, int from, int to, const QString& pattern)
{
    QStringList parts;
    for (int n = from; n <= to; ++n)
        parts << pattern.arg(prefix + QString::number(n));
    return parts.join(QStringLiteral(", "));
}

// Keeps an SQL NULL apart from a stored 0, which a plain integer read could not tell apart.
// ReadServiceLines needs this for SIEN_KUBUN_ID, which is NULL when the LEFT JOIN finds no office
// for the line.
std::optional<int> OptionalInt(const nb::db::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return f.asInteger();
}

} // namespace

TRunWork DefaultTransactionWork(Connection& conn)
{
    // The runner holds the connection by reference, so the connection must outlive every copy of
    // it.
    return [&conn](const std::function<void(Connection&)>& fn) {
        nb::db::Transaction& tr = conn.defaultTransaction();
        tr.start();
        try {
            fn(conn);
        } catch (...) {
            // A failing rollback is swallowed so that the rethrow below still delivers the
            // exception that broke the work, which is the one the caller has to report.
            try { tr.rollback(); } catch (...) {}
            throw;
        }
        tr.commit();
    };
}

// ---------------------------------------------------------------------------------------------

struct THelperPayDb::Statements {
    // All the queries are bound to one connection, so whatever they read and write belongs to that
    // connection's transaction. Several members may use the same query, but not at the same time:
    // each holds one cursor and one set of parameter values.
    explicit Statements(Connection& c)
        : tanka(c), mode(c), lines(c), carFare(c), deleteRows(c), deleteSalary(c), insertRow(c),
          sums(c), salaryExists(c), insertSalary(c), updateSalary(c) {}
    Query tanka, mode, lines, carFare, deleteRows, deleteSalary, insertRow, sums, salaryExists,
        insertSalary, updateSalary;
};

THelperPayDb::THelperPayDb(Connection& conn, int month)
    : conn_(conn), month_(month), st_(std::make_unique<Statements>(conn))
{
    auto& s = *st_;
    // Reads the whole table without a month filter or an order; choosing the row for a month is
    // left to PriceRowForMonth and HelperTankaForMonth.
    s.tanka.setSql(QStringLiteral(
        "SELECT START_DATE, END_DATE, SIKYU_DAY, SINTAI_TANKA, KAJI_TANKA, IDOU_TANKA, "
        "IDOU_KAIGO_TANKA, JIKANGAI FROM M_HELPER_TANKA"));
    s.mode.setSql(QStringLiteral(
        "SELECT MODE FROM R_HELPER_SALARY WHERE HELPER_ID = :HELPER_ID AND YYYYMM = :YYYYMM"));
    // The month of a line is SERVICE_DATE div 100; as a date range it uses the date index.
    s.lines.setSql(QStringLiteral(
        "SELECT M.SERVICE_MEISAI_ID, M.JIGYOSYA_ID, M.JIGYO_SERVICE_ID, M.RIYOUSYA_ID, "
        "M.SERVICE_DATE, M.SERVICE_NAIYO_ID, M.SERVICE_CODE, M.START_JIKAN, M.END_JIKAN, "
        "M.SERVICE_JIKAN_TANI, M.SERVICE_JIKANTAI, M.HELPER_NUMBER, M.HELPER_ID1, M.HELPER_ID2, "
        "J.SIEN_KUBUN_ID "
        "FROM R_SERVICE_MEISAI M LEFT JOIN M_JIGYOSYA J ON M.JIGYOSYA_ID = J.JIGYOSYA_ID "
        "WHERE M.SERVICE_DATE BETWEEN :DATE_FROM AND :DATE_TO "
        "AND (M.HELPER_ID1 > 0 OR M.HELPER_ID2 > 0) "
        "ORDER BY M.SERVICE_DATE, M.START_JIKAN, M.SERVICE_MEISAI_ID"));
    // The car fare of a visit is its line marked CAR_FARE = 1 (the first when there are
    // several); meals and other costs are no car fare.
    s.carFare.setSql(QStringLiteral(
        "SELECT G.SERVICE_MEISAI_ID, G.SERVICE_YEN FROM R_SERVICE_GAI_MEISAI G "
        "JOIN R_SERVICE_MEISAI M ON M.SERVICE_MEISAI_ID = G.SERVICE_MEISAI_ID "
        "WHERE G.CAR_FARE = 1 AND M.SERVICE_DATE BETWEEN :DATE_FROM AND :DATE_TO "
        "ORDER BY G.SERVICE_GAI_MEISAI_ID"));
    // COALESCE is needed because rows inserted by insertRow leave MANU unset, and in SQL NULL <> 1
    // is not true: with a bare comparison the automatic rows would survive the delete and the next
    // computation would add a second set.
    s.deleteRows.setSql(QStringLiteral(
        "DELETE FROM R_HELPER_JISSEKI WHERE HELPER_ID = :HELPER_ID AND YYYYMM = :YYYYMM "
        "AND COALESCE(MANU, 0) <> 1"));
    s.deleteSalary.setSql(QStringLiteral(
        "DELETE FROM R_HELPER_SALARY WHERE HELPER_ID = :HELPER_ID AND YYYYMM = :YYYYMM"));
    const QString kingaku = ColumnList(QStringLiteral("KINGAKU_"), 1, 10, QStringLiteral("%1"));
    const QString kingakuParams = ColumnList(QStringLiteral("KINGAKU_"), 1, 10, QStringLiteral(":%1"));
    // The column list and the parameter list come from the same range, so the nth column always
    // meets the nth parameter. The two-argument form of arg fills %1 and %2 in one pass.
    s.insertRow.setSql(QStringLiteral(
        "INSERT INTO R_HELPER_JISSEKI (HELPER_ID, YYYYMM, DD, RIYOUSYA_ID, START_JIKAN, END_JIKAN, "
        "SERVICE_JIKAN, SERVICE_JIKANTAI, %1) VALUES (:HELPER_ID, :YYYYMM, :DD, :RIYOUSYA_ID, "
        ":START_JIKAN, :END_JIKAN, :SERVICE_JIKAN, :SERVICE_JIKANTAI, %2)").arg(kingaku, kingakuParams));
    // An aggregate without GROUP BY gives one row even when nothing matches, so the end-of-data
    // test alone cannot show that a worker has no activity; JISSEKI_COUNT does. MANU is not
    // filtered, so manual rows count towards the pay.
    s.sums.setSql(QStringLiteral(
        "SELECT COUNT(*) AS JISSEKI_COUNT, %1 FROM R_HELPER_JISSEKI "
        "WHERE HELPER_ID = :HELPER_ID AND YYYYMM = :YYYYMM")
        .arg(ColumnList(QStringLiteral("KINGAKU_"), 1, 10, QStringLiteral("SUM(%1) AS SUM_%1"))));
    s.salaryExists.setSql(QStringLiteral(
        "SELECT HELPER_ID FROM R_HELPER_SALARY WHERE HELPER_ID = :HELPER_ID AND YYYYMM = :YYYYMM"));
    // SIKYU_1 to SIKYU_15 are followed by KOUJO_1 to KOUJO_15, and itemParams repeats exactly this
    // order. A change to one list must be made to the other, or values land in the wrong columns.
    const QString items = ColumnList(QStringLiteral("SIKYU_"), 1, 15, QStringLiteral("%1")) + QStringLiteral(", ")
        + ColumnList(QStringLiteral("KOUJO_"), 1, 15, QStringLiteral("%1"));
    const QString itemParams = ColumnList(QStringLiteral("SIKYU_"), 1, 15, QStringLiteral(":%1"))
        + QStringLiteral(", ") + ColumnList(QStringLiteral("KOUJO_"), 1, 15, QStringLiteral(":%1"));
    s.insertSalary.setSql(QStringLiteral(
        "INSERT INTO R_HELPER_SALARY (HELPER_ID, YYYYMM, %1, CONFERENCE, VISIT, MODE) "
        "VALUES (:HELPER_ID, :YYYYMM, %2, :CONFERENCE, :VISIT, :MODE)").arg(items, itemParams));
    // The pattern "%1 = :%1" gives "SIKYU_1 = :SIKYU_1" and so on. The parameter names equal those
    // of insertSalary, which lets WriteSalaryRow bind either statement with the same code.
    s.updateSalary.setSql(QStringLiteral(
        "UPDATE R_HELPER_SALARY SET %1, %2, CONFERENCE = :CONFERENCE, VISIT = :VISIT, MODE = :MODE\n"
        "WHERE\n  HELPER_ID = :HELPER_ID\n  AND YYYYMM = :YYYYMM")
        .arg(ColumnList(QStringLiteral("SIKYU_"), 1, 15, QStringLiteral("%1 = :%1")),
             ColumnList(QStringLiteral("KOUJO_"), 1, 15, QStringLiteral("%1 = :%1"))));
}

// Defined here and not in the header because unique_ptr can only delete Statements where that type
// is complete.
THelperPayDb::~THelperPayDb() = default;

std::vector<THelperTankaRow> THelperPayDb::ReadTankaRows()
{
    Query& q = st_->tanka;
    std::vector<THelperTankaRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        THelperTankaRow r;
        r.StartDate = q.fieldByName(QStringLiteral("START_DATE")).asInteger();
        r.EndDate = q.fieldByName(QStringLiteral("END_DATE")).asInteger();
        r.SikyuDay = q.fieldByName(QStringLiteral("SIKYU_DAY")).asInteger();
        r.SintaiTanka = q.fieldByName(QStringLiteral("SINTAI_TANKA")).asInteger();
        r.KajiTanka = q.fieldByName(QStringLiteral("KAJI_TANKA")).asInteger();
        r.IdouTanka = q.fieldByName(QStringLiteral("IDOU_TANKA")).asInteger();
        r.IdouKaigoTanka = q.fieldByName(QStringLiteral("IDOU_KAIGO_TANKA")).asInteger();
        r.Jikangai = q.fieldByName(QStringLiteral("JIKANGAI")).asInteger();
        rows.push_back(r);
    }
    q.close();
    return rows;
}

bool THelperPayDb::GetHelperTanka(THelperTanka& tanka)
{
    // An empty result means that no row applies to the month; the caller's prices are then left
    // alone and no built-in ones are filled in.
    const auto rows = ReadTankaRows();
    const auto row = PriceRowForMonth(rows, month_);
    if (!row)
        return false;
    CopyPrices(*row, tanka);
    return true;
}

int THelperPayDb::GetSalaryMode(int helperId)
{
    Query& q = st_->mode;
    q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month_);
    q.open();
    // No pay row counts as mode 0, which AutoKeisan takes as automatic, so a month computed for
    // the first time is not skipped.
    const int mode = q.eof() ? 0 : q.fieldByName(QStringLiteral("MODE")).asInteger();
    q.close();
    return mode;
}

// Reads the whole month once and deals the lines out in memory, so the number of queries does not
// grow with the number of workers. The map serves as result and as filter: a line is kept only
// when one of its two workers already has an entry.
std::map<int, std::vector<TServiceLine>> THelperPayDb::ReadServiceLines(const std::vector<int>& helperIds)
{
    std::map<int, std::vector<TServiceLine>> byWorker;
    const std::set<int> wanted(helperIds.begin(), helperIds.end());
    // Each requested worker gets an entry even if no line follows, so a worker without visits
    // comes back with an empty list. Ids of 0 or less are dropped; otherwise an id of 0 would
    // match the lines whose second worker slot holds 0.
    for (int id : wanted)
        if (id > 0)
            byWorker[id];
    if (byWorker.empty())
        return byWorker;

    // SERVICE_DATE is a number of the form YYYYMMDD. For month 202404 the range is 20240400 to
    // 20240499, which covers every day without working out the length of the month.
    const int from = month_ * 100, to = month_ * 100 + 99;
    std::unordered_map<int, std::int64_t> carFares;
    {
        Query& q = st_->carFare;
        q.paramByName(QStringLiteral("DATE_FROM")).setInteger(from);
        q.paramByName(QStringLiteral("DATE_TO")).setInteger(to);
        // try_emplace leaves an existing entry alone, so with the query's order the fare line with
        // the lowest SERVICE_GAI_MEISAI_ID wins. Two fare lines of 500 and then 300 yen for one
        // visit give 500, not 800 or 300.
        for (q.open(); !q.eof(); q.next())
            carFares.try_emplace(q.fieldByName(QStringLiteral("SERVICE_MEISAI_ID")).asInteger(),
                                 q.fieldByName(QStringLiteral("SERVICE_YEN")).asInt64());
        q.close();
    }

    Query& q = st_->lines;
    q.paramByName(QStringLiteral("DATE_FROM")).setInteger(from);
    q.paramByName(QStringLiteral("DATE_TO")).setInteger(to);
    q.open();
    // The fields are looked up by name once, not for every row; the references are read again
    // after each next() and then give the values of the current row.
    nb::db::Field& fId = q.fieldByName(QStringLiteral("SERVICE_MEISAI_ID"));
    nb::db::Field& fJigyosya = q.fieldByName(QStringLiteral("JIGYOSYA_ID"));
    nb::db::Field& fJigyoService = q.fieldByName(QStringLiteral("JIGYO_SERVICE_ID"));
    nb::db::Field& fRiyousya = q.fieldByName(QStringLiteral("RIYOUSYA_ID"));
    nb::db::Field& fDate = q.fieldByName(QStringLiteral("SERVICE_DATE"));
    nb::db::Field& fNaiyo = q.fieldByName(QStringLiteral("SERVICE_NAIYO_ID"));
    nb::db::Field& fCode = q.fieldByName(QStringLiteral("SERVICE_CODE"));
    nb::db::Field& fStart = q.fieldByName(QStringLiteral("START_JIKAN"));
    nb::db::Field& fEnd = q.fieldByName(QStringLiteral("END_JIKAN"));
    nb::db::Field& fTani = q.fieldByName(QStringLiteral("SERVICE_JIKAN_TANI"));
    nb::db::Field& fBand = q.fieldByName(QStringLiteral("SERVICE_JIKANTAI"));
    nb::db::Field& fNumber = q.fieldByName(QStringLiteral("HELPER_NUMBER"));
    nb::db::Field& fHelper1 = q.fieldByName(QStringLiteral("HELPER_ID1"));
    nb::db::Field& fHelper2 = q.fieldByName(QStringLiteral("HELPER_ID2"));
    nb::db::Field& fSien = q.fieldByName(QStringLiteral("SIEN_KUBUN_ID"));
    for (; !q.eof(); q.next()) {
        // The month's upper-limit management addition line sits on the month's last visit,
        // with its date, times and workers, but is no visit of its own: no activity.
        if (fCode.asInteger() == UniKokuhoCode_H2404::JougenKanriKasan.Code)
            continue;
        const int h1 = fHelper1.asInteger(), h2 = fHelper2.asInteger();
        auto it1 = byWorker.find(h1);
        // A line naming the same worker in both slots must reach that worker once, or the visit
        // would be paid twice. With workers 5 and 9 requested, a line for 5 and 9 goes to both,
        // one for 5 and 5 goes once to 5, and one for 7 and 0 is dropped.
        auto it2 = h2 != h1 ? byWorker.find(h2) : byWorker.end();
        if (it1 == byWorker.end() && it2 == byWorker.end())
            continue;
        TServiceLine l;
        l.ServiceMeisaiId = fId.asInteger();
        l.JigyosyaId = fJigyosya.asInteger();
        l.JigyoServiceId = fJigyoService.asInteger();
        l.RiyousyaId = fRiyousya.asInteger();
        l.ServiceDate = fDate.asInteger();
        l.ServiceNaiyoId = fNaiyo.asInteger();
        l.ServiceCode = fCode.asInteger();
        l.StartJikan = fStart.asString();
        l.EndJikan = fEnd.asString();
        l.JikanTani = fTani.asInteger();
        l.Jikantai = fBand.asString();
        l.HelperNumber = fNumber.asInteger();
        l.SienKubunId = OptionalInt(fSien);
        // A visit without a fare line keeps the CarFare a new TServiceLine starts with.
        if (auto fare = carFares.find(l.ServiceMeisaiId); fare != carFares.end())
            l.CarFare = fare->second;
        // The first worker gets a copy because the second may still need the line; the move has to
        // stay last.
        if (it1 != byWorker.end())
            it1->second.push_back(l);
        if (it2 != byWorker.end())
            it2->second.push_back(std::move(l));
    }
    q.close();
    return byWorker;
}

// The pay row goes too, and MODE with it, so GetSalaryMode has to be asked before this call:
// afterwards it finds no row and reports 0. Both deletes run in the caller's transaction, so a
// rollback brings back the rows and the mode together.
void THelperPayDb::DeleteMonthData(int helperId)
{
    for (Query* q : {&st_->deleteRows, &st_->deleteSalary}) {
        q->paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
        q->paramByName(QStringLiteral("YYYYMM")).setInteger(month_);
        q->execute();
    }
}

void THelperPayDb::WriteJisseki(int helperId, const std::vector<TJissekiRow>& rows)
{
    Query& q = st_->insertRow;
    // Worker and month are the same for all the rows and are bound once; the loop below changes
    // just the values that differ from row to row.
    q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month_);
    nb::db::Param& pDd = q.paramByName(QStringLiteral("DD"));
    nb::db::Param& pRiyousya = q.paramByName(QStringLiteral("RIYOUSYA_ID"));
    nb::db::Param& pStart = q.paramByName(QStringLiteral("START_JIKAN"));
    nb::db::Param& pEnd = q.paramByName(QStringLiteral("END_JIKAN"));
    nb::db::Param& pJikan = q.paramByName(QStringLiteral("SERVICE_JIKAN"));
    nb::db::Param& pBand = q.paramByName(QStringLiteral("SERVICE_JIKANTAI"));
    std::array<nb::db::Param*, 10> pKingaku{};
    // The pointer array counts from 0 while the columns and Kingaku count from 1: pKingaku[0] is
    // KINGAKU_1 and receives r.Kingaku[1].
    for (int n = 1; n <= 10; ++n)
        pKingaku[n - 1] = &q.paramByName(QStringLiteral("KINGAKU_%1").arg(n));
    for (const auto& r : rows) {
        pDd.setInteger(r.Dd);
        pRiyousya.setInteger(r.RiyousyaId);
        pStart.setString(r.StartJikan);
        pEnd.setString(r.EndJikan);
        pJikan.setDouble(r.ServiceJikan);
        pBand.setString(r.ServiceJikantai);
        for (int n = 1; n <= 10; ++n)
            pKingaku[n - 1]->setInt64(r.Kingaku[n]);
        q.execute();
    }
}

// Adds to the rows already stored and deletes nothing, so a caller that recomputes a month has to
// call DeleteMonthData first. A worker without lines, or an id of 0 or less, leads to an empty
// list of lines.
void THelperPayDb::WriteJisseki(int helperId, const THelperTanka& tanka)
{
    auto lines = ReadServiceLines({helperId});
    WriteJisseki(helperId, MakeJissekiRows(month_, tanka, lines[helperId]));
}

bool THelperPayDb::WriteSalary(int helperId)
{
    // Totals are 64-bit, like the amounts written to the activity rows.
    OneBasedArray<std::int64_t, 10> sums;
    {
        Query& q = st_->sums;
        q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
        q.paramByName(QStringLiteral("YYYYMM")).setInteger(month_);
        q.open();
        const bool any = !q.eof() && q.fieldByName(QStringLiteral("JISSEKI_COUNT")).asInt64() > 0;
        if (any)
            for (int n = 1; n <= 10; ++n)
                sums[n] = q.fieldByName(QStringLiteral("SUM_KINGAKU_%1").arg(n)).asInt64();
        // Closed on both paths before the pay row is written, so the query is free for the next
        // worker even when this one has no activity.
        q.close();
        if (!any)
            return false;
    }
    WriteSalaryRow(helperId, SalaryFromSums(sums));
    return true;
}

// Looks for the row first and then picks the statement. An update replaces every column it names,
// including CONFERENCE, VISIT and MODE, with what the argument holds, so a caller that wants to
// keep an old value must put it into the argument.
bool THelperPayDb::WriteSalaryRow(int helperId, const THelperSalary& s)
{
    Query& e = st_->salaryExists;
    e.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    e.paramByName(QStringLiteral("YYYYMM")).setInteger(month_);
    e.open();
    const bool exists = !e.eof();
    e.close();

    Query& q = exists ? st_->updateSalary : st_->insertSalary;
    q.paramByName(QStringLiteral("HELPER_ID")).setInteger(helperId);
    q.paramByName(QStringLiteral("YYYYMM")).setInteger(month_);
    for (int n = 1; n <= 15; ++n) {
        q.paramByName(QStringLiteral("SIKYU_%1").arg(n)).setInt64(s.Sikyu[n]);
        q.paramByName(QStringLiteral("KOUJO_%1").arg(n)).setInt64(s.Koujo[n]);
    }
    // An unset text is written as NULL and not as an empty string, so that an update also clears a
    // text stored earlier.
    auto setText = [&](const char* name, const std::optional<QString>& v) {
        if (v) q.paramByName(QLatin1String(name)).setString(*v);
        else q.paramByName(QLatin1String(name)).setNull();
    };
    setText("CONFERENCE", s.Conference);
    setText("VISIT", s.Visit);
    q.paramByName(QStringLiteral("MODE")).setInteger(s.Mode);
    q.execute();
    return !exists;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Database errors carry their text as a QString; the text of other exceptions is a plain byte
// string and is decoded in the local 8-bit encoding.
QString ErrorText(const std::exception& e)
{
    if (auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

TKeisanResult AutoKeisan(Connection& conn, int month, const std::vector<int>& helperIds,
                         const TRunWork& runWork)
{
    TKeisanResult result;
    // Repeated ids are dropped, or a worker would be computed and reported twice. The caller's
    // order is kept for the run and the result lists: 7, 3, 7, 0 becomes 7, 3.
    std::vector<int> ids;
    for (int id : helperIds)
        if (id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    if (ids.empty())
        return result;

    // The statements are tied to conn, and the lambdas below ignore the connection the runner
    // passes them. The runner must therefore open its transaction on this same connection, or the
    // commits and rollbacks would not cover this work.
    THelperPayDb db(conn, month);
    THelperTanka tanka;
    std::map<int, std::vector<TServiceLine>> lines;
    try {
        // Prices and lines are read in one unit of work that ends before the first worker's
        // begins. A failure of either read ends the run with PriceError, before anything is
        // deleted.
        runWork([&](Connection&) {
            tanka = HelperTankaForMonth(db.ReadTankaRows(), month);
            lines = db.ReadServiceLines(ids);
        });
    } catch (const std::exception& e) {
        result.PriceError = ErrorText(e);
        return result;
    }

    for (int id : ids) {
        bool manual = false;
        try {
            // Rows are computed before the unit of work opens, so an exception from the
            // computation is recorded for this worker without a transaction having been started.
            const std::vector<TJissekiRow> rows = MakeJissekiRows(month, tanka, lines[id]);
            runWork([&](Connection&) {
                // Asked inside the worker's own unit and ahead of the delete, which would remove
                // the row that holds the mode. Returning here lets the runner commit a unit that
                // has changed nothing.
                if (db.GetSalaryMode(id) != 0) {
                    manual = true;
                    return;
                }
                // The order matters: deleting after the insert would remove the new rows, and the
                // pay row is summed from what is stored, so it has to come last. A worker with no
                // lines and no manual rows ends up with no pay row and is still listed as
                // computed.
                db.DeleteMonthData(id);
                db.WriteJisseki(id, rows);
                db.WriteSalary(id);
            });
        } catch (const std::exception& e) {
            // The exception has already passed through the runner, which rolled this worker back;
            // continue keeps the worker out of the other two lists, so each id ends up in exactly
            // one.
            result.Failures.push_back({id, ErrorText(e)});
            continue;
        }
        (manual ? result.Manual : result.Computed).push_back(id);
    }
    return result;
}

QString AutoKeisanFailureText(const std::vector<TKeisanFailure>& failures,
                              const std::function<QString(int)>& nameOf)
{
    // The heading is returned even for an empty list, so callers test Failures before showing the
    // text.
    QString text = QStringLiteral("次のヘルパーの計算に失敗しました。");
    for (const auto& f : failures) {
        // nameOf may be an empty function; the id then stands in for the name, as it does for an
        // empty name.
        QString name = nameOf ? nameOf(f.HelperId) : QString();
        if (name.isEmpty())
            name = QString::number(f.HelperId);
        text += QStringLiteral("\n") + name + QStringLiteral("：") + f.Error;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// The pay settings

std::vector<int> LoadStartDates(Connection& conn)
{
    Query q(conn);
    q.setSql(QStringLiteral("SELECT START_DATE FROM M_HELPER_TANKA ORDER BY START_DATE DESC"));
    std::vector<int> out;
    for (q.open(); !q.eof(); q.next()) {
        const int v = q.fieldByName(QStringLiteral("START_DATE")).asInteger();
        // Rows whose start is not a real month are skipped, so the list can be shorter than the
        // table.
        if (IsValidStartMonth(v))
            out.push_back(v);
    }
    return out;
}

// Matches the start month exactly and does not search for the row in force: with a single row
// starting at 202404, asking for 202405 gives nothing.
std::optional<THelperTankaRow> LoadTankaRow(Connection& conn, int startDate)
{
    Query q(conn);
    q.setSql(QStringLiteral(
        "SELECT SIKYU_DAY, SINTAI_TANKA, KAJI_TANKA, IDOU_TANKA, IDOU_KAIGO_TANKA, JIKANGAI, "
        "START_DATE, END_DATE FROM M_HELPER_TANKA WHERE START_DATE = :START_DATE"));
    q.paramByName(QStringLiteral("START_DATE")).setInteger(startDate);
    q.open();
    if (q.eof())
        return std::nullopt;
    THelperTankaRow r;
    r.StartDate = q.fieldByName(QStringLiteral("START_DATE")).asInteger();
    r.EndDate = q.fieldByName(QStringLiteral("END_DATE")).asInteger();
    r.SikyuDay = q.fieldByName(QStringLiteral("SIKYU_DAY")).asInteger();
    r.SintaiTanka = q.fieldByName(QStringLiteral("SINTAI_TANKA")).asInteger();
    r.KajiTanka = q.fieldByName(QStringLiteral("KAJI_TANKA")).asInteger();
    r.IdouTanka = q.fieldByName(QStringLiteral("IDOU_TANKA")).asInteger();
    r.IdouKaigoTanka = q.fieldByName(QStringLiteral("IDOU_KAIGO_TANKA")).asInteger();
    r.Jikangai = q.fieldByName(QStringLiteral("JIKANGAI")).asInteger();
    return r;
}

std::optional<QString> LoadFooter(Connection& conn)
{
    Query q(conn);
    q.setSql(QStringLiteral("SELECT FOOTER_NAME FROM P_HELPER_FOOTER WHERE FOOTER_ID = 1"));
    q.open();
    // A missing row is kept apart from a stored footer that is empty.
    if (q.eof())
        return std::nullopt;
    return q.fieldByName(QStringLiteral("FOOTER_NAME")).asString();
}

// Both writes belong to the caller's transaction, so the caller can commit or roll back the footer
// and the prices together. The values are stored as given, without any check here.
void SaveHelperSetting(Connection& conn, const THelperTankaRow& row, const QString& footer)
{
    {
        Query q(conn);
        q.setSql(QStringLiteral("SELECT FOOTER_ID FROM P_HELPER_FOOTER WHERE FOOTER_ID = 1"));
        q.open();
        const bool exists = !q.eof();
        q.close();
        Query w(conn);
        w.setSql(exists ? QStringLiteral("UPDATE P_HELPER_FOOTER SET FOOTER_NAME = :FOOTER_NAME WHERE FOOTER_ID = 1")
                        : QStringLiteral("INSERT INTO P_HELPER_FOOTER (FOOTER_ID, FOOTER_NAME) VALUES (1, :FOOTER_NAME)"));
        w.paramByName(QStringLiteral("FOOTER_NAME")).setString(footer);
        w.execute();
    }
    Query q(conn);
    q.setSql(QStringLiteral("SELECT START_DATE FROM M_HELPER_TANKA WHERE START_DATE = :START_DATE"));
    q.paramByName(QStringLiteral("START_DATE")).setInteger(row.StartDate);
    q.open();
    const bool exists = !q.eof();
    q.close();
    Query w(conn);
    // Both statements use the same parameter names, so one set of bindings serves either.
    // START_DATE is the key: the update sets it to the value it already has, and saving under a
    // different start month inserts a new row and leaves the old one in place.
    w.setSql(exists
        ? QStringLiteral("UPDATE M_HELPER_TANKA SET SIKYU_DAY = :SIKYU_DAY, SINTAI_TANKA = :SINTAI_TANKA, "
                         "KAJI_TANKA = :KAJI_TANKA, IDOU_TANKA = :IDOU_TANKA, IDOU_KAIGO_TANKA = :IDOU_KAIGO_TANKA, "
                         "JIKANGAI = :JIKANGAI, START_DATE = :START_DATE, END_DATE = :END_DATE "
                         "WHERE START_DATE = :START_DATE")
        : QStringLiteral("INSERT INTO M_HELPER_TANKA (SIKYU_DAY, SINTAI_TANKA, KAJI_TANKA, IDOU_TANKA, "
                         "IDOU_KAIGO_TANKA, JIKANGAI, START_DATE, END_DATE) VALUES (:SIKYU_DAY, "
                         ":SINTAI_TANKA, :KAJI_TANKA, :IDOU_TANKA, :IDOU_KAIGO_TANKA, :JIKANGAI, "
                         ":START_DATE, :END_DATE)"));
    w.paramByName(QStringLiteral("SIKYU_DAY")).setInteger(row.SikyuDay);
    w.paramByName(QStringLiteral("SINTAI_TANKA")).setInteger(row.SintaiTanka);
    w.paramByName(QStringLiteral("KAJI_TANKA")).setInteger(row.KajiTanka);
    w.paramByName(QStringLiteral("IDOU_TANKA")).setInteger(row.IdouTanka);
    w.paramByName(QStringLiteral("IDOU_KAIGO_TANKA")).setInteger(row.IdouKaigoTanka);
    w.paramByName(QStringLiteral("JIKANGAI")).setInteger(row.Jikangai);
    w.paramByName(QStringLiteral("START_DATE")).setInteger(row.StartDate);
    w.paramByName(QStringLiteral("END_DATE")).setInteger(row.EndDate);
    w.execute();
}

} // namespace UnitHelperPay
