/*
 * Lets the user pick one of the named data entries and logs in to it. The login button maps the
 * chosen row back to its entry, then runs the shell library's login, which reports status,
 * messages and master-import progress through hooks into this dialog. Failed outcomes leave the
 * dialog open for another try. The state found at opening is remembered, so that Cancel can return
 * to the entry in use, or end the program when the menu is not up yet.
 */
#include "Form_Login.h"

#include "DataModule1.h"
#include "FormHost.h"
#include "ShellGlobals.h"
#include "ShellLogin.h"
#include "ShellPlatform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormLogin* FormLogin = nullptr;
int TFormLogin::ConnectPauseMs = 700;

TFormLogin::TFormLogin(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLogin"));
    setWindowTitle(QStringLiteral("Nobelsaログイン"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(QStringLiteral("データ名称"), this);
    cmbData = new QComboBox(this);
    cmbData->setObjectName(QStringLiteral("cmbData"));
    cmbData->setMinimumWidth(260);
    btnLogin = new QPushButton(QStringLiteral("ログイン"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnCanel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCanel->setObjectName(QStringLiteral("btnCanel"));
    // Keeps Cancel out of the Tab order, which focusNextChild also follows, so Enter moves between
    // the list and the login button only.
    btnCanel->setFocusPolicy(Qt::ClickFocus);
    for (QPushButton* b : {btnLogin, btnCanel}) {
        // In a QDialog, push buttons are auto-default and Enter would press them; here Enter only
        // moves the focus.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumSize(110, 30);
    }

    PanelMaster = new QFrame(this);
    PanelMaster->setObjectName(QStringLiteral("PanelMaster"));
    PanelMaster->setAutoFillBackground(true);
    PanelMaster->setStyleSheet(QStringLiteral("QFrame#PanelMaster{background:#808080;} QLabel{color:white;}"));
    Label2 = new QLabel(QStringLiteral("マスター更を実行しています・・・"), PanelMaster);
    Label2->setObjectName(QStringLiteral("Label2"));
    LabelUpdate = new QLabel(PanelMaster);
    LabelUpdate->setObjectName(QStringLiteral("LabelUpdate"));
    LabelUpdate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the largest service-code file's counter.
    LabelUpdate->setMinimumWidth(LabelUpdate->fontMetrics().horizontalAdvance(QStringLiteral("40000/40000")) + 6);
    auto* spacer = new QLabel(PanelMaster);
    spacer->setFixedWidth(8);
    auto* pm = new QHBoxLayout(PanelMaster);
    pm->setContentsMargins(8, 4, 0, 4);
    pm->addWidget(Label2, 1);
    pm->addWidget(LabelUpdate);
    pm->addWidget(spacer);

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(cmbData, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCanel);
    // The dialog is as tall as what it shows: it ends under the buttons, and grows by the
    // status panel while that is shown.
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(16, 16, 16, 12);
    main->addLayout(top);
    main->addSpacing(8);
    main->addLayout(buttons);
    main->addWidget(PanelMaster);
    main->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(420);

    connect(btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
    connect(btnCanel, &QPushButton::clicked, this, [this] { btnCanelClick(); });
    // The controls see a key before the dialog does, so Enter has to be caught at each of them.
    for (QWidget* w : {static_cast<QWidget*>(cmbData), static_cast<QWidget*>(btnLogin),
                       static_cast<QWidget*>(btnCanel)})
        w->installEventFilter(this);

    // Taken before any login attempt changes them; Cancel compares with these values and restores
    // them.
    previousIndex_ = DataIndex;
    if (DM1) {
        previousDatabase_ = DM1->DatabaseName;
        previousConnected_ = DM1->Connected();
    }
    FormCreate();
}

TFormLogin::~TFormLogin()
{
    if (FormLogin == this)
        FormLogin = nullptr;
}

void TFormLogin::FormCreate()
{
    Label2->clear();
    PanelMaster->hide();
    cmbData->clear();
    // Entries without a name are left out, so a row number is not an index into DataFiles: with
    // names at 0, 2 and 5, row 1 is entry 2.
    for (int i = 0; i <= 10; ++i)
        if (!DataFiles[i].Name.isEmpty())
            cmbData->addItem(DataFiles[i].Name);
    if (cmbData->count() > 0)
        cmbData->setCurrentIndex(0);
}

void TFormLogin::setStatus(const QString& text)
{
    Label2->setText(text);
    PanelMaster->show();
    // The login runs inside a click handler, so without this the new status would not be painted.
    // It also lets further clicks in, which is why btnLoginClick guards itself with loginRunning_.
    QCoreApplication::processEvents();
}

void TFormLogin::btnLoginClick()
{
    if (loginRunning_)
        return;  // pressed again while this login runs: it goes on as it is
    // Clears the flag on every way out, the early return and exceptions included; a flag left set
    // would block each later login.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(loginRunning_);
    try {
        if (cmbData->count() == 0) {
            nb::shell::showError(QStringLiteral("データの選択が出来ないため終了します。"));
            nb::shell::TerminateApplication();
            return;
        }
        // The items are the named entries in index order.
        int seen = -1;
        // Counts the named entries until the count meets the chosen row. With names at 0, 2 and 5
        // and row 1 chosen, entry 0 gives seen 0, entry 1 is skipped, and entry 2 gives seen 1, so
        // DataIndex becomes 2.
        for (int i = 0; i <= 10; ++i) {
            if (DataFiles[i].Name.isEmpty())
                continue;
            if (++seen == cmbData->currentIndex()) {
                DataIndex = i;
                break;
            }
        }

        nb::shell::LoginHooks hooks;
        hooks.status = [this](const QString& t) { setStatus(t); };
        hooks.information = [](const QString& t) { nb::shell::showInformation(t); };
        hooks.warning = [](const QString& t) { nb::shell::showWarning(t); };
        hooks.runUpgrader = [](const QString& p) { return nb::shell::runProgramAndWait(p); };
        hooks.importStarted = [this] {
            Label2->setText(QStringLiteral("マスターを更新しています．．．"));
            LabelUpdate->clear();
            PanelMaster->show();
            QCoreApplication::processEvents();
            // With zero as the last paint time, the first progress call is far more than 40 ms
            // later and paints at once.
            lastPaint_ = 0;
        };
        hooks.importProgress = [this](int i, int n) {
            // Only the counter is repainted, and not more often than the eye can follow.
            counterText_ = QString::asprintf("%4d/%4d", i, n);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // The last line is painted regardless of the time. After a paint at 100 ms, a call at
            // 130 ms is skipped and one at 140 ms is painted. The text is stored before this test,
            // so the phase and failure hooks can show the latest count even if it was skipped.
            if (i != n && now - lastPaint_ < 40)
                return;
            lastPaint_ = now;
            LabelUpdate->setText(counterText_);
            // Paints immediately; an ordinary update would wait for the event loop, which the
            // running import holds up.
            LabelUpdate->repaint();
        };
        hooks.importPhase = [this](const QString& what) {
            // The counter has reached its last line; the status says what runs now (no other
            // message is processed until the import ends).
            LabelUpdate->setText(counterText_);
            Label2->setText(what);
            PanelMaster->repaint();
        };
        hooks.importFailed = [this] {
            // The counter stays on the line where the import stopped.
            LabelUpdate->setText(counterText_);
            Label2->setText(QStringLiteral("マスター更新に失敗しました。"));
        };
        // Makes the month global available while the login is still running; the result's month
        // replaces it afterwards.
        hooks.provisionMonth = [](int month) { ServiceYMonth = month; };
        hooks.connectPauseMs = ConnectPauseMs;

        const nb::shell::LoginResult r =
            nb::shell::RunLogin(*DM1, DataIndex, DataFiles[DataIndex].DatabaseName, hooks);
        // Taken over for every outcome, not only for a successful login.
        ServiceYMonth = r.serviceYMonth;
        // Kept in a member because the reset may come from an attempt that then fails; a later
        // successful login to the same entry still reports it.
        if (r.regionReset)
            regionResetIndex_ = DataIndex;
        switch (r.outcome) {
        case nb::shell::LoginOutcome::LoggedIn:
            // A login can succeed and still carry a message from the import, which is shown as a
            // warning.
            if (!r.import.message.isEmpty())
                nb::shell::showWarning(r.import.message);
            // Accepting comes first, so the handler below runs once the dialog has been closed.
            // The index comparison keeps a reset noted for another entry from triggering it.
            accept();
            if (regionResetIndex_ == DataIndex && OnOfficeRegionReset)
                OnOfficeRegionReset();
            break;
        case nb::shell::LoginOutcome::ImportFailed:
            nb::shell::showError(r.message);
            break;
        case nb::shell::LoginOutcome::Stopped:
            nb::shell::showError(r.message);
            break;
        case nb::shell::LoginOutcome::ConnectFailed:
            // The status line says that the connect failed; a known reason is told as well.
            if (!r.message.isEmpty())
                nb::shell::showError(r.message);
            break;
        // Nothing is shown at this point; the dialog stays open.
        case nb::shell::LoginOutcome::UpgradeFailed:
            break;
        }
    } catch (const nb::db::DbError& e) {
        nb::shell::showGeneralError(e.message());
    } catch (const std::exception& e) {
        nb::shell::showGeneralError(QString::fromUtf8(e.what()));
    }
}

void TFormLogin::btnCanelClick()
{
    // Without a menu that is up, there is no session to return to, and Cancel ends the program.
    const bool startUp = !FormMenu || !FormMenu->IsUp();
    if (!startUp && DM1 && DM1->DatabaseName != previousDatabase_) {
        // A failed attempt left the connection on another entry while the menu still
        // names the one in use: go back to it, so no work lands in the wrong office's data.
        try {
            // A failed disconnect is ignored, since the old entry is to be restored anyway.
            DM1->Disconnect();
        } catch (...) {
        }
        // The index and the database name are put back together, so that both name the same entry
        // again before the reconnect.
        DataIndex = previousIndex_;
        DM1->DatabaseName = previousDatabase_;
        // Reconnects only if there was a connection when the dialog opened.
        if (previousConnected_) {
            try {
                DM1->Connect();
            } catch (const std::exception& e) {
                // A server that cannot be reached is told as the login tells it.
                const QString away = nb::shell::ServerConnectFailureText(e);
                // An empty text means that the error was not recognised as an unreachable server,
                // so the general message is used.
                nb::shell::showError(away.isEmpty() ? QStringLiteral("データベースへ接続できませんでした・・・") : away);
            }
        }
    }
    // Calls the base class directly: this class's own reject() leads back here and would recurse
    // without end.
    QDialog::reject();
    if (startUp)
        nb::shell::TerminateApplication();
}

void TFormLogin::reject()
{
    // Esc and the window's close button act as Cancel.
    btnCanelClick();
}

bool TFormLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Enter, on the main keys or the number pad, acts like Tab. Returning true consumes the
        // key, so the control never sees it.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormLogin::keyPressEvent(QKeyEvent* event)
{
    // Handles an Enter that reaches the dialog itself. It is not passed on, because QDialog would
    // look for a default button to press; other keys, such as Esc, go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormLogin::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}
