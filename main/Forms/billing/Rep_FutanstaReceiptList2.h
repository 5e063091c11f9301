#pragma once
// The co-payment list "請　求　一　覧　表" of a month: the recipients with month totals with
// delivered visits, numbered, with their certificate numbers and four amount columns for the
// co-payment account, 39 a page under a heading row. Reading only.
#include "BaseLRepU.h"
#include "platform/db/Database.h"
#include "platform/report/QueryRowSource.h"

#include <memory>

class TRepFutanstaReceiptList2 : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepFutanstaReceiptList2(QWidget* parent = nullptr);
    ~TRepFutanstaReceiptList2() override;

    // The entry: the month YYYYMM.
    void PreviewMonth(int month);
    bool ActPrintPrepareExecute(QObject* sender) override;

    // The month label ("平成１５年４月分").
    static QString MonthLabel(int month);

    nb::report::TLRGrid* GridMeisai = nullptr;
    nb::report::TLRSubPanel* LRSubPanelHead = nullptr;
    nb::report::TLRSubPanel* LRSubPanelData = nullptr;

private:
    void LRSubPanelDataBeforePrint(nb::report::PrintStatus& status);

    int month_ = 0;
    int number_ = 1;
    std::unique_ptr<nb::db::Query> IBQueryMonth;
    std::unique_ptr<nb::report::QueryRowSource> source_;
};

extern TRepFutanstaReceiptList2* RepFutanstaReceiptList2;
