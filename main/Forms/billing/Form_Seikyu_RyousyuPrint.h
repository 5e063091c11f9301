#pragma once
// The dialog "請求書・領収書印刷": a billing month and an office, then the invoices, the
// receipts or the proxy-receipt notices of every recipient served by that office in that
// month. The revision of the invoice report follows the billing month (SeikyuRevisionOf). A
// report left open is reused by the next click (its entry runs again on it); closing the
// dialog closes the reports it opened. Reading only.
#include <QWidget>

class QLabel;
class TCodeCombo;
class TSaNumEdit;
class TStyledButton;
class TRepRiyousyaSeikyuBase;

class TFormSeikyuRyousyuPrint : public QWidget {
    Q_OBJECT
public:
    explicit TFormSeikyuRyousyuPrint(QWidget* parent = nullptr);
    ~TFormSeikyuRyousyuPrint() override;

    TSaNumEdit* SaNumEditYear = nullptr;
    TSaNumEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnDown = nullptr;
    TStyledButton* BitBtnUp = nullptr;
    TCodeCombo* ComboBoxJigyosya = nullptr;
    TStyledButton* btnRyosyu = nullptr;
    TStyledButton* BitBtnSeikyuPrint = nullptr;
    TStyledButton* BitBtnDairiJuryou = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    void FormCreate();
    void LoadJigyosyaList();
    // Validates the choice; the billing month YYYYMM and the office id when both are valid.
    bool GetPrintCondition(int& month, int& office);

    void BitBtnDownClick();
    void BitBtnUpClick();
    void BitBtnSeikyuPrintClick();
    void btnRyosyuClick();
    void BitBtnDairiJuryouClick();
    void BitBtnCloseClick();

    // The open invoice report of a month's revision (created when none is open).
    static TRepRiyousyaSeikyuBase* SeikyuReportFor(int month);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void printSeikyu(int mode);
    void setFields(int year, int month);
};

extern TFormSeikyuRyousyuPrint* FormSeikyuRyousyuPrint;

// Registers the menu's openers of the billing documents: this dialog (button BitBtnSeikyuPrint)
// and the forms of the municipality claims and contract reports.
void RegisterBillingOpeners();
