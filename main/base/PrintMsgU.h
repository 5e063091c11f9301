#pragma once
// The box that tells the user a report is printing. It stays in front while printing: it
// raises itself again whenever another window becomes active.
#include <QDialog>

class QLabel;

class TPrintMsg : public QDialog {
    Q_OBJECT
public:
    explicit TPrintMsg(QWidget* owner);
    QLabel* Label1 = nullptr;

protected:
    void changeEvent(QEvent* e) override;
};
