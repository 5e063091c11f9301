/*
 * Turns the database rows of one billing month and office into plain structs for the invoice, the
 * receipt and the proxy-receipt notice. The two month-row functions each run one ordered query,
 * fold its rows into one entry per recipient and then drop the recipients the claim side leaves
 * out. An invoice entry goes on to TSeikyuReader::Read, which adds the address data, the visits,
 * the car fares and the sum of the non-benefit lines. The reader keeps its month, office and five
 * statements between calls, so one Read has to finish before the next starts on the same object.
 */
#include "UnitSeikyuRead.h"

#include "claims/UnitSeikyuReader.h"
#include "my_year.h"

#include <QHash>

namespace nb::billing {

using nb::db::Connection;
using nb::db::Query;

namespace {

// CHAR columns come back padded; the slot texts compare without the trailing blanks, as the
// database compares them.
QString rtrim(const QString& s)
{
    // Walks back from the end over plain blanks only: "0930  " becomes "0930" and an all-blank
    // text becomes empty. Leading blanks and full-width blanks stay.
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString text(Query& q, const char* name) { return q.fieldByName(QString::fromLatin1(name)).asString(); }
// 64 bits for the yen amounts and their sums; inum below serves keys, codes and yyyymmdd dates,
// which fit an int.
std::int64_t num(Query& q, const char* name) { return q.fieldByName(QString::fromLatin1(name)).asInt64(); }
int inum(Query& q, const char* name) { return q.fieldByName(QString::fromLatin1(name)).asInteger(); }

// The month's days as the visit query reads them: FLOOR(SERVICE_DATE / 100) = month.
void bindMonthDays(Query& q, int month)
{
    // Month 202404 gives 20240400 to 20240499. BETWEEN includes both ends, so every two-digit day
    // part of the month is inside the range without knowing the month's length.
    q.paramByName(QStringLiteral("D1")).setInteger(month * 100);
    q.paramByName(QStringLiteral("D2")).setInteger(month * 100 + 99);
}

// The query must be open and standing on a row of a statement built from kRecipientColumns,
// because the fields are fetched by name. Moving on and closing stay with the caller.
TSeikyuRecipient recipientOf(Query& q)
{
    TSeikyuRecipient r;
    r.PostNumber = text(q, "POST_NUMBER");
    r.Address1 = text(q, "ADDRESS1");
    r.Address2 = text(q, "ADDRESS2");
    r.HuyoPostNumber = text(q, "HUYO_POST_NUMBER");
    r.HuyoAddress1 = text(q, "HUYO_ADDRESS1");
    r.HuyoAddress2 = text(q, "HUYO_ADDRESS2");
    r.RiyousyaName = text(q, "RIYOUSYA_NAME");
    r.HuyoName = text(q, "HUYO_NAME");
    r.JidouName = text(q, "JIDOU_NAME");
    r.HouKubun = inum(q, "HOU_KUBUN");
    return r;
}

// The select list shared by both recipient statements, ending in a blank so that a WHERE clause
// can follow directly. A field added to recipientOf needs its column here.
const char* kRecipientColumns =
    "SELECT RIYOUSYA_ID, HISTORY_NO, POST_NUMBER, ADDRESS1, ADDRESS2, HUYO_POST_NUMBER, HUYO_ADDRESS1,"
    " HUYO_ADDRESS2, RIYOUSYA_NAME, HUYO_NAME, JIDOU_NAME, HOU_KUBUN FROM M_RIYOUSYA ";

} // namespace

std::vector<TSeikyuMonthRow> ReadSeikyuMonthRows(Connection& db, int billingMonth, int office)
{
    Query q(db);
    // The test on R.USED_FLAG sits in the WHERE clause, so a total without a recipient row in use
    // drops out despite the LEFT JOIN; a missing office row does not drop it. The recipient is
    // joined by id alone, without the history number, so one total comes back once per history row
    // in use.
    q.setSql(QStringLiteral(
        "SELECT T.R_SERVICE_TOTAL_ID, T.RIYOUSYA_ID, T.RIYOUSYA_HISTORY_NO, T.JIGYO_SERVICE_ID,"
        " T.SIENHI_TOTAL_YEN, T.HONNIN_RIYOUSYA_HUTAN, T.HUYO_RIYOUSYA_HUTAN, T.JOGEN_KANRI_KEKKA,"
        " T.JOGEN_KANRI_GAKU, T.JOSEI_JITITAI, T.JOSEI_RIYOUSYA_FUTAN,"
        " J.SIEN_KUBUN_ID, J.JIGYO_SERVICE_ID AS OFFICE_SERVICE_ID"
        " FROM R_SERVICE_TOTAL T"
        " LEFT JOIN M_RIYOUSYA R ON R.RIYOUSYA_ID = T.RIYOUSYA_ID"
        " LEFT JOIN M_JIGYOSYA J ON J.JIGYOSYA_ID = T.JIGYOSYA_ID"
        " WHERE T.SERVICE_YMONTH = :MONTH AND T.JIGYOSYA_ID = :OFFICE AND T.JISSEKI_USED_SU > 0"
        " AND R.USED_FLAG = 1"
        " ORDER BY R.KANA, T.RIYOUSYA_ID, T.JIGYO_SERVICE_ID, T.R_SERVICE_TOTAL_ID"));
    q.paramByName(QStringLiteral("MONTH")).setInteger(billingMonth);
    q.paramByName(QStringLiteral("OFFICE")).setInteger(office);
    q.open();
    std::vector<TSeikyuMonthRow> rows;
    // Maps a recipient id to a position in rows, not to a pointer, because push_back may move the
    // elements.
    QHash<int, std::size_t> index;
    QHash<int, bool> seenTotals; // a recipient with two rows in use would repeat its totals
    for (; !q.eof(); q.next()) {
        const int totalId = inum(q, "R_SERVICE_TOTAL_ID");
        if (seenTotals.contains(totalId))
            continue;
        seenTotals.insert(totalId, true);
        const int id = inum(q, "RIYOUSYA_ID");
        auto it = index.constFind(id);
        if (it == index.constEnd()) {
            TSeikyuMonthRow row;
            row.RiyousyaId = id;
            row.Office.SienKubunId = inum(q, "SIEN_KUBUN_ID");
            row.Office.JigyoServiceId = inum(q, "OFFICE_SERVICE_ID");
            // The size is taken before the push_back, so it is the position the new row is about
            // to get: 0 for the first recipient, 1 for the second.
            it = index.insert(id, rows.size());
            rows.push_back(std::move(row));
        }
        TSeikyuTotal t;
        t.JigyoServiceId = inum(q, "JIGYO_SERVICE_ID");
        t.RiyousyaHistoryNo = inum(q, "RIYOUSYA_HISTORY_NO");
        t.SienhiTotalYen = num(q, "SIENHI_TOTAL_YEN");
        t.HonninRiyousyaHutan = num(q, "HONNIN_RIYOUSYA_HUTAN");
        t.HuyoRiyousyaHutan = num(q, "HUYO_RIYOUSYA_HUTAN");
        t.JogenKanriKekka = inum(q, "JOGEN_KANRI_KEKKA");
        t.JogenKanriGaku = num(q, "JOGEN_KANRI_GAKU");
        t.JoseiJititai = inum(q, "JOSEI_JITITAI");
        // NULL leaves the member as constructed, so a subsidy charge that was never entered stays
        // distinct from an entered 0.
        if (!q.fieldByName(QStringLiteral("JOSEI_RIYOUSYA_FUTAN")).isNull())
            t.JoseiRiyousyaFutan = num(q, "JOSEI_RIYOUSYA_FUTAN");
        rows[*it].Totals.push_back(t);
    }
    q.close();
    // A recipient whose month row the record form's close refuses (no amount after management
    // under a managed result, ...) is left out as the claim run leaves him out: his charge is
    // not known. A mobility-support office's claim run judges the rows of such offices only.
    if (!rows.empty()) {
        // The query is limited to one office, so the first row's support class holds for all rows.
        // The removal has to come after the loop, since erasing shifts the positions that index
        // holds.
        const std::set<int> leftOut = nb::claims::ReadMonthRowLeftOut(db, billingMonth, rows.front().Office.SienKubunId == 2);
        std::erase_if(rows, [&](const TSeikyuMonthRow& r) { return leftOut.count(r.RiyousyaId) > 0; });
    }
    return rows;
}

TSeikyuIssuer ReadSeikyuIssuer(Connection& db)
{
    Query q(db);
    q.setSql(QStringLiteral(
        "SELECT JIGYOUSYA_ID, JIGYOUSYA_NAME, JIGYOUSYA_ADDR1, JIGYOUSYA_ADDR2, JIGYOUSYA_POST_NO,"
        " JIGYOUSYA_TEL_NO, JIGYOUSYA_FAX_NO FROM M_JIGYOUSYA_SEIKYU WHERE JIGYOUSYA_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(1);
    q.open();
    TSeikyuIssuer s;
    // Without the row, Found stays false and the texts stay empty; the caller has to look at Found
    // to tell this from an issuer with blank fields.
    if (!q.eof()) {
        s.Found = true;
        s.Name = text(q, "JIGYOUSYA_NAME");
        s.Address1 = text(q, "JIGYOUSYA_ADDR1");
        s.Address2 = text(q, "JIGYOUSYA_ADDR2");
        s.PostNo = text(q, "JIGYOUSYA_POST_NO");
        s.TelNo = text(q, "JIGYOUSYA_TEL_NO");
        s.FaxNo = text(q, "JIGYOUSYA_FAX_NO");
    }
    q.close();
    return s;
}

// State kept between Read calls: the month and office bound each time, and one query object per
// statement, so that only the parameters change from recipient to recipient.
struct TSeikyuReader::Impl {
    Impl(Connection& db) : recipient(db), latest(db), visits(db), fares(db), gai(db) {}
    int month = 0, office = 0;
    Query recipient, latest, visits, fares, gai;
};

// Only sets the statement texts and notes the month and office; no query is opened before Read.
TSeikyuReader::TSeikyuReader(Connection& db, int billingMonth, int office) : d_(std::make_unique<Impl>(db))
{
    d_->month = billingMonth;
    d_->office = office;
    d_->recipient.setSql(QString::fromLatin1(kRecipientColumns)
                         + QStringLiteral("WHERE RIYOUSYA_ID = :ID AND HISTORY_NO = :HISTORY_NO"));
    // Returns all history rows of the recipient, newest first; Read takes the first one and closes
    // the query.
    d_->latest.setSql(QString::fromLatin1(kRecipientColumns)
                      + QStringLiteral("WHERE RIYOUSYA_ID = :ID ORDER BY HISTORY_NO DESC"));
    // "+ 0" keeps the engine on the recipient's index: the office and the month's days match
    // most rows of their own indexes, and walking those costs milliseconds per recipient. The
    // engine puts the rows in their order itself.
    d_->visits.setSql(QStringLiteral(
        "SELECT SERVICE_MEISAI_ID, SERVICE_NAIYO_ID, SERVICE_DATE, START_JIKAN, END_JIKAN, SERVICE_CODE,"
        " SERVICE_JIKAN_TANI, HELPER_NUMBER, HONNIN_HUTAN, HUYOU_HUTAN FROM R_SERVICE_MEISAI"
        " WHERE RIYOUSYA_ID = :ID AND JIGYOSYA_ID + 0 = :OFFICE AND SERVICE_DATE + 0 BETWEEN :D1 AND :D2"));
    // Has no office parameter, unlike the visits and the sum below, so Read binds only the
    // recipient and the days here.
    d_->fares.setSql(QStringLiteral(
        "SELECT SERVICE_GAI_MEISAI_ID, SERVICE_MEISAI_ID, SERVICE_DATE, START_JIKAN, END_JIKAN, SERVICE_YEN"
        " FROM R_SERVICE_GAI_MEISAI WHERE RIYOUSYA_ID = :ID AND CAR_FARE = 1"
        " AND SERVICE_DATE + 0 BETWEEN :D1 AND :D2 ORDER BY SERVICE_GAI_MEISAI_ID"));
    // An aggregate without GROUP BY returns one row even when nothing matches, and SUM is then
    // NULL. The line count is selected beside it to tell "no lines" from a sum of 0. Car-fare
    // lines are not excluded from this sum.
    d_->gai.setSql(QStringLiteral(
        "SELECT COUNT(*) AS GAI_LINES, SUM(SERVICE_YEN) AS MEISAI_SUM FROM R_SERVICE_GAI_MEISAI"
        " WHERE RIYOUSYA_ID = :ID AND JIGYOSYA_ID + 0 = :OFFICE AND SERVICE_DATE + 0 BETWEEN :FIRST AND :LAST"));
}

// Defaulted here and not in the header, because unique_ptr can delete Impl only where the struct
// is complete.
TSeikyuReader::~TSeikyuReader() = default;

TSeikyuInput TSeikyuReader::Read(const TSeikyuMonthRow& row)
{
    TSeikyuInput in;
    in.BillingMonth = d_->month;
    in.Office = row.Office;
    in.Totals = row.Totals;

    // The history row the month total names; the latest one when it is missing.
    Query& r = d_->recipient;
    r.paramByName(QStringLiteral("ID")).setInteger(row.RiyousyaId);
    // Without totals the lookup asks for history number 0; if no such row exists, the fallback
    // below picks the latest.
    r.paramByName(QStringLiteral("HISTORY_NO")).setInteger(row.Totals.empty() ? 0 : row.Totals.front().RiyousyaHistoryNo);
    r.open();
    if (!r.eof())
        in.Recipient = recipientOf(r);
    r.close();
    // Recipient is still empty only when the named history row was not found. If the second lookup
    // finds nothing either, it stays empty and the rest is read all the same.
    if (!in.Recipient) {
        Query& l = d_->latest;
        l.paramByName(QStringLiteral("ID")).setInteger(row.RiyousyaId);
        l.open();
        if (!l.eof())
            in.Recipient = recipientOf(l);
        l.close();
    }

    Query& v = d_->visits;
    v.paramByName(QStringLiteral("ID")).setInteger(row.RiyousyaId);
    v.paramByName(QStringLiteral("OFFICE")).setInteger(d_->office);
    bindMonthDays(v, d_->month);
    v.open();
    for (; !v.eof(); v.next()) {
        TSeikyuVisitRow x;
        x.ServiceMeisaiId = inum(v, "SERVICE_MEISAI_ID");
        x.ServiceNaiyoId = inum(v, "SERVICE_NAIYO_ID");
        x.ServiceDate = inum(v, "SERVICE_DATE");
        // Both visit and car-fare times are trimmed the same way, so that equal slots compare
        // equal between the two lists.
        x.StartJikan = rtrim(text(v, "START_JIKAN"));
        x.EndJikan = rtrim(text(v, "END_JIKAN"));
        x.ServiceCode = inum(v, "SERVICE_CODE");
        x.ServiceJikanTani = inum(v, "SERVICE_JIKAN_TANI");
        x.HelperNumber = inum(v, "HELPER_NUMBER");
        x.HonninHutan = num(v, "HONNIN_HUTAN");
        x.HuyouHutan = num(v, "HUYOU_HUTAN");
        in.Visits.push_back(std::move(x));
    }
    v.close();

    Query& f = d_->fares;
    f.paramByName(QStringLiteral("ID")).setInteger(row.RiyousyaId);
    bindMonthDays(f, d_->month);
    f.open();
    for (; !f.eof(); f.next()) {
        TSeikyuCarFare x;
        x.ServiceMeisaiId = inum(f, "SERVICE_MEISAI_ID");
        x.ServiceDate = inum(f, "SERVICE_DATE");
        x.StartJikan = rtrim(text(f, "START_JIKAN"));
        x.EndJikan = rtrim(text(f, "END_JIKAN"));
        x.ServiceYen = num(f, "SERVICE_YEN");
        in.CarFares.push_back(std::move(x));
    }
    f.close();

    Query& g = d_->gai;
    g.paramByName(QStringLiteral("ID")).setInteger(row.RiyousyaId);
    g.paramByName(QStringLiteral("OFFICE")).setInteger(d_->office);
    // Real calendar days here, unlike bindMonthDays: for 202404 the range is 20240401 to 20240430,
    // so a stored day part of 00 or one past the month's end is not summed.
    g.paramByName(QStringLiteral("FIRST")).setInteger(d_->month * 100 + 1);
    g.paramByName(QStringLiteral("LAST")).setInteger(d_->month * 100 + DaysInMonthYm(d_->month));
    g.open();
    // GaiSum is set only when at least one line exists, so lines adding up to 0 still give a value
    // while no lines give none.
    if (!g.eof() && num(g, "GAI_LINES") > 0)
        in.GaiSum = num(g, "MEISAI_SUM");
    g.close();
    return in;
}

std::vector<TDairiMonthRow> ReadDairiMonthRows(Connection& db, int billingMonth, int office)
{
    Query q(db);
    // The COALESCE picks exactly one history number: if a total names 3 but only 1 and 2 exist,
    // the first subquery is NULL and MAX gives 2. Totals are therefore not repeated per history
    // row, and no check for seen totals is needed below. There is no filter on delivered entries
    // or on USED_FLAG, so this list can hold recipients the invoice list does not.
    q.setSql(QStringLiteral(
        "SELECT T.R_SERVICE_TOTAL_ID, T.RIYOUSYA_ID, T.SIENHI_TOTAL_YEN, T.HONNIN_RIYOUSYA_HUTAN,"
        " T.JOSEI_JITITAI, T.JOSEI_SEIKYU, T.JOSEI_RIYOUSYA_FUTAN,"
        " R.RIYOUSYA_NAME, S.SICHOSON_NAME, J.JIGYOSYA_NAME, J.POST_NUMBER, J.ADDRESS1, J.ADDRESS2,"
        " J.SIEN_KUBUN_ID, J.JIGYO_SERVICE_ID"
        " FROM R_SERVICE_TOTAL T"
        " LEFT JOIN M_JIGYOSYA J ON J.JIGYOSYA_ID = T.JIGYOSYA_ID"
        // The history row the total names; the latest one when it is missing.
        " LEFT JOIN M_RIYOUSYA R ON R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = COALESCE("
        "   (SELECT H.HISTORY_NO FROM M_RIYOUSYA H WHERE H.RIYOUSYA_ID = T.RIYOUSYA_ID"
        "    AND H.HISTORY_NO = T.RIYOUSYA_HISTORY_NO),"
        "   (SELECT MAX(L.HISTORY_NO) FROM M_RIYOUSYA L WHERE L.RIYOUSYA_ID = T.RIYOUSYA_ID))"
        " LEFT JOIN M_SICHOSON S ON S.SICHOSON_ID = R.SIKYU_SICHOSON_ID"
        " WHERE T.JIGYOSYA_ID = :OFFICE AND T.SERVICE_YMONTH = :MONTH"
        " ORDER BY R.KANA, T.RIYOUSYA_ID, T.JIGYO_SERVICE_ID, T.R_SERVICE_TOTAL_ID"));
    q.paramByName(QStringLiteral("MONTH")).setInteger(billingMonth);
    q.paramByName(QStringLiteral("OFFICE")).setInteger(office);
    q.open();
    std::vector<TDairiMonthRow> rows;
    QHash<int, std::size_t> index;
    for (; !q.eof(); q.next()) {
        const int id = inum(q, "RIYOUSYA_ID");
        auto it = index.constFind(id);
        // The names and the office address come from the recipient's first total in reading order;
        // later totals add only their amounts.
        if (it == index.constEnd()) {
            TDairiMonthRow row;
            row.RiyousyaId = id;
            row.RiyousyaName = text(q, "RIYOUSYA_NAME");
            row.SichosonName = text(q, "SICHOSON_NAME");
            row.OfficeName = text(q, "JIGYOSYA_NAME");
            row.OfficePost = text(q, "POST_NUMBER");
            row.OfficeAddress1 = text(q, "ADDRESS1");
            row.OfficeAddress2 = text(q, "ADDRESS2");
            it = index.insert(id, rows.size());
            rows.push_back(std::move(row));
        }
        TDairiTotal t;
        t.SienKubunId = inum(q, "SIEN_KUBUN_ID");
        t.JigyoServiceId = inum(q, "JIGYO_SERVICE_ID");
        t.SienhiTotalYen = num(q, "SIENHI_TOTAL_YEN");
        t.HonninRiyousyaHutan = num(q, "HONNIN_RIYOUSYA_HUTAN");
        t.JoseiJititai = inum(q, "JOSEI_JITITAI");
        t.JoseiSeikyu = num(q, "JOSEI_SEIKYU");
        t.JoseiRiyousyaFutan = num(q, "JOSEI_RIYOUSYA_FUTAN");
        rows[*it].Totals.push_back(t);
    }
    q.close();
    // What the office received for a recipient is the claim's: one whose month row the claim
    // leaves out (its charge not known) has received nothing yet, as the invoice leaves him out.
    if (!rows.empty() && !rows.front().Totals.empty()) {
        // The support class is kept on the totals here, not on the row, hence the extra check for
        // an empty list before front().
        const std::set<int> leftOut =
            nb::claims::ReadMonthRowLeftOut(db, billingMonth, rows.front().Totals.front().SienKubunId == 2);
        std::erase_if(rows, [&](const TDairiMonthRow& r) { return leftOut.count(r.RiyousyaId) > 0; });
    }
    return rows;
}

} // namespace nb::billing
