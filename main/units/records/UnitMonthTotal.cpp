#include "UnitMonthTotal.h"

#include "UniKokuhoCode_H1810.h"
#include "UnitCorona.h"
#include "UnitJigyo.h"
#include "UnitMonthRead.h"
#include "UnitSyoguKaizen.h"
#include "UnitTatemono.h"
#include "my_year.h"

#include <algorithm>
#include <cstdint>

namespace nb::records {

namespace {

constexpr int TatemonoFirstYMonth = 202104;   // the reduction and the top-up are stored from here
constexpr int NewSyoguFirstYMonth = 201910;   // improvement rate of the class, two roundings
constexpr int UnifiedSyoguFirstYMonth = 202406;  // one unified addition: no specific, no base-up

// units x rate, rounded half up (values here are 0 or above; half away from zero agrees).
int RateHalfUp(std::int64_t units, TRate rate)
{
    return static_cast<int>(FeeRate::DivRoundHalfAwayFromZero(units * rate.PerTenThousand, 10000));
}

// The reduction class of a building kind in the month (none before 2021-04).
int TatemonoKubunOf(int month, int tatemono)
{
    if (month < TatemonoFirstYMonth)
        return 0;
    if (tatemono == 1 || tatemono == 2)
        return 1;
    if (tatemono == 3)
        return 2;
    return 0;
}

void ApplyTatemono(int month, int tatemono, int base, TMonthTotals& t)
{
    t.TatemonoKubun = TatemonoKubunOf(month, tatemono);
    t.TatemonoCode.clear();
    t.TatemonoPoint = 0;
    if (t.TatemonoKubun == 0)
        return;
    const UnitTatemono::TKyotakuTatemono& row =
        UnitTatemono::KyotakuTatemonoTable[static_cast<std::size_t>(t.TatemonoKubun - 1)];
    t.TatemonoCode = row.Code;
    t.TatemonoPoint = -static_cast<int>(
        FeeRate::DivRoundHalfAwayFromZero(static_cast<std::int64_t>(base) * row.Percent, 100));
}

// The corona top-up on a base; a month without units gets none (the lookup gives at least 1).
int CoronaOn(int month, int base, QString& code)
{
    UnitCorona::TKyotakuCorona row;
    UnitCorona::GetKyotakuCorona(month, base, row);
    code = row.Code;
    return base > 0 ? row.Amount : 0;
}

} // namespace

TMonthTotals CalcMonthTotals(const TMonthTotalInput& in)
{
    if (in.Kind != KindKyotaku && in.Kind != KindIdou)
        throw RecordsError(QStringLiteral("サービス種類（%1）の月次集計はできません。").arg(in.Kind));

    TMonthTotals t;
    const int month = in.YMonth;
    t.ServiceTotal = in.Lines.TotalPoint;
    t.JougenKasanAri = in.Lines.JougenKasanAri;
    t.ServiceGaiTotal = in.Lines.ServiceGaiTotal;

    t.AdditionsApply = in.TokuteiKasan > 0 || in.CareerPathFound || in.SyoguKaizen2 || in.BaseUp > 0;
    t.KihonPoint = in.Lines.KihonPoint;
    ApplyTatemono(month, in.Tatemono, t.KihonPoint, t);
    t.ServiceTotal += t.TatemonoPoint;
    t.KihonPoint += t.TatemonoPoint;

    if (t.AdditionsApply) {
        t.CoronaPoint = CoronaOn(month, t.KihonPoint, t.CoronaCode);
        t.ServiceTotal += t.CoronaPoint;
        t.KihonPoint += t.CoronaPoint;

        if (in.TokuteiKasan > 0) {
            UniKokuhoCode_H1810::TKyotakuTokutei tok;
            UniKokuhoCode_H1810::GetKyotakuTokutei(in.TokuteiKasan, t.KihonPoint, tok);
            t.KyotakuTokuteiPoint = tok.Amount;
            t.KyotakuTokuteiCode = tok.Amount > 0 ? tok.Code : 0;
        }
        const std::int64_t b = static_cast<std::int64_t>(t.ServiceTotal) + t.KyotakuTokuteiPoint;

        if (in.CareerPathFound || in.SyoguKaizen2) {
            UnitSyoguKaizen::TSyoguKaizenCode code;
            UnitSyoguKaizen::GetSyoguKaizenCode(month, in.CareerClass, in.CareerPathFound ? 1 : 0, code,
                                                in.SyoguKaizenFactor, in.SyoguKaizen2 ? 1 : 0);
            t.SyoguKaizenCode = code.Code;
            if (month >= NewSyoguFirstYMonth) {
                const int first = RateHalfUp(b, in.SyoguKaizenRate);
                t.SyoguKaizenPoint = in.SyoguKaizenFactor.PerTenThousand > 0
                                         ? RateHalfUp(first, in.SyoguKaizenFactor)
                                         : first;
            } else {
                // rate in hundredths of a percent = ten-thousandths of one; one rounding.
                const std::int64_t num = b * in.SyoguKaizenRateOld;
                t.SyoguKaizenPoint = in.SyoguKaizenFactor.PerTenThousand > 0
                    ? static_cast<int>(FeeRate::DivRoundHalfAwayFromZero(
                          num * in.SyoguKaizenFactor.PerTenThousand, std::int64_t(10000) * 10000))
                    : static_cast<int>(FeeRate::DivRoundHalfAwayFromZero(num, 10000));
            }
            if (month < UnifiedSyoguFirstYMonth) {
                UnitSyoguKaizen::TSyoguKaizenCode tcode;
                UnitSyoguKaizen::GetTokuteiSyoguKaizenCode(month, in.TokuteiKasanClass,
                                                           in.CareerPathFound ? 1 : 0, tcode,
                                                           in.SyoguKaizenFactor);
                if (tcode.Code > 0) {
                    t.TokuteiSyoguKaizenCode = tcode.Code;
                    t.TokuteiSyoguKaizenPoint = RateHalfUp(b, in.TokuteiRate);
                }
            }
            t.SyoguSeikyuGaku = t.SyoguKaizenPoint + t.TokuteiSyoguKaizenPoint;
        }
        if (in.BaseUp > 0) {
            UnitJigyo::TBaseUp row;
            UnitJigyo::GetBaseUp(month, row);
            if (row.Code >= 1 && month < UnifiedSyoguFirstYMonth) {
                t.BaseupKasanCode = row.Code;
                t.BaseupKasanPoint = RateHalfUp(b, in.BaseUpRate);
            }
            t.SyoguSeikyuGaku = t.SyoguKaizenPoint + t.TokuteiSyoguKaizenPoint + t.BaseupKasanPoint;
        }
    } else {
        // Without additions the top-up is taken on all lines after the reduction.
        t.CoronaPoint = CoronaOn(month, t.ServiceTotal, t.CoronaCode);
        t.ServiceTotal += t.CoronaPoint;
    }

    t.GokeiPoint = t.ServiceTotal + t.KyotakuTokuteiPoint + t.SyoguKaizenPoint +
                   t.TokuteiSyoguKaizenPoint + t.BaseupKasanPoint;

    if (in.Kind == KindKyotaku) {
        t.SienhiTotalYen = static_cast<int>(static_cast<std::int64_t>(t.GokeiPoint) * in.TiikiWariai / 100);
        if (t.SienhiTotalYen < 0)
            t.SienhiTotalYen = 0;
        t.RiyousyaHutanDefault = t.SienhiTotalYen / 10;
        t.HutanOverCeiling = t.RiyousyaHutanDefault > in.HonninGendoYen;
        t.HonninRiyousyaHutan = t.HutanOverCeiling ? in.HonninGendoYen : t.RiyousyaHutanDefault;
        if (in.JogenKanriKekka >= 1 && in.JogenKanriKekka <= 3)
            t.HonninRiyousyaHutan = in.JogenKanriGaku.value_or(0);
    } else {
        t.SienhiTotalYen = t.ServiceTotal * 10;
        if (t.SienhiTotalYen < 0)
            t.SienhiTotalYen = 0;
        t.RiyousyaHutanDefault = t.SienhiTotalYen - t.SienhiTotalYen * 9 / 10;
        t.HutanOverCeiling = t.RiyousyaHutanDefault > in.GaisyutuGendoYen;
        const int a = in.JogenKanriGaku.value_or(-1);
        if (a >= 0)
            t.HonninRiyousyaHutan = a;
        else
            t.HonninRiyousyaHutan = t.HutanOverCeiling ? in.GaisyutuGendoYen : t.RiyousyaHutanDefault;
        t.IdouHutan = in.Lines.TotalHonninHutan;
    }
    // An adjusted amount above the cost never makes a negative claim.
    t.HonninRiyousyaHutan = std::clamp(t.HonninRiyousyaHutan, 0, t.SienhiTotalYen);
    t.SienhiSeikyuYen = t.SienhiTotalYen - t.HonninRiyousyaHutan;
    return t;
}

TColumnValues MonthTotalColumns(const TMonthTotalRecord& rec)
{
    const TMonthTotals& t = rec.Totals;
    const int month = rec.Key.YMonth;
    auto i = [](int v) { return QVariant(v); };
    TColumnValues c;
    c.reserve(44);
    c.emplace_back(QStringLiteral("JIGYOSYA_ID"), i(rec.Key.JigyosyaId));
    c.emplace_back(QStringLiteral("RIYOUSYA_HISTORY_NO"), i(rec.RiyousyaHistoryNo));
    for (int k = 0; k < 5; ++k)
        c.emplace_back(QStringLiteral("KEIYAKU_SIKYU_RYO%1").arg(k + 1), i(rec.KeiyakuSikyuRyo[k]));
    c.emplace_back(QStringLiteral("HONNIN_RIYOUSYA_HUTAN_TANKA"), i(rec.HonninHutanTanka));
    c.emplace_back(QStringLiteral("HUYO_RIYOUSYA_HUTAN_TANKA"), i(rec.HuyoHutanTanka));
    c.emplace_back(QStringLiteral("RIYOUSYA_HUTAN_DEFAULT"), i(t.RiyousyaHutanDefault));
    c.emplace_back(QStringLiteral("RIYOUSYA_JOUGEN_GAKU"), i(rec.HonninJogenGaku));
    c.emplace_back(QStringLiteral("HONNIN_RIYOUSYA_HUTAN"), i(t.HonninRiyousyaHutan));
    c.emplace_back(QStringLiteral("HUYO_RIYOUSYA_HUTAN"), i(t.HuyoRiyousyaHutan));
    c.emplace_back(QStringLiteral("SERVICE_TOTAL_YEN"), i(t.ServiceTotal));
    c.emplace_back(QStringLiteral("SIENHI_TOTAL_YEN"), i(t.SienhiTotalYen));
    c.emplace_back(QStringLiteral("SIENHI_SEIKYU_YEN"), i(t.SienhiSeikyuYen));
    c.emplace_back(QStringLiteral("KEIKAKU_USED_SU"), i(rec.PlanDays));
    c.emplace_back(QStringLiteral("JISSEKI_USED_SU"), i(rec.RecordDays));
    c.emplace_back(QStringLiteral("KEIKAKU_JISSEKI"), i(rec.JissekiMode ? 1 : 0));
    c.emplace_back(QStringLiteral("JOGEN_KANRI_KEKKA"), i(rec.JogenKanriKekka < 0 ? -1 : rec.JogenKanriKekka));
    c.emplace_back(QStringLiteral("JOGEN_KANRI_GAKU"),
                   rec.JogenKanriGaku ? QVariant(*rec.JogenKanriGaku) : QVariant());
    c.emplace_back(QStringLiteral("JOGEN_KANRI_CHOSEI_GAKU"), i(rec.JogenKanriChoseiGaku));
    c.emplace_back(QStringLiteral("JOSEI_JITITAI"), i(0));
    c.emplace_back(QStringLiteral("JOSEI_SEIKYU"), i(0));
    c.emplace_back(QStringLiteral("JOSEI_RIYOUSYA_FUTAN"), i(0));
    const bool tokutei = t.KyotakuTokuteiPoint > 0;
    c.emplace_back(QStringLiteral("KYOTAKU_TOKUTEI_CODE"), i(tokutei ? t.KyotakuTokuteiCode : 0));
    c.emplace_back(QStringLiteral("KYOTAKU_TOKUTEI_POINT"), i(tokutei ? t.KyotakuTokuteiPoint : 0));
    c.emplace_back(QStringLiteral("SYOGU_KAIZEN"), i(0));
    c.emplace_back(QStringLiteral("SYOGU_KAIZEN_KOUFURITU"), i(0));
    c.emplace_back(QStringLiteral("SYOGU_KAIZEN_SEIKYU_GAKU"), i(0));
    const bool syogu = rec.CareerPathFound || rec.SyoguKaizen2;
    c.emplace_back(QStringLiteral("SYOGU_KAIZEN_CODE"), i(syogu ? t.SyoguKaizenCode : 0));
    c.emplace_back(QStringLiteral("SYOGU_KAIZEN_POINT"), i(syogu ? t.SyoguKaizenPoint : 0));
    const bool tsyogu = t.TokuteiSyoguKaizenCode > 0;
    c.emplace_back(QStringLiteral("TOKUTEI_SYOGU_KAIZEN_CODE"), i(tsyogu ? t.TokuteiSyoguKaizenCode : 0));
    c.emplace_back(QStringLiteral("TOKUTEI_SYOGU_KAIZEN_POINT"), i(tsyogu ? t.TokuteiSyoguKaizenPoint : 0));
    if (month >= TatemonoFirstYMonth) {
        c.emplace_back(QStringLiteral("CORONA_CODE"), QVariant(t.CoronaCode));
        c.emplace_back(QStringLiteral("CORONA_POINT"), i(t.CoronaPoint));
        c.emplace_back(QStringLiteral("TATEMONO_GENSAN_NO"), i(t.TatemonoKubun));
        c.emplace_back(QStringLiteral("TATEMONO_GENSAN_CODE"), QVariant(t.TatemonoCode));
        c.emplace_back(QStringLiteral("TATEMONO_GENSAN_POINT"), i(t.TatemonoPoint));
    }
    if (month >= UnitJigyo::BaseUpFirstYMonth) {
        c.emplace_back(QStringLiteral("BASEUP_KASAN_CODE"), i(t.BaseupKasanCode));
        c.emplace_back(QStringLiteral("BASEUP_KASAN_POINT"), i(t.BaseupKasanPoint));
    }
    return c;
}

namespace {

void BindKey(nb::db::Query& q, const TMonthTotalKey& key)
{
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
    q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(key.Kind);
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
}

// The month's row of a key. "+ 0": through the recipient's index (recipient, month), not every
// total of the month through (month, office).
const char* const kMonthRowWhere =
    " WHERE JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID AND SERVICE_YMONTH = :SERVICE_YMONTH"
    "   AND RIYOUSYA_ID = :RIYOUSYA_ID AND JIGYOSYA_ID + 0 = :JIGYOSYA_ID";

void BindMonthRowKey(nb::db::Query& q, const TMonthTotalKey& key)
{
    BindKey(q, key);
    q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(key.YMonth);
}

int FirstDay(int ym) { return ym * 100 + 1; }
int LastDay(int ym) { return ym * 100 + DaysInMonthYm(ym); }

} // namespace

QString MonthLineSumsSql()
{
    // The month as the range of its days, read through the recipient index (recipient, date)
    // named in the plan: the engine, while the index statistics are those of the empty table,
    // would take the date-only index and read the whole month of every recipient (see
    // UnitMonthRead.h).
    return QStringLiteral(
               "SELECT COUNT(*) AS LINE_COUNT, SUM(SERVICE_POINT) AS TOTAL_POINT, "
               "SUM(HONNIN_HUTAN) AS TOTAL_HONNIN_HUTAN, "
               "SUM(CASE WHEN COALESCE(KASAN_CODE, 0) = 0 THEN SERVICE_POINT ELSE 0 END) AS KIHON_POINT, "
               "SUM(CASE WHEN SERVICE_CODE = :JOUGEN_CODE THEN 1 ELSE 0 END) AS JOUGEN_COUNT "
               "FROM R_SERVICE_MEISAI "
               "WHERE RIYOUSYA_ID = :RIYOUSYA_ID "
               "  AND SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE "
               "  AND JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID "
               "  AND JIGYOSYA_ID = :JIGYOSYA_ID") +
           nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI"));
}

TMonthLineSums ReadMonthLineSums(nb::db::Connection& db, nb::db::Transaction& tr,
                                 const TMonthTotalKey& key)
{
    const nb::db::KeepPrepared keep(db);  // run for every recipient of a month and in every save
    TMonthLineSums s;
    nb::db::Query q(db, &tr);
    // The line sums and the non-benefit lines' sum in one statement (one round trip to a
    // server); each table through its recipient index.
    q.setSql(QStringLiteral("SELECT L.*, (SELECT SUM(SERVICE_YEN) FROM R_SERVICE_GAI_MEISAI "
                            "  WHERE SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE "
                            "    AND JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID AND RIYOUSYA_ID = :RIYOUSYA_ID "
                            "    AND JIGYOSYA_ID = :JIGYOSYA_ID") +
             nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_GAI_MEISAI")) +
             QStringLiteral(") AS TOTAL_SVS_GAI FROM (") + MonthLineSumsSql() + QStringLiteral(") L"));
    q.paramByName(QStringLiteral("FROM_DATE")).setInteger(FirstDay(key.YMonth));
    q.paramByName(QStringLiteral("TO_DATE")).setInteger(LastDay(key.YMonth));
    BindKey(q, key);
    q.paramByName(QStringLiteral("JOUGEN_CODE")).setInteger(JougenKanriKasanCode);
    q.open();
    if (!q.eof()) {
        s.LineCount = q.fieldByName(QStringLiteral("LINE_COUNT")).asInteger();
        s.TotalPoint = q.fieldByName(QStringLiteral("TOTAL_POINT")).asInteger();
        s.TotalHonninHutan = q.fieldByName(QStringLiteral("TOTAL_HONNIN_HUTAN")).asInteger();
        s.KihonPoint = q.fieldByName(QStringLiteral("KIHON_POINT")).asInteger();
        s.JougenKasanAri = q.fieldByName(QStringLiteral("JOUGEN_COUNT")).asInteger() > 0;
        s.ServiceGaiTotal = q.fieldByName(QStringLiteral("TOTAL_SVS_GAI")).asInteger();
    }
    q.close();
    return s;
}

TSaveMonthResult SaveMonthTotal(nb::db::Connection& db, nb::db::Transaction& tr,
                                const TMonthTotalRecord& rec)
{
    return SaveMonthTotalColumns(db, tr, rec.Key, rec.PlanDays, rec.RecordDays, MonthTotalColumns(rec));
}

std::optional<int> StoredJogenKanriGaku(nb::db::Connection& db, nb::db::Transaction& tr,
                                        const TMonthTotalKey& key)
{
    const nb::db::KeepPrepared keep(db);
    tr.start();
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT JOGEN_KANRI_GAKU FROM R_SERVICE_TOTAL") + QLatin1String(kMonthRowWhere));
    BindMonthRowKey(q, key);
    q.open();
    std::optional<int> amount;
    if (!q.eof() && !q.fieldByName(QStringLiteral("JOGEN_KANRI_GAKU")).isNull())
        amount = q.fieldByName(QStringLiteral("JOGEN_KANRI_GAKU")).asInteger();
    q.close();
    return amount;
}

namespace {

// On a server connection, one statement (one round trip) finds the month's row through the
// recipient's index (recipient, month; "+ 0" keeps it off the index of every total of the
// month through (month, office)), and then
// - with no plan day and no delivered day, and no line of the office in the month (a month
//   whose only lines are of content 5 or additions counts no day but is still claimed),
//   deletes the row;
// - otherwise updates the row by R_SERVICE_TOTAL_ID or inserts it (its id from the
//   table's trigger).
// It gives what it did: 1 inserted, 2 updated, 3 deleted, 4 nothing. The block's own
// parameters take the types of the columns they are written to; the key's office has a
// name of its own (the columns may carry JIGYOSYA_ID, never the other key columns).
// PSQL variables are written ": NAME" so that they are not taken for the query's
// parameters.
TSaveMonthResult WriteMonthRowInOneStatement(nb::db::Connection& db, nb::db::Transaction& tr,
                                             const TMonthTotalKey& key, int planDays, int recordDays,
                                             const TColumnValues& cols)
{
    QStringList decl{QStringLiteral("K_OFFICE TYPE OF COLUMN R_SERVICE_TOTAL.JIGYOSYA_ID = :KEY_JIGYOSYA_ID"),
                     QStringLiteral("K_KIND TYPE OF COLUMN R_SERVICE_TOTAL.JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID"),
                     QStringLiteral("K_RIYOUSYA TYPE OF COLUMN R_SERVICE_TOTAL.RIYOUSYA_ID = :RIYOUSYA_ID"),
                     QStringLiteral("K_YMONTH TYPE OF COLUMN R_SERVICE_TOTAL.SERVICE_YMONTH = :SERVICE_YMONTH"),
                     QStringLiteral("NO_DAYS INTEGER = :NO_DAYS"), QStringLiteral("FROM_DATE INTEGER = :FROM_DATE"),
                     QStringLiteral("TO_DATE INTEGER = :TO_DATE")};
    QStringList names, values, sets;
    for (std::size_t k = 0; k < cols.size(); ++k) {
        const QString& name = cols[k].first;
        const QString v = QStringLiteral("V%1").arg(k + 1);
        decl << QStringLiteral("%1 TYPE OF COLUMN R_SERVICE_TOTAL.%2 = :%2").arg(v, name);
        names << name;
        values << QStringLiteral(": ") + v;
        sets << name + QStringLiteral(" = : ") + v;
    }
    const QString sql =
        QStringLiteral("EXECUTE BLOCK (") + decl.join(QStringLiteral(", ")) +
        QStringLiteral(") RETURNS (OUTCOME INTEGER) AS "
                       "  DECLARE TOTAL_ID TYPE OF COLUMN R_SERVICE_TOTAL.R_SERVICE_TOTAL_ID; "
                       "BEGIN "
                       "  TOTAL_ID = NULL; "
                       "  SELECT FIRST 1 R_SERVICE_TOTAL_ID FROM R_SERVICE_TOTAL "
                       "    WHERE JIGYO_SERVICE_ID = : K_KIND AND SERVICE_YMONTH = : K_YMONTH "
                       "      AND RIYOUSYA_ID = : K_RIYOUSYA AND JIGYOSYA_ID + 0 = : K_OFFICE INTO : TOTAL_ID; "
                       "  IF (NO_DAYS = 1 AND NOT EXISTS (SELECT 1 FROM R_SERVICE_MEISAI "
                       "      WHERE RIYOUSYA_ID = : K_RIYOUSYA AND SERVICE_DATE BETWEEN : FROM_DATE AND : TO_DATE "
                       "        AND JIGYO_SERVICE_ID = : K_KIND AND JIGYOSYA_ID = : K_OFFICE") +
        nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI")) +
        QStringLiteral(")) THEN BEGIN "
                       "    OUTCOME = 4; "
                       "    IF (TOTAL_ID IS NOT NULL) THEN BEGIN "
                       "      DELETE FROM R_SERVICE_TOTAL WHERE R_SERVICE_TOTAL_ID = : TOTAL_ID; "
                       "      OUTCOME = 3; "
                       "    END "
                       "  END ELSE IF (TOTAL_ID IS NULL) THEN BEGIN "
                       "    INSERT INTO R_SERVICE_TOTAL (JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_YMONTH, ") +
        names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (: K_KIND, : K_RIYOUSYA, : K_YMONTH, ") +
        values.join(QStringLiteral(", ")) +
        QStringLiteral("); "
                       "    OUTCOME = 1; "
                       "  END ELSE BEGIN "
                       "    UPDATE R_SERVICE_TOTAL SET ") +
        sets.join(QStringLiteral(", ")) +
        QStringLiteral(" WHERE R_SERVICE_TOTAL_ID = : TOTAL_ID; "
                       "    OUTCOME = 2; "
                       "  END "
                       "  SUSPEND; "
                       "END");

    // With a plan or delivered day the statement always writes: the write guard is asked
    // before, as for any write; otherwise only after it, when it wrote.
    const bool noDays = planDays == 0 && recordDays == 0;
    if (!noDays)
        tr.markWrite();
    nb::db::Query w(db, &tr);
    w.setSql(sql);
    w.paramByName(QStringLiteral("KEY_JIGYOSYA_ID")).setInteger(key.JigyosyaId);
    w.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(key.Kind);
    w.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
    w.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(key.YMonth);
    w.paramByName(QStringLiteral("NO_DAYS")).setInteger(noDays ? 1 : 0);
    w.paramByName(QStringLiteral("FROM_DATE")).setInteger(FirstDay(key.YMonth));
    w.paramByName(QStringLiteral("TO_DATE")).setInteger(LastDay(key.YMonth));
    for (const auto& [name, value] : cols)
        w.paramByName(name).setValue(value);
    w.open();
    const int outcome = w.eof() ? 0 : w.fieldByName(QStringLiteral("OUTCOME")).asInteger();
    w.close();
    if (noDays && (outcome == 1 || outcome == 2 || outcome == 3))
        tr.markWrite();
    switch (outcome) {
    case 1:
        return TSaveMonthResult::Inserted;
    case 2:
        return TSaveMonthResult::Updated;
    case 3:
        return TSaveMonthResult::Deleted;
    case 4:
        return TSaveMonthResult::Unchanged;
    default:
        throw nb::db::DbError(QStringLiteral("月次データの書き込みの結果を読めません。"));
    }
}

// On the embedded engine, where a statement costs no round trip: the month's row is looked up
// and then written with a plain DELETE, UPDATE or INSERT, which the engine runs faster than
// the one statement above with its thirty-odd block parameters.
TSaveMonthResult WriteMonthRowInPlainStatements(nb::db::Connection& db, nb::db::Transaction& tr,
                                                const TMonthTotalKey& key, int planDays, int recordDays,
                                                const TColumnValues& cols)
{
    std::optional<int> id;
    {
        nb::db::Query q(db, &tr);
        q.setSql(QStringLiteral("SELECT R_SERVICE_TOTAL_ID FROM R_SERVICE_TOTAL") + QLatin1String(kMonthRowWhere));
        BindMonthRowKey(q, key);
        q.open();
        if (!q.eof())
            id = q.fieldByName(QStringLiteral("R_SERVICE_TOTAL_ID")).asInteger();
        q.close();
    }

    if (planDays == 0 && recordDays == 0) {
        // A month whose only lines are of content 5 (or additions) counts no day, but it is
        // still claimed: its row stays while the office has lines in the month.
        if (ReadMonthLineSums(db, tr, key).LineCount == 0) {
            if (!id)
                return TSaveMonthResult::Unchanged;
            nb::db::Query d(db, &tr);
            d.setSql(QStringLiteral("DELETE FROM R_SERVICE_TOTAL WHERE R_SERVICE_TOTAL_ID = :ID"));
            d.paramByName(QStringLiteral("ID")).setInteger(*id);
            d.execute();
            return TSaveMonthResult::Deleted;
        }
    }

    QStringList names, params;
    if (id) {
        for (const auto& [name, value] : cols)
            names << name + QStringLiteral(" = :") + name;
    } else {
        names = QStringList{QStringLiteral("JIGYO_SERVICE_ID"), QStringLiteral("RIYOUSYA_ID"),
                            QStringLiteral("SERVICE_YMONTH")};
        for (const auto& [name, value] : cols)
            names << name;
        for (const QString& n : names)
            params << QStringLiteral(":") + n;
    }
    nb::db::Query w(db, &tr);
    w.setSql(id ? QStringLiteral("UPDATE R_SERVICE_TOTAL SET ") + names.join(QStringLiteral(", ")) +
                      QStringLiteral(" WHERE R_SERVICE_TOTAL_ID = :R_SERVICE_TOTAL_ID")
                : QStringLiteral("INSERT INTO R_SERVICE_TOTAL (") + names.join(QStringLiteral(", ")) +
                      QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QStringLiteral(")"));
    for (const auto& [name, value] : cols)
        w.paramByName(name).setValue(value);
    if (id) {
        w.paramByName(QStringLiteral("R_SERVICE_TOTAL_ID")).setInteger(*id);
    } else {
        w.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(key.Kind);
        w.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
        w.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(key.YMonth);
    }
    w.execute();
    return id ? TSaveMonthResult::Updated : TSaveMonthResult::Inserted;
}

}  // namespace

TSaveMonthResult SaveMonthTotalColumns(nb::db::Connection& db, nb::db::Transaction& tr,
                                       const TMonthTotalKey& key, int planDays, int recordDays,
                                       const TColumnValues& cols)
{
    const nb::db::KeepPrepared keep(db);  // run for every recipient of a month and in every save
    tr.start();
    return db.isRemote() ? WriteMonthRowInOneStatement(db, tr, key, planDays, recordDays, cols)
                         : WriteMonthRowInPlainStatements(db, tr, key, planDays, recordDays, cols);
}

QString MonthTotalSaveFailedMessage(const QString& errorText)
{
    return QStringLiteral("月次データの更新に失敗しました。\n\r") + errorText;
}

} // namespace nb::records
