/*
 * Collects what a month's recipient list shows and what a record form needs when it is launched.
 * ReadJissekiList picks one history row per recipient in memory and then attaches the month units;
 * ReadListMonthUnits fetches the same figures for one recipient, and both go through kUnitSums and
 * UnitsOf so that a refreshed cell agrees with a filled one. ReadKeiyakuSlots makes two passes:
 * contract rows fill the slots first, and the history number stored in a slot then drives the read
 * of recipient data. The caller supplies connection and transaction, and the functions keep no
 * changing state between calls.
 */
#include "UnitJissekiList.h"

#include "UnitMonthTotal.h"
#include "UniKokuhoCode_H1810.h"
#include "UniKokuhoCode_H2404.h"
#include "UnitJigyo.h"
#include "UnitSyoguKaizen.h"
#include "my_year.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QLocale>
#include <QMap>
#include <map>

namespace nb::records {

using nb::db::Query;

namespace {

// The Japanese texts go through this as UTF-8. fromLatin1, used below for column and form names,
// would turn each byte of such a text into a character of its own.
QString S(const char* s) { return QString::fromUtf8(s); }

// The month's first and last possible day: "date div 100 = M" as a range.
int MonthFirst(int ym) { return ym * 100; }
// For 202404 the two bounds are 20240400 and 20240499. Neither has to be a real day, because they
// serve as limits in integer comparisons and are not converted to dates.
int MonthLast(int ym) { return ym * 100 + 99; }

// The locale is fixed to English so that the grouping does not follow the system settings: 12345
// becomes "12,345".
QString Thousands(int n) { return QLocale(QLocale::English).toString(n); }

// The five unit columns of the month rows, summed per recipient.
const char* kUnitSums =
    "SUM(SERVICE_TOTAL_YEN) AS SERVICE_TOTAL_YEN, SUM(KYOTAKU_TOKUTEI_POINT) AS KYOTAKU_TOKUTEI_POINT, "
    "SUM(SYOGU_KAIZEN_POINT) AS SYOGU_KAIZEN_POINT, SUM(TOKUTEI_SYOGU_KAIZEN_POINT) AS TOKUTEI_SYOGU_KAIZEN_POINT, "
    "SUM(BASEUP_KASAN_POINT) AS BASEUP_KASAN_POINT, COUNT(*) AS TOTAL_ROWS";

// Expects the query to stand on a row selected with kUnitSums, because it reads the column aliases
// given there. An alias changed in one place has to be changed in the other.
TListMonthUnits UnitsOf(Query& q)
{
    TListMonthUnits u;
    // An aggregate without GROUP BY returns a row even when nothing matched, so the presence of a
    // result row proves nothing. The count tells a recipient without totals from one whose totals
    // sum to 0.
    u.HasRow = q.fieldByName(QStringLiteral("TOTAL_ROWS")).asInteger() > 0;
    u.ServiceTotalYen = q.fieldByName(QStringLiteral("SERVICE_TOTAL_YEN")).asInteger();
    u.Units = u.ServiceTotalYen + q.fieldByName(QStringLiteral("KYOTAKU_TOKUTEI_POINT")).asInteger() +
              q.fieldByName(QStringLiteral("SYOGU_KAIZEN_POINT")).asInteger() +
              q.fieldByName(QStringLiteral("TOKUTEI_SYOGU_KAIZEN_POINT")).asInteger() +
              q.fieldByName(QStringLiteral("BASEUP_KASAN_POINT")).asInteger();
    return u;
}

// Any stored value other than 1 and 2 shows as dashes, so a new code needs its own case here.
QString SexText(const nb::db::Field& f)
{
    switch (f.asInteger()) {
    case 1: return S("男");
    case 2: return S("女");
    default: return QStringLiteral("--");
    }
}

// Gives the birthday in era form with the age, or the dashed placeholder when the number is no
// date, lies before 1900 or has no era name.
QString BirthText(int ymd)
{
    const std::optional<QDate> d = TryYmdToDate(ymd);
    // 18999999 is the highest number of the year 1899, so 19000101 is the first birthday that is
    // shown.
    if (!d || ymd <= 18999999)
        return S("--年--月--日　（--歳）");
    TEraDateRec rec;
    DateToEraRec(ymd, rec);
    if (rec.EraName.isEmpty())
        return S("--年--月--日　（--歳）");
    // The age is counted to today and not to the month of the list, so the same recipient can show
    // another age after a birthday although the month is unchanged.
    return rec.EraName + rec.EraYear + S("年") + rec.Month + S("月") + rec.Day + S("日") + S("（") +
           QString::number(AgeAt(ymd, DateToYmd(QDate::currentDate()))) + S("歳）");
}

std::optional<QString> HouKubunLabel(int k)
{
    switch (k) {
    case 1: return S("身体障害");
    case 2: return S("知的障害");
    case 3: return S("障害児");
    case 4: return S("精神障害");
    default: return std::nullopt;
    }
}

// The supply figures of a kind's slots from the recipient history row (a dash stays 0).
void CopySupplyFigures(Query& q, int kind, TKeiyakuInfo& k)
{
    // Indexed directly by kind, with an empty entry for 0. In a kind's entry the first five names
    // go to SupplyAmount, the sixth to ExtraValue3 and the seventh to ExtraValue4; a nullptr means
    // the kind has no such figure. The strings are the column names looked up in the history row,
    // so their spelling has to stay that of the query result.
    static const std::array<std::array<const char*, 7>, 6> columns{{
        {},
        {"KYOTAKU_SINTAI_MINUTE", "KYOTAKU_KAJI_MINUTE", "KYOTAKU_IDO_MINUTE", "KYOTAKU_IDOSINTAI_MINUTE",
         "KYOTAKU_NITIJYO_MINUTE", "KYOTAKU_RIYOSYA_HUTAN_YEN", "KYOTAKU_HUYO_HUTAN_YEN"},
        {"GAISYUTU_SINTAI_MINUTE", "GAISYUTU_MINUTE", "GAISYUTU_1B_MINUTE", "GAISYUTU_TUUGAKU_NIMUTE", nullptr,
         "GAISYUTU_HONNIN_GENDO_YEN", "KYOTAKU_HUYO_HUTAN_YEN"},
        {"DAY_NISUU", "DAY_SYOKUJI_KAISUU", "DAY_SOUGEI_KAISUU", "DAY_NYUYOKU_KAISUU", nullptr,
         "DAY_RIYOSYA_HUTAN_YEN", "DAY_HUYO_HUTAN_YEN"},
        {"TANKI_NISUU", "TANKI_SOUGEI_KAISUU", nullptr, nullptr, nullptr, "TANKI_RIYOSYA_HUTAN_YEN",
         "TANKI_HUYO_HUTAN_YEN"},
        {"TITEKI_SUPPLY_MONTH", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    }};
    // The index is not checked here. The caller passes kinds 1 to 5; a larger number would read
    // past the table.
    const auto& c = columns[static_cast<std::size_t>(kind)];
    auto v = [&](int i) { return c[static_cast<std::size_t>(i)] ? q.fieldByName(QString::fromLatin1(c[static_cast<std::size_t>(i)])).asInteger() : 0; };
    // SupplyAmount counts from 1 and the column entry from 0, hence i - 1. For kind 4,
    // SupplyAmount[1] takes TANKI_NISUU, SupplyAmount[2] takes TANKI_SOUGEI_KAISUU, and 3 to 5
    // become 0.
    for (int i = 1; i <= 5; ++i)
        k.SupplyAmount[i] = v(i - 1);
    k.ExtraValue3 = v(5);
    k.ExtraValue4 = v(6);
}

// Slots of each kind that receive the supply figures.
int SupplySlotCount(int kind)
{
    // Indexed by kind. Slots above the count keep the figures they started with: kind 3 gives 4,
    // so its slot 5 is passed over. A kind outside 1..5 gives 0, which makes the caller's loop do
    // nothing.
    static const int n[] = {0, 5, 3, 4, 2, 1};
    return kind >= 1 && kind <= 5 ? n[kind] : 0;
}

// The office's career-path row of the month (its class and base-up choice); 0 when none.
struct TCareerPathRow {
    // 0 stands both for a missing row and for a stored 0. ReadKeiyakuSlots treats the two alike,
    // since it tests for a value above 0.
    int CareerPassKbn = 0;
    int BaseUpKasan = 0;
};
// Finds the row whose month range, both ends included, covers ymonth.
TCareerPathRow ReadCareerPathRow(nb::db::Connection& db, nb::db::Transaction& tr, int jigyosyaId, int ymonth)
{
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT CAREER_PASS_KBN, BASEUP_KASAN FROM R_CAREER_PATH "
                            "WHERE JIGYOSYA_ID = :JIGYOSYA_ID AND START_YMONTH <= :M AND END_YMONTH >= :M "
                            "ORDER BY START_YMONTH DESC"));
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(jigyosyaId);
    q.paramByName(QStringLiteral("M")).setInteger(ymonth);
    q.open();
    TCareerPathRow r;
    // Ranges may overlap, and the descending start month makes the first row the latest one. With
    // rows starting 202104 and 202304 that both cover 202305, the one from 202304 is taken.
    if (!q.eof()) {
        r.CareerPassKbn = q.fieldByName(QStringLiteral("CAREER_PASS_KBN")).asInteger();
        r.BaseUpKasan = q.fieldByName(QStringLiteral("BASEUP_KASAN")).asInteger();
    }
    q.close();
    return r;
}

} // namespace

QString ListUnitsText(const TListMonthUnits& u, bool refresh)
{
    if (!u.HasRow)
        return {};
    // The test looks at ServiceTotalYen and not at Units. A recipient with 0 there and 150 in the
    // other unit columns gets an empty cell after a list fill, but "150" after a refresh.
    if (!refresh && u.ServiceTotalYen <= 0)
        return {};
    return Thousands(u.Units);
}

// The columns do not follow the class numbers: class 4 stands in column 5, before class 3 in
// column 6. HouKubunLabel names the same classes.
int HouKubunColumn(int houKubun)
{
    switch (houKubun) {
    case 1: return 3;
    case 2: return 4;
    case 4: return 5;
    case 3: return 6;
    default: return 0;
    }
}

// No thousands separator is added here, unlike in the units cell: 1234 gives "1234件".
QString CountText(int n) { return QString::number(n) + S("件"); }

// Works in three steps: read the candidate rows, keep one history row per recipient, then look up
// the month units. The units are merged in memory, so the first query does not have to join the
// totals.
std::vector<TJissekiListRow> ReadJissekiList(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth)
{
    std::vector<TJissekiListRow> rows;
    Query q(db, &tr);
    // The join is by recipient alone and therefore brings in the history rows of the recipient,
    // not just the one a contract names. The conditions on R drop contracts without a matching
    // recipient despite the LEFT JOIN. K.END_DATE is not tested, so an ended contract still lists
    // its recipient while a supply period covers the month. GROUP BY folds several contracts of
    // one recipient into one row per history row.
    q.setSql(QStringLiteral(
        "SELECT K.RIYOUSYA_ID, R.HISTORY_NO, R.RIYOUSYA_NAME, R.KANA, R.HOU_KUBUN, R.JYUKYUSYA_NO "
        "FROM M_KEIYAKU K LEFT JOIN M_RIYOUSYA R ON R.RIYOUSYA_ID = K.RIYOUSYA_ID "
        "WHERE K.START_DATE <= :LAST AND K.HENKOU_RIYUU_ID IN (1, 3) "
        "  AND ((R.KYOTAKU_SUPPLY_START_DATE <= :LAST AND R.KYOTAKU_SUPPLY_END_DATE >= :FIRST) "
        "    OR (R.GAISYUTU_SUPPLY_START_DATE <= :LAST AND R.GAISYUTU_SUPPLY_END_DATE >= :FIRST)) "
        "GROUP BY K.RIYOUSYA_ID, R.HISTORY_NO, R.RIYOUSYA_NAME, R.KANA, R.HOU_KUBUN, R.JYUKYUSYA_NO "
        "ORDER BY R.KANA, R.RIYOUSYA_NAME"));
    q.paramByName(QStringLiteral("FIRST")).setInteger(MonthFirst(ymonth));
    q.paramByName(QStringLiteral("LAST")).setInteger(MonthLast(ymonth));
    // One row per history row of a recipient whose supply period covers the month. A
    // recipient is listed once, with the history row in force in the month: the newest of
    // those rows (a name, number or municipality changed within the period gives a new
    // history row, and the month's records are kept under the newest). The order stays the
    // database's order of kana and name.
    std::vector<std::pair<int, TJissekiListRow>> found;
    // Highest history number met so far per recipient, counted among the rows that passed the
    // period test.
    std::map<int, int> newest;
    q.open();
    for (; !q.eof(); q.next()) {
        TJissekiListRow r;
        r.RiyousyaId = q.fieldByName(QStringLiteral("RIYOUSYA_ID")).asInteger();
        const int history = q.fieldByName(QStringLiteral("HISTORY_NO")).asInteger();
        r.RiyousyaName = q.fieldByName(QStringLiteral("RIYOUSYA_NAME")).asString();
        r.Kana = q.fieldByName(QStringLiteral("KANA")).asString();
        r.HouKubun = q.fieldByName(QStringLiteral("HOU_KUBUN")).asInteger();
        r.JyukyusyaNo = q.fieldByName(QStringLiteral("JYUKYUSYA_NO")).asString();
        // emplace leaves an existing entry alone and reports through first whether it inserted
        // one, so a later row has to raise the number itself. Histories arriving as 2, 5, 3 end at
        // 5.
        const auto [it, first] = newest.emplace(r.RiyousyaId, history);
        if (!first && history > it->second)
            it->second = history;
        found.emplace_back(history, std::move(r));
    }
    q.close();
    // The choice needs a second pass because the rows come sorted by kana and name: a newer
    // history row may follow an older one, even with other recipients between them. Walking found
    // in its order keeps the sorting.
    for (auto& [history, r] : found)
        if (newest[r.RiyousyaId] == history)
            rows.push_back(std::move(r));
    // Without recipients the grouped read over the whole month is skipped.
    if (rows.empty())
        return rows;

    // The month units of every recipient of the month in one grouped read.
    QMap<int, TListMonthUnits> units;
    Query t(db, &tr);
    // The PLAN clause names the index, so the statement depends on an index of that name being in
    // the database; renaming or dropping it makes the statement fail.
    t.setSql(QStringLiteral("SELECT RIYOUSYA_ID, ") + QString::fromLatin1(kUnitSums) +
             QStringLiteral(" FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = :SERVICE_YMONTH GROUP BY RIYOUSYA_ID "
                            // The month's totals through the (month, office) index and
                            // grouped apart: walking the recipient index in its order would
                            // read every month of every recipient.
                            "PLAN (R_SERVICE_TOTAL INDEX (R_SERVICE_TOTAL_IDX2))"));
    t.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(ymonth);
    t.open();
    for (; !t.eof(); t.next())
        units.insert(t.fieldByName(QStringLiteral("RIYOUSYA_ID")).asInteger(), UnitsOf(t));
    t.close();
    // A recipient without totals is not in the map, and value() then gives a default
    // TListMonthUnits. Its HasRow is false, so ListUnitsText leaves the cell empty.
    for (TJissekiListRow& r : rows)
        r.Month = units.value(r.RiyousyaId);
    return rows;
}

// Sums over the offices and services of the month for one recipient. There is no GROUP BY, so a
// recipient without totals still yields a row; its count of 0 sets HasRow to false.
TListMonthUnits ReadListMonthUnits(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int ymonth)
{
    Query t(db, &tr);
    t.setSql(QStringLiteral("SELECT ") + QString::fromLatin1(kUnitSums) +
             QStringLiteral(" FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND SERVICE_YMONTH = :SERVICE_YMONTH"));
    t.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    t.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(ymonth);
    t.open();
    TListMonthUnits u;
    if (!t.eof())
        u = UnitsOf(t);
    t.close();
    return u;
}

// Searches upwards, so the lowest slot wins. The range is cut to 1..5, and a range with first
// above last gives 0. The answer is meaningful after ReadKeiyakuSlots has set the recipients,
// because filled() looks at RiyousyaId.
int TKeiyakuSlots::firstFilled(int kind, int first, int last) const
{
    // filled() indexes the arrays without a check of its own, so a kind outside the table has to
    // be stopped here.
    if (kind < 1 || kind > 5)
        return 0;
    for (int s = std::max(first, 1); s <= std::min(last, 5); ++s)
        if (filled(kind, s))
            return s;
    return 0;
}

// The first pass fills contract and office data and the launch flags; the second fills recipient
// data and supply figures for the slots that received a history number. The order matters, because
// the second pass finds its work through RiyousyaHistoryNo.
TKeiyakuSlots ReadKeiyakuSlots(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int ymonth)
{
    const nb::db::KeepPrepared keep(db);
    TKeiyakuSlots out;
    Query q(db, &tr);
    // Here the recipient is joined by the history number written in the contract, unlike in
    // ReadJissekiList, and a supply end of 0 counts as open. The sort order decides which contract
    // gets a slot, since the loop keeps the first row per kind and content: the newest start comes
    // first, and for equal starts the change reasons 2 and 4 come before the others.
    q.setSql(QStringLiteral(
        "SELECT K.RIYOUSYA_ID, K.HISTORY_NO, K.RIYOUSYA_HISTORY_NO, K.JIGYO_SERVICE_NAIYOU_ID, K.JIGYOSYA_ID, "
        "  K.KEIYAKU_SERVICE_ID, K.KEIYAKU_SERVICE_SU, K.START_DATE, K.END_DATE, K.HENKOU_RIYUU_ID, "
        "  J.JIGYOSYA_NO1, J.JIGYOSYA_NO2, J.TIIKI_KUBUN_ID, J.TIIKI_KUBUN_WARIAI, J.JIGYOSYA_NAME, "
        "  J.JIGYO_SERVICE_ID, J.TOKUTEI_KASAN, J.SYOGU_KAIZEN, J.SYOGU_KAIZEN_START_MONTH, "
        "  J.TIIKI_KUBUN_WARIAI_2, J.TIIKI_KUBUN_WARIAI_3, J.TIIKI_KUBUN_WARIAI_4, J.TIIKI_KUBUN_WARIAI_5, "
        "  J.SINTAI_KOUSOKU_GENSAN, J.GYAKUTAI_BOUSI_GENSAN, J.JOUHOU_KOHYO_GENSAN, "
        "  J.GYOUMU_KEIZOKU_KEIKAKU_GENSAN, J.SYONINSYA "
        "FROM M_KEIYAKU K "
        "LEFT JOIN M_JIGYOSYA J ON J.JIGYOSYA_ID = K.JIGYOSYA_ID "
        "LEFT JOIN M_RIYOUSYA R ON R.RIYOUSYA_ID = K.RIYOUSYA_ID AND R.HISTORY_NO = K.RIYOUSYA_HISTORY_NO "
        "WHERE K.RIYOUSYA_ID = :RIYOUSYA_ID AND K.START_DATE <= :LAST "
        "  AND (((R.KYOTAKU_SUPPLY_START_DATE <= :LAST AND R.KYOTAKU_SUPPLY_END_DATE >= :FIRST) "
        "        OR R.KYOTAKU_SUPPLY_END_DATE = 0) "
        "    OR ((R.GAISYUTU_SUPPLY_START_DATE <= :LAST AND R.GAISYUTU_SUPPLY_END_DATE >= :FIRST) "
        "        OR R.GAISYUTU_SUPPLY_END_DATE = 0)) "
        "ORDER BY K.JIGYO_SERVICE_NAIYOU_ID, K.START_DATE DESC, K.KEIYAKU_SERVICE_ID, "
        "  CASE WHEN K.HENKOU_RIYUU_ID IN (2, 4) THEN 0 ELSE 1 END"));
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    q.paramByName(QStringLiteral("FIRST")).setInteger(MonthFirst(ymonth));
    q.paramByName(QStringLiteral("LAST")).setInteger(MonthLast(ymonth));

    // The office's career-path row is read once per office, not once per contract row.
    std::map<int, TCareerPathRow> careerRows;
    // The month is fixed for the whole call, so the office id is enough as key. The returned
    // reference stays valid while further offices are added, because inserting into a std::map
    // does not move its entries.
    auto careerRow = [&](int jigyosyaId) -> const TCareerPathRow& {
        auto it = careerRows.find(jigyosyaId);
        if (it == careerRows.end())
            it = careerRows.emplace(jigyosyaId, ReadCareerPathRow(db, tr, jigyosyaId, ymonth)).first;
        return it->second;
    };

    // Rows met so far per kind and content; the index 0 of both dimensions stays unused, as in the
    // slots.
    std::array<std::array<int, 6>, 6> seen{};
    q.open();
    for (; !q.eof(); q.next()) {
        auto I = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asInteger(); };
        auto T = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asString(); };
        const int k = I("JIGYO_SERVICE_NAIYOU_ID");
        const int s = I("KEIYAKU_SERVICE_ID");

        // The launch buttons the contract enables.
        if (ymonth < 200610) {
            // In these months kind 2 shares the home-care flag, whatever its content. The flags
            // are set before the range and duplicate tests below, so an older contract that gets
            // no slot still enables its button.
            if (k == 1 || k == 2) out.KyotakuEnabled = true;
            if (k == 3) out.DayEnabled = true;
        } else {
            // A contract of kind 1 with content 5 fills a slot below but does not set this flag.
            if (k == 1 && s >= 1 && s <= 4) out.KyotakuEnabled = true;
            if (k == 2 && s >= 1 && s <= 3) out.GaisyutuEnabled = true;
            if (k == 3) out.DayEnabled = true;
        }
        // Protects the array indexes that follow; such a row has had its effect on the flags and
        // is otherwise ignored.
        if (k < 1 || k > 5 || s < 1 || s > 5)
            continue;
        // The counter is read before it is raised: the first row sees 0 and goes on, later rows of
        // the same pair see 1 or more and are left out.
        if (seen[k][s]++ > 0)
            continue;  // an older contract of the same kind and content

        // The contract amount of this content goes to every slot of the kind.
        for (int t = 1; t <= 5; ++t)
            out.Keiyaku[k][t].KeiyakuAmount[s] = I("KEIYAKU_SERVICE_SU");

        // The fields are set one by one on the existing record. Assigning a fresh record would
        // wipe the KeiyakuAmount entries that rows of other contents have already put into this
        // slot.
        TKeiyakuInfo& c = out.Keiyaku[k][s];
        // The link to the second pass: a number of 0 or less leaves the recipient side of the slot
        // empty.
        c.RiyousyaHistoryNo = I("RIYOUSYA_HISTORY_NO");
        c.JigyosyaId = I("JIGYOSYA_ID");
        c.JigyosyaNo1 = T("JIGYOSYA_NO1").trimmed();
        c.JigyosyaNo2 = T("JIGYOSYA_NO2").trimmed();
        c.JigyosyaName = T("JIGYOSYA_NAME");
        c.TiikiKubunId = I("TIIKI_KUBUN_ID");
        // Up to this month the ratio is derived from the area class and a base ratio. From then on
        // it stands ready in an office column whose name depends on the month.
        if (ymonth < UniKokuhoCode_H2404::TiikiKubunWariaiFirstYMonth) {
            c.TiikiWariai = UniKokuhoCode_H1810::GetTiikiTanka(c.TiikiKubunId, I("TIIKI_KUBUN_WARIAI"));
        } else {
            // No column for the month and an empty column are handled alike. The slot is flagged
            // instead of being given a ratio, which separates a missing setting from a stored 0.
            const std::optional<QString> col = UniKokuhoCode_H2404::GetTiikiKubunWariaiFieldName(ymonth);
            if (!col || q.fieldByName(*col).isNull())
                out.TiikiMissing[k][s] = true;
            else
                c.TiikiWariai = q.fieldByName(*col).asInteger();
        }
        c.TokuteiKasan = I("TOKUTEI_KASAN");
        c.StartDate = I("START_DATE");
        c.EndDate = I("END_DATE");
        c.JigyoServiceNaiyouId = k;
        c.JigyoServiceId = I("JIGYO_SERVICE_ID");

        // Treatment improvement: the stored rate is exact hundredths of a percent. A kind
        // the rate tables do not hold gets 0, never the previous contract's rate.
        const int syogu = I("SYOGU_KAIZEN");
        // Other values leave the improvement fields of the slot at their defaults. The values 1
        // and 2 later choose between the two rates a and b.
        if (syogu == 1 || syogu == 2) {
            c.SyoguKaizen = syogu;
            c.SyoguKaizenStartMonth = I("SYOGU_KAIZEN_START_MONTH");
            TRate a, b;
            bool found = false;
            // Before 2015-04 the rates depend on the kind alone; from then on the office's
            // career-path class is needed too.
            if (ymonth < 201504) {
                found = UnitSyoguKaizen::GetSyoguKaizenRates(k, a, b);
            } else {
                const int cls = careerRow(c.JigyosyaId).CareerPassKbn;
                c.CareerPath = cls;
                if (cls > 0) {
                    found = UnitSyoguKaizen::GetSyoguKaizenRateByKind(k, cls, a, b);
                } else {
                    // Class 0, which also stands for an office without a career-path row, gets the
                    // same rate for both choices: 100 hundredths of a percent.
                    a = b = RateOf(100);  // 1.0 %
                    found = true;
                }
            }
            c.SyoguKaizenRate = found ? (syogu == 1 ? a : b).PerTenThousand : 0;
        }
        // Base-up support.
        if (ymonth >= UnitJigyo::BaseUpFirstYMonth && careerRow(c.JigyosyaId).BaseUpKasan > 0) {
            // This does not depend on the SYOGU_KAIZEN choice above; the month and the office's
            // own row decide.
            c.BaseUp = 1;
            for (const auto& row : UnitJigyo::BaseUpTable)
                if (row.Code == 6766 || row.Code == 116766)
                    c.BaseUpRate = row.KasanRate;
        }
        // The office record holds today's value. For months before 2018-04 it is replaced by 0 so
        // that a present setting does not act on old months.
        c.Syoninsya = ymonth >= 201804 ? I("SYONINSYA") : 0;
        if (ymonth >= 202404) {
            c.SintaiKousokuGensan = I("SINTAI_KOUSOKU_GENSAN") != 0;
            c.GyakutaiBousiGensan = I("GYAKUTAI_BOUSI_GENSAN") != 0;
            c.JouhouKohyoGensan = I("JOUHOU_KOHYO_GENSAN") != 0;
            c.GyoumuKeizokuKeikakuGensan = I("GYOUMU_KEIZOKU_KEIKAKU_GENSAN") != 0;
        }
    }
    q.close();

    // Each filled slot's recipient history row, read once per history number: the slots that
    // share a row take what its first read gave them.
    Query r(db, &tr);
    // The outer joins keep the recipient row when its municipality or managing office is not
    // found. The office columns get their own aliases to keep them apart from the columns of R.*.
    r.setSql(QStringLiteral(
        "SELECT R.*, S.HUKUSI_JIMUSYO_CODE, S.SICHOSON_NAME, J.JIGYOSYA_NO1 AS FUTAN_NO1, "
        "  J.JIGYOSYA_NAME AS FUTAN_NAME "
        "FROM M_RIYOUSYA R "
        "LEFT JOIN M_SICHOSON S ON S.SICHOSON_ID = R.SIKYU_SICHOSON_ID "
        "LEFT JOIN M_JIGYOSYA J ON J.JIGYOSYA_ID = R.RIYOUSYA_FUTAN_JIGYOUSYO "
        "WHERE R.RIYOUSYA_ID = :RIYOUSYA_ID AND R.HISTORY_NO = :HISTORY_NO"));
    // The history number is enough as key, because the whole call deals with one recipient.
    std::map<int, std::pair<TRiyousyaInfo, TRecipientDetails>> histories;
    for (int k = 1; k <= 5; ++k)
        for (int s = 1; s <= 5; ++s) {
            const int hist = out.Keiyaku[k][s].RiyousyaHistoryNo;
            if (hist <= 0)
                continue;
            if (const auto known = histories.find(hist); known != histories.end()) {
                // The supply figures need no copy here: the first read of this history row gave
                // them to the slots that share it.
                out.Riyousya[k][s] = known->second.first;
                // Set on this path too, so that Details follows the last filled slot and not the
                // last row read. With histories 2, 3, 2 in slot order, the details end as those of
                // 2.
                out.Details = known->second.second;
                continue;
            }
            r.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
            r.paramByName(QStringLiteral("HISTORY_NO")).setInteger(hist);
            r.open();
            if (r.eof())
                throw RecordsError(QStringLiteral("query error!"));
            auto I = [&](const char* n) { return r.fieldByName(QString::fromLatin1(n)).asInteger(); };
            auto T = [&](const char* n) { return r.fieldByName(QString::fromLatin1(n)).asString(); };
            TRiyousyaInfo& i = out.Riyousya[k][s];
            i.RiyousyaId = I("RIYOUSYA_ID");
            i.HistoryNo = I("HISTORY_NO");
            i.JyukyusyaNo = T("JYUKYUSYA_NO").trimmed();
            i.RiyousyaName = T("RIYOUSYA_NAME");
            i.HouKubun = I("HOU_KUBUN");
            i.JidouName = T("JIDOU_NAME");
            // A name of spaces counts as missing as well. The dashes also reach the details, which
            // copy this field.
            if (i.JidouName.trimmed().isEmpty())
                i.JidouName = QStringLiteral("----------");
            i.SichosonId = I("SIKYU_SICHOSON_ID");
            i.HukusiJimusyoCode = I("HUKUSI_JIMUSYO_CODE");
            i.SichosonName = T("SICHOSON_NAME");
            i.HonninGendoYen = I("HONNIN_GENDO_YEN");
            i.GimusyaGendoYen = I("GIMUSYA_GENDO_YEN");
            i.SyougaiTeidoKubun = I("SYOUGAI_TEIDO_KUBUN");
            i.FutanJigyousyo = I("RIYOUSYA_FUTAN_JIGYOUSYO");
            i.FutanJigyosyaNo = T("FUTAN_NO1").trimmed();
            i.FutanJigyosyaName = T("FUTAN_NAME");
            i.GaisyutuJyukyusyaNo = T("GAISYUTU_JYUKYUSYA_NO").trimmed();
            i.GaisyutuGendoYen = I("GAISYUTU_HONNIN_GENDO_YEN");
            // Dividing by 100 drops the day: 20240415 becomes 202404. The reduction therefore
            // holds for whole months, the first and last included, and an end of 0 lies before
            // every month and gives no reduction.
            const int ks = I("RIYOUSYA_KEIGEN_START_DATE") / 100, ke = I("RIYOUSYA_KEIGEN_END_DATE") / 100;
            i.SyafukuKeigen = ymonth >= ks && ymonth <= ke ? I("RIYOUSYA_FUTAN_SYAFUKU_KEIGEN") : 0;
            i.KaisouId = I("RIYOSYA_KAISOU_ID");
            i.FutanJosei = I("RIYOUSYA_FUTAN_JOSEI");
            i.FutanJoseiGaku = I("RIYOUSYA_FUTAN_JOSEI_GAKU");
            i.Tatemono = ymonth >= 201804 ? I("TATEMONO") : 0;

            TRecipientDetails d;
            d.RiyousyaName = i.RiyousyaName;
            d.Sex = SexText(r.fieldByName(QStringLiteral("SEX")));
            d.BirthDay = BirthText(I("BIRTH_DAY"));
            d.JidouName = i.JidouName;
            d.JidouSex = SexText(r.fieldByName(QStringLiteral("JIDOU_SEX")));
            d.JidouBirthDay = BirthText(I("JIDOU_BIRTH_DAY"));
            d.HouKubun = HouKubunLabel(i.HouKubun);
            d.SikyuSichoson = QString::number(i.SichosonId) + S("　") + i.SichosonName;
            d.JyukyusyaNo = i.JyukyusyaNo;
            // An empty column and a stored 0 differ here: the empty one leaves the text unset,
            // while 0 gives "非該当". i.Tatemono cannot show this difference, so the field itself is
            // asked.
            if (ymonth >= 201804 && !r.fieldByName(QStringLiteral("TATEMONO")).isNull()) {
                switch (i.Tatemono) {
                case 1: d.Tatemono = S("同一敷地・建物内に居住"); break;
                case 2: d.Tatemono = S("該当建物２０人以上"); break;
                case 3: d.Tatemono = S("該当建物５０人以上"); break;
                default: d.Tatemono = S("非該当"); break;
                }
            }
            out.Details = d;
            histories[hist] = {i, d};

            // The supply figures of the kinds' slots that belong to this history row.
            for (int kk = 1; kk <= 5; ++kk)
                for (int ss = 1; ss <= SupplySlotCount(kk); ++ss)
                    if (out.Keiyaku[kk][ss].RiyousyaHistoryNo == hist)
                        CopySupplyFigures(r, kk, out.Keiyaku[kk][ss]);
            // The same query object is bound and opened again for the next history number, so it
            // is closed first.
            r.close();
        }
    return out;
}

// A refusal fills Refusal and leaves FormClass empty. SlotKind is set before the month is tested,
// so it is filled in for refused months too.
TLaunchTarget LaunchTargetFor(TLaunchButton button, int ymonth)
{
    TLaunchTarget t;
    switch (button) {
    case TLaunchButton::Kyotaku:
        t.SlotKind = 1;
        // 201203 is refused and 201204 is the first month that opens.
        if (ymonth < 201204) {
            t.Refusal = S("平成24年4月以前のデータを操作する事はできません。");
            return t;
        }
        t.FormClass = QStringLiteral("TFormServiceJisseki_H2404");
        t.KindArg = 1;
        return t;
    case TLaunchButton::Gaisyutu: {
        // Rows run from the newest first month to the oldest, and the search stops at the first
        // one not after ymonth, so a new form must be inserted in that order. For 200708 the rows
        // of 201204 and 200709 fail and 200704 matches, giving TFormServiceJisseki_H1904. The last
        // row starts at 0 and catches the rest.
        struct Row { int From; const char* Form; int Kind; };
        static const Row rows[] = {
            {201204, "TFormServiceJisseki_H2404", 2}, {200709, "TFormServiceJisseki_H1910", 2},
            {200704, "TFormServiceJisseki_H1904", 2}, {200610, "TFormServiceJisseki_H1810", 2},
            {200604, "TFormServiceJisseki_H1804", 2}, {0, "TFormServiceJisseki", 0},
        };
        t.SlotKind = 2;
        for (const Row& r : rows)
            if (ymonth >= r.From) {
                t.FormClass = QString::fromLatin1(r.Form);
                t.KindArg = r.Kind;
                break;
            }
        return t;
    }
    case TLaunchButton::Day:
        // The day-service form of 2006-04 replaces the current month total of home care:
        // months from 2006-10 belong to the later forms and are refused.
        t.SlotKind = 1;
        // Narrows the later slot search to slots 3 and 4; the other buttons keep the default range
        // 1..5.
        t.FirstSlot = 3;
        t.LastSlot = 4;
        if (ymonth >= 200610) {
            t.Refusal = S("平成18年10月以降のデータを操作する事はできません。");
            return t;
        }
        // Form name and KindArg change in the same month, so the two conditions have to stay
        // equal: 200603 gives the older form with 0, 200604 the newer one with 2.
        t.FormClass = ymonth >= 200604 ? QStringLiteral("TFormServiceJisseki_H1804") : QStringLiteral("TFormServiceJisseki");
        t.KindArg = ymonth >= 200604 ? 2 : 0;
        return t;
    }
    return t;
}

// The month is split by division, so 202404 appears as 2024 and 4, without a leading zero.
QString TiikiMissingMessage(const TKeiyakuInfo& k, int ymonth)
{
    return S("事業所「%1」の%2年%3月の地域区分割合が設定されていません。\n事業所マスタで設定してください。")
        .arg(k.JigyosyaName)
        .arg(ymonth / 100)
        .arg(ymonth % 100);
}

} // namespace nb::records
