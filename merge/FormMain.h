#pragma once
// The merge tool's main window: the kind of file to merge, the source list with its checks,
// the destination, and the start of the merge. The merges themselves are in UnitMerge.

#include "merge/CsvFile.h"
#include "merge/UnitMerge.h"

#include <QListWidget>
#include <QMainWindow>
#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nb::merge {

class TfrmDuplicateFile;

// The source list: typing "." removes the selected entry (the Delete key does nothing).
class TSrcFileList : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
signals:
    void removeRequested();
protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // `settingsFile` is the ini file of the source and destination folders.
    explicit TfrmMain(const QString& settingsFile, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The file dialogs, replaceable by tests. Each gets the folder to open in; an empty answer
    // is a cancel.
    std::function<QStringList(const QString& folder)> chooseSourceFiles;
    std::function<QString(const QString& folder)> chooseDestination;
    // The duplicate question, replaceable by tests (1: OK, 2: skip all further duplicates).
    std::function<int()> askDuplicate;

    // Handlers and operations of the window.
    void btnSrcSeeClick();
    bool CheckSourceFile(const QString& path);
    // Every listed file checked again as when it was listed, of the kind chosen now; false,
    // with the refusal shown, where one is refused.
    bool CheckListedFiles();
    void btnClearClick();
    void btnAllClearClick();
    void btnDestSeeClick();
    void plButton3Click();
    void btnSystemEndClick() { close(); }

    QStringList sourceFiles() const { return sources_; }
    const QString& sourceFolder() const { return sourceDir_; }
    QString claimIdentifier() const { return QString::fromStdString(claimId_); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    TMergeKind selectedKind(QString* kindName) const;
    bool takeCheck(const TSourceCheckResult& r);
    void MergeSeikyu() { runMerge(TMergeKind::Seikyu); }
    void MergeJisseki() { runMerge(TMergeKind::Jisseki); }
    void MergeJougen() { runMerge(TMergeKind::Jougen); }
    void runMerge(TMergeKind kind);

    QString settingsFile_;
    QString sourceDir_;
    std::string claimId_ = "J111";
    std::string statementId_ = "J121";
    QStringList sources_;
    TCsvFile CsvFile1;
    TfrmDuplicateFile* duplicateDialog_ = nullptr;

    QRadioButton* rbKaigoKyufu = nullptr;
    QRadioButton* rbServiceJisseki = nullptr;
    QRadioButton* rbJougen = nullptr;
    QRadioButton* rbKeikaku = nullptr;
    TSrcFileList* ListBoxSrcFile = nullptr;
    QPushButton* btnSrcSee = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnAllClear = nullptr;
    QLineEdit* EditDestFileName = nullptr;
    QPushButton* btnDestSee = nullptr;
    QPushButton* plButton3 = nullptr;
    QPushButton* btnSystemEnd = nullptr;
};

// The folder part of a path, up to and including its last separator ("" when it has none).
QString ExtractFilePath(const QString& path);

} // namespace nb::merge
