#pragma once
// The pay totals "ヘルパー支給集計": one page with the month's sums of the fifteen pay and
// fifteen deduction items over every care worker's pay row, under their captions, and the
// number of workers paid. Opened by the activity form's "集計印刷", which owns it. Captions
// are read at every entry. Reading only.
#include "BaseLRepU.h"
#include "UnitHelperPayPrintDb.h"

class TRepHelperSyukei : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepHelperSyukei(QWidget* parent = nullptr);
    ~TRepHelperSyukei() override;

    // The entry: the activity month YYYYMM.
    void PreviewMonth(int month);

    // ---- components ----
    nb::report::TLRItem* ItemTitle = nullptr;
    nb::report::TLRItem* ItemPeriod = nullptr;
    nb::report::TLRItem* ItemNinzu = nullptr;
    nb::report::TLRGridPanel* LRGridPanel1 = nullptr;
    nb::report::TLRSubPanel* LRSubPanel1 = nullptr;

private:
    void build();
    void RowBeforePrint(int row);

    std::optional<UnitHelperPayPrint::TSyukeiSums> sums_;
    UnitHelperPayPrint::TMeisaiFormats formats_;
    nb::report::MemoryRowSource source_;
    std::vector<nb::report::TLRItem*> cells_;   // pay caption, pay sum, gap, deduction caption, deduction sum
};
extern TRepHelperSyukei* RepHelperSyukei;
