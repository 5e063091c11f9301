// Record-form profiles of the 2007-10, 2009-04, 2009-10 and 2010-10 revisions: the current
// form's layout with the era's month totals, subsidy panel, upper-limit items, visit-entry
// dialog and record sheets.
#include "UnitMonthTotalEra.h"
#include "UnitRecordFormProfile.h"

namespace nb::records {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

QString RecordSheetEra(int kind, int)
{
    return kind == KindIdou ? QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810")
                            : QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1810");
}

const TEntryDialogProfile& DialogH1910(int, int) { return EntryProfileH1910(); }
// The 2009-2011 forms open their own dialog for home care and mobility alike.
const TEntryDialogProfile& DialogH2104(int, int) { return EntryProfileH2104(); }
const TEntryDialogProfile& DialogH2110(int, int) { return EntryProfileH2110(); }
const TEntryDialogProfile& DialogH2210(int, int) { return EntryProfileH2210(); }

TRecordFormProfile MakeEra(const char* name, const TMonthTotalEraProfile& era, int first, int last,
                           const TEntryDialogProfile& (*dialog)(int, int), bool halfWidthCaption)
{
    TRecordFormProfile p = RecordFormProfileH2404();
    p.Name = name;
    p.FirstYMonth = first;
    p.LastYMonth = last;
    p.PeriodRefusal = S("この画面で操作できないサービス提供月です。");
    for (TKindPage& pg : p.Pages)
        if (pg.Kind == KindKyotaku)
            pg.Rows[2].Caption = halfWidthCaption ? S("通院介助(身体伴う)") : S("通院介助（身体伴う）");
    // The visit list of these rules has the 2006-10 widths: day .. qualification as they
    // stand, the name and remarks narrowed so that no column runs past the list's edge.
    p.ColumnWidths = RecordFormProfileH1810().ColumnWidths;
    p.RecordSheet = &RecordSheetEra;
    p.Dialog = dialog;
    p.Era = &era;
    p.JoseiPanel = true;
    p.RegionFromTable = true;
    p.JogenKekkaCap = TRecordFormProfile::TJogenKekkaCap::None;
    p.JogenKanriItems = halfWidthCaption
        ? QStringList{S("0:上限管理なし"), S("1:自事業所分で上限超過"), S("2:自事業所分と関係事業所分を合算しても上限以下"),
                      S("3:自事業所分と関係事業所分を合算して上限超過")}
        : QStringList{S("0:上限管理なし"), S("1:他事業者の利用者負担額は発生しない"), S("2:負担上限月額以下のため調整なし"),
                      S("3:負担上限月額超過のため調整あり")};
    // The day kinds: nothing counted against the contract, the cap panel shown without a
    // ceiling or stored day.
    AddDayKindPages(p, false);
    // From 2006-10 the register stores 3 for mental and 4 for children.
    p.HouKubunNames = {QString(), S("身障障害"), S("知的障害"), S("精神障害"), S("障害児")};
    return p;
}

} // namespace

const TRecordFormProfile& RecordFormProfileH1910()
{
    // Home care 2007-09 .. 2009-03; mobility 2007-09 .. 2012-03.
    static const TRecordFormProfile p = MakeEra("H1910", MonthTotalEra_H1910, 200709, 201203, &DialogH1910, false);
    return p;
}

const TRecordFormProfile& RecordFormProfileH2104()
{
    static const TRecordFormProfile p = MakeEra("H2104", MonthTotalEra_H2104, 200904, 200909, &DialogH2104, true);
    return p;
}

const TRecordFormProfile& RecordFormProfileH2110()
{
    static const TRecordFormProfile p = MakeEra("H2110", MonthTotalEra_H2110, 200910, 201009, &DialogH2110, true);
    return p;
}

const TRecordFormProfile& RecordFormProfileH2210()
{
    static const TRecordFormProfile p = MakeEra("H2210", MonthTotalEra_H2210, 201010, 201203, &DialogH2210, true);
    return p;
}

} // namespace nb::records
