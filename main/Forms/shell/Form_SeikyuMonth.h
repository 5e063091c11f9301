/*
 * Declares the dialog with its controls and click handlers public, so that other code can drive it
 * directly, while the loading of the starting month stays private to the constructor.
 */
#pragma once
// The provision month dialog: the month is stepped with two arrow buttons and stored.

#include <QDialog>

class QLabel;
class QPushButton;
class QStatusBar;
class TSaNumEdit;

class TfrmSeikyuMonth : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSeikyuMonth(QWidget* owner = nullptr);
    ~TfrmSeikyuMonth() override;

    TSaNumEdit* SaNumEditYear = nullptr;
    TSaNumEdit* SaNumEditMonth = nullptr;
    QPushButton* BtnDown = nullptr;
    QPushButton* BtnUp = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    void btnOkClick();
    void btnCancelClick();
    void BtnDownClick();
    void BtnUpClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
};

// The constructor does not set this pointer; the destructor clears it if it still points to the
// dialog being destroyed.
extern TfrmSeikyuMonth* frmSeikyuMonth;
