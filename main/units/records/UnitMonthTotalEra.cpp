/*
 * Picks the rule profile for a service month, computes the month's totals under it, turns them
 * into column values and hands those to the shared save routine. The profile steers every stage,
 * so the one used for the computation should also be the one passed to the save. Two small readers
 * fetch the career-path class and the stored subsidy amounts. Both work inside the caller's
 * transaction, and the calculation itself touches no database, so its inputs must be read
 * beforehand.
 */
#include "UnitMonthTotalEra.h"
#include "UnitJissekiMonth.h"

#include "UniKokuhoCode_H1810.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace nb::records {

const TMonthTotalEraProfile MonthTotalEra_H1910{
    "H1910", 200709, 201203, /*IdouTypedAmountMin*/ 0, /*TokuteiKasan*/ false, TEraGrant::None,
    /*JoseiColumns*/ true, /*EmptyAmountStoredAsZero*/ false, /*KasanCodeOnLines*/ false};
const TMonthTotalEraProfile MonthTotalEra_H2104{
    "H2104", 200904, 200909, 0, true, TEraGrant::None, true, false, true};
const TMonthTotalEraProfile MonthTotalEra_H2110{
    "H2110", 200910, 201009, 0, true, TEraGrant::ContractSwitch, true, false, true};
const TMonthTotalEraProfile MonthTotalEra_H2210{
    "H2210", 201010, 201203, 0, true, TEraGrant::CareerPath, true, false, true};

namespace {

// Home-care eras by month; mobility keeps the 2007-10 rules to 2012-03.
const std::array<const TMonthTotalEraProfile*, 4> kKyotakuEras{
    &MonthTotalEra_H1910, &MonthTotalEra_H2104, &MonthTotalEra_H2110, &MonthTotalEra_H2210};

// The H1910 profile runs to 201203 for the sake of mobility, so home care needs this earlier end.
// From 200904 on, the later profiles take over.
constexpr int H1910KyotakuLast = 200903;

} // namespace

const TMonthTotalEraProfile* MonthTotalEraFor(int kind, int ym)
{
    // The 2006-10 and 2007-04 rules serve every kind of their months.
    for (const TMonthTotalEraProfile* p : {&MonthTotalEra_H1810, &MonthTotalEra_H1904})
        if (ym >= p->FirstYMonth && ym <= p->LastYMonth)
            return p;
    if (kind == KindIdou)
        return (ym >= MonthTotalEra_H1910.FirstYMonth && ym <= MonthTotalEra_H1910.LastYMonth)
                   ? &MonthTotalEra_H1910 : nullptr;
    if (ym >= MonthTotalEra_H1910.FirstYMonth && ym <= H1910KyotakuLast)
        return &MonthTotalEra_H1910;
    // H1910 is skipped because its months overlap those of the other three and it stands first in
    // the table. Without the test, 200910 would return H1910 instead of H2110.
    for (const TMonthTotalEraProfile* p : kKyotakuEras)
        if (p != &MonthTotalEra_H1910 && ym >= p->FirstYMonth && ym <= p->LastYMonth)
            return p;
    return nullptr;
}

void CareerClassOf(int careerPassKbn, TRate& factor, QString& shortName)
{
    switch (careerPassKbn) {
    // Factor 0 means no reduction, not a claim of nothing: CalcMonthTotalsEra leaves the factor
    // out of the product when it is 0. Class 1 and an unknown class therefore give the same claim
    // and differ only in the name.
    case 1: factor = RateOf(0); shortName = QStringLiteral("減算なし"); return;
    case 2: factor = RateOf(8000); shortName = QStringLiteral("20%減算"); return;
    case 3:
    case 4: factor = RateOf(9000); shortName = QStringLiteral("10%減算"); return;
    default: factor = RateOf(0); shortName.clear(); return;
    }
}

TMonthTotalsEra CalcMonthTotalsEra(const TMonthTotalEraProfile& era, const TMonthTotalEraInput& in)
{
    TMonthTotalsEra t;
    t.TotalPoint = in.Lines.TotalPoint;
    t.TotalSvsGai = in.Lines.ServiceGaiTotal;
    t.JogenKasanFlag = in.Lines.JougenKasanAri;

    if (era.TokuteiKasan) {
        t.TokuteiBasePoint = in.Lines.KihonPoint;
        if (in.TokuteiKasan >= 1) {
            UniKokuhoCode_H1810::TKyotakuTokutei tok;
            UniKokuhoCode_H1810::GetKyotakuTokutei(in.TokuteiKasan, t.TokuteiBasePoint, tok);
            t.TokuteiPoint = tok.Amount;
            // The code is kept only together with units above 0, so a grade that yields no units
            // leaves both at 0.
            t.TokuteiCode = tok.Amount > 0 ? tok.Code : 0;
        }
    }
    t.GokeiPoint = t.TotalPoint + t.TokuteiPoint;

    // The tenth of a cost rounded up to whole yen (the benefit is the nine tenths floored).
    auto tenth = [](int cost) { return cost - static_cast<int>(static_cast<std::int64_t>(cost) * 9 / 10); };

    if (in.Kind == KindKyotaku) {
        // The specific-office units are priced into home care only.
        t.SouhiyouYen = static_cast<int>(static_cast<std::int64_t>(t.GokeiPoint) * in.TiikiTanka / 100);
        // The clamp further down takes the cost as its upper bound, and std::clamp is undefined
        // when the upper bound lies below the lower one. A negative unit sum must therefore be
        // raised to 0 here.
        if (t.SouhiyouYen < 0)
            t.SouhiyouYen = 0;
        // 1003 units at 1060 cost 10631 yen (1063180 / 100, floored). Nine tenths of that floor to
        // 9567, which leaves a share of 1064.
        t.RiyousyaHutanDefault = tenth(t.SouhiyouYen);
        t.HutanOverCeiling = t.RiyousyaHutanDefault > in.HonninGendoYen;
        t.HonninRiyousyaHutan = t.HutanOverCeiling ? in.HonninGendoYen : t.RiyousyaHutanDefault;
        // Results 1 to 3 replace the charge even where the ceiling has already cut it, and an
        // empty amount counts as 0. Result 0 and -1 keep the computed charge.
        if (in.JogenKanriKekka >= 1 && in.JogenKanriKekka <= 3)
            t.HonninRiyousyaHutan = in.JogenKanriGaku.value_or(0);
    } else if (in.Kind == KindIdou) {
        t.SouhiyouYen = std::max(0, t.TotalPoint * 10);
        t.RiyousyaHutanDefault = tenth(t.SouhiyouYen);
        t.HutanOverCeiling = t.RiyousyaHutanDefault > in.GaisyutuGendoYen;
        // Mobility ignores the upper-limit result and looks only at the typed amount. With a
        // minimum of 1, a typed 0 falls through to the computed charge; with a minimum of 0 it
        // charges nothing. The second comparison keeps a negative amount out whatever minimum the
        // profile sets.
        if (in.JogenKanriGaku && *in.JogenKanriGaku >= era.IdouTypedAmountMin && *in.JogenKanriGaku >= 0)
            t.HonninRiyousyaHutan = *in.JogenKanriGaku;
        else
            t.HonninRiyousyaHutan = t.HutanOverCeiling ? in.GaisyutuGendoYen : t.RiyousyaHutanDefault;
        t.IdouHutan = in.Lines.TotalHonninHutan;
    }
    // Kinds 3 to 5: units and the non-benefit total only.

    // A typed amount above the cost never makes a negative claim.
    t.HonninRiyousyaHutan = std::clamp(t.HonninRiyousyaHutan, 0, t.SouhiyouYen);
    t.SeikyuYen = t.SouhiyouYen - t.HonninRiyousyaHutan;
    // The reduction works from the share before the ceiling and not from the amount charged, so a
    // typed amount does not change it.
    if (era.SyafukuReduction && in.Kind == KindKyotaku) {
        t.SyafukuGen = SyafukuGenH1810(in.SyafukuKeigen, in.RiyosyaKaisouId, t.RiyousyaHutanDefault, in.HonninGendoYen);
        t.SeikyuYen -= t.SyafukuGen;
    }

    // Both are widened to 64 bits because the products below outgrow an int: 100000 yen x 1230 x
    // 8000 is already 984000000000.
    const std::int64_t cost = t.SouhiyouYen;
    const std::int64_t rate = in.Grant.SyoguKaizenKoufuritu;
    switch (era.Grant) {
    case TEraGrant::None:
        break;
    case TEraGrant::ContractSwitch:
        // The grant starts with the contract's start month, compared with the service month.
        t.SyoguKaizenFlag = in.Grant.SyoguKaizen == 1 && in.YMonth >= in.Grant.SyoguKaizenStartMonth;
        if (t.SyoguKaizenFlag)
            t.SyoguKaizenSeikyuGaku = static_cast<int>(cost * rate / 10000);
        break;
    case TEraGrant::CareerPath:
        t.SyoguKaizenFlag = in.Grant.CareerPathFound;
        if (t.SyoguKaizenFlag) {
            CareerClassOf(in.Grant.CareerPassKbn, t.CareerRitu, t.CareerKbnName);
            const std::int64_t f = t.CareerRitu.PerTenThousand;
            // One division at the end avoids flooring twice. With cost 10015, rate 1230 and factor
            // 8000 the claim is 985; flooring to 1231 first and then applying the factor would
            // give 984.
            t.SyoguKaizenSeikyuGaku = f > 0 ? static_cast<int>(cost * rate * f / (std::int64_t(10000) * 10000))
                                            : static_cast<int>(cost * rate / 10000);
        }
        break;
    }
    return t;
}

TColumnValues MonthTotalEraColumns(const TMonthTotalEraProfile& era, const TMonthTotalEraRecord& rec)
{
    const TMonthTotalsEra& t = rec.Totals;
    auto i = [](int v) { return QVariant(v); };
    auto opt = [](const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); };
    TColumnValues c;
    // 30 is the largest set: 22 common columns, 3 for the subsidy, 2 for the specific-office
    // addition and 3 for the grant. H1810 stays at 22, while H2110 and H2210 fill all 30.
    c.reserve(30);
    c.emplace_back(QStringLiteral("JIGYOSYA_ID"), i(rec.Key.JigyosyaId));
    c.emplace_back(QStringLiteral("RIYOUSYA_HISTORY_NO"), i(rec.RiyousyaHistoryNo));
    c.emplace_back(QStringLiteral("RIYOUSYA_HUTAN_DEFAULT"), i(t.RiyousyaHutanDefault));
    c.emplace_back(QStringLiteral("RIYOUSYA_JOUGEN_GAKU"), i(rec.HonninJogenGaku));
    c.emplace_back(QStringLiteral("HONNIN_RIYOUSYA_HUTAN"), i(t.HonninRiyousyaHutan));
    c.emplace_back(QStringLiteral("HUYO_RIYOUSYA_HUTAN"), i(t.HuyoRiyousyaHutan));
    // The units, not yen: the specific-office units are stored apart.
    c.emplace_back(QStringLiteral("SERVICE_TOTAL_YEN"), i(t.TotalPoint));
    c.emplace_back(QStringLiteral("SIENHI_TOTAL_YEN"), i(t.SouhiyouYen));
    // The social-welfare reduction has no column of its own; it shows only in this lowered claim.
    c.emplace_back(QStringLiteral("SIENHI_SEIKYU_YEN"), i(t.SeikyuYen));
    c.emplace_back(QStringLiteral("KEIKAKU_USED_SU"), i(rec.PlanDays));
    c.emplace_back(QStringLiteral("JISSEKI_USED_SU"), i(rec.RecordDays));
    for (int k = 0; k < 5; ++k)
        c.emplace_back(QStringLiteral("KEIYAKU_SIKYU_RYO%1").arg(k + 1), i(rec.KeiyakuSikyuRyo[k]));
    c.emplace_back(QStringLiteral("HONNIN_RIYOUSYA_HUTAN_TANKA"), i(rec.HonninHutanTanka));
    c.emplace_back(QStringLiteral("HUYO_RIYOUSYA_HUTAN_TANKA"), i(rec.HuyoHutanTanka));
    c.emplace_back(QStringLiteral("KEIKAKU_JISSEKI"), i(rec.JissekiMode ? 1 : 0));
    // Any negative result is stored as -1, so the row holds a single value for none.
    c.emplace_back(QStringLiteral("JOGEN_KANRI_KEKKA"), i(rec.JogenKanriKekka < 0 ? -1 : rec.JogenKanriKekka));
    c.emplace_back(QStringLiteral("JOGEN_KANRI_CHOSEI_GAKU"), i(rec.JogenKanriChoseiGaku));
    // A result 1..3 without its amount stores none, as the runs read it, even where the era
    // stores an empty box as 0.
    c.emplace_back(QStringLiteral("JOGEN_KANRI_GAKU"),
                   era.EmptyAmountStoredAsZero && !MonthRowNeedsJogenKanriGaku(rec.JogenKanriKekka)
                       ? i(rec.JogenKanriGaku.value_or(0))
                       : opt(rec.JogenKanriGaku));
    if (era.JoseiColumns) {
        c.emplace_back(QStringLiteral("JOSEI_JITITAI"), i(rec.JoseiJititai));
        c.emplace_back(QStringLiteral("JOSEI_SEIKYU"), opt(rec.JoseiSeikyu));
        c.emplace_back(QStringLiteral("JOSEI_RIYOUSYA_FUTAN"), opt(rec.JoseiRiyousyaFutan));
    }
    if (era.TokuteiKasan) {
        const bool tok = t.TokuteiPoint > 0;
        c.emplace_back(QStringLiteral("KYOTAKU_TOKUTEI_CODE"), i(tok ? t.TokuteiCode : 0));
        c.emplace_back(QStringLiteral("KYOTAKU_TOKUTEI_POINT"), i(tok ? t.TokuteiPoint : 0));
    }
    if (era.Grant != TEraGrant::None) {
        // With the grant off, the three columns are still listed, as 0, so the column set depends
        // on the era alone and not on the month's data. The rate is also written as 0 then, even
        // if the contract has one.
        const bool on = t.SyoguKaizenFlag;
        c.emplace_back(QStringLiteral("SYOGU_KAIZEN"), i(on ? 1 : 0));
        c.emplace_back(QStringLiteral("SYOGU_KAIZEN_KOUFURITU"), i(on ? rec.SyoguKaizenKoufuritu : 0));
        c.emplace_back(QStringLiteral("SYOGU_KAIZEN_SEIKYU_GAKU"), i(on ? t.SyoguKaizenSeikyuGaku : 0));
    }
    return c;
}

std::optional<int> ReadEraCareerPath(nb::db::Connection& db, nb::db::Transaction& tr, int jigyosyaId, int ymonth)
{
    nb::db::Query q(db, &tr);
    // Where several rows cover the month, the one with the latest start wins, since only the first
    // row is read.
    q.setSql(QStringLiteral("SELECT CAREER_PASS_KBN FROM R_CAREER_PATH WHERE JIGYOSYA_ID = :JIGYOSYA_ID "
                            "AND START_YMONTH <= :M AND END_YMONTH >= :M ORDER BY START_YMONTH DESC"));
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(jigyosyaId);
    q.paramByName(QStringLiteral("M")).setInteger(ymonth);
    q.open();
    std::optional<int> kbn;
    if (!q.eof())
        kbn = q.fieldByName(QStringLiteral("CAREER_PASS_KBN")).asInteger();
    q.close();
    return kbn;
}

TJoseiAmounts ReadJoseiAmounts(nb::db::Connection& db, nb::db::Transaction& tr, const TMonthTotalKey& key)
{
    nb::db::Query q(db, &tr);
    // Adding 0 makes the office condition an expression, so a plain index on JIGYOSYA_ID cannot
    // serve it; the rows matched stay the same.
    q.setSql(QStringLiteral("SELECT JOSEI_SEIKYU, JOSEI_RIYOUSYA_FUTAN FROM R_SERVICE_TOTAL "
                            "WHERE SERVICE_YMONTH = :M AND JIGYO_SERVICE_ID = :K AND RIYOUSYA_ID = :R AND JIGYOSYA_ID + 0 = :J"));
    q.paramByName(QStringLiteral("M")).setInteger(key.YMonth);
    q.paramByName(QStringLiteral("K")).setInteger(key.Kind);
    q.paramByName(QStringLiteral("R")).setInteger(key.RiyousyaId);
    q.paramByName(QStringLiteral("J")).setInteger(key.JigyosyaId);
    q.open();
    TJoseiAmounts a;
    if (!q.eof()) {
        for (auto [name, out] : {std::pair{"JOSEI_SEIKYU", &a.Seikyu}, {"JOSEI_RIYOUSYA_FUTAN", &a.RiyousyaFutan}}) {
            const auto& f = q.fieldByName(QString::fromLatin1(name));
            // A NULL column leaves its amount empty, which keeps it apart from a stored 0.
            // MonthTotalEraColumns preserves the same distinction when it writes the amounts back.
            if (!f.isNull())
                *out = f.asInteger();
        }
    }
    q.close();
    return a;
}

TSaveMonthResult SaveMonthTotalEra(nb::db::Connection& db, nb::db::Transaction& tr,
                                   const TMonthTotalEraProfile& era, const TMonthTotalEraRecord& rec)
{
    return SaveMonthTotalColumns(db, tr, rec.Key, rec.PlanDays, rec.RecordDays,
                                 MonthTotalEraColumns(era, rec));
}

} // namespace nb::records
