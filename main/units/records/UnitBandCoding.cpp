/*
 * Turns the time cells of a home-care visit into coded, priced lines and keeps the month row that
 * sums them. CodeBandVisit looks up each filled band through a TBandCodeSource and totals the
 * pieces, SplitBandVisit works out who pays what on each picked day, and BuildBandLines lays the
 * pieces out as rows with the money on one of them. The month side works from stored lines
 * instead: ReadLineSums adds them up, CalcLineSumTotals derives the charges, and
 * SaveLineSumMonthTotal inserts, updates or deletes the month row. A TBandRules profile selects
 * between one and two payers and which lines are counted. The running burdens in TBandPayers are
 * the state carried from day to day, so a save must pass the same object through its days in
 * order.
 */
#include "UnitBandCoding.h"

#include "UnitHistory.h"
#include "platform/db/Database.h"

#include <QStringList>
#include <algorithm>
#include <memory>

namespace nb::records {

using nb::db::Query;

// The last two flags are TwoPayers = false and CountsOutingOnly = true. OverFlagKeepsBurden is not
// given here and keeps its default of false.
const TBandRules& BandRulesH1804()
{
    static const TBandRules r{"H1804", 200604, 200609, TKagenzanRevision::H1804, false, true};
    return r;
}

// The first month of 0 leaves the period open at the start, so covers() accepts each month up to
// 200603. The three flags are TwoPayers, not CountsOutingOnly, and OverFlagKeepsBurden.
const TBandRules& BandRulesFirst()
{
    static const TBandRules r{"First", 0, 200603, TKagenzanRevision::First, true, false, true};
    return r;
}

// The pointer leads to a function-local static, so it stays valid until the program ends and must
// not be deleted. The two periods do not overlap, so the order of the tests does not matter;
// 200610 matches neither and gives nullptr.
const TBandRules* BandRulesFor(int ymonth)
{
    if (BandRulesFirst().covers(ymonth))
        return &BandRulesFirst();
    if (BandRulesH1804().covers(ymonth))
        return &BandRulesH1804();
    return nullptr;
}

// The text is picked by TwoPayers and not by the period fields, so a further profile or a changed
// period needs its own wording here.
QString BandRulesPeriodMessage(const TBandRules& rules)
{
    if (rules.TwoPayers)
        return QStringLiteral("平成18年4月以降のデータを操作する事はできません。");
    return QStringLiteral("平成18年4月から平成18年9月までのデータ以外を操作する事はできません。");
}

std::optional<int> BandCellUnits(const QString& cell)
{
    const std::optional<int> t = ParseTimeText(cell);
    if (!t)
        return std::nullopt;
    const int h = *t / 60, m = *t % 60;
    // Rounds the minutes part up to the next half hour: 1:10 becomes 90 minutes and 3 units, 0:45
    // becomes 60 and 2 units, 1:30 stays 90 and 3 units.
    const int minutes = h * 60 + (m == 0 ? 0 : m < 30 ? 30 : m == 30 ? 30 : 60);
    // "00:00" gives 0 / 30 = 0 and is lifted to 1, so a filled cell never yields a lookup with
    // zero units.
    return std::max(1, minutes / 30);
}

int JikantaiIdOf(int band)
{
    // Early morning and evening share class 2 and so find the same master rows; the band itself
    // survives only as the piece index. Band 1 is served by the default, as is a number outside
    // 0..3.
    switch (band) {
    case 0: return 2;
    case 2: return 2;
    case 3: return 3;
    default: return 1;
    }
}

// ---------------------------------------------------------------------------------------------

struct TDbBandCodeSource::Impl {
    // Both are references, so the connection and the transaction must outlive the source.
    nb::db::Connection& db;
    nb::db::Transaction& tr;
    // Two statements, because the SQL text differs by whether the month has a supply date
    // condition. Each is created at its first use and then reused with new parameters.
    std::unique_ptr<Query> withPeriod, withoutPeriod;
    Impl(nb::db::Connection& c, nb::db::Transaction& t) : db(c), tr(t) {}
};

TDbBandCodeSource::TDbBandCodeSource(nb::db::Connection& db, nb::db::Transaction& tr) : impl_(new Impl(db, tr)) {}
// Defined here because Impl is complete only in this file. Deleting it also releases the prepared
// queries.
TDbBandCodeSource::~TDbBandCodeSource() { delete impl_; }

// Chooses the statement for the month, binds the lookup, and takes the first row. The rows come
// sorted by SUPPLY_DATE descending, so that is the latest one supplied on or before the first day
// of the service month. A database error passes through as an exception and is not turned into "no
// code".
std::optional<TService> TDbBandCodeSource::FindBand(const TBandLookup& l)
{
    const bool period = UnitHistory::GetSupplyDate(l.ServiceYMonth).has_value();
    auto& slot = period ? impl_->withPeriod : impl_->withoutPeriod;
    // The text is built once per slot, with the condition of the month that first fills it. Later
    // months reuse that text and differ only in bound values, so a month may influence the SQL
    // only through parameters.
    if (!slot) {
        slot = std::make_unique<Query>(impl_->db, &impl_->tr);
        slot->setSql(QStringLiteral(
            "SELECT SERVICE_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT FROM M_KYOTAKU_SERVICE_CODE "
            "WHERE SUPPLY_DATE <= :FIRST_DAY AND TIIKI_KUBUN_ID = :TIIKI_KUBUN_ID "
            "  AND JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID AND SITEI_KIJYUN_KUBUN_ID = 1 "
            "  AND HELPER_NUMBER = :HELPER_NUMBER AND KYOTAKU_SERVICE_NAIYO_ID = :NAIYO "
            "  AND KYOTAKU_SERVICE_JIKAN_ID = :JIKAN_ID AND KYOTAKU_SERVICE_JIKANTAI_ID = :JIKANTAI_ID ") +
            (period ? UnitHistory::GetSupplyDateCondition(l.ServiceYMonth) : QString()) +
            QStringLiteral(" ORDER BY SUPPLY_DATE DESC"));
    }
    Query& q = *slot;
    // SUPPLY_DATE is compared as a YYYYMMDD number: 200604 * 100 + 1 = 20060401.
    q.paramByName(QStringLiteral("FIRST_DAY")).setInteger(l.ServiceYMonth * 100 + 1);
    q.paramByName(QStringLiteral("TIIKI_KUBUN_ID")).setInteger(l.TiikiKubunId);
    q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(l.JigyoServiceId);
    q.paramByName(QStringLiteral("HELPER_NUMBER")).setInteger(l.HelperNumber);
    q.paramByName(QStringLiteral("NAIYO")).setInteger(l.Naiyo);
    q.paramByName(QStringLiteral("JIKAN_ID")).setInteger(l.JikanId);
    q.paramByName(QStringLiteral("JIKANTAI_ID")).setInteger(l.JikantaiId);
    // These parameters exist only in the text with the period condition, so the binding must
    // follow the same flag that chose the slot.
    if (period)
        UnitHistory::BindSupplyDate(q, l.ServiceYMonth);
    q.open();
    std::optional<TService> s;
    if (!q.eof()) {
        TService t;
        t.ServiceId = q.fieldByName(QStringLiteral("SERVICE_ID")).asInteger();
        t.ServiceCode = q.fieldByName(QStringLiteral("SERVICE_CODE")).asInteger();
        t.ServiceName = q.fieldByName(QStringLiteral("SERVICE_NAME")).asString();
        t.ServicePoint = q.fieldByName(QStringLiteral("SERVICE_POINT")).asInteger();
        s = t;
    }
    // The row was copied into s beforehand, so the query can be closed here and opened again with
    // other values by the next lookup.
    q.close();
    return s;
}

// ---------------------------------------------------------------------------------------------

bool TBandCoding::found() const
{
    // Stops before KasanPiece on purpose: a visit with nothing but a start addition does not count
    // as coded.
    for (int p = 0; p < BandCount; ++p)
        if (!Pieces[static_cast<std::size_t>(p)].empty())
            return true;
    return false;
}

// Resets the totals first, so it can be run again after the pieces were changed.
void TotalBandVisit(TBandCoding& c)
{
    c.Units = c.Amount = c.BurdenBase = 0;
    c.TotalsPiece = -1;
    for (int p = 0; p < BandPieceCount; ++p) {
        const TBandPiece& piece = c.Pieces[static_cast<std::size_t>(p)];
        if (piece.empty())
            continue;
        c.Units += piece.Units;
        c.Amount += piece.Code.ServicePoint;
        // The tenth is taken per piece, not from the sum: 2315 and -125 give 231 - 12 = 219,
        // whereas a tenth of their sum 2190 happens to be 219 too, but 2318 and 1015 give 231 +
        // 101 = 332 against 333 from the sum.
        c.BurdenBase += piece.Code.ServicePoint / 10;  // C++ division drops toward zero
        // The strict comparison keeps the first piece when two have the same code. TotalsPiece
        // stays -1 when no piece has a positive code.
        if (piece.Code.ServiceCode > 0 &&
            (c.TotalsPiece < 0 ||
             piece.Code.ServiceCode < c.Pieces[static_cast<std::size_t>(c.TotalsPiece)].Code.ServiceCode))
            c.TotalsPiece = p;
    }
}

// Each band is looked up on its own, so one visit may end up with several pieces. A cell that is
// no time and a band without a usable code both leave their piece empty, and such a band adds
// nothing to units or amounts; callers can tell from found() whether a band was coded.
TBandCoding CodeBandVisit(const TBandCodingContext& ctx, const std::array<QString, BandCount>& cells,
                          int content, bool second, const std::optional<TService>& kasan, TBandCodeSource& source)
{
    TBandCoding c;
    for (int p = 0; p < BandCount; ++p) {
        const std::optional<int> units = BandCellUnits(cells[static_cast<std::size_t>(p)]);
        if (!units)
            continue;
        TBandLookup l;
        l.ServiceYMonth = ctx.ServiceYMonth;
        l.TiikiKubunId = ctx.TiikiKubunId;
        l.JigyoServiceId = ctx.JigyoServiceId;
        // The second worker's visit is coded with helper number 2, which selects other master rows
        // than the first worker's.
        l.HelperNumber = second ? 2 : 1;
        l.Naiyo = content;
        l.JikanId = *units;
        l.JikantaiId = JikantaiIdOf(p);
        const std::optional<TService> s = source.FindBand(l);
        if (!s || s->ServiceCode <= 0)
            continue;
        TBandPiece& piece = c.Pieces[static_cast<std::size_t>(p)];
        piece.Code = *s;
        piece.Units = *units;
        piece.Cell = cells[static_cast<std::size_t>(p)];
    }
    if (kasan && kasan->ServiceCode > 0) {
        TBandPiece& piece = c.Pieces[KasanPiece];
        piece.Code = *kasan;
        // The addition carries no time, so the visit's unit total comes from the bands alone.
        piece.Units = 0;
    }
    TotalBandVisit(c);
    return c;
}

QString BandCodeMissingMessage() { return QStringLiteral("サービスコードは取得できませんでした。"); }
QString KasanNotChosenMessage() { return QStringLiteral("開始加減算を設定してください。"); }

// ---------------------------------------------------------------------------------------------

TPayerCharge CalcPayerHutan(const TPayerRule& r, int units, int soFar, int day, int startHhmm)
{
    TPayerCharge c;
    if (r.Cap <= 0)
        return c;
    const int amount = r.PerUnit * units;
    if (r.CapDay > 0) {
        // A visit starting exactly at CapTime on the cap day already pays nothing; one that starts
        // a minute earlier pays in full.
        if (r.CapDay < day || (r.CapDay == day && r.CapTime <= startHhmm))
            return c;  // from the cap-reached point on the payer pays nothing
        c.Amount = amount;  // before the cap-reached point: the full amount
        return c;
    }
    // Over without Reached: the line is flagged, but the information that the cap was reached
    // belongs to the earlier visit that reached it.
    if (soFar >= r.Cap) {
        c.Over = true;  // the cap is already reached: nothing more
        return c;
    }
    // With a cap of 1000, 900 so far and an amount of 250, the visit pays 100 and sets both flags.
    // An amount of exactly 100 does the same, since meeting the cap counts as reaching it.
    if (soFar + amount >= r.Cap) {
        c.Amount = r.Cap - soFar;
        c.Over = true;
        c.Reached = true;
        return c;
    }
    c.Amount = amount;
    return c;
}

QString HuyouHutanReachedMessage()
{
    return QStringLiteral("扶養義務者負担額が上限額に到達しました。これ以降の負担額は０円になります");
}

// Walks the days in the order given and adds each burden to payers before the next day, so the
// same days in another order can split differently. The caller's payers object holds the new
// running sums afterwards.
std::vector<TBandMoney> SplitBandVisit(const TBandRules& rules, const TBandCoding& coding,
                                       const std::vector<int>& days, int startMinutes,
                                       const TPayerEntry& honnin, const TPayerEntry& huyou, TBandPayers& payers)
{
    std::vector<TBandMoney> out;
    // The two-payer rule compares the start with CapTime, which is hours x 100 + minutes: 810
    // minutes become 1330.
    const int hhmm = (startMinutes / 60) * 100 + startMinutes % 60;
    for (int day : days) {
        TBandMoney m;
        m.Day = day;
        if (!rules.TwoPayers) {
            // A typed burden skips the cap calculation but sets the over flag, and the rest of the
            // tenth becomes the transfer. It still enters the running sum below, so later days see
            // it.
            if (honnin.Ticked) {
                m.HonninHutan = honnin.Typed;
                m.HonninOver = 1;
                m.KyufuIkougaku = coding.BurdenBase - honnin.Typed;
            } else {
                const THonninSplit s = SplitHonninHutan(payers.Honnin.Cap, payers.HonninSoFar, coding.BurdenBase,
                                                        payers.Honnin.CapDay, payers.Honnin.CapTime, day,
                                                        startMinutes);
                m.HonninHutan = s.HonninHutan;
                m.KyufuIkougaku = s.Transfer;
                m.HonninOver = s.Reached ? 1 : 0;
                m.HonninReached = s.Reached;
            }
            payers.HonninSoFar += m.HonninHutan;
            out.push_back(m);
            continue;
        }
        // Shared by both payers. It takes the running sum by value and leaves it alone; the sums
        // are raised only after both charges are known. A typed amount leaves reached at false, so
        // it triggers no information.
        auto charge = [&](const TPayerEntry& e, const TPayerRule& r, int soFar, int& amount, int& over,
                          bool& reached) {
            if (e.Ticked) {
                amount = e.Typed;
                over = 1;
                return;
            }
            const TPayerCharge c = CalcPayerHutan(r, coding.Units, soFar, day, hhmm);
            amount = c.Amount;
            over = c.Over ? 1 : 0;
            reached = c.Reached;
        };
        // Plain ints are needed because the liable person's fields in TBandMoney are optional and
        // cannot bind to the int references of charge. With one payer those fields stay empty.
        int hAmount = 0, hOver = 0;
        charge(honnin, payers.Honnin, payers.HonninSoFar, m.HonninHutan, m.HonninOver, m.HonninReached);
        charge(huyou, payers.Huyou, payers.HuyouSoFar, hAmount, hOver, m.HuyouReached);
        m.HuyouHutan = hAmount;
        m.HuyouOver = hOver;
        payers.HonninSoFar += m.HonninHutan;
        payers.HuyouSoFar += hAmount;
        out.push_back(m);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

int MoneyPieceOf(const TBandRules& rules, const TBandCoding& coding)
{
    if (rules.TwoPayers && !coding.Pieces[KasanPiece].empty())
        return KasanPiece;
    return coding.TotalsPiece;
}

// Only non-empty pieces use up an id, so nextId advances by the number of rows returned. The money
// argument belongs to a single day, so a visit on several days needs one call for each.
std::vector<TMeisaiRow> BuildBandLines(const TBandRules& rules, const TBandVisitValues& v,
                                       const TBandCoding& coding, const TBandMoney& money, int& nextId,
                                       int* moneyRow)
{
    std::vector<TMeisaiRow> rows;
    const int moneyPiece = MoneyPieceOf(rules, coding);
    if (moneyRow)
        *moneyRow = -1;
    for (int p = 0; p < BandPieceCount; ++p) {
        const TBandPiece& piece = coding.Pieces[static_cast<std::size_t>(p)];
        if (piece.empty())
            continue;
        TMeisaiRow r;
        r.ServiceMeisaiId = nextId++;
        r.JigyosyaId = v.JigyosyaId;
        r.JigyoServiceId = v.Kind;
        r.RiyousyaId = v.RiyousyaId;
        r.ServiceDate = v.ServiceDate;
        r.ServiceNaiyoId = v.Content;
        r.ServiceCode = piece.Code.ServiceCode;
        r.ServiceName = piece.Code.ServiceName;
        r.ServicePoint = piece.Code.ServicePoint;
        r.StartJikan = StoredTimeText(v.StartMinutes);
        r.EndJikan = StoredTimeText(v.EndMinutes);
        r.ServiceJikan = p == KasanPiece ? QString() : piece.Cell;
        // The totals line stores the units of the whole visit and the others their own: bands of 2
        // and 4 units, with the first as totals piece, are stored as 6 and 4. Adding this column
        // over the lines therefore does not give the visit's units.
        r.ServiceJikanTani = p == coding.TotalsPiece ? coding.Units : piece.Units;
        r.ServiceJikantai = p;
        r.HelperNumber = v.SecondWorker ? 2 : 1;
        // The worker is put in the slot matching the worker number and the other slot is 0.
        r.HelperId1 = v.SecondWorker ? 0 : v.HelperId;
        r.HelperId2 = v.SecondWorker ? v.HelperId : 0;
        r.HonninTanka = v.HonninTanka;
        r.HuyouTanka = v.HuyouTanka;
        r.ManualJikantai = v.Manual;
        // With two payers each line gets explicit zeros, which the money line then overwrites.
        // With one payer the liable person's columns are left as TMeisaiRow creates them.
        if (rules.TwoPayers) {
            r.HuyouHutan = 0;
            r.HuyouHutanOver = 0;
        }
        if (p == moneyPiece) {
            r.HonninHutan = money.HonninHutan;
            r.HonninHutanOver = money.HonninOver;
            if (rules.TwoPayers) {
                r.HuyouHutan = money.HuyouHutan.value_or(0);
                r.HuyouHutanOver = money.HuyouOver.value_or(0);
            } else {
                r.ServiceYen = coding.Amount;
                r.KyufuIkougaku = money.KyufuIkougaku;
            }
            // The size before push_back is the index this row will get. It counts rows, not
            // pieces: with pieces 1, 3 and 4 filled and the money on 4, the result is 2.
            if (moneyRow)
                *moneyRow = static_cast<int>(rows.size());
        }
        rows.push_back(r);
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------

TLineSumTotals CalcLineSumTotals(int kind, const TLineSums& s, int honninCap, int huyouCap)
{
    TLineSumTotals t;
    t.TotalPoint = s.TotalPoint;
    t.RiyousyaSeikyu = s.HonninHutan;
    t.HuyoSeikyu = s.HuyouHutan;
    t.Hutan = s.HonninHutan + s.HuyouHutan;
    t.ServiceGaiTotal = s.ServiceGai;
    if (kind == KindKyotaku) {
        t.SienTotal = s.TotalPoint;
        t.SienSeikyu = s.TotalPoint - s.HonninHutan - s.HuyouHutan;
    }
    // Meeting the cap exactly is not red. A cap of 0 marks a positive burden red here, while
    // LineSumCloseQuestions asks about caps only when they are above 0.
    t.HonninRed = t.RiyousyaSeikyu > honninCap;
    t.HuyoRed = t.HuyoSeikyu > huyouCap;
    return t;
}

std::vector<QString> LineSumCloseQuestions(const std::array<int, 5>& contract, const std::array<int, 5>& used,
                                           const TLineSumTotals& t, int honninCap, int huyouCap)
{
    // The index is the content number minus one and must match the order of the contract and used
    // arrays.
    static const char* const names[5] = {"身体介護", "家事援助", "移動援助", "移動援助（身体）", "日常生活支援"};
    std::vector<QString> q;
    // The contract is in minutes and the use in 30-minute units: 600 minutes against 21 units is
    // 600 - 630 < 0 and asks, while 20 units do not. A content without contracted minutes is not
    // asked about.
    for (int c = 0; c < 5; ++c)
        if (contract[static_cast<std::size_t>(c)] > 0 &&
            contract[static_cast<std::size_t>(c)] - used[static_cast<std::size_t>(c)] * 30 < 0)
            q.push_back(QString::fromUtf8(names[c]) +
                        QStringLiteral("の使用量が契約料を超えています。サービス実績入力の画面を閉じますか？"));
    if (honninCap > 0 && t.RiyousyaSeikyu > honninCap)
        q.push_back(QStringLiteral("本人負担額が上限額を超えています。サービス実績入力の画面を閉じますか？"));
    if (huyouCap > 0 && t.HuyoSeikyu > huyouCap)
        q.push_back(QStringLiteral("扶養義務者負担額が上限額を超えています。サービス実績入力の画面を閉じますか？"));
    return q;
}

// The names serve both as column names and as parameter names in SaveLineSumMonthTotal. That
// function binds the values with toInt(), so a column added here must hold an integer.
TColumnValues LineSumTotalColumns(const TLineSumRecord& rec)
{
    TColumnValues c;
    auto add = [&](const char* n, int v) { c.emplace_back(QString::fromLatin1(n), QVariant(v)); };
    add("JIGYOSYA_ID", rec.Key.JigyosyaId);
    add("JIGYO_SERVICE_ID", rec.Key.Kind);
    add("RIYOUSYA_ID", rec.Key.RiyousyaId);
    add("RIYOUSYA_HISTORY_NO", rec.RiyousyaHistoryNo);
    add("SERVICE_YMONTH", rec.Key.YMonth);
    add("HONNIN_RIYOUSYA_HUTAN", rec.Totals.RiyousyaSeikyu);
    add("HUYO_RIYOUSYA_HUTAN", rec.Totals.HuyoSeikyu);
    add("SERVICE_TOTAL_YEN", rec.Totals.TotalPoint);
    add("SIENHI_TOTAL_YEN", rec.Totals.SienTotal);
    add("SIENHI_SEIKYU_YEN", rec.Totals.SienSeikyu);
    add("KEIKAKU_USED_SU", rec.Sums.KeikakuLines);
    add("JISSEKI_USED_SU", rec.Sums.JissekiLines);
    static const char* const ryo[5] = {"KEIYAKU_SIKYU_RYO1", "KEIYAKU_SIKYU_RYO2", "KEIYAKU_SIKYU_RYO3",
                                       "KEIYAKU_SIKYU_RYO4", "KEIYAKU_SIKYU_RYO5"};
    for (int i = 0; i < 5; ++i)
        add(ryo[i], rec.KeiyakuSikyuRyo[static_cast<std::size_t>(i)]);
    add("HONNIN_RIYOUSYA_HUTAN_TANKA", rec.HonninTanka);
    add("HUYO_RIYOUSYA_HUTAN_TANKA", rec.HuyouTanka);
    add("KEIKAKU_JISSEKI", 1);
    return c;
}

namespace {

// Supplies exactly the five parameters of kMonthLines, so the two must be changed together. Day 31
// works as the upper end in short months too, because the dates are compared as numbers: 20060431
// is simply above 20060430.
void bindKey(Query& q, const TMonthTotalKey& k)
{
    q.paramByName(QStringLiteral("FROM_DATE")).setInteger(k.YMonth * 100 + 1);
    q.paramByName(QStringLiteral("TO_DATE")).setInteger(k.YMonth * 100 + 31);
    q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(k.Kind);
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(k.RiyousyaId);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(k.JigyosyaId);
}

// Joined to SELECTs on three tables, which all need these columns. It begins with WHERE, so the
// text before it must end in a space and further conditions must start with " AND".
const QString kMonthLines = QStringLiteral(
    "WHERE SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID "
    "  AND RIYOUSYA_ID = :RIYOUSYA_ID AND JIGYOSYA_ID = :JIGYOSYA_ID");

// Counts lines and not visits: a visit coded in two bands counts twice. The table name goes into
// the SQL as text, so it must stay a fixed name from the code.
int countLines(nb::db::Connection& db, nb::db::Transaction& tr, const QString& table, bool outingOnly,
               const TMonthTotalKey& key)
{
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table + QLatin1Char(' ') + kMonthLines +
             QStringLiteral(" AND SERVICE_CODE > 0") +
             (outingOnly ? QStringLiteral(" AND SERVICE_NAIYO_ID IN (3, 4)") : QString()));
    bindKey(q, key);
    q.open();
    const int n = q.eof() ? 0 : q.fieldByName(QStringLiteral("N")).asInteger();
    q.close();
    return n;
}

} // namespace

TLineSums ReadLineSums(nb::db::Connection& db, nb::db::Transaction& tr, const TBandRules& rules,
                       const TMonthTotalKey& key)
{
    TLineSums s;
    Query q(db, &tr);
    // These sums take in each line of the key, without the code and content conditions that
    // countLines adds. An aggregate without GROUP BY returns one row even for an empty month, with
    // NULL sums.
    q.setSql(QStringLiteral("SELECT SUM(SERVICE_POINT) AS TOTAL_POINT, SUM(HONNIN_HUTAN) AS TOTAL_HONNIN_HUTAN, "
                            "SUM(HUYOU_HUTAN) AS TOTAL_HUYOU_HUTAN FROM R_SERVICE_MEISAI ") +
             kMonthLines);
    bindKey(q, key);
    q.open();
    if (!q.eof()) {
        s.TotalPoint = q.fieldByName(QStringLiteral("TOTAL_POINT")).asInteger();
        s.HonninHutan = q.fieldByName(QStringLiteral("TOTAL_HONNIN_HUTAN")).asInteger();
        s.HuyouHutan = q.fieldByName(QStringLiteral("TOTAL_HUYOU_HUTAN")).asInteger();
    }
    q.close();
    Query g(db, &tr);
    g.setSql(QStringLiteral("SELECT SUM(SERVICE_YEN) AS TOTAL_SVS_GAI FROM R_SERVICE_GAI_MEISAI ") + kMonthLines);
    bindKey(g, key);
    g.open();
    if (!g.eof())
        s.ServiceGai = g.fieldByName(QStringLiteral("TOTAL_SVS_GAI")).asInteger();
    g.close();
    s.JissekiLines = countLines(db, tr, QStringLiteral("R_SERVICE_MEISAI"), rules.CountsOutingOnly, key);
    s.KeikakuLines = countLines(db, tr, QStringLiteral("R_KEIKAKU_MEISAI"), rules.CountsOutingOnly, key);
    return s;
}

TSaveMonthResult SaveLineSumMonthTotal(nb::db::Connection& db, nb::db::Transaction& tr, const TBandRules& rules,
                                       const TLineSumRecord& rec)
{
    // Checked before the first statement, so a refused month leaves the database untouched.
    if (!rules.covers(rec.Key.YMonth))
        throw RecordsError(BandRulesPeriodMessage(rules));
    std::optional<int> id;
    {
        Query f(db, &tr);
        f.setSql(QStringLiteral("SELECT R_SERVICE_TOTAL_ID FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = :KIND "
                                "AND SERVICE_YMONTH = :YMONTH AND RIYOUSYA_ID = :RIYOUSYA_ID "
                                "AND JIGYOSYA_ID = :JIGYOSYA_ID "
                                // Sorted, not read in the order of the key's index (that
                                // walk visits every month total).
                                "ORDER BY R_SERVICE_TOTAL_ID + 0"));
        f.paramByName(QStringLiteral("KIND")).setInteger(rec.Key.Kind);
        f.paramByName(QStringLiteral("YMONTH")).setInteger(rec.Key.YMonth);
        f.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(rec.Key.RiyousyaId);
        f.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(rec.Key.JigyosyaId);
        f.open();
        // Should the key have more than one month row, the ascending sort makes the one with the
        // lowest id the row to work on.
        if (!f.eof())
            id = f.fieldByName(QStringLiteral("R_SERVICE_TOTAL_ID")).asInteger();
        f.close();
    }
    // Decided by the two line counts alone and not by the amounts, so a month whose lines add up
    // to 0 yen keeps its row.
    if (rec.Sums.JissekiLines == 0 && rec.Sums.KeikakuLines == 0) {
        if (!id)
            return TSaveMonthResult::Unchanged;
        Query d(db, &tr);
        d.setSql(QStringLiteral("DELETE FROM R_SERVICE_TOTAL WHERE R_SERVICE_TOTAL_ID = :ID"));
        d.paramByName(QStringLiteral("ID")).setInteger(*id);
        d.execute();
        return TSaveMonthResult::Deleted;
    }
    TColumnValues cols = LineSumTotalColumns(rec);
    QString sql;
    if (id) {
        // The recipient, kind and month are left out of the SET list because the row was found by
        // them. The insert below names all columns but no R_SERVICE_TOTAL_ID, so that number has
        // to come from the database.
        QStringList sets;
        for (const auto& [name, value] : cols)
            if (name != QLatin1String("JIGYO_SERVICE_ID") && name != QLatin1String("RIYOUSYA_ID") &&
                name != QLatin1String("SERVICE_YMONTH"))
                sets << name + QStringLiteral(" = :") + name;
        sql = QStringLiteral("UPDATE R_SERVICE_TOTAL SET ") + sets.join(QStringLiteral(", ")) +
              QStringLiteral(" WHERE R_SERVICE_TOTAL_ID = :R_SERVICE_TOTAL_ID");
    } else {
        QStringList names, params;
        for (const auto& [name, value] : cols) {
            names << name;
            params << QStringLiteral(":") + name;
        }
        sql = QStringLiteral("INSERT INTO R_SERVICE_TOTAL (") + names.join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    Query w(db, &tr);
    w.setSql(sql);
    // An update binds only the names that occur in its text, since the three skipped key columns
    // have no parameter there. This is a plain substring test: a skipped column's name must not be
    // the beginning of a written one's.
    for (const auto& [name, value] : cols)
        if (!id || sql.contains(QStringLiteral(":") + name))
            w.paramByName(name).setInteger(value.toInt());
    if (id)
        w.paramByName(QStringLiteral("R_SERVICE_TOTAL_ID")).setInteger(*id);
    w.execute();
    return id ? TSaveMonthResult::Updated : TSaveMonthResult::Inserted;
}

} // namespace nb::records
