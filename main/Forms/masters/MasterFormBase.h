#pragma once
// The frame of the master forms: a QWidget with the master-form controller, the close that
// asks before unsaved work is left and shows the menu's button sheet again, one committed
// TDM1::Work per writing action with the error shown and rolled back, and the small
// builders the forms lay themselves out with (title panels, button bars).
//
// A form derives from TMasterForm, builds its widgets, registers them with ctl, and
// implements its handlers with the names of the old forms. Rules live in main/units/masters.

#include "DataModule1.h"
#include "MasterCommon.h"
#include "platform/widgets/MasterForm.h"
#include "platform/widgets/StyledControls.h"

#include <QWidget>
#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;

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

    bool child_ = false;
};

// The text the user is shown for a failure: an engine failure in Japanese with the engine's
// own text after it (nb::db::UserErrorText).
QString DbErrorText(const std::exception& e);
