#pragma once
// "利用者負担上限額管理結果票": one sheet per recipient with a stored upper-limit management
// result in a service month (more when a recipient has more than nine office lines), on the
// report base: preview, printing and PDF through the base. The sheets' contents come from
// the sheet model (nb::claims::BuildJougenSheets); this form lays them out page by page.
// An amount wider than its cells prints whole over them in a smaller font, and the
// recipients concerned are named in a warning before the preview.
#include "main/base/BaseLRepU.h"
#include "claims/UnitJougenKanri.h"

#include <array>
#include <vector>

class TRepJougenKanri : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepJougenKanri(QWidget* owner = nullptr);
    ~TRepJougenKanri() override;

    // The entry: reads the month's results (month YYYYMM) and shows the preview, or the
    // no-data message. Database errors reach the caller.
    void PreviewMonth(int month);
    // Reads and lays out the month without showing anything but the messages; false when the
    // month has no result.
    bool PrepareMonth(int month);
    // The sheets to print (tests and callers with their own inputs).
    void SetSheets(int month, const std::vector<nb::claims::TJougenSheetInput>& inputs);
    const nb::claims::TJougenSheets& Sheets() const { return sheets_; }
    // The warning naming the recipients with an amount wider than its cells; empty when none.
    QString OverflowMessage() const;

    // Print items named as the sheet's cells.
    nb::report::TLRItem *ItemW = nullptr, *ItemE1 = nullptr, *ItemE2 = nullptr, *ItemM1 = nullptr, *ItemM2 = nullptr;
    nb::report::TLRItem* ItemJoseiTitle = nullptr;
    nb::report::TLRItem *ItemName = nullptr, *ItemJidouName = nullptr, *ItemJigyousyoName = nullptr;
    nb::report::TLRItem* ItemJougenKekka = nullptr;
    std::vector<nb::report::TLRItem*> ItemSichoSonNo, ItemJyukyusyaNo, ItemJigyosya, ItemJougen;

private:
    // The cells of one amount and the item that prints it whole when it does not fit.
    struct AmountRow {
        std::vector<nb::report::TLRItem*> cells;
        nb::report::TLRItem* whole = nullptr;
        void show(const nb::claims::TJougenCells& c);
    };
    struct OfficeColumn {
        nb::report::TLRItem *item = nullptr, *no = nullptr, *name = nullptr;
        AmountRow souhiyou, futan, kekkaFutan;
    };

    void buildLayout();
    void BindItemArrays();
    void fillHeader();
    void fillOfficeColumn();
    void fillTotals();
    nb::report::TLRSubPanel* buildTitleColumn();
    nb::report::TLRSubPanel* buildOfficeColumn();
    nb::report::TLRSubPanel* buildTotalsColumn();
    nb::report::TLRGridPanel* buildTally(const QString& name, int grid);
    AmountRow amountRow(nb::report::TLRPanel* p, const QString& name, double x, double y, double w, double h,
                        int n = 6);
    const nb::claims::TJougenSheetPage* page() const;

    nb::claims::TJougenSheets sheets_;
    nb::report::MemoryRowSource pages_;
    nb::report::TLRSubPanel *SubPanelJougenTitle = nullptr, *SubPanelJougen = nullptr, *SubPanelJougenSum = nullptr;
    nb::report::TLRGridPanel *GridJougen_1 = nullptr, *GridJougen_2 = nullptr;
    std::array<nb::report::TLRItem*, 3> ItemJoseiKekkaTitle{};
    OfficeColumn office_;
    AmountRow gendo_, totalSouhiyou_, totalFutan_, totalKekkaFutan_;
    int column_ = 0;  // the office column (0 to 8) of the page being printed
};

extern TRepJougenKanri* RepJougenKanri;
