/*
 * Collects CSV files, checks them, and merges them into one output file. Picked files pass a check
 * before they enter sources_, and the start button checks the whole list again before runMerge
 * reads it. The checks and the merge share the reader CsvFile1, and an accepted check may leave
 * identifiers in claimId_ and statementId_ that the merge then uses. sources_ and the rows of
 * ListBoxSrcFile must stay in the same order, since a row number is used as an index into both.
 * The source and destination folders are read from the ini file at the end of construction and
 * written back when the window closes.
 */
#include "merge/FormMain.h"

#include "merge/FormDuplicateFile.h"
#include "merge/UnitFile.h"
#include "platform/win/IniFile.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace nb::merge {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kFilter = QStringLiteral("ＣＳＶファイル(*.csv)");

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Runs fn and shows what it threw in an error box; false when it threw.
template <class Fn>
bool guarded(Fn fn) {
    // An exception that is neither an IniFileError nor derived from std::exception passes through
    // to the caller.
    try {
        fn();
        return true;
    } catch (const nb::win::IniFileError& e) {
        nb::win::showError(e.userMessage());
    } catch (const std::exception& e) {
        nb::win::showError(QString::fromStdString(e.what()));
    }
    return false;
}

} // namespace

void TSrcFileList::keyPressEvent(QKeyEvent* e) {
    // Compares the typed character, not a key code, so the numeric keypad's dot works as well.
    // Returning here keeps the dot from the base class, which would use it to search the list.
    if (e->text() == QStringLiteral(".")) {
        emit removeRequested();
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

QString ExtractFilePath(const QString& path) {
    // Only a forward slash counts as a separator: "C:/data/in.csv" gives "C:/data/", "in.csv"
    // gives an empty string, and a folder that already ends in a slash comes back unchanged.
    int i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : path.left(i + 1);
}

TfrmMain::TfrmMain(const QString& settingsFile, QWidget* parent)
    : QMainWindow(parent), settingsFile_(settingsFile) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("NobelsaＣＳＶ結合ツール"));
    // The reader is set up once here, before a source can be checked, because the checks and the
    // merge all read through it.
    CsvFile1.SetSeparator(",");
    CsvFile1.SetDelimiter("\"");
    CsvFile1.SetDelStr("\"");
    CsvFile1.SetCSVFlags(coDelimi | coDelStr | coAutoLoad | coStrData | co24Time | coYYYYDate);

    auto* print = menuBar()->addMenu(QStringLiteral("印刷(&P)"));
    print->addAction(QStringLiteral("請求書印刷(&S)"));
    print->addAction(QStringLiteral("明細書印刷(&M)"));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    central->setFixedSize(683, 418);

    // Kind of file.
    auto* kindBox = new QGroupBox(QStringLiteral("結合対象ファイル種別"), central);
    rbKaigoKyufu = new QRadioButton(QStringLiteral("介護給付費等請求書・明細情報"), kindBox);
    rbKaigoKyufu->setObjectName(QStringLiteral("rbKaigoKyufu"));
    rbServiceJisseki = new QRadioButton(QStringLiteral("サービス実績記録票情報"), kindBox);
    rbServiceJisseki->setObjectName(QStringLiteral("rbServiceJisseki"));
    rbJougen = new QRadioButton(QStringLiteral("利用者負担上限額管理結果票情報"), kindBox);
    rbJougen->setObjectName(QStringLiteral("rbJougen"));
    rbKeikaku = new QRadioButton(QStringLiteral("サービス利用計画作成費請求書情報"), kindBox);
    rbKeikaku->setObjectName(QStringLiteral("rbKeikaku"));
    // Hidden, so the user cannot choose it. selectedKind has no branch for it and would treat it
    // as Seikyu.
    rbKeikaku->setVisible(false);
    rbKaigoKyufu->setChecked(true);
    auto* kindLayout = new QVBoxLayout(kindBox);
    kindLayout->addWidget(rbKaigoKyufu);
    kindLayout->addWidget(rbServiceJisseki);
    kindLayout->addWidget(rbJougen);
    kindLayout->addWidget(rbKeikaku);
    kindLayout->addWidget(new QLabel(QStringLiteral("結合を行う情報を選択してください。"), kindBox));
    // Compact, so the panels below keep room for their texts in the window's fixed size.
    kindLayout->setSpacing(2);
    kindLayout->setContentsMargins(10, 4, 10, 4);

    // Sources.
    auto* srcBox = new QGroupBox(QStringLiteral("結合元ファイル"), central);
    ListBoxSrcFile = new TSrcFileList(srcBox);
    ListBoxSrcFile->setObjectName(QStringLiteral("ListBoxSrcFile"));
    ListBoxSrcFile->setUniformItemSizes(true);
    btnSrcSee = makeButton(srcBox, "btnSrcSee", QStringLiteral("参照"));
    btnClear = makeButton(srcBox, "btnClear", QStringLiteral("削　除"));
    btnAllClear = makeButton(srcBox, "btnAllClear", QStringLiteral("全削除"));
    // The note keeps its own line break (a carriage return in the window's text) and is as
    // wide as its longer line, so it is never cut.
    auto* note = new QLabel(QStringLiteral("結合を行うファイルを参照ボタンより選択\nしてください。"), srcBox);
    note->setObjectName(QStringLiteral("LabelNote"));
    note->setWordWrap(false);
    auto* srcButtons = new QVBoxLayout;
    srcButtons->addWidget(btnSrcSee);
    srcButtons->addWidget(btnClear);
    srcButtons->addWidget(btnAllClear);
    srcButtons->addWidget(note);
    srcButtons->addStretch();
    auto* srcLayout = new QHBoxLayout(srcBox);
    srcLayout->addWidget(ListBoxSrcFile, 1);
    srcLayout->addLayout(srcButtons);

    // Destination.
    auto* destBox = new QGroupBox(QStringLiteral("保存先ファイル"), central);
    EditDestFileName = new QLineEdit(destBox);
    EditDestFileName->setObjectName(QStringLiteral("EditDestFileName"));
    btnDestSee = makeButton(destBox, "btnDestSee", QStringLiteral("参照"));
    auto* destLayout = new QHBoxLayout(destBox);
    destLayout->addWidget(EditDestFileName, 1);
    destLayout->addWidget(btnDestSee);

    // Start and end.
    plButton3 = makeButton(central, "plButton3", QStringLiteral("結合\n開始"));
    btnSystemEnd = makeButton(central, "btnSystemEnd", QStringLiteral("システム\n終　　了"));
    plButton3->setMinimumHeight(48);
    btnSystemEnd->setMinimumHeight(48);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(plButton3);
    bottom->addWidget(btnSystemEnd);

    auto* root = new QVBoxLayout(central);
    root->addWidget(kindBox);
    root->addWidget(srcBox, 1);
    root->addWidget(destBox);
    root->addLayout(bottom);

    connect(btnSrcSee, &QPushButton::clicked, this, [this] { btnSrcSeeClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnAllClear, &QPushButton::clicked, this, [this] { btnAllClearClick(); });
    // Typing "." runs the same handler as the delete button, so both keep the list and sources_ in
    // step.
    connect(ListBoxSrcFile, &TSrcFileList::removeRequested, this, [this] { btnClearClick(); });
    connect(btnDestSee, &QPushButton::clicked, this, [this] { btnDestSeeClick(); });
    connect(plButton3, &QPushButton::clicked, this, [this] { plButton3Click(); });
    connect(btnSystemEnd, &QPushButton::clicked, this, [this] { btnSystemEndClick(); });

    chooseSourceFiles = [this](const QString& folder) {
        return QFileDialog::getOpenFileNames(this, QString(), folder, kFilter);
    };
    // The dialog's own overwrite question is turned off because plButton3Click asks it, for the
    // name that OutputFileName returns.
    chooseDestination = [this](const QString& folder) {
        return QFileDialog::getSaveFileName(this, QString(), folder, kFilter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    askDuplicate = [this] {
        // Created at the first duplicate and then reused. The window is its parent and deletes it.
        if (!duplicateDialog_) duplicateDialog_ = new TfrmDuplicateFile(this);
        return duplicateDialog_->Execute();
    };

    // Ties the window's size to its layout, whose central widget is fixed. adjustSize below must
    // come before move, as the centring uses the window's final rect.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect g = screen->availableGeometry();
        adjustSize();
        move(g.center() - rect().center());
    }
    // Runs last because it fills widgets that must already exist.
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate() {
    ListBoxSrcFile->clear();
    sources_.clear();
    EditDestFileName->clear();
    nb::win::TIniFile ini(settingsFile_);
    sourceDir_ = ini.ReadString(kSettings, QStringLiteral("SourceDir"), QString());
    // Only a folder is put back, such as "C:/out/". It has no file name part, so plButton3Click
    // refuses to start until a name is added.
    EditDestFileName->setText(ExtractFilePath(ini.ReadString(kSettings, QStringLiteral("DestinationDir"), QString())));
}

TMergeKind TfrmMain::selectedKind(QString* kindName) const {
    // Falls back to rbKaigoKyufu when neither of the other two is checked, so there is always a
    // kind. The button's caption doubles as the kind name given to the checks, so changing a
    // caption changes what they receive.
    QRadioButton* rb = rbServiceJisseki->isChecked() ? rbServiceJisseki : rbJougen->isChecked() ? rbJougen : rbKaigoKyufu;
    if (kindName) *kindName = rb->text();
    if (rb == rbServiceJisseki) return TMergeKind::Jisseki;
    if (rb == rbJougen) return TMergeKind::Jougen;
    return TMergeKind::Seikyu;
}

void TfrmMain::btnSrcSeeClick() {
    QStringList files = chooseSourceFiles(sourceDir_);
    if (files.isEmpty()) return;
    // The folder is remembered as soon as files are chosen, even if the checks below refuse them.
    // A cancel leaves it as it was.
    sourceDir_ = ExtractFilePath(QFileInfo(files.first()).absoluteFilePath());
    bool skipAll = false;
    for (const QString& f : files) {
        QString full = QFileInfo(f).absoluteFilePath();
        // Rebuilt for each file, because files accepted earlier in this same selection count as
        // listed too.
        std::vector<std::string> listed;
        for (const auto& s : sources_) listed.push_back(s.toStdString());
        if (IsListed(listed, full.toStdString())) {
            // With three duplicates, answering 1 each time asks three times, while answering 2 at
            // the first asks once. skipAll is local, so the next selection asks again.
            if (!skipAll && askDuplicate() == 2) skipAll = true;
            continue;
        }
        // A refusal ends the whole selection: of A, B and C with B refused, A stays listed and C
        // is not looked at.
        if (!CheckSourceFile(full)) break;
        // The path and its row are appended together, which keeps both at the same index for
        // btnClearClick.
        sources_.append(full);
        auto* item = new QListWidgetItem(QFileInfo(full).fileName(), ListBoxSrcFile);
        item->setData(Qt::UserRole, full);
        item->setSizeHint(QSize(item->sizeHint().width(), 16));
    }
}

bool TfrmMain::CheckSourceFile(const QString& path) {
    QString kindName;
    TMergeKind kind = selectedKind(&kindName);
    std::vector<std::string> listed;
    for (const auto& s : sources_) listed.push_back(s.toStdString());
    // The nb::merge:: prefix is needed, since the plain name would find this member function
    // instead. The new path is not yet among the listed ones.
    return takeCheck(nb::merge::CheckSourceFile(kind, kindName.toStdString(), listed, path.toStdString(), CsvFile1));
}

// A check's verdict: its refusal shown, or the identifiers of the claim it read kept for the
// merge.
bool TfrmMain::takeCheck(const TSourceCheckResult& r) {
    if (!r.accepted) {
        nb::win::showError(QString::fromStdString(r.message));
        return false;
    }
    // A check without a claim identifier leaves both earlier values in place. Otherwise the two
    // are replaced together, so the latest accepted check that brings one decides what runMerge
    // passes on.
    if (!r.claimId.empty()) {
        claimId_ = r.claimId;
        statementId_ = r.statementId;
    }
    return true;
}

bool TfrmMain::CheckListedFiles() {
    QString kindName;
    const TMergeKind kind = selectedKind(&kindName);
    std::vector<std::string> files;
    for (const auto& s : sources_) files.push_back(s.toStdString());
    // The kind may have been switched since the files were listed, so acceptance at listing time
    // is not enough. Passing may also renew the identifiers through takeCheck.
    return takeCheck(nb::merge::CheckListedSources(kind, kindName.toStdString(), files, CsvFile1));
}

void TfrmMain::btnClearClick() {
    int row = ListBoxSrcFile->currentRow();
    QListWidgetItem* item = ListBoxSrcFile->currentItem();
    // A row can stay current with nothing selected, so the selection is tested too. Otherwise an
    // entry that is not highlighted could be removed.
    if (row < 0 || !item || !item->isSelected()) return;
    // takeItem hands ownership to the caller, hence the delete. It can also move the current row,
    // so the index read earlier is the one used for sources_.
    delete ListBoxSrcFile->takeItem(row);
    sources_.removeAt(row);
}

void TfrmMain::btnAllClearClick() {
    ListBoxSrcFile->clear();
    sources_.clear();
}

void TfrmMain::btnDestSeeClick() {
    QString chosen = chooseDestination(ExtractFilePath(EditDestFileName->text()));
    if (!chosen.isEmpty()) EditDestFileName->setText(chosen);
}

void TfrmMain::plButton3Click() {
    if (sources_.isEmpty()) {
        nb::win::showError(QStringLiteral("結合元ファイルを１つ以上選択してください。"));
        return;
    }
    const QString dest = EditDestFileName->text();
    // A text ending in a slash names only a folder, and is refused like an empty one.
    if (dest.isEmpty() || QFileInfo(dest).fileName().isEmpty()) {
        nb::win::showError(QStringLiteral("保存先ファイルを指定してください。"));
        return;
    }
    if (!CheckListedFiles()) return;
    // The existence test uses the converted name, because runMerge writes to that and not to the
    // text as typed.
    const QString out = QString::fromStdString(OutputFileName(dest.toStdString()));
    if (QFileInfo::exists(out)) {
        if (!nb::win::askYesNo(QStringLiteral("指定された保存先ファイルは既に存在しています。\n\r上書きしてもよろしいですか？")))
            return;
        // The sources may have been replaced on disk while the question was open: they are
        // checked again right before the merge reads them.
        if (!CheckListedFiles()) return;
    }
    switch (selectedKind(nullptr)) {
    case TMergeKind::Seikyu: MergeSeikyu(); break;
    case TMergeKind::Jisseki: MergeJisseki(); break;
    case TMergeKind::Jougen: MergeJougen(); break;
    }
}

void TfrmMain::runMerge(TMergeKind kind) {
    TMergeSources src;
    for (const auto& s : sources_) src.files.push_back(s.toStdString());
    src.claimId = claimId_;
    src.statementId = statementId_;
    // The callback returns nothing, so a warning is shown but gives the merge no answer back.
    src.warning = [](const std::string& m) { nb::win::showError(QString::fromStdString(m)); };
    const std::string out = OutputFileName(EditDestFileName->text().toStdString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = guarded([&] {
        // The merge is completed and the reader closed before the output is written. If RunMerge
        // throws, WriteMergedFile is not reached.
        TMergeResult result = RunMerge(kind, src, CsvFile1);
        CsvFile1.Close();
        WriteMergedFile(out, result);
    });
    // Override cursors stack, so each set needs one restore. It stands outside guarded to run
    // after a caught failure too, and before the completion message.
    QApplication::restoreOverrideCursor();
    if (ok) nb::win::showInformation(QStringLiteral("ファイルの結合が完了しました。"));
}

bool TfrmMain::FormCloseQuery() {
    return nb::win::askYesNo(QStringLiteral("終了します。よろしいですか？"));
}

void TfrmMain::FormClose() {
    // The result of guarded is ignored: a failure to save the folders is shown, but the window
    // still closes.
    guarded([&] {
        nb::win::TIniFile ini(settingsFile_);
        ini.WriteString(kSettings, QStringLiteral("SourceDir"), sourceDir_);
        ini.WriteString(kSettings, QStringLiteral("DestinationDir"), ExtractFilePath(EditDestFileName->text()));
    });
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    // btnSystemEndClick also arrives here through close(), so the question is asked in one place.
    // Answering no keeps the window open and saves nothing.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

} // namespace nb::merge
