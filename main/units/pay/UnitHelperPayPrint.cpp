#include "UnitHelperPayPrint.h"

#include "UnitStrConv.h"
#include "my_year.h"

#include <cmath>

namespace UnitHelperPayPrint {

int SikyuDate(int month, int payDay)
{
    if (payDay <= 0)
        return 0;
    const int next = NextYm(month);
    const int days = DaysInMonthYm(next);
    const int day = (payDay >= 30 || payDay > days) ? days : payDay;
    return next * 100 + day;
}

QString EraDayText(int ymd)
{
    const TEraDate era = DateToEra(ymd);
    const int y = era.EraDate / 10000;
    const int m = era.EraDate / 100 % 100;
    const int d = era.EraDate % 100;
    return EraTable[era.Row].EraNameText()
           + QString::asprintf("%2d年%2d月%2d日", y, m, d);
}

QString PeriodText(int month)
{
    return EraDayText(month * 100 + 1) + QStringLiteral("　～　")
           + EraDayText(month * 100 + DaysInMonthYm(month));
}

QString PrintMonthText(int month)
{
    const TEraDate era = DateToEra(month * 100 + 1);
    const QString text = EraTable[era.Row].EraNameText() + QString::number(era.EraDate / 10000) + QStringLiteral("年")
                         + QString::number(era.EraDate / 100 % 100) + QStringLiteral("月分を印刷します。");
    return StrConv(text, SC_WIDE);
}

QString TinginTitle(int year)
{
    const TEraDate era = DateToEra(year * 10000 + 225);
    const QString text = QStringLiteral("（") + EraTable[era.Row].EraNameText()
                         + QString::asprintf("%2d年", era.EraDate / 10000)
                         + QStringLiteral("）給　与　賃　金　台　帳");
    return StrConv(text, SC_WIDE);
}

QString SyukeiTitle(int month)
{
    const TEraDate era = DateToEra(NextYm(month) * 100 + 25);
    return QStringLiteral("ヘルパー支給集計（") + EraTable[era.Row].EraNameText()
           + QString::asprintf("%2d年%2d月分", era.EraDate / 10000, era.EraDate / 100 % 100)
           + QStringLiteral("）");
}

std::array<QString, 12> TinginDayHeadings()
{
    std::array<QString, 12> out;
    for (int m = 1; m <= 12; ++m) {
        QString lead;
        if (m == 3 || m == 8 || m == 9)
            lead = QStringLiteral("　");
        else if (m <= 7)
            lead = QStringLiteral(" ");
        out[static_cast<std::size_t>(m - 1)] = lead + QString::asprintf("%d月25日", m);
    }
    return out;
}

TJissekiRevision JissekiRevisionForMonth(int month)
{
    if (month >= 200610)
        return TJissekiRevision::H1810;
    if (month >= 200604)
        return TJissekiRevision::H1804;
    return TJissekiRevision::First;
}

std::vector<QString> JissekiHeadings(TJissekiRevision revision)
{
    std::vector<QString> h;
    if (revision == TJissekiRevision::First)
        h.push_back(QStringLiteral("区分"));
    for (const char* s : {"訪問日", "利用者名", "訪問時間", "時間", "居宅身体", "居宅家事"})
        h.push_back(QString::fromUtf8(s));
    switch (revision) {
    case TJissekiRevision::First:
        h.push_back(QStringLiteral("居宅移動"));
        h.push_back(QStringLiteral("移動介護"));
        break;
    case TJissekiRevision::H1804:
        h.push_back(QStringLiteral("外出基本"));
        h.push_back(QStringLiteral("外出身体"));
        h.push_back(QStringLiteral("日常生活"));
        break;
    case TJissekiRevision::H1810:
        h.push_back(QStringLiteral("移動ⅠＡ"));
        h.push_back(QStringLiteral("移動ⅠＣ"));
        h.push_back(QStringLiteral("重度訪問"));
        break;
    }
    h.push_back(QStringLiteral("交通費"));
    h.push_back(QStringLiteral("その他"));
    return h;
}

namespace {
const char* const DefaultSikyu[15] = {"居宅身体", "居宅家事", "居宅移動", "移動介護", "",
                                      "ｶﾝﾌｧﾚﾝｽ", "事前訪問", "", "", "合　　計",
                                      "", "", "", "", "総支給額"};
const char* const DefaultKoujo[15] = {"", "", "社会保険", "課税対象額", "", "", "", "",
                                      "控除合計", "差引支給額", "", "", "", "", "当月支給額"};
} // namespace

TMeisaiCaptions DefaultMeisaiCaptions()
{
    TMeisaiCaptions c;
    for (int i = 1; i <= 15; ++i) {
        c.Sikyu[i] = QString::fromUtf8(DefaultSikyu[i - 1]);
        c.Koujo[i] = QString::fromUtf8(DefaultKoujo[i - 1]);
    }
    return c;
}

TMeisaiCaptions MeisaiCaptions(std::span<const TMeisaiRow> rows)
{
    if (rows.empty())
        return DefaultMeisaiCaptions();
    TMeisaiCaptions c;
    for (const TMeisaiRow& r : rows) {
        if (r.ItemNo < 1 || r.ItemNo > 15)
            continue;
        if (r.SikyuKoujo == 1)
            c.Sikyu[r.ItemNo] = r.Name;
        else if (r.SikyuKoujo == 2)
            c.Koujo[r.ItemNo] = r.Name;
    }
    return c;
}

QString MaskForCaption(const QString& caption)
{
    return caption.isEmpty() ? QStringLiteral("#,###") : QStringLiteral("#,##0");
}

TMeisaiFormats FormatsOfCaptions(const TMeisaiCaptions& captions)
{
    TMeisaiFormats f;
    for (int i = 1; i <= 15; ++i) {
        f.Sikyu[i] = {captions.Sikyu[i], MaskForCaption(captions.Sikyu[i])};
        f.Koujo[i] = {captions.Koujo[i], MaskForCaption(captions.Koujo[i])};
    }
    return f;
}

TMeisaiFormats SiharaiFormats(std::span<const TMeisaiRow> rows)
{
    if (!rows.empty())
        return FormatsOfCaptions(MeisaiCaptions(rows));
    // The statement's own table: four captions differ from the defaults, and the masks are
    // its own (deduction item 3 prints blank for zero although it has a caption).
    static const char* const Sikyu[15] = {"居宅身体", "居宅家事", "居宅移動", "居宅介護", "",
                                          "ｶﾝﾌｧﾚﾝｽ", "事前訪問", "", "", "合　　計",
                                          "交通費", "その他", "", "", "総支給額"};
    static const char* const Koujo[15] = {"", "", "社会保険料", "課税対象額", "", "", "",
                                          "", "控除合計", "差引支給額", "", "", "", "",
                                          "当月支給額"};
    static const bool SikyuZero[15] = {true, true, true, true, false, false, false, false,
                                       false, true, true, true, false, false, true};
    static const bool KoujoZero[15] = {false, false, false, true, false, false, false, false,
                                       false, true, false, false, false, false, true};
    TMeisaiFormats f;
    const QString zero = QStringLiteral("#,##0");
    const QString blank = QStringLiteral("#,###");
    for (int i = 1; i <= 15; ++i) {
        f.Sikyu[i] = {QString::fromUtf8(Sikyu[i - 1]), SikyuZero[i - 1] ? zero : blank};
        f.Koujo[i] = {QString::fromUtf8(Koujo[i - 1]), KoujoZero[i - 1] ? zero : blank};
    }
    return f;
}

QString FormatAmount(const QString& mask, std::optional<std::int64_t> value)
{
    if (!value)
        return {};
    const std::int64_t v = *value;
    if (v == 0)
        return mask == QStringLiteral("#,##0") ? QStringLiteral("0") : QString();
    QString digits = QString::number(v < 0 ? -v : v);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return v < 0 ? QStringLiteral("-") + digits : digits;
}

int JissekiCategory(TJissekiRevision revision, const TJissekiPrintRow& row)
{
    for (int k = 1; k <= 4; ++k)
        if (row.Kingaku[k] >= 1)
            return k;
    if (revision != TJissekiRevision::First && row.Kingaku[5] > 0)
        return 5;
    return 0;
}

TJissekiSums JissekiSums(TJissekiRevision revision, std::span<const TJissekiPrintRow> rows)
{
    TJissekiSums s;
    const int categories = revision == TJissekiRevision::First ? 4 : 5;
    for (const TJissekiPrintRow& r : rows) {
        for (int k = 1; k <= categories; ++k)
            s.Kingaku[k] += r.Kingaku[k];
        s.Kingaku[6] += r.Kingaku[6];
        s.Kingaku[7] += r.Kingaku[7];
        const int c = JissekiCategory(revision, r);
        if (c > 0)
            s.HalfHours[c] += r.ServiceJikan;
    }
    return s;
}

std::vector<TJissekiPage> JissekiPages(TJissekiRevision revision,
                                       std::span<const TJissekiPrintRow> rows)
{
    std::vector<TJissekiPage> pages;
    for (std::size_t at = 0; at < rows.size(); at += JissekiRowsPerPage) {
        TJissekiPage page;
        const std::size_t end = std::min(rows.size(), at + JissekiRowsPerPage);
        page.Rows.assign(rows.begin() + static_cast<std::ptrdiff_t>(at),
                         rows.begin() + static_cast<std::ptrdiff_t>(end));
        page.LastOfWorker = end == rows.size();
        if (page.LastOfWorker)
            page.Sums = JissekiSums(revision, rows);
        pages.push_back(std::move(page));
    }
    return pages;
}

QString HoursText(double halfHours)
{
    if (halfHours == 0)
        return {};
    // Half hours come in quarter-hour steps at the finest, so hours have at most two decimals.
    const double hours = halfHours / 2;
    const double tenths = hours * 10;
    if (std::fabs(tenths - std::round(tenths)) < 1e-9)
        return QString::asprintf("%.1f", hours);
    return QString::asprintf("%.2f", hours);
}

TTinginTable TinginTable(std::span<const TSalaryMonth> rows)
{
    TTinginTable t{};
    for (const TSalaryMonth& r : rows) {
        const int m = r.Yyyymm % 100;
        if (m < 1 || m > 12)
            continue;
        const auto col = static_cast<std::size_t>(m - 1);
        for (int i = 1; i <= 15; ++i) {
            t[static_cast<std::size_t>(i - 1)][col] = r.Salary.Sikyu[i];
            t[static_cast<std::size_t>(i + 14)][col] = r.Salary.Koujo[i];
        }
    }
    return t;
}

} // namespace UnitHelperPayPrint
