#pragma once
// The care-worker print dialog "ヘルパー実績印刷": between the activity form and three of its
// reports. It shows the month that will print (or, for the wage ledger, the year with its step
// buttons), lets the user choose the worker selected in the activity form or every worker, and
// opens the activity record in the revision of the month, the pay statement or the wage
// ledger. Reports open as windows of their own (owned by the application), stay open after
// the dialog and are reused by the next print of the same report.
//
//     if (!FormHelperPrint) FormHelperPrint = new TFormHelperPrint(this);
//     FormHelperPrint->ExecutePrint({0, "ヘルパー活動実績印刷"}, month, SelectedHelperId());
//
// The selected worker is handed in: 0 when the activity form's current list row holds no
// worker (the heading row or the list's empty last row); then only "全員" is offered.
#include "UnitShare.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QRadioButton;
class TSaNumEdit;
class TStyledButton;

class TFormHelperPrint : public QDialog {
    Q_OBJECT
public:
    explicit TFormHelperPrint(QWidget* owner = nullptr);
    ~TFormHelperPrint() override;

    // Prepares the dialog for the choice (kind 0 activity record, 1 pay statement, 3 wage
    // ledger) and the activity month, then shows it modally.
    void ExecutePrint(const THelperPrint& choice, int month, int selectedHelperId);
    // The same without showing it (tests show it themselves).
    void Prepare(const THelperPrint& choice, int month, int selectedHelperId);

    // ---- controls ----
    QLabel* lblMsg = nullptr;
    TSaNumEdit* SaNumEditYear = nullptr;
    TStyledButton* BitBtnMonthDown = nullptr;
    TStyledButton* BitBtnMonthUp = nullptr;
    QLabel* lblTingin = nullptr;
    QGroupBox* GroupBoxSelect = nullptr;
    QRadioButton* rbSelect = nullptr;
    QRadioButton* rbAll = nullptr;
    TStyledButton* btnPrint = nullptr;
    TStyledButton* btnClose = nullptr;

    // ---- handlers ----
    void btnPrintClick();
    void btnCloseClick();
    void BitBtnMonthDownClick();
    void BitBtnMonthUpClick();

    // The report a print of the activity record opens for a month (a class name, for tests).
    static QString JissekiReportFor(int month);

private:
    THelperPrint choice_;
    int month_ = 0;
    int selectedHelperId_ = 0;
};

extern TFormHelperPrint* FormHelperPrint;
