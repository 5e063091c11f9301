#pragma once
// Restore of the working database of the data entry in use from a backup file.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormRestore : public QWidget {
    Q_OBJECT
public:
    explicit TFormRestore(QWidget* owner = nullptr);
    ~TFormRestore() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditFolder = nullptr;
    QPushButton* btnFolder = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnFolderClick();
    void btnStartClick();

    static int NoticePauseMs;

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TFormRestore* FormRestore;
