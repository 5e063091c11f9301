#pragma once
// The dialog "負担者請求一覧表": a month, then the co-payment list of that month. The step
// buttons and the keys "+" and "-" step the month. The dialog closes as its preview opens,
// so the preview can be used in the main frame; a preview left open is reused by the next
// print.
#include <QDialog>

class TSaNumEdit;
class TStyledButton;

class TFormSeikyuFutansyaPrint : public QDialog {
    Q_OBJECT
public:
    explicit TFormSeikyuFutansyaPrint(QWidget* parent = nullptr);
    ~TFormSeikyuFutansyaPrint() override;

    TSaNumEdit* SaNumEditYear = nullptr;
    TSaNumEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnDown = nullptr;
    TStyledButton* BitBtnUp = nullptr;
    TStyledButton* BitBtnPrint = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    void FormCreate();
    void BitBtnDownClick();
    void BitBtnUpClick();
    void BitBtnPrintClick();
    void BitBtnCloseClick();

protected:
    // Key preview: "+" steps up, "-" steps down; the key goes on to the control.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void setFields(int month);
};

extern TFormSeikyuFutansyaPrint* FormSeikyuFutansyaPrint;

void RegisterFutansyaPrintOpener();
