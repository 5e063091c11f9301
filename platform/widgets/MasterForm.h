#pragma once
// The master-form kit: what every master and register form shares (a list and an entry
// panel, three modes, a snapshot of the entry fields, one guarded way of leaving an entry,
// checks that stop at the first failure, Enter to the next control, ShowMaster).
//
// A form builds its widgets, then hands them to one MasterController:
//
//     ctl_ = new nb::widgets::MasterController(this);
//     ctl_->addFields({EditName, EditTani, EditTanka});          // snapshot, clear, enable
//     ctl_->addButton(BitBtnEdit, {MasterMode::Idle});
//     ctl_->addButton(BitBtnSave, {MasterMode::New, MasterMode::Edit});
//     ctl_->setLeaveQuestion({QStringLiteral("…登録しますか？")});
//     ctl_->setSaveAction([this] { return checkAndSave(); });   // true when it saved
//     ctl_->installEnterMovesFocus();
//
// and every way out of an entry goes through leave():
//     cancel:          if (ctl_->mayLeave()) { clear; setMode(Idle); takeSnapshot(); }
//     another row:     if (ctl_->mayLeave()) load the row;
//     close:           closeEvent ignores the event unless mayLeave().
// leave() asks the form's question (Yes/No/Cancel) only when the snapshot changed: Yes runs
// the save action and stays when it fails (a failed check keeps the entry as typed), No
// discards, Cancel stays.
//
// Fields are the widgets of the entry panel: line edits (numeric, date and month edits
// included), selection boxes, check boxes and option buttons, memos and digit grids; hidden
// fields count too. A field is named in the snapshot by its objectName.
//
// Checks: a form's check function (in main/units) returns the first failure as a
// CheckFailure (message, the field's objectName, a page); report() shows it with an OK
// button in the form's style, brings the page forward and focuses the field.
//
// The controller knows no texts of its own: questions, messages and captions are the form's.

#include "platform/win/MessageBox.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace nb::widgets {

// The values are those the forms store in their EditMode.
enum class MasterMode : int { Edit = 0, New = 1, Idle = 2 };

struct CheckFailure {
    QString message;
    QString field;   // objectName of the field to focus; "" for none
    int page = -1;   // page of the form's page control to bring forward; -1 for none
};

struct LeaveQuestion {
    QString text;
    nb::win::MsgKind icon = nb::win::MsgKind::Information;
    bool formCaption = true;   // the form's caption as title; false: the application title
};

struct CheckStyle {
    nb::win::MsgKind icon = nb::win::MsgKind::Information;
    bool noIcon = true;        // the masters show check messages without an icon
    bool formCaption = true;
};

class MasterController : public QObject {
    Q_OBJECT
public:
    // What the controller does with a field.
    enum FieldFlag {
        Snapshot = 1,            // part of the snapshot
        Clear = 2,               // emptied by clearFields()
        ModeEnabled = 4,         // enabled in New/Edit, disabled (inactive colour) in Idle
        IdleClearsSelection = 8, // a selection box loses its selection when going idle
        Default = Snapshot | Clear | ModeEnabled,
    };

    explicit MasterController(QWidget* form);
    ~MasterController() override;

    void addField(QWidget* field, int flags = Default);
    void addFields(std::initializer_list<QWidget*> fields, int flags = Default);
    QWidget* field(const QString& name) const;
    const std::vector<QWidget*> fields() const;

    // A button (or any control) enabled in the given modes and disabled in the others.
    void addButton(QWidget* button, std::initializer_list<MasterMode> enabledIn);

    MasterMode mode() const { return mode_; }
    int editMode() const { return int(mode_); }
    bool entering() const { return mode_ != MasterMode::Idle; }
    // Applies the mode table; then calls the form's hook (for its own exceptions).
    void setMode(MasterMode mode);
    void setModeHook(std::function<void(MasterMode)> hook) { modeHook_ = std::move(hook); }

    void clearFields();
    QString snapshot() const;
    void takeSnapshot();
    bool isChanged() const;

    // The guarded leave.
    enum class LeaveResult { Unchanged, Saved, Discarded, Stayed };
    void setLeaveQuestion(LeaveQuestion q) { question_ = std::move(q); }
    void setSaveAction(std::function<bool()> save) { save_ = std::move(save); }
    // Idle never asks; neither does an unchanged entry.
    LeaveResult leave();
    bool mayLeave() { return leave() != LeaveResult::Stayed; }

    // Checks.
    void setCheckStyle(CheckStyle s) { checkStyle_ = s; }
    // Page switcher for CheckFailure::page (e.g. a tab widget's setCurrentIndex).
    void setPageSwitcher(std::function<void(int)> fn) { pages_ = std::move(fn); }
    // Shows the failure (when there is one) and focuses its field; true when there was none.
    bool report(const std::optional<CheckFailure>& failure);
    // Runs checks in order; the first that fails is reported. True when all pass.
    bool runChecks(const std::vector<std::function<std::optional<CheckFailure>()>>& checks);

    // Enter moves the focus to the next enabled control of the form and is swallowed
    // (memos keep their Enter unless told otherwise; a button is pressed). Explicit steps
    // override the tab order.
    void installEnterMovesFocus();
    // Enter in a memo moves the focus as in any other input, so the keyboard puts no line
    // break into a memo (text already stored keeps its line breaks).
    void setMemoEnterMovesFocus(bool on) { memoEnterMovesFocus_ = on; }
    void setEnterStep(QWidget* from, QWidget* to);

    // Colours of entry fields by mode.
    static QColor activeColor() { return QColor(Qt::white); }
    static QColor inactiveColor() { return QColor(0xD4, 0xD0, 0xC8); }
    static void setFieldColor(QWidget* field, const QColor& color);
    // Text of one field as the snapshot sees it.
    static QString fieldText(const QWidget* field);
    static void clearField(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field {
        QPointer<QWidget> widget;
        int flags;
    };
    struct Button {
        QPointer<QWidget> widget;
        std::vector<MasterMode> modes;
    };
    QWidget* form_;
    std::vector<Field> fields_;
    std::vector<Button> buttons_;
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> enterSteps_;
    MasterMode mode_ = MasterMode::Idle;
    QString snapshot_;
    LeaveQuestion question_;
    CheckStyle checkStyle_;
    std::function<bool()> save_;
    std::function<void(MasterMode)> modeHook_;
    std::function<void(int)> pages_;
    bool enterInstalled_ = false;
    bool memoEnterMovesFocus_ = false;
};

// Opens a master form: style 0 shows it as a modal window centred on the active main window
// and returns when it is closed or hidden; any other style hands it to `showChild` (the
// menu's child-window opener) and returns at once.
void ShowMaster(QWidget* form, int style, const std::function<void(QWidget*)>& showChild = {});

} // namespace nb::widgets
