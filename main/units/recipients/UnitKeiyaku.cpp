/*
 * Supplies the data and rules behind the contract forms: which tabs and pages a form revision has,
 * how amounts and days turn into text, how rows are ordered and which entries are accepted. A
 * profile is built once and then only read; the position of a page in it becomes the stored kind
 * and sub through storedPair and comes back through pageOf. ListsBefore fixes which row counts as
 * newest, and IsRunningRow, PlanBulkEnd and the reason handed to PageButtons rest on that order.
 * Amounts stay in their stored unit until a text or field function splits them.
 */
#include "UnitKeiyaku.h"

#include "main/units/UnitConversion.h"
#include "main/units/UnitShare.h"
#include "main/units/my_year.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace nb::contracts {

namespace {

// Captions hold Japanese text and are read as UTF-8; the column name is plain ASCII, so Latin-1 is
// enough.
TKeiyakuPageDef Pg(const char* caption, const char* panel, AmountUnit unit, const char* column, int no)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(panel), unit, QString::fromLatin1(column), no};
}

// The supply columns and the office class are only carried here; which office query reads
// officeClass and officeService depends on the profile's ownOfficesInUse.
TKeiyakuTabDef Tab(const char* caption, const char* prefix, bool visible, const char* start, const char* end,
                   int officeClass, int officeService, bool dbl, std::vector<TKeiyakuPageDef> pages)
{
    TKeiyakuTabDef t;
    t.caption = QString::fromUtf8(caption);
    t.prefix = QString::fromLatin1(prefix);
    t.visible = visible;
    t.supplyStart = QString::fromLatin1(start);
    t.supplyEnd = QString::fromLatin1(end);
    t.officeClass = officeClass;
    t.officeService = officeService;
    t.gridDoubleClick = dbl;
    t.pages = std::move(pages);
    return t;
}

using U = AmountUnit;

// Day service, short stay and group living of the revisions before 2006-10 (the same pages
// from 2006-10, hidden there).
std::vector<TKeiyakuTabDef> OlderTailTabs(int firstKind, bool visible, bool h1810)
{
    // The office class is a different column in October 2006, so it does not follow the tab number
    // there: the tabs stand at 3, 4 and 5 but use classes 2, 3 and 4. The older forms count up
    // from firstKind, so 2 gives 2, 3 and 4.
    const int dayClass = h1810 ? 2 : firstKind;
    const int tankiClass = h1810 ? 3 : firstKind + 1;
    const int seikatuClass = h1810 ? 4 : firstKind + 2;
    return {
        Tab("デイサービス", "Day", visible, "DAY_SUPPLY_START_DATE", "DAY_SUPPLY_END_DATE", dayClass, 0, false,
            {Pg("サービス日数", "日数", U::Days, "DAY_NISUU", 1), Pg("送迎加算", "送迎", U::Times, "DAY_SOUGEI_KAISUU", 2),
             Pg("食事加算", "食事", U::Times, "DAY_SYOKUJI_KAISUU", 3),
             Pg("入浴加算", "入浴", U::Times, "DAY_NYUYOKU_KAISUU", 4)}),
        Tab("短期入所", "Tanki", visible, "TANKI_SUPPLY_START_DATE", "TANKI_SUPPLY_END_DATE", tankiClass, 0, false,
            {Pg("サービス日数", "日数", U::Days, "TANKI_NISUU", 1), Pg("送迎加算", "送迎", U::Times, "TANKI_SOUGEI_KAISUU", 2)}),
        Tab("知的障害者地域生活援助", "Seikatu", visible, "TITEKI_SUPPLY_START_DATE", "TITEKI_SUPPLY_END_DATE", seikatuClass,
            0, false, {Pg("サービス月数", "月数", U::Months, "TITEKI_SUPPLY_MONTH", 1)}),
    };
}

// Replaces the member defaults of TKeiyakuProfile, which describe the October 2006 form. A new
// default that differs for the older forms has to be overridden here as well. With three
// categories, both law lists need three entries.
void OlderCommon(TKeiyakuProfile& p)
{
    p.clientWidth = 970;
    p.ownOfficesInUse = false;
    p.hideHiddenRecipients = false;
    p.categories = 3;
    p.lawCaption = QStringLiteral("法区分");
    p.lawTexts = {QStringLiteral("身体障害"), QStringLiteral("知的障害"), QStringLiteral("児童")};
    p.lawColumns = {QStringLiteral("身障"), QStringLiteral("知的"), QStringLiteral("児童")};
    p.comboShowsCode = false;
    p.bulkEnd = false;
    p.ownSaveMessage = false;
    p.amountColumnWidth = 55;
    p.boldTitles = true;
}

} // namespace

const TKeiyakuProfile& KeiyakuProfileH1810()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // and pointers into its pages.
    static const TKeiyakuProfile p = [] {
        TKeiyakuProfile p;
        p.revision = KRevision::H1810;
        p.formClass = QStringLiteral("TFormRiyousyaKeiyaku_H1810");
        p.objectName = QStringLiteral("FormRiyousyaKeiyaku_H1810");
        p.lawCaption = QStringLiteral("障害区分");
        p.lawTexts = {QStringLiteral("身体障害者"), QStringLiteral("知的障害者"), QStringLiteral("精神障害者"),
                      QStringLiteral("障害児")};
        p.lawColumns = {QStringLiteral("身障"), QStringLiteral("知的"), QStringLiteral("精神"), QStringLiteral("児童")};
        // The order of tabs and pages is the numbering: the first tab is kind 1 and its first page
        // sub 1. Inserting or moving an entry would make existing rows appear under another page.
        p.tabs = {
            Tab("居宅介護", "Kyotaku", true, "KYOTAKU_SUPPLY_START_DATE", "KYOTAKU_SUPPLY_END_DATE", 1, 1, true,
                {Pg("身体介護", "身体介護", U::HoursMinutes, "KYOTAKU_SINTAI_MINUTE", 1),
                 Pg("家事援助中心", "家事援助中心", U::HoursMinutes, "KYOTAKU_KAJI_MINUTE", 2),
                 Pg("通院介助（身体伴う）", "通院介助（身体伴う）", U::HoursMinutes, "KYOTAKU_IDO_MINUTE", 3),
                 Pg("通院介助", "通院介助", U::HoursMinutes, "KYOTAKU_IDOSINTAI_MINUTE", 4),
                 Pg("通院等乗降介助", "通院等乗降介助", U::TimesX60, "KYOTAKU_NITIJYO_MINUTE", 5)}),
            Tab("移動介護", "Gaisyutu", true, "GAISYUTU_SUPPLY_START_DATE", "GAISYUTU_SUPPLY_END_DATE", 2, 1, true,
                {Pg("移動介護　ⅠＡ", "移動介護　ⅠＡ", U::HoursMinutes, "GAISYUTU_SINTAI_MINUTE", 1),
                 Pg("移動介護　ⅠＣ", "移動介護　ⅠＣ", U::HoursMinutes, "GAISYUTU_MINUTE", 2),
                 Pg("移動介護　１Ｂ", "移動介護　１Ｂ", U::HoursMinutes, "GAISYUTU_1B_MINUTE", 3)}),
        };
        // Appended last so that they become tabs 3 to 5. They are not visible, yet page and pageOf
        // still find them, so rows stored under those kinds keep a page.
        for (auto& t : OlderTailTabs(3, false, true)) p.tabs.push_back(std::move(t));
        return p;
    }();
    return p;
}

const TKeiyakuProfile& KeiyakuProfileH1804()
{
    static const TKeiyakuProfile p = [] {
        TKeiyakuProfile p;
        p.revision = KRevision::H1804;
        p.formClass = QStringLiteral("TFormRiyousyaKeiyaku_H1804");
        p.objectName = QStringLiteral("FormRiyousyaKeiyaku_H1804");
        OlderCommon(p);
        // Home care is split over two tabs here, so the pair on screen differs from the stored one
        // and has to pass through UnitConversion both ways.
        p.convertPairs = true;
        p.tabs = {
            Tab("居宅介護", "Kyotaku", true, "KYOTAKU_SUPPLY_START_DATE", "KYOTAKU_SUPPLY_END_DATE", 1, 0, true,
                {Pg("身体介護", "身体介護中心", U::HoursMinutes, "KYOTAKU_SINTAI_MINUTE", 1),
                 Pg("家事援助中心", "家事援助中心", U::HoursMinutes, "KYOTAKU_KAJI_MINUTE", 2),
                 Pg("日常生活", "日常生活", U::HoursMinutes, "KYOTAKU_NITIJYO_MINUTE", 5)}),
            Tab("外出介護", "Kyotaku", true, "KYOTAKU_SUPPLY_START_DATE", "KYOTAKU_SUPPLY_END_DATE", 1, 0, true,
                {Pg("外出介護", "外出介護", U::HoursMinutes, "KYOTAKU_IDO_MINUTE", 3),
                 Pg("外出介護（身体伴う）", "外出介護（身体伴う）", U::HoursMinutes, "KYOTAKU_IDOSINTAI_MINUTE", 4)}),
        };
        // These follow the two home-care tabs as tabs 3 to 5, while their office classes start at
        // 2 because the split adds a tab but no class.
        for (auto& t : OlderTailTabs(2, true, false)) p.tabs.push_back(std::move(t));
        return p;
    }();
    return p;
}

const TKeiyakuProfile& KeiyakuProfileFirst()
{
    static const TKeiyakuProfile p = [] {
        TKeiyakuProfile p;
        p.revision = KRevision::First;
        p.formClass = QStringLiteral("TFormRiyousyaKeiyaku");
        p.objectName = QStringLiteral("FormRiyousyaKeiyaku");
        OlderCommon(p);
        // One home-care tab holds all five pages, so the tail tabs follow as 2 to 4 and their tab
        // numbers equal their office classes.
        p.tabs = {
            Tab("居宅介護", "Kyotaku", true, "KYOTAKU_SUPPLY_START_DATE", "KYOTAKU_SUPPLY_END_DATE", 1, 0, true,
                {Pg("身体介護", "身体介護中心", U::HoursMinutes, "KYOTAKU_SINTAI_MINUTE", 1),
                 Pg("家事援助中心", "家事援助中心", U::HoursMinutes, "KYOTAKU_KAJI_MINUTE", 2),
                 Pg("移動介護", "移動介護", U::HoursMinutes, "KYOTAKU_IDO_MINUTE", 3),
                 Pg("移動介護（身体伴う）", "移動介護（身体伴う）", U::HoursMinutes, "KYOTAKU_IDOSINTAI_MINUTE", 4),
                 Pg("日常生活", "日常生活", U::HoursMinutes, "KYOTAKU_NITIJYO_MINUTE", 5)}),
        };
        for (auto& t : OlderTailTabs(2, true, false)) p.tabs.push_back(std::move(t));
        return p;
    }();
    return p;
}

// Both numbers count from 1; anything outside the profile gives a null pointer, which pageOf uses
// as its range test. The pointer refers into the profile and must not outlive it.
const TKeiyakuPageDef* TKeiyakuProfile::page(int t, int pg) const
{
    if (t < 1 || t > int(tabs.size())) return nullptr;
    const auto& pages = tabs[std::size_t(t - 1)].pages;
    if (pg < 1 || pg > int(pages.size())) return nullptr;
    return &pages[std::size_t(pg - 1)];
}

std::pair<int, int> TKeiyakuProfile::storedPair(int t, int pg) const
{
    // The conversion changes its arguments in place; t and pg are copies, so the caller's numbers
    // stay as they were.
    if (convertPairs) UnitConversion::ConvertKeiyakuKind(t, pg);
    return {t, pg};
}

std::optional<std::pair<int, int>> TKeiyakuProfile::pageOf(int kind, int sub) const
{
    int t = kind, pg = sub;
    // Goes back to form numbering first, because page only knows tabs and pages of the form. The
    // range test has to come before the round trip below, so that only an existing page is
    // converted again.
    if (convertPairs) UnitConversion::RevertKeiyakuKind(t, pg);
    if (!page(t, pg)) return std::nullopt;
    // A stored pair the form would not write back the same way has no page here.
    if (storedPair(t, pg) != std::make_pair(kind, sub)) return std::nullopt;
    return std::make_pair(t, pg);
}

// ---------------------------------------------------------------------------------------------

bool HasMinutes(AmountUnit unit) { return unit == AmountUnit::HoursMinutes; }

QString AmountListText(AmountUnit unit, int value)
{
    // Zero is caught before the unit is looked at, so an unused amount shows dashes on every kind
    // of page.
    if (value == 0) return QStringLiteral("-----");
    switch (unit) {
    case AmountUnit::HoursMinutes: {
        int h = 0, m = 0;
        SplitMinutes(value, h, m);
        return QString::number(h) + QLatin1Char('.') + ZeroPad(m, 2) + QLatin1Char('H');
    }
    // Whole division: 180 gives 3, and a remainder would be dropped, so 200 also gives 3.
    case AmountUnit::TimesX60: return QString::number(value / 60) + QStringLiteral("回");
    case AmountUnit::Days: return QString::number(value) + QStringLiteral("日");
    case AmountUnit::Times: return QString::number(value) + QStringLiteral("回");
    case AmountUnit::Months: return QString::number(value) + QStringLiteral("ヶ月");
    }
    // Reached only by a value outside the enum; the switch has no default, which lets compilers
    // that check enum switches point out a unit added later.
    return QString();
}

// The two units of the home-care tabs put the label inside the brackets, the plain counts put it
// in front of them. Zero and negative amounts show dashes, unlike AmountListText, which does so
// for zero alone.
QString SupplyText(AmountUnit unit, int value)
{
    switch (unit) {
    case AmountUnit::HoursMinutes: {
        if (value <= 0) return QStringLiteral("（支給量：----------）");
        int h = 0, m = 0;
        SplitMinutes(value, h, m);
        return QStringLiteral("（支給量：%1時間%2分／月）").arg(h).arg(m);
    }
    case AmountUnit::TimesX60:
        if (value <= 0) return QStringLiteral("（支給量：----------）");
        return QStringLiteral("（支給量：%1回／月）").arg(value / 60);
    case AmountUnit::Days:
    case AmountUnit::Times:
    case AmountUnit::Months:
        break;
    }
    // Shared by days, times and months. Months are a total and not a monthly amount, so their unit
    // text has no "／月".
    if (value <= 0) return QStringLiteral("支給量：（----------）");
    const QString unitText = unit == AmountUnit::Days ? QStringLiteral("日／月")
                             : unit == AmountUnit::Times ? QStringLiteral("回／月") : QStringLiteral("ヶ月");
    return QStringLiteral("支給量：（%1%2）").arg(value).arg(unitText);
}

std::optional<QString> EraLongDate(int ymd)
{
    // The lower bound turns away 0, the value of an unset date, and every year before 1900 before
    // a conversion is tried.
    if (ymd <= 18999999 || !TryYmdToDate(ymd)) return std::nullopt;
    TEraDateRec r;
    DateToEraRec(ymd, r);
    // A day that gets no era name would otherwise print as a year without its era.
    if (r.EraName.isEmpty()) return std::nullopt;
    return r.EraName + r.EraYear + QStringLiteral("年") + r.Month + QStringLiteral("月") + r.Day + QStringLiteral("日");
}

QString SupplyPeriodText(int start, int end)
{
    const QString none = QStringLiteral("--年--月--日");
    return QStringLiteral("（支給期間 ： ") + EraLongDate(start).value_or(none) + QStringLiteral("　～　")
           + EraLongDate(end).value_or(none) + QStringLiteral("）");
}

// An end of 0 or less means the contract is open.
QString PeriodCellText(int start, int end)
{
    return FormatEraDate(start) + QStringLiteral("～") + (end > 0 ? FormatEraDate(end) : QString());
}

// The reverse of AmountFromFields: 90 minutes become "1" and "30", a stored 180 of TimesX60
// becomes "3" with an empty minutes field.
TAmountFields AmountToFields(AmountUnit unit, int value)
{
    if (unit == AmountUnit::HoursMinutes) {
        int h = 0, m = 0;
        SplitMinutes(value, h, m);
        return {QString::number(h), QString::number(m)};
    }
    if (unit == AmountUnit::TimesX60) return {QString::number(value / 60), QString()};
    return {QString::number(value), QString()};
}

namespace {
// Digits only; empty counts as 0.
std::optional<int> Digits(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    // Tested by hand because toInt would also take a sign, so "-5" or "+5" must be stopped here.
    // Full-width digits are refused too.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    // The cap keeps the later arithmetic inside an int: 9999999 hours times 60 plus 9999999
    // minutes is 609999939.
    if (!ok || v > 9999999) return std::nullopt;
    return v;
}
} // namespace

// "1" and "30" give 90, and an empty first field with "30" gives 30. Minutes above 59 are
// accepted, so "1" and "75" give 135; CheckKeiyaku sets that limit before it calls this. For the
// other units the minutes text is ignored.
std::optional<int> AmountFromFields(AmountUnit unit, const QString& first, const QString& minutes)
{
    const auto a = Digits(first);
    if (!a) return std::nullopt;
    if (unit == AmountUnit::HoursMinutes) {
        const auto m = Digits(minutes);
        if (!m) return std::nullopt;
        return *a * 60 + *m;
    }
    if (unit == AmountUnit::TimesX60) return *a * 60;
    return *a;
}

// ---------------------------------------------------------------------------------------------

bool ListsBefore(const TKeiyakuRow& a, const TKeiyakuRow& b)
{
    if (a.start != b.start) return a.start > b.start;
    // Ranks 1 ending, 2 running, 3 any other reason. When a contract starts and ends under the
    // same start day, reason 2 therefore lists before reason 1 and the sub-service reads as ended.
    const int ra = IsEndingReason(a.reason) ? 1 : IsRunningReason(a.reason) ? 2 : 3;
    const int rb = IsEndingReason(b.reason) ? 1 : IsRunningReason(b.reason) ? 2 : 3;
    if (ra != rb) return ra < rb;
    return a.historyNo > b.historyNo;
}

void SortKeiyakuRows(std::vector<TKeiyakuRow>& rows)
{
    // Rows of several sub-services may be sorted together and can tie on all three criteria; a
    // stable sort leaves those in the order they came.
    std::stable_sort(rows.begin(), rows.end(), ListsBefore);
}

QStringList KeiyakuCells(const TKeiyakuRow& r, AmountUnit unit)
{
    // The order of the cells is the order of the grid columns. Any output flag other than 0 counts
    // as submitted, whereas only a yobi of exactly 1 gets the star.
    return {QString::number(r.historyNo),
            QString::number(r.kisaiNo),
            r.yobi == 1 ? QStringLiteral("*") : QString(),
            r.outputFlag != 0 ? QStringLiteral("提出済み") : QStringLiteral("未提出"),
            AmountListText(unit, r.amount),
            AmountListText(unit, r.used),
            PeriodCellText(r.start, r.end),
            QString::number(r.reason) + QStringLiteral("：") + r.reasonName,
            r.officeName};
}

// Needs the rows of one sub-service sorted by SortKeiyakuRows, since only entries above the index
// are searched. If the list reads start 5, end 5, start 5, the first row runs and the last does
// not, so a number used again after its end is judged correctly. An index past the end gives
// false.
bool IsRunningRow(const std::vector<TKeiyakuRow>& rows, std::size_t index)
{
    if (index >= rows.size() || !IsRunningReason(rows[index].reason)) return false;
    for (std::size_t i = 0; i < index; ++i)
        if (IsEndingReason(rows[i].reason) && rows[i].kisaiNo == rows[index].kisaiNo) return false;
    return true;
}

// Gaps are not filled: 1, 2 and 5 give 6.
int NextKeiyakuHistoryNo(const std::vector<int>& historyNos)
{
    int top = 0;
    for (int n : historyNos) top = std::max(top, n);
    return top + 1;
}

TPageButtons PageButtons(PageState state, std::optional<int> newestReason)
{
    TPageButtons b;
    switch (state) {
    case PageState::NoSupply:
        b.panelGreyed = true;
        break;
    case PageState::Browse:
        b.edit = b.add = true;
        b.gridEnabled = true;
        break;
    case PageState::New:
        b.save = b.cancel = true;
        b.gridEnabled = b.panelEnabled = true;
        break;
    case PageState::Edit:
        b.save = b.cancel = b.del = true;
        b.gridEnabled = b.panelEnabled = true;
        break;
    case PageState::End:
        b.save = b.cancel = true;
        b.gridEnabled = b.panelEnabled = true;
        break;
    }
    // While an entry is open the buttons of the state stand alone. Otherwise add and end exclude
    // each other: an ended contract allows a new one, a running one must be ended first. With no
    // row, or another reason, the values of the state remain, so Browse offers add.
    if (!IsEntering(state) && newestReason) {
        if (IsEndingReason(*newestReason)) {
            b.add = true;
            b.end = false;
        } else if (IsRunningReason(*newestReason)) {
            b.add = false;
            b.end = true;
        }
    }
    return b;
}

// Returns nullopt when the entry passes. The order matters to the user, as only the first failure
// is reported, and later steps use the reason and the number settled by earlier ones.
std::optional<TKeiyakuCheckFailure> CheckKeiyaku(const TKeiyakuEntry& e, const TKeiyakuCheckContext& ctx)
{
    auto fail = [](const char* text, KField f) {
        return std::optional<TKeiyakuCheckFailure>(TKeiyakuCheckFailure{QString::fromUtf8(text), f});
    };
    if (!e.reason || *e.reason < 0) return fail("契約理由が選択されていません", KField::Reason);
    bool ok = false;
    const int number = e.kisaiNo.trimmed().toInt(&ok);
    if (!ok || number <= 0) return fail("不正な事業者記入番号が入力されました", KField::KisaiNo);
    const bool running = IsRunningReason(*e.reason);
    if (running) {
        // Editing a row tests its number only when it was changed: the contract's own
        // ending row carries the same number.
        const bool test = ctx.state != PageState::Edit || number != ctx.loadedKisaiNo;
        if (test) {
            for (const auto& [hno, kisai] : ctx.numbers) {
                // The row being edited is left out of the comparison, so it cannot clash with
                // itself. A loadedRow of 0 or less means that no row is excluded.
                if (ctx.state == PageState::Edit && ctx.loadedRow > 0 && hno == ctx.loadedRow) continue;
                if (kisai == number) return fail("既に使用されている事業者記入番号が入力されました", KField::KisaiNo);
            }
        }
    }
    if (!e.office) return fail("契約する事業者が選択されていません", KField::Office);
    // An amount is demanded for reasons 1 and 3 only; an ending entry passes whatever its amount
    // fields hold.
    if (running) {
        if (HasMinutes(ctx.unit)) {
            // Empty minutes count as 0. The range is tested before the amount is built, because
            // AmountFromFields would turn 75 minutes into an hour and a quarter without complaint.
            bool mok = true;
            int minutes = 0;
            if (!e.amountMinutes.trimmed().isEmpty()) minutes = e.amountMinutes.trimmed().toInt(&mok);
            if (!mok || minutes < 0 || minutes > 59)
                return fail("不正な契約支給量が入力されました　例：0～59", KField::AmountMinutes);
        }
        const auto amount = AmountFromFields(ctx.unit, e.amount, e.amountMinutes);
        // Zero and unreadable text share one message. Hours may stay empty when the minutes give
        // an amount above 0.
        if (!amount || *amount == 0) return fail("契約支給量が入力されていません", KField::Amount);
    }
    const auto parse = [&](const QString& t) -> std::optional<int> {
        // The context may bring its own date reader; without one ParseDateText is used. Either way
        // the text arrives trimmed.
        return ctx.parseDate ? ctx.parseDate(t.trimmed()) : ParseDateText(t.trimmed());
    };
    if (e.start.trimmed().isEmpty()) return fail("契約開始日が入力されていません", KField::Start);
    const auto start = parse(e.start);
    if (!start) return fail("不正な契約開始日が入力されました", KField::Start);
    if (!e.end.trimmed().isEmpty()) {
        const auto end = parse(e.end);
        if (!end) return fail("不正な契約終了日が入力されました", KField::End);
        // Both days are plain year-month-day numbers, so they compare as integers. Ending on the
        // start day is allowed.
        if (*end < *start) return fail("不正な契約開始日と終了日が入力されました", KField::Start);
    } else if (IsEndingReason(*e.reason)) {
        // Only an ending entry must carry an end day; a running contract may stay open.
        return fail("契約終了日が入力されていません", KField::End);
    }
    if (!e.output) return fail("契約書提出の状態が選択されていません", KField::Output);
    return std::nullopt;
}

TBulkEndPlan PlanBulkEnd(std::vector<TKeiyakuRow> rows, int startDay, int endDay)
{
    using Key = std::tuple<int, int, int, int>;
    // Points into rows, which is this function's own copy and must not change while the map is in
    // use. The plan receives copies, so nothing refers to it after the return.
    std::map<Key, const TKeiyakuRow*> newest;
    for (const auto& r : rows) {
        const Key k{r.riyousyaId, r.riyousyaHistoryNo, r.kind, r.sub};
        auto it = newest.find(k);
        // ListsBefore finds the newest row of each key directly, so the input needs no sorting.
        if (it == newest.end() || ListsBefore(r, *it->second)) newest[k] = &r;
    }
    TBulkEndPlan plan;
    for (const auto& [k, r] : newest) {
        // Only the newest row is judged: if it is an ending row the whole sub-service is skipped,
        // even when older rows have a running reason.
        if (!IsRunningReason(r->reason) || r->start > startDay) continue;
        if (r->end > 0 && r->end <= endDay) continue;  // already ended by that day
        plan.rows.push_back(*r);
        // Such a row stays in the plan and is merely counted. With a start limit of 20070331 and
        // an end day of 20070228, a contract from 20070315 is included and adds one.
        if (r->start > endDay) ++plan.startsAfterEnd;
    }
    return plan;
}

} // namespace nb::contracts
