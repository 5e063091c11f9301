/*
 * Runs the database upgrade behind a small progress window and turns its outcome into a report and
 * an exit code. The constructor builds the widgets, collects the database list and queues a start
 * event, which the event loop delivers later. That event leads once into UpgradeDatabases, which
 * moves the bar through callbacks, reduces the results to failure lines, sets UpgradeExitCode and
 * closes the window. Failures are printed and shown before the close. The run occupies the GUI
 * thread, so repainting depends on the processEvents calls along the way.
 */
#include "upgrader/Form_DBChange.h"

#include <QDir>
#include <QFileInfo>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace nb::upgrader {

TFormDBChange* FormDBChange = nullptr;
int UpgradeExitCode = 0;

TFormDBChange::TFormDBChange(const QString& programDir, const IniReader& ini, const Credentials& credentials,
                             QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), programDir_(programDir), ini_(ini), credentials_(credentials)
{
    setFixedSize(349, 64);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(210, 166, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("データベースを確認し更新しています。"), this);
    Label1->move(11, 16);
    Label1->adjustSize();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(5, 37, 300, 12);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    bool okMs = false;
    const int ms = qEnvironmentVariableIntValue("NOBELSA_UPGRADER_REPORT_MS", &okMs);
    // An unset or non-numeric variable leaves okMs false and keeps the default; 0 is accepted and
    // cuts the display to a single pass of the event loop.
    if (okMs && ms >= 0)
        ReportShowMs = ms;

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    FormCreate();
}

TFormDBChange::~TFormDBChange()
{
    if (FormDBChange == this)
        FormDBChange = nullptr;
}

void TFormDBChange::FormCreate()
{
    DBList = collectDatabaseList(programDir_, ini_);
    // Posted, not sent: the constructor returns and the caller can show the window before the run
    // begins. Qt deletes the event after delivery.
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(WM_UPGRADE_START)));
}

bool TFormDBChange::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(WM_UPGRADE_START)) {
        WMUpgradeStart();
        return true;
    }
    return QWidget::event(e);
}

void TFormDBChange::WMUpgradeStart()
{
    // The run pumps events itself, so a second start event could arrive in the middle of it; the
    // flag is set before the work starts.
    if (started_)
        return;
    started_ = true;
    UpgradeDatabases();
}

void TFormDBChange::UpgradeDatabases()
{
    try {
        // results_ is assigned only on return. If the call throws, it stays empty, and a non-empty
        // DBList then yields the "ended midway" line and exit code 1.
        results_ = upgradeDatabases(
            DBList, credentials_,
            [this](int groups) { ProgressBar1->setValue(groups); },
            [this](int) {
                // Pending events go first, so the bar can paint the value it reached before it
                // drops to 0.
                QCoreApplication::processEvents();
                ProgressBar1->setRange(0, 100);
                ProgressBar1->setValue(0);
            });
    } catch (...) {
        // Whatever happened, the program must end: the main program waits for it.
    }
    while (ProgressBar1->value() < ProgressBar1->maximum()) {
        QCoreApplication::processEvents();
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    }
    failures_.clear();
    // The folder search and an ini entry may name the same file: its failure is listed once,
    // under the entry's name when one of the two has it.
    QStringList reportedFiles;
    // Runs parallel to reportedFiles and failures_: one index serves all three, so lines without a
    // file may be added only after the loop.
    QList<bool> reportedNamed;
    for (const DatabaseResult& r : results_) {
        const QString name = entryNameOf(r.database);
        const QString line = failureReport(r, name);
        if (line.isEmpty())
            continue;
        const QString file = sameFileKey(r.database);
        const qsizetype at = reportedFiles.indexOf(file);
        if (at < 0) {
            reportedFiles << file;
            reportedNamed << !name.isEmpty();
            failures_ << line;
        } else if (!reportedNamed[at] && !name.isEmpty()) {
            failures_[at] = line;
            reportedNamed[at] = true;
        }
    }
    if (results_.size() < static_cast<std::size_t>(DBList.size()))
        failures_ << QStringLiteral("データベースの更新が途中で終わりました。");
    // One busy database beside an upgraded one gives kExitOthersStay; a busy one beside one that
    // failed otherwise gives 1, as does a missing result.
    bool onlyBusy = results_.size() == static_cast<std::size_t>(DBList.size());
    for (const DatabaseResult& r : results_)
        if (r.failed() && !r.busy)
            onlyBusy = false;
    UpgradeExitCode = failures_.isEmpty() ? 0 : onlyBusy ? kExitOthersStay : 1;
    if (!failures_.isEmpty())
        ShowFailures();
    close();
}

QString TFormDBChange::sameFileKey(const QString& database)
{
    if (database.contains(QLatin1Char(':')))
        return database;  // a server's path: as it is written
    const QFileInfo fi(database);
    // canonicalFilePath is empty for a file that does not exist; the cleaned absolute path then
    // serves as the key.
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

QString TFormDBChange::entryNameOf(const QString& database) const
{
    if (!ini_)
        return {};
    // Tries DatabaseName0 to DatabaseName10 and takes the first match. Paths are compared as text,
    // so another spelling of the same file finds no name.
    for (int i = 0; i <= 10; ++i) {
        const QString entry = ini_(QStringLiteral("DatabaseName%1").arg(i));
        if (!entry.isEmpty() && databaseForEntry(entry, programDir_) == database)
            return ini_(QStringLiteral("Name%1").arg(i));
    }
    return {};
}

void TFormDBChange::ShowFailures()
{
    // The main program reads these lines (standard output, UTF-8) and tells the user; the
    // window shows them for a while, since nobody may be looking at the main program.
    for (const QString& line : failures_)
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    // Output to a pipe is buffered; without the flush the reader would get the lines only after
    // the display time.
    std::fflush(stdout);

    Label1->setText(QStringLiteral("データベースの更新に失敗しました。"));
    Label1->adjustSize();
    // The window grows with the report up to most of the screen; a longer report scrolls.
    constexpr int kWidth = 640, kTop = 56, kMargin = 11;
    LabelReport = new QLabel(failures_.join(QStringLiteral("\n\n")));
    LabelReport->setWordWrap(true);
    LabelReport->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelReport->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int textWidth = kWidth - 2 * kMargin - 20; // room for a scroll bar
    const int textHeight = LabelReport->heightForWidth(textWidth);
    int maxHeight = 600;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        maxHeight = screen->availableGeometry().height() * 3 / 4;
    // With 1000 pixels of available height, maxHeight is 750 and the report gets at most 750 - 56
    // - 11 = 683.
    const int reportHeight = std::clamp(textHeight + 4, 60, maxHeight - kTop - kMargin);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    LabelReport->setAutoFillBackground(false);
    scroll->setWidget(LabelReport);
    scroll->setGeometry(kMargin, kTop, kWidth - 2 * kMargin, reportHeight);
    setFixedSize(kWidth, kTop + reportHeight + kMargin);
    ProgressBar1->setGeometry(5, 37, kWidth - 10, 12);
    // A child added to a window already visible stays hidden until shown explicitly.
    scroll->show();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    QElapsedTimer t;
    t.start();
    // The body runs at least once, even with ReportShowMs at 0; the short sleep keeps the wait
    // from using a full processor core.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (t.elapsed() < ReportShowMs)
            QThread::msleep(20);
    } while (t.elapsed() < ReportShowMs);
}

void TFormDBChange::closeEvent(QCloseEvent* e)
{
    e->accept();
}

} // namespace nb::upgrader
