/*
 * Carries the shared life of a master form, from construction to close, around one controller that
 * holds its button modes, its snapshot and the leave question. Database work goes through act(),
 * which commits at the end or turns an exception into a message and false. A failure before the
 * first showing sets readFailedUnshown_; setVisible() then refuses to show the form and queues
 * dropUnopened(). The list helpers build on toIdle() and the virtual ReloadList(), so a derived
 * form only supplies its own reading.
 */
#include "MasterFormBase.h"

#include "FormHost.h"
#include "UnitShare.h"
#include "platform/db/EngineMessages.h"
#include "platform/widgets/EraDateEdit.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/win/MessageBox.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

TMasterForm::TMasterForm(QWidget* owner, const QString& objectName, const QString& caption) : QWidget(owner)
{
    InstallDateFunctions();
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlag(Qt::Window, true);
    // An accepted close deletes the form. dropUnopened() does not pass through close and therefore
    // calls deleteLater() itself.
    setAttribute(Qt::WA_DeleteOnClose);
    ctl = new nb::widgets::MasterController(this);
    ctl->installEnterMovesFocus();
}

TMasterForm::~TMasterForm() = default;

void TMasterForm::InstallDateFunctions()
{
    static bool done = false;
    if (done) return;
    done = true;
    TEraDateEdit::setDefaultFunctions([](const QString& t) { return ParseDateText(t); },
                                      [](int ymd) { return FormatEraDate(ymd); });
}

void TMasterForm::ShowMaster(int style)
{
    // Set before showing, because closeEvent() and dropUnopened() read it to decide whether the
    // button sheet comes back. With style 1 but no FormMenu it stays false, and the callback falls
    // back to a plain show().
    child_ = style != 0 && FormMenu;
    nb::widgets::ShowMaster(this, style, [](QWidget* w) {
        if (FormMenu) FormMenu->ShowChild(w);
        else w->show();
    });
}

void TMasterForm::setVisible(bool visible)
{
    if (visible && readFailedUnshown_) {
        // The opener goes on with the form after asking to show it: it goes once the opener
        // is done.
        if (!dropping_) {
            // Keeps a second show request from queuing a second drop. The timer has the form as
            // its context, so it does not fire if the form is destroyed first.
            dropping_ = true;
            QTimer::singleShot(0, this, [this] { dropUnopened(); });
        }
        return;
    }
    // Set before the base call, which delivers the show event: a read failing in there already
    // counts as after the first showing and does not condemn the form.
    if (visible) shownOnce_ = true;
    QWidget::setVisible(visible);
}

void TMasterForm::dropUnopened()
{
    if (child_ && FormMenu) FormMenu->ShowSheet();
    deleteLater();
}

bool TMasterForm::FormCloseQuery()
{
    return ctl->mayLeave();
}

void TMasterForm::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    if (child_ && FormMenu) FormMenu->ShowSheet();
    e->accept();
}

void TMasterForm::SetEditMode(int mode)
{
    EditMode = mode;
    // The number is cast straight to MasterMode, so that enum must keep the same numbering as
    // EditMode.
    ctl->setMode(nb::widgets::MasterMode(mode));
}

void TMasterForm::ClearInput()
{
    ctl->clearFields();
}

void TMasterForm::toIdle()
{
    ClearInput();
    SetEditMode(2);
    // The snapshot comes last so that it records the emptied fields; taken earlier, the cleared
    // entry would itself look like an unsaved change.
    ctl->takeSnapshot();
}

TMasterForm::MasterButtons TMasterForm::makeMasterButtons(const QString& deleteName)
{
    using nb::widgets::MasterMode;
    MasterButtons b;
    b.Edit = makeButton(QStringLiteral("BitBtnEdit"), QStringLiteral("編　集"));
    b.Cancel = makeButton(QStringLiteral("BitBtnCancel"), QStringLiteral("ｷｬﾝｾﾙ"));
    b.Delete = makeButton(deleteName, QStringLiteral("削除"));
    b.Save = makeButton(QStringLiteral("BitBtnSave"), QStringLiteral("登録"));
    b.New = makeButton(QStringLiteral("BitBtnNew"), QStringLiteral("新規追加"));
    b.Close = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"));
    b.bar = makeBar(QColor(0xC0, 0xFF, 0xC0), {b.Edit, b.Cancel, b.Delete, b.Save, b.New});
    ctl->addButton(b.Edit, {MasterMode::Idle});
    ctl->addButton(b.New, {MasterMode::Idle});
    ctl->addButton(b.Close, {MasterMode::Idle});
    ctl->addButton(b.Cancel, {MasterMode::New, MasterMode::Edit});
    ctl->addButton(b.Save, {MasterMode::New, MasterMode::Edit});
    ctl->addButton(b.Delete, {MasterMode::Edit});
    // Takes the same route as the window's own close button, so FormCloseQuery() is asked either
    // way.
    connect(b.Close, &QPushButton::clicked, this, &QWidget::close);
    return b;
}

void TMasterForm::fillList(TStringGridEx* grid, const std::vector<QStringList>& rows, bool restoreWhenEmpty)
{
    // The place is kept by number, not by key: if row 2 was current and its record is gone after
    // the refill, row 2 is now the record that followed it.
    const int keep = grid->currentDataRow();
    grid->clearRows();
    for (const QStringList& r : rows) grid->appendRow(r);
    if (!rows.empty() || restoreWhenEmpty) grid->restoreRow(keep);
}

int TMasterForm::currentKey(TStringGridEx* grid, int keyColumn)
{
    const int row = grid->currentDataRow();
    if (row < 0 || grid->cell(row, keyColumn).isEmpty()) return -1;
    return grid->cellInt(row, keyColumn, -1);
}

bool TMasterForm::leaveEntry()
{
    using LeaveResult = nb::widgets::MasterController::LeaveResult;
    const LeaveResult r = ctl->leave();
    if (r == LeaveResult::Stayed) return false;
    // Every answer but Stayed ends idle, and before the list is read again. Without a save nothing
    // was written, so the list is left as it is.
    toIdle();
    if (r == LeaveResult::Saved) ReloadList();
    return true;
}

bool TMasterForm::guardRowChange(TStringGridEx* grid, int row, int keyColumn)
{
    // The key is copied first because leaving may save and refill the grid. With key 12 in row 4,
    // a saved entry that sorts before it moves it to row 5; findRow() gives 5 and that becomes
    // current. After true, callers must use the grid's current row, not the number they passed.
    const QString key = grid->cell(row, keyColumn);
    if (key.isEmpty()) return false;
    if (!ctl->entering()) return true;
    if (!leaveEntry()) return false;
    const int again = grid->findRow(keyColumn, key);
    if (again < 0) return false;
    grid->setCurrentDataRow(again);
    return true;
}

bool TMasterForm::rowGone()
{
    box(nb::masters::kRowGone, nb::win::MsgKind::Information);
    ReloadList();
    return false;
}

bool TMasterForm::savedSomething(int written)
{
    // Zero rows written means the update found no record, so the entry is dropped instead of being
    // kept for another try.
    if (written != 0) return true;
    box(nb::masters::kNothingUpdated, nb::win::MsgKind::Information);
    toIdle();
    ReloadList();
    return false;
}

QString DbErrorText(const std::exception& e)
{
    return nb::db::UserErrorText(e);
}

bool TMasterForm::act(const std::function<void(TDM1::Work&)>& fn)
{
    // A form that will not open reads nothing more (one message, one wait for the server).
    if (readFailedUnshown_) return false;
    try {
        // The Work lives inside the try block, so it is destroyed before the handler runs and no
        // transaction stays open while the message waits for the user.
        TDM1::Work work(*DM1);
        fn(work);
        work.commit();
        return true;
    } catch (const std::exception& e) {
        // Applies to any failed action before the first showing, not only to reads. Later failures
        // leave the form usable.
        if (!shownOnce_) readFailedUnshown_ = true;
        nb::win::showGeneralError(DbErrorText(e));
        return false;
    }
}

bool TMasterForm::read(const std::function<void(nb::db::Connection&, nb::db::Transaction*)>& fn)
{
    return act([&](TDM1::Work& w) { fn(w.db(), &w.tr()); });
}

bool TMasterForm::report(const nb::masters::CheckResult& failure)
{
    // An empty result means the check passed, so a caller can stop on false.
    if (!failure) return true;
    return ctl->report(nb::widgets::CheckFailure{failure->message, failure->field, failure->page});
}

nb::win::MsgResult TMasterForm::box(const QString& text, nb::win::MsgKind kind, nb::win::MsgButtons buttons,
                                    nb::win::MsgResult defaultButton, bool formCaption)
{
    return nb::win::showMessage({text, formCaption ? windowTitle() : QString(), kind, buttons, defaultButton});
}

TStyledButton* TMasterForm::makeButton(const QString& name, const QString& caption, int width, int height)
{
    auto* b = new TStyledButton(caption, this);
    b->setObjectName(name);
    b->setFixedSize(width, height);
    return b;
}

TTitlePanel* TMasterForm::makeTitle(const QString& caption, int width, int height)
{
    auto* t = new TTitlePanel(caption, this);
    t->setFixedSize(width, height);
    return t;
}

QWidget* TMasterForm::makeBar(const QColor& color, std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* bar = new QWidget(this);
    // Without this a plain child widget does not paint its palette's window colour.
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, color);
    bar->setPalette(p);
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(6, 4, 6, 4);
    lay->setSpacing(spacing);
    for (QWidget* w : widgets) {
        // A null entry becomes a stretch: {a, nullptr, b} pushes b to the right end.
        if (w) {
            w->setParent(bar);
            lay->addWidget(w);
        } else {
            lay->addStretch(1);
        }
    }
    return bar;
}

QGridLayout* TMasterForm::entryGrid(QWidget* parent)
{
    auto* g = new QGridLayout(parent);
    g->setContentsMargins(8, 8, 8, 8);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(6);
    return g;
}

void TMasterForm::addEntryRow(QGridLayout* grid, const QString& caption, QWidget* field, int titleWidth, QWidget* extra)
{
    // An empty QGridLayout already reports one row, so the first entry goes to row 1, the next to
    // row 2, and row 0 stays empty.
    const int row = grid->rowCount();
    auto* t = new TTitlePanel(caption, grid->parentWidget());
    t->setFixedSize(titleWidth, 22);
    grid->addWidget(t, row, 0);
    if (extra) {
        auto* box = new QWidget(grid->parentWidget());
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(field);
        h->addWidget(extra);
        h->addStretch(1);
        grid->addWidget(box, row, 1);
    } else {
        grid->addWidget(field, row, 1, Qt::AlignLeft);
    }
}
