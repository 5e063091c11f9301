/*
 * Turns the stored visit lines of one recipient and month into a printable record sheet report. A
 * table of profiles holds each form's months, content names and column widths, and lookups by
 * month, revision or class name choose one. BuildKiroku fills the common header, then either
 * groups the main lines into visit rows or, for per-line forms, hands over to BuildPerLine, which
 * calls PerLineHeader first. Both paths sort the lines, cut them into sheets, compare each row
 * with the one before to blank repeated cells, and sum units per sheet. FormatUnits renders hours
 * and money.
 */
#include "UnitJissekiKiroku.h"

#include "my_year.h"
#include "UnitGaisyutuServiceCode_H1810.h"
#include "UnitStrConv.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <cstdint>
#include <tuple>

namespace UnitJissekiKiroku {

namespace {

// Indexed by content number minus 1, so the order must not change. Contents 6 to 9 have a name
// here but no totals row; BuildKiroku sums contents 1 to 5 only.
const QStringList kNames9 = {QStringLiteral("身体"),         QStringLiteral("家事"),       QStringLiteral("通院(伴う)"),
                             QStringLiteral("通院"),         QStringLiteral("通院乗降"),   QStringLiteral("身体(基礎等)"),
                             QStringLiteral("身体(重訪)"),   QStringLiteral("家事(基礎等)"), QStringLiteral("家事(重訪)")};
// Contents 1 to 5 only: with these names a content above 5 prints neither a name nor a worker
// number.
const QStringList kNames5 = {QStringLiteral("身体介護"), QStringLiteral("家事援助"), QStringLiteral("通院身体"),
                             QStringLiteral("通院基本"), QStringLiteral("通院乗降")};

// Columns: day, weekday, blank, content, plan start, end, hours, rides, provided start, end,
// hours, rides, workers, [initial, emergency, cooperation], provider's seal, recipient's seal,
// remarks.
const std::vector<double> kWidthsH3004 = {24, 24, 24, 56, 44, 44, 40, 40, 44, 44, 40, 40, 22, 22, 25, 25, 44, 44, 87};
// The same columns without the three marks in brackets, which leaves 16 instead of 19.
const std::vector<double> kWidthsOld = {25, 25, 25, 56, 56, 56, 43, 43, 56, 56, 43, 43, 25, 48, 48, 85};
// Sheets before 2006-10. First revision: day, weekday, content, code (6 cells), plan start,
// end, hours, provided start, end, hours, workers, co-payment, cap mark, guardian's
// co-payment, cap mark, provider's seal, recipient's confirmation. 2006-04: day, weekday,
// content, code, plan start, end, hours, boarding, provided start, end, hours, boarding,
// workers, co-payment, reduction, benefit shift, provider's seal, recipient's confirmation.
const std::vector<double> kWidthsFirst = {25, 25, 90, 72, 36, 36, 36, 36, 36, 36, 36, 43, 25, 43, 25, 47, 47};
const std::vector<double> kWidthsH1804 = {25, 25, 66, 78, 40, 40, 40, 40, 40, 40, 40, 40, 20, 49, 49, 49, 26, 26};
// The care-worker sheet: the first revision's columns with one care-worker column in place of
// the two seal columns. The outing-care sheet: day, weekday, content, code, plan start, end,
// hours, provided start, end, hours, workers, co-payment, reduction, benefit shift, provider's
// seal, recipient's confirmation. The record book: day, weekday, content, code, plan start,
// end, hours, provided start, end, hours, workers, co-payment, provider's seal, recipient's
// confirmation.
const std::vector<double> kWidthsHelper = {25, 25, 90, 72, 36, 36, 36, 36, 36, 36, 36, 43, 25, 43, 25, 94};
const std::vector<double> kWidthsGaisyutu = {26, 25, 80, 78, 44, 44, 44, 44, 44, 44, 24, 52, 52, 52, 40, 40};
const std::vector<double> kWidthsBook = {26, 25, 100, 72, 44, 44, 44, 44, 44, 44, 30, 60, 78, 78};
// By content number minus 1, like the other name lists; contents 3 and 4 change their wording in
// the 2006-04 list below, so the two lists are not interchangeable.
const QStringList kNamesFirst = {QStringLiteral("身体介護"), QStringLiteral("家事援助"), QStringLiteral("移動援助"),
                                 QStringLiteral("移動援助(身体)"), QStringLiteral("日常生活")};
const QStringList kNamesH1804 = {QStringLiteral("身体介護"), QStringLiteral("家事援助"), QStringLiteral("外出基本"),
                                 QStringLiteral("外出身体"), QStringLiteral("日常生活")};

// The table is built on the first call and never changed afterwards, so references and pointers
// into it stay valid for the rest of the run.
const std::vector<TKirokuProfile>& profiles()
{
    // The order of the home-care entries matters: KirokuRevisionForMonth takes the first one whose
    // first month is reached, so a newer form must stand before an older one. The front entry is
    // also the fallback of GetKirokuProfile.
    static const std::vector<TKirokuProfile> p = {
        {TKirokuRevision::H3004, QStringLiteral("TRepKyotakuSienJissekiKiroku2_H3004"),
         QStringLiteral("居宅介護サービス提供実績記録票"), 201804, kNames9, true, 4, true, true, true, true,
         QStringLiteral("内訳（適用単位別）"), kWidthsH3004},
        {TKirokuRevision::H2404, QStringLiteral("TRepKyotakuSienJissekiKiroku2_H2404"),
         QStringLiteral("居宅介護サービス提供実績記録票"), 201204, kNames5, false, 4, true, false, false, true,
         QStringLiteral("内訳（適用単位別）"), kWidthsOld},
        {TKirokuRevision::H1810, QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1810"),
         QStringLiteral("RepKyotakuSienJissekiKiroku2_H1810"), 200610, kNames5, false, 2, false, false, false, false,
         QStringLiteral("内訳（摘要単位別）"), kWidthsOld},
        {TKirokuRevision::H1804, QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1804"),
         QStringLiteral("RepKyotakuSienJissekiKiroku2_H1804"), 200604, kNamesH1804, false, 2, false, false, false, false,
         QString(), kWidthsH1804, true, true, TLineSheet::Home0604},
        {TKirokuRevision::First, QStringLiteral("TRepKyotakuSienJissekiKiroku2"),
         QStringLiteral("RepKyotakuSienJissekiKiroku2"), 0, kNamesFirst, false, 2, false, false, false, false,
         QString(), kWidthsFirst, true, false, TLineSheet::HomeFirst},
        {TKirokuRevision::Helper, QStringLiteral("TRepKyotakuSienJissekiKirokuHelper"), QStringLiteral("提供実績記録票"), 0,
         kNamesFirst, false, 2, false, false, false, false, QString(), kWidthsHelper, true, false, TLineSheet::HomeFirst,
         true, true, 31, 200609},
        {TKirokuRevision::GaisyutuH1804, QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804"),
         QStringLiteral("RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804"), 200604, kNamesH1804, false, 2, false, false, false,
         false, QString(), kWidthsGaisyutu, true, false, TLineSheet::Outing, false, false, 31, 200609},
        {TKirokuRevision::Gaisyutu341008, QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810"),
         QStringLiteral("広島市障害者（児）移動支援事業提供実績記録簿"), 200610, QStringList(), false, 2, false, false, false,
         false, QString(), kWidthsBook, true, false, TLineSheet::Book, false, false, 22, 0},
    };
    return p;
}

// Totals rows: label, content, which rate columns the row has (100%, 90%, 70%, 重訪).
struct TRowDef {
    // UTF-8 bytes, turned into a QString only when the totals are written.
    const char* Label;
    // The content number, used as the index into the plan, provided and rate sums.
    int Naiyo;
    std::array<bool, RateColumns> Has;
};
// Print order, which is not content order: content 3 stands before content 2. Each column that
// RateColumn can return for a content must be true here, or units summed into it would not be
// printed.
const std::array<TRowDef, TotalsRows> kRows = {{
    {"居宅における身体介護", 1, {true, false, true, true}},
    {"通院介護（身体介護を伴う）", 3, {true, false, true, true}},
    {"家事援助", 2, {true, true, false, true}},
    {"通院介護（身体介護を伴わない）", 4, {true, true, false, false}},
    {"通院等乗降介助", 5, {true, true, false, false}},
}};

// The rate column of a content and SERVICE_SIKAKU: 0 100%, 1 90%, 2 70%, 3 重訪.
int RateColumn(int naiyo, const std::optional<int>& sikaku)
{
    // A line without a pay class counts as 0 and so lands in the 100% column.
    const int s = sikaku.value_or(0);
    // The same class means different rates by content: class 2 gives 70% for contents 1 and 3 but
    // 90% for 2, 4 and 5. Class 3 has a column of its own only for contents 1 and 2; elsewhere it
    // falls into 100%.
    switch (naiyo) {
    case 1: return s == 2 ? 2 : s == 3 ? 3 : 0;
    case 2: return s == 2 ? 1 : s == 3 ? 3 : 0;
    case 3: return s == 2 ? 2 : 0;
    case 4:
    case 5: return s == 2 ? 1 : 0;
    default: return 0;
    }
}

bool IsDriving(const TKirokuVisitLine& l) { return l.Unten != 0; }

// One printed row, represented by the first line of its group. The pointer goes into the input's
// Lines, which must stay unchanged while the report is built.
struct Group {
    const TKirokuVisitLine* First;
};

// Formats a row's time by the profile. Five units at four per hour give "1.25" with
// ShortestLineHours and "1.3" without; four units give "1" and "1.0". No units give a blank cell.
QString Hours(const TKirokuProfile& p, int units)
{
    if (units < 1)
        return QString();
    return p.ShortestLineHours ? FormatUnits(units, p.UnitsPerHour, 0, 2) : FormatUnits(units, p.UnitsPerHour, 1, 1);
}

// Rides: half the units, the remainder dropped, as the service provision file counts them.
QString Rides(int units)
{
    // A single unit is less than one ride, so the cell stays blank instead of showing 0; three
    // units give "1".
    if (units < 2)
        return QString();
    return QString::number(units / 2);
}

} // namespace

// An unlisted revision gives the front entry of the table, so the reference is always to a real
// profile.
const TKirokuProfile& GetKirokuProfile(TKirokuRevision revision)
{
    for (const TKirokuProfile& p : profiles())
        if (p.Revision == revision)
            return p;
    return profiles().front();
}

// Exact, case-sensitive match on the stored class name. An unknown name gives a null pointer,
// which the caller has to check.
const TKirokuProfile* FindKirokuProfile(const QString& className)
{
    for (const TKirokuProfile& p : profiles())
        if (p.ClassName == className)
            return &p;
    return nullptr;
}

// Walks the table from the newest home-care form down: 201803 misses the form from 201804 and gets
// the one from 201204, and 200603 falls through to the first revision, whose first month is 0.
std::optional<TKirokuRevision> KirokuRevisionForMonth(int month)
{
    for (const TKirokuProfile& p : profiles()) {
        // Leaves out the outing-care sheet, the record book and the care-worker sheet. The last
        // shares its line sheet kind with the first revision, so only HelperNames tells them
        // apart.
        const bool home = p.LineSheet == TLineSheet::None || p.LineSheet == TLineSheet::Home0604 ||
                          (p.LineSheet == TLineSheet::HomeFirst && !p.HelperNames);
        if (home && month >= p.FirstMonth)
            return p.Revision;
    }
    return std::nullopt;
}

// The mobility counterpart of KirokuRevisionForMonth; months before 2006-04 have no such form and
// give no value.
std::optional<TKirokuRevision> IdouRevisionForMonth(int month)
{
    if (month >= 200610)
        return TKirokuRevision::Gaisyutu341008;
    if (month >= 200604)
        return TKirokuRevision::GaisyutuH1804;
    return std::nullopt;
}

// Decides whether the record book shows the ⅠＢ box, contract cell and totals row.
bool IsIdou1BSichoson(int sichosonId)
{
    static const int ids[] = {343020};
    return std::find(std::begin(ids), std::end(ids), sichosonId) != std::end(ids);
}

// An empty result means the month may be printed on the care-worker sheet; otherwise the text is
// the message to show. 200609 passes, 200610 is refused.
QString HelperSheetRefusal(int month)
{
    if (month < 200610)
        return QString();
    return QStringLiteral("%1年%2月分は、ヘルパー名入りの提供実績記録票では印刷できません（平成18年9月分までの様式です）。")
        .arg(month / 100)
        .arg(month % 100);
}

// The second code counts as an emergency addition only from 2021-04; in earlier months it sets no
// mark.
bool IsKinkyuCode(int code, int month)
{
    return code == 116025 || (month >= 202104 && code == 116026);
}

// Writes units / divisor with between minDecimals and maxDecimals decimals and commas in the whole
// part. It works in integers, so halves round exactly: 5 units by 4 with one decimal become (5 x
// 10 x 2 + 4) / 8 = 13, printed "1.3".
QString FormatUnits(int units, int divisor, int minDecimals, int maxDecimals)
{
    // Zero and negative amounts give an empty text, so a caller that wants a printed 0 has to
    // supply it, as Yen and the money lambda do.
    if (units < 1 || divisor <= 0)
        return QString();
    // 64 bits keep the scaled product from overflowing with large yen amounts.
    std::int64_t scale = 1;
    for (int i = 0; i < maxDecimals; ++i)
        scale *= 10;
    // units / divisor in steps of 1/scale, half away from zero (units are positive here).
    const std::int64_t scaled = (std::int64_t(units) * scale * 2 + divisor) / (std::int64_t(divisor) * 2);
    const std::int64_t whole = scaled / scale;
    // The padding keeps leading zeros of the fraction: a remainder of 5 with two decimals has to
    // read "05", not "5".
    QString frac = QString::number(scaled % scale).rightJustified(maxDecimals, QLatin1Char('0'));
    // Drops trailing zeros down to minDecimals: with 0 to 2 decimals "50" becomes "5" and "00"
    // disappears. With no decimals at all the remainder text is "0", and this loop is what removes
    // it.
    while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString w = QString::number(whole);
    // Runs from the right so that an inserted comma does not shift the places still to come:
    // 1234567 becomes 1234,567 and then 1,234,567.
    for (int i = int(w.size()) - 3; i > 0; i -= 3)
        w.insert(i, QLatin1Char(','));
    return frac.isEmpty() ? w : w + QLatin1Char('.') + frac;
}

// Joins the contracted monthly amounts above zero into one text of up to two lines, two amounts on
// a line.
QString KeiyakuText(const std::array<int, 4>& minutes)
{
    static const char* labels[] = {"居宅介護（身体介護中心）：", "居宅介護（家事援助中心）：", "通院介護（身体伴う）：",
                                   "通院介護　　　　　　："};
    QString text;
    // Counts the amounts printed, not the index, so a missing amount leaves no gap: if only the
    // second and fourth are set, they share the first line.
    int placed = 0;
    for (int i = 0; i < 4; ++i) {
        if (minutes[i] <= 0)
            continue;
        if (placed == 1 || placed == 3)
            text += QStringLiteral("　　　");
        else if (placed == 2)
            text += QStringLiteral("\n\r");
        // Tenths of an hour, halves up (15 minutes -> 0.3).
        const int tenths = (minutes[i] * 10 + 30) / 60;
        const QString hours = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
        text += QString::fromUtf8(labels[i]) + hours.rightJustified(4, QLatin1Char(' ')) + QStringLiteral("時間/月");
        ++placed;
    }
    return text.trimmed();
}

// The month's first day decides the era, so a month in which the era changes carries the one in
// force on day 1.
QString KirokuTitle(int month)
{
    TEraDateRec rec;
    DateToEraRec(month * 100 + 1, rec);
    const TEraDate era = DateToEra(month * 100 + 1);
    return QStringLiteral("%1 %2 年 %3 月分")
        .arg(rec.EraName)
        .arg(era.EraDate / 10000, 2)
        .arg(month % 100, 2);
}

// Contract minutes as hours with "H", or blank unless the rounded value exceeds `above`, which is
// in tenths of an hour. With 10, 60 minutes give 10 tenths and stay blank, while 63 give 11 and
// print " 1.1H".
QString KeiyakuCell(int minutes, int above)
{
    // Tenths of an hour, halves up (15 minutes -> 0.3).
    const int tenths = minutes > 0 ? (minutes * 10 + 30) / 60 : 0;
    if (tenths <= above)
        return QString();
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10).rightJustified(4, QLatin1Char(' ')) + QStringLiteral("H");
}

// Fourteen digits padded with zeros plus a two-digit suffix: "1234567890" and "1" give
// "0000123456789001". A suffix that is no number or is below 1 becomes two blanks, which keeps the
// width at 16.
QString JigyosyaNo16(const QString& no1, const QString& no2)
{
    if (no1.isEmpty())
        return QString();
    bool ok = false;
    const int suffix = no2.trimmed().toInt(&ok);
    return no1.left(14).rightJustified(14, QLatin1Char('0')) +
           (ok && suffix >= 1 ? QString::number(suffix).rightJustified(2, QLatin1Char('0')) : QStringLiteral("  "));
}

namespace {

// The month of the sheets before 2006-10: era name, a blank, the era year and the month in
// full-width digits ("平成 １７ 年 　４ 月分"); the record book's in half-width digits with
// no blank after the era name ("平成18 年 10 月分").
QString PerLineMonthText(int month, bool wide)
{
    TEraDateRec rec;
    DateToEraRec(month * 100 + 1, rec);
    const TEraDate era = DateToEra(month * 100 + 1);
    // Padded with a blank to two places before any widening, so a one-digit month keeps its width
    // in both variants.
    const QString y = QStringLiteral("%1").arg(era.EraDate / 10000, 2);
    const QString m = QStringLiteral("%1").arg(month % 100, 2);
    if (!wide)
        return rec.EraName + y + QStringLiteral(" 年 ") + m + QStringLiteral(" 月分");
    return rec.EraName + QLatin1Char(' ') + StrConv(y, SC_WIDE) + QStringLiteral(" 年 ") + StrConv(m, SC_WIDE) +
           QStringLiteral(" 月分");
}

// FormatUnits leaves amounts below 1 empty, hence the separate "0 円"; 12345 gives "12,345 円".
QString Yen(int v) { return v >= 1 ? FormatUnits(v, 1, 0, 0) + QStringLiteral(" 円") : QStringLiteral("0 円"); }

// The header of the one-row-per-line sheets.
void PerLineHeader(const TKirokuProfile& p, const TKirokuInput& in, TKirokuReport& r)
{
    // BuildKiroku has already filled these two for the later forms. They are cleared here, and
    // only the record book sets JigyosyaNo again.
    r.JigyosyaNo = QString();
    r.KeiyakuText = QString();
    r.JigyosyaNo16 = JigyosyaNo16(in.JigyosyaNo1, in.JigyosyaNo2);
    r.MonthText = PerLineMonthText(in.ServiceYM, p.LineSheet != TLineSheet::Book);
    switch (p.LineSheet) {
    case TLineSheet::Outing:
        // With physical care (amount 4), without (amount 3).
        r.KeiyakuCells[0] = KeiyakuCell(in.KeiyakuSikyuRyo[3], 0);
        // The cells run opposite to the stored amounts: cell 0 takes amount 4 and cell 1 amount 3.
        r.KeiyakuCells[1] = KeiyakuCell(in.KeiyakuSikyuRyo[2], 0);
        r.CapText = Yen(in.HonninGendoYen);
        break;
    // The record book replaces several common header fields: its own recipient number, the paying
    // municipality's id, and a child's name on a second line under the recipient's.
    case TLineSheet::Book: {
        r.JukyuNo = in.GaisyutuJyukyusyaNo.left(10);
        r.SichosonNo = in.SikyuSichosonId > 0 ? QString::number(in.SikyuSichosonId).left(6) : QString();
        r.Name = in.JidouName.isEmpty() ? in.RiyousyaName
                                        : in.RiyousyaName + QStringLiteral("\n\r（") + in.JidouName + QStringLiteral("）");
        r.JigyosyaNo = in.JigyosyaNo1.isEmpty() ? QString() : in.JigyosyaNo1.left(10).rightJustified(10, QLatin1Char('0'));
        // This form carries the ten-digit office number, so the sixteen-place one set above is
        // emptied.
        r.JigyosyaNo16.clear();
        r.CapText = Yen(in.GaisyutuGendoYen);
        r.BookTitle = in.SichosonName + QStringLiteral("障害者（児）移動支援事業提供実績記録簿");
        // BuildPerLine reads this flag again for the totals rows, so the header has to be filled
        // before the sheets are built.
        r.Show1B = IsIdou1BSichoson(in.SikyuSichosonId);
        // ⅠＡ (amount 1), ⅠＢ (amount 3), ⅠＣ (amount 2), school commute (amount 4).
        const int amounts[] = {in.KeiyakuSikyuRyo[0], in.KeiyakuSikyuRyo[2], in.KeiyakuSikyuRyo[1], in.KeiyakuSikyuRyo[3]};
        for (int i = 0; i < 4; ++i) {
            QString cell = KeiyakuCell(amounts[i], 0);
            if (i == 1 && !r.Show1B)
                cell.clear();
            // A box is filled exactly when its contract cell has hours, so mark and hours cannot
            // disagree.
            r.BookMarks[i] = cell.isEmpty() ? QStringLiteral("□") : QStringLiteral("■");
            // Removes the "H" that KeiyakuCell appended and sets it again after two blanks.
            r.KeiyakuCells[i] = cell.isEmpty() ? QString() : cell.chopped(1) + QStringLiteral("  H");
        }
        // Done after the loop, which has just given the cleared ⅠＢ cell an empty box; without ⅠＢ
        // not even that box may print.
        if (!r.Show1B)
            r.BookMarks[1].clear();
        break;
    }
    // The home-care sheets: first revision, care-worker sheet and 2006-04. The cap text is filled
    // only for the last of these.
    default: {
        const int amounts[] = {in.HonninTanka, in.HonninGendoYen, in.HuyoTanka, in.GimusyaGendoYen};
        for (int i = 0; i < 4; ++i)
            r.FirstAmounts[i] = amounts[i] >= 1 ? QString::number(amounts[i]) + QStringLiteral("円") : QString();
        r.HouKubun = in.HouKubun;
        r.HukusiCode = in.HukusiCode;
        if (p.LineSheet == TLineSheet::Home0604)
            r.CapText = Yen(in.HonninGendoYen);
        for (int i = 0; i < 4; ++i)
            r.KeiyakuCells[i] = KeiyakuCell(in.KeiyakuSikyuRyo[i], 0);
        // Daily-life support prints only above one hour.
        r.KeiyakuCells[4] = KeiyakuCell(in.KeiyakuSikyuRyo5, 10);
        break;
    }
    }
}

// The one-row-per-line sheets: each stored line a row of its own, in the order of date,
// start, workers and code; a line with the date, times and workers of the line before is a
// continuation row (only its code, and where the sheet has one its benefit shift; the
// care-worker name prints on it too). The memory runs on across the recipient's sheets but
// on the care-worker sheet, which starts it again on every sheet.
void BuildPerLine(const TKirokuProfile& p, const TKirokuInput& in, TKirokuReport& r)
{
    // Hides the totals table of the same name at namespace scope. The paging divides by it, so a
    // per-line profile needs a row count above zero.
    const int kRows = p.Rows;
    const TLineSheet kind = p.LineSheet;
    const bool first = kind == TLineSheet::HomeFirst;
    const bool book = kind == TLineSheet::Book;
    // Must come before the sheets, since the record book's totals depend on Show1B.
    PerLineHeader(p, in, r);

    const int m = in.ServiceYM;
    // Dates are YYYYMMDD numbers, so two comparisons, both ends included, keep the lines of the
    // service month.
    const int firstDay = m * 100 + 1, lastDay = m * 100 + DaysInMonthYm(m);
    std::vector<const TKirokuVisitLine*> lines;
    // Record book: the units of a visit summed over all its lines (content, date, times and
    // workers sent), quarter hours of months from 2012-04 halved.
    QHash<QString, int> visitUnits;
    // The bars keep neighbouring numbers from running together, so two different visits cannot
    // share a key.
    const auto visitKey = [](const TKirokuVisitLine& l) {
        return QStringLiteral("%1|%2|%3|%4|%5").arg(l.ServiceNaiyoId).arg(l.ServiceDate).arg(l.StartJikan, l.EndJikan).arg(l.HelperNumber);
    };
    for (const TKirokuVisitLine& l : in.Lines) {
        if (l.ServiceDate < firstDay || l.ServiceDate > lastDay)
            continue;
        const int n = l.ServiceNaiyoId;
        // Summed before the filters below, so a line that gets no row of its own, for instance one
        // without a service code, still adds its units to its visit.
        if (book)
            visitUnits[visitKey(l)] += l.JikanTani;
        // Contents 3 and 4 belong to the outing-care sheet, which in turn takes nothing else; the
        // two filters split the month's lines between the two forms.
        if (kind == TLineSheet::Home0604 && (n == 3 || n == 4))
            continue;
        if (kind == TLineSheet::Outing && n != 3 && n != 4)
            continue;
        // The content range also keeps the later index into the plan sums valid.
        if (book && (n < 1 || n > 3 || l.ServiceCode <= 0))
            continue;
        lines.push_back(&l);
    }
    // Rows are compared only with the row before, so the lines of one date and start must lie
    // together. Start times compare as text, which works because hours below 10 carry a leading
    // blank: " 9:00" sorts before "10:00". Equal lines keep their stored order.
    std::stable_sort(lines.begin(), lines.end(), [](const TKirokuVisitLine* a, const TKirokuVisitLine* b) {
        return std::tie(a->ServiceDate, a->StartJikan, a->HelperNumber, a->ServiceCode) <
               std::tie(b->ServiceDate, b->StartJikan, b->HelperNumber, b->ServiceCode);
    });
    // Rounded up, with at least one: 32 lines at 31 rows give two sheets, and a month without
    // lines gives one sheet with no rows.
    r.SheetCount = std::max<int>(1, (int(lines.size()) + kRows - 1) / kRows);
    const QStringList week = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                              QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土")};
    // Units are half hours here, so 3 gives "1.5"; 0 gives a blank.
    const auto hours = [](int units) { return FormatUnits(units, 2, 1, 1); };
    const auto money = [](qint64 v) { return FormatUnits(int(v), 1, 0, 0).isEmpty() ? QStringLiteral("0") : FormatUnits(int(v), 1, 0, 0); };

    int prevDate = 0, prevHelper = -1;
    QString prevStart, prevEnd;
    bool hasPrev = false;
    for (int s = 0; s < r.SheetCount; ++s) {
        TKirokuSheet sheet;
        sheet.SheetNo = s + 1;
        // Without the memory, the first row of the next sheet prints its date, content and times
        // in full even when it continues the visit above it.
        if (p.ClearPerSheet)
            hasPrev = false;
        // Sums start at zero on every sheet. The arrays are indexed by content number, so slot 0
        // stays unused.
        std::array<int, 6> plan{}, provided{};
        int reckoned = 0, tugaku = 0;
        qint64 hutan = 0, huyou = 0, ikou = 0;
        const int from = s * kRows, to = std::min<int>(int(lines.size()), from + kRows);
        for (int i = from; i < to; ++i) {
            const TKirokuVisitLine& l = *lines[i];
            TKirokuRow row;
            // The content is not compared: a line of another content with the same date, times and
            // worker number also counts as a continuation, and its units are not added to the sums
            // below.
            row.Continuation = hasPrev && l.ServiceDate == prevDate && l.StartJikan == prevStart &&
                               l.EndJikan == prevEnd && l.HelperNumber == prevHelper;
            // Day and weekday print only on the first row of a date, whatever the times of the
            // rows after it.
            if (!(hasPrev && l.ServiceDate == prevDate)) {
                row.Day = QString::number(l.ServiceDate % 100);
                const QDate d(l.ServiceDate / 10000, l.ServiceDate / 100 % 100, l.ServiceDate % 100);
                // Qt counts Monday as 1 and Sunday as 7; the remainder by 7 moves Sunday to 0,
                // where the list starts.
                if (d.isValid())
                    row.Week = week[d.dayOfWeek() % 7];
            }
            // The last six digits of the code, filled with zeros in the record book and with
            // blanks on the other sheets.
            row.Code = book ? QString::number(l.ServiceCode % 1000000).rightJustified(6, QLatin1Char('0'))
                            : QString::number(l.ServiceCode % 1000000).rightJustified(6, QLatin1Char(' '));
            if (p.HelperNames)
                row.HelperName = l.HelperName;
            // Time and co-payment are taken from the first row of a visit alone, so continuation
            // rows cannot count them twice.
            if (!row.Continuation) {
                const int n = l.ServiceNaiyoId;
                if (book) {
                    UnitGaisyutuServiceCode_H1810::TGaisyutuService g;
                    // A content without a record for the month leaves the name empty; the
                    // school-commute note below is still added.
                    if (UnitGaisyutuServiceCode_H1810::GetGaisyutuServiceRec(n, m, g))
                        row.Naiyo = g.ShortName;
                    if (l.Tugaku != 0)
                        row.Naiyo += QStringLiteral("\n\r（通学）");
                } else if (n >= 1 && n <= int(p.NaiyoNames.size())) {
                    row.Naiyo = p.NaiyoNames[n - 1];
                }
                row.Helper = first ? QString::number(l.HelperNumber) + QStringLiteral(" 名") : QString::number(l.HelperNumber);
                row.PlanStart = row.Start = l.StartJikan;
                row.PlanEnd = row.End = l.EndJikan;
                int units = l.JikanTani;
                if (book) {
                    units = visitUnits.value(visitKey(l));
                    // Brings quarter hours to the half hours that the formatter expects: 6 units
                    // become 3 and print "1.5". An odd unit is dropped, so 5 become 2 and print
                    // "1.0".
                    if (m >= 201204)
                        units /= 2;
                }
                row.PlanHours = row.Hours = hours(units);
                row.Hutan = QString::number(l.HonninHutan);
                hutan += l.HonninHutan;
                if (first) {
                    reckoned += l.JikanTani;
                    row.Huyou = QString::number(l.HuyouHutan);
                    row.HutanOver = l.HonninHutanOver != 0;
                    row.HuyouOver = l.HuyouHutanOver != 0;
                    huyou += l.HuyouHutan;
                } else if (kind == TLineSheet::Home0604) {
                    // Besides choosing the summed contents, this keeps an unexpected content
                    // number from indexing past the six slots.
                    if (n == 1 || n == 2 || n == 5) {
                        plan[n] += l.JikanTani;
                        provided[n] += l.JikanTani;
                    }
                } else if (kind == TLineSheet::Outing) {
                    plan[n] += l.JikanTani;
                } else if (book) {
                    plan[n] += units;
                    if (l.Tugaku != 0)
                        tugaku += units;
                }
            }
            // Outside the continuation test on purpose of the sum: the benefit shift belongs to
            // the single line, so continuation rows print and add theirs too.
            if ((kind == TLineSheet::Home0604 || kind == TLineSheet::Outing) && l.KyufuIkougaku >= 1) {
                row.Ikou = FormatUnits(l.KyufuIkougaku, 1, 0, 0);
                ikou += l.KyufuIkougaku;
            }
            // Updated after continuation rows as well, so a third line of the same visit is still
            // recognised.
            prevDate = l.ServiceDate;
            prevStart = l.StartJikan;
            prevEnd = l.EndJikan;
            prevHelper = l.HelperNumber;
            hasPrev = true;
            sheet.Rows.push_back(row);
        }
        // Plan and provided get the same figure, since both come from the stored lines.
        const auto put = [&](int t, const char* label, int units) {
            sheet.Totals[t].Label = QString::fromUtf8(label);
            sheet.Totals[t].Plan = sheet.Totals[t].Provided = hours(units);
        };
        switch (kind) {
        case TLineSheet::HomeFirst:
            sheet.Totals[0].Label = QStringLiteral("合計");
            // This form totals only the provided hours; the plan cell stays empty.
            sheet.Totals[0].Provided = hours(reckoned);
            sheet.HutanSum = money(hutan);
            sheet.HuyouSum = money(huyou);
            break;
        case TLineSheet::Home0604: {
            // Body care, housework, daily-life support, boarding assistance (never summed),
            // and the whole.
            static const char* labels[] = {"身体介護合計", "家事援助合計", "日常生活支援合計", "通院乗降介助合計", "合　　　　計"};
            // Content number of each totals row; 0 stands for the boarding row, whose cells stay
            // blank because its units are always 0.
            static const int naiyo[] = {1, 2, 5, 0};
            int planAll = 0, providedAll = 0;
            for (int t = 0; t < 4; ++t) {
                sheet.Totals[t].Label = QString::fromUtf8(labels[t]);
                const int pu = naiyo[t] ? plan[naiyo[t]] : 0, ru = naiyo[t] ? provided[naiyo[t]] : 0;
                sheet.Totals[t].Plan = hours(pu);
                sheet.Totals[t].Provided = hours(ru);
                planAll += pu;
                providedAll += ru;
            }
            sheet.Totals[4].Label = QString::fromUtf8(labels[4]);
            sheet.Totals[4].Plan = hours(planAll);
            sheet.Totals[4].Provided = hours(providedAll);
            sheet.HutanSum = money(hutan);
            // Without any benefit shift the cell is blank, whereas the co-payment sum beside it
            // prints "0".
            sheet.IkouSum = ikou > 0 ? FormatUnits(int(ikou), 1, 0, 0) : QString();
            break;
        }
        case TLineSheet::Outing:
            // With physical care (content 4), without (content 3), both.
            put(0, "身体介護を伴う\n\r合　　　　　　　計", plan[4]);
            put(1, "身体介護を伴わない\n\r合　　　　　　　計", plan[3]);
            // The whole is added from the raw units rather than from the two rounded texts above.
            put(2, "合　　　　　　　計", plan[3] + plan[4]);
            sheet.HutanSum = money(hutan);
            sheet.IkouSum = ikou > 0 ? FormatUnits(int(ikou), 1, 0, 0) : QString();
            break;
        case TLineSheet::Book:
            // ⅠＡ (content 1), ⅠＢ (content 3, only where the municipality has it), ⅠＣ
            // (content 2), school commute.
            put(0, "移動個別支援ⅠＡ", plan[1]);
            // Skipping the call leaves the second totals row without label and figures instead of
            // moving ⅠＣ up.
            if (r.Show1B)
                put(1, "移動個別支援ⅠＢ", plan[3]);
            put(2, "移動個別支援ⅠＣ", plan[2]);
            // School-commute units are already contained in the rows above, so this is a share of
            // them and not a further amount.
            put(3, "うち通学・通所利用", tugaku);
            break;
        case TLineSheet::None:
            break;
        }
        r.Sheets.push_back(std::move(sheet));
    }
}

} // namespace

// Builds the whole report for one recipient and month. linesPerSheet applies to the grouped forms
// only; the per-line forms page by their profile's Rows.
TKirokuReport BuildKiroku(const TKirokuProfile& p, const TKirokuInput& in, int linesPerSheet)
{
    TKirokuReport r;
    // The report keeps a pointer, so the profile must outlive it; entries of the static table do.
    r.Profile = &p;
    // Guards the paging division below against zero or a negative count.
    linesPerSheet = std::max(1, linesPerSheet);
    r.Title = KirokuTitle(in.ServiceYM);
    r.Name = in.JidouName.isEmpty() ? in.RiyousyaName : in.RiyousyaName + QStringLiteral("（") + in.JidouName + QStringLiteral("）");
    r.KeiyakuText = KeiyakuText(in.KeiyakuSikyuRyo);
    r.JukyuNo = in.JyukyusyaNo.left(10);
    if (!in.SichosonId.isEmpty())
        r.SichosonNo = in.SichosonId.left(6).rightJustified(6, QLatin1Char('0'));
    if (!in.JigyosyaNo1.isEmpty())
        r.JigyosyaNo = in.JigyosyaNo1.left(10).rightJustified(10, QLatin1Char('0'));
    r.SichosonName = in.SichosonName;
    r.JigyosyaName = in.JigyosyaName;
    // Branches only after the common header is filled, because PerLineHeader overwrites just the
    // fields that differ.
    if (p.PerLine) {
        BuildPerLine(p, in, r);
        return r;
    }

    const int m = in.ServiceYM;
    const int firstDay = m * 100 + 1, lastDay = m * 100 + DaysInMonthYm(m);

    // The time of a row: every line of the visit with the row's content and worker number,
    // addition and driving lines included; and the visits that carry each addition.
    QHash<QString, int> time;
    QHash<QString, int> marks;  // bit 1 initial visit, 2 emergency, 4 cooperation
    // Includes the worker number, so two workers on one visit each have their own time.
    const auto timeKey = [](const TKirokuVisitLine& l) {
        return QStringLiteral("%1|%2|%3|%4|%5").arg(l.ServiceDate).arg(l.ServiceNaiyoId).arg(l.StartJikan, l.EndJikan).arg(l.HelperNumber);
    };
    // Leaves the worker number out: an addition stored on one worker's line marks the rows of all
    // workers of that visit and content.
    const auto visitKey = [](const TKirokuVisitLine& l) {
        return QStringLiteral("%1|%2|%3|%4").arg(l.ServiceDate).arg(l.ServiceNaiyoId).arg(l.StartJikan, l.EndJikan);
    };
    for (const TKirokuVisitLine& l : in.Lines) {
        if (l.ServiceDate < firstDay || l.ServiceDate > lastDay)
            continue;
        time[timeKey(l)] += l.JikanTani;
        if (p.Marks) {
            // One code gives at most one bit; the bits are combined, so a visit can carry several
            // additions at once.
            int bit = l.ServiceCode == 116020 ? 1 : IsKinkyuCode(l.ServiceCode, m) ? 2 : l.ServiceCode == 116105 ? 4 : 0;
            if (bit)
                marks[visitKey(l)] |= bit;
        }
    }

    // Main lines grouped by content, date, start, end, worker number, pay class and (from
    // 2018-04) driving, in the order of date, start and worker number.
    std::vector<Group> groups;
    QHash<QString, int> seen;
    for (const TKirokuVisitLine& l : in.Lines) {
        // Addition lines get no row of their own, but their units are already in the time summed
        // above.
        if (l.ServiceDate < firstDay || l.ServiceDate > lastDay || l.KasanCode != 0)
            continue;
        // With marks, a line needs a service name and driving lines stay in as rows; without them,
        // driving lines and lines without a code are left out.
        if (p.Marks) {
            if (l.ServiceName.trimmed().isEmpty())
                continue;
        } else if (l.Unten == 1 || l.ServiceCode == 0) {
            continue;
        }
        // A missing pay class becomes -1, so it does not merge with a stored class 0. The time key
        // has no pay class: two classes of one visit form two groups that look up the same total
        // time.
        const QString key = timeKey(l) + QStringLiteral("|%1|%2").arg(l.ServiceSikaku ? *l.ServiceSikaku : -1).arg(p.Marks ? (IsDriving(l) ? 1 : 0) : 0);
        if (seen.contains(key))
            continue;
        seen.insert(key, 1);
        groups.push_back({&l});
    }
    // Pay class and driving are not sorted on, so groups of the same date, start and worker number
    // keep the order in which their lines were stored.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        const auto& x = *a.First;
        const auto& y = *b.First;
        return std::tie(x.ServiceDate, x.StartJikan, x.HelperNumber) < std::tie(y.ServiceDate, y.StartJikan, y.HelperNumber);
    });

    const int sheetCount = std::max<int>(1, (int(groups.size()) + linesPerSheet - 1) / linesPerSheet);
    r.SheetCount = sheetCount;
    // The previous-line memory runs on over the recipient's sheets.
    int prevDate = 0, prevHelper = -1;
    QString prevStart, prevEnd;
    bool hasPrev = false;
    // Declared outside the sheet loop, unlike the hour sums: each sheet shows the count so far,
    // and the last one the month's total.
    int syokai = 0, kinkyu = 0, fukusi = 0;
    for (int s = 0; s < sheetCount; ++s) {
        TKirokuSheet sheet;
        sheet.SheetNo = s + 1;
        std::array<int, 6> plan{}, provided{};
        // First index the content, second the rate column from RateColumn.
        std::array<std::array<int, RateColumns>, 6> rate{};
        const int from = s * linesPerSheet;
        const int to = std::min<int>(int(groups.size()), from + linesPerSheet);
        for (int g = from; g < to; ++g) {
            const TKirokuVisitLine& l = *groups[g].First;
            TKirokuRow row;
            const bool continuation = hasPrev && l.ServiceDate == prevDate && l.StartJikan == prevStart &&
                                      l.EndJikan == prevEnd && l.HelperNumber == prevHelper;
            if (!(hasPrev && l.ServiceDate == prevDate)) {
                row.Day = QString::number(l.ServiceDate % 100);
                const QDate d(l.ServiceDate / 10000, l.ServiceDate / 100 % 100, l.ServiceDate % 100);
                if (d.isValid())
                    row.Week = QStringList{QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                           QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土")}[d.dayOfWeek() % 7];
            }
            // A second group of the same visit, such as another pay class, prints no time and adds
            // nothing. The whole time of the visit therefore goes to the rate column of the group
            // that comes first.
            if (!continuation) {
                const int n = l.ServiceNaiyoId;
                if (n >= 1 && n <= int(p.NaiyoNames.size())) {
                    row.Naiyo = p.Marks && IsDriving(l) ? QStringLiteral("運転") : p.NaiyoNames[n - 1];
                    // With HelperCapped the second worker's row prints "1" as well, not the
                    // worker's number.
                    row.Helper = p.HelperCapped && l.HelperNumber >= 2 ? QStringLiteral("1") : QString::number(l.HelperNumber);
                }
                const int u = time.value(timeKey(l));
                row.PlanStart = row.Start = l.StartJikan;
                row.PlanEnd = row.End = l.EndJikan;
                // Content 5 is boarding assistance, counted in rides: 4 units print as "2" in the
                // rides columns and leave the hours columns blank.
                if (n == 5)
                    row.PlanRides = row.Rides = Rides(u);
                else
                    row.PlanHours = row.Hours = Hours(p, u);
                // Keeps the index inside the sums; contents 6 to 9 print their hours in the row
                // but enter no total.
                if (n >= 1 && n <= 5) {
                    plan[n] += u;
                    provided[n] += u;
                    rate[n][RateColumn(n, l.ServiceSikaku)] += u;
                }
            }
            // Outside the continuation test, so each row of a marked visit prints the mark, and
            // the counters count printed marks.
            if (p.Marks) {
                const int bits = marks.value(visitKey(l));
                if (bits & 1) { row.Syokai = QStringLiteral("1"); ++syokai; }
                if (bits & 2) { row.Kinkyu = QStringLiteral("1"); ++kinkyu; }
                if (bits & 4) { row.Fukusi = QStringLiteral("1"); ++fukusi; }
            }
            prevDate = l.ServiceDate;
            prevStart = l.StartJikan;
            prevEnd = l.EndJikan;
            prevHelper = l.HelperNumber;
            hasPrev = true;
            sheet.Rows.push_back(row);
        }
        for (int i = 0; i < TotalsRows; ++i) {
            const TRowDef& def = kRows[i];
            TKirokuTotalsRow& t = sheet.Totals[i];
            t.Label = QString::fromUtf8(def.Label);
            t.Rides = def.Naiyo == 5;
            // Housework may show quarter hours exactly: 5 units at four per hour give "1.25" there
            // and "1.3" in the other rows.
            const int dec = 1, maxDec = (def.Naiyo == 2 && p.KajiTwoDecimals) ? 2 : 1;
            const auto fmt = [&](int units) {
                return t.Rides ? Rides(units) : FormatUnits(units, p.UnitsPerHour, dec, maxDec);
            };
            t.Plan = fmt(plan[def.Naiyo]);
            t.Provided = fmt(provided[def.Naiyo]);
            for (int c = 0; c < RateColumns; ++c) {
                if (def.Has[c])
                    t.Rates[c] = fmt(rate[def.Naiyo][c]);
                // A cell the row has no column for is struck; the 重訪 cell of 家事援助 holds
                // its value and is struck only when it is empty.
                t.StruckRate[c] = !def.Has[c] || (def.Naiyo == 2 && c == 3 && t.Rates[c].isEmpty());
            }
        }
        // A count of zero leaves the cell blank.
        const auto count = [](int n) { return n > 0 ? QString::number(n) : QString(); };
        sheet.SyokaiCount = count(syokai);
        sheet.KinkyuCount = count(kinkyu);
        sheet.FukusiCount = count(fukusi);
        r.Sheets.push_back(std::move(sheet));
    }
    return r;
}

} // namespace UnitJissekiKiroku
