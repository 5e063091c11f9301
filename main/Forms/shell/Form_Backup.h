#pragma once
// Backup of the working database of the data entry in use into a chosen folder.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormBackup : public QWidget {
    Q_OBJECT
public:
    explicit TFormBackup(QWidget* owner = nullptr);
    ~TFormBackup() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditFolder = nullptr;
    QPushButton* btnFolder = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnFolderClick();
    void btnStartClick();

    // Pause with the notice shown after the library returned (ms); tests shorten it.
    static int NoticePauseMs;

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TFormBackup* FormBackup;

// The folder both forms start with: the setting "BackupFolder", or the user's home folder
// (the system drive's root of the old program) when it is missing.
QString InitialBackupFolder();
