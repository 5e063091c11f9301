#pragma once
// The recipient ledger "受給者一覧表" on the report base: seven recipients a landscape A4 page,
// one column each beside a column of captions; the columns after the last recipient print
// blank. One report for both revisions: TRepMasRiyousya prints the first revision's rows
// (with the person liable's amounts), TRepMasRiyousya_H1804 the April 2006 rows.
// Opened by the ledger's selection form, which owns it.

#include "BaseLRepU.h"
#include "UnitRiyousyaLedger.h"

class TRepMasRiyousya : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepMasRiyousya(QWidget* owner = nullptr,
                             nb::recipients::LedgerRevision rev = nb::recipients::LedgerRevision::First);
    ~TRepMasRiyousya() override;

    static constexpr int kColumns = 7;

    // The recipients to print, in the order they print (the selection form reads them).
    void SetRows(const std::vector<nb::recipients::TRiyousyaRow>& rows);
    // Sets the heading's law class and shows the preview from the first page.
    void PreviewLedger(const QString& heading);
    void SetHeading(const QString& heading);

    const nb::recipients::LedgerRevision Revision;
    nb::report::MemoryRowSource sqlMast;
    nb::report::TLRItem* ItemHoukubun = nullptr;
    nb::report::TLRItem* ItemDate = nullptr;

private:
    void build();
    std::vector<nb::recipients::TRiyousyaRow> rows_;
    nb::report::TLRSubPanel* LRSubPanel1 = nullptr;
    nb::report::TLRSubPanel* LRSubPanel2 = nullptr;
    nb::report::TLRGridPanel* LRGridPanel1 = nullptr;
};

extern TRepMasRiyousya* RepMasRiyousya;
