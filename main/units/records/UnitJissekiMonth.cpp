/*
 * Reads and changes what is stored for one recipient, office and service kind in a month, and
 * judges the upper-limit management amounts. kMonthWhere and BindMonth belong together and give
 * the single-table statements the same scope; joined queries spell the conditions out but bind
 * them the same way. Writing functions work in the caller's transaction and do not commit. The
 * amount rules need no database: JogenKanriGakuRefusal holds them, and the close check, the choice
 * of the amount to save and the check of a stored row go through it, so a change there affects all
 * three.
 */
#include "UnitJissekiMonth.h"

#include "UniKokuhoCode_H2404.h"
#include "UnitJigyo.h"
#include "UnitVisitStore.h"
#include "UnitShare.h"
#include "UnitMonthRead.h"
#include "UnitMonthTotalEra.h"
#include "UnitStrConv.h"
#include "my_year.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace nb::records {

using nb::db::Query;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// A real first day, 20240401 for 202404. Together with JissekiLastDate it forms the closed range
// for BETWEEN.
int FirstDate(int ym) { return ym * 100 + 1; }

// The statement must contain the parameter names bound here. With office false JIGYOSYA_ID is left
// out, for a statement without that condition.
void BindMonth(Query& q, const TJissekiMonthKey& key, bool office = true)
{
    q.paramByName(QStringLiteral("FROM_DATE")).setInteger(FirstDate(key.YMonth));
    q.paramByName(QStringLiteral("TO_DATE")).setInteger(JissekiLastDate(key.YMonth));
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
    q.paramByName(QStringLiteral("KIND")).setInteger(key.Kind);
    if (office)
        q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
}

// The column names carry no table alias, so this text suits statements on a single table. The
// blanks at both ends matter, because it is joined directly to the words before and after it.
const char* kMonthWhere =
    " SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND RIYOUSYA_ID = :RIYOUSYA_ID "
    " AND JIGYO_SERVICE_ID = :KIND AND JIGYOSYA_ID = :JIGYOSYA_ID ";

// Code 1 is kept out of the search and, like an unknown code, gets the short name of the first
// table entry. The table must therefore not be empty, and its first entry must remain the
// fallback.
QString SikakuShortName(int sikaku)
{
    for (const auto& c : UniKokuhoCode_H2404::SikakuCodes)
        if (c.Code == sikaku && sikaku != 1)
            return c.ShortName;
    return UniKokuhoCode_H2404::SikakuCodes[0].ShortName;
}

} // namespace

// The day count is added to the month shifted by two digits: with 30 days, 202404 becomes
// 20240430.
int JissekiLastDate(int ymonth) { return ymonth * 100 + DaysInMonthYm(ymonth); }

// Highest content number that belongs to a kind. The visit list and the calendar use it as the
// upper limit of their queries, so a content above it does not appear there.
int MaxContentOf(int kind)
{
    if (kind == KindIdou)
        return 3;
    // Day service, short stay and community living list contents 1 and 2, as mobility.
    return kind >= 3 && kind <= 5 ? 2 : 5;
}

// Qt counts Monday as 1 to Sunday as 7. The remainder turns Sunday into 0, and adding 1 gives
// Sunday 1, Monday 2 and Saturday 7. That leaves 0 free for a number that is no date.
int WeekdayNumber(int ymd)
{
    const std::optional<QDate> d = TryYmdToDate(ymd);
    if (!d)
        return 0;
    return d->dayOfWeek() % 7 + 1;
}

std::optional<int> TimeTextMinutes(const QString& text)
{
    // One or two digits for the hour but exactly two for the minutes, with spaces allowed outside:
    // " 9:05 " is accepted, "9:5" is not. Without the Unicode option \d matches ASCII digits, so
    // full-width digits are refused.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt(), n = m.captured(2).toInt();
    // Hour 24 is let through so that a visit can end at midnight: 24:00 gives 1440.
    if (h > 24 || n > 59)
        return std::nullopt;
    return h * 60 + n;
}

// Turns the stored lines of the month into list rows and marks the lines that continue the visit
// above. The marks compare a row with the one before it, so they depend on the sort order of the
// query.
std::vector<TVisitListRow> ReadVisitList(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key)
{
    const nb::db::KeepPrepared keep(db);  // read each time a record form opens
    std::vector<TVisitListRow> rows;
    Query q(db, &tr);
    // DISTINCT folds lines that agree in all selected columns, so adding a column can split rows
    // that were one. ORDER BY counts column positions: date, start, helper number, end, content,
    // addition code, extra-service id. Inserting a column in the middle of the list shifts these
    // numbers, and the lines of one visit would no longer stand together.
    q.setSql(QStringLiteral(
        "SELECT DISTINCT M.SERVICE_DATE, M.SERVICE_NAIYO_ID, M.START_JIKAN, M.END_JIKAN, M.SERVICE_JIKAN, "
        "  M.HELPER_NUMBER AS HELPER_NINZU, M.TEKIYOU, H1.HELPER_NAME AS HELPER_NAME, H1.SIKAKU_ID1 AS SIKAKU_ID1, "
        "  H2.HELPER_NAME AS HELPER_NAME1, H2.SIKAKU_ID1 AS SIKAKU_ID11, G.SERVICE_MEISAI_ID AS GAI_ID, "
        "  COALESCE(M.UNTEN, 0) AS UNTEN, COALESCE(M.KASAN_CODE, 0) AS KASAN_CODE "
        "FROM R_SERVICE_MEISAI M "
        "LEFT JOIN M_HELPER H1 ON H1.HELPER_ID = M.HELPER_ID1 "
        "LEFT JOIN M_HELPER H2 ON H2.HELPER_ID = M.HELPER_ID2 "
        "LEFT JOIN R_SERVICE_GAI_MEISAI G ON G.SERVICE_MEISAI_ID = M.SERVICE_MEISAI_ID "
        "WHERE M.SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND M.RIYOUSYA_ID = :RIYOUSYA_ID "
        "  AND M.JIGYO_SERVICE_ID = :KIND AND M.JIGYOSYA_ID = :JIGYOSYA_ID "
        "  AND M.SERVICE_NAIYO_ID BETWEEN 1 AND :MAX_NAIYO "
        // The recipient's month through the recipient's index (see UnitMonthRead.h).
        "PLAN JOIN (JOIN (JOIN (M INDEX (R_SERVICE_MEISAI_IDX1), H1 INDEX (PK_M_HELPER)), "
        "  H2 INDEX (PK_M_HELPER)), G INDEX (R_SERVICE_GAI_MEISAI_IDX2)) "
        "ORDER BY 1, 3, 6, 4, 2, 14, 12"));
    BindMonth(q, key);
    q.paramByName(QStringLiteral("MAX_NAIYO")).setInteger(MaxContentOf(key.Kind));
    q.open();
    int prevDate = 0, prevContent = 0, prevHelper = -1;
    QString prevStart, prevEnd;
    // Used as a sign that a row came before, and not dereferenced: it points into rows, whose
    // elements may move when the vector grows. Earlier rows are reached by index instead.
    TVisitListRow* visit = nullptr;
    for (; !q.eof(); q.next()) {
        auto I = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asInteger(); };
        auto T = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asString(); };
        TVisitListRow r;
        r.Date = I("SERVICE_DATE");
        r.Content = I("SERVICE_NAIYO_ID");
        r.Start = T("START_JIKAN");
        r.End = T("END_JIKAN");
        r.Jikan = T("SERVICE_JIKAN");
        r.HelperNumber = I("HELPER_NINZU");
        r.Tekiyou = T("TEKIYOU");
        r.GaiId = I("GAI_ID");
        r.Unten = I("UNTEN");
        r.KasanCode = I("KASAN_CODE");
        // An addition line is shown by its addition code, another line by its content number.
        r.Code = r.KasanCode != 0 ? r.KasanCode : r.Content;
        r.FirstOfDay = r.Date != prevDate;
        // A line continues the visit when date, start, end, helper number and content equal those
        // of the row above. Two lines of 09:00 to 10:00 with one helper and the same content form
        // one visit, even if the second carries an addition code.
        r.Continuation = !r.FirstOfDay && r.Start == prevStart && r.End == prevEnd && r.HelperNumber == prevHelper &&
                         r.Content == prevContent;
        // The month's upper-limit management addition line borrows the last visit's workers
        // for its row but is no work of theirs: it shows no care worker.
        if (r.KasanCode == UniKokuhoCode_H2404::JougenKanriKasan.Code) {
        } else if (!T("HELPER_NAME").isEmpty()) {
            // A row shows one care worker: the first helper, or the second when the first has no
            // name. The qualification is taken from the same helper as the name.
            r.HelperName = T("HELPER_NAME");
            r.Sikaku = SikakuShortName(I("SIKAKU_ID1"));
        } else if (!T("HELPER_NAME1").isEmpty()) {
            r.HelperName = T("HELPER_NAME1");
            r.Sikaku = SikakuShortName(I("SIKAKU_ID11"));
        }
        prevDate = r.Date;
        prevStart = r.Start;
        prevEnd = r.End;
        prevHelper = r.HelperNumber;
        prevContent = r.Content;
        rows.push_back(r);
        TVisitListRow& back = rows.back();
        if (!back.Continuation || !visit) {
            // The first row of a visit supplies its own times and helper number as the key; the
            // rows continuing it take the key over below.
            back.KeyStart = back.Start;
            back.KeyEnd = back.End;
            back.KeyHelperNumber = back.HelperNumber;
        } else {
            // The row before the new one sits at size - 2, since the new one is already in the
            // vector. It exists, because a continuation needs an earlier row of the same day.
            // Copying from neighbour to neighbour carries the first row's key through the whole
            // run.
            back.KeyStart = rows[rows.size() - 2].KeyStart;
            back.KeyEnd = rows[rows.size() - 2].KeyEnd;
            back.KeyHelperNumber = rows[rows.size() - 2].KeyHelperNumber;
        }
        visit = &back;
    }
    q.close();
    return rows;
}

std::vector<TServiceGaiRow> ReadServiceGaiList(nb::db::Connection& db, nb::db::Transaction& tr,
                                               const TJissekiMonthKey& key)
{
    const nb::db::KeepPrepared keep(db);
    std::vector<TServiceGaiRow> rows;
    Query q(db, &tr);
    // The outer join keeps an entry whose service is no longer in M_SERVICE_GAI. The id as second
    // sort key gives entries of the same day a fixed order.
    q.setSql(QStringLiteral(
        "SELECT G.SERVICE_GAI_MEISAI_ID, G.SERVICE_MEISAI_ID, G.SERVICE_DATE, G.SERVICE_SU, G.SERVICE_TANKA, "
        "  G.SERVICE_YEN, G.BIKOU, S.SERVICE_GAI_NAME, S.TANI "
        "FROM R_SERVICE_GAI_MEISAI G LEFT JOIN M_SERVICE_GAI S ON S.SERVICE_GAI_ID = G.SERVICE_GAI_ID "
        "WHERE G.SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND G.RIYOUSYA_ID = :RIYOUSYA_ID "
        "  AND G.JIGYO_SERVICE_ID = :KIND AND G.JIGYOSYA_ID = :JIGYOSYA_ID "
        "ORDER BY G.SERVICE_DATE, G.SERVICE_GAI_MEISAI_ID"));
    BindMonth(q, key);
    q.open();
    for (; !q.eof(); q.next()) {
        auto I = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asInteger(); };
        auto T = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asString(); };
        TServiceGaiRow r;
        r.Id = I("SERVICE_GAI_MEISAI_ID");
        r.MeisaiId = I("SERVICE_MEISAI_ID");
        r.Date = I("SERVICE_DATE");
        r.Name = T("SERVICE_GAI_NAME");
        r.Su = I("SERVICE_SU");
        r.Tani = T("TANI");
        r.Tanka = I("SERVICE_TANKA");
        r.Yen = I("SERVICE_YEN");
        r.Bikou = T("BIKOU");
        rows.push_back(r);
    }
    q.close();
    return rows;
}

// Reads the records first and the plans second with nearly the same statement. Both yield one row
// per day, but records also feed the count of used days.
TCalendarMarks ReadCalendarMarks(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key)
{
    const nb::db::KeepPrepared keep(db);
    TCalendarMarks m;
    // Content 5 gets no mark, so the limit is 4 for a kind with five contents, 3 for mobility and
    // 2 for the kinds 3 to 5.
    const int maxMarked = std::min(MaxContentOf(key.Kind), 4);
    for (int plan = 0; plan < 2; ++plan) {
        // Delivered days are read over every content of the kind: the lowest content of the day
        // decides the mark (contents 1..4), every day counts as used.
        Query q(db, &tr);
        const QString table = plan ? QStringLiteral("R_KEIKAKU_MEISAI") : QStringLiteral("R_SERVICE_MEISAI");
        // The upper-limit addition line borrows its visit's day and content but delivers nothing.
        q.setSql(QStringLiteral("SELECT SERVICE_DATE, MIN(SERVICE_NAIYO_ID) AS FIRST_NAIYO FROM ") + table +
                 QStringLiteral(" WHERE") + QString::fromLatin1(kMonthWhere) +
                 QStringLiteral(" AND SERVICE_NAIYO_ID BETWEEN 1 AND :MAX_NAIYO") +
                 (plan ? QString() : QStringLiteral(" AND SERVICE_CODE IS DISTINCT FROM :JOUGEN_CODE")) +
                 QStringLiteral(" GROUP BY SERVICE_DATE") + nb::monthread::RecipientPlan(table) +
                 QStringLiteral("ORDER BY SERVICE_DATE"));
        BindMonth(q, key);
        // Plans are cut to the marked contents in the query itself. Records are read in full,
        // because a day holding just content 5 must still count as used although it gets no mark.
        q.paramByName(QStringLiteral("MAX_NAIYO")).setInteger(plan ? maxMarked : MaxContentOf(key.Kind));
        // The parameter is part of the record statement alone. IS DISTINCT FROM there also keeps
        // lines whose SERVICE_CODE is null, which a plain <> would drop.
        if (!plan)
            q.paramByName(QStringLiteral("JOUGEN_CODE")).setInteger(JougenKanriKasanCode);
        q.open();
        for (; !q.eof(); q.next()) {
            // The remainder is the day without a leading zero: 20240405 gives "5".
            const QString day = QString::number(q.fieldByName(QStringLiteral("SERVICE_DATE")).asInteger() % 100);
            if (plan) {
                m.PlanDays << day;
                continue;
            }
            // GROUP BY leaves one row per date, so this counts days and not visits.
            ++m.UsedDays;
            if (q.fieldByName(QStringLiteral("FIRST_NAIYO")).asInteger() <= maxMarked)
                m.RecordDays << day;
        }
        q.close();
    }
    return m;
}

// Adds up the stored time units per content number; index 0 stays 0. The sums are in units and not
// in minutes, so the later comparisons with a contract multiply them by the unit length.
std::array<int, 6> ReadUsedTani(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key)
{
    const nb::db::KeepPrepared keep(db);
    std::array<int, 6> used{};
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT SERVICE_NAIYO_ID, SUM(SERVICE_JIKAN_TANI) AS JIKAN_TANI FROM R_SERVICE_MEISAI WHERE") +
             QString::fromLatin1(kMonthWhere) + QStringLiteral(" GROUP BY SERVICE_NAIYO_ID") +
             nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI")));
    BindMonth(q, key);
    q.open();
    for (; !q.eof(); q.next()) {
        const int c = q.fieldByName(QStringLiteral("SERVICE_NAIYO_ID")).asInteger();
        // Content numbers outside 1..5 are passed over, which also keeps the array index within
        // bounds.
        if (c >= 1 && c <= 5)
            used[static_cast<std::size_t>(c)] += q.fieldByName(QStringLiteral("JIKAN_TANI")).asInteger();
    }
    q.close();
    return used;
}

// Shows a contract amount as a number of times or as hours and minutes: 180 gives "3" with times
// set and "3:00" without.
QString AmountText(int minutes, bool times)
{
    if (minutes == 0)
        return QStringLiteral("-----");
    // A time is held as 60 minutes, so the division gives the count, and a remainder below 60 is
    // dropped.
    if (times)
        return QString::number(minutes / 60);
    int h = 0, n = 0;
    SplitMinutes(minutes, h, n);
    return QStringLiteral("%1:%2").arg(h).arg(n, 2, 10, QLatin1Char('0'));
}

// Gives what is left of a contract amount. Without a contract there is nothing to subtract from,
// and dashes are shown whatever was used.
TZanText ZanText(int contractMinutes, int usedTani, bool times, int unitMinutes)
{
    TZanText z;
    if (contractMinutes < 1) {
        z.Text = QStringLiteral("-----");
        return z;
    }
    // With 600 contract minutes and 22 units of 30 minutes, 660 are used and -60 remain: Over is
    // set and the text is "-1:00". An amount used up exactly leaves 0 and is not over.
    const int left = contractMinutes - usedTani * unitMinutes;
    z.Over = left < 0;
    // The sign is written apart from the digits, because -30 / 60 is 0 in integer division and
    // would lose it. Done this way, -30 becomes "-0:30".
    const int a = left < 0 ? -left : left;
    const QString sign = left < 0 ? QStringLiteral("-") : QString();
    if (times)
        z.Text = sign + QString::number(a / 60);
    else
        z.Text = sign + QStringLiteral("%1:%2").arg(a / 60).arg(a % 60, 2, 10, QLatin1Char('0'));
    return z;
}

// Month and day are widened without leading zeros: 202404 with day 5 gives "４月５日". A day of 0 or
// less means there is no date and gives an empty text.
QString HonninJogenDateText(int ymonth, int day)
{
    if (day <= 0)
        return {};
    return StrConv(QString::number(ymonth % 100), SC_WIDE) + S("月") + StrConv(QString::number(day), SC_WIDE) + S("日");
}

// Resolves the office's treatment-improvement choice into the factors, rates and names a form
// uses. Choice 2 is answered from a fixed row without a query, choice 1 from the office's
// career-path row, and another value returns the defaults.
TFormCareerPath ReadFormCareerPath(nb::db::Connection& db, nb::db::Transaction& tr, int jigyosyaId, int ymonth,
                                   int syoguKaizen)
{
    const nb::db::KeepPrepared keep(db);
    TFormCareerPath c;
    if (syoguKaizen == 2) {
        c.SyoguKaizen2 = true;
        // Before 2017-04 the choice itself is reported, but factor, rate and name keep their
        // defaults.
        if (ymonth >= 201704) {
            c.Factor = UnitJigyo::TokubetuCareerPathRow.GensanRate;
            c.Rate = UnitJigyo::TokubetuCareerPathRow.KasanRate;
            c.Name = UnitJigyo::TokubetuCareerPathRow.ShortName;
        }
        c.UtieakeEnabled = true;
        return c;
    }
    if (syoguKaizen != 1)
        return c;
    // Stays off unless a career-path row is found for the month, unlike for choice 2 above.
    c.UtieakeEnabled = false;
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT CAREER_PASS_KBN, SYOGU_TOKUTEI_KASAN FROM R_CAREER_PATH "
                            "WHERE JIGYOSYA_ID = :JIGYOSYA_ID AND START_YMONTH <= :M AND END_YMONTH >= :M "
                            "ORDER BY START_YMONTH DESC"));
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(jigyosyaId);
    q.paramByName(QStringLiteral("M")).setInteger(ymonth);
    q.open();
    // Sorted by descending start month, so the first row is the latest one covering the month;
    // further rows are not looked at.
    if (!q.eof()) {
        c.CareerPathFound = true;
        c.UtieakeEnabled = true;
        const int cls = q.fieldByName(QStringLiteral("CAREER_PASS_KBN")).asInteger();
        const int tok = q.fieldByName(QStringLiteral("SYOGU_TOKUTEI_KASAN")).asInteger();
        // A negative class is not looked up. A class the month's table does not hold leaves
        // factor, rate and name as they were, while CareerPathFound stays true.
        if (cls >= 0)
            for (const auto& row : UnitJigyo::GetCareerPathArray(ymonth))
                if (row.Id == cls) {
                    c.Factor = row.GensanRate;
                    // Before this month the row gives a factor and a name but no rate.
                    if (ymonth >= UnitJigyo::TokuteiFirstYMonth)
                        c.Rate = row.KasanRate;
                    c.Name = row.ShortName;
                    break;
                }
        // The separate specific addition is read up to 202405. A class missing from the table
        // leaves its fields at their defaults.
        if (ymonth >= UnitJigyo::TokuteiFirstYMonth && ymonth < 202406) {
            // The table changes with 202104: 202103 still uses the first one.
            const auto& table = ymonth >= 202104 ? UnitJigyo::TokuteiCareerPathTable_2 : UnitJigyo::TokuteiCareerPathTable;
            for (const auto& row : table)
                if (row.Id == tok) {
                    c.TokuteiKasanClass = tok;
                    c.TokuteiFactor = row.GensanRate;
                    c.TokuteiRate = row.KasanRate;
                    c.TokuteiName = row.ShortName;
                    break;
                }
        }
    }
    q.close();
    return c;
}

// Reads the stored upper-limit result and amounts of one month row. Found separates a missing row
// from one whose columns are empty.
TJogenKanriRow ReadJogenKanri(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key)
{
    const nb::db::KeepPrepared keep(db);
    TJogenKanriRow r;
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU, JOGEN_KANRI_CHOSEI_GAKU FROM R_SERVICE_TOTAL "
                            "WHERE SERVICE_YMONTH = :M AND JIGYO_SERVICE_ID = :KIND AND RIYOUSYA_ID = :RIYOUSYA_ID "
                            // "+ 0": the recipient's index (recipient, month), not the month's
                            // totals of every recipient through (month, office).
                            "  AND JIGYOSYA_ID + 0 = :JIGYOSYA_ID"));
    q.paramByName(QStringLiteral("M")).setInteger(key.YMonth);
    q.paramByName(QStringLiteral("KIND")).setInteger(key.Kind);
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
    q.open();
    if (!q.eof()) {
        r.Found = true;
        const nb::db::Field& k = q.fieldByName(QStringLiteral("JOGEN_KANRI_KEKKA"));
        // An empty column becomes -1, because 0 is a stored result of its own, which
        // JogenKanriItemFor accepts.
        r.Kekka = k.isNull() ? -1 : k.asInteger();
        const nb::db::Field& g = q.fieldByName(QStringLiteral("JOGEN_KANRI_GAKU"));
        // An empty amount leaves Gaku at its default instead of writing a number into it.
        if (!g.isNull())
            r.Gaku = g.asInteger();
        r.ChoseiGaku = q.fieldByName(QStringLiteral("JOGEN_KANRI_CHOSEI_GAKU")).asInteger();
    }
    q.close();
    return r;
}

// No value means that the area class does not exist. TiikiPanelTextEra turns that into an empty
// text.
std::optional<QString> ReadTiikiKubunName(nb::db::Connection& db, nb::db::Transaction& tr, int tiikiKubunId)
{
    const nb::db::KeepPrepared keep(db);
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT TIIKI_KUBUN_NAME FROM M_TIIKI_KUBUN WHERE TIIKI_KUBUN_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(tiikiKubunId);
    q.open();
    std::optional<QString> name;
    if (!q.eof())
        name = q.fieldByName(QStringLiteral("TIIKI_KUBUN_NAME")).asString();
    q.close();
    return name;
}

QString TiikiPanelTextEra(const std::optional<QString>& name, int tiikiTanka)
{
    if (!name)
        return {};
    // The price is held in hundredths, and the sign is taken off first so that amounts between -99
    // and -1 keep it. 1105 is split into 11 and 05 and gives "11.05" before widening.
    const int a = tiikiTanka < 0 ? -tiikiTanka : tiikiTanka;
    const QString price = (tiikiTanka < 0 ? QStringLiteral("-") : QString()) +
                          QStringLiteral("%1.%2").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
    return *name + S(" 【") + StrConv(price, SC_WIDE) + S("】");
}

// Accepts 0 as an item of its own; a result outside 0..3, such as the -1 for an empty column,
// selects nothing.
int JogenKanriItemFor(int stored) { return stored >= 0 && stored <= 3 ? stored : -1; }

// Differs from JogenKanriItemFor at 0, which here selects nothing.
int JogenKanriItemEra(int stored) { return stored >= 1 && stored <= 3 ? stored : -1; }

// Clears plans, records and extra services of the month for one office and kind. R_SERVICE_TOTAL
// is not touched, so a caller that wants the totals gone or recalculated has to see to it.
void DeleteJissekiMonth(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key)
{
    for (const char* table : {"R_KEIKAKU_MEISAI", "R_SERVICE_MEISAI", "R_SERVICE_GAI_MEISAI"}) {
        Query d(db, &tr);
        const QString name = QString::fromLatin1(table);
        // RecipientPlan is added for the plan and record tables alone; the extra-service table is
        // deleted without an index hint. The table names come from the fixed list above and not
        // from input.
        d.setSql(QStringLiteral("DELETE FROM ") + name + QStringLiteral(" WHERE") + QString::fromLatin1(kMonthWhere) +
                 (name == QLatin1String("R_SERVICE_GAI_MEISAI") ? QString() : nb::monthread::RecipientPlan(name)));
        BindMonth(d, key);
        d.execute();
    }
    // These rows are removed for the mobility kind alone. The condition is month and recipient, so
    // BindMonth, which also sets dates, kind and office, does not fit here.
    if (key.Kind == KindIdou) {
        Query d(db, &tr);
        d.setSql(QStringLiteral("DELETE FROM R_SERVICE_OVER WHERE SERVICE_YMONTH = :M AND RIYOUSYA_ID = :RIYOUSYA_ID"));
        d.paramByName(QStringLiteral("M")).setInteger(key.YMonth);
        d.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
        d.execute();
    }
}

// The recipient is part of the condition, so an id belonging to someone else deletes nothing.
// False tells the caller that no such entry was there, for instance because it had already been
// deleted.
bool DeleteServiceGai(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key, int gaiId)
{
    Query d(db, &tr);
    d.setSql(QStringLiteral("DELETE FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_GAI_MEISAI_ID = :ID AND RIYOUSYA_ID = :RIYOUSYA_ID"));
    d.paramByName(QStringLiteral("ID")).setInteger(gaiId);
    d.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
    d.execute();
    return d.rowsAffected() > 0;
}

// Finds the line by its service code within the month. Having none to delete is no error, which
// lets AddJougenKanriKasan call this first without looking.
void DeleteJougenKanriKasan(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key)
{
    Query d(db, &tr);
    d.setSql(QStringLiteral("DELETE FROM R_SERVICE_MEISAI WHERE") + QString::fromLatin1(kMonthWhere) +
             QStringLiteral(" AND SERVICE_CODE = :CODE") + nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI")));
    BindMonth(d, key);
    d.paramByName(QStringLiteral("CODE")).setInteger(JougenKanriKasanCode);
    d.execute();
}

// Writes the addition as a line that borrows day, times and helpers from the last line of the
// month. False means the month has no line to borrow from; an addition line stored before is gone
// by then as well.
bool AddJougenKanriKasan(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                         const TMonthTotalEraProfile* era)
{
    // Must come before the search below. Otherwise the old addition line could be picked as the
    // template, and the month would end up with two of them.
    DeleteJougenKanriKasan(db, tr, key);
    Query q(db, &tr);
    // Takes the latest day and on it the latest start; among lines with the same start, the lowest
    // id decides.
    q.setSql(QStringLiteral("SELECT FIRST 1 SERVICE_DATE, SERVICE_NAIYO_ID, START_JIKAN, END_JIKAN, SERVICE_JIKAN, "
                            "  HELPER_ID1, HELPER_ID2, HELPER_NUMBER FROM R_SERVICE_MEISAI WHERE") +
             QString::fromLatin1(kMonthWhere) + nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI")) +
             QStringLiteral("ORDER BY SERVICE_DATE DESC, START_JIKAN DESC, SERVICE_MEISAI_ID"));
    BindMonth(q, key);
    q.open();
    if (q.eof()) {
        q.close();
        return false;
    }
    // The values are carried over as QVariant, without passing through int or QString as the list
    // reads do. They are taken before the query is closed.
    const QVariant date = q.fieldByName(QStringLiteral("SERVICE_DATE")).value();
    const QVariant naiyo = q.fieldByName(QStringLiteral("SERVICE_NAIYO_ID")).value();
    const QVariant start = q.fieldByName(QStringLiteral("START_JIKAN")).value();
    const QVariant end = q.fieldByName(QStringLiteral("END_JIKAN")).value();
    const QVariant jikan = q.fieldByName(QStringLiteral("SERVICE_JIKAN")).value();
    const QVariant h1 = q.fieldByName(QStringLiteral("HELPER_ID1")).value();
    const QVariant h2 = q.fieldByName(QStringLiteral("HELPER_ID2")).value();
    const QVariant hn = q.fieldByName(QStringLiteral("HELPER_NUMBER")).value();
    q.close();

    const int id = TakeMeisaiIdBlock(db, tr, 1);

    const auto& kasan = UniKokuhoCode_H2404::JougenKanriKasan;
    // The line's addition code where the rules' lines carry one; the older rules leave it out.
    const bool kasanCode = !era || era->KasanCodeOnLines;
    Query ins(db, &tr);
    // The optional column and its value are added by the same flag at two places, and the binding
    // below tests it a third time. All three have to agree, or the statement does not match its
    // parameters.
    ins.setSql(QStringLiteral(
        "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_DATE, "
        "  SERVICE_NAIYO_ID, START_JIKAN, END_JIKAN, SERVICE_JIKAN, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT, "
        "  HELPER_ID1, HELPER_ID2, HELPER_NUMBER") +
               QString::fromLatin1(kasanCode ? ", KASAN_CODE" : "") +
               QStringLiteral(") VALUES (:ID, :JIGYOSYA_ID, :KIND, :RIYOUSYA_ID, :SERVICE_DATE, :SERVICE_NAIYO_ID, "
                              "  :START_JIKAN, :END_JIKAN, :SERVICE_JIKAN, :CODE, :NAME, :POINT, :H1, :H2, :HN") +
               QString::fromLatin1(kasanCode ? ", :KASAN)" : ")"));
    ins.paramByName(QStringLiteral("ID")).setInteger(id);
    ins.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
    ins.paramByName(QStringLiteral("KIND")).setInteger(key.Kind);
    ins.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
    ins.paramByName(QStringLiteral("SERVICE_DATE")).setValue(date);
    ins.paramByName(QStringLiteral("SERVICE_NAIYO_ID")).setValue(naiyo);
    ins.paramByName(QStringLiteral("START_JIKAN")).setValue(start);
    ins.paramByName(QStringLiteral("END_JIKAN")).setValue(end);
    // From 2012-04 the line has no length of its own; the older forms copy the template's.
    if (era)
        ins.paramByName(QStringLiteral("SERVICE_JIKAN")).setValue(jikan);
    else
        ins.paramByName(QStringLiteral("SERVICE_JIKAN")).setString(QString());
    // This code has to equal JougenKanriKasanCode, by which DeleteJougenKanriKasan and the
    // calendar recognise the line. If they differed, the line could neither be replaced nor left
    // out of the used days.
    ins.paramByName(QStringLiteral("CODE")).setInteger(kasan.Code);
    ins.paramByName(QStringLiteral("NAME")).setString(kasan.Name);
    ins.paramByName(QStringLiteral("POINT")).setInteger(kasan.Units);
    ins.paramByName(QStringLiteral("H1")).setValue(h1);
    ins.paramByName(QStringLiteral("H2")).setValue(h2);
    ins.paramByName(QStringLiteral("HN")).setValue(hn);
    if (kasanCode)
        ins.paramByName(QStringLiteral("KASAN")).setInteger(kasan.Code);
    ins.execute();
    return true;
}

// Tells whether an addition line stands on a day without another line of the same recipient, kind
// and office. That happens when its visit is moved: an addition on the 30th with the visit now on
// the 28th gives true.
bool JougenKanriKasanWithoutVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key)
{
    // Any other line of the day counts, a line without a code (older data) too.
    Query q(db, &tr);
    // Outer and inner query read the same table, so conditions and plans name it by the aliases A
    // and M. The inner part needs no month limits, as it compares with the exact day of A.
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM R_SERVICE_MEISAI A "
                            "WHERE A.SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND A.RIYOUSYA_ID = :RIYOUSYA_ID "
                            "  AND A.JIGYO_SERVICE_ID = :KIND AND A.JIGYOSYA_ID = :JIGYOSYA_ID AND A.SERVICE_CODE = :CODE "
                            "  AND NOT EXISTS (SELECT 1 FROM R_SERVICE_MEISAI M "
                            "    WHERE M.RIYOUSYA_ID = A.RIYOUSYA_ID AND M.SERVICE_DATE = A.SERVICE_DATE "
                            "      AND M.JIGYO_SERVICE_ID = A.JIGYO_SERVICE_ID AND M.JIGYOSYA_ID = A.JIGYOSYA_ID "
                            "      AND M.SERVICE_CODE IS DISTINCT FROM A.SERVICE_CODE") +
             nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("M")) + QStringLiteral(")") +
             nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("A")));
    BindMonth(q, key);
    q.paramByName(QStringLiteral("CODE")).setInteger(JougenKanriKasanCode);
    q.open();
    const bool alone = !q.eof() && q.fieldByName(QStringLiteral("N")).asInteger() > 0;
    q.close();
    return alone;
}

// An amount is demanded when there is a managing office and a result above 0 is selected. An item
// of 0 or -1 asks for none.
bool JogenKanriGakuMissing(int futanJigyousyo, int jogenKanriItem, bool jogenKekkaIsInteger)
{
    return futanJigyousyo > 0 && jogenKanriItem > 0 && !jogenKekkaIsInteger;
}

// Gathers what speaks against closing. Questions pile up, and the user may answer them; a Refusal
// is a single text, with a flag for the field that should get the focus.
TCloseChecks CloseChecks(const TCloseCheckInput& in)
{
    // Indexed by content number, as are ContractAmounts and UsedTani; entry 0 only fills the
    // place.
    static const char* names[] = {"", "身体介護", "家事援助", "移動援助", "移動援助（身体）", "日常生活支援"};
    TCloseChecks c;
    for (int i = 1; i <= 5; ++i) {
        const int amount = in.ContractAmounts[static_cast<std::size_t>(i)];
        // The same calculation as in ZanText, so the question appears for the contents shown there
        // as over. A content without a contract amount is not questioned.
        if (amount > 0 && amount - in.UsedTani[static_cast<std::size_t>(i)] * in.UnitMinutes < 0)
            c.Questions << S(names[i]) + S("の使用量が契約料を超えています。サービス実績入力の画面を閉じますか？");
    }
    // A ceiling of 0 means no check, and a charge equal to the ceiling passes: with 4600 set, 4600
    // is accepted and 4601 asks.
    if (in.Ceiling > 0 && in.Ceiling < in.HonninRiyousyaHutan)
        c.Questions << S("本人負担額が上限額を超えています。サービス実績入力の画面を閉じますか？");
    if (in.GimusyaGendoYen > 0 && in.GimusyaGendoYen < in.HuyoRiyousyaHutan)
        c.Questions << S("扶養義務者負担額が上限額を超えています。サービス実績入力の画面を閉じますか？");
    // A result of 1 to 3 contradicts a recipient without a managing office. Returning here leaves
    // the amount unjudged, since the result has to be chosen again first; questions gathered so
    // far are kept.
    if (in.FutanJigyousyo <= 0 && MonthRowNeedsJogenKanriGaku(in.JogenKanriItem)) {
        c.Refusal = S("上限管理事業所のない受給者に上限管理結果が登録されています。上限管理結果を選び直してください。");
        c.FocusJogenKanri = true;
        return c;
    }
    TJogenKanriMonth m;
    m.Kind = in.Kind;
    m.Managed = in.FutanJigyousyo > 0;
    m.JogenKanriKekka = in.JogenKanriItem;
    m.MonthHutan = in.MonthHutan;
    m.SienhiTotalYen = in.SienhiTotalYen;
    m.WithinCost = in.JogenKekkaWithinCost;
    // Input that is no whole number is passed as no amount. For a managed month with result 1 to 3
    // this leads to the request to enter one.
    c.Refusal = JogenKanriGakuRefusal(m, in.JogenKekkaIsInteger ? std::optional<int>(in.JogenKekka) : std::nullopt);
    c.FocusJogenKekka = !c.Refusal.isEmpty();
    return c;
}

// The default charge is cut to the ceiling and then to the total cost: 5000 with a ceiling of 4600
// and a cost of 4000 gives 4000.
int JogenKanriMonthHutan(int riyousyaHutanDefault, int ceiling, int sienhiTotalYen)
{
    const int hutan = riyousyaHutanDefault > ceiling ? ceiling : riyousyaHutanDefault;
    // std::clamp requires the lower limit not to exceed the upper one, so a negative cost is
    // raised to 0 first.
    return std::clamp(hutan, 0, std::max(0, sienhiTotalYen));
}

// Returns the first rule that is broken, or an empty text when the amount can stand. Amounts below
// 0 are not tested here; MonthRowJogenKanriGaku does that.
QString JogenKanriGakuRefusal(const TJogenKanriMonth& m, const std::optional<int>& amount)
{
    const bool result13 = MonthRowNeedsJogenKanriGaku(m.JogenKanriKekka);
    const QString hutan = QLocale(QLocale::English).toString(m.MonthHutan);
    if (m.Managed && result13 && !amount)
        return JogenKanriGakuMissingText();
    // From here on an amount exists, so the rules below may dereference it. A month that needs
    // none passes without one.
    if (!amount)
        return {};
    // With a month charge of 4600, result 2 accepts exactly 4600, while results 1 and 3 accept
    // 4600 or less.
    if (m.Managed && m.JogenKanriKekka == 2 && *amount != m.MonthHutan)
        return S("上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（%1円）と同じにしてください。").arg(hutan);
    if (m.Managed && (m.JogenKanriKekka == 1 || m.JogenKanriKekka == 3) && *amount > m.MonthHutan)
        return S("上限管理後調整額が今月の利用者負担額（%1円）を超えています。").arg(hutan);
    // The cost limit does not ask whether the month is managed, so it also holds for an amount
    // entered without a managing office.
    if (m.WithinCost && *amount > m.SienhiTotalYen)
        return S("上限管理後調整額は総費用（%1円）以下の金額を入力してください。")
            .arg(QLocale(QLocale::English).toString(m.SienhiTotalYen));
    return {};
}

// Chooses the amount a month row gets: the entered one if it can be taken, else the stored one if
// the month still calls for it, else none.
std::optional<int> MonthRowJogenKanriGaku(const TJogenKanriMonth& m, const std::optional<int>& box,
                                          const std::optional<int>& stored)
{
    // Stricter than the close check: the amount must also lie between 0 and the total cost,
    // whatever WithinCost says.
    const auto takes = [&](const std::optional<int>& a) {
        return a && *a >= 0 && *a <= m.SienhiTotalYen && JogenKanriGakuRefusal(m, a).isEmpty();
    };
    if (takes(box))
        return box;
    // The stored amount survives just for a managed month with result 1 to 3. With an empty box, a
    // stored 3000, a charge of 4600 and a cost of 46000, result 1 keeps 3000, but result 2 gives
    // no amount, as 3000 is not 4600.
    const bool keepsStored = m.Managed && MonthRowNeedsJogenKanriGaku(m.JogenKanriKekka);
    if (keepsStored && takes(stored))
        return stored;
    return std::nullopt;
}

QString JogenKanriGakuMissingText() { return S("上限管理後調整額を入力して下さい。"); }

QString JogenKanriGakuEmptyText() { return S("上限管理後調整額が空です。"); }

QString JogenKanriGakuBelowZeroText() { return S("上限管理後調整額が 0 円未満です。"); }

// The range leaves out 0 and the -1 that stands for an empty or unselected result.
bool MonthRowNeedsJogenKanriGaku(int jogenKanriKekka) { return jogenKanriKekka >= 1 && jogenKanriKekka <= 3; }

// Applies the rules of the close to a row already stored and returns why it should be left out, or
// an empty text when nothing speaks against it. The checks run from missing amount to broken rule,
// negative amount and differing charge, so the first text fits the cause best.
QString MonthRowLeaveOutReason(const TStoredMonthRow& row)
{
    const bool result13 = MonthRowNeedsJogenKanriGaku(row.JogenKanriKekka);
    const auto refused = [](const std::optional<int>& figure) { return !figure || *figure < 0; };
    // Without a usable total cost, or for results 1 to 3 without a usable charge and ceiling, the
    // rules have nothing to compare with. Such a row gets no reason from here.
    if (refused(row.SienhiTotalYen) || (result13 && (refused(row.RiyousyaHutanDefault) || refused(row.RiyousyaJougenGaku))))
        return {};
    TJogenKanriMonth m;
    m.Kind = row.Kind;
    // A stored result 1..3 is judged as the close judges a managed month, whether or not the
    // recipient still has a managing office.
    m.Managed = result13;
    m.JogenKanriKekka = row.JogenKanriKekka;
    // The fallback to 0 matters for rows without a result of 1 to 3; for the others, missing
    // figures have already led to the return above.
    m.MonthHutan = JogenKanriMonthHutan(row.RiyousyaHutanDefault.value_or(0), row.RiyousyaJougenGaku.value_or(0),
                                        *row.SienhiTotalYen);
    m.SienhiTotalYen = *row.SienhiTotalYen;
    m.WithinCost = row.Kind == KindIdou;
    // Asked before the shared rules, which would answer with the request to enter an amount. That
    // text suits the open form, not a stored row.
    if (result13 && !row.JogenKanriGaku)
        return JogenKanriGakuEmptyText();
    const QString refusal = JogenKanriGakuRefusal(m, row.JogenKanriGaku);
    if (!refusal.isEmpty())
        return refusal;
    // An amount the close's result rules do not refuse but no month row takes (one below 0,
    // which the box never holds as a number): the row charges what no save gave.
    if (result13 && MonthRowJogenKanriGaku(m, row.JogenKanriGaku, std::nullopt) != row.JogenKanriGaku)
        return JogenKanriGakuBelowZeroText();
    // The amount the close takes beside another charge: the row charges what no close gave.
    if (result13 && row.HonninRiyousyaHutan != *row.JogenKanriGaku)
        return S("上限管理後調整額（%1円）と利用者負担額（%2円）が一致しません。")
            .arg(QLocale(QLocale::English).toString(*row.JogenKanriGaku))
            .arg(QLocale(QLocale::English).toString(row.HonninRiyousyaHutan));
    return {};
}

} // namespace nb::records
