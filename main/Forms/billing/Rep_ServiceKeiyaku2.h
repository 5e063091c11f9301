#pragma once
// The service contract report "居宅介護契約内容（居宅受給者証記載事項）報告書": one page per
// recipient, office and municipality with up to 8 contract rows and 4 termination rows; a
// group with more rows continues on further pages (the pager of UnitKeiyakuReport). The
// revision before 2006-10 (`TRepServiceKeiyaku2`) and the one from 2006-10
// (`TRepServiceKeiyaku2_H1810`) are this one report with their profile. Reading only.
#include "BaseLRepU.h"
#include "PlanRowSource.h"
#include "UnitKeiyakuReport.h"

#include <memory>

class TRepServiceKeiyaku2 : public TBaseLRep {
    Q_OBJECT
public:
    explicit TRepServiceKeiyaku2(QWidget* parent = nullptr);
    ~TRepServiceKeiyaku2() override;

    // The entry: submission date YYYYMMDD, municipality and office (0: all), view 0 (started
    // on or before the date) or 1 (not yet submitted). False when no contract matches: the
    // message was shown and the caller closes the report.
    bool PreviewKeiyaku(int submissionDate, int sichosonId, int jigyosyaId, int view);

    const nb::billing::TKeiyakuProfile& Profile() const { return profile_; }
    const nb::billing::TSolutionList& Rows() const { return rows_; }

    nb::report::TLRImage* LRImage1 = nullptr; // the mark between office number and branch

protected:
    TRepServiceKeiyaku2(nb::billing::TKeiyakuRevision revision, QWidget* parent);

private:
    void buildLayout();
    void SetHeaderTexts();
    void L4BeforePrint();
    void L40BeforePrint();
    void L2BeforePrint();
    void LRSubKeiyakuBeforePrint(int line);
    void LRSubKaiyakuBeforePrint(int line);
    const nb::billing::TSolutionInfo* headRow() const;

    const nb::billing::TKeiyakuProfile& profile_;
    nb::billing::TSolutionList rows_;
    std::vector<nb::billing::TKeiyakuPage> pages_;
    std::unique_ptr<TPlanRowSource> source_;
    nb::report::TLRGrid* LRGridKeiyaku = nullptr;
    nb::report::TLRGrid* LRGridKaiyaku = nullptr;
    nb::report::TLRSubPanel* LRSubKeiyaku = nullptr;
    nb::report::TLRSubPanel* LRSubKaiyaku = nullptr;
};

class TRepServiceKeiyaku2_H1810 : public TRepServiceKeiyaku2 {
    Q_OBJECT
public:
    explicit TRepServiceKeiyaku2_H1810(QWidget* parent = nullptr);
    ~TRepServiceKeiyaku2_H1810() override;
};

extern TRepServiceKeiyaku2* RepServiceKeiyaku2;
extern TRepServiceKeiyaku2_H1810* RepServiceKeiyaku2_H1810;
