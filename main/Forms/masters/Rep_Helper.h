#pragma once
// The care-worker list "ヘルパー登録印刷" on the report base: every worker, hidden ones
// included, in id order, 21 two-line rows a page; the last page is filled up with empty ruled
// rows. Opened by the care-worker master's 印　刷, which owns it.

#include "BaseLRepU.h"
#include "UnitSyokuin.h"

class TRepHelper : public TBaseLRep {
    Q_OBJECT
public:
    // Builds the page and, unless `preview` is false (tests lay pages out themselves), reads
    // the workers and shows the preview.
    explicit TRepHelper(QWidget* owner = nullptr, bool preview = true);
    ~TRepHelper() override;

    // Reads the workers into the master data.
    void LoadRows();
    // The same from rows given (tests, benchmarks).
    void SetRows(const std::vector<nb::masters::THelperListRow>& rows);

    nb::report::MemoryRowSource sqlHelper;
    nb::report::TLRItem* ItemDate = nullptr;

private:
    void build();
    nb::report::TLRSubPanel* LRSubPanel1 = nullptr;
    nb::report::TLRGridPanel* LRGridPanel1 = nullptr;
};

extern TRepHelper* RepHelper;
