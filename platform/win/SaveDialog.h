#pragma once
// The file-save dialog of the programs (title, default extension, filter in the
// "caption|pattern" form). Tests answer it through a hook, without a window: the hook gets the
// request and returns the chosen path, or an empty text for a cancel.

#include <QString>
#include <functional>

class QWidget;

namespace nb::win {

struct SaveDialogRequest {
    QString title;
    QString defaultExt;  // without the dot
    QString filter;      // "CSVファイル（*.CSV）|*.csv"
    QString fileName;    // proposed name; empty for none
};

using SaveDialogHook = std::function<QString(const SaveDialogRequest&)>;
// Installs a hook (an empty function removes it); returns the previous one.
SaveDialogHook setSaveDialogHook(SaveDialogHook hook);

// Shows the dialog (or hands it to the hook); the chosen path with the default extension
// added when the name has none, or empty when cancelled. The dialog itself does not ask
// about an existing file: the caller asks in its own words.
QString executeSaveDialog(QWidget* owner, const SaveDialogRequest& request);

} // namespace nb::win
