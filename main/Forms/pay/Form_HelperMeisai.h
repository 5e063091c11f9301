#pragma once
// The pay and deduction item names "支給明細項目作成": fifteen pay and fifteen deduction
// captions (T_SIKYU_MEISAI) that the pay tab, the pay statement, the wage ledger and the pay
// totals show. Opened modally by the activity form's "明細項目作成"; the result is Accepted
// after a successful "登録". An empty table shows the built-in names; deduction items 11 to 14
// are always disabled. What the clerk types is limited in CP932 bytes (12 or 10), never
// splitting a character; a stored name longer than that is shown and saved whole. "登録"
// writes all thirty rows in one TDM1::Work; a failure shows the server's text and keeps the
// dialog open with the names typed.
#include "UnitShare.h"

#include <QDialog>

class QLineEdit;
class TStyledButton;

class TFormHelperMeisai : public QDialog {
    Q_OBJECT
public:
    explicit TFormHelperMeisai(QWidget* owner = nullptr);
    ~TFormHelperMeisai() override;

    OneBasedArray<QLineEdit*, 15> EditSikyu;
    OneBasedArray<QLineEdit*, 15> EditKoujo;
    TStyledButton* btnOk = nullptr;
    TStyledButton* btnCancel = nullptr;

    void btnOkClick();
    void btnCancelClick();
    void SetDefaultNames();
    // The byte limit of an item's name.
    static int MaxBytes(bool koujo, int no);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void LoadNames();
};

extern TFormHelperMeisai* FormHelperMeisai;
