#pragma once
// Restore of the working database of the data entry in use from a backup file.

#include "Form_Backup.h"

class TFormRestore : public TFormBackupBase {
    Q_OBJECT
public:
    explicit TFormRestore(QWidget* owner = nullptr);
    ~TFormRestore() override;

    void btnFolderClick() override;
    void btnStartClick() override;

    static int NoticePauseMs;
};

extern TFormRestore* FormRestore;
