#pragma once
// The revision profiles of the monthly record form: one frame (Form_ServiceJissekiFrame)
// serves every record-form revision, and a profile row says what a revision has: its period,
// the amount pages and captions per kind, the visit-list columns with their two header rows,
// the visit-entry dialog and the record sheet a month uses, the totals computation, the
// close checks and the breakdown layout. The current form (2012-04 on) is the first row; the
// older revisions add rows (more pages, a subsidy panel, check-box cells, two cap panels).
//
// Pure data and lookups: no widgets, no database.

#include "UnitBandCoding.h"
#include "UnitGendoRewrite.h"
#include "UnitJissekiMonth.h"
#include "UnitMonthTotal.h"
#include "UnitMonthTotalEra.h"
#include "UnitVisitEntry.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace nb::records {

// One amount row of a contract page: content, caption, shown in times (not hours).
struct TAmountRow {
    int Content = 0;
    QString Caption;
    bool Times = false;
    QString PanelPrefix;       // Sintai, Kaji, ... (the panels' names begin with it)
    QString Unit;              // the label after the values ("時間", "日"); empty: "(H)"/"(回)" on the caption
};

// The dialog a kind's new visit and edit open: the visit-entry dialog, or the entry dialog of
// a service without entry logic (day service FormEntDay, short stay FormEntTanki, community
// living FormEntSeikatu), whose result is ignored.
enum class TKindEntry { Visit, Day, Tanki, Seikatu };

// What the form shows for one service kind.
struct TKindPage {
    int Kind = 0;
    QString Title;             // the window caption's title; empty: the caption is left as it is
    QString KeiyakuTitle;      // PanelKeiyakuTitle
    QString GokeiTitle;        // PanelGokei
    bool ShowsJougen = false;  // PanelJougen (cap-reached day)
    QString PageName;          // TabSheetHomon / TabSheetIdou; empty: no sheet, the active one stays
    std::vector<TAmountRow> Rows;
    TKindEntry Entry = TKindEntry::Visit;
    // The 2006-10 rules' day service, short stay and community living: the amounts are whole
    // days shown as they stand and the used amounts are not counted (remaining = contracted);
    // the cap panel shows the cap-reached day only (the stored day is not read and no ceiling
    // is shown); the list's service column is named as the mobility services.
    bool WholeCounts = false;
    bool CapDayOnly = false;
    bool MobilityNames = false;
};

// The day-service sheet (TabSheetDay: day service, meals, transport, bathing) and the
// short-stay sheet (TabSheetShort: short stay, transport) of a kind, in whole numbers with the
// unit label; the older revisions' profiles share them.
TKindPage DayServicePage(int kind, const QString& unit);
TKindPage ShortStayPage(int kind, const QString& unit);

// A header cell of the visit list (row 0 or 1, spans).
struct TListHeaderCell {
    int Row = 0, Column = 0, RowSpan = 1, ColSpan = 1;
    QString Text;
};

struct TRecordFormProfile {
    const char* Name = "";
    int FirstYMonth = 0;       // the form works on months from here
    int LastYMonth = 0;        // ... to here (0: open)
    QString PeriodRefusal;     // what a month outside the period is told
    std::vector<TKindPage> Pages;
    std::vector<int> ColumnWidths;   // visit list, 0 hides
    std::vector<TListHeaderCell> Header;
    // The report class of the record sheet of a kind and month.
    QString (*RecordSheet)(int kind, int ymonth) = nullptr;
    // The visit-entry dialog of a kind and month.
    const TEntryDialogProfile& (*Dialog)(int kind, int ymonth) = nullptr;
    TMonthTotals (*Totals)(const TMonthTotalInput&) = nullptr;
    TCloseChecks (*Close)(const TCloseCheckInput&) = nullptr;
    TSyoguLayout (*Breakdown)(int ymonth) = nullptr;
    // The split of a visit's amount when the cap-reached day moves; null: the revision leaves
    // the stored lines as they are (the visit-entry dialog applies the day to new lines).
    TGendoSplit (*GendoSplit)(int ceiling, int soFar, const TGendoVisit& v) = nullptr;
    // Older revisions: the month totals by the era's rules (nullptr: Totals above), the
    // municipal subsidy panel, the upper-limit result items and the disability-class texts
    // (index 1..4; empty lists keep the current ones).
    const TMonthTotalEraProfile* Era = nullptr;
    bool JoseiPanel = false;
    QStringList JogenKanriItems;
    QStringList HouKubunNames;
    // The cap-reached day dialog the form opens ("H1904", "H1810" or "H1804").
    const char* GendoDialog = "H1904";
    // The totals panel has the addition units and the treatment-improvement panel.
    bool AdditionPanels = true;
    // The totals panel shows the social-welfare reduction ("社福軽減額").
    bool SyafukuPanel = false;
    // The list's service column shows the visit's content by name (not its service code).
    bool ListShowsContent = false;
    // The band-coded revisions before 2006-10: their coding rules. The form then lists every
    // stored line with its amounts, sums the lines as the month's totals, writes the line-sum
    // month row, rewrites the burdens by these rules when the cap-reached day moves, and picks
    // its contract page by the contract's kind (the service kind picks the contents shown).
    const TBandRules* Band = nullptr;
    int Width = 990;           // the window's width
    // The header's region name comes from the database's region table (M_TIIKI_KUBUN, the
    // classes before 2012-04) with the unit price in full-width digits; false: the 2012-04
    // class names.
    bool RegionFromTable = false;
    // The question asked when the typed adjusted amount exceeds a ceiling on leaving the field
    // (No returns to the field): none, the kind's ceiling when one is set (the current form),
    // or the recipient's home-care ceiling whatever the kind and also when it is 0 (2006-10,
    // 2007-04).
    enum class TJogenKekkaCap { None, KindCeiling, HomeCareCeiling };
    TJogenKekkaCap JogenKekkaCap = TJogenKekkaCap::None;

    const TKindPage* page(int kind) const;
    bool covers(int ymonth) const { return ymonth >= FirstYMonth && (LastYMonth == 0 || ymonth <= LastYMonth); }
};

// The older revisions' day kinds, added to a profile's pages: day service (kind 3), short stay
// (4) and community living (5), each in whole days on its own entry dialog, the cap panel
// showing the cap-reached day only; community living changes no caption or sheet.
// `mobilityNames`: the list's service column named as the mobility services.
void AddDayKindPages(TRecordFormProfile& p, bool mobilityNames);

const TRecordFormProfile& RecordFormProfileH2404();
// The 2007-10 (mobility to 2012-03), 2009-04, 2009-10 and 2010-10 revisions.
const TRecordFormProfile& RecordFormProfileH1910();
const TRecordFormProfile& RecordFormProfileH2104();
const TRecordFormProfile& RecordFormProfileH2110();
const TRecordFormProfile& RecordFormProfileH2210();
// The 2006-10 (mobility 2006-10 .. 2007-03) and 2007-04 (2007-04 .. 2007-08) forms.
const TRecordFormProfile& RecordFormProfileH1810();
const TRecordFormProfile& RecordFormProfileH1904();
// The 2006-04 form (2006-04 .. 2006-09; band-by-band coding, amounts in yen).
const TRecordFormProfile& RecordFormProfileH1804();
// The first revision's form (months before 2006-04): kind from the contract, two payers.
const TRecordFormProfile& RecordFormProfileFirst();

// Visit-list columns of the current form.
enum TVisitColumn {
    VcNone = 0, VcDay = 1, VcWeek = 2, VcStart = 3, VcEnd = 4, VcCode = 5, VcJikan = 6, VcHelperNumber = 7,
    VcSikaku = 8, VcHelperName = 9, VcTekiyou = 10, VcGaiId = 11, VcUnten = 12, VcContent = 13, VcCount = 14
};

// Line-list columns of the band-coded forms (one row per stored line).
enum TBandColumn {
    BcId = 0, BcDay = 1, BcWeek = 2, BcStart = 3, BcEnd = 4, BcContent = 5, BcCode = 6, BcName = 7, BcJikan = 8,
    BcJikantai = 9, BcHelperNumber = 10, BcUnits = 11, BcPoint = 12, BcOver = 13, BcHutan = 14, BcKyufu = 15,
    BcHelperName = 16, BcGaiId = 17, BcCount = 18
};
// The first revision's line list: columns 0 .. 12 as above, then both payers' boxes and burdens.
enum TFirstColumn {
    FcHonninOver = 13, FcHonninHutan = 14, FcHuyouOver = 15, FcHuyouHutan = 16, FcHelperName = 17, FcGaiId = 18,
    FcCount = 19
};

} // namespace nb::records
