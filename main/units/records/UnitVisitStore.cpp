#include "UnitVisitStore.h"

#include "UnitJissekiMonth.h"
#include "UnitMonthTotal.h"
#include "UnitVisitEntry.h"
#include "UnitSupplyPeriod.h"
#include "my_year.h"
#include "platform/db/Database.h"
#include "platform/db/EngineMessages.h"

#include <algorithm>
#include <map>
#include <memory>

namespace nb::records {

namespace {

using nb::db::Query;

// One stored line of a day.
struct TStoredRow {
    int Id = 0;
    int JigyosyaId = 0;
    int Kind = 0;
    int Content = 0;
    int Code = 0;
    QString StartText, EndText;
    int JikanTani = 0;
    int Jikantai = 0;
    int HelperNumber = 1;
    int Point = 0;
    int HonninTanka = 0, HuyouTanka = 0, HonninHutan = 0, KyufuIkougaku = 0, HonninHutanOver = 0;
    int HelperId1 = 0, HelperId2 = 0;
    int Sikaku = 1;
    bool Manual = false;
    QString Tekiyou;
    int Tuugaku = 0;
    int Unten = 0;
    int KasanCode = 0;
    bool isPiece() const { return KasanCode == 0 && Code != JougenKanriKasanCode && Jikantai != -1; }
};

// One stored visit: its rows share office, kind, content, start, end and ordinal.
struct TStoredVisit {
    TDayVisit V;
    QString StartText, EndText;
    std::vector<TStoredRow> Rows;  // by id; the month's 115010 line is no part of a visit
    const TStoredRow* moneyRow() const
    {
        for (const TStoredRow& r : Rows)
            if (r.isPiece())
                return &r;
        return Rows.empty() ? nullptr : &Rows.front();
    }
    int firstRowId() const { return Rows.empty() ? 0 : Rows.front().Id; }
};

// The stored visits of each of `dates` (YYYYMMDD, one month's) in one read of the recipient's
// lines from the first to the last of them; a date without lines maps to no visit. The month's
// upper-limit addition line (115010) is no visit nor part of one: it is only borrowed by the
// visit it stands on, so a day whose only line it is has no visit. Such lines of the dates go
// to `additions` when given.
std::map<int, std::vector<TStoredVisit>> ReadDays(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId,
                                                  const std::vector<int>& dates,
                                                  std::map<int, std::vector<TStoredRow>>* additions = nullptr)
{
    std::map<int, std::vector<TStoredVisit>> days;
    if (dates.empty())
        return days;
    for (int date : dates)
        days[date];
    Query q(db, &tr);
    q.setSql(QStringLiteral(
        "SELECT M.SERVICE_MEISAI_ID, M.SERVICE_DATE, M.JIGYOSYA_ID, M.JIGYO_SERVICE_ID, M.SERVICE_NAIYO_ID, "
        "  M.SERVICE_CODE, M.START_JIKAN, M.END_JIKAN, M.SERVICE_JIKAN_TANI, M.SERVICE_JIKANTAI, M.HELPER_NUMBER, "
        "  M.SERVICE_POINT, M.HONNIN_TANKA, M.HUYOU_TANKA, M.HONNIN_HUTAN, M.HELPER_ID1, M.HELPER_ID2, "
        "  M.HONNIN_HUTAN_OVER, M.MANUAL_JIKANTAI, M.KYUFU_IKOUGAKU, M.TEKIYOU, M.GAISYUTU_TUGAKU, "
        "  M.UNTEN, M.KASAN_CODE, H1.SIKAKU_ID1 AS SIKAKU1, H2.SIKAKU_ID1 AS SIKAKU2 "
        "FROM R_SERVICE_MEISAI M "
        "  LEFT JOIN M_HELPER H1 ON H1.HELPER_ID = M.HELPER_ID1 "
        "  LEFT JOIN M_HELPER H2 ON H2.HELPER_ID = M.HELPER_ID2 "
        "WHERE M.RIYOUSYA_ID = :RIYOUSYA_ID AND M.SERVICE_DATE BETWEEN :FIRST_DATE AND :LAST_DATE "
        // The recipient's days through the recipient's index, whatever the statistics say.
        "PLAN JOIN (JOIN (M INDEX (R_SERVICE_MEISAI_IDX1), H1 INDEX (PK_M_HELPER)), H2 INDEX (PK_M_HELPER)) "
        // Sorted, not read in the order of the key's index: walking that index visits every
        // line of the database to keep the days' few.
        "ORDER BY M.SERVICE_MEISAI_ID + 0"));
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    q.paramByName(QStringLiteral("FIRST_DATE")).setInteger(days.begin()->first);
    q.paramByName(QStringLiteral("LAST_DATE")).setInteger(days.rbegin()->first);
    q.open();
    auto f = [&](const char* name) -> nb::db::Field& { return q.fieldByName(QString::fromLatin1(name)); };
    for (; !q.eof(); q.next()) {
        const auto day = days.find(f("SERVICE_DATE").asInteger());
        if (day == days.end())
            continue;  // a day between the picked ones
        std::vector<TStoredVisit>& visits = day->second;
        TStoredRow r;
        r.Id = f("SERVICE_MEISAI_ID").asInteger();
        r.JigyosyaId = f("JIGYOSYA_ID").asInteger();
        r.Kind = f("JIGYO_SERVICE_ID").asInteger();
        r.Content = f("SERVICE_NAIYO_ID").asInteger();
        r.Code = f("SERVICE_CODE").asInteger();
        r.StartText = f("START_JIKAN").asString();
        r.EndText = f("END_JIKAN").asString();
        r.JikanTani = f("SERVICE_JIKAN_TANI").asInteger();
        r.Jikantai = f("SERVICE_JIKANTAI").isNull() ? -1 : f("SERVICE_JIKANTAI").asInteger();
        r.HelperNumber = f("HELPER_NUMBER").asInteger() == 2 ? 2 : 1;
        r.Point = f("SERVICE_POINT").asInteger();
        r.HonninTanka = f("HONNIN_TANKA").asInteger();
        r.HuyouTanka = f("HUYOU_TANKA").asInteger();
        r.HonninHutan = f("HONNIN_HUTAN").asInteger();
        r.HelperId1 = f("HELPER_ID1").asInteger();
        r.HelperId2 = f("HELPER_ID2").asInteger();
        r.HonninHutanOver = f("HONNIN_HUTAN_OVER").asInteger();
        r.Manual = f("MANUAL_JIKANTAI").asInteger() != 0;
        r.KyufuIkougaku = f("KYUFU_IKOUGAKU").asInteger();
        r.Tekiyou = f("TEKIYOU").asString();
        r.Tuugaku = f("GAISYUTU_TUGAKU").asInteger();
        r.Unten = f("UNTEN").asInteger();
        r.KasanCode = f("KASAN_CODE").asInteger();
        const int sikaku = r.HelperNumber == 2 ? f("SIKAKU2").asInteger() : f("SIKAKU1").asInteger();
        r.Sikaku = sikaku >= 1 && sikaku <= 3 ? sikaku : 1;
        if (r.Code == JougenKanriKasanCode) {
            if (additions)
                (*additions)[day->first].push_back(r);
            continue;
        }
        const std::optional<int> s = ParseTimeText(r.StartText);
        const std::optional<int> e = ParseTimeText(r.EndText);
        if (!s || !e)
            continue;  // a line without times is no visit
        auto it = std::find_if(visits.begin(), visits.end(), [&](const TStoredVisit& v) {
            return v.V.JigyosyaId == r.JigyosyaId && v.V.Kind == r.Kind && v.V.Content == r.Content &&
                   v.V.StartMinutes == *s && v.V.EndMinutes == *e && v.V.HelperNumber == r.HelperNumber;
        });
        if (it == visits.end()) {
            TStoredVisit v;
            v.V.JigyosyaId = r.JigyosyaId;
            v.V.Kind = r.Kind;
            v.V.Content = r.Content;
            v.V.StartMinutes = *s;
            v.V.EndMinutes = *e;
            v.V.HelperNumber = r.HelperNumber;
            v.StartText = r.StartText;
            v.EndText = r.EndText;
            visits.push_back(v);
            it = visits.end() - 1;
        }
        if (r.isPiece()) {
            if (r.Jikantai >= 0 && r.Jikantai < BandCount)
                it->V.BandUnits[r.Jikantai] += r.JikanTani;
            if (r.Unten == 1)
                it->V.Unten = true;
        }
        it->Rows.push_back(r);
    }
    q.close();
    return days;
}

std::vector<TStoredVisit> ReadDay(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int date,
                                  std::vector<TStoredRow>* additions = nullptr)
{
    std::map<int, std::vector<TStoredRow>> found;
    std::vector<TStoredVisit> visits = std::move(ReadDays(db, tr, riyousyaId, {date}, &found)[date]);
    if (additions)
        *additions = std::move(found[date]);
    return visits;
}

std::vector<TDayVisit> dayVisits(const std::vector<TStoredVisit>& stored, int skip)
{
    std::vector<TDayVisit> out;
    for (int i = 0; i < static_cast<int>(stored.size()); ++i)
        if (i != skip)
            out.push_back(stored[static_cast<std::size_t>(i)].V);
    return out;
}

// A visit with at least one band line: only such a visit has lines a re-code can replace.
bool hasPieces(const TStoredVisit& v)
{
    for (const TStoredRow& r : v.Rows)
        if (r.isPiece())
            return true;
    return false;
}

bool isCoded(const TStoredVisit& v)
{
    for (const TStoredRow& r : v.Rows)
        if (r.isPiece() && (r.Code != 0 || r.Point != 0))
            return true;
    return false;
}

TCodingContext codingContext(const TVisitContext& ctx)
{
    TCodingContext c;
    c.Kind = ctx.Kind;
    c.JigyoServiceId = ctx.JigyoServiceId;
    c.ServiceYMonth = ctx.YMonth;
    c.SichosonId = ctx.SichosonId;
    c.Beginner = ctx.Beginner != 0 ? 1 : 0;
    c.TatemonoKubun = (ctx.Tatemono == 1 || ctx.Tatemono == 2) ? 1 : (ctx.Tatemono == 3 ? 2 : 0);
    return c;
}

// The coding input of a stored visit: its stored band units as hand-entered cells.
TVisitCodingInput storedInput(const TVisitRuleProfile& p, const TStoredVisit& v)
{
    TVisitCodingInput in;
    in.Content = v.V.Content;
    in.StartMinutes = v.V.StartMinutes;
    in.EndMinutes = v.V.EndMinutes;
    in.ManualBands = true;
    for (int b = 0; b < BandCount; ++b)
        in.ManualCellMinutes[b] = v.V.BandUnits[b] * p.UnitMinutes;
    in.HelperNumber = v.V.HelperNumber;
    const TStoredRow* m = v.moneyRow();
    in.Sikaku = m ? m->Sikaku : 1;
    in.Unten = v.V.Unten;
    return in;
}

// What the joins of a day change on its stored visits.
struct TRecode {
    int Index = 0;
    bool Zero = false;
    TVisitCoding Coding;
};

// Compares the day's joins before and after the change and codes the stored visits whose
// part in a join changed.
std::vector<TRecode> PlanRecodes(const TVisitRuleProfile& p, const TCodingContext& cctx,
                                 const std::vector<TStoredVisit>& stored, const TJoinPlan& before,
                                 const TJoinPlan& after, const std::vector<int>& afterIndexOf,
                                 TServiceCodeSource& source)
{
    std::vector<TRecode> out;
    for (int i = 0; i < static_cast<int>(stored.size()); ++i) {
        const int a = afterIndexOf[static_cast<std::size_t>(i)];
        if (a < 0)
            continue;  // the visit being edited or deleted
        const TStoredVisit& v = stored[static_cast<std::size_t>(i)];
        // Driving visits take no part in joins; a visit without band lines (lines written
        // without a band) has nothing to re-code, and writing it anew would add a line beside
        // its own and take its non-benefit lines away.
        if (v.V.Kind != 1 || v.V.Unten || !hasPieces(v))
            continue;
        const bool carrierAfter = after.CarrierOf[static_cast<std::size_t>(a)] == a;
        const bool carrierBefore = before.CarrierOf[static_cast<std::size_t>(i)] == i;
        const TBandArray& extraAfter = after.Extra[static_cast<std::size_t>(a)];
        const TBandArray& extraBefore = before.Extra[static_cast<std::size_t>(i)];
        if (!carrierAfter) {
            if (isCoded(v))
                out.push_back({i, true, {}});
            continue;
        }
        if (carrierBefore && extraBefore == extraAfter && isCoded(v))
            continue;
        TRecode r;
        r.Index = i;
        r.Coding = FindServiceCodes(p, cctx, storedInput(p, v), extraAfter, source);
        r.Coding.Kasan.clear();
        out.push_back(r);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Writes

} // namespace

// A block of `count` new line ids from the generator GEN_R_SERVICE_MEISAI_ID: no two
// connections ever receive the same id and no table is read to find one. A line written by
// other means above the generator (an older program, a copied row) is found by a look at the
// key's index over the block only; the generator is then lifted past it and the block taken
// again. One statement does it all (one round trip to a server); PSQL variables are written
// ": NAME" so that they are not taken for the query's parameters.
int TakeMeisaiIdBlock(nb::db::Connection& db, nb::db::Transaction& tr, int count)
{
    if (count <= 0)
        return 0;
    Query g(db, &tr);
    g.setSql(QStringLiteral(
        "EXECUTE BLOCK (N INTEGER = :ID_COUNT) RETURNS (FIRST_ID INTEGER) AS "
        "  DECLARE TOP_ID INTEGER; "
        "BEGIN "
        "  WHILE (1 = 1) DO BEGIN "
        "    FIRST_ID = GEN_ID(GEN_R_SERVICE_MEISAI_ID, N) - N + 1; "
        "    TOP_ID = NULL; "
        "    SELECT MAX(SERVICE_MEISAI_ID) FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID >= : FIRST_ID INTO : TOP_ID; "
        "    IF (TOP_ID IS NULL OR TOP_ID < FIRST_ID) THEN LEAVE; "
        "    IF (GEN_ID(GEN_R_SERVICE_MEISAI_ID, 0) < TOP_ID) THEN "
        "      TOP_ID = GEN_ID(GEN_R_SERVICE_MEISAI_ID, TOP_ID - GEN_ID(GEN_R_SERVICE_MEISAI_ID, 0)); "
        "  END "
        "  SUSPEND; "
        "END"));
    g.paramByName(QStringLiteral("ID_COUNT")).setInteger(count);
    g.open();
    const int first = g.fieldByName(QStringLiteral("FIRST_ID")).asInteger();
    g.close();
    return first;
}

void TakeMeisaiIds(nb::db::Connection& db, nb::db::Transaction& tr, std::vector<TMeisaiRow>& rows)
{
    if (rows.empty())
        return;
    int lo = rows.front().ServiceMeisaiId, hi = lo;
    for (const TMeisaiRow& r : rows) {
        lo = std::min(lo, r.ServiceMeisaiId);
        hi = std::max(hi, r.ServiceMeisaiId);
    }
    const int first = TakeMeisaiIdBlock(db, tr, hi - lo + 1);
    for (TMeisaiRow& r : rows)
        r.ServiceMeisaiId = first + (r.ServiceMeisaiId - lo);
}

namespace {

class RowWriter {
public:
    RowWriter(nb::db::Connection& db, nb::db::Transaction& tr) : q_(db, &tr)
    {
        q_.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
            "  SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, START_JIKAN, END_JIKAN, SERVICE_JIKAN, "
            "  SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, HELPER_NUMBER, SERVICE_POINT, HONNIN_TANKA, HUYOU_TANKA, "
            "  SERVICE_YEN, HONNIN_HUTAN, HUYOU_HUTAN, HELPER_ID1, HELPER_ID2, HONNIN_HUTAN_OVER, HUYOU_HUTAN_OVER, "
            "  MANUAL_JIKANTAI, KYUFU_IKOUGAKU, TEKIYOU, GAISYUTU_TUGAKU, UNTEN, KASAN_CODE) "
            "VALUES (:SERVICE_MEISAI_ID, :JIGYOSYA_ID, :JIGYO_SERVICE_ID, :RIYOUSYA_ID, :SERVICE_DATE, "
            "  :SERVICE_NAIYO_ID, :SERVICE_CODE, :SERVICE_NAME, :START_JIKAN, :END_JIKAN, :SERVICE_JIKAN, "
            "  :SERVICE_JIKAN_TANI, :SERVICE_JIKANTAI, :HELPER_NUMBER, :SERVICE_POINT, :HONNIN_TANKA, :HUYOU_TANKA, "
            "  :SERVICE_YEN, :HONNIN_HUTAN, :HUYOU_HUTAN, :HELPER_ID1, :HELPER_ID2, :HONNIN_HUTAN_OVER, "
            "  :HUYOU_HUTAN_OVER, :MANUAL_JIKANTAI, :KYUFU_IKOUGAKU, :TEKIYOU, :GAISYUTU_TUGAKU, :UNTEN, :KASAN_CODE)"));
    }
    void write(const TMeisaiRow& r)
    {
        auto i = [&](const char* n, int v) { q_.paramByName(QString::fromLatin1(n)).setInteger(v); };
        auto o = [&](const char* n, const std::optional<int>& v) {
            if (v)
                q_.paramByName(QString::fromLatin1(n)).setInteger(*v);
            else
                q_.paramByName(QString::fromLatin1(n)).setNull();
        };
        auto s = [&](const char* n, const QString& v) { q_.paramByName(QString::fromLatin1(n)).setString(v); };
        i("SERVICE_MEISAI_ID", r.ServiceMeisaiId);
        i("JIGYOSYA_ID", r.JigyosyaId);
        i("JIGYO_SERVICE_ID", r.JigyoServiceId);
        i("RIYOUSYA_ID", r.RiyousyaId);
        i("SERVICE_DATE", r.ServiceDate);
        i("SERVICE_NAIYO_ID", r.ServiceNaiyoId);
        i("SERVICE_CODE", r.ServiceCode);
        s("SERVICE_NAME", r.ServiceName);
        s("START_JIKAN", r.StartJikan);
        s("END_JIKAN", r.EndJikan);
        s("SERVICE_JIKAN", r.ServiceJikan);
        i("SERVICE_JIKAN_TANI", r.ServiceJikanTani);
        i("SERVICE_JIKANTAI", r.ServiceJikantai);
        i("HELPER_NUMBER", r.HelperNumber);
        i("SERVICE_POINT", r.ServicePoint);
        i("HONNIN_TANKA", r.HonninTanka);
        i("HUYOU_TANKA", r.HuyouTanka);
        i("SERVICE_YEN", r.ServiceYen);
        i("HONNIN_HUTAN", r.HonninHutan);
        o("HUYOU_HUTAN", r.HuyouHutan);
        i("HELPER_ID1", r.HelperId1);
        i("HELPER_ID2", r.HelperId2);
        i("HONNIN_HUTAN_OVER", r.HonninHutanOver);
        o("HUYOU_HUTAN_OVER", r.HuyouHutanOver);
        i("MANUAL_JIKANTAI", r.ManualJikantai ? 1 : 0);
        i("KYUFU_IKOUGAKU", r.KyufuIkougaku);
        s("TEKIYOU", r.Tekiyou);
        i("GAISYUTU_TUGAKU", r.GaisyutuTugaku);
        i("UNTEN", r.Unten);
        i("KASAN_CODE", r.KasanCode);
        q_.execute();
    }
private:
    Query q_;
};

void execIds(nb::db::Connection& db, nb::db::Transaction& tr, const QString& sql, const std::vector<int>& ids)
{
    if (ids.empty())
        return;
    Query q(db, &tr);
    q.setSql(sql);
    for (int id : ids) {
        q.paramByName(QStringLiteral("ID")).setInteger(id);
        q.execute();
    }
}

void RepointGai(nb::db::Connection& db, nb::db::Transaction& tr, int oldId, int newId, bool itemsOnly)
{
    Query q(db, &tr);
    q.setSql(QStringLiteral("UPDATE R_SERVICE_GAI_MEISAI SET SERVICE_MEISAI_ID = :NEW_ID "
                            "WHERE SERVICE_MEISAI_ID = :OLD_ID") +
             (itemsOnly ? QStringLiteral(" AND COALESCE(CAR_FARE, 0) <= 0") : QString()));
    q.paramByName(QStringLiteral("NEW_ID")).setInteger(newId);
    q.paramByName(QStringLiteral("OLD_ID")).setInteger(oldId);
    q.execute();
}

// Applies the re-codes of a day: joined visits lose code and points; a carrier gets its
// piece rows written anew (new ids) and its non-benefit lines follow its new money row.
void ApplyRecodes(nb::db::Connection& db, nb::db::Transaction& tr, RowWriter& writer, const TVisitRuleProfile& p,
                  const std::vector<TStoredVisit>& stored, const std::vector<TRecode>& recodes,
                  int riyousyaId, int date)
{
    for (const TRecode& rc : recodes) {
        const TStoredVisit& v = stored[static_cast<std::size_t>(rc.Index)];
        std::vector<int> pieceIds;
        for (const TStoredRow& r : v.Rows)
            if (r.isPiece())
                pieceIds.push_back(r.Id);
        if (rc.Zero) {
            execIds(db, tr, QStringLiteral("UPDATE R_SERVICE_MEISAI SET SERVICE_CODE = 0, SERVICE_POINT = 0 "
                                           "WHERE SERVICE_MEISAI_ID = :ID"),
                    pieceIds);
            continue;
        }
        const TStoredRow* m = v.moneyRow();
        if (!m)
            continue;
        TVisitRowValues rv;
        rv.JigyosyaId = v.V.JigyosyaId;
        rv.Kind = v.V.Kind;
        rv.RiyousyaId = riyousyaId;
        rv.ServiceDate = date;
        rv.Content = v.V.Content;
        rv.StartMinutes = v.V.StartMinutes;
        rv.EndMinutes = v.V.EndMinutes;
        rv.HelperNumber = v.V.HelperNumber;
        rv.HelperId = v.V.HelperNumber == 2 ? m->HelperId2 : m->HelperId1;
        rv.HonninTanka = m->HonninTanka;
        rv.HuyouTanka = m->HuyouTanka;
        rv.Manual = m->Manual;
        rv.Tekiyou = m->Tekiyou;
        rv.Tuugaku = m->Tuugaku != 0;
        rv.HonninHutan = m->HonninHutan;
        rv.KyufuIkougaku = m->KyufuIkougaku;
        rv.HonninHutanOver = m->HonninHutanOver;
        rv.Unten = v.V.Unten;
        int nextId = 0;
        std::vector<TMeisaiRow> rows = BuildVisitRows(p, rv, rc.Coding, false, nextId);
        TakeMeisaiIds(db, tr, rows);
        execIds(db, tr, QStringLiteral("DELETE FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = :ID"), pieceIds);
        for (TMeisaiRow& r : rows) {
            r.StartJikan = v.StartText;  // the visit's texts as stored
            r.EndJikan = v.EndText;
            writer.write(r);
        }
        if (!rows.empty())
            RepointGai(db, tr, m->Id, rows.front().ServiceMeisaiId, false);
    }
}

// The band units of the visit as entered (before any lookup).
TBandArray OwnBandUnits(const TVisitRuleProfile& p, int kind, const TVisitCodingInput& in)
{
    const TBandArray cells = in.ManualBands
        ? in.ManualCellMinutes
        : p.Splitter(in.StartMinutes, in.EndMinutes, BandStepMinutes(p, kind, in.Content));
    return BandUnitsOf(p, in.Content, cells, in.ManualBands ? &in.ManualCellEntered : nullptr);
}

// Everything decided for one day before the first write.
struct TDayPlan {
    int Day = 0;
    int Date = 0;
    std::vector<TStoredVisit> Stored;
    int Edited = -1;              // index of the edited visit in Stored
    TVisitCoding Coding;          // the visit's coding on this day
    bool Zeroed = false;          // a later visit of the join carries its units
    bool Joined = false;
    std::vector<TRecode> Recodes;
};

bool sameKey(const TStoredVisit& v, const TVisitContext& ctx, const TVisitKey& k)
{
    return v.V.JigyosyaId == ctx.JigyosyaId && v.V.Kind == ctx.Kind && v.V.Content == k.Content &&
           v.V.StartMinutes == k.StartMinutes && v.V.EndMinutes == k.EndMinutes &&
           v.V.HelperNumber == (k.HelperNumber == 2 ? 2 : 1);
}

// Plans the joins of a day with the visit `added` (none for a delete) in place of the
// stored visit `edited` (-1 none), and codes what changes.
void PlanDayJoins(const TVisitRuleProfile& p, const TCodingContext& cctx, TDayPlan& d,
                  const std::optional<TDayVisit>& added, const std::optional<TVisitCodingInput>& addedInput,
                  TServiceCodeSource& source)
{
    const std::vector<TDayVisit> before = dayVisits(d.Stored, -1);
    std::vector<TDayVisit> after;
    std::vector<int> afterIndexOf(d.Stored.size(), -1);
    for (int i = 0; i < static_cast<int>(d.Stored.size()); ++i) {
        if (i == d.Edited)
            continue;
        afterIndexOf[static_cast<std::size_t>(i)] = static_cast<int>(after.size());
        after.push_back(d.Stored[static_cast<std::size_t>(i)].V);
    }
    const int addedIndex = added ? static_cast<int>(after.size()) : -1;
    if (added)
        after.push_back(*added);
    const TJoinPlan pb = CheckTwoHourRule(p, before);
    const TJoinPlan pa = CheckTwoHourRule(p, after);
    d.Recodes = PlanRecodes(p, cctx, d.Stored, pb, pa, afterIndexOf, source);
    if (added) {
        const std::size_t a = static_cast<std::size_t>(addedIndex);
        d.Zeroed = pa.CarrierOf[a] != addedIndex;
        const TBandArray extra = d.Zeroed ? TBandArray{} : pa.Extra[a];
        d.Joined = d.Zeroed || extra != TBandArray{};
        d.Coding = FindServiceCodes(p, cctx, *addedInput, extra, source);
        if (d.Zeroed) {
            d.Coding.Codes.clear();
            d.Coding.BaseSum = 0;
            d.Coding.Missing.clear();
        }
    }
}

QString MissingQuestion(const std::vector<QString>& lines)
{
    return QStringLiteral("次のサービスコードがサービスコード表にありません。\n\r") +
           QStringList(lines.begin(), lines.end()).join(QStringLiteral("\n\r")) +
           QStringLiteral("\n\rこのまま登録しますか？");
}

TSaveVisitResult refused(const QString& msg, TEntryFocus focus)
{
    TSaveVisitResult r;
    r.Status = TSaveVisitStatus::Refused;
    r.Message = msg;
    r.Focus = focus;
    return r;
}

TSaveVisitResult changedElsewhere()
{
    TSaveVisitResult r;
    r.Status = TSaveVisitStatus::Changed;
    r.Message = VisitChangedElsewhereMessage();
    return r;
}

std::vector<int> rowIds(const TStoredVisit& v)
{
    std::vector<int> ids;
    for (const TStoredRow& r : v.Rows)
        ids.push_back(r.Id);
    return ids;
}

TSaveVisitResult cancelled()
{
    TSaveVisitResult r;
    r.Status = TSaveVisitStatus::Cancelled;
    return r;
}

// The co-payment of a mobility month after any save, edit or delete of one of its visits: the
// visits of the office, in day and start order, each split again (SplitHonninHutan) against
// the kind's cap with the running sum of those before it and the stored cap-reached point, so
// that the visits' co-payments and transfers always add up to the month's. The visit whose cap
// box the clerk ticked (its over flag set, at the stored cap-reached point the box records)
// keeps the yen typed; it counts in the running sum. The over flag of every other visit is the
// split's: set on the visit that reaches the cap. Returns the month's co-payment.
int ResplitMobilityMonth(nb::db::Connection& db, nb::db::Transaction& tr, const TVisitContext& ctx)
{
    const std::optional<TCapDayRow> point = ReadCapDay(db, tr, ctx.YMonth, ctx.RiyousyaId);
    const int capDay = point ? point->Day : 0;
    const int capTime = point ? point->Time : 0;
    std::vector<int> dates;
    for (int d = 1; d <= 31; ++d)
        dates.push_back(ctx.YMonth * 100 + d);
    Query money(db, &tr);
    money.setSql(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN = :HONNIN_HUTAN, KYUFU_IKOUGAKU = :KYUFU_IKOUGAKU "
                                "WHERE SERVICE_MEISAI_ID = :ID"));
    Query flag(db, &tr);
    flag.setSql(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN_OVER = :OVER WHERE SERVICE_MEISAI_ID = :ID"));
    int soFar = 0;
    for (auto& [date, visits] : ReadDays(db, tr, ctx.RiyousyaId, dates)) {
        std::stable_sort(visits.begin(), visits.end(), [](const TStoredVisit& a, const TStoredVisit& b) {
            return a.V.StartMinutes < b.V.StartMinutes;
        });
        const int day = date % 100;
        for (const TStoredVisit& v : visits) {
            if (v.V.JigyosyaId != ctx.JigyosyaId || v.V.Kind != KindIdou)
                continue;
            const TStoredRow* m = v.moneyRow();
            if (!m)
                continue;
            int burden = 0, amount = 0;
            for (const TStoredRow& r : v.Rows) {
                burden += r.HonninHutan;
                amount += r.HonninHutan + r.KyufuIkougaku;
            }
            const int hhmm = (v.V.StartMinutes / 60) * 100 + v.V.StartMinutes % 60;
            const bool ticked = m->HonninHutanOver != 0 && capDay > 0 && day == capDay && hhmm == capTime;
            if (ticked) {
                soFar += burden;
                continue;
            }
            const THonninSplit sp = SplitHonninHutan(ctx.HonninCap, soFar, amount, capDay, capTime, day, v.V.StartMinutes);
            soFar += sp.HonninHutan;
            if (m->HonninHutan != sp.HonninHutan || m->KyufuIkougaku != sp.Transfer || burden != m->HonninHutan ||
                amount != m->HonninHutan + m->KyufuIkougaku) {
                for (const TStoredRow& r : v.Rows) {
                    if (&r != m && r.HonninHutan == 0 && r.KyufuIkougaku == 0)
                        continue;
                    money.paramByName(QStringLiteral("HONNIN_HUTAN")).setInteger(&r == m ? sp.HonninHutan : 0);
                    money.paramByName(QStringLiteral("KYUFU_IKOUGAKU")).setInteger(&r == m ? sp.Transfer : 0);
                    money.paramByName(QStringLiteral("ID")).setInteger(r.Id);
                    money.execute();
                }
            }
            const int over = sp.Reached ? 1 : 0;
            for (const TStoredRow& r : v.Rows)
                if ((r.HonninHutanOver != 0 ? 1 : 0) != over) {
                    flag.paramByName(QStringLiteral("OVER")).setInteger(over);
                    flag.paramByName(QStringLiteral("ID")).setInteger(r.Id);
                    flag.execute();
                }
        }
    }
    return soFar;
}

// Runs the work in the caller's transaction, or in one of its own committed at the end.
template <class Work>
TSaveVisitResult InTransaction(nb::db::Transaction& tr, Work work)
{
    const bool owned = !tr.active();
    tr.start();
    try {
        TSaveVisitResult r = work();
        if (owned) {
            if (r.Status == TSaveVisitStatus::Saved)
                tr.commit();
            else
                tr.rollback();
        }
        return r;
    } catch (const nb::db::DbError& e) {
        if (owned)
            try { tr.rollback(); } catch (...) {}
        TSaveVisitResult r;
        r.Status = TSaveVisitStatus::Failed;
        r.Message = VisitSaveFailedMessage(e);
        return r;
    } catch (const RecordsError& e) {
        if (owned)
            try { tr.rollback(); } catch (...) {}
        TSaveVisitResult r;
        r.Status = TSaveVisitStatus::Failed;
        r.Message = VisitSaveFailedMessage(e.message());
        return r;
    }
}

TSaveVisitResult saveVisitInTransaction(nb::db::Connection& db, nb::db::Transaction& tr, const TVisitContext& ctx,
                                        const TVisitEntry& entry, const std::optional<TVisitKey>& edit,
                                        TVisitStoreUi& ui, TServiceCodeSource* givenSource);

} // namespace

TSaveVisitResult SaveVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TVisitContext& ctx,
                           const TVisitEntry& entry, const std::optional<TVisitKey>& edit,
                           TVisitStoreUi& ui, TServiceCodeSource* givenSource)
{
    // A clerk saves visit after visit: the save's statements stay prepared between saves.
    const nb::db::KeepPrepared keep(db);
    if (ctx.Kind != KindKyotaku && ctx.Kind != KindIdou) {
        TSaveVisitResult r;
        r.Message = QStringLiteral("サービス種類（%1）の実績は登録できません。").arg(ctx.Kind);
        return r;
    }
    const bool owned = !tr.active();
    TSaveVisitResult r = saveVisitInTransaction(db, tr, ctx, entry, edit, ui, givenSource);
    if (owned && r.Status == TSaveVisitStatus::Saved) {
        for (const QString& m : r.Informations)
            ui.Inform(m);
        r.Informations.clear();
    }
    return r;
}

namespace {

TSaveVisitResult saveVisitInTransaction(nb::db::Connection& db, nb::db::Transaction& tr, const TVisitContext& ctx,
                                        const TVisitEntry& entry, const std::optional<TVisitKey>& edit,
                                        TVisitStoreUi& ui, TServiceCodeSource* givenSource)
{
    const TVisitRuleProfile& p = ctx.Rules ? *ctx.Rules : VisitRuleProfileFor(ctx.Kind, ctx.YMonth);
    // Each picked day once: a day picked twice is one visit, not two identical ones.
    const std::vector<int> days = edit ? std::vector<int>{edit->Day} : PickedDaysOnce(ctx.PickedDays);
    if (days.empty())
        return refused(QStringLiteral("日付を選択してください。"), TEntryFocus::Days);
    // Every day must be one of the month's, whoever passes it; the contract period only under
    // the rules that check it.
    if (auto problem = CheckPickedDays(ctx.YMonth, days, p.ContractPeriodCheck && !edit ? ctx.ContractStart : 0,
                                       p.ContractPeriodCheck && !edit ? ctx.ContractEnd : 0))
        return refused(problem->Message, problem->Focus);
    if (auto problem = CheckInput(p, entry))
        return refused(problem->Message, problem->Focus);

    TVisitCodingInput in;
    in.Content = entry.Content;
    in.StartMinutes = *ParseTimeText(entry.StartText);
    in.EndMinutes = *ParseTimeText(entry.EndText);
    in.ManualBands = entry.ManualBands;
    // A cell typed "00:00" holds a time (it counts the content's minimum); an empty cell none.
    for (int b = 0; b < BandCount; ++b) {
        const std::optional<int> cell = ParseTimeText(entry.BandCellTexts[b]);
        in.ManualCellMinutes[b] = cell.value_or(0);
        in.ManualCellEntered[static_cast<std::size_t>(b)] = cell.has_value();
    }
    // A mobility visit is billed by the half hours of its bands: band cells that give none
    // (every cell empty) would be saved at 0 units and 0 yen. Home care keeps its own rules
    // (a driving visit has its 0-unit lines; an empty grid finds no code).
    if (ctx.Kind == KindIdou) {
        int units = 0;
        for (int u : OwnBandUnits(p, ctx.Kind, in))
            units += u;
        if (MobilityHalfHours(p, units) == 0)
            return refused(QStringLiteral("時間帯を入力してください。"), TEntryFocus::BandCells);
    }
    in.HelperNumber = entry.Second ? 2 : 1;
    in.Sikaku = entry.Sikaku;
    in.Unten = entry.Unten;
    in.KasanTicked = entry.Kasan;
    const int carFare = *ParseYenText(entry.CarFareText);
    const int honninYen = *ParseYenText(entry.HonninYenText);
    const TCodingContext cctx = codingContext(ctx);

    return InTransaction(tr, [&]() -> TSaveVisitResult {
        std::unique_ptr<TDbServiceCodeSource> dbSource;
        if (!givenSource)
            dbSource = std::make_unique<TDbServiceCodeSource>(db, tr);
        TServiceCodeSource& source = givenSource ? *givenSource : *dbSource;

        // Where the rules check the contract's period, a day outside the certificate's decision
        // period asks first; No saves nothing.
        if (p.ContractPeriodCheck && !edit && ctx.RiyousyaHistoryNo > 0) {
            const TSupplyPeriod period = ReadSupplyPeriod(db, tr, ctx.RiyousyaId, ctx.RiyousyaHistoryNo, ctx.Kind);
            for (int day : days)
                if (const std::optional<QString> q = SupplyPeriodQuestion(ctx.YMonth * 100 + day, period))
                    if (!ui.AskYesNo(*q))
                        return cancelled();
        }

        TDayVisit added;
        added.Kind = ctx.Kind;
        added.Content = in.Content;
        added.HelperNumber = in.HelperNumber;
        added.StartMinutes = in.StartMinutes;
        added.EndMinutes = in.EndMinutes;
        added.Unten = in.Unten;
        added.JigyosyaId = ctx.JigyosyaId;
        added.BandUnits = OwnBandUnits(p, ctx.Kind, in);

        // Read every day and check overlaps on all of them before anything is written.
        std::vector<TDayPlan> plans;
        std::vector<int> overlapDays;
        int overlapKind = 0;
        std::vector<int> dates;
        for (int day : days)
            dates.push_back(ctx.YMonth * 100 + day);
        const std::map<int, std::vector<TStoredVisit>> storedDays = ReadDays(db, tr, ctx.RiyousyaId, dates);
        for (int day : days) {
            TDayPlan d;
            d.Day = day;
            d.Date = ctx.YMonth * 100 + day;
            d.Stored = storedDays.at(d.Date);
            if (edit)
                for (int i = 0; i < static_cast<int>(d.Stored.size()); ++i)
                    if (sameKey(d.Stored[static_cast<std::size_t>(i)], ctx, *edit)) {
                        d.Edited = i;
                        break;
                    }
            // The visit being edited, deleted or edited by another PC since the form read it:
            // nothing is asked or written.
            if (edit && !VisitStoredAsRead(d.Edited >= 0 ? rowIds(d.Stored[static_cast<std::size_t>(d.Edited)])
                                                         : std::vector<int>{},
                                           edit->LineIds))
                return changedElsewhere();
            const std::vector<TDayVisit> stored = dayVisits(d.Stored, -1);
            const std::vector<int> hits = CheckTimeOverlap(stored, added, d.Edited);
            if (!hits.empty()) {
                if (!p.OverlapAskOnce) {
                    for (int h : hits)
                        if (!ui.AskYesNo(OverlapQuestion(stored[static_cast<std::size_t>(h)].Kind, {}, 0)))
                            return cancelled();
                } else {
                    if (overlapDays.empty())
                        overlapKind = stored[static_cast<std::size_t>(hits.front())].Kind;
                    overlapDays.push_back(day);
                }
            }
            plans.push_back(std::move(d));
        }
        if (!overlapDays.empty() &&
            !ui.AskYesNo(OverlapQuestion(overlapKind, overlapDays, days.size() > 1 ? ctx.YMonth : 0)))
            return cancelled();

        // Codes of every day (each day its own two-hour joins).
        std::vector<QString> missing;
        bool joined = false;
        for (TDayPlan& d : plans) {
            PlanDayJoins(p, cctx, d, added, in, source);
            if (!d.Zeroed && !d.Coding.found())
                return refused(QStringLiteral("サービスコードは取得できませんでした。"), TEntryFocus::None);
            // A typed co-payment (the cap box, or an edit) above the visit's amount would leave a
            // negative transfer.
            if (ctx.Kind == KindIdou && (entry.HonninOver || edit) && honninYen > d.Coding.BaseSum)
                return refused(QStringLiteral("利用者負担額はサービスの金額（%1円）以下で入力してください。")
                                   .arg(d.Coding.BaseSum),
                               TEntryFocus::HonninYen);
            joined = joined || d.Joined;
            for (const TMissingCode& m : d.Coding.Missing)
                if (std::find(missing.begin(), missing.end(), m.Description) == missing.end())
                    missing.push_back(m.Description);
            for (const TRecode& rc : d.Recodes)
                for (const TMissingCode& m : rc.Coding.Missing)
                    if (std::find(missing.begin(), missing.end(), m.Description) == missing.end())
                        missing.push_back(m.Description);
        }
        if (!missing.empty() && !ui.AskYesNo(MissingQuestion(missing)))
            return cancelled();
        if (joined && ctx.Kind == KindKyotaku)
            ui.Inform(TwoHourMessage());

        // The cap box: an earlier cap day of the month is cleared only when the user agrees.
        std::vector<int> clearOver;
        if (entry.HonninOver && ctx.Kind == KindIdou) {
            Query q(db, &tr);
            q.setSql(QStringLiteral(
                "SELECT SERVICE_MEISAI_ID FROM R_SERVICE_MEISAI "
                "WHERE SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND JIGYO_SERVICE_ID = :KIND "
                "  AND RIYOUSYA_ID = :RIYOUSYA_ID AND HONNIN_HUTAN_OVER = 1 "
                "  AND (SERVICE_NAIYO_ID = 1 OR SERVICE_NAIYO_ID = 2) AND SERVICE_DATE < :SERVICE_DATE "
                "ORDER BY SERVICE_DATE, START_JIKAN"));
            q.paramByName(QStringLiteral("FROM_DATE")).setInteger(ctx.YMonth * 100 + 1);
            q.paramByName(QStringLiteral("TO_DATE")).setInteger(ctx.YMonth * 100 + DaysInMonthYm(ctx.YMonth));
            q.paramByName(QStringLiteral("KIND")).setInteger(ctx.Kind);
            q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(ctx.RiyousyaId);
            q.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(plans.front().Date);
            q.open();
            for (; !q.eof(); q.next())
                clearOver.push_back(q.fieldByName(QStringLiteral("SERVICE_MEISAI_ID")).asInteger());
            q.close();
            if (!clearOver.empty() &&
                !ui.AskYesNo(QStringLiteral("既に上限が設定されています。上限の設定を変更してもよろしいですか？")))
                clearOver.clear();
        }

        // Writes.
        RowWriter writer(db, tr);
        int oldMoneyId = 0;
        if (edit) {
            TDayPlan& d = plans.front();
            if (d.Edited >= 0)
                oldMoneyId = d.Stored[static_cast<std::size_t>(d.Edited)].firstRowId();
            // The month's upper-limit addition line (a delivered line) stays; every other line
            // of the visit goes, one without a code (older data) too, and its plan lines
            // whatever their code.
            for (const char* table : {"R_SERVICE_MEISAI", "R_KEIKAKU_MEISAI"}) {
                const bool plan = QLatin1String(table) == QLatin1String("R_KEIKAKU_MEISAI");
                Query del(db, &tr);
                del.setSql(QStringLiteral("DELETE FROM %1 WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND SERVICE_DATE = :SERVICE_DATE "
                                          "  AND START_JIKAN = :START_JIKAN AND END_JIKAN = :END_JIKAN "
                                          "  AND HELPER_NUMBER = :HELPER_NUMBER AND SERVICE_NAIYO_ID = :SERVICE_NAIYO_ID "
                                          "  AND JIGYOSYA_ID + 0 = :JIGYOSYA_ID AND JIGYO_SERVICE_ID = :KIND")
                               .arg(QString::fromLatin1(table)) +
                           (plan ? QString() : QStringLiteral("  AND SERVICE_CODE IS DISTINCT FROM :JOUGEN_CODE")));
                del.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(ctx.RiyousyaId);
                del.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(d.Date);
                del.paramByName(QStringLiteral("START_JIKAN"))
                    .setString(d.Edited >= 0 ? d.Stored[static_cast<std::size_t>(d.Edited)].StartText
                                             : StoredTimeText(edit->StartMinutes));
                del.paramByName(QStringLiteral("END_JIKAN"))
                    .setString(d.Edited >= 0 ? d.Stored[static_cast<std::size_t>(d.Edited)].EndText
                                             : StoredTimeText(edit->EndMinutes));
                del.paramByName(QStringLiteral("HELPER_NUMBER")).setInteger(edit->HelperNumber == 2 ? 2 : 1);
                del.paramByName(QStringLiteral("SERVICE_NAIYO_ID")).setInteger(edit->Content);
                del.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(ctx.JigyosyaId);
                del.paramByName(QStringLiteral("KIND")).setInteger(ctx.Kind);
                if (!plan)
                    del.paramByName(QStringLiteral("JOUGEN_CODE")).setInteger(JougenKanriKasanCode);
                del.execute();
            }
        }

        TSaveVisitResult result;
        result.Status = TSaveVisitStatus::Saved;
        int soFar = ctx.HonninSoFar;
        bool reachedShown = false;
        Query fare(db, &tr);
        fare.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, SERVICE_NAIYO_ID, "
            "  SERVICE_GAI_ID, SERVICE_DATE, START_JIKAN, END_JIKAN, RIYOUSYA_ID, SERVICE_SU, SERVICE_TANKA, "
            "  SERVICE_YEN, BIKOU, CAR_FARE) "
            "VALUES (:SERVICE_MEISAI_ID, :JIGYOSYA_ID, :JIGYO_SERVICE_ID, :SERVICE_NAIYO_ID, 999, :SERVICE_DATE, "
            "  :START_JIKAN, :END_JIKAN, :RIYOUSYA_ID, 1, :SERVICE_TANKA, :SERVICE_YEN, '', 1)"));
        for (std::size_t k = 0; k < plans.size(); ++k) {
            TDayPlan& d = plans[k];
            TVisitRowValues rv;
            rv.JigyosyaId = ctx.JigyosyaId;
            rv.Kind = ctx.Kind;
            rv.RiyousyaId = ctx.RiyousyaId;
            rv.ServiceDate = d.Date;
            rv.Content = in.Content;
            rv.StartMinutes = in.StartMinutes;
            rv.EndMinutes = in.EndMinutes;
            rv.HelperNumber = in.HelperNumber;
            rv.HelperId = entry.HelperId;
            rv.HonninTanka = ctx.HonninTanka;
            rv.HuyouTanka = ctx.HuyouTanka;
            rv.Manual = entry.ManualBands;
            rv.Unten = entry.Unten;
            rv.Tuugaku = entry.Tuugaku;
            rv.Tekiyou = entry.Tekiyou;
            if (ctx.Kind == KindIdou) {
                const int base = d.Coding.BaseSum;
                if (entry.HonninOver) {
                    rv.HonninHutanOver = 1;
                    rv.HonninHutan = honninYen;
                    rv.KyufuIkougaku = std::max(0, base - honninYen);
                } else if (!edit) {
                    const THonninSplit sp = SplitHonninHutan(ctx.HonninCap, soFar, base, ctx.CapDay, ctx.CapTime,
                                                             d.Day, in.StartMinutes);
                    rv.HonninHutan = sp.HonninHutan;
                    rv.KyufuIkougaku = sp.Transfer;
                    rv.HonninHutanOver = sp.Reached ? 1 : 0;
                    if (sp.Reached && !reachedShown) {
                        result.Informations.push_back(HonninHutanReachedMessage());
                        reachedShown = true;
                    }
                } else {
                    rv.HonninHutan = honninYen;
                    rv.KyufuIkougaku = std::max(0, base - honninYen);
                }
                soFar += rv.HonninHutan;
            }
            int nextId = 0;
            std::vector<TMeisaiRow> rows = BuildVisitRows(p, rv, d.Coding, k == 0, nextId);
            TakeMeisaiIds(db, tr, rows);
            for (const TMeisaiRow& r : rows)
                writer.write(r);
            const int moneyId = rows.front().ServiceMeisaiId;
            result.MoneyRowIds.push_back(moneyId);
            if (edit && oldMoneyId > 0) {
                // The visit's item lines stay, now pointing at the new money row; its car-fare
                // line is written anew from the entry.
                Query q(db, &tr);
                q.setSql(QStringLiteral(
                    "UPDATE R_SERVICE_GAI_MEISAI SET SERVICE_MEISAI_ID = :NEW_ID, SERVICE_DATE = :SERVICE_DATE, "
                    "  START_JIKAN = :START_JIKAN, END_JIKAN = :END_JIKAN, SERVICE_NAIYO_ID = :SERVICE_NAIYO_ID "
                    "WHERE SERVICE_MEISAI_ID = :OLD_ID AND COALESCE(CAR_FARE, 0) <= 0"));
                q.paramByName(QStringLiteral("NEW_ID")).setInteger(moneyId);
                q.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(d.Date);
                q.paramByName(QStringLiteral("START_JIKAN")).setString(StoredTimeText(in.StartMinutes));
                q.paramByName(QStringLiteral("END_JIKAN")).setString(StoredTimeText(in.EndMinutes));
                q.paramByName(QStringLiteral("SERVICE_NAIYO_ID")).setInteger(in.Content);
                q.paramByName(QStringLiteral("OLD_ID")).setInteger(oldMoneyId);
                q.execute();
                Query del(db, &tr);
                del.setSql(QStringLiteral("DELETE FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_MEISAI_ID = :OLD_ID AND CAR_FARE > 0"));
                del.paramByName(QStringLiteral("OLD_ID")).setInteger(oldMoneyId);
                del.execute();
            }
            if (carFare > 0) {
                fare.paramByName(QStringLiteral("SERVICE_MEISAI_ID")).setInteger(moneyId);
                fare.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(ctx.JigyosyaId);
                fare.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(ctx.Kind);
                fare.paramByName(QStringLiteral("SERVICE_NAIYO_ID")).setInteger(in.Content);
                fare.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(d.Date);
                fare.paramByName(QStringLiteral("START_JIKAN")).setString(StoredTimeText(in.StartMinutes));
                fare.paramByName(QStringLiteral("END_JIKAN")).setString(StoredTimeText(in.EndMinutes));
                fare.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(ctx.RiyousyaId);
                fare.paramByName(QStringLiteral("SERVICE_TANKA")).setInteger(carFare);
                fare.paramByName(QStringLiteral("SERVICE_YEN")).setInteger(carFare);
                fare.execute();
            }
            ApplyRecodes(db, tr, writer, p, d.Stored, d.Recodes, ctx.RiyousyaId, d.Date);
        }
        result.HonninSoFar = soFar;

        execIds(db, tr, QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN_OVER = 0 WHERE SERVICE_MEISAI_ID = :ID"),
                clearOver);
        // The cap box records the day of the visit: the single picked day of a new visit, the
        // day of an edited one.
        if (entry.HonninOver && ctx.Kind == KindIdou && (edit || days.size() == 1)) {
            const int capDay = edit ? edit->Day : days.front();
            const int hhmm = (in.StartMinutes / 60) * 100 + in.StartMinutes % 60;
            // The one write of the month's row: another PC writing it at the same time is
            // told so, never given a second row.
            WriteCapDay(db, tr, ctx.YMonth, ctx.RiyousyaId, capDay, hhmm);
            result.CapDayWritten = true;
            result.CapDay = capDay;
            result.CapTime = hhmm;
        }
        if (ctx.Kind == KindIdou)
            result.HonninSoFar = ResplitMobilityMonth(db, tr, ctx);
        return result;
    });
}

} // namespace

TSaveVisitResult DeleteVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TVisitContext& ctx,
                             const TVisitKey& key, TServiceCodeSource* givenSource)
{
    const TVisitRuleProfile& p = ctx.Rules ? *ctx.Rules : VisitRuleProfileFor(ctx.Kind, ctx.YMonth);
    const TCodingContext cctx = codingContext(ctx);
    return InTransaction(tr, [&]() -> TSaveVisitResult {
        std::unique_ptr<TDbServiceCodeSource> dbSource;
        if (!givenSource)
            dbSource = std::make_unique<TDbServiceCodeSource>(db, tr);
        TServiceCodeSource& source = givenSource ? *givenSource : *dbSource;

        TDayPlan d;
        d.Day = key.Day;
        d.Date = ctx.YMonth * 100 + key.Day;
        std::vector<TStoredRow> additions;
        d.Stored = ReadDay(db, tr, ctx.RiyousyaId, d.Date, &additions);
        for (int i = 0; i < static_cast<int>(d.Stored.size()); ++i)
            if (sameKey(d.Stored[static_cast<std::size_t>(i)], ctx, key)) {
                d.Edited = i;
                break;
            }
        // The month's upper-limit addition line stands on the visit (in its slot): it goes
        // where the program puts it anew, on the month's latest line that is left, or goes
        // with the month's last line. A slot holding only the addition (its visit deleted
        // before) is handled the same way, and so is an addition whose day has no line of its
        // office and kind left once the visit is gone (its visit edited off the addition's
        // slot, then deleted): it never outlives the visits it was put on.
        const bool carriesAddition = std::any_of(additions.begin(), additions.end(), [&](const TStoredRow& a) {
            return a.JigyosyaId == ctx.JigyosyaId && a.Kind == ctx.Kind && a.Content == key.Content &&
                   ParseTimeText(a.StartText) == key.StartMinutes && ParseTimeText(a.EndText) == key.EndMinutes &&
                   a.HelperNumber == (key.HelperNumber == 2 ? 2 : 1);
        });
        const auto placeAddition = [&] {
            const TJissekiMonthKey month{ctx.YMonth, ctx.RiyousyaId, ctx.JigyosyaId, ctx.Kind};
            if (carriesAddition || JougenKanriKasanWithoutVisit(db, tr, month))
                AddJougenKanriKasan(db, tr, month, ctx.Era);
        };
        // A key that holds only the month's addition line (its visit gone) moves the addition;
        // any other visit gone or written anew since the form read it is left as it is.
        if (!(d.Edited < 0 && carriesAddition) &&
            !VisitStoredAsRead(d.Edited >= 0 ? rowIds(d.Stored[static_cast<std::size_t>(d.Edited)]) : std::vector<int>{},
                               key.LineIds))
            return changedElsewhere();
        if (d.Edited < 0) {
            placeAddition();
            TSaveVisitResult saved;
            saved.Status = TSaveVisitStatus::Saved;
            saved.HonninSoFar = ctx.HonninSoFar;
            return saved;
        }
        PlanDayJoins(p, cctx, d, std::nullopt, std::nullopt, source);

        const TStoredVisit& v = d.Stored[static_cast<std::size_t>(d.Edited)];
        std::vector<int> ids;
        for (const TStoredRow& r : v.Rows)
            ids.push_back(r.Id);
        execIds(db, tr, QStringLiteral("DELETE FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_MEISAI_ID = :ID"), ids);
        execIds(db, tr, QStringLiteral("DELETE FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = :ID"), ids);
        Query del(db, &tr);
        del.setSql(QStringLiteral("DELETE FROM R_KEIKAKU_MEISAI WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND SERVICE_DATE = :SERVICE_DATE "
                                  "  AND START_JIKAN = :START_JIKAN AND END_JIKAN = :END_JIKAN "
                                  "  AND HELPER_NUMBER = :HELPER_NUMBER AND SERVICE_NAIYO_ID = :SERVICE_NAIYO_ID "
                                  "  AND JIGYO_SERVICE_ID = :KIND AND JIGYOSYA_ID + 0 = :JIGYOSYA_ID"));
        del.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(ctx.RiyousyaId);
        del.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(d.Date);
        del.paramByName(QStringLiteral("START_JIKAN")).setString(v.StartText);
        del.paramByName(QStringLiteral("END_JIKAN")).setString(v.EndText);
        del.paramByName(QStringLiteral("HELPER_NUMBER")).setInteger(v.V.HelperNumber);
        del.paramByName(QStringLiteral("SERVICE_NAIYO_ID")).setInteger(v.V.Content);
        del.paramByName(QStringLiteral("KIND")).setInteger(ctx.Kind);
        del.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(ctx.JigyosyaId);
        del.execute();

        RowWriter writer(db, tr);
        ApplyRecodes(db, tr, writer, p, d.Stored, d.Recodes, ctx.RiyousyaId, d.Date);
        placeAddition();
        TSaveVisitResult r;
        r.Status = TSaveVisitStatus::Saved;
        r.HonninSoFar = ctx.Kind == KindIdou ? ResplitMobilityMonth(db, tr, ctx) : ctx.HonninSoFar;
        return r;
    });
}


bool VisitStoredAsRead(const std::vector<int>& stored, const std::vector<int>& read)
{
    if (stored.empty())
        return false;
    if (read.empty())
        return true;
    return std::all_of(stored.begin(), stored.end(),
                       [&](int id) { return std::find(read.begin(), read.end(), id) != read.end(); });
}

std::vector<TVisitKey> ReadMonthVisitKeys(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth, int riyousyaId,
                                          int jigyosyaId, int kind)
{
    std::vector<TVisitKey> keys;
    // ReadDays keeps only the dates it is given: every day of the month.
    std::vector<int> dates;
    for (int d = 1; d <= 31; ++d)
        dates.push_back(ymonth * 100 + d);
    for (const auto& [date, visits] : ReadDays(db, tr, riyousyaId, dates))
        for (const TStoredVisit& v : visits) {
            if (v.V.JigyosyaId != jigyosyaId || v.V.Kind != kind)
                continue;
            TVisitKey k;
            k.Day = date % 100;
            k.StartMinutes = v.V.StartMinutes;
            k.EndMinutes = v.V.EndMinutes;
            k.Content = v.V.Content;
            k.HelperNumber = v.V.HelperNumber;
            k.LineIds = rowIds(v);
            keys.push_back(std::move(k));
        }
    return keys;
}

QString VisitChangedElsewhereMessage()
{
    return QStringLiteral("このサービスは他のパソコンで変更または削除されたため、保存できませんでした。一覧を読み直しました。");
}

void WriteMeisaiRows(nb::db::Connection& db, nb::db::Transaction& tr, const std::vector<TMeisaiRow>& rows)
{
    RowWriter w(db, tr);
    for (const TMeisaiRow& r : rows)
        w.write(r);
}

QString VisitSaveFailedMessage(const QString& errorText)
{
    return QStringLiteral("サービス明細の保存に失敗しました！\r\n") + errorText;
}

bool IsRecipientClash(const nb::db::DbError& e)
{
    return nb::db::IsLockClash(e) || e.message().contains(QLatin1String("UQ_R_SERVICE_TOTAL_MONTH"), Qt::CaseInsensitive);
}

QString RecipientClashMessage()
{
    return QStringLiteral("他のパソコンで同じ利用者の実績を保存中のため、保存できませんでした。"
                          "少し待ってから、もう一度操作してください。");
}

QString VisitSaveFailedMessage(const nb::db::DbError& e)
{
    if (IsRecipientClash(e))
        return RecipientClashMessage();
    // The cap-reached day lost to another PC's: the sentence says itself what happened.
    if (e.message() == CapDayClashMessage())
        return e.message();
    // The commit was cut: the save may well have been made, so it is not called failed.
    if (e.outcomeUnknown())
        return QStringLiteral("保存できたかどうか確かめられませんでした。実績の一覧を開き直して、保存されているか確かめてください。\r\n")
            + nb::db::EngineMessage(e);
    return VisitSaveFailedMessage(nb::db::EngineMessage(e));
}

} // namespace nb::records
