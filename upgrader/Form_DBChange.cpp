#include "upgrader/Form_DBChange.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace nb::upgrader {

TFormDBChange* FormDBChange = nullptr;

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
    close();
}

void TFormDBChange::closeEvent(QCloseEvent* e)
{
    e->accept();
}

} // namespace nb::upgrader
