#pragma once
// The treatment-improvement breakdown: a display dialog over the rows BuildSyoguBreakdown
// (UnitVisitEntry.h) makes from the month totals. One class, a row layout per period:
// TFormServiceJisseki_Syogu_H2404 (2012-04 .. 2019-09), _R0110 (2019-10 .. 2022-09) and
// _R0410 (from 2022-10) select theirs; TFormServiceJisseki_Syogu itself, made with an owner
// alone, is the yen breakdown of the 2009-10 and 2010-10 forms (claim, total cost, rate, class).

#include "records/UnitVisitEntry.h"

#include <QDialog>
#include <vector>

class QLabel;
class TStyledButton;

class TFormServiceJisseki_Syogu : public QDialog {
    Q_OBJECT
public:
    TFormServiceJisseki_Syogu(nb::records::TSyoguLayout layout, QWidget* owner);
    // The yen breakdown of the older grant claim, kept in FormServiceJisseki_Syogu.
    explicit TFormServiceJisseki_Syogu(QWidget* owner);
    ~TFormServiceJisseki_Syogu() override;
    // Writes the rows into the value panels (a hidden row hides its title and panels too).
    void Fill(const nb::records::TSyoguBreakdown& b);
    // Shows the dialog modally; the result is ignored by the record form.
    int ShowSyogu();
public slots:
    void BitBtnCloseClick();
public:
    QLabel* PnlKingaku = nullptr;
    QLabel* PnlKingakuTitle = nullptr;
    // Per row: title, class, rate, units (H2110, H2404: title and one value panel).
    struct Row { QLabel* Title; QLabel* Kubun; QLabel* Rate; QLabel* Units; };
    std::vector<Row> Rows;
    TStyledButton* BitBtnClose = nullptr;
private:
    nb::records::TSyoguLayout layout_;
};

class TFormServiceJisseki_Syogu_H2404 : public TFormServiceJisseki_Syogu {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_Syogu_H2404(QWidget* owner = nullptr);
    ~TFormServiceJisseki_Syogu_H2404() override;
};
class TFormServiceJisseki_Syogu_R0110 : public TFormServiceJisseki_Syogu {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_Syogu_R0110(QWidget* owner = nullptr);
    ~TFormServiceJisseki_Syogu_R0110() override;
};
class TFormServiceJisseki_Syogu_R0410 : public TFormServiceJisseki_Syogu {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_Syogu_R0410(QWidget* owner = nullptr);
    ~TFormServiceJisseki_Syogu_R0410() override;
};

extern TFormServiceJisseki_Syogu* FormServiceJisseki_Syogu;
extern TFormServiceJisseki_Syogu_H2404* FormServiceJisseki_Syogu_H2404;
extern TFormServiceJisseki_Syogu_R0110* FormServiceJisseki_Syogu_R0110;
extern TFormServiceJisseki_Syogu_R0410* FormServiceJisseki_Syogu_R0410;
