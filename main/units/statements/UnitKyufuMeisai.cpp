/*
 * Turns one recipient's month into the texts of the benefit statement, for five form revisions
 * that share this code and differ by a profile. BuildMeisai comes first: it turns details and
 * additions into printed lines, fills the columns of the totals block and counts the sheets.
 * MeisaiSheet then renders one sheet of that statement into named cells and total rows and lists
 * the texts that are too long for their boxes. MeisaiInputError and MeisaiKindError are separate
 * checks that return a message for the user; building does not call them. Amounts stay integers
 * until the sheet step, where the choice of padding function decides whether a zero is printed or
 * left blank.
 */
#include "UnitKyufuMeisai.h"

#include "UniKokuhoCode_H1810.h"
#include "UniKokuhoCode_H2404.h"
#include "UnitCorona.h"
#include "UnitGaisyutuServiceCode_H1810.h"
#include "UnitJigyo.h"
#include "UnitSyoguKaizen.h"
#include "UnitTatemono.h"
#include "my_year.h"

#include <algorithm>

namespace UnitKyufuMeisai {

namespace {

const QString kTitle = QStringLiteral("介護給付費・訓練等給付費等明細書");

// One row per form revision. The values are positional, so a field inserted into TMeisaiProfile
// must be inserted at the same place in all five rows. The first row is also the fallback of
// GetMeisaiProfile, so the order matters.
std::vector<TMeisaiProfile> makeProfiles()
{
    // TaniParts is a bit set of the additions counted into the units of a column. The second row
    // takes this full set and clears the base-up bit; the older rows name just the
    // specified-office bit or nothing.
    const unsigned all = TaniSyoguPoints | TaniTokutei | TaniSyoguSeikyu | TaniBaseUp;
    return {
        {TMeisaiRevision::R0304, QStringLiteral("TRepKyotakuKyufuMeisai_R0304"), kTitle,
         TKasanList::Six, true, true, false, TTankaRule::ByPeriod, TTotalsLayout::OneTenth,
         TRegionRule::ByMonthNoMobility, all, 2, false, false, false, 24, 65, 48, 24, 8,
         QStringLiteral("給付費請求額")},
        {TMeisaiRevision::H2404, QStringLiteral("TRepKyotakuKyufuMeisai_H2404"), kTitle,
         TKasanList::Three, false, true, false, TTankaRule::ByPeriod, TTotalsLayout::OneTenth,
         TRegionRule::ByMonthNoMobility, all & ~unsigned(TaniBaseUp), 2, false, false, false,
         24, 65, 48, 24, 8, QStringLiteral("給付費請求額")},
        {TMeisaiRevision::H2110, QStringLiteral("TRepKyotakuKyufuMeisai_H2110"), kTitle,
         TKasanList::TokuteiOnly, false, false, true, TTankaRule::TiikiTanka,
         TTotalsLayout::BenefitRate, TRegionRule::H1810NoMobility, TaniTokutei, 2, true, false,
         true, 24, 65, 48, 24, 4, QStringLiteral("市町村請求額")},
        {TMeisaiRevision::H1904, QStringLiteral("TRepKyotakuKyufuMeisai_H1904"), kTitle,
         TKasanList::TokuteiOnly, false, false, true, TTankaRule::TiikiTanka,
         TTotalsLayout::BenefitRate, TRegionRule::H1810All, TaniTokutei, 3, true, false, false,
         29, 65, 48, 26, 8, QStringLiteral("市町村請求額")},
        {TMeisaiRevision::H1810, QStringLiteral("TRepKyotakuKyufuMeisai_H1810"),
         QStringLiteral("介護給付費・訓練等給付費明細書"), TKasanList::None, false, false, true,
         TTankaRule::TiikiTanka, TTotalsLayout::H1810, TRegionRule::H1810All, 0, 2, true, true,
         false, 24, 65, 48, 24, 8, QStringLiteral("市町村請求額")},
    };
}

// Built on the first call and never changed afterwards, so pointers to its rows stay valid.
// TMeisaiStatement depends on this, as it keeps a pointer to its profile.
const std::vector<TMeisaiProfile>& profiles()
{
    static const std::vector<TMeisaiProfile> table = makeProfiles();
    return table;
}

// Rounded down to whole yen (toward minus infinity), exact.
int FloorDiv(long long numerator, long long denominator)
{
    // Integer division cuts toward zero, so a negative inexact quotient is one too high: -15 / 10
    // gives -1 with a remainder, and the correction makes it -2.
    long long q = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --q;
    return int(q);
}

QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

// A date that falls in no usable era gives an empty text. The row is checked before EraTable is
// indexed with it.
QString EraNameOf(int ymd)
{
    const TEraDate e = DateToEra(ymd);
    if (e.Row < 0 || e.Row > 4 || e.EraDate == 0)
        return QString();
    return EraTable[e.Row].EraNameText();
}

// BuildColumns, through UnitPrice, and MeisaiInputError share this test, so the error message
// appears for exactly those months in which the price is taken from WariaiOfMonth.
bool UnitPriceByRatio(const TMeisaiProfile& p, int ym)
{
    return p.Tanka == TTankaRule::ByPeriod && ym >= UniKokuhoCode_H2404::TiikiKubunWariaiFirstYMonth;
}

// A missing office prices at 0. Otherwise StatedUnitPrice receives the mobility flag and a
// function that finds the regional price, either the month's registered value or the older table
// lookup. An unregistered value counts as 0 here; MeisaiInputError is what reports it.
int UnitPrice(const TMeisaiProfile& p, const TMeisaiInput& in)
{
    if (!in.Office.Found)
        return 0;
    return UniKokuhoCode_H1810::StatedUnitPrice(in.Office.SienKubunId == 2, [&] {
        if (UnitPriceByRatio(p, in.ServiceYM))
            return in.Office.WariaiOfMonth.value_or(0);
        return UniKokuhoCode_H1810::GetTiikiTanka(in.Office.TiikiKubunId, in.Office.TiikiKubunWariai);
    });
}

bool UsesCharCodes(const TMeisaiProfile& p, int ym) { return p.CharServiceCodes && ym >= 201804; }

// An addition is one line with count 1, so its total equals its points. The Kasan flag tells it
// apart from a detail line.
void AppendKasan(std::vector<TMeisaiLine>& lines, const QString& code, const QString& name, int tani)
{
    TMeisaiLine l;
    l.ServiceName = name;
    l.CodeText = code;
    l.ServiceTani = tani;
    l.ServiceCount = 1;
    l.ServiceGokei = tani * l.ServiceCount;
    l.Kasan = true;
    lines.push_back(l);
}

// Detail lines come first, in input order, then the additions of each total. This is the order of
// the printed rows and of the split into sheets.
void BuildLines(const TMeisaiProfile& p, TMeisaiStatement& st)
{
    const TMeisaiInput& in = st.Input;
    const int ym = in.ServiceYM;
    const bool charCodes = UsesCharCodes(p, ym);
    const auto& d = in.Details;
    // The loop header has no increment because a merged run consumes several rows; both branches
    // below must advance `i`.
    for (std::size_t i = 0; i < d.size();) {
        const TMeisaiDetail& r = d[i];
        const int code = r.ServiceCode.value_or(0);
        TMeisaiLine l;
        l.ServiceName = r.ServiceName;
        // When character codes are in use, a numeric code of 1 or more still wins; CharServiceCode
        // is taken only if the number is missing or 0. In other months and forms the number is
        // printed even when it is 0.
        l.CodeText = (!charCodes || code >= 1) ? FormatWidth(6, code) : r.CharServiceCode;
        l.Tekiyou = r.Tekiyou;
        int units = 0;
        // The test for units above 0 also protects the division below.
        if (UnitGaisyutuServiceCode_H1810::FindGaisyutuServiceUnit(ym, code, units) && units > 0) {
            // Outing-support rows of one code and remark are one line of the fixed units.
            int sum = r.ServiceSum;
            // Only neighbouring rows are merged, so equal codes must already stand together in the
            // input. With fixed units of 100, two rows with sums 200 and 300 become one line of
            // 100 units, count 5, total 500.
            std::size_t j = i + 1;
            while (j < d.size() && d[j].ServiceCode == r.ServiceCode && d[j].Tekiyou == r.Tekiyou)
                sum += d[j++].ServiceSum;
            l.ServiceTani = units;
            l.ServiceCount = sum / units;
            l.ServiceGokei = sum;
            i = j;
        } else {
            l.ServiceTani = r.ServicePoint;
            l.ServiceCount = r.ServiceCount;
            l.ServiceGokei = r.ServiceSum;
            ++i;
        }
        st.Lines.push_back(l);
    }

    // The profile chooses between the bare digits and the number right-aligned in six places.
    const auto codeText = [&](int code) {
        return p.KasanCodeAsText ? QString::number(code) : FormatWidth(6, code);
    };
    for (const TMeisaiTotal& t : in.Totals) {
        // Six is Three with more around it: its first two additions are written here, then control
        // falls through to the shared ones, and the base-up addition at the end of that case is
        // guarded by its own test. Moving the cases apart would break the sharing.
        switch (p.Kasan) {
        case TKasanList::Six:
            // These two are recognised by their points, and a negative value counts as present.
            // The additions below are recognised by their code, so one with a code and 0 points
            // still gets a line.
            if (t.TatemonoGensanPoint != 0)
                AppendKasan(st.Lines, t.TatemonoGensanCode,
                            UnitTatemono::GetKyotakuTatemonoName(t.TatemonoGensanNo), t.TatemonoGensanPoint);
            if (t.CoronaPoint != 0)
                AppendKasan(st.Lines, t.CoronaCode, UnitCorona::GetKyotakuCoronaName(), t.CoronaPoint);
            [[fallthrough]];
        case TKasanList::Three:
            if (t.KyotakuTokuteiCode != 0)
                AppendKasan(st.Lines, codeText(t.KyotakuTokuteiCode),
                            UniKokuhoCode_H1810::GetKyotakuTokuteiName(t.KyotakuTokuteiCode), t.KyotakuTokuteiPoint);
            if (t.SyoguKaizenCode != 0)
                AppendKasan(st.Lines, codeText(t.SyoguKaizenCode),
                            UnitSyoguKaizen::GetSyoguKaizenName(ym, t.SyoguKaizenCode), t.SyoguKaizenPoint);
            if (t.TokuteiSyoguKaizenCode != 0)
                AppendKasan(st.Lines, codeText(t.TokuteiSyoguKaizenCode),
                            UnitSyoguKaizen::GetTokuteiSyoguKaizenName(ym, t.TokuteiSyoguKaizenCode),
                            t.TokuteiSyoguKaizenPoint);
            if (p.Kasan == TKasanList::Six && t.BaseupKasanCode != 0)
                AppendKasan(st.Lines, codeText(t.BaseupKasanCode),
                            UnitJigyo::GetBaseUpName(QString::number(t.BaseupKasanCode)), t.BaseupKasanPoint);
            break;
        case TKasanList::TokuteiOnly:
            if (t.KyotakuTokuteiCode != 0)
                AppendKasan(st.Lines, codeText(t.KyotakuTokuteiCode),
                            UniKokuhoCode_H1810::GetKyotakuTokuteiName(t.KyotakuTokuteiCode), t.KyotakuTokuteiPoint);
            break;
        case TKasanList::None:
            break;
        }
    }
}

// Works in two steps: the kinds claim columns from left to right, then each total is written into
// the column with its service id. Office-wide values such as the unit price are worked out once
// before the totals.
void BuildColumns(const TMeisaiProfile& p, TMeisaiStatement& st)
{
    const TMeisaiInput& in = st.Input;
    int filled = 0;
    for (const TMeisaiKind& k : in.Kinds) {
        // Stops at the size of the column array; further kinds are dropped.
        if (filled >= SyukeiColumnCount)
            break;
        // Forms with character codes skip a kind whose service or class is unknown, so it takes up
        // no column. The other forms keep it, with 0 for the missing part.
        if (p.CharServiceCodes && (!k.JigyoServiceId || !k.ServiceClass))
            continue;
        st.Columns[filled].JigyoServiceId = k.JigyoServiceId.value_or(0);
        st.Columns[filled].ServiceClass = k.ServiceClass.value_or(0);
        ++filled;
    }
    // Amounts go to the first four columns at most, matching the four that the sheet rows and
    // their sums read.
    const int printed = std::min(filled, 4);
    const bool mobility = in.Office.SienKubunId == 2;
    const int tanka = UnitPrice(p, in);
    const bool rate = p.Totals != TTotalsLayout::OneTenth;
    for (const TMeisaiTotal& t : in.Totals) {
        int idx = -1;
        for (int c = 0; c < printed; ++c)
            if (st.Columns[c].JigyoServiceId == t.JigyoServiceId) {
                idx = c;
                break;
            }
        if (idx < 0)
            continue;  // a total without lines of its kind has no column
        TSyukeiColumn& col = st.Columns[idx];
        col.StartDate = mobility ? t.GaisyutuSupplyStartDate : t.KyotakuSupplyStartDate;
        col.EndDate = 0;
        col.Nissuu = t.JissekiUsedSu;
        // The units start from ServiceTotalYen, which is used as a unit count here in spite of its
        // name. The profile's bits then add the parts that the form counts in, so the printed
        // units differ between revisions for the same input.
        col.Tani = t.ServiceTotalYen;
        if (p.TaniParts & TaniSyoguPoints)
            col.Tani += t.SyoguKaizenPoint + t.TokuteiSyoguKaizenPoint;
        if ((p.TaniParts & TaniTokutei) && t.KyotakuTokuteiCode != 0)
            col.Tani += t.KyotakuTokuteiPoint;
        // States 1 and 2 both add the claimed amount to the units, whereas the grant area at the
        // foot of the sheet shows state 1 only.
        if ((p.TaniParts & TaniSyoguSeikyu) && (t.SyoguKaizen == 1 || t.SyoguKaizen == 2))
            col.Tani += t.SyoguKaizenSeikyuGaku;
        if (p.TaniParts & TaniBaseUp)
            col.Tani += t.BaseupKasanPoint;
        col.Tanka = tanka;
        col.Kyufuritsu = rate ? 90 : 0;
        // A cost of 12345 gives 12345 * 90 / 100 = 11110 under the rate rule and 12345 / 10 = 1234
        // under the one-tenth rule. The product is formed in long long, because an int would
        // overflow from about 23.8 million yen.
        col.Hiyou = t.SienhiTotalYen;
        // One tenth exactly (cost div 10), or the claim by the benefit rate of 90 percent.
        col.Seikyu = rate ? FloorDiv(static_cast<long long>(col.Hiyou) * 90, 100) : FloorDiv(col.Hiyou, 10);
        col.Riyousya = t.RiyousyaHutanDefault;
        // The smaller of the recipient's share and the monthly ceiling, so the share can never
        // exceed the ceiling in this row.
        col.JogenGetugaku = std::min(t.RiyousyaHutanDefault, t.RiyousyaJougenGaku);
        col.ChouseiRiyousya = 0;
        col.JogenKanriKekka = t.JogenKanriKekka;
        // Stays 0 unless cap management took place. Mobility offices show that by a managed amount
        // above 0, the others by a result of 1 to 3; in both cases the value entered is the
        // recipient's final share.
        col.JogenKanriGo = 0;
        if ((mobility && t.JogenKanriGaku > 0) || (!mobility && t.JogenKanriKekka >= 1 && t.JogenKanriKekka <= 3))
            col.JogenKanriGo = t.HonninRiyousyaHutan;
        col.KetteiRiyousyaFutan = t.HonninRiyousyaHutan;
        col.SichousonSeikyu = t.SienhiSeikyuYen;
        col.Josei = p.Totals == TTotalsLayout::H1810 ? 0 : t.JoseiSeikyu;
        // For forms without a grant area these fields keep their defaults, which also leaves
        // GrantShown untouched below.
        if (p.GrantArea) {
            col.SyoguKaizen = t.SyoguKaizen;
            col.SyoguKaizenSeikyu = t.SyoguKaizenSeikyuGaku;
        }
        if (p.Totals == TTotalsLayout::H1810 && in.Recipient.FutanSyafukuKeigen > 0) {
            // The social-welfare-corporation reduction: half the burden class's ceiling.
            const int ceiling = UniKokuhoCode_H1810::GetFutanJougenYen(in.Recipient.RiyosyaKaisouId);
            // Example with a ceiling of 3000, so half is 1500. A share of 5000 reaches the ceiling
            // and is reduced by 1500; a share of 2000 is reduced by 500, leaving 1500.
            const int half = ceiling / 2;
            col.KeigenGoRiyousya = half < col.JogenGetugaku ? half : col.JogenGetugaku;
            if (col.Riyousya >= ceiling) {
                col.Keigen = half;
            } else {
                col.Keigen = col.Riyousya - half;
                // A share at or below half gets no reduction: with half at 1500, a share of 1200
                // would give -300. Both fields are set back to 0, because KeigenGoRiyousya was
                // already filled above.
                if (col.Keigen <= 0) {
                    col.Keigen = 0;
                    col.KeigenGoRiyousya = 0;
                }
            }
        }
    }
    // One column in state 1 is enough for the prefecture number to be printed in the grant area.
    for (int c = 0; c < 4; ++c)
        if (st.Columns[c].SyoguKaizen == 1)
            st.GrantShown = true;
}

} // namespace

// Blanks stand for zero and for negative values. FormatWidth below prints both, so for width 6 and
// value 0 one gives six blanks and the other a right-aligned 0. Neither cuts a longer number;
// MeisaiSheet reports such texts as overflows.
QString PadNumber(int width, int value)
{
    if (value <= 0)
        return Blanks(width);
    return QString::number(value).rightJustified(width, QLatin1Char(' '));
}

QString FormatWidth(int width, int value)
{
    return QString::number(value).rightJustified(width, QLatin1Char(' '));
}

const TMeisaiProfile& GetMeisaiProfile(TMeisaiRevision revision)
{
    for (const TMeisaiProfile& p : profiles())
        if (p.Revision == revision)
            return p;
    // A revision without a row in the table falls back to the first profile rather than failing.
    return profiles().front();
}

const TMeisaiProfile* FindMeisaiProfile(const QString& className)
{
    for (const TMeisaiProfile& p : profiles())
        if (p.ClassName == className)
            return &p;
    // Unlike the lookup by revision, an unknown class name gives null, and the caller has to test
    // for it.
    return nullptr;
}

std::optional<QString> MeisaiInputError(const TMeisaiProfile& profile, const TMeisaiInput& input)
{
    // There is nothing to report when the office is missing or when the month's price does not
    // come from the registered value. Otherwise a value that is absent, 0 or negative leads to the
    // message.
    if (!input.Office.Found || !UnitPriceByRatio(profile, input.ServiceYM))
        return std::nullopt;
    if (input.Office.WariaiOfMonth.value_or(0) > 0)
        return std::nullopt;
    return QStringLiteral("事業所「%1」の%2年%3月の地域区分単価が登録されていません。\n"
                          "事業所マスタで単価を登録してから印刷してください。")
        .arg(input.Office.JigyosyaName)
        .arg(input.ServiceYM / 100)
        .arg(input.ServiceYM % 100);
}

// Gathers the problem over all inputs, so one message lists every recipient concerned with name,
// number and unknown codes. Inputs without unknown codes add no row, and no rows at all means no
// error.
std::optional<QString> MeisaiKindError(const std::vector<TMeisaiInput>& inputs)
{
    QStringList rows;
    for (const TMeisaiInput& in : inputs) {
        if (in.UnknownServiceCodes.empty())
            continue;
        QStringList codes;
        for (int c : in.UnknownServiceCodes)
            codes << QString::number(c);
        // The three texts are passed in one arg call, which replaces the places in a single pass;
        // a percent sign inside a name is therefore not mistaken for another place.
        rows << QStringLiteral("%1（%2）：%3")
                    .arg(in.Recipient.RiyousyaName, in.Recipient.JyukyusyaNo, codes.join(QStringLiteral("、")));
    }
    if (rows.isEmpty())
        return std::nullopt;
    return QStringLiteral("次のサービスコードがサービスコード表にないため、サービス種類が分かりません。\n"
                          "サービスコードを取り込んでから印刷してください。\n\n")
        + rows.join(QLatin1Char('\n'));
}

TMeisaiStatement BuildMeisai(const TMeisaiProfile& profile, TMeisaiInput input)
{
    TMeisaiStatement st;
    // The statement keeps a pointer, not a copy, so the profile must outlive it. The rows of the
    // static table do.
    st.Profile = &profile;
    // The input has to be moved in before the two build steps, as both read it from the statement
    // and not from the parameter.
    st.Input = std::move(input);
    BuildLines(profile, st);
    BuildColumns(profile, st);
    const int n = int(st.Lines.size());
    // Rounds up to full sheets. No lines still give one sheet, exactly MeisaiLinesPerSheet lines
    // give one, and one line more gives two.
    st.SheetCount = std::max(1, (n + MeisaiLinesPerSheet - 1) / MeisaiLinesPerSheet);
    return st;
}

// ---------------------------------------------------------------------------------------------
// Sheet texts

const TSheetCell* TMeisaiSheet::cell(const QString& group) const
{
    // The first cell with the name is returned. The pointer leads into Cells and is valid only as
    // long as that vector is not changed.
    for (const TSheetCell& c : Cells)
        if (c.Group == group)
            return &c;
    return nullptr;
}

QString TMeisaiSheet::text(const QString& group) const
{
    // A missing cell and an empty one both read as an empty text; use cell() where the difference
    // matters.
    const TSheetCell* c = cell(group);
    return c ? c->Text : QString();
}

namespace {

// Gathers the cells of one sheet. It holds references to the statement and profile, so it must not
// outlive them. The methods append in call order and do not look at each other's output.
struct SheetBuilder {
    const TMeisaiStatement& st;
    const TMeisaiProfile& p;
    TMeisaiSheet sheet;

    void add(const QString& group, const QString& text, int cells = 0)
    {
        sheet.Cells.push_back({group, text, cells});
    }

    // The cap and cap-management values in the sheet head come from the first total. It is null
    // when the month has no totals, so every use needs a test.
    const TMeisaiTotal* first() const { return st.Input.Totals.empty() ? nullptr : &st.Input.Totals.front(); }

    void header()
    {
        const TMeisaiInput& in = st.Input;
        const TMeisaiOffice& o = in.Office;
        const TMeisaiRecipient& r = in.Recipient;
        const bool mobility = o.SienKubunId == 2;
        const int ym = in.ServiceYM;
        add(QStringLiteral("itmSeikyuWareki"), EraNameOf(ym * 100 + 1));
        // The month is turned into its first day for the era conversion, then the day is cut off:
        // an era date of 60401 becomes 604 and is right-aligned in four boxes.
        add(QStringLiteral("itmSeikyu_ym"), FormatWidth(4, DateToEra(ym * 100 + 1).EraDate / 100), 4);
        add(QStringLiteral("itmSichoson"), QString::number(r.SikyuSichosonId), 6);
        add(QStringLiteral("itmJoseiNo_1"), r.FutanJosei != 0 ? QString::number(r.SikyuSichosonId) : Blanks(6), 6);
        if (p.SubsidyNo2)
            add(QStringLiteral("itmJoseiNo_2"), QString(), 6);
        add(QStringLiteral("itmJigyosyo"), o.Found ? o.JigyosyoNo1Padded() : QString(), 10);
        add(QStringLiteral("itmJigyosyoName"), o.JigyosyaName);
        // The recipient has a separate number for outing support. It is printed only when the
        // office's support kind is 2 and its service id is 1.
        const bool outing = mobility && o.JigyoServiceId == 1;
        add(QStringLiteral("itmJukyusya"), outing ? r.GaisyutuJyukyusyaNo : r.JyukyusyaNo, 10);
        QString region;
        UniKokuhoCode_H1810::TKokuhoCode code;
        // The region stays blank for a missing office, and for a mobility office unless the
        // profile's rule is H1810All.
        const bool noMobility = p.Region != TRegionRule::H1810All;
        if (o.Found && !(noMobility && mobility)) {
            // The newer region table needs both the ByMonthNoMobility rule and a month from
            // 2012-04 on. Other profiles stay with the older table even for later months.
            if (p.Region == TRegionRule::ByMonthNoMobility && ym >= 201204)
                UniKokuhoCode_H2404::GetTiikiKubun(o.TiikiKubunId, code);
            else
                UniKokuhoCode_H1810::GetTiikiKubun_H1810(o.TiikiKubunId, code);
            region = code.Name;
        }
        add(QStringLiteral("itmTiikiKubun"), region);
        add(QStringLiteral("itmSyogaiName"), r.RiyousyaName);
        add(QStringLiteral("itmJidouName"), r.JidouName);
        if (p.SyafukuBoxes) {
            UniKokuhoCode_H1810::TKokuhoCode umu;
            UniKokuhoCode_H1810::GetUmuCode(o.SyafukuKeigen, umu);
            add(QStringLiteral("itmSyafukuKeigen"), o.Found ? umu.Name : QString());
        } else {
            add(QStringLiteral("itmAkataJigyousyaGenmen"), QStringLiteral("1"));
        }
        // S2: the cap.
        const TMeisaiTotal* t = first();
        add(QStringLiteral("itmJogen"), QString::number(t ? t->RiyousyaJougenGaku : 0).rightJustified(5, QLatin1Char(' ')), 5);
        if (p.SyafukuBoxes)
            add(QStringLiteral("ItemSyafukuKeigen"),
                mobility ? QStringLiteral("1") : (r.FutanSyafukuKeigen != 0 ? QStringLiteral("2") : QStringLiteral("1")));
        else
            add(QStringLiteral("ItemAkataGenmen"), QStringLiteral("1"));
        // S3: the cap-management office.
        const TMeisaiKanriOffice& k = in.KanriOffice;
        // The cells are added in every branch, blank where nothing applies, so the set of cell
        // names does not depend on the data.
        if (mobility || !k.Found) {
            add(QStringLiteral("itmJogenJigyosyo"), Blanks(10), 10);
            add(QStringLiteral("itmJogenJigyosyoName"), QString());
            add(QStringLiteral("ItemJogenKekka"), QString());
            add(QStringLiteral("itemKanriKekka"), Blanks(5), 5);
        } else {
            add(QStringLiteral("itmJogenJigyosyo"), k.JigyosyaNo1, 10);
            add(QStringLiteral("itmJogenJigyosyoName"), k.JigyosyaName);
            const int kekka = t ? t->JogenKanriKekka : 0;
            // A result in this range implies that `t` is set, because `kekka` is 0 without a
            // total; this is what allows the dereference below.
            if (kekka >= 1 && kekka <= 3) {
                add(QStringLiteral("ItemJogenKekka"), QString::number(kekka));
                add(QStringLiteral("itemKanriKekka"), QString::number(t->JogenKanriGaku).rightJustified(5, QLatin1Char(' ')), 5);
            } else {
                add(QStringLiteral("ItemJogenKekka"), QString());
                add(QStringLiteral("itemKanriKekka"), Blanks(5), 5);
            }
        }
    }

    // Without a date, some forms still show the fixed era name beside the empty boxes, while the
    // others leave it blank.
    QString dateEra(int ymd) const
    {
        if (ymd > 0)
            return EraNameOf(ymd);
        return p.FixedEraHeisei ? QStringLiteral("平成") : QString();
    }

    // This block has three rows although the totals block has four columns, so a fourth kind
    // appears only in the totals.
    void kinds()
    {
        for (int row = 0; row < 3; ++row) {
            const TSyukeiColumn& c = st.Columns[row];
            const QString n = QString::number(row);
            add(QStringLiteral("itmServiceItemCode.") + n, PadNumber(2, c.ServiceClass), 2);
            add(QStringLiteral("itmServiceStart_T2.") + n, dateEra(c.StartDate));
            add(QStringLiteral("itmServiceStart.") + n,
                PadNumber(6, c.StartDate > 0 ? DateToEra(c.StartDate).EraDate : 0), 6);
            add(QStringLiteral("itmServiceEnd_T2.") + n, dateEra(c.EndDate));
            add(QStringLiteral("itmServiceEnd.") + n, PadNumber(6, c.EndDate > 0 ? DateToEra(c.EndDate).EraDate : 0), 6);
            add(QStringLiteral("itmRiyouNisuu.") + n, PadNumber(2, c.Nissuu), 2);
            add(QStringLiteral("itmNyuinNisuu.") + n, Blanks(2), 2);
        }
    }

    void lines(int sheetIndex)
    {
        const int from = sheetIndex * MeisaiLinesPerSheet;
        for (int i = 0; i < MeisaiLinesPerSheet; ++i) {
            const QString n = QString::number(i);
            const int idx = from + i;
            if (idx < int(st.Lines.size())) {
                const TMeisaiLine& l = st.Lines[idx];
                add(QStringLiteral("itmServiceName.") + n, l.ServiceName);
                add(QStringLiteral("itmServiceCode.") + n, l.CodeText, 6);
                add(QStringLiteral("itmServiceTani.") + n, FormatWidth(4, l.ServiceTani), 4);
                add(QStringLiteral("itmServiceCount.") + n, FormatWidth(p.CountCells, l.ServiceCount), p.CountCells);
                add(QStringLiteral("itmServiceGokei.") + n, FormatWidth(5, l.ServiceGokei), 5);
                add(QStringLiteral("itmSerciceBikou.") + n, l.Tekiyou);
            } else {
                add(QStringLiteral("itmServiceName.") + n, QString());
                add(QStringLiteral("itmServiceCode.") + n, Blanks(6), 6);
                add(QStringLiteral("itmServiceTani.") + n, Blanks(4), 4);
                add(QStringLiteral("itmServiceCount.") + n, Blanks(p.CountCells), p.CountCells);
                add(QStringLiteral("itmServiceGokei.") + n, Blanks(5), 5);
                add(QStringLiteral("itmSerciceBikou.") + n, QString());
            }
        }
    }

    // One totals row: `cls` gives the text of class column c, `total` that of the total column.
    template <class ClassFn, class TotalFn>
    void row(const QString& key, const QString& heading, int cells, ClassFn cls, TotalFn total,
             bool strike = false, bool totalEmpty = false)
    {
        // The class columns are always worked out. The total function is not called for a struck
        // or empty total, so callers pass `none` there.
        TSyukeiRow r;
        r.Key = key;
        r.Heading = heading;
        r.Cells = cells;
        for (int c = 0; c < 4; ++c)
            r.Texts[c] = cls(st.Columns[c]);
        r.StrikeTotal = strike;
        r.TotalEmpty = totalEmpty;
        if (!strike && !totalEmpty)
            r.Texts[4] = total();
        sheet.Syukei.push_back(r);
    }

    // The member pointer lets one loop add up any integer field over the four printed columns. The
    // result covers the whole month, so it is the same on every sheet.
    int sum(int TSyukeiColumn::*field) const
    {
        int s = 0;
        for (int c = 0; c < 4; ++c)
            s += st.Columns[c].*field;
        return s;
    }

    // The rows are appended in printing order. Those down to the monthly ceiling are shared by the
    // forms; after that the H1810 layout continues in its own method.
    void totals()
    {
        using C = TSyukeiColumn;
        const bool mobility = st.Input.Office.SienKubunId == 2;
        const auto none = [] { return QString(); };
        // These small factories bind a field to a formatting rule. The pad versions leave zero
        // blank, the fmt versions print it.
        const auto pad6 = [this](int C::*f) { return [this, f] { return PadNumber(6, sum(f)); }; };
        const auto fmt6 = [this](int C::*f) { return [this, f] { return FormatWidth(6, sum(f)); }; };
        // A zero share is a real result, so it is printed in a column that has a service class;
        // unused columns stay blank.
        const auto classFmt = [](int C::*f) {
            return [f](const C& c) { return c.ServiceClass >= 1 ? FormatWidth(6, c.*f) : Blanks(6); };
        };
        const auto classPad = [](int C::*f, int w) { return [f, w](const C& c) { return PadNumber(w, c.*f); }; };

        row(QStringLiteral("ServiceClass"), QStringLiteral("サービス種類コード"), 2, classPad(&C::ServiceClass, 2), none, false, true);
        row(QStringLiteral("Nissuu"), QStringLiteral("サービス実日数"), 2, classPad(&C::Nissuu, 2), none, false, true);
        row(QStringLiteral("Tani"), p.Totals == TTotalsLayout::H1810 ? QStringLiteral("給付単価数") : QStringLiteral("給付単位数"),
            6, classPad(&C::Tani, 6), pad6(&C::Tani));
        row(QStringLiteral("Tanka"), QStringLiteral("単位数単価"), 4, classPad(&C::Tanka, 4), none, true);
        if (p.Totals != TTotalsLayout::OneTenth)
            row(QStringLiteral("Kyufu"), QStringLiteral("給付率"), 3, classPad(&C::Kyufuritsu, 3), none, true);
        row(QStringLiteral("Hiyou"), QStringLiteral("総費用額"), 6, classPad(&C::Hiyou, 6), pad6(&C::Hiyou));
        if (p.Totals == TTotalsLayout::OneTenth) {
            row(QStringLiteral("Seikyu"), QStringLiteral("１割相当額"), 6, classPad(&C::Seikyu, 6), none, true);
            row(QStringLiteral("Riyousya"), QStringLiteral("利用者負担額②"), 6, classFmt(&C::Riyousya), none, true);
        } else {
            row(QStringLiteral("Seikyu"), QStringLiteral("給付率に基づく|請求額"), 6, classPad(&C::Seikyu, 6), none, true);
            row(QStringLiteral("Riyousya"), QStringLiteral("給付率に基づく|利用者負担額②"), 6, classFmt(&C::Riyousya), none, true);
        }
        row(QStringLiteral("JogenGetugaku"), QStringLiteral("上限月額調整（①②の少ない数）"), 6, classFmt(&C::JogenGetugaku),
            fmt6(&C::JogenGetugaku));
        // The return is needed, as the rows below belong to the other layouts and would otherwise
        // be appended as well.
        if (p.Totals == TTotalsLayout::H1810) {
            totalsH1810(mobility);
            return;
        }
        const auto empty = [](const C&) { return QString(); };
        row(QStringLiteral("Keigen"), QStringLiteral("Ａ型減免|事業者減免額"), 6, empty, none);
        row(QStringLiteral("KeigenGoRiyousya"), QStringLiteral("Ａ型減免|減免後利用者負担額"), 6, empty, none);
        row(QStringLiteral("ChouseiRiyousya"), QStringLiteral("調整後利用者負担額"), 6, classPad(&C::ChouseiRiyousya, 6),
            pad6(&C::ChouseiRiyousya));
        // For a mobility office a zero is printed in the columns, for the others it is left blank.
        // The total is blank at zero in both cases.
        row(QStringLiteral("JogenKanriGo"), QStringLiteral("上限額管理後利用者負担額"), 6,
            [mobility](const C& c) { return mobility ? FormatWidth(6, c.JogenKanriGo) : PadNumber(6, c.JogenKanriGo); },
            pad6(&C::JogenKanriGo));
        row(QStringLiteral("KetteiRiyousyaFutan"), QStringLiteral("決定利用者負担額"), 6,
            [](const C& c) { return c.ServiceClass != 0 ? FormatWidth(6, c.KetteiRiyousyaFutan) : Blanks(6); },
            fmt6(&C::KetteiRiyousyaFutan));
        row(QStringLiteral("SichousonSeikyu"), QStringLiteral("請求額|給付費"), 6, classPad(&C::SichousonSeikyu, 6),
            pad6(&C::SichousonSeikyu));
        row(QStringLiteral("TokubetuTaisaku"), QStringLiteral("請求額|特別対策費"), 6, empty, [] { return Blanks(6); });
        row(QStringLiteral("Josei"), QStringLiteral("自治体助成分請求額"), 6, classPad(&C::Josei, 6), pad6(&C::Josei));
    }

    // Continues the block begun by totals(), so it must run after the shared rows are in place.
    void totalsH1810(bool mobility)
    {
        using C = TSyukeiColumn;
        const bool keigen = st.Input.Recipient.FutanSyafukuKeigen >= 1;
        // When the recipient has the reduction, a result of 0 is printed in used columns to show
        // that it was worked out; without it, zeros are blank.
        const auto reduction = [keigen](int C::*f) {
            return [keigen, f](const C& c) {
                return keigen && c.ServiceClass >= 1 ? FormatWidth(6, c.*f) : PadNumber(6, c.*f);
            };
        };
        const auto reductionTotal = [this, keigen](int C::*f) {
            return [this, keigen, f] { return keigen ? FormatWidth(6, sum(f)) : PadNumber(6, sum(f)); };
        };
        const auto blank6 = [] { return Blanks(6); };
        const auto pad = [](int C::*f) { return [f](const C& c) { return PadNumber(6, c.*f); }; };
        const auto padTotal = [this](int C::*f) { return [this, f] { return PadNumber(6, sum(f)); }; };
        // The total column is judged by the first total's result, while each class column below is
        // judged by its own.
        const TMeisaiTotal* t = first();
        const int kekka = t ? t->JogenKanriKekka : 0;
        const bool managed = kekka >= 1 && kekka <= 3;
        row(QStringLiteral("KeigenGoRiyousya"), QStringLiteral("社福軽減後利用者負担額"), 6, reduction(&C::KeigenGoRiyousya),
            reductionTotal(&C::KeigenGoRiyousya));
        row(QStringLiteral("Keigen"), QStringLiteral("社福軽減額"), 6, reduction(&C::Keigen), reductionTotal(&C::Keigen));
        row(QStringLiteral("ChouseiRiyousya"), QStringLiteral("調整後利用者負担額"), 6, pad(&C::ChouseiRiyousya), blank6);
        row(QStringLiteral("ChouseiSyafuku"), QStringLiteral("調整後社福軽減額"), 6, pad(&C::ChouseiSyafuku), blank6);
        row(QStringLiteral("JogenKanriGo"), QStringLiteral("上限額管理後利用者負担額"), 6,
            [mobility](const C& c) {
                const bool m = c.JogenKanriKekka >= 1 && c.JogenKanriKekka <= 3;
                return !mobility && m && c.ServiceClass >= 1 ? FormatWidth(6, c.JogenKanriGo) : PadNumber(6, c.JogenKanriGo);
            },
            [this, mobility, managed] {
                if (mobility)
                    return PadNumber(6, sum(&C::JogenKanriGo));
                return managed ? FormatWidth(6, sum(&C::JogenKanriGo)) : Blanks(6);
            });
        row(QStringLiteral("SichousonSeikyu"), QStringLiteral("市町村請求額"), 6, pad(&C::SichousonSeikyu), padTotal(&C::SichousonSeikyu));
        row(QStringLiteral("Josei"), QStringLiteral("助成①請求額"), 6, pad(&C::Josei), padTotal(&C::Josei));
        row(QStringLiteral("Josei2"), QStringLiteral("助成②請求額"), 6, pad(&C::Josei2), padTotal(&C::Josei2));
    }

    void classNames()
    {
        for (int c = 0; c < 4; ++c)
            add(QStringLiteral("itmClassCodeName.") + QString::number(c),
                UniKokuhoCode_H1810::GetServiceClassName(st.Columns[c].ServiceClass));
    }

    void grants()
    {
        if (!p.GrantArea)
            return;
        // Keeps the first two digits of a six-digit municipality number: 131016 becomes 130000.
        const int pref = (st.Input.Recipient.SikyuSichosonId / 10000) * 10000;
        add(QStringLiteral("itemSeikyusakiNo"), st.GrantShown ? FormatWidth(6, pref) : Blanks(6), 6);
        for (int c = 0; c < 4; ++c) {
            const TSyukeiColumn& col = st.Columns[c];
            // Grant cells are numbered from 1, unlike the line, kind and class name cells, which
            // start at 0.
            const QString n = QString::number(c + 1);
            const bool shown = col.SyoguKaizen == 1;
            add(QStringLiteral("itemServiceSyurui.") + n, shown ? PadNumber(2, col.ServiceClass) : Blanks(2), 2);
            add(QStringLiteral("itemSeikyugaku.") + n, shown ? FormatWidth(6, col.SyoguKaizenSeikyu) : Blanks(6), 6);
        }
    }
};

} // namespace

QString TMeisaiOffice::JigyosyoNo1Padded() const
{
    // Longer numbers are cut to the first ten characters, shorter ones filled with zeros on the
    // left: 12345 becomes 0000012345.
    return JigyosyaNo1.left(10).rightJustified(10, QLatin1Char('0'));
}

// Renders one sheet; `sheetIndex` counts from 0 while the printed number counts from 1. Only the
// detail lines and the sheet number depend on it, so head, kinds, totals and grants are repeated
// on each sheet.
TMeisaiSheet MeisaiSheet(const TMeisaiStatement& statement, int sheetIndex)
{
    SheetBuilder b{statement, *statement.Profile, {}};
    b.sheet.SheetNo = sheetIndex + 1;
    b.header();
    b.kinds();
    b.lines(sheetIndex);
    b.totals();
    b.classNames();
    b.grants();
    b.add(QStringLiteral("itmPageMaxNo"), FormatWidth(2, statement.SheetCount), 2);
    b.add(QStringLiteral("itmPageNo"), FormatWidth(2, sheetIndex + 1), 2);
    // Runs after all cells are added, so that none escapes the check. Texts that are too long are
    // kept whole and only listed by name.
    for (const TSheetCell& c : b.sheet.Cells)
        if (c.overflows())
            b.sheet.Overflows << c.Group;
    // Total rows are checked apart from the cells, over four class columns and the total. A units
    // total that is too long is listed as Tani.4.
    for (const TSyukeiRow& r : b.sheet.Syukei)
        for (int c = 0; c < 5; ++c)
            if (r.Texts[c].size() > r.Cells)
                b.sheet.Overflows << QStringLiteral("%1.%2").arg(r.Key).arg(c);
    // The explicit move is needed because a member of a local object is not moved automatically on
    // return; without it all cells would be copied.
    return std::move(b.sheet);
}

} // namespace UnitKyufuMeisai
