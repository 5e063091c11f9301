#include "Form_Restore.h"

#include "DataModule1.h"
#include "Form_Backup.h"
#include "Form_Menu.h"
#include "Form_Message.h"
#include "ShellBackup.h"
#include "ShellGlobals.h"
#include "ShellPlatform.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormRestore* FormRestore = nullptr;
int TFormRestore::NoticePauseMs = 1000;

TFormRestore::TFormRestore(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowCloseButtonHint
                                                                | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FormRestore"));
    setWindowTitle(QStringLiteral("リストア"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(480, 150);

    Label1 = new QLabel(QStringLiteral("リストア先"), this);
    Label2 = new QLabel(QStringLiteral("リストア先を指定して開始してください。"), this);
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

    connect(btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });

    EditFolder->setText(InitialBackupFolder());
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
    EditFolder->setText(QFileInfo(dlg.selectedFiles().first()).absolutePath() + QLatin1Char('/'));
}

void TFormRestore::btnStartClick()
{
    const QString name = (DataIndex >= 0 && DataIndex <= 10) ? DataFiles[DataIndex].Name : QString();
    nb::shell::BackupUi ui = nb::shell::defaultBackupUi();
    ui.showNotice = [this](const QString& text) {
        if (!FormMessage)
            FormMessage = new TFormMessage(this);
        FormMessage->ShowText(text);
    };
    ui.closeNotice = [] {
        if (FormMessage)
            FormMessage->close();
    };
    ui.pauseMs = NoticePauseMs;
    nb::shell::RunRestore(*DM1, name, EditFolder->text(), ui);
}

void TFormRestore::closeEvent(QCloseEvent* event)
{
    if (FormMenu)
        FormMenu->ShowSheet();
    QWidget::closeEvent(event);
}
