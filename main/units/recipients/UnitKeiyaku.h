#pragma once
// The service contracts of a recipient (M_KEIYAKU) without widgets: the three revisions of
// the contract form as profiles given as data, the amount and certificate texts, the order
// of a sub-service's rows and what its newest row decides, the page states and their
// buttons, the entry check, contract history numbers and the rows a bulk end ends.
//
// Numbering: each revision shows its pages as (tab, page). The October 2006 form and the
// first form store that pair as it is; the April 2006 form stores the first form's pair
// (UnitConversion). Stored rows are never converted: each form reads them under its own
// numbering and leaves out the pairs it has no page for.
//
// Nothing here reads the database or knows a widget.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace nb::contracts {

enum class KRevision { First, H1804, H1810 };

// The unit of KEIYAKU_SERVICE_SU and USED_SERVICE_SU on a page.
enum class AmountUnit {
    HoursMinutes,  // minutes a month, entered as hours and minutes
    TimesX60,      // times a month, stored as times x 60 (home-care 通院等乗降介助)
    Days,          // days a month, as entered
    Times,         // times a month, as entered
    Months,        // months, as entered
};

struct TKeiyakuPageDef {
    QString caption;        // sub-page caption
    QString panelCaption;   // row caption of the kind panel
    AmountUnit unit;
    QString supplyColumn;   // M_RIYOUSYA column of the certificate amount
    int controlNo;          // number in the control names (…_1, …_2)
};

struct TKeiyakuTabDef {
    QString caption;
    QString prefix;         // control-name part: Kyotaku, Gaisyutu, Day, Tanki, Seikatu
    bool visible = true;
    QString supplyStart, supplyEnd;   // M_RIYOUSYA columns of the supply period
    // Office list. October 2006: SIEN_KUBUN_ID = officeClass and JIGYO_SERVICE_ID =
    // officeService (0: the recipient's law category), own offices in use only. Older
    // revisions: M_JIGYO_SERVICE.JIGYO_SERVICE_NAIYOU_ID = officeClass and its HOU_KUBUN =
    // the law category, unfiltered.
    int officeClass = 0;
    int officeService = 0;
    bool gridDoubleClick = false;     // a double click on its grids runs 編集
    std::vector<TKeiyakuPageDef> pages;
};

struct TKeiyakuProfile {
    KRevision revision;
    QString formClass;      // TFormRiyousyaKeiyaku_H1810
    QString objectName;     // FormRiyousyaKeiyaku_H1810
    int clientWidth = 999;
    std::vector<TKeiyakuTabDef> tabs;
    bool convertPairs = false;        // April 2006: (tab, page) <-> stored pair
    bool ownOfficesInUse = true;      // the office query of October 2006
    bool hideHiddenRecipients = true; // NON_DISPLAY recipients left out of the list
    int categories = 4;               // law categories with a column in the list
    QString lawCaption;               // "障害区分" / "法区分"
    QStringList lawTexts;             // header texts of HOU_KUBUN 1..
    QStringList lawColumns;           // list columns of HOU_KUBUN 1..
    bool comboShowsCode = true;       // "1-名前" (October 2006) or " 名前"
    bool bulkEnd = true;              // the 一括契約終了 button
    bool ownSaveMessage = true;       // a failed save says "契約情報の登録に失敗しました。"
    int amountColumnWidth = 60;
    bool boldTitles = false;

    const TKeiyakuTabDef& tab(int tab) const { return tabs.at(std::size_t(tab - 1)); }
    const TKeiyakuPageDef* page(int tab, int page) const;
    // The stored pair of a page, and the page of a stored pair (nullopt: no page shows it).
    std::pair<int, int> storedPair(int tab, int page) const;
    std::optional<std::pair<int, int>> pageOf(int kind, int sub) const;
};

const TKeiyakuProfile& KeiyakuProfileH1810();
const TKeiyakuProfile& KeiyakuProfileH1804();
const TKeiyakuProfile& KeiyakuProfileFirst();

// ---------------------------------------------------------------------------------------------
// Amounts and texts

// A grid cell: 0 "-----"; 90 minutes "1.30H"; 180 (times x 60) "3回"; "3日", "3回", "2ヶ月".
QString AmountListText(AmountUnit unit, int value);
// The certificate amount beside the contract amount: "（支給量：1時間30分／月）",
// "（支給量：3回／月）", "支給量：（12日／月）", ...; none shows dashes.
QString SupplyText(AmountUnit unit, int value);
// A day in the header's long era form, "平成18年10月01日"; nullopt when it is no day.
std::optional<QString> EraLongDate(int ymd);
// "（支給期間 ： 平成18年10月01日　～　--年--月--日）".
QString SupplyPeriodText(int start, int end);
// The period cell of a grid row: "H18/10/01～H19/03/31" (an open end leaves nothing after ～).
QString PeriodCellText(int start, int end);

// An amount as its entry fields: hours and minutes, or the count in `first`.
struct TAmountFields {
    QString first;
    QString minutes;
};
TAmountFields AmountToFields(AmountUnit unit, int value);
// The stored value of the fields (empty counts as 0); nullopt when a field holds anything
// but digits.
std::optional<int> AmountFromFields(AmountUnit unit, const QString& first, const QString& minutes);
bool HasMinutes(AmountUnit unit);

// ---------------------------------------------------------------------------------------------
// Rows

inline bool IsRunningReason(int reason) { return reason == 1 || reason == 3; }
inline bool IsEndingReason(int reason) { return reason == 2 || reason == 4; }

struct TKeiyakuRow {
    int riyousyaId = 0;
    int riyousyaHistoryNo = 0;
    int kind = 0;            // JIGYO_SERVICE_NAIYOU_ID (stored numbering)
    int sub = 0;             // KEIYAKU_SERVICE_ID
    int historyNo = 0;
    int entryDate = 0;
    int jigyosyaId = 0;
    int amount = 0;          // KEIYAKU_SERVICE_SU
    int start = 0;
    int end = 0;
    int used = 0;            // USED_SERVICE_SU
    int reason = 0;          // HENKOU_RIYUU_ID
    int kisaiNo = 0;
    int yobi = 0;
    int outputFlag = 0;
    QString officeName;      // M_JIGYOSYA.JIGYOSYA_NAME (lists only)
    QString reasonName;      // M_KEIYAKU_RIYUU.KEIYAKU_RIYUU_NAME (lists only)
};

// List order of one sub-service: start day descending; on equal start days an ending row
// before a running one; then the newer entry (higher HISTORY_NO) first. So the first row tells
// whether the newest contract still runs.
void SortKeiyakuRows(std::vector<TKeiyakuRow>& rows);
bool ListsBefore(const TKeiyakuRow& a, const TKeiyakuRow& b);

// The cells of a grid row (nine columns).
QStringList KeiyakuCells(const TKeiyakuRow& row, AmountUnit unit);

// Is rows[index] (in list order) a running contract: a start row (reason 1 or 3) that no
// ending row listed before it with the same KISAI_NO has ended.
bool IsRunningRow(const std::vector<TKeiyakuRow>& rows, std::size_t index);

// The next HISTORY_NO of a sub-service: the greatest + 1, 1 when there is none.
int NextKeiyakuHistoryNo(const std::vector<int>& historyNos);

// ---------------------------------------------------------------------------------------------
// Page states and buttons

enum class PageState { NoSupply, Browse, New, Edit, End };
inline bool IsEntering(PageState s) { return s == PageState::New || s == PageState::Edit || s == PageState::End; }

struct TPageButtons {
    bool save = false, edit = false, add = false, end = false, cancel = false, del = false;
    bool gridEnabled = false;
    bool panelEnabled = false;
    bool panelGreyed = false;
};
// The buttons of a state; outside an entry the sub-service's newest row (when there is one)
// decides 契約追加 (ended) or 契約終了 (running). 削除 is off in the end state, whose
// キャンセル abandons the end.
TPageButtons PageButtons(PageState state, std::optional<int> newestReason);

// ---------------------------------------------------------------------------------------------
// The entry check

enum class KField { None, Reason, KisaiNo, Office, Amount, AmountMinutes, Start, End, Output };

struct TKeiyakuEntry {
    std::optional<int> reason;     // the chosen reason's code
    QString kisaiNo;
    std::optional<int> office;
    QString amount, amountMinutes;
    QString start, end;
    std::optional<int> output;
};

struct TKeiyakuCheckContext {
    PageState state = PageState::New;
    AmountUnit unit = AmountUnit::HoursMinutes;
    // (HISTORY_NO, KISAI_NO) of every row of the sub-service, ending rows included.
    std::vector<std::pair<int, int>> numbers;
    int loadedRow = -1;            // the row being edited
    int loadedKisaiNo = 0;         // its number as loaded
    std::function<std::optional<int>(const QString&)> parseDate;
};

struct TKeiyakuCheckFailure {
    QString message;
    KField field = KField::None;
};

// The checks in their order; the first failure with the field to focus.
std::optional<TKeiyakuCheckFailure> CheckKeiyaku(const TKeiyakuEntry& e, const TKeiyakuCheckContext& ctx);

// ---------------------------------------------------------------------------------------------
// Bulk end

struct TBulkEndPlan {
    std::vector<TKeiyakuRow> rows;   // the rows to end
    int startsAfterEnd = 0;          // of those, how many start after the end day
};
// Per recipient, history row and sub-service the newest row is ended when it runs (reason 1
// or 3), started on or before `startDay` and is not already ended by `endDay`. Every history
// row of a recipient counts.
TBulkEndPlan PlanBulkEnd(std::vector<TKeiyakuRow> rows, int startDay, int endDay);

} // namespace nb::contracts
