#pragma once
// The frame of the master forms: a QWidget with the master-form controller, the close that
// asks before unsaved work is left and shows the menu's button sheet again, one committed
// TDM1::Work per writing action with the error shown and rolled back, and the small
// builders the forms lay themselves out with (title panels, button bars).
//
// A form derives from TMasterForm, builds its widgets, registers them with ctl, and
// implements its handlers (named after the control and event they answer). Rules live in
// main/units/masters.
// The list-and-entry masters share their scaffolding here: the standard button bar and its
// mode table, the edit mode, going idle, the guarded row change and cancel, the list refill
// keeping the current row, and the answers to a row that is gone or an update that found
// nothing.

#include "DataModule1.h"
#include "MasterCommon.h"
#include "platform/widgets/MasterForm.h"
#include "platform/widgets/StyledControls.h"

#include <QWidget>
#include <QStringList>
#include <functional>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class TStringGridEx;

class TMasterForm : public QWidget {
    Q_OBJECT
public:
    TMasterForm(QWidget* owner, const QString& objectName, const QString& caption);
    ~TMasterForm() override;

    nb::widgets::MasterController* ctl = nullptr;

    // Shows the form as the master forms are shown from elsewhere: 0 modal, 1 a child
    // window of the menu's frame.
    void ShowMaster(int style);
    bool childOfFrame() const { return child_; }
    // The menu opened it (as a child or an ordinary window): closing shows the sheet again.
    void markOpenedByMenu() { child_ = true; }

    // Sets the date fields' readers to the program's era text (once per process).
    static void InstallDateFunctions();

    // 0 edit, 1 new, 2 idle.
    int EditMode = 2;
    virtual void SetEditMode(int mode);
    // Empties the entry (every field registered with ctl).
    virtual void ClearInput();

    // A form whose reads failed before it was first shown (its list, its choices: what it
    // opens with) does not open: the failure has been told, and showing it then would show an empty
    // list as if the data were gone. It goes instead (the menu's sheet back where the menu
    // opened it), and the next opening makes a new form that reads again.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    // May the form close now? The default asks through the controller.
    virtual bool FormCloseQuery();

    // Runs one user action's database work in a TDM1::Work, committed at its end. A failure
    // rolls back only this action, is shown by the general error display, and gives false.
    bool act(const std::function<void(TDM1::Work&)>& fn);
    // Reads in a Work of their own (committed, so nothing stays open).
    bool read(const std::function<void(nb::db::Connection&, nb::db::Transaction*)>& fn);
    // Shows the failure of a check (OK, no icon, the form's caption) and focuses its field.
    bool report(const nb::masters::CheckResult& failure);

    // A message box with the form's caption as title (or the application title).
    nb::win::MsgResult box(const QString& text, nb::win::MsgKind kind,
                           nb::win::MsgButtons buttons = nb::win::MsgButtons::Ok,
                           nb::win::MsgResult defaultButton = nb::win::MsgResult::Ok, bool formCaption = true);

    TStyledButton* makeButton(const QString& name, const QString& caption, int width = 80, int height = 30);
    TTitlePanel* makeTitle(const QString& caption, int width = 120, int height = 22);
    // A panel of coloured background holding widgets in a row.
    QWidget* makeBar(const QColor& color, std::initializer_list<QWidget*> widgets, int spacing = 4);
    // Entry block: rows of title panel + field.
    QGridLayout* entryGrid(QWidget* parent);
    void addEntryRow(QGridLayout* grid, const QString& caption, QWidget* field, int titleWidth = 120,
                     QWidget* extra = nullptr);

    // The buttons every list-and-entry master has, with their captions, registered with ctl
    // (編集 and 新規追加 and 閉じる while idle, ｷｬﾝｾﾙ and 登録 while entering, 削除 in edit
    // mode) and 閉じる closing the form; `bar` holds all but 閉じる on the green bar.
    struct MasterButtons {
        TStyledButton* Edit = nullptr;
        TStyledButton* Cancel = nullptr;
        TStyledButton* Delete = nullptr;
        TStyledButton* Save = nullptr;
        TStyledButton* New = nullptr;
        TStyledButton* Close = nullptr;
        QWidget* bar = nullptr;
    };
    MasterButtons makeMasterButtons(const QString& deleteName = QStringLiteral("BitBtnDelete"));

    // Reads the list again as it is shown now (its filter kept). The default does nothing.
    virtual void ReloadList() {}
    // Empties the entry, goes idle and takes the snapshot unsaved changes are measured from.
    void toIdle();
    // Refills `grid` with `rows` (cells per row) keeping the current row number.
    void fillList(TStringGridEx* grid, const std::vector<QStringList>& rows, bool restoreWhenEmpty = false);
    // The key in `keyColumn` of the grid's current row; -1 without one.
    static int currentKey(TStringGridEx* grid, int keyColumn = 1);
    // Leaves the entry through the guarded leave (the question, Yes saving): false when the
    // user stays. The form is idle afterwards and, when the entry was saved, its list is read
    // again.
    bool leaveEntry();
    // Before a double-clicked row is loaded: leaves a running entry as leaveEntry() does and
    // finds the row again by its key, since the list may have been read again. False when
    // the row is not to be loaded.
    bool guardRowChange(TStringGridEx* grid, int row, int keyColumn = 1);
    // A row to load is gone: says so and reads the list again. Gives false.
    bool rowGone();
    // After a save: an update that wrote no row is told, the form goes idle and the list is
    // read again (false); otherwise true.
    bool savedSomething(int written);

    bool child_ = false;

private:
    // Goes without having been shown (see setVisible).
    void dropUnopened();
    bool shownOnce_ = false;
    bool readFailedUnshown_ = false;
    bool dropping_ = false;
};

// The text the user is shown for a failure: an engine failure in Japanese with the engine's
// own text after it (nb::db::UserErrorText).
QString DbErrorText(const std::exception& e);
