#pragma once
// The upgrader's only window: a small borderless progress window without input. Its creation
// collects the databases; a message it posts to itself starts the run once the window shows;
// the run closes the window, which ends the program.

#include "upgrader/DBChangeRun.h"

#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;

namespace nb::upgrader {

// WM_UPGRADE_START (WM_USER + 1046).
constexpr int WM_UPGRADE_START = 2070;

// The program's exit code, set by the run: 0 when every database that exists was opened
// and holds every change of the list; kExitOthersStay when each database it left behind was
// left unchanged because other connections stay in it; 1 otherwise.
extern int UpgradeExitCode;
inline constexpr int kExitOthersStay = 2;

class TFormDBChange : public QWidget {
    Q_OBJECT
public:
    // programDir: where "Data" and "nobelsa.ini" are looked for, and what relative entries
    // of the ini are relative to.
    TFormDBChange(const QString& programDir, const IniReader& ini, const Credentials& credentials,
                  QWidget* parent = nullptr);
    ~TFormDBChange() override;

    void FormCreate();
    void UpgradeDatabases();

    const QStringList& databaseList() const { return DBList; }
    const std::vector<DatabaseResult>& results() const { return results_; }
    QProgressBar* progressBar() const { return ProgressBar1; }
    // One line per database the run could not bring up to date (entry name and reason).
    const QStringList& failures() const { return failures_; }
    // How long a failure report stays on the window before it closes (milliseconds; the
    // environment's NOBELSA_UPGRADER_REPORT_MS overrides the default).
    int ReportShowMs = 8000;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void WMUpgradeStart();
    void ShowFailures();
    QString entryNameOf(const QString& database) const;
    // The same text for two paths of one local file (server paths as written).
    static QString sameFileKey(const QString& database);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStringList DBList;
    QString programDir_;
    IniReader ini_;
    Credentials credentials_;
    std::vector<DatabaseResult> results_;
    QStringList failures_;
    QLabel* LabelReport = nullptr;
    bool started_ = false;
};

extern TFormDBChange* FormDBChange;

} // namespace nb::upgrader
