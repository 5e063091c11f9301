/*
 * Builds the folder window shared by the backup and restore forms and, on top of it, the backup
 * form itself. The base class lays out the controls and sends the button clicks to virtual
 * handlers, which the derived form fills in. Starting a backup passes the database, the entry's
 * name, the folder line and a set of notice callbacks to the shell library. Closing the window
 * brings the menu sheet back.
 */
#include "Form_Backup.h"

#include "DataModule1.h"
#include "FormHost.h"
#include "Form_Message.h"
#include "ShellBackup.h"
#include "ShellGlobals.h"
#include "ShellPlatform.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormBackup* FormBackup = nullptr;
int TFormBackup::NoticePauseMs = 1000;

QString InitialBackupFolder()
{
    try {
        // A stored setting is returned as it is, without a check that the folder exists; a failed
        // read counts as a missing setting.
        if (auto v = nb::shell::readSettingString(QStringLiteral("BackupFolder")))
            return *v;
    } catch (...) {
    }
    return QDir::homePath() + QLatin1Char('/');
}

TFormBackupBase::TFormBackupBase(QWidget* owner, const QString& objectName,
                                 const QString& caption, const QString& folderCaption,
                                 const QString& prompt)
    : QWidget(owner, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint
                         | Qt::CustomizeWindowHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(folderCaption, this);
    Label2 = new QLabel(prompt, this);
    EditFolder = new QLineEdit(this);
    EditFolder->setObjectName(QStringLiteral("EditFolder"));
    btnFolder = new QPushButton(QStringLiteral("参照"), this);
    btnFolder->setObjectName(QStringLiteral("btnFolder"));
    btnStart = new QPushButton(QStringLiteral("開　始"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnCancel = new QPushButton(QStringLiteral("閉じる"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* g = new QGridLayout(this);
    g->addWidget(Label2, 0, 0, 1, 3);
    g->addWidget(Label1, 1, 0);
    g->addWidget(EditFolder, 1, 1);
    g->addWidget(btnFolder, 1, 2);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnStart);
    row->addWidget(btnCancel);
    g->addLayout(row, 2, 0, 1, 3);
    g->setVerticalSpacing(10);
    g->setContentsMargins(14, 14, 14, 12);
    // As large as its controls: no empty bands.
    g->setSizeConstraint(QLayout::SetFixedSize);
    // The layout fixes the window to its size hint, so this width largely decides how wide the
    // form is.
    EditFolder->setMinimumWidth(330);

    // The handlers are virtual; they are called only once the form is fully built.
    connect(btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });

    EditFolder->setText(InitialBackupFolder());
}

// Starts from the library's default handlers and replaces only the two notice calls and the pause.
// The show handler captures this form, so the result must not be used after the form is gone.
nb::shell::BackupUi TFormBackupBase::NoticeUi(int pauseMs)
{
    nb::shell::BackupUi ui = nb::shell::defaultBackupUi();
    ui.showNotice = [this](const QString& text) {
        // The message window is created at the first notice and reused while the global is set.
        if (!FormMessage)
            FormMessage = new TFormMessage(this);
        FormMessage->ShowText(text);
    };
    ui.closeNotice = [] {
        if (FormMessage)
            FormMessage->close();
    };
    ui.pauseMs = pauseMs;
    return ui;
}

QString TFormBackupBase::CurrentDataName()
{
    // An index outside 0 to 10 means that no entry is chosen: -1 gives an empty name.
    return (DataIndex >= 0 && DataIndex <= 10) ? DataFiles[DataIndex].Name : QString();
}

void TFormBackupBase::closeEvent(QCloseEvent* event)
{
    if (FormMenu)
        FormMenu->ShowSheet();
    QWidget::closeEvent(event);
}

TFormBackup::TFormBackup(QWidget* owner)
    : TFormBackupBase(owner, QStringLiteral("FormBackup"), QStringLiteral("バックアップ"),
                      QStringLiteral("バックアップ先"),
                      QStringLiteral("バックアップ先を指定して開始してください。"))
{
    // Tab passes over the folder line; it takes the focus only by a click.
    EditFolder->setFocusPolicy(Qt::ClickFocus);
}

TFormBackup::~TFormBackup()
{
    if (FormBackup == this)
        FormBackup = nullptr;
}

void TFormBackup::btnFolderClick()
{
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("バックアップ先フォルダの選択"), EditFolder->text(),
        QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string, and the line keeps its folder.
    if (dir.isEmpty())
        return;
    EditFolder->setText(dir);
    // The database path is cut to its folder before comparing, so /data/a.db is compared as /data.
    // The line keeps the new choice in either case.
    if (DM1 && nb::shell::SameFolder(dir, QFileInfo(DM1->DatabaseName).absolutePath()))
        nb::shell::showError(QStringLiteral("同一のフォルダへのバックアップはできません。"));
}

void TFormBackup::btnStartClick()
{
    // The folder is read from the line at this moment, so a typed path counts as much as a browsed
    // one.
    nb::shell::RunBackup(*DM1, CurrentDataName(), EditFolder->text(), NoticeUi(NoticePauseMs));
}
