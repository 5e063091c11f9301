#pragma once
// The pay settings dialog ("各種設定"): the care workers' unit prices per period with the
// time-of-day surcharge switch and the pay day (M_HELPER_TANKA), and the footer of the pay
// documents (P_HELPER_FOOTER). Opened modally by the activity form's button "各種設定":
//
//     if (!FormHelperSetPrint) FormHelperSetPrint = new TFormHelperSetPrint(this);
//     FormHelperSetPrint->exec();     // frees itself when closed
//
// The rules (start month text, pay day, footer width) are UnitHelperPay::CheckHelperSetting;
// every field is checked before anything is written, then footer and price row are saved in
// one TDM1::Work. A refused entry or a database error keeps the dialog open with its entries.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TSaNumEdit;

class TFormHelperSetPrint : public QDialog {
    Q_OBJECT
public:
    explicit TFormHelperSetPrint(QWidget* owner = nullptr);
    ~TFormHelperSetPrint() override;

    TSaNumEdit* SaEditDay = nullptr;
    TSaNumEdit* NumEditSintai = nullptr;
    TSaNumEdit* NumEditKaji = nullptr;
    TSaNumEdit* NumEditIdou = nullptr;
    TSaNumEdit* NumEditIdouKaigo = nullptr;
    QCheckBox* chkJikangai = nullptr;
    QComboBox* ComboStartDate = nullptr;
    QLineEdit* EditFooter = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOkClick();
    void btnCancelClick();
    // Loads the period of the chosen start-date item.
    void ComboStartDateClick();
    // The check when the start date is left.
    void ComboStartDateExit();

    void LoadStartDates();
    void LoadFooter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void ClearPeriod();
};

extern TFormHelperSetPrint* FormHelperSetPrint;
