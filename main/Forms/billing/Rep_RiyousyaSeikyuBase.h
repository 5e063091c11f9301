#pragma once
// The layout of the recipient invoice and receipt on the report engine, shared by the four
// revision classes (TRepRiyousyaSeikyu_H2404, _H1810, _H1804 and TRepRiyousyaSeikyu), which
// only choose their revision profile. The document itself (lines, pages, sums, amount, cost
// summary) comes from the engine of UnitRiyousyaSeikyu; this form reads each recipient's rows
// when the page loop reaches the recipient and lays the engine's pages out: the header
// panel L1, the visit grid LRGrid of 21 rows (20 visit lines Detail1, the totals row
// Gokei1) and the footer L2 with the cost summary box.
//
// Reading only. Every layout run (preview, zoom, page count, print) starts again from the
// first recipient with a freshly built document, so its counters and sums never carry over.
#include "BaseLRepU.h"
#include "UnitRiyousyaSeikyu.h"
#include "UnitSeikyuRead.h"

#include <memory>

class TRepRiyousyaSeikyuBase : public TBaseLRep {
    Q_OBJECT
public:
    TRepRiyousyaSeikyuBase(nb::billing::TSeikyuRevision revision, QWidget* parent = nullptr);
    ~TRepRiyousyaSeikyuBase() override;

    // The entry: month YYYYMM, office id, mode 1 invoices (any other value receipts). Sets the
    // titles and dates, binds the month's recipients as the master data and shows the preview.
    void PreviewSeikyu(int month, int office, int mode);

    const nb::billing::TSeikyuProfile& Profile() const { return *profile_; }
    int Mode() const { return mode_; }
    int Month() const { return month_; }
    int Office() const { return office_; }

    // ---- components (named as the layout names them) ----
    nb::report::TLRLayoutPanel* L1 = nullptr;
    nb::report::TLRLayoutPanel* Heading1 = nullptr;
    nb::report::TLRGridPanel* LRGridPanel = nullptr;
    nb::report::TLRGrid* LRGrid = nullptr;
    nb::report::TLRSubPanel* Detail1 = nullptr;
    nb::report::TLRSubPanel* Gokei1 = nullptr;
    nb::report::TLRLayoutPanel* L2 = nullptr;
    nb::report::TLRPanel* LRLayoutPanelGokei = nullptr;
    nb::report::TLRItem* ItemTitle = nullptr;
    nb::report::TLRItem* ItemsYYYYMM = nullptr;
    nb::report::TLRItem* ItemMessage1 = nullptr;
    nb::report::TLRItem* itmKingakuTitle = nullptr;
    nb::report::TLRItem* ItemSeikyuKingaku = nullptr;
    nb::report::TLRItem* itemDate = nullptr;
    nb::report::TLRItem* ItemRiyousya = nullptr;
    nb::report::TLRItem* ItemJoseiTitle = nullptr;
    nb::report::TLRItem* ItemTekiyo = nullptr;
    nb::report::TLRItem* ItemJippi = nullptr;

    // The document of the recipient the page loop stands on (none at the end).
    const nb::billing::TSeikyuDocument* CurrentDocument() const;
    const nb::billing::TSeikyuPage* CurrentPage() const;

    void ActPrintExecute(QObject* sender) override;

private:
    class MonthSource;
    void buildLayout();
    void L1BeforePrint();
    nb::report::TLRSubPanel* LRGridPrintPanel(int row);
    void Detail1BeforePrint(nb::report::PrintStatus& status);
    void Gokei1BeforePrint();
    void L2BeforePrint();
    void LRLayoutPanelGokeiBeforePrint(nb::report::PrintStatus& status);
    void ActPageAfterPrintExecute();

    const nb::billing::TSeikyuProfile* profile_;
    int month_ = 0, office_ = 0, mode_ = 1;
    nb::billing::TSeikyuTitles titles_;
    nb::billing::TSeikyuIssuer issuer_;
    std::unique_ptr<MonthSource> source_;
};
