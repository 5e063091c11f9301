/*
 * Lets the user choose where the backup lies and starts the restore from that folder. The dialog's
 * frame and captions come from the base class; btnFolderClick fills EditFolder and btnStartClick
 * passes its text on as it stands.
 */
#include "Form_Restore.h"

#include "DataModule1.h"
#include "ShellBackup.h"
#include "ShellGlobals.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

TFormRestore* FormRestore = nullptr;
int TFormRestore::NoticePauseMs = 1000;

TFormRestore::TFormRestore(QWidget* owner)
    : TFormBackupBase(owner, QStringLiteral("FormRestore"), QStringLiteral("リストア"),
                      QStringLiteral("リストア先"),
                      QStringLiteral("リストア先を指定して開始してください。"))
{
}

TFormRestore::~TFormRestore()
{
    if (FormRestore == this)
        FormRestore = nullptr;
}

void TFormRestore::btnFolderClick()
{
    QFileDialog dlg(this);
    dlg.setDirectory(EditFolder->text());
    dlg.selectFile(QStringLiteral("DB_NOBELSA.FDB"));
    dlg.setNameFilter(QStringLiteral("支援費バックアップ(*.fbk *.FBK)"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    // Just the folder is kept: choosing D:/bk/a.fbk puts D:/bk/ into the field.
    EditFolder->setText(QFileInfo(dlg.selectedFiles().first()).absolutePath() + QLatin1Char('/'));
}

void TFormRestore::btnStartClick()
{
    // DM1 is dereferenced here, so the data module must exist before the button is pressed.
    nb::shell::RunRestore(*DM1, CurrentDataName(), EditFolder->text(), NoticeUi(NoticePauseMs), DataIndex);
}
