#pragma once
// The proxy-receipt notice "介護給付費代理受領のお知らせ" on A4 landscape: per recipient of the
// month at the office one sheet with the notice twice side by side, the left copy for the
// recipient and the right one, marked "（控）", for the office. The amount, its seven boxes
// and the breakdown come from UnitDairiJuryou; this form reads the month's rows and lays
// them out. Reading only; every layout run starts again from the first recipient.
#include "BaseLRepU.h"
#include "UnitSeikyuRead.h"

#include <QStringList>
#include <memory>

class TRepDairiJuryouA4_2 : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepDairiJuryouA4_2(QWidget* parent = nullptr);
    ~TRepDairiJuryouA4_2() override;

    // The entry: billing month YYYYMM and office id.
    void PreviewDairiJuryou(int month, int office);

    nb::report::TLRLayoutPanel* LRLayoutPanel1 = nullptr;  // strip above the copies
    nb::report::TLRGridPanel* LRGridPanel1 = nullptr;
    nb::report::TLRSubPanel* LRLayoutPanel3 = nullptr;     // one copy
    nb::report::TLRLayoutPanel* LRLayoutPanel5 = nullptr;  // strip below the copies
    nb::report::TLRGrid* LRLayoutPanelKyotaku = nullptr;   // the breakdown rows
    nb::report::TLRSubPanel* LRSubPanelKyotaku = nullptr;

    // Recipients whose amount did not fit the seven boxes in the last layout run.
    const QStringList& OverflowNames() const { return overflowNames_; }

private:
    class MonthSource;
    void buildLayout();
    void LRLayoutPanel3BeforePrint();
    nb::report::TLRSubPanel* LRGridPanel1PrintPanel(int col);
    nb::report::TLRSubPanel* LRLayoutPanelKyotakuPrintPanel(int row);
    void ActPageAfterPrintExecute();

    int month_ = 0, office_ = 0;
    QString serviceMonth_;
    std::unique_ptr<MonthSource> source_;
    QStringList overflowNames_;   // of the run in progress
    QStringList runOverflow_;
};

extern TRepDairiJuryouA4_2* RepDairiJuryouA4_2;
