// Record-form profile of the 2006-04 rules: band-by-band coding with amounts in yen, the
// seventeen-column line list (one row per stored line), the month totals as plain sums of the
// lines and the line-sum month row, the cap-reached day rewriting the lines' burden.
#include "UnitRecordFormProfile.h"

namespace nb::records {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Service kind 2 (the outing contents) prints the outing-care sheet, kind 1 the home-care sheet.
QString RecordSheetH1804(int serviceKind, int)
{
    return serviceKind == 2 ? QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804")
                            : QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1804");
}

const TEntryDialogProfile& DialogH1804(int, int) { return EntryProfileH1804(); }

TCloseChecks NoCloseChecks(const TCloseCheckInput&) { return {}; }

TRecordFormProfile MakeH1804()
{
    TRecordFormProfile p;
    p.Name = "H1804";
    p.FirstYMonth = 200604;
    p.LastYMonth = 200609;
    p.PeriodRefusal = S("平成18年4月から平成18年9月までのデータのみ操作できます。");
    // Pages by the contract's kind: the home-care contract (kind 1) and the mobility contract,
    // shown on the day-service sheet (kind 2).
    p.Pages = {
        {1, S("居宅サービス計画・実績入力"), S("居宅サービス　契約量"), S("居宅サービス（実績）当月合計"), true,
         QStringLiteral("TabSheetHomon"),
         {{1, S("身体介護"), false, QStringLiteral("Sintai"), S("時間")},
          {2, S("家事援助"), false, QStringLiteral("Kaji"), S("時間")},
          {3, S("外出介護"), false, QStringLiteral("Idou"), S("時間")},
          {4, S("外出介護（身体伴う）"), false, QStringLiteral("IdouSintai"), S("時間")},
          {5, S("日常生活支援"), false, QStringLiteral("Nitijou"), S("時間")}}},
        DayServicePage(2, S("日")),
        ShortStayPage(3, S("日")),
    };
    // Community living (contract kind 4) has no sheet: the caption, the sheet the form starts
    // with and the titles stay; its lines go to its own entry dialog.
    TKindPage seikatu;
    seikatu.Kind = 4;
    seikatu.ShowsJougen = true;
    seikatu.Entry = TKindEntry::Seikatu;
    p.Pages.push_back(seikatu);
    p.ColumnWidths = {0, 26, 26, 42, 42, 0, 54, 180, 42, 42, 28, 38, 54, 28, 54, 54, 100, 0};
    p.Header = {
        {0, BcDay, 1, 4, S("サービス提供")}, {1, BcDay, 1, 1, S("日")}, {1, BcWeek, 1, 1, S("曜")},
        {1, BcStart, 1, 1, S("開始")}, {1, BcEnd, 1, 1, S("終了")},
        {0, BcCode, 1, 2, S("サービス種類・内容")}, {1, BcCode, 1, 1, S("コード")}, {1, BcName, 1, 1, S("内　　　　　　容")},
        {0, BcJikan, 2, 1, S("実施\n時間")}, {0, BcJikantai, 2, 1, S("時間\n帯")}, {0, BcHelperNumber, 2, 1, S("人\n目")},
        {0, BcUnits, 1, 2, S("サービス")}, {1, BcUnits, 1, 1, S("単位")}, {1, BcPoint, 1, 1, S("金額")},
        {0, BcOver, 1, 2, S("利用者")}, {1, BcOver, 1, 1, S("上限")}, {1, BcHutan, 1, 1, S("負担額")},
        {0, BcKyufu, 1, 1, S("給付費")}, {1, BcKyufu, 1, 1, S("移行額")}, {0, BcHelperName, 2, 1, S("ヘルパー名")},
    };
    p.RecordSheet = &RecordSheetH1804;
    p.Dialog = &DialogH1804;
    p.Totals = &CalcMonthTotals;   // not used: the band forms sum their lines
    p.Close = &NoCloseChecks;      // the band forms ask LineSumCloseQuestions
    p.Breakdown = &SyoguLayoutFor;
    p.GendoDialog = "H1804";
    p.AdditionPanels = false;
    p.HouKubunNames = {QString(), S("身障"), S("知的"), S("児童")};
    p.Band = &BandRulesH1804();
    p.Width = 1150;
    return p;
}

} // namespace

const TRecordFormProfile& RecordFormProfileH1804()
{
    static const TRecordFormProfile p = MakeH1804();
    return p;
}

} // namespace nb::records
