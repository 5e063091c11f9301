#pragma once
// The home-care service provision record sheet of every revision from 2006-10: the sheet laid
// out from the revision's profile (title, header block, column heads, the line rows of the
// lines-per-sheet choice, the totals area with its struck cells, the sheet numbers), filled
// sheet by sheet from the sheets the engine (UnitJissekiKiroku) built. The revision classes
// (Rep_KyotakuSienJissekiKiroku2_H3004 and the others) are thin entries that pick their profile.
//
// The lines-per-sheet choice (31 or 22) is the setting "JissekiWidth" (0 or 1), read at every
// entry and written when the window closes.
#include "main/base/BaseLRepU.h"
#include "UnitJissekiKiroku.h"
#include "UnitJissekiKirokuQuery.h"

#include <array>
#include <vector>

class QComboBox;

class TRepKyotakuSienJissekiKiroku : public TBaseLRep {
    Q_OBJECT
public:
    TRepKyotakuSienJissekiKiroku(const UnitJissekiKiroku::TKirokuProfile& profile, QWidget* owner);

    // The print dialog's entry: every recipient with a month total of the service in the
    // month (of the office when `officeId` is above 0; of the paying municipality when its
    // text is a whole number above 0). Shows the no-data message or the preview.
    void PreviewMonth(int month, const QString& sichoson, int serviceId, int officeId = 0);
    // The record forms' entry: one recipient at one office.
    void PreviewRecipient(int riyousyaId, int month, const QString& sichoson, int serviceId, int officeId);
    // Reads the rows and builds the sheets without showing anything; false (with the
    // message shown) when there is nothing to print.
    bool Prepare(const UnitJissekiKiroku::TKirokuSelection& sel);
    // Builds the sheets of the given rows at the current lines-per-sheet choice.
    void SetInputs(std::vector<UnitJissekiKiroku::TKirokuInput> inputs);

    const UnitJissekiKiroku::TKirokuProfile& Profile() const { return profile_; }
    const std::vector<UnitJissekiKiroku::TKirokuReport>& Reports() const { return reports_; }
    int LinesPerSheet() const { return lines_; }
    // Lays out every sheet from the first one (pages for checks and PDF output).
    std::vector<nb::report::Page> LayoutAllSheets();

    // ---- components ----
    QComboBox* ComboBoxMeisaiLine = nullptr;

    void FormClose() override;
    void ComboBoxMeisaiLineChange();

    int ServiceYM = 0;

private:
    struct RowItems {
        std::vector<nb::report::TLRItem*> cells;  // one per column
    };
    void buildLayout();
    // The one-row-per-line sheets (before 2006-10, the care-worker sheet, the mobility
    // sheets): their own header, column table, rows and totals, from the profile's kind.
    void buildLineLayout();
    void buildLineTitle();
    void buildLineHeader();
    void buildLineHeads();
    void buildLineRows();
    void buildLineTotals();
    void buildBookTotals();
    void fillLineSheet();
    void buildTitle();
    void buildHeader();
    void buildHeads();
    nb::report::TLRLayoutPanel* buildLines(int count);
    void buildTotals();
    void buildFooter();
    void applyLines(int count);
    void fillCurrentSheet();
    void strikeTotals(nb::report::TLRPanel& p);
    nb::report::TLRItem* label(nb::report::TLRPanel* p, const QRectF& r, const QString& text, double pt = 7,
                               nb::report::HAlign a = nb::report::HAlign::Center);
    std::vector<nb::report::TLRItem*> digits(nb::report::TLRPanel* p, double x, double y, double w, double h, int n);

    const UnitJissekiKiroku::TKirokuProfile& profile_;
    std::vector<UnitJissekiKiroku::TKirokuInput> inputs_;
    std::vector<UnitJissekiKiroku::TKirokuReport> reports_;
    nb::report::MemoryRowSource sheets_;  // one row per sheet: report index, sheet index
    int lines_ = 31;

    nb::report::TLRItem *itemTitle_ = nullptr, *itemName_ = nullptr, *itemKeiyaku_ = nullptr,
                        *itemSichosonName_ = nullptr, *itemJigyosyaName_ = nullptr, *itemPageMax_ = nullptr,
                        *itemPageNo_ = nullptr;
    std::vector<nb::report::TLRItem*> itemJukyuNo_, itemSichoson_, itemJigyosya_;
    nb::report::TLRLayoutPanel* lines31_ = nullptr;
    nb::report::TLRLayoutPanel* lines22_ = nullptr;
    std::vector<RowItems> rows31_, rows22_;
    // Totals: per row plan, rates 0-3, provided; the addition counts.
    std::array<std::array<nb::report::TLRItem*, 6>, UnitJissekiKiroku::TotalsRows> totals_{};
    std::array<nb::report::TLRItem*, 3> counts_{};
    // Column x positions of the totals area: plan hours, plan rides, rates, hours, rides.
    double tx_[10] = {};
    double totalsRowTop_ = 30, totalsRowH_ = 18;

    // One-row-per-line sheets.
    enum class LineField { Day, Week, Naiyo, Code, PlanStart, PlanEnd, PlanHours, Start, End, Hours, Helper, Hutan,
                           HutanMark, Huyou, HuyouMark, Blank, Ikou, HelperName };
    struct LineCol {
        LineField field;
        QString head, group, sub;
    };
    struct LineRowItems {
        std::vector<nb::report::TLRItem*> cells;  // one per column (null for the code column)
        std::vector<nb::report::TLRItem*> code;   // the six code cells
        nb::report::TLRShape* marks[2] = {nullptr, nullptr};  // the filled cap-reached squares
    };
    std::vector<LineCol> lineCols_;
    std::vector<double> lineX_;    // column edges
    double ox_ = 0;                // left offset of the sheet inside the page
    double footerX_ = -1;          // left of the sheet numbers (-1: at the right)
    std::vector<LineRowItems> lineRows_;
    // Totals rows: per row, per column, the item that shows a value (or null).
    std::vector<std::vector<nb::report::TLRItem*>> lineTotals_;
    std::vector<nb::report::TLRItem*> lineTotalLabels_;
    std::vector<nb::report::TLRItem*> keiyaku_, bookMarks_;
    std::vector<nb::report::TLRItem*> bookLabels_;  // ⅠＢ contract label and totals label
    nb::report::TLRItem *itemJidou_ = nullptr, *itemCap_ = nullptr, *itemHouKubun_ = nullptr;
};

// The record sheet of a recipient at an office for the record forms: home care (service 1)
// opens the sheet of the month's revision, another service the mobility sheet of the month
// (the record book from 2006-10, the outing-care sheet of 2006-04 to 2006-09). A mobility
// month before 2006-04 gives the "not available in this version" notice. Returns the report
// window, or nullptr when nothing was opened.
QWidget* PreviewJissekiKiroku(int officeId, int riyousyaId, int month, int serviceId, QWidget* owner = nullptr);
