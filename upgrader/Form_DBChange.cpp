#include "upgrader/Form_DBChange.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QElapsedTimer>
#include <QThread>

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
    if (started_)
        return;
    started_ = true;
    UpgradeDatabases();
}

void TFormDBChange::UpgradeDatabases()
{
    try {
        results_ = upgradeDatabases(
            DBList, credentials_,
            [this](int groups) { ProgressBar1->setValue(groups); },
            [this](int) {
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
    for (const DatabaseResult& r : results_) {
        const QString line = failureReport(r, entryNameOf(r.database));
        if (!line.isEmpty())
            failures_ << line;
    }
    if (results_.size() < static_cast<std::size_t>(DBList.size()))
        failures_ << QStringLiteral("データベースの更新が途中で終わりました。");
    UpgradeExitCode = failures_.isEmpty() ? 0 : 1;
    if (!failures_.isEmpty())
        ShowFailures();
    close();
}

QString TFormDBChange::entryNameOf(const QString& database) const
{
    if (!ini_)
        return {};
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
    std::fflush(stdout);

    Label1->setText(QStringLiteral("データベースの更新に失敗しました。"));
    Label1->adjustSize();
    setFixedSize(560, 200);
    LabelReport = new QLabel(failures_.join(QLatin1Char('\n')), this);
    LabelReport->setWordWrap(true);
    LabelReport->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelReport->setGeometry(11, 56, 538, 136);
    LabelReport->show();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    QElapsedTimer t;
    t.start();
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
