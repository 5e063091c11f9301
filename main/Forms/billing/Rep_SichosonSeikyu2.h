#pragma once
// The municipality claim list "市町村請求書一覧" of a service month: 35 rows a page, one per
// paying municipality and office, the totals on the last page only (earlier pages show an
// empty framed totals line). Its entry reads the month's rows itself, so the claim-month line
// and the rows always belong to the same month. Reading only.
#include "BaseLRepU.h"
#include "PlanRowSource.h"
#include "UnitSichosonSeikyu.h"

#include <memory>

// The head both municipality reports share: title, claim-month line and column headings.
struct TSichosonHead {
    nb::report::TLRItem* ItemEra = nullptr;
    nb::report::TLRItem* ItemY1 = nullptr;
    nb::report::TLRItem* ItemY2 = nullptr;
    nb::report::TLRItem* ItemM1 = nullptr;
    nb::report::TLRItem* ItemM2 = nullptr;
    void setMonth(int serviceMonth);
};
TSichosonHead AddSichosonHead(nb::report::TLightRep& rep, const QString& title, double gapAfterMonth);
// The seven column widths of both reports (the page width inside the margins).
extern const double SichosonColumnWidths[7];
// A row of seven framed cells in `panel` at height `top`; amounts right-aligned.
void AddSichosonCells(nb::report::TLRPanel& panel, const QString& prefix, double top, double height,
                      const QStringList& texts = {});

class TRepSichosonSeikyu2 : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepSichosonSeikyu2(QWidget* parent = nullptr);
    ~TRepSichosonSeikyu2() override;

    // The entry: the service month YYYYMM.
    void PreviewMonth(int serviceMonth);
    bool ActPrintPrepareExecute(QObject* sender) override;

    nb::report::TLRGridPanel* LRGridPanel1 = nullptr;
    nb::report::TLRSubPanel* SubPanel1 = nullptr;
    nb::report::TLRLayoutPanel* L3 = nullptr;

    // The running totals of the layout run (zeroed when a run starts).
    nb::billing::TSichosonTotals Totals;

private:
    void SubPanel1BeforePrint(nb::report::PrintStatus& status);
    void L3BeforePrint(nb::report::PrintStatus& status);
    int load();

    int month_ = 0;
    TSichosonHead head_;
    std::vector<nb::billing::TSichosonRow> rows_;
    std::vector<nb::billing::TListPage> pages_;
    int rowOnPage_ = 0;
    std::unique_ptr<TPlanRowSource> source_;
};

extern TRepSichosonSeikyu2* RepSichosonSeikyu2;
