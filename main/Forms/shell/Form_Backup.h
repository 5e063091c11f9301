#pragma once
// Backup of the working database of the data entry in use into a chosen folder, and the part
// the backup and restore forms share.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nb::shell {
struct BackupUi;
}

// A folder line with its browse button, start and close buttons, the wait notice while the
// library runs, and the menu sheet shown again when the form closes.
class TFormBackupBase : public QWidget {
    Q_OBJECT
public:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditFolder = nullptr;
    QPushButton* btnFolder = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCancel = nullptr;

    virtual void btnFolderClick() = 0;
    virtual void btnStartClick() = 0;

protected:
    // Builds the form with the folder line set to InitialBackupFolder().
    TFormBackupBase(QWidget* owner, const QString& objectName, const QString& caption,
                    const QString& folderCaption, const QString& prompt);

    // The library's notice handlers: FormMessage shows the notices, owned by this form.
    nb::shell::BackupUi NoticeUi(int pauseMs);
    // Name of the data entry in use; empty when none is chosen.
    static QString CurrentDataName();

    void closeEvent(QCloseEvent* event) override;
};

class TFormBackup : public TFormBackupBase {
    Q_OBJECT
public:
    explicit TFormBackup(QWidget* owner = nullptr);
    ~TFormBackup() override;

    void btnFolderClick() override;
    void btnStartClick() override;

    // Pause with the notice shown after the library returned (ms); tests shorten it.
    static int NoticePauseMs;
};

extern TFormBackup* FormBackup;

// The folder both forms start with: the setting "BackupFolder", or the user's home folder
// when it is missing (the home folder is this system's counterpart of a drive's root).
QString InitialBackupFolder();
