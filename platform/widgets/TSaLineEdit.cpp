#include "TSaLineEdit.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>

#include <algorithm>

// The field's own validator: the caller's validator first, then the length rule for the
// clerk's input. A text the program sets passes untouched.
class TSaLineEditValidator : public QValidator {
public:
    explicit TSaLineEditValidator(TSaLineEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int& pos) const override
    {
        State state = Acceptable;
        if (const QValidator* inner = edit_->inner_) {
            state = inner->validate(input, pos);
            if (state == Invalid) return Invalid;
        }
        if (edit_->clerk_ > 0) edit_->cutToRoom(input, pos);
        return state;
    }

    void fixup(QString& input) const override
    {
        if (const QValidator* inner = edit_->inner_) inner->fixup(input);
    }

private:
    TSaLineEdit* edit_;
};

TSaLineEdit::TSaLineEdit(QWidget* parent) : QLineEdit(parent)
{
    QLineEdit::setValidator(new TSaLineEditValidator(this));
    // What the program sets (outside the clerk's inputs) is the text isEdited() compares with.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (clerk_ == 0) {
            programText_ = t;
            return;
        }
        // A validator's refusal drops the cut above with the input; where the text before
        // was itself refused (a loaded text the validator does not take), QLineEdit keeps
        // the input whole. The length still holds: the same cut, made here.
        QString cut = t;
        int pos = cursorPosition();
        if (cutToRoom(cut, pos)) {
            QLineEdit::setText(cut);
            setCursorPosition(pos);
        }
    });
}

TSaLineEdit::~TSaLineEdit()
{
    // A menu still open is deleted with the field's children, after this part is gone.
    if (menu_) disconnect(menu_, nullptr, this, nullptr);
}

bool TSaLineEdit::cutToRoom(QString& input, int& pos) const
{
    if (length_ <= 0) return false;
    // The room is the length, or the text's length before this input when a loaded text is
    // longer: the clerk may shorten or overtype such a text, not lengthen it.
    const int room = std::max(length_, lengthBefore_);
    if (measure_) {
        if (measured(input) <= room) return false;
        // What was just inserted ends at the cursor: drop its last whole characters until the
        // text fits (a surrogate pair goes as one).
        while (measured(input) > room && !input.isEmpty()) {
            int at = pos > 0 ? pos - 1 : int(input.size()) - 1;
            if (at > 0 && input[at].isLowSurrogate() && input[at - 1].isHighSurrogate()) --at;
            const bool pair = at + 1 < int(input.size()) && input[at].isHighSurrogate() && input[at + 1].isLowSurrogate();
            const int n = pair ? 2 : 1;
            input.remove(at, n);
            if (at < pos) pos = at;
        }
        pos = std::min<int>(pos, int(input.size()));
        return true;
    }
    const int excess = int(input.size()) - room;
    if (excess <= 0) return false;
    // What was just inserted ends at the cursor: drop its end that does not fit.
    const int from = std::max(0, pos - excess);
    input.remove(from, pos - from);
    if (input.size() > room) input.truncate(room);
    pos = std::min<int>(from, int(input.size()));
    return true;
}

void TSaLineEdit::setMaxLength(int length)
{
    length_ = length > 0 ? length : 0;
}

void TSaLineEdit::setValidator(const QValidator* v)
{
    inner_ = v;
}

template <class F> void TSaLineEdit::asClerk(F&& f)
{
    if (clerk_++ == 0) lengthBefore_ = measured(text());
    f();
    --clerk_;
}

void TSaLineEdit::keyPressEvent(QKeyEvent* e)
{
    asClerk([&] { QLineEdit::keyPressEvent(e); });
}

void TSaLineEdit::inputMethodEvent(QInputMethodEvent* e)
{
    asClerk([&] { QLineEdit::inputMethodEvent(e); });
}

void TSaLineEdit::dropEvent(QDropEvent* e)
{
    asClerk([&] { QLineEdit::dropEvent(e); });
}

void TSaLineEdit::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu is shown without waiting: its paste, undo and delete run after this event has
    // returned, when an item is chosen. The clerk's input is armed from here until the menu
    // is gone (it is deleted once closed, after the chosen item has run).
    QMenu* menu = createStandardContextMenu();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (clerk_++ == 0) lengthBefore_ = measured(text());
    menu_ = menu;
    connect(menu, &QObject::destroyed, this, [this] { --clerk_; });
    menu->popup(e->globalPos());
}

void TSaLineEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // Where the platform has a selection clipboard, the middle button pastes it.
    asClerk([&] { QLineEdit::mouseReleaseEvent(e); });
}
