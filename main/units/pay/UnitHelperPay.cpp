/*
 * Computes care-worker pay from plain structs and checks what is typed into the pay settings. For
 * a month, HelperTankaForMonth picks the prices, MakeJissekiRows turns visit lines into activity
 * rows by way of PaidUnits, JissekiSlot, JikantaiRate and JissekiAmount, and SalaryFromSums turns
 * the summed amounts into a pay row whose totals RecalcSalaryTotals fills. The settings half reads
 * the start month with ParseStartMonthText, and CheckHelperSetting builds the price row to save or
 * a message. Apart from constant tables and patterns nothing is shared between calls; results
 * depend on the arguments.
 */
#include "UnitHelperPay.h"

#include "UnitStrConv.h"
#include "my_year.h"
#include "platform/text/Cp932.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <tuple>

namespace UnitHelperPay {

// The values follow the field order of THelperTanka: date range, physical care 700, housework 550,
// mobility 550, mobility care 700, surcharge on. The range 0 to 99999999 takes in any YYYYMMDD
// date, so the lookup by day finds this row for every real month.
const std::array<THelperTanka, 1> DefaultHelperTanka = {{
    {0, 99999999, 700, 550, 550, 700, 1},
}};

namespace {

// ceil(num / den) for den > 0, exact for any sign.
std::int64_t DivCeil(std::int64_t num, std::int64_t den)
{
    // Integer division truncates toward zero, so a positive quotient needs den - 1 added first,
    // while a negative one is already rounded up: 7 / 2 gives 4 and -7 / 2 gives -3.
    return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}

// An integer written in plain decimal digits with an optional sign (surrounding blanks
// allowed, as a CHAR column pads them); nothing for anything else.
std::optional<int> ParseInteger(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // toInt also reports failure for a number outside the int range, so an overflowing text counts
    // as no integer.
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Unit prices

bool IsValidStartMonth(int yyyymm)
{
    // As a date of day 1: years 1 to 9999, months 1 to 12.
    const int year = yyyymm / 100, month = yyyymm % 100;
    return yyyymm > 0 && year >= 1 && year <= 9999 && month >= 1 && month <= 12;
}

// One pass keeps the greatest start month seen so far, which is why the rows need no sorting. With
// rows from 200604 and 201204, month 201003 gives the 200604 row and month 201204 the newer one.
// Of two rows with the same start the first is kept. The result is a copy, independent of the
// span.
std::optional<THelperTankaRow> PriceRowForMonth(std::span<const THelperTankaRow> rows, int month,
                                                bool requireValid)
{
    const THelperTankaRow* best = nullptr;
    for (const auto& row : rows) {
        if (row.StartDate > month)
            continue;
        if (requireValid && !IsValidStartMonth(row.StartDate))
            continue;
        if (!best || row.StartDate > best->StartDate)
            best = &row;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

void CopyPrices(const THelperTankaRow& row, THelperTanka& tanka)
{
    tanka.SintaiTanka = row.SintaiTanka;
    tanka.KajiTanka = row.KajiTanka;
    tanka.IdouTanka = row.IdouTanka;
    tanka.IdouKaigoTanka = row.IdouKaigoTanka;
    // Any non-zero flag becomes exactly 1, because JikantaiRate applies the surcharge only when
    // the value equals 1.
    tanka.Jikangai = row.Jikangai != 0 ? 1 : 0;
}

// A row from the database leaves StartDate and EndDate at 0 in the result; only a built-in row
// carries its range.
THelperTanka HelperTankaForMonth(std::span<const THelperTankaRow> rows, int month)
{
    THelperTanka tanka;
    if (auto row = PriceRowForMonth(rows, month)) {
        CopyPrices(*row, tanka);
        return tanka;
    }
    // The built-in table is keyed by full dates, so the month becomes its first day: 201204 gives
    // 20120401.
    const int day = month * 100 + 1;
    for (const auto& def : DefaultHelperTanka)
        if (def.StartDate <= day && day <= def.EndDate)
            return def;
    return DefaultHelperTanka.front();
}

// ---------------------------------------------------------------------------------------------
// One visit line

std::int64_t JikantaiRate(int jikangai, const QString& jikantai)
{
    if (jikangai != 1)
        return 10000;
    const auto band = ParseInteger(jikantai);
    if (!band)
        return 10000;
    switch (*band) {
    case 0: return 12500;  // early morning
    case 1: return 10000;  // daytime
    case 2: return 12500;  // evening
    case 3: return 15000;  // late night
    default: return 10000;
    }
}

// The slot does double duty: MakeJissekiRows uses it as the index into Kingaku and PriceOfSlot
// uses it to choose the price, so the numbering in both functions must agree.
int JissekiSlot(std::optional<int> sienKubunId, int serviceNaiyoId)
{
    if (!sienKubunId)
        return 0;
    if (*sienKubunId == 1 && serviceNaiyoId == 1) return 1;
    if (*sienKubunId == 1 && serviceNaiyoId == 2) return 2;
    if (*sienKubunId == 2 && serviceNaiyoId == 1) return 3;
    if (*sienKubunId == 2 && serviceNaiyoId == 2) return 4;
    return 0;
}

int PriceOfSlot(const THelperTanka& tanka, int slot)
{
    switch (slot) {
    case 1: return tanka.SintaiTanka;
    case 2: return tanka.KajiTanka;
    case 3: return tanka.IdouTanka;
    case 4: return tanka.IdouKaigoTanka;
    default: return 0;
    }
}

double HalfHoursOfUnits(int month, int units)
{
    // Dividing by 2.0 keeps the odd quarter hour: 3 units give 1.5, where an integer division
    // would give 1.
    return month >= QuarterHourMonth ? units / 2.0 : double(units);
}

// Takes the raw units of the line, not the result of HalfHoursOfUnits, since the doubled divisor
// already does the halving. From 2012-04, 3 units at 700 yen with rate 12500 give 26250000 / 20000
// = 1312.5, rounded up to 1313. The first factor is widened to 64 bits so that the whole product
// is computed in 64 bits.
std::int64_t JissekiAmount(int month, int units, int price, std::int64_t rate)
{
    const std::int64_t den = month >= QuarterHourMonth ? 20000 : 10000;
    return DivCeil(std::int64_t(units) * price * rate, den);
}

// Starts from each line's own units and, for the older months, replaces only the carrier's entry.
// A carrier holding 5 units beside another line of 2 is paid for 5 - 2 = 3, so the visit comes to
// 5 in all. The result has one entry per line at the same index, which MakeJissekiRows relies on.
std::vector<int> PaidUnits(int month, std::span<const TServiceLine> lines)
{
    std::vector<int> paid;
    paid.reserve(lines.size());
    for (const auto& l : lines)
        paid.push_back(l.JikanTani);
    if (month >= OwnUnitsMonth)
        return paid;

    using Key = std::tuple<int, int, int, int, QString, QString, int, int>;
    struct Visit {
        std::int64_t otherUnits = 0;   // the units of every line, the carrier's taken off later
        int carrier = -1;              // index of the carrier line
    };
    std::map<Key, Visit> visits;
    // The time band is left out of the key on purpose of grouping: lines of one visit that differ
    // only in band must fall into the same group.
    auto keyOf = [](const TServiceLine& l) {
        return Key{l.JigyosyaId, l.JigyoServiceId, l.RiyousyaId, l.ServiceDate,
                   l.StartJikan, l.EndJikan, l.HelperNumber, l.ServiceNaiyoId};
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        Visit& v = visits[keyOf(l)];
        v.otherUnits += l.JikanTani;
        if (l.ServiceCode > 0) {
            // The test for no carrier yet has to stand first, because the index is -1 until then
            // and must not be used on lines.
            const bool better = v.carrier < 0 || l.ServiceCode < lines[v.carrier].ServiceCode
                || (l.ServiceCode == lines[v.carrier].ServiceCode
                    && l.ServiceMeisaiId < lines[v.carrier].ServiceMeisaiId);
            if (better)
                v.carrier = int(i);
        }
    }
    for (const auto& [key, v] : visits) {
        // A visit without a positive service code has no carrier, and its lines keep their own
        // units.
        if (v.carrier < 0)
            continue;
        const std::int64_t total = lines[v.carrier].JikanTani;
        const std::int64_t others = v.otherUnits - total;
        // The floor at 0 matters when the other lines add up to more than the carrier holds, for
        // example 2 against 3.
        paid[v.carrier] = int(std::max<std::int64_t>(0, total - others));
    }
    return paid;
}

// Each line yields a row even when its slot is 0; such a row still carries its time, band and car
// fare, but no amount in slots 1 to 4. Time and amount both start from the same paid units, so a
// reduced carrier line shows the reduced time as well.
std::vector<TJissekiRow> MakeJissekiRows(int month, const THelperTanka& tanka,
                                         std::span<const TServiceLine> lines)
{
    const std::vector<int> units = PaidUnits(month, lines);
    std::vector<TJissekiRow> rows;
    rows.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        TJissekiRow r;
        r.Dd = l.ServiceDate % 100;
        r.RiyousyaId = l.RiyousyaId;
        r.StartJikan = l.StartJikan;
        r.EndJikan = l.EndJikan;
        r.ServiceJikan = HalfHoursOfUnits(month, units[i]);
        r.ServiceJikantai = l.Jikantai;
        r.Kingaku[6] = l.CarFare;
        const int slot = JissekiSlot(l.SienKubunId, l.ServiceNaiyoId);
        if (slot > 0)
            r.Kingaku[slot] = JissekiAmount(month, units[i], PriceOfSlot(tanka, slot),
                                            JikantaiRate(tanka.Jikangai, l.Jikantai));
        rows.push_back(std::move(r));
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------
// The pay row

void RecalcSalaryTotals(THelperSalary& s)
{
    std::int64_t pay10 = 0;
    for (int n = 1; n <= 9; ++n)
        pay10 += s.Sikyu[n];
    s.Sikyu[10] = pay10;
    s.Koujo[4] = pay10;
    std::int64_t pay15 = pay10;
    for (int n = 11; n <= 14; ++n)
        pay15 += s.Sikyu[n];
    s.Sikyu[15] = pay15;
    std::int64_t ded9 = 0;
    for (int n = 1; n <= 8; ++n)
        if (n != 4)
            ded9 += s.Koujo[n];
    s.Koujo[9] = ded9;
    s.Koujo[10] = pay15 - ded9;
    s.Koujo[15] = pay15 - ded9;
}

// The items not copied stay at their initial values, so the totals are computed from pay 1 to 5,
// 11 and 12 alone.
THelperSalary SalaryFromSums(const OneBasedArray<std::int64_t, 10>& sums)
{
    THelperSalary s;
    for (int n = 1; n <= 5; ++n)
        s.Sikyu[n] = sums[n];
    s.Sikyu[11] = sums[6];
    s.Sikyu[12] = sums[7];
    RecalcSalaryTotals(s);
    s.Mode = 0;
    return s;
}

// ---------------------------------------------------------------------------------------------
// The confirmation of a run

QString AutoKeisanMessage(int month)
{
    // DateToEraRec is given the month's first day. Turning year and month into numbers and back
    // drops leading zeros, and the widening comes last so that these digits turn full-width too.
    TEraDateRec rec;
    DateToEraRec(month * 100 + 1, rec);
    const QString label = rec.EraName + QString::number(rec.EraYear.toInt()) + QStringLiteral("年")
        + QString::number(rec.Month.toInt()) + QStringLiteral("月分");
    return StrConv(label, SC_WIDE) + QStringLiteral("のヘルパー実績を計算します。") + QStringLiteral("\n\r")
        + QStringLiteral("修正された活動内容は元に戻ります。") + QStringLiteral("\n\r")
        + QStringLiteral("入力モードが手動の場合は計算しません。");
}

// ---------------------------------------------------------------------------------------------
// The pay settings

std::optional<int> ParseStartMonthText(const QString& text)
{
    // Full-width digits and separators read as their half-width forms.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    // The list's own form: four-digit year, point, two-digit month.
    static const QRegularExpression listed(QStringLiteral("^(\\d{4})\\.(\\d{2})$"));
    // The forms the other month fields accept: a slash or hyphen between year and month
    // (one or two digits), "2024年4月", the six digits 202404; each optionally with the day
    // ("2024/04/01", "2024年4月1日", 20240401), which must exist and is otherwise not used.
    static const QRegularExpression slash(QStringLiteral("^(\\d{4})[/\\-](\\d{1,2})(?:[/\\-](\\d{1,2}))?$"));
    static const QRegularExpression pointDay(QStringLiteral("^(\\d{4})\\.(\\d{2})\\.(\\d{1,2})$"));
    static const QRegularExpression kanji(QStringLiteral("^(\\d{4})年\\s*(\\d{1,2})月(?:\\s*(\\d{1,2})日)?$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})?$"));
    // The first pattern that matches decides: a text in a known form with an impossible month,
    // such as "2006.13", is refused at once and not tried against the others.
    for (const QRegularExpression* re : {&listed, &slash, &pointDay, &kanji, &digits}) {
        const QRegularExpressionMatch m = re->match(t);
        if (!m.hasMatch())
            continue;
        const int year = m.captured(1).toInt(), month = m.captured(2).toInt();
        if (year < 1000 || month < 1 || month > 12)
            return std::nullopt;
        // The day group is optional, so it is looked at only when it took part in the match. QDate
        // then refuses days the month does not have, such as 2006/02/30.
        if (m.lastCapturedIndex() >= 3 && !m.captured(3).isEmpty() && !QDate(year, month, m.captured(3).toInt()).isValid())
            return std::nullopt;
        return year * 100 + month;
    }
    return std::nullopt;
}

QString StartMonthFormats()
{
    return QStringLiteral("（入力例：2024.04、2024/04、2024/04/01、2024年4月）");
}

// The zero padding gives the month two digits, as the point form of ParseStartMonthText demands,
// so a four-digit year from 1000 on reads back as the same month.
QString StartMonthText(int yyyymm)
{
    return QStringLiteral("%1.%2").arg(yyyymm / 100, 4, 10, QLatin1Char('0'))
        .arg(yyyymm % 100, 2, 10, QLatin1Char('0'));
}

// Works on digits instead of a double, so the rounding is exact. "2006.1" is no accepted month,
// but splits into 2006 and "1" and gives 200600 + 10 = 200610, which passes.
bool StartMonthTextHasSixDigits(const QString& text)
{
    if (ParseStartMonthText(text))
        return true;
    // Exact decimal: digits, optionally a point and digits; x100 rounded half up.
    const QString t = text.trimmed();
    const int point = t.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? t : t.left(point);
    const QString frac = point < 0 ? QString() : t.mid(point + 1);
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    for (const QString& part : {whole, frac})
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    // At most nine whole digits keep the value, times 100, far inside 64 bits.
    if (whole.size() > 9)
        return false;
    std::int64_t v = whole.isEmpty() ? 0 : whole.toLongLong();
    v *= 100;
    // Padding to three digits gives two to add and a third to round by: "999.995" becomes 99900 +
    // 99 + 1 = 100000 and just passes.
    const QString f = (frac + QStringLiteral("000")).left(3);
    v += f.left(2).toInt();
    if (f[2] >= QLatin1Char('5'))
        v += 1;
    return v >= 100000 && v <= 999999;
}

// Stops at the first failure, with Ok still false and Row at its defaults, so the row may be used
// only when Ok is true. The footer is checked here but is not part of the row.
TSettingCheck CheckHelperSetting(const THelperSetting& s)
{
    TSettingCheck out;
    const auto start = ParseStartMonthText(s.StartMonth);
    if (!start) {
        out.Message = QStringLiteral("開始年月日は正確な年月を入力してください。\n") + StartMonthFormats();
        return out;
    }
    const auto day = ParseInteger(s.PayDay);
    if (!day || *day < 1 || *day > 30) {
        out.Message = QStringLiteral("支給日は１～３０で入力してください。");
        return out;
    }
    try {
        // The limit counts encoded bytes, not characters: 40 full-width characters at two bytes
        // each fill the 80. Text that cannot be encoded throws and is turned into a message below.
        if (nb::text::toCp932ForDb(s.Footer).size() > FooterMaxBytes) {
            out.Message = QStringLiteral("社名などは全角４０文字（半角８０文字）以内で入力してください。");
            return out;
        }
    } catch (const nb::text::CodecError& e) {
        out.Message = QStringLiteral("社名などに使えない文字があります。\n") + e.userMessage();
        return out;
    }
    // A price text that ParseInteger cannot read, the empty one included, is stored as 0 and
    // raises no message.
    auto price = [](const QString& text) { return ParseInteger(text).value_or(0); };
    out.Row.StartDate = *start;
    out.Row.EndDate = 999999;
    out.Row.SikyuDay = *day;
    out.Row.SintaiTanka = price(s.SintaiTanka);
    out.Row.KajiTanka = price(s.KajiTanka);
    out.Row.IdouTanka = price(s.IdouTanka);
    out.Row.IdouKaigoTanka = price(s.IdouKaigoTanka);
    out.Row.Jikangai = s.Jikangai ? 1 : 0;
    out.Ok = true;
    return out;
}

} // namespace UnitHelperPay
