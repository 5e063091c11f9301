#include "UnitRecordFormProfile.h"

namespace nb::records {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

QString RecordSheetH2404(int kind, int ymonth)
{
    if (kind == KindIdou)
        return QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810");
    return ymonth >= 201804 ? QStringLiteral("TRepKyotakuSienJissekiKiroku2_H3004")
                            : QStringLiteral("TRepKyotakuSienJissekiKiroku2_H2404");
}

TRecordFormProfile MakeH2404()
{
    TRecordFormProfile p;
    p.Name = "H2404";
    p.FirstYMonth = 201204;
    p.PeriodRefusal = S("平成24年4月以前のデータを操作する事はできません。");
    p.Pages = {
        {KindKyotaku, S("居宅サービス計画・実績入力"), S("居宅サービス　契約量"), S("居宅サービス（実績）当月合計"), false,
         QStringLiteral("TabSheetHomon"),
         {{1, S("身体介護"), false, QStringLiteral("Sintai"), {}},
          {2, S("家事援助"), false, QStringLiteral("Kaji"), {}},
          {3, S("通院介助(身体伴う)"), false, QStringLiteral("Idou"), {}},
          {4, S("通院介助"), false, QStringLiteral("IdouSintai"), {}},
          {5, S("通院等乗降介助"), true, QStringLiteral("Joukou"), {}}}},
        {KindIdou, S("移動サービス計画・実績入力"), S("移動サービス　契約量"), S("移動サービス（実績）当月合計"), true,
         QStringLiteral("TabSheetIdou"),
         {{1, S("移動支援　ⅠＡ"), false, QStringLiteral("Idou1A"), {}},
          {2, S("移動支援　ⅠＣ"), false, QStringLiteral("Idou1C"), {}},
          {3, S("移動支援　ⅠＢ"), false, QStringLiteral("Idou1B"), {}}}},
    };
    p.Pages[1].MobilityNames = true;
    p.ColumnWidths = {0, 28, 28, 46, 46, 150, 44, 26, 70, 96, 110, 0, 0, 0};
    p.Header = {
        {0, VcDay, 1, 4, S("サービス提供")}, {1, VcDay, 1, 1, S("日")}, {1, VcWeek, 1, 1, S("曜")},
        {1, VcStart, 1, 1, S("開始")}, {1, VcEnd, 1, 1, S("終了")}, {0, VcCode, 2, 1, S("サービス種類")},
        {0, VcJikan, 2, 1, S("実施\n時間")}, {0, VcHelperNumber, 2, 1, S("人\n目")},
        {0, VcSikaku, 1, 2, S("ヘルパー")}, {1, VcSikaku, 1, 1, S("資格")}, {1, VcHelperName, 1, 1, S("ヘルパー名")},
        {0, VcTekiyou, 2, 1, S("備　　　　考")},
    };
    p.RecordSheet = &RecordSheetH2404;
    p.Dialog = &EntryProfileFor;
    p.Totals = &CalcMonthTotals;
    p.Close = &CloseChecks;
    p.Breakdown = &SyoguLayoutFor;
    p.JogenKekkaCap = TRecordFormProfile::TJogenKekkaCap::KindCeiling;
    return p;
}

// Home care prints the service record sheet; mobility, and the day service, short stay and
// community living of these rules, the mobility record book.
QString RecordSheetH1810(int kind, int)
{
    return kind == KindKyotaku ? QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1810")
                               : QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810");
}

const TEntryDialogProfile& DialogH1810(int, int) { return EntryProfileH1810(); }
const TEntryDialogProfile& DialogH1904(int, int) { return EntryProfileH1904(); }

// The 2006-10 form: the 2012-04 form without the boarding-assistance and ⅠＢ rows, with its
// own period, column widths, dialogs and totals; the 2007-04 form differs in its period,
// dialogs and totals.
TRecordFormProfile MakeH1810()
{
    TRecordFormProfile p = MakeH2404();
    p.Name = "H1810";
    p.FirstYMonth = 200610;
    p.LastYMonth = 200703;
    p.PeriodRefusal = S("平成18年10月から平成19年3月までのデータのみ操作できます。");
    for (TKindPage& pg : p.Pages) {
        pg.Rows.pop_back();  // home care: boarding assistance; mobility: ⅠＢ
        if (pg.Kind == KindKyotaku)
            pg.Rows[2].Caption = S("通院介助（身体伴う）");
    }
    // Twelve columns: the hidden first column, day .. remarks, the hidden non-benefit id (the
    // frame's two further hidden columns carry the driving flag and the content id).
    // The shown widths add up to the list's width (no column runs past its right edge).
    p.ColumnWidths = {0, 26, 26, 42, 42, 161, 42, 26, 70, 96, 120, 0, 0, 0};
    p.RecordSheet = &RecordSheetH1810;
    p.Dialog = &DialogH1810;
    p.Era = &MonthTotalEra_H1810;
    p.Close = &CloseChecks;
    p.Breakdown = &SyoguLayoutFor;
    p.GendoSplit = &SplitToCeiling;
    p.GendoDialog = "H1810";
    p.JogenKekkaCap = TRecordFormProfile::TJogenKekkaCap::HomeCareCeiling;
    // The header of these rules: the region class from M_TIIKI_KUBUN with a full-width unit
    // price, and the law classes as the register stores them from 2006-10 (3 mental, 4 children).
    p.RegionFromTable = true;
    p.HouKubunNames = {QString(), S("身障障害"), S("知的障害"), S("精神障害"), S("障害児")};
    p.AdditionPanels = false;
    p.SyafukuPanel = true;
    p.ListShowsContent = true;
    p.JogenKanriItems = {S("0:上限管理なし"), S("1:他事業者の利用者負担額は発生しない"), S("2:負担上限月額以下のため調整なし"),
                         S("3:負担上限月額超過のため調整あり")};
    // Community living changes no title either.
    AddDayKindPages(p, true);
    return p;
}

TRecordFormProfile MakeH1904()
{
    TRecordFormProfile p = MakeH1810();
    p.Name = "H1904";
    p.FirstYMonth = 200704;
    p.LastYMonth = 200708;
    p.PeriodRefusal = S("平成19年4月から平成19年8月までのデータのみ操作できます。");
    p.Dialog = &DialogH1904;
    p.Era = &MonthTotalEra_H1904;
    p.GendoDialog = "H1904";
    p.SyafukuPanel = false;
    return p;
}

} // namespace

const TRecordFormProfile& RecordFormProfileH1810()
{
    static const TRecordFormProfile p = MakeH1810();
    return p;
}

const TRecordFormProfile& RecordFormProfileH1904()
{
    static const TRecordFormProfile p = MakeH1904();
    return p;
}

TKindPage DayServicePage(int kind, const QString& unit)
{
    TKindPage p{kind, S("デイサービス計画・実績入力"), S("デイサービス　契約量"), S("デイサービス（実績）当月合計"), true,
                QStringLiteral("TabSheetDay"),
                {{1, S("デイサービス"), true, QStringLiteral("Day"), unit},
                 {2, S("食事"), true, QStringLiteral("DaySyokuji"), unit},
                 {3, S("送迎"), true, QStringLiteral("DaySougei"), unit},
                 {4, S("入浴"), true, QStringLiteral("DayNyuyoku"), unit}}};
    p.Entry = TKindEntry::Day;
    return p;
}

TKindPage ShortStayPage(int kind, const QString& unit)
{
    TKindPage p{kind, S("短期入所サービス計画・実績入力"), S("短期入所サービス　契約量"), S("短期入所サービス（実績）当月合計"),
                true, QStringLiteral("TabSheetShort"),
                {{1, S("短期入所"), true, QStringLiteral("Short"), unit},
                 {2, S("送迎"), true, QStringLiteral("ShortSougei"), unit}}};
    p.Entry = TKindEntry::Tanki;
    return p;
}

void AddDayKindPages(TRecordFormProfile& p, bool mobilityNames)
{
    TKindPage day = DayServicePage(3, S("日"));
    TKindPage shortStay = ShortStayPage(4, S("日"));
    TKindPage seikatu;
    seikatu.Kind = 5;
    seikatu.ShowsJougen = true;
    seikatu.Entry = TKindEntry::Seikatu;
    for (TKindPage* pg : {&day, &shortStay, &seikatu}) {
        pg->WholeCounts = true;
        pg->CapDayOnly = true;
        pg->MobilityNames = mobilityNames;
        p.Pages.push_back(*pg);
    }
}

const TKindPage* TRecordFormProfile::page(int kind) const
{
    for (const TKindPage& pg : Pages)
        if (pg.Kind == kind)
            return &pg;
    return nullptr;
}

const TRecordFormProfile& RecordFormProfileH2404()
{
    static const TRecordFormProfile p = MakeH2404();
    return p;
}

} // namespace nb::records
