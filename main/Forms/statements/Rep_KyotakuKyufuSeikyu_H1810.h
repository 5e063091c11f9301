#pragma once
// The benefit claim form "介護給付費・訓練等給付費等請求書" of the October 2006 layout: one sheet per
// paying municipality of the office's month, filled from the claim the office's claim file
// holds for it (UnitKyufuSeikyu); the run ends after the last municipality's sheet.
#include "main/base/BaseLRepU.h"
#include "UnitKyufuSeikyu.h"

#include <array>
#include <vector>

class TRepKyotakuKyufuSeikyu_H1810 : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepKyotakuKyufuSeikyu_H1810(QWidget* owner = nullptr);
    ~TRepKyotakuKyufuSeikyu_H1810() override;

    // Service month, an unused integer, the paying municipality id as text ("0" or no number:
    // all), the service kind (JIGYO_SERVICE_ID). `officeId` 0 takes every office with month
    // totals of the kind. Shows the no-data message or the preview.
    void PreviewMonth(int month, int unused, const QString& sichoson, int serviceKind, int officeId = 0);
    // The same without showing anything; false (message shown) when there is nothing to print.
    bool PrepareMonth(int month, const QString& sichoson, int serviceKind, int officeId = 0);

    struct TSheet {
        UnitKyufuSeikyu::TSeikyuFormSheet Form;
        QString SichosonName;
        QString Address, Tel, Daihyousya;
    };
    const std::vector<TSheet>& Sheets() const { return sheets_; }
    void SetSheets(std::vector<TSheet> sheets);
    std::vector<nb::report::Page> LayoutAllSheets();

private:
    void buildLayout();
    void fillCurrentSheet();
    nb::report::TLRItem* label(nb::report::TLRPanel* p, const QRectF& r, const QString& text, double pt = 8,
                               nb::report::HAlign a = nb::report::HAlign::Center);
    std::vector<nb::report::TLRItem*> digits(nb::report::TLRPanel* p, double x, double y, double w, double h, int n);
    // One amount row: class cell and the seven amounts.
    struct RowItems {
        nb::report::TLRItem* name = nullptr;
        std::array<nb::report::TLRItem*, 7> cells{};
    };
    RowItems amountRow(nb::report::TLRPanel* p, double x, double y, double h, const QString& name);
    void fillRow(RowItems& items, const UnitKyufuSeikyu::TSeikyuFormRow* row, bool withName);

    std::vector<TSheet> sheets_;
    nb::report::MemoryRowSource rows_;
    std::vector<nb::report::TLRItem*> itemJigyosyaNo_, itemYear_, itemMonth_, itemAmount_;
    nb::report::TLRItem *itemSichoson_ = nullptr, *itemAddress_ = nullptr, *itemTel_ = nullptr, *itemName_ = nullptr,
                        *itemDaihyou_ = nullptr, *itemEra_ = nullptr;
    std::vector<RowItems> kaigo_, kunren_;
    RowItems subtotal_, tokutei_, total_;
};

extern TRepKyotakuKyufuSeikyu_H1810* RepKyotakuKyufuSeikyu_H1810;
