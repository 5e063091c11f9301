#pragma once
// The dialog "市町村請求書印刷": for a service month, per paying municipality and office, the
// number of month totals, units, total cost, claimed amount and co-payments, and the list
// and breakdown reports of that month. Printing takes the month typed into the fields,
// refills the grid for it and prints that month, so the screen and the paper agree.
// Reading only.
#include <QWidget>

class TMOStringGrid;
class TSaNumEdit;
class TStyledButton;

class TFormSeikyuSichosonPrint : public QWidget {
    Q_OBJECT
public:
    explicit TFormSeikyuSichosonPrint(QWidget* parent = nullptr);
    ~TFormSeikyuSichosonPrint() override;

    TSaNumEdit* SaNumEditYear = nullptr;
    TSaNumEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnDown = nullptr;
    TStyledButton* BitBtnUp = nullptr;
    TMOStringGrid* GridList = nullptr;
    TStyledButton* plButtonDetailPrint = nullptr;
    TStyledButton* BitBtnPrint = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    void FormCreate();
    void SetupGrid();
    void ClearGrid();
    // Fills the grid with the month's rows (YYYYMM). Throws nb::db::DbError.
    void ShowMonth(int serviceMonth);

    void BitBtnDownClick();
    void BitBtnUpClick();
    void BitBtnPrintClick();
    void plButtonDetailPrintClick();
    void BitBtnCloseClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The month of the fields after a failed read: nothing; the message was shown.
    bool monthForPrint(int& serviceMonth);
    void showMonthGuarded(int serviceMonth);
    void setFields(int serviceMonth);
};

extern TFormSeikyuSichosonPrint* FormSeikyuSichosonPrint;

// Registers the menu's openers of the municipality claim list, the co-payment list and the
// contract report forms.
void RegisterBillingDocumentOpeners();
