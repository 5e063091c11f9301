/*
 * Builds the SQL texts of the municipality claim list and its breakdown and does the arithmetic
 * around them: claim-month digits, list totals, page plans and month steps. Both statements take
 * their units from the same month rule, which is what lets the breakdown lines add up to the group
 * row they belong to. The functions keep no state and run no query; a caller binds the parameters
 * and executes the text. Months are yyyymm integers throughout, so plain comparison orders them.
 */
#include "UnitSichosonSeikyu.h"

#include "UnitShare.h"
#include "my_year.h"

#include <QDate>

namespace nb::billing {

namespace {

// The units of a month total under the month's rule.
QString unitsTerm(int serviceMonth)
{
    // The raw column may stay NULL here, since SUM skips it. From 201204 on each term needs its
    // COALESCE: a single NULL in an addition makes the whole sum NULL, and the recipient's units
    // would vanish from the group. So 201203 gives one column, 202209 four terms and 202210 five.
    if (serviceMonth < 201204) return QStringLiteral("R_SERVICE_TOTAL.SERVICE_TOTAL_YEN");
    QString t = QStringLiteral(
        "COALESCE(R_SERVICE_TOTAL.SERVICE_TOTAL_YEN,0)"
        "+COALESCE(R_SERVICE_TOTAL.KYOTAKU_TOKUTEI_POINT,0)"
        "+COALESCE(R_SERVICE_TOTAL.SYOGU_KAIZEN_POINT,0)"
        "+COALESCE(R_SERVICE_TOTAL.TOKUTEI_SYOGU_KAIZEN_POINT,0)");
    if (serviceMonth >= 202210) t += QStringLiteral("+COALESCE(R_SERVICE_TOTAL.BASEUP_KASAN_POINT,0)");
    return t;
}

QString amount(int serviceMonth, const char* column)
{
    // The column name goes into the SQL text as it is, so it must be a literal from this code and
    // not input.
    const QString c = QStringLiteral("R_SERVICE_TOTAL.") + QString::fromLatin1(column);
    return serviceMonth < 201204 ? c : QStringLiteral("COALESCE(%1,0)").arg(c);
}

} // namespace

QString SichosonListSql(int m)
{
    // COUNT counts month totals, not distinct people: a recipient with two totals in a group
    // counts as 2. The outer joins keep totals whose office, recipient or municipality row is
    // missing; those without a municipality form one NULL group per office. HAVING tests the raw
    // units, so a group with only added points is left out, and a NULL sum fails the test too.
    return QStringLiteral(
               "SELECT R_SERVICE_TOTAL.SERVICE_YMONTH AS YMONTH, M_SICHOSON.SICHOSON_ID, "
               "M_SICHOSON.SICHOSON_NAME AS SI_NAME, M_JIGYOSYA.JIGYOSYA_ID, "
               "M_JIGYOSYA.JIGYOSYA_NAME AS JI_NAME, COUNT(R_SERVICE_TOTAL.RIYOUSYA_ID) AS RIYOU_SU, "
               "SUM(%1) AS SIENHI_TOTAL_YEN, SUM(%2) AS HONNIN_HUTAN, SUM(%3) AS HUYO_HUTAN, "
               "SUM(%4) AS SERVICE_TOTAL_YEN, SUM(%5) AS SIENHI_SEIKYU_YEN "
               "FROM M_JIGYOSYA RIGHT OUTER JOIN R_SERVICE_TOTAL "
               "ON M_JIGYOSYA.JIGYOSYA_ID = R_SERVICE_TOTAL.JIGYOSYA_ID "
               "LEFT OUTER JOIN M_RIYOUSYA ON R_SERVICE_TOTAL.RIYOUSYA_ID = M_RIYOUSYA.RIYOUSYA_ID "
               "AND R_SERVICE_TOTAL.RIYOUSYA_HISTORY_NO = M_RIYOUSYA.HISTORY_NO "
               "LEFT OUTER JOIN M_SICHOSON ON M_RIYOUSYA.SIKYU_SICHOSON_ID = M_SICHOSON.SICHOSON_ID "
               "WHERE R_SERVICE_TOTAL.SERVICE_YMONTH = :SERVICE_MONTH "
               "GROUP BY M_SICHOSON.SICHOSON_ID, M_JIGYOSYA.JIGYOSYA_ID, M_SICHOSON.SICHOSON_NAME, "
               "M_JIGYOSYA.JIGYOSYA_NAME, R_SERVICE_TOTAL.SERVICE_YMONTH "
               "HAVING SUM(R_SERVICE_TOTAL.SERVICE_TOTAL_YEN)<>0 "
               "ORDER BY M_JIGYOSYA.JIGYOSYA_ID, M_SICHOSON.SICHOSON_ID")
        .arg(amount(m, "SIENHI_TOTAL_YEN"), amount(m, "HONNIN_RIYOUSYA_HUTAN"),
             amount(m, "HUYO_RIYOUSYA_HUTAN"), unitsTerm(m), amount(m, "SIENHI_SEIKYU_YEN"));
}

QString SichosonDetailSql(int m, bool noSichoson)
{
    // Before 201204 the list adds the raw units only; the lines do the same (0 for empty).
    const QString units = m < 201204 ? QStringLiteral("COALESCE(R_SERVICE_TOTAL.SERVICE_TOTAL_YEN,0)")
                                     : unitsTerm(m);
    // With noSichoson the text contains no SICHOSON_ID parameter, because "= NULL" would match
    // nothing; the caller must then not bind one. The joins follow the list's, including the
    // history number, so a total lands under the same municipality in both.
    return QStringLiteral(
               "SELECT R_SERVICE_TOTAL.SERVICE_YMONTH, R_SERVICE_TOTAL.RIYOUSYA_ID, "
               "R_SERVICE_TOTAL.JIGYOSYA_ID, M_SICHOSON.SICHOSON_ID, M_RIYOUSYA.JYUKYUSYA_NO, "
               "M_RIYOUSYA.RIYOUSYA_NAME, M_RIYOUSYA.JIDOU_NAME, %1 AS SERVICE_TOTAL_YEN, "
               "COALESCE(R_SERVICE_TOTAL.SIENHI_TOTAL_YEN,0) AS SIENHI_TOTAL_YEN, "
               "COALESCE(R_SERVICE_TOTAL.SIENHI_SEIKYU_YEN,0) AS SIENHI_SEIKYU_YEN, "
               "COALESCE(R_SERVICE_TOTAL.HONNIN_RIYOUSYA_HUTAN,0) AS HONNIN_HUTAN, "
               "COALESCE(R_SERVICE_TOTAL.HUYO_RIYOUSYA_HUTAN,0) AS HUYO_HUTAN "
               "FROM R_SERVICE_TOTAL LEFT JOIN M_RIYOUSYA "
               "ON R_SERVICE_TOTAL.RIYOUSYA_ID = M_RIYOUSYA.RIYOUSYA_ID "
               "AND R_SERVICE_TOTAL.RIYOUSYA_HISTORY_NO = M_RIYOUSYA.HISTORY_NO "
               "LEFT JOIN M_JIGYOSYA ON R_SERVICE_TOTAL.JIGYOSYA_ID = M_JIGYOSYA.JIGYOSYA_ID "
               "LEFT JOIN M_SICHOSON ON M_RIYOUSYA.SIKYU_SICHOSON_ID = M_SICHOSON.SICHOSON_ID "
               "WHERE R_SERVICE_TOTAL.SERVICE_YMONTH = :SERVICE_MONTH "
               "AND R_SERVICE_TOTAL.JIGYOSYA_ID = :JIGYOSYA_ID AND %2 "
               "ORDER BY M_RIYOUSYA.KANA, R_SERVICE_TOTAL.RIYOUSYA_ID")
        .arg(units, noSichoson ? QStringLiteral("M_SICHOSON.SICHOSON_ID IS NULL")
                               : QStringLiteral("M_SICHOSON.SICHOSON_ID = :SICHOSON_ID"));
}

TClaimMonthBoxes ClaimMonthBoxes(int serviceMonth)
{
    // The first day of the month decides the era. The era date carries the year above its last
    // four digits, so 60401 gives year 6: tens digit 0, units digit "6".
    const TEraDate e = DateToEra(serviceMonth * 100 + 1);
    const int eraYear = e.EraDate / 10000;
    const int month = serviceMonth % 100;
    TClaimMonthBoxes b;
    b.EraName = EraTable[e.Row].EraNameText();
    b.EraYearTens = PadNumLeft(eraYear / 10 % 10, 1);
    b.EraYearUnits = QString::number(eraYear % 10);
    b.MonthTens = PadNumLeft(month / 10, 1);
    b.MonthUnits = QString::number(month % 10);
    return b;
}

// Adds up whatever rows it is given, so recipients already taken off the groups are not in the
// totals. No rows give all zeros.
TSichosonTotals SichosonTotals(const std::vector<TSichosonRow>& rows)
{
    TSichosonTotals t;
    for (const TSichosonRow& r : rows) {
        t.RiyouSu += r.RiyouSu;
        t.ServiceTotalYen += r.ServiceTotalYen;
        t.SienhiTotalYen += r.SienhiTotalYen;
        t.SienhiSeikyuYen += r.SienhiSeikyuYen;
        t.HonninHutan += r.HonninHutan;
    }
    return t;
}

std::vector<TListPage> SichosonListPages(int rowCount)
{
    std::vector<TListPage> pages;
    // 80 rows give pages of 35, 35 and 10, the last one with the totals; 70 rows give two full
    // pages. No rows give no page at all, hence the check before back().
    for (int first = 0; first < rowCount; first += SichosonListRowsPerPage)
        pages.push_back({first, std::min(SichosonListRowsPerPage, rowCount - first), false});
    if (!pages.empty()) pages.back().Totals = true;
    return pages;
}

std::vector<TDetailPage> SichosonDetailPages(const std::vector<int>& recipientsPerGroup)
{
    std::vector<TDetailPage> pages;
    for (int g = 0; g < static_cast<int>(recipientsPerGroup.size()); ++g) {
        const int n = recipientsPerGroup[g];
        int first = 0;
        // The body runs at least once, so a group without recipients still gets a page with 0
        // lines. 70 recipients give 32, 32 and 6 lines, the last two pages marked as continued;
        // exactly 64 give two pages, not a third empty one.
        do {
            pages.push_back({g, first, std::min(SichosonDetailLinesPerPage, std::max(0, n - first)),
                             first > 0});
            first += SichosonDetailLinesPerPage;
        } while (first < n);
    }
    return pages;
}

namespace {
// QDate also accepts negative years, so the year is checked separately.
bool validMonth(int year, int month) { return QDate(year, month, 1).isValid() && year > 0; }
int ymOf(const QDate& d) { return d.year() * 100 + d.month(); }
} // namespace

int SichosonStepDown(int year, int month)
{
    if (!validMonth(year, month)) return 200304;
    const QDate d(year, month, 1);
    // 202401 goes to 202312. A month at or before 200304 comes back unchanged.
    return d > QDate(2003, 4, 1) ? ymOf(d.addMonths(-1)) : ymOf(d);
}

int SichosonStepUp(int year, int month)
{
    // An invalid entry steps from 200304 and so gives 200305; 202312 gives 202401. There is no
    // upper limit.
    const QDate d = validMonth(year, month) ? QDate(year, month, 1) : QDate(2003, 4, 1);
    return ymOf(d.addMonths(1));
}

} // namespace nb::billing
