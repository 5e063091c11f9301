#pragma once
// The municipality claim breakdown "市町村請求書内訳" of a service month: a page per paying
// municipality and office with the group's row and the recipients behind it, 32 lines a page.
// A group with more recipients continues on further pages that repeat its group row and
// headings. The lines are the month totals the group counts (also those of a group without
// municipality row). Reading only.
#include "BaseLRepU.h"
#include "PlanRowSource.h"
#include "Rep_SichosonSeikyu2.h"
#include "UnitSichosonSeikyuRead.h"

#include <memory>

class TRepSichosonSeikyu2Detail : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepSichosonSeikyu2Detail(QWidget* parent = nullptr);
    ~TRepSichosonSeikyu2Detail() override;

    // The entry: the service month YYYYMM.
    void PreviewMonth(int serviceMonth);

    nb::report::TLRGridPanel* LRGridPanelGroup = nullptr;
    nb::report::TLRSubPanel* SubPanel1 = nullptr;
    nb::report::TLRGridPanel* LRGridPanelDetail = nullptr;
    nb::report::TLRSubPanel* LRSubPanelDetail = nullptr;

private:
    void SubPanel1BeforePrint(nb::report::PrintStatus& status);
    void LRSubPanelDetailBeforePrint(nb::report::PrintStatus& status);
    int load();

    int month_ = 0;
    TSichosonHead head_;
    std::vector<nb::billing::TSichosonRow> groups_;
    std::vector<std::vector<nb::billing::TSichosonLine>> lines_;
    std::vector<nb::billing::TDetailPage> pages_;
    int lineCount_ = 0; // lines laid out on the current page
    std::unique_ptr<TPlanRowSource> source_;
};

extern TRepSichosonSeikyu2Detail* RepSichosonSeikyu2Detail;
