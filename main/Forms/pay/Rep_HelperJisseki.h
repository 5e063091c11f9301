#pragma once
// The activity record "ヘルパー活動内容明細書": for one care worker or all, the month's
// activity rows (day, recipient, visit time, hours, the amounts by category) on A4 portrait,
// 37 rows a page, the worker's sums of amounts and hours at the foot of its last page. One
// layout for the three revisions (TRepHelperJisseki before 2006-04 with four categories and an
// empty "区分" column, TRepHelperJisseki_H1804 and _H1810 with five); each revision class only
// chooses its profile. Pages, categories and sums come from UnitHelperPayPrint; this form
// reads the month's workers at its entry and each worker's rows when the page loop reaches
// the worker (so the first page shows at once however large the month), and lays the pages
// out. Every layout run (preview, zoom, print) starts again from the first worker. Reading
// only.
#include "BaseLRepU.h"
#include "UnitHelperPayPrintDb.h"

#include <memory>

class TRepHelperJissekiBase : public TBaseLRep {
    Q_OBJECT
public:
    TRepHelperJissekiBase(UnitHelperPayPrint::TJissekiRevision revision, QWidget* parent);
    ~TRepHelperJissekiBase() override;

    // The entry: month YYYYMM and worker id (0: every worker with rows in the month). Reads the
    // rows and the footer, then shows the preview.
    void PreviewMonth(int month, int helperId);

    UnitHelperPayPrint::TJissekiRevision Revision() const { return revision_; }

    // ---- components ----
    nb::report::TLRLayoutPanel* LRLayoutPanelHead = nullptr;
    nb::report::TLRItem* ItemHelperName = nullptr;
    nb::report::TLRGridPanel* LRGridPanel1 = nullptr;
    nb::report::TLRSubPanel* LRSubPanelHeading = nullptr;
    nb::report::TLRSubPanel* LRSubPanelData = nullptr;
    nb::report::TLRLayoutPanel* LRLayoutPanelGokei = nullptr;
    nb::report::TLRItem* ItemFooter = nullptr;

private:
    class PageSource;
    void build();
    const UnitHelperPayPrint::TJissekiPage* current() const;
    QString currentHelperName() const;
    void DataBeforePrint(nb::report::TLRPanel& p, nb::report::PrintStatus& status);
    void GokeiBeforePrint(nb::report::TLRPanel& p);

    UnitHelperPayPrint::TJissekiRevision revision_;
    int categories_ = 5;   // amount categories printed (4 in the first revision)
    std::unique_ptr<PageSource> source_;
    int gridRow_ = 0;
    std::vector<nb::report::TLRItem*> dataItems_;   // the data row's cells, left to right
};

// The first revision (months before 2006-04).
class TRepHelperJisseki : public TRepHelperJissekiBase {
public:
    explicit TRepHelperJisseki(QWidget* parent = nullptr);
    ~TRepHelperJisseki() override;
};
extern TRepHelperJisseki* RepHelperJisseki;
