// Record-form profile of the first revision (months before 2006-04): the 2006-04 band form
// with two payers. The kind is the contract's (1 home care, 2 day service, 3 short stay);
// the nineteen-column line list shows both payers' over flags and burdens; the totals and the
// month row are the two-payer line sums; each payer has its cap-reached day.
#include "UnitRecordFormProfile.h"

namespace nb::records {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

QString RecordSheetFirst(int, int) { return QStringLiteral("TRepKyotakuSienJissekiKiroku2"); }
const TEntryDialogProfile& DialogFirst(int, int) { return EntryProfileFirst(); }
TCloseChecks NoCloseChecks(const TCloseCheckInput&) { return {}; }

TRecordFormProfile MakeFirst()
{
    TRecordFormProfile p;
    p.Name = "First";
    p.FirstYMonth = 0;
    p.LastYMonth = 200603;
    p.PeriodRefusal = S("平成18年3月以前のデータのみ操作できます。");
    p.Pages = {
        {1, S("居宅サービス計画・実績入力"), S("居宅サービス　契約量"), S("居宅サービス（実績）当月合計"), true,
         QStringLiteral("TabSheetHomon"),
         {{1, S("身体介護"), false, QStringLiteral("Sintai"), S("時間")},
          {2, S("家事援助"), false, QStringLiteral("Kaji"), S("時間")},
          {3, S("移動援助"), false, QStringLiteral("Idou"), S("時間")},
          {4, S("移動援助（身体伴う）"), false, QStringLiteral("IdouSintai"), S("時間")},
          {5, S("日常生活支援"), false, QStringLiteral("Nitijou"), S("時間")}}},
        {2, S("デイサービス計画・実績入力"), S("デイサービス　契約量"), S("デイサービス（実績）当月合計"), true,
         QStringLiteral("TabSheetDay"),
         {{1, S("デイサービス"), true, QStringLiteral("Day"), S("回")},
          {2, S("食事"), true, QStringLiteral("DaySyokuji"), S("回")},
          {3, S("送迎"), true, QStringLiteral("DaySougei"), S("回")},
          {4, S("入浴"), true, QStringLiteral("DayNyuyoku"), S("回")}}},
        {3, S("短期入所サービス計画・実績入力"), S("短期入所サービス　契約量"), S("短期入所サービス（実績）当月合計"), true,
         QStringLiteral("TabSheetShort"),
         {{1, S("短期入所"), true, QStringLiteral("Short"), S("回")},
          {2, S("送迎"), true, QStringLiteral("ShortSougei"), S("回")}}},
    };
    p.ColumnWidths = {0, 26, 26, 42, 42, 0, 54, 180, 42, 42, 28, 38, 54, 20, 54, 20, 54, 100, 0};
    p.Header = {
        {0, BcDay, 1, 4, S("サービス提供")}, {1, BcDay, 1, 1, S("日")}, {1, BcWeek, 1, 1, S("曜")},
        {1, BcStart, 1, 1, S("開始")}, {1, BcEnd, 1, 1, S("終了")},
        {0, BcCode, 1, 2, S("サービス種類・内容")}, {1, BcCode, 1, 1, S("コード")}, {1, BcName, 1, 1, S("内　　　　　　容")},
        {0, BcJikan, 2, 1, S("実施\n時間")}, {0, BcJikantai, 2, 1, S("時間\n帯")}, {0, BcHelperNumber, 2, 1, S("人\n目")},
        {0, BcUnits, 1, 2, S("サービス")}, {1, BcUnits, 1, 1, S("単位")}, {1, BcPoint, 1, 1, S("金額")},
        {0, FcHonninOver, 1, 2, S("負担金")}, {1, FcHonninOver, 1, 2, S("（本人）")},
        {0, FcHuyouOver, 1, 2, S("負担金")}, {1, FcHuyouOver, 1, 2, S("（扶養者）")},
        {0, FcHelperName, 2, 1, S("ヘルパー名")},
    };
    p.RecordSheet = &RecordSheetFirst;
    p.Dialog = &DialogFirst;
    p.Totals = &CalcMonthTotals;   // not used: the band forms sum their lines
    p.Close = &NoCloseChecks;      // the band forms ask LineSumCloseQuestions
    p.Breakdown = &SyoguLayoutFor;
    p.GendoDialog = "First";
    p.AdditionPanels = false;
    p.HouKubunNames = {QString(), S("身障"), S("知的"), S("児童"), QString()};
    p.Band = &BandRulesFirst();
    p.Width = 1150;
    return p;
}

} // namespace

const TRecordFormProfile& RecordFormProfileFirst()
{
    static const TRecordFormProfile p = MakeFirst();
    return p;
}

} // namespace nb::records
