#include "UnitShellRules.h"

namespace nb::shell {

RegisterRevision RegisterRevisionFor(int ym)
{
    if (ym < 200604) return RegisterRevision::First;
    if (ym < 200610) return RegisterRevision::H1804;
    return RegisterRevision::H1810;
}

bool UsesClaimSelection(int ym) { return ym >= 200709; }

void StepMonthBack(int& year, int& month)
{
    if (year * 100 + month <= 200304)
        return;
    if (--month < 1) { month = 12; --year; }
}

void StepMonthForward(int& year, int& month)
{
    if (++month > 12) { month = 1; ++year; }
}

namespace {
struct Era { const char* name; int start; };
const Era kEras[] = {
    {"明治", 18680908}, {"大正", 19120730}, {"昭和", 19261225},
    {"平成", 19890108}, {"令和", 20190501},
};

bool eraOf(int ymd, QString& name, int& eraYear)
{
    for (int i = 4; i >= 0; --i) {
        if (kEras[i].start <= ymd) {
            name = QString::fromUtf8(kEras[i].name);
            eraYear = ymd / 10000 - (kEras[i].start / 10000 - 1);
            return true;
        }
    }
    return false;
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
} // namespace

QString EraMonthText(int yyyymm)
{
    QString name;
    int y = 0;
    if (!eraOf(yyyymm * 100 + 1, name, y))
        return {};
    return name + two(y) + QStringLiteral("年") + two(yyyymm % 100) + QStringLiteral("月");
}

QString EraDayText(int ymd)
{
    QString name;
    int y = 0;
    if (!eraOf(ymd, name, y))
        return {};
    return name + two(y) + QStringLiteral("年") + two(ymd / 100 % 100) + QStringLiteral("月")
           + two(ymd % 100) + QStringLiteral("日");
}

QString ToFullWidthDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            c = QChar(u - 0x20 + 0xFF00);
    }
    return out;
}

QString MenuCaption(const QString& title, int ym, const QString& separator)
{
    if (ym == 0)
        return title;
    return title + separator + QStringLiteral("【") + ToFullWidthDigits(EraMonthText(ym))
           + QStringLiteral("】");
}

QString MonthPanelText(int ym)
{
    if (ym == 0)
        return QStringLiteral("提供年月設定なし");
    return QStringLiteral("提供月 ") + EraMonthText(ym);
}

} // namespace nb::shell
