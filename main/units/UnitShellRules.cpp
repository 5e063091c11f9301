/*
 * Chooses a form revision by month, steps a year and month pair, and builds the era texts of the
 * menu. The text functions all end in eraText: MonthPanelText and MenuCaption reach it through
 * EraMonthText, and the caption then widens the digits.
 */
#include "UnitShellRules.h"

#include "UnitStrConv.h"
#include "my_year.h"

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
    // April 2003 itself is where the button stops; a stored month before it steps on back.
    if (year * 100 + month == 200304)
        return;
    // January wraps into the year before: 2004/1 becomes 2003/12.
    if (--month < 1) { month = 12; --year; }
}

void StepMonthForward(int& year, int& month)
{
    if (++month > 12) { month = 1; ++year; }
}

namespace {
QString eraText(int ymd, bool withDay)
{
    // No era covers such a date; a caption for it still gets its brackets, with nothing between
    // them.
    if (ymd < EraTable[0].StartDate)
        return {};
    TEraDateRec rec;
    DateToEraRec(ymd, rec);
    QString text = rec.EraName + rec.EraYear + QStringLiteral("年") + rec.Month + QStringLiteral("月");
    if (withDay)
        text += rec.Day + QStringLiteral("日");
    return text;
}
} // namespace

// Day 1 completes the date, 202404 becoming 20240401, so the era is the one looked up for the
// first of the month.
QString EraMonthText(int yyyymm) { return eraText(yyyymm * 100 + 1, false); }

QString EraDayText(int ymd) { return eraText(ymd, true); }

// 4 is SC_WIDE.
QString ToFullWidthDigits(const QString& text) { return StrConv(text, 4); }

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
