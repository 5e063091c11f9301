#pragma once
// The home-care support-fee statement of the rules before April 2006 (TRepKyotakuSienMeisai2)
// and the one report class every revision of it shares (TRepKyotakuSienMeisai): the sheet
// laid out once, filled sheet by sheet from the engine's sheets (UnitSienMeisai). The April
// 2006 revision (Rep_KyotakuSienMeisai2_H1804) is a thin entry with its own profile.
#include "main/base/BaseLRepU.h"
#include "UnitSienMeisai.h"

#include <QHash>

class TRepKyotakuSienMeisai : public TBaseLRep {
    Q_OBJECT
public:
    TRepKyotakuSienMeisai(const UnitSienMeisai::TSienProfile& profile, QWidget* owner);

    // The entry: service month, an unused integer, the paying municipality id as text, the
    // service kind. Shows the no-data message or the preview; database errors reach the caller.
    void PreviewMonth(int month, int unused, const QString& sichoson, int serviceKind);
    bool PrepareMonth(int month, const QString& sichoson, int serviceKind);
    void SetInputs(std::vector<UnitSienMeisai::TSienInput> inputs);
    std::vector<nb::report::Page> LayoutAllSheets();
    const std::vector<UnitSienMeisai::TSienInput>& Inputs() const { return inputs_; }

private:
    void buildLayout();
    void fill();
    nb::report::TLRItem* box(nb::report::TLRPanel* p, const QString& name, const QRectF& r, const QString& text = QString(),
                             double pt = 8, nb::report::HAlign a = nb::report::HAlign::Left);
    std::vector<nb::report::TLRItem*> row(nb::report::TLRPanel* p, const QString& name, double x, double y, double w,
                                          double h, int n);
    const UnitSienMeisai::TSienProfile& profile_;
    std::vector<UnitSienMeisai::TSienInput> inputs_;
    nb::report::MemoryRowSource sheets_;
    QHash<QString, nb::report::TLRItem*> items_;
    QHash<QString, std::vector<nb::report::TLRItem*>> rows_;
    std::array<nb::report::TLRShape*, 3> circles_{};
};

class TRepKyotakuSienMeisai2 : public TRepKyotakuSienMeisai {
    Q_OBJECT
public:
    explicit TRepKyotakuSienMeisai2(QWidget* owner = nullptr);
    ~TRepKyotakuSienMeisai2() override;
};

extern TRepKyotakuSienMeisai2* RepKyotakuSienMeisai2;
