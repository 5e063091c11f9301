#pragma once
// The pay statement "ヘルパー支払明細書": one statement a page for each care worker with a
// pay row in the month (or the one worker chosen): the name, the pay date from the pay day of
// the price row in force, the period, and the fifteen pay and fifteen deduction amounts under
// their captions (the item names of the settings, else the statement's own built-in table).
// Captions, footer and pay day are read at every entry. Reading only.
#include "BaseLRepU.h"
#include "UnitHelperPayPrintDb.h"

class TRepHelperSiharai : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepHelperSiharai(QWidget* parent = nullptr);
    ~TRepHelperSiharai() override;

    // The entry: month YYYYMM and worker id (0: every worker). Without a pay day the error of
    // the settings and no preview.
    void PreviewMonth(int month, int helperId);

    // ---- components ----
    nb::report::TLRItem* ItemTitle = nullptr;
    nb::report::TLRItem* ItemHelperName = nullptr;
    nb::report::TLRItem* ItemSikyuDate = nullptr;
    nb::report::TLRItem* ItemPeriod = nullptr;
    nb::report::TLRItem* ItemFooter = nullptr;
    OneBasedArray<nb::report::TLRItem*, 15> ItemST, ItemSD, ItemKT, ItemKD;

private:
    void build();
    void StatementBeforePrint();

    std::vector<UnitHelperPayPrint::TSalaryPrintRow> rows_;
    UnitHelperPayPrint::TMeisaiFormats formats_;
    nb::report::MemoryRowSource source_;
};
extern TRepHelperSiharai* RepHelperSiharai;
