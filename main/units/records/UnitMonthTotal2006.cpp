/*
 * Computes the month totals for home care and mobility under two rule sets whose only difference
 * is the social-welfare reduction. Both public functions run the same Calc, and a flag decides
 * whether its last step calls SyafukuGenH1810 and takes the result off the claim. Mobility returns
 * before that step, so both rule sets give it the same totals.
 */
#include "UnitMonthTotal2006.h"

#include "UniKokuhoCode_H1810.h"

#include <algorithm>
#include <cstdint>

namespace nb::records {

int SyafukuGenH1810(int syafukuKeigen, int riyosyaKaisouId, int hutanDefault, int honninGendoYen)
{
    if (syafukuKeigen <= 0)
        return 0;
    const int c = UniKokuhoCode_H1810::GetFutanJougenYen(riyosyaKaisouId);
    const int h = c / 2;
    const int m = std::min(hutanDefault, honninGendoYen);
    // With a cap of 15000, h is 7500. A share of 10000 under a 15000 ceiling gives 2500; a share
    // of 20000 under a 5000 ceiling skips this branch and gives 7500; a share of 6000 gives 0.
    if (h < m)
        return hutanDefault - h;
    if (hutanDefault >= c)
        return h;
    return std::max(0, hutanDefault - h);
}

namespace {

TMonthTotals Calc(const TMonthTotalInput& in, bool syafuku)
{
    if (in.Kind != KindKyotaku && in.Kind != KindIdou)
        throw RecordsError(QStringLiteral("サービス種類（%1）の月次集計はできません。").arg(in.Kind));
    TMonthTotals t;
    t.ServiceTotal = in.Lines.TotalPoint;
    t.KihonPoint = in.Lines.KihonPoint;
    t.GokeiPoint = t.ServiceTotal;
    t.ServiceGaiTotal = in.Lines.ServiceGaiTotal;
    t.JougenKasanAri = in.Lines.JougenKasanAri;
    const std::int64_t units = in.Lines.TotalPoint;
    const int adjusted = in.JogenKanriGaku.value_or(0);
    if (in.Kind == KindIdou) {
        t.SienhiTotalYen = static_cast<int>(units * 10);
        t.RiyousyaHutanDefault = t.SienhiTotalYen - t.SienhiTotalYen * 9 / 10;
        t.HutanOverCeiling = t.RiyousyaHutanDefault > in.GaisyutuGendoYen;
        const int charge = t.HutanOverCeiling ? in.GaisyutuGendoYen : t.RiyousyaHutanDefault;
        t.HonninRiyousyaHutan = adjusted > 0 ? adjusted : charge;
        t.SienhiSeikyuYen = t.SienhiTotalYen - t.HonninRiyousyaHutan;
        t.IdouHutan = in.Lines.TotalHonninHutan;
        return t;
    }
    // Home care: the region's unit price in hundredths of a yen, the product floored.
    t.SienhiTotalYen = static_cast<int>(units * in.TiikiWariai / 100);
    t.RiyousyaHutanDefault = t.SienhiTotalYen - static_cast<int>(static_cast<std::int64_t>(t.SienhiTotalYen) * 9 / 10);
    t.HutanOverCeiling = t.RiyousyaHutanDefault > in.HonninGendoYen;
    t.HonninRiyousyaHutan = t.HutanOverCeiling ? in.HonninGendoYen : t.RiyousyaHutanDefault;
    // Unlike mobility, a result of 1 or more takes the typed amount even when it is 0 or empty, so
    // the charge can drop to 0 and the whole cost is claimed.
    if (in.JogenKanriKekka >= 1)
        t.HonninRiyousyaHutan = adjusted;
    t.SienhiSeikyuYen = t.SienhiTotalYen - t.HonninRiyousyaHutan;
    if (syafuku) {
        t.SyafukuGen = SyafukuGenH1810(in.SyafukuKeigen, in.RiyosyaKaisouId, t.RiyousyaHutanDefault, in.HonninGendoYen);
        t.SienhiSeikyuYen -= t.SyafukuGen;
    }
    return t;
}

} // namespace

TMonthTotals CalcMonthTotalsH1810(const TMonthTotalInput& in) { return Calc(in, true); }
TMonthTotals CalcMonthTotalsH1904(const TMonthTotalInput& in) { return Calc(in, false); }

} // namespace nb::records
