#pragma once
// 一括契約終了: ends, in one run, the running contracts of every recipient that started on or
// before a chosen day, with one end day. Per recipient, history row and sub-service only the
// newest row is ended, and only when it runs and is not already ended by that day; a run in
// which a chosen contract starts after the end day is refused before anything is written.
// The run is one TDM1::Work: every row or none.

#include <QDialog>

class QProgressBar;
class QPushButton;
class TEraDateEdit;

class TFormRiyousyaKeiyaku_AllEnd : public QDialog {
    Q_OBJECT
public:
    explicit TFormRiyousyaKeiyaku_AllEnd(QWidget* owner);
    ~TFormRiyousyaKeiyaku_AllEnd() override;

    TEraDateEdit* EditStartDate = nullptr;
    TEraDateEdit* EditEndDate = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnRun = nullptr;
    QPushButton* btnClose = nullptr;

    void btnRunClick();
    void btnCloseClick() { reject(); }
    // A run ended contracts (the caller shows its recipient again).
    bool ran() const { return ran_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void EditStartDateExit();
    bool ran_ = false;
};

extern TFormRiyousyaKeiyaku_AllEnd* FormRiyousyaKeiyaku_AllEnd;
