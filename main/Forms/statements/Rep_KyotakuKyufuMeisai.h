#pragma once
// The benefit statement report of every revision: the sheet laid out from the revision's
// profile (areas, cell runs, totals rows, grant area, margins and bands), filled sheet by
// sheet from the statements the engine (UnitKyufuMeisai) built. The five revision classes
// (Rep_KyotakuKyufuMeisai_R0304 and the others) are thin entries that pick their profile.
//
// A value wider than its cells is printed whole over the cell run in a condensed font, and
// the sheets where that happened are named in a warning after the layout.
#include "main/base/BaseLRepU.h"
#include "UnitKyufuMeisai.h"

#include <QHash>
#include <vector>

class TRepKyotakuKyufuMeisai : public TBaseLRep {
    Q_OBJECT
public:
    TRepKyotakuKyufuMeisai(const UnitKyufuMeisai::TMeisaiProfile& profile, QWidget* owner);

    // The print dialog's entry: service month, an unused integer, the office id and the paying
    // municipality id as texts, an unused integer. Reads the month, shows the no-data message
    // or the preview. Database errors reach the caller.
    void PreviewMonth(int month, int unused1, const QString& office, const QString& sichoson, int unused2);
    // The same without showing anything: builds the statements and their sheets; false (with
    // the message shown) when there is nothing to print or the office lacks its unit price.
    bool PrepareMonth(int month, const QString& office, const QString& sichoson);
    // Builds the statements of the given recipients' rows (all of one office and month).
    void SetInputs(std::vector<UnitKyufuMeisai::TMeisaiInput> inputs);

    const UnitKyufuMeisai::TMeisaiProfile& Profile() const { return profile_; }
    const std::vector<UnitKyufuMeisai::TMeisaiStatement>& Statements() const { return statements_; }
    // "山田　太郎（1234567890） 1枚目" for every sheet with a value printed condensed.
    const QStringList& OverflowSheets() const { return overflowSheets_; }
    // Lays out every sheet from the first one (pages for checks and PDF output).
    std::vector<nb::report::Page> LayoutAllSheets();

    int ServiceYM = 0;

private:
    struct CellRun {
        std::vector<nb::report::TLRItem*> cells;
        nb::report::TLRItem* overlay = nullptr;  // the whole text, condensed, when it overflows
    };
    void buildLayout();
    void buildHeader();
    void buildCap();
    void buildKanri();
    void buildKinds();
    void buildLines();
    void buildTotals();
    void buildGrants();
    void buildSheetNumbers();
    nb::report::TLRItem* label(nb::report::TLRPanel* p, const QRectF& r, const QString& text, double pt = 7.5,
                               nb::report::HAlign a = nb::report::HAlign::Center);
    nb::report::TLRItem* single(nb::report::TLRPanel* p, const QString& group, const QRectF& r, double pt = 9,
                                nb::report::HAlign a = nb::report::HAlign::Left);
    void cells(nb::report::TLRPanel* p, const QString& group, double x, double y, double w, double h, int n);
    void setGroup(const QString& group, const QString& text);
    void fillCurrentSheet();

    const UnitKyufuMeisai::TMeisaiProfile& profile_;
    std::vector<UnitKyufuMeisai::TMeisaiStatement> statements_;
    nb::report::MemoryRowSource sheets_;  // one row per sheet: statement index, sheet index
    QHash<QString, CellRun> runs_;
    QHash<QString, nb::report::TLRItem*> singles_;
    QStringList overflowSheets_;
    std::vector<UnitKyufuMeisai::TSyukeiRow> rowTemplate_;
};
