/*
 * Gives an entry form its common behaviour: enabling by mode, change detection, the question on
 * leaving, reporting failed checks and moving on with Enter. Fields are registered with flags, and
 * setMode, clearFields and snapshot walk that one list, acting on the fields whose flag asks for
 * it. A form has to call takeSnapshot once its fields are filled, because isChanged compares their
 * present contents with that text and leave relies on the answer. ShowMaster stands apart and
 * shows a form modally until it is hidden or destroyed.
 */
#include "MasterForm.h"

#include "DigitGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

namespace nb::widgets {

MasterController::MasterController(QWidget* form) : QObject(form), form_(form) {}

MasterController::~MasterController()
{
    // qApp is null once the application object is gone, and then there is nothing left to remove
    // the filter from.
    if (enterInstalled_ && qApp) qApp->removeEventFilter(this);
}

void MasterController::addField(QWidget* field, int flags)
{
    if (field) fields_.push_back({field, flags});
}

void MasterController::addFields(std::initializer_list<QWidget*> fields, int flags)
{
    for (QWidget* w : fields) addField(w, flags);
}

QWidget* MasterController::field(const QString& name) const
{
    for (const Field& f : fields_)
        if (f.widget && f.widget->objectName() == name) return f.widget;
    // Falls back to any child of the form, so a check can name a widget that was never registered.
    return form_->findChild<QWidget*>(name);
}

const std::vector<QWidget*> MasterController::fields() const
{
    std::vector<QWidget*> out;
    for (const Field& f : fields_)
        if (f.widget) out.push_back(f.widget);
    return out;
}

void MasterController::addButton(QWidget* button, std::initializer_list<MasterMode> enabledIn)
{
    if (button) buttons_.push_back({button, std::vector<MasterMode>(enabledIn)});
}

void MasterController::setFieldColor(QWidget* field, const QColor& color)
{
    if (qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field) || qobject_cast<QPlainTextEdit*>(field)
        || qobject_cast<QTextEdit*>(field)) {
        QPalette p = field->palette();
        p.setColor(QPalette::Base, color);
        p.setColor(QPalette::Disabled, QPalette::Base, color);
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x60, 0x60, 0x60));
        field->setPalette(p);
    } else if (auto* g = qobject_cast<TDigitGrid*>(field)) {
        for (int i = 0; i < g->digits(); ++i) setFieldColor(g->cellEdit(i), color);
    }
}

void MasterController::setMode(MasterMode mode)
{
    mode_ = mode;
    const bool on = mode != MasterMode::Idle;
    for (const Field& f : fields_) {
        if (!f.widget || !(f.flags & ModeEnabled)) continue;
        f.widget->setEnabled(on);
        setFieldColor(f.widget, on ? activeColor() : inactiveColor());
        if (!on && (f.flags & IdleClearsSelection))
            if (auto* cb = qobject_cast<QComboBox*>(f.widget.data())) cb->setCurrentIndex(-1);
    }
    for (const Button& b : buttons_) {
        if (!b.widget) continue;
        // A button registered with no modes is disabled in all of them.
        bool en = false;
        for (MasterMode m : b.modes) en = en || m == mode;
        b.widget->setEnabled(en);
    }
    // Runs last, so whatever the hook enables or disables overrides the settings made above.
    if (modeHook_) modeHook_(mode);
}

QString MasterController::fieldText(const QWidget* w)
{
    if (auto* g = qobject_cast<const TDigitGrid*>(w)) return g->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    // Index and text both count, so a change shows between two entries with equal texts and also
    // in text typed into an editable box. The third entry "A" gives "2:A".
    if (auto* c = qobject_cast<const QComboBox*>(w)) return QString::number(c->currentIndex()) + QLatin1Char(':') + c->currentText();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    return {};
}

void MasterController::clearField(QWidget* w)
{
    if (auto* g = qobject_cast<TDigitGrid*>(w)) g->clear();
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(-1);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // Qt refuses to uncheck the checked button of an auto-exclusive set, so the property is
        // switched off for the moment and then put back.
        const bool excl = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(excl);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->clear();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->clear();
}

void MasterController::clearFields()
{
    for (const Field& f : fields_)
        if (f.widget && (f.flags & Clear)) clearField(f.widget);
}

QString MasterController::snapshot() const
{
    QString s;
    // Fields are written in order of registration, so registering another one with the Snapshot
    // flag after takeSnapshot makes the form count as changed.
    for (const Field& f : fields_) {
        if (!f.widget || !(f.flags & Snapshot)) continue;
        s += f.widget->objectName() + QLatin1Char('=') + fieldText(f.widget) + QLatin1Char('\x1f');
    }
    return s;
}

void MasterController::takeSnapshot()
{
    snapshot_ = snapshot();
}

bool MasterController::isChanged() const
{
    return snapshot() != snapshot_;
}

MasterController::LeaveResult MasterController::leave()
{
    if (mode_ == MasterMode::Idle || !isChanged()) return LeaveResult::Unchanged;
    nb::win::MessageRequest r;
    r.text = question_.text;
    r.kind = question_.icon;
    r.buttons = nb::win::MsgButtons::YesNoCancel;
    r.defaultButton = nb::win::MsgResult::Yes;
    if (question_.formCaption) r.caption = form_->windowTitle();
    switch (nb::win::showMessage(r)) {
    case nb::win::MsgResult::Yes:
        // A save that fails, or a missing save function, keeps the user on the form, as does
        // cancelling the question.
        return save_ && save_() ? LeaveResult::Saved : LeaveResult::Stayed;
    case nb::win::MsgResult::No:
        return LeaveResult::Discarded;
    default:
        return LeaveResult::Stayed;
    }
}

bool MasterController::report(const std::optional<CheckFailure>& failure)
{
    if (!failure) return true;
    // The page is changed first because a field on a hidden page is not visible and would not get
    // the focus.
    if (failure->page >= 0 && pages_) pages_(failure->page);
    QWidget* w = failure->field.isEmpty() ? nullptr : field(failure->field);
    if (w && w->isEnabled() && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
    nb::win::MessageRequest r;
    r.text = failure->message;
    r.kind = checkStyle_.noIcon ? nb::win::MsgKind::Plain : checkStyle_.icon;
    r.buttons = nb::win::MsgButtons::Ok;
    if (checkStyle_.formCaption) r.caption = form_->windowTitle();
    nb::win::showMessage(r);
    // Repeated because the message window takes the focus while it is open.
    if (w && w->isEnabled() && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
    return false;
}

bool MasterController::runChecks(const std::vector<std::function<std::optional<CheckFailure>()>>& checks)
{
    // Checks run in order and stop at the first failure, so the user sees one message and a later
    // check can rely on the earlier ones having passed.
    for (const auto& c : checks)
        if (!report(c())) return false;
    return true;
}

void MasterController::installEnterMovesFocus()
{
    if (enterInstalled_) return;
    enterInstalled_ = true;
    // On the application the filter sees the key presses of all widgets, including children
    // created later; eventFilter narrows them down to this form.
    qApp->installEventFilter(this);
}

void MasterController::setEnterStep(QWidget* from, QWidget* to)
{
    enterSteps_.emplace_back(from, to);
}

bool MasterController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !(w == form_ || form_->isAncestorOf(w))) return false;
    if (w->window() != form_->window()) return false;
    if (!memoEnterMovesFocus_ && (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))) return false;
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // While its list is open, the combo box needs Enter to choose an entry.
        if (cb->view() && cb->view()->isVisible()) return false;
    }
    // Qt offers an unhandled key press to the parent widgets as well, and those calls also pass
    // through here; a container without the focus must not act on it.
    if (!w->hasFocus() && w != QApplication::focusWidget()) return false;
    // Plain push buttons are clicked by Enter, while radio buttons and checkable ones are passed
    // like entry fields.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QRadioButton*>(w) && !b->isCheckable()) {
        b->click();
        return true;
    }
    for (const auto& step : enterSteps_) {
        // A step also applies when the focus is in a child of its source, such as an editor inside
        // a composite field. If the target is disabled or hidden, the search goes on and ends in
        // the normal tab order.
        if (step.first == w || (step.first && step.first->isAncestorOf(w))) {
            if (step.second && step.second->isEnabled() && step.second->isVisible()) {
                step.second->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    // A line edit reports the end of its entry before the focus moves on.
    if (auto* e = qobject_cast<QLineEdit*>(w)) emit e->returnPressed();
    QWidget* next = w->nextInFocusChain();
    // The focus chain is a ring through the whole window, so the walk ends on returning to w and
    // skips widgets outside the form. If none qualifies, the focus stays and the key is still
    // consumed.
    while (next && next != w) {
        if (form_->isAncestorOf(next) && next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)
            && !next->focusProxy())
            break;
        next = next->nextInFocusChain();
    }
    if (next && next != w) next->setFocus(Qt::TabFocusReason);
    return true;
}

void ShowMaster(QWidget* form, int style, const std::function<void(QWidget*)>& showChild)
{
    form->hide();
    // With a child-window style this returns as soon as showChild does, without waiting for the
    // form to close.
    if (style != 0 && showChild) {
        showChild(form);
        return;
    }
    QWidget* main = QApplication::activeWindow();
    if (main == form) main = nullptr;
    form->setWindowFlag(Qt::Window, true);
    form->setWindowFlag(Qt::Dialog, true);
    form->setWindowModality(Qt::ApplicationModal);
    const QSize sz = form->size();
    QRect area = main ? main->frameGeometry()
                      : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1366, 768));
    // A 400 by 300 form on the fallback area, whose centre is (682, 383), goes to (482, 233).
    form->move(area.center() - QPoint(sz.width() / 2, sz.height() / 2));
    // Becomes null if the form is deleted while the loop runs, so the code after the loop does not
    // touch a dead object.
    QPointer<QWidget> guard(form);
    QEventLoop loop;
    struct HideWatch : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide) loop->quit();
            return false;
        }
    } watch;
    watch.loop = &loop;
    form->installEventFilter(&watch);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    // A form that hides itself while being shown has already called quit, which has no effect on a
    // loop not yet running; entering it then would wait for a hide that has already happened.
    if (guard && guard->isVisible()) loop.exec();
    if (guard) guard->removeEventFilter(&watch);
}

} // namespace nb::widgets
