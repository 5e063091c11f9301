/*
 * Dialog that ends many contracts at once from two dates, a limit for contract starts and the end
 * date to store. Leaving the start edit checks it and may prefill the end edit. The run button
 * asks for confirmation, reads both dates, plans over all contract keys and writes the planned
 * rows in one TDM1::Work. The dialog closes itself only after a committed run; a refused date, an
 * empty plan or an error leaves it open for another try.
 */
#include "Form_Jukyusya_Keiyaku_AllEnd.h"

#include "DataModule1.h"
#include "MasterFormBase.h"
#include "UnitKeiyakuStore.h"

#include "platform/widgets/EraDateEdit.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace nb::contracts;

TFormRiyousyaKeiyaku_AllEnd* FormRiyousyaKeiyaku_AllEnd = nullptr;

TFormRiyousyaKeiyaku_AllEnd::TFormRiyousyaKeiyaku_AllEnd(QWidget* owner) : QDialog(owner)
{
    TMasterForm::InstallDateFunctions();
    setObjectName(QStringLiteral("FormRiyousyaKeiyaku_AllEnd"));
    setWindowTitle(QStringLiteral("一括契約終了"));
    setFixedSize(478, 153);
    setStyleSheet(QStringLiteral("QDialog{background:#C0C0C0;}"));

    auto* note = new QLabel(QStringLiteral("設定された契約開始日以前の契約を一括で終了させます。"), this);
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(QStringLiteral("background:white;border:1px solid #808080;border-top-left-radius:8px;"
                                       "border-top-right-radius:8px;padding:3px;"));
    auto* g1 = new QGroupBox(QStringLiteral("契約終了を行いたい契約日"), this);
    g1->setStyleSheet(QStringLiteral("QGroupBox{color:green;}"));
    auto* h1 = new QHBoxLayout(g1);
    h1->setContentsMargins(6, 2, 6, 4);
    EditStartDate = new TEraDateEdit(g1);
    EditStartDate->setObjectName(QStringLiteral("EditStartDate"));
    h1->addWidget(EditStartDate);
    h1->addWidget(new QLabel(QStringLiteral("以前"), g1));
    auto* g2 = new QGroupBox(QStringLiteral("この日付で契約終了"), this);
    g2->setStyleSheet(QStringLiteral("QGroupBox{color:blue;}"));
    auto* h2 = new QHBoxLayout(g2);
    h2->setContentsMargins(6, 2, 6, 4);
    EditEndDate = new TEraDateEdit(g2);
    EditEndDate->setObjectName(QStringLiteral("EditEndDate"));
    h2->addWidget(EditEndDate);
    for (TEraDateEdit* e : {EditStartDate, EditEndDate}) {
        // Keeps the input method out of the date fields, so typed keys reach the edit directly
        // instead of a composition window.
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setFixedWidth(100);
        e->installEventFilter(this);
    }
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 is Qt's busy state with no known length; the real maximum is set once the
    // plan has been counted.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(16);
    btnRun = new QPushButton(QStringLiteral("実行開始"), this);
    btnRun->setObjectName(QStringLiteral("btnRun"));
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Click focus only takes this button out of the Tab chain, so Enter, which steps through that
    // chain, never lands on it.
    btnClose->setFocusPolicy(Qt::ClickFocus);
    for (QPushButton* b : {btnRun, btnClose}) {
        b->setAutoDefault(false);
        b->setFixedSize(90, 28);
    }
    connect(btnRun, &QPushButton::clicked, this, &TFormRiyousyaKeiyaku_AllEnd::btnRunClick);
    connect(btnClose, &QPushButton::clicked, this, &TFormRiyousyaKeiyaku_AllEnd::btnCloseClick);

    auto* days = new QHBoxLayout;
    days->addWidget(g1);
    days->addWidget(g2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnRun);
    buttons->addWidget(btnClose);
    days->addLayout(buttons);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(4);
    v->addWidget(note);
    v->addLayout(days);
    v->addWidget(ProgressBar1);
}

TFormRiyousyaKeiyaku_AllEnd::~TFormRiyousyaKeiyaku_AllEnd()
{
    // Clears the global pointer only when it refers to this instance, so destroying another dialog
    // of this type leaves it intact.
    if (FormRiyousyaKeiyaku_AllEnd == this) FormRiyousyaKeiyaku_AllEnd = nullptr;
}

bool TFormRiyousyaKeiyaku_AllEnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == EditStartDate) {
        // The date edit normalises itself first; a day then goes to an empty end edit too.
        EditStartDate->normalize();
        EditStartDateExit();
    }
    // The event is passed on, so the edit still handles its own loss of focus afterwards.
    return QDialog::eventFilter(watched, event);
}

void TFormRiyousyaKeiyaku_AllEnd::EditStartDateExit()
{
    // A day that does not read keeps the focus (its text stays for correcting); a day goes to
    // an empty end edit too.
    if (!EditStartDate->isValidOrBlank()) {
        // Focus is still moving while FocusOut is handled, so the return waits for the event loop.
        // With the edit as context, the timer is dropped if the edit is destroyed first.
        QTimer::singleShot(0, EditStartDate, [e = EditStartDate] { e->setFocus(); });
        return;
    }
    if (EditStartDate->ymd() && EditEndDate->isBlank()) EditEndDate->setText(EditStartDate->text());
}

void TFormRiyousyaKeiyaku_AllEnd::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next field rather than pressing a button, which keeps a typed date from
    // starting the run.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        btnCloseClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFormRiyousyaKeiyaku_AllEnd::btnRunClick()
{
    using nb::win::MsgButtons;
    using nb::win::MsgKind;
    using nb::win::MsgResult;
    if (nb::win::showMessage({QStringLiteral("設定された日付以前の契約を一括で契約終了します。よろしいですか？"), QString(),
                              MsgKind::Question, MsgButtons::YesNo, MsgResult::Yes})
        != MsgResult::Yes)
        return;
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    // The event filter normalises only the start edit, so both are brought to their final form
    // here before ymd() is read.
    EditStartDate->normalize();
    EditEndDate->normalize();
    const auto start = EditStartDate->ymd();
    if (!start) {
        nb::win::showError(QStringLiteral("契約開始日を入力してください。"));
        EditStartDate->setFocus();
        return;
    }
    const auto end = EditEndDate->ymd();
    if (!end) {
        nb::win::showError(QStringLiteral("契約終了日を入力してください。"));
        EditEndDate->setFocus();
        return;
    }

    // Scope guard: the wait cursor and disabled buttons are undone on every way out of the block,
    // including the return in the catch.
    struct Restore {
        TFormRiyousyaKeiyaku_AllEnd* d;
        Restore(TFormRiyousyaKeiyaku_AllEnd* dlg) : d(dlg)
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            d->btnRun->setEnabled(false);
            d->btnClose->setEnabled(false);
        }
        ~Restore()
        {
            d->btnRun->setEnabled(true);
            d->btnClose->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    };
    TBulkEndPlan plan;
    bool done = false;
    {
        Restore restore(this);
        try {
            TDM1::Work w(*DM1);
            // Keys are read and rows written through the same transaction, so the plan and its
            // update belong to one unit of work.
            plan = PlanBulkEnd(LoadAllKeiyakuKeys(w.db(), &w.tr()), *start, *end);
            // One contract starting after the end date blocks the whole run: with 12 rows planned
            // and startsAfterEnd at 1, nothing is written.
            if (!plan.rows.empty() && plan.startsAfterEnd == 0) {
                ProgressBar1->setRange(0, int(plan.rows.size()));
                ApplyBulkEnd(w.db(), &w.tr(), plan.rows, *end, [this](int n) {
                    ProgressBar1->setValue(n);
                    // Repaints at counts such as 200 and 400. User input is held back, so keys and
                    // clicks cannot re-enter the dialog during the transaction.
                    if (n % 200 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
                w.commit();
                done = true;
            } else {
                w.commit();
            }
        } catch (const std::exception& e) {
            ProgressBar1->setValue(0);
            nb::win::showError(QStringLiteral("契約の一括終了に失敗しました。契約は変更されていません。\n") + DbErrorText(e));
            return;
        }
    }
    // Tested before done, because a blocked plan also leaves done false and would otherwise be
    // reported as nothing found.
    if (plan.startsAfterEnd > 0) {
        nb::win::showError(QStringLiteral("契約終了日より後に開始する契約が%1件あります。\n契約終了日を確認してください。")
                               .arg(plan.startsAfterEnd));
        EditEndDate->setFocus();
        return;
    }
    if (!done) {
        nb::win::showInformation(QStringLiteral("終了させる契約は見つかりませんでした。"));
        return;
    }
    // Set only once the commit has succeeded, ahead of accept().
    ran_ = true;
    nb::win::showInformation(QStringLiteral("契約を終了させました。新規に契約を作成してください。"));
    accept();
}
