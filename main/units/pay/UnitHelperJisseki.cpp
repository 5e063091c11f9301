/*
 * Translates activity rows into the text cells of a grid and back, and finds the next pay field to
 * enter. CellsOfRow formats a stored row; RowOfCells checks the edited cells and lays them over
 * the row as it was stored. The small text functions work mostly in pairs, one for each direction,
 * so a change to one format has to be matched in its partner.
 */
#include "UnitHelperJisseki.h"

#include "UnitRound.h"
#include "my_year.h"

#include <QRegularExpression>
#include <cmath>

namespace UnitHelperJisseki {

namespace {
const QString kNittyu = QStringLiteral("日中");
const QString kYakan = QStringLiteral("夜間");
const QString kSouSin = QStringLiteral("早・深");

std::optional<int> ToInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

QStringList JikantaiItems() { return {kNittyu, kYakan, kSouSin}; }

QString JikantaiName(const QString& code)
{
    const auto v = ToInt(code);
    if (!v)
        return {};
    switch (*v) {
    case 0: return QStringLiteral("早朝");
    case 1: return kNittyu;
    case 2: return kYakan;
    case 3:
    // Two codes share this label, so the label alone cannot tell which one was stored;
    // JikantaiCode takes the stored code for that reason.
    case -1: return QStringLiteral("深夜");
    default: return {};
    }
}

QString JikantaiCode(const QString& label, const QString& storedCode)
{
    const QString storedLabel = JikantaiName(storedCode);
    // An unchanged label keeps its code. Without this, a row stored as 3 would come back as 0,
    // since its label is none of the three choices below.
    if (!storedLabel.isEmpty() && label == storedLabel)
        return storedCode.trimmed();
    if (label == kNittyu)
        return QStringLiteral("1");
    if (label == kYakan)
        return QStringLiteral("2");
    if (label == kSouSin)
        return QStringLiteral("-1");
    return QStringLiteral("0");
}

std::optional<int> DayOfMonth(const QString& text, int month)
{
    const auto d = ToInt(text);
    // A month that is not valid has 0 days, so every day is refused for it.
    if (!d || *d < 1 || *d > DaysInMonthYm(month))
        return std::nullopt;
    return d;
}

// Empty input is valid and gives empty text, while nullopt means unreadable. "9" becomes "09:00";
// seconds are checked for range but dropped.
std::optional<QString> NormaliseTime(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // The point is a separator, not a decimal sign: "9.5" becomes "09:05".
    t.replace(QLatin1Char('.'), QLatin1Char(':'));
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})(?::(\\d{1,2}))?(?::(\\d{1,2}))?$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int n = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (h > 23 || n > 59 || s > 59)
        return std::nullopt;
    return QString::asprintf("%02d:%02d", h, n);
}

QString HoursText(double halfHours)
{
    const double hours = halfHours / 2;
    const double tenths = hours * 10;
    // One decimal is used where it is exact, within a small tolerance for floating point. 3 half
    // hours give 1.5, but 2.5 give 1.25 and need two decimals.
    if (std::fabs(tenths - std::round(tenths)) < 1e-9)
        return QString::asprintf("%4.1f", hours);
    return QString::asprintf("%4.2f", hours);
}

std::optional<double> HalfHoursOfText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    const auto c = TCurrency::fromString(t);
    if (!c || c->raw() < 0)
        return std::nullopt;
    // Quarter hours are 2500 ten-thousandths of an hour.
    if (c->raw() % 2500 != 0)
        return std::nullopt;
    return static_cast<double>(c->raw() / 2500) / 2.0;
}

QString AmountText(std::int64_t yen)
{
    if (yen < 1)
        return {};
    QString digits = QString::number(yen);
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 and
    // then 1,234,567.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

std::int64_t AmountOfText(const QString& text)
{
    const std::int64_t raw = StrToCurrDigits(text).raw();
    const std::int64_t half = TCurrency::Scale / 2;
    // Halves round away from zero on both sides: 10.5 gives 11 and -10.5 gives -11.
    return raw >= 0 ? (raw + half) / TCurrency::Scale : -((-raw + half) / TCurrency::Scale);
}

TKatudouCells CellsOfRow(const TKatudouRow& r)
{
    TKatudouCells c;
    c[1] = QString::asprintf("%2d", r.Dd);
    c[2] = r.RiyousyaName;
    c[3] = r.StartJikan;
    c[4] = r.EndJikan;
    c[5] = HoursText(r.ServiceJikan);
    c[6] = JikantaiName(r.ServiceJikantai);
    for (int k = 1; k <= 7; ++k)
        c[static_cast<std::size_t>(6 + k)] = AmountText(r.Kingaku[k]);
    c[14] = r.JissekiId ? QString::number(r.JissekiId) : QString();
    c[15] = QString::number(r.RiyousyaId);
    c[16] = r.Manu ? QStringLiteral("1") : QString();
    return c;
}

TKatudouRead RowOfCells(const TKatudouCells& c, int month, const TKatudouRow& stored)
{
    TKatudouRead out;
    TKatudouRow& r = out.Row;
    // Starting from the stored row preserves what is not read back from the cells, such as
    // JissekiId and Manu. After a failure Row may already hold the new day, so it is usable only
    // when Error is empty.
    r = stored;
    const auto fail = [&](int column, const char* text) {
        out.Column = column;
        out.Error = QString::fromUtf8(text);
        return out;
    };
    const auto day = DayOfMonth(c[1], month);
    if (!day)
        return fail(1, "日付が間違っています。正確に入力してください。");
    r.Dd = *day;
    const auto start = NormaliseTime(c[3]);
    if (!start)
        return fail(3, "開始時間が間違っています。正確に入力してください。");
    const auto end = NormaliseTime(c[4]);
    if (!end)
        return fail(4, "終了時間が間違っています。正確に入力してください。");
    const auto half = HalfHoursOfText(c[5]);
    if (!half)
        return fail(5, "実施時間が間違っています。正確に入力してください。");
    r.StartJikan = *start;
    r.EndJikan = *end;
    r.ServiceJikan = *half;
    r.RiyousyaName = c[2];
    r.RiyousyaId = ToInt(c[15]).value_or(0);
    r.ServiceJikantai = JikantaiCode(c[6], stored.ServiceJikantai);
    for (int k = 1; k <= 7; ++k)
        r.Kingaku[k] = AmountOfText(c[static_cast<std::size_t>(6 + k)]);
    return out;
}

// Looks first at the later numbers on the same side, then at the whole other side, then at the
// same side from 1 up to the starting field. From number 14 with 15 disabled, the next stop is the
// first enabled field of the other side. If nothing is enabled, the starting field is returned.
TPayField NextPayField(TPayField from, const OneBasedArray<bool, 15>& sikyuEnabled,
                       const OneBasedArray<bool, 15>& koujoEnabled)
{
    const auto& same = from.Koujo ? koujoEnabled : sikyuEnabled;
    const auto& other = from.Koujo ? sikyuEnabled : koujoEnabled;
    for (int n = from.No + 1; n <= 15; ++n)
        if (same[n])
            return {from.Koujo, n};
    for (int n = 1; n <= 15; ++n)
        if (other[n])
            return {!from.Koujo, n};
    for (int n = 1; n <= from.No; ++n)
        if (same[n])
            return {from.Koujo, n};
    return from;
}

} // namespace UnitHelperJisseki
