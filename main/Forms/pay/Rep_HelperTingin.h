#pragma once
// The wage ledger "ヘルパー賃金台帳印刷": for one care worker or all, a year's pay rows on A4
// landscape, a page per worker (by kana reading, then id): the thirty pay and deduction items
// down the side, the twelve months across. Captions are read at every entry. Reading only.
#include "BaseLRepU.h"
#include "UnitHelperPayPrintDb.h"

class TRepHelperTingin : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepHelperTingin(QWidget* parent = nullptr);
    ~TRepHelperTingin() override;

    // The entry: year and worker id (0: every worker with a pay row in the year).
    void PreviewYear(int year, int helperId);

    // ---- components ----
    nb::report::TLRItem* ItemTitle = nullptr;
    nb::report::TLRItem* ItemHelperName = nullptr;
    nb::report::TLRGridPanel* LRGridPanel1 = nullptr;
    nb::report::TLRSubPanel* LRSubPanel1 = nullptr;

private:
    void build();
    void RowBeforePrint(int row);

    std::vector<UnitHelperPayPrint::TTinginWorker> workers_;
    UnitHelperPayPrint::TMeisaiFormats formats_;
    UnitHelperPayPrint::TTinginTable table_{};
    nb::report::MemoryRowSource source_;
    std::vector<nb::report::TLRItem*> cells_;   // caption, then January to December
};
extern TRepHelperTingin* RepHelperTingin;
