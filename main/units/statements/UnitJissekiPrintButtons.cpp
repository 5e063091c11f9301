/*
 * Maps the dialog's mode and month to button faces, and a pressed button to the report class and
 * entry arguments it prints with. No state is kept; both answers are built from the arguments
 * alone, so they can be asked for again whenever the month changes. Months are YYYYMM numbers,
 * which plain comparison puts in order. The month chains in PrintCallFor run from the newest limit
 * down, so a new form's test has to stand above the older ones or it is never reached.
 */
#include "UnitJissekiPrintButtons.h"

namespace UnitJissekiPrintButtons {

TDialogButtons DialogButtonsFor(int mode, int month)
{
    TDialogButtons b;
    if (mode == 0) {
        b.Helper = {month < 200610, QStringLiteral("ヘルパー実績"), QStringLiteral("印　　刷")};
        b.Print = {true, QStringLiteral("居宅介護"), QStringLiteral("実績記録印刷")};
        b.Idou = {month >= 200604, QStringLiteral("移動支援"), QStringLiteral("実績記録印刷")};
        b.Caption = QStringLiteral("サービス実績印刷");
    } else {
        b.Print = {false, QStringLiteral("サービス"), QStringLiteral("明細書印刷")};
        b.Helper = {false, QStringLiteral("給付費"), QStringLiteral("請求書印刷")};
        // The limit is exclusive: 200609 still shows the mobility record caption, 200610 the claim
        // statement.
        b.Idou = month > 200609 ? TButtonFace{true, QStringLiteral("給付費"), QStringLiteral("請求明細印刷")}
                                : TButtonFace{true, QStringLiteral("移動支援"), QStringLiteral("実績記録印刷")};
        b.IdouAtPrintPosition = true;
        b.Caption = QStringLiteral("サービス明細印刷");
    }
    return b;
}

TPrintCall PrintCallFor(TPrintButton button, int mode, int month, const QString& sienKubun)
{
    // These three lambdas fix the entry kind for a class name. The statement kinds are entered
    // with 1; among the record sheets, the mobility sheet from 2006-10 alone asks for service kind
    // 2.
    const auto sheet = [](const char* cls, int kind = 1) {
        return TPrintCall{QString::fromLatin1(cls), TEntryKind::RecordSheet, kind};
    };
    const auto meisai = [](const char* cls) {
        return TPrintCall{QString::fromLatin1(cls), TEntryKind::BenefitStatement, 1};
    };
    const auto sien = [](const char* cls) {
        return TPrintCall{QString::fromLatin1(cls), TEntryKind::SupportStatement, 1};
    };
    switch (button) {
    case TPrintButton::Print:
        if (mode == 1)
            return month >= 200604 ? sien("TRepKyotakuSienMeisai2_H1804") : sien("TRepKyotakuSienMeisai2");
        if (month >= 201804)
            return sheet("TRepKyotakuSienJissekiKiroku2_H3004");
        if (month >= 201204)
            return sheet("TRepKyotakuSienJissekiKiroku2_H2404");
        if (month >= 200610)
            return sheet("TRepKyotakuSienJissekiKiroku2_H1810");
        if (month >= 200604)
            return sheet("TRepKyotakuSienJissekiKiroku2_H1804");
        return sheet("TRepKyotakuSienJissekiKiroku2");
    case TPrintButton::Helper:
        return mode == 1 ? sien("TRepKyotakuKyufuSeikyu_H1810") : sheet("TRepKyotakuSienJissekiKirokuHelper");
    case TPrintButton::Idou:
        if (mode == 0) {
            if (month >= 200610)
                return sheet("TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810", 2);
            if (month >= 200604)
                return sheet("TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804");
            return sheet("TRepKyotakuSienJissekiKiroku2");
        }
        {
            // Only from 2012-04 does the office's support kind decide.
            const bool mobility = sienKubun == QLatin1String("2");
            if (month >= 202104)
                return meisai(mobility ? "TRepKyotakuKyufuMeisai_H2110" : "TRepKyotakuKyufuMeisai_R0304");
            if (month >= 201204)
                return meisai(mobility ? "TRepKyotakuKyufuMeisai_H2110" : "TRepKyotakuKyufuMeisai_H2404");
            if (month >= 200910)
                return meisai("TRepKyotakuKyufuMeisai_H2110");
            if (month >= 200704)
                return meisai("TRepKyotakuKyufuMeisai_H1904");
            return meisai("TRepKyotakuKyufuMeisai_H1810");
        }
    }
    // Reached only with a button value outside the enum; the empty ReportClass then stands for no
    // report.
    return {};
}

int CategoryColumn(int houKubun, int month)
{
    // Classes 3 and 4 trade columns in 2006-10: class 3 is marked in column 7 for 200609 and in
    // column 8 for 200610. The month shown must therefore be passed, not the current one.
    switch (houKubun) {
    case 1: return 5;
    case 2: return 6;
    case 3: return month >= 200610 ? 8 : 7;
    case 4: return month >= 200610 ? 7 : 8;
    default: return -1;
    }
}

} // namespace UnitJissekiPrintButtons
