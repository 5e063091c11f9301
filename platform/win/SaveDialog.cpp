/*
 * Asks for a save path, from the installed hook if there is one and otherwise from a Qt dialog;
 * both answers then pass through the same default-extension step.
 */
#include "platform/win/SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace nb::win {

namespace {
SaveDialogHook& hook() {
    static SaveDialogHook h;
    return h;
}
} // namespace

SaveDialogHook setSaveDialogHook(SaveDialogHook h) {
    SaveDialogHook previous = std::move(hook());
    // The move above leaves the stored function in an unspecified state, so it is overwritten at
    // once.
    hook() = std::move(h);
    return previous;
}

QString executeSaveDialog(QWidget* owner, const SaveDialogRequest& request) {
    QString path;
    if (hook()) {
        path = hook()(request);
    } else {
        // "caption|pattern" pairs become Qt's "caption (pattern)" filters.
        const QStringList parts = request.filter.split(QLatin1Char('|'));
        QStringList filters;
        // A last caption without a pattern is dropped: "A|*.a|B" gives only "A (*.a)".
        for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        QFileDialog dlg(owner, request.title);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setNameFilters(filters);
        dlg.setDefaultSuffix(request.defaultExt);
        // The caller asks about an existing file itself.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!request.fileName.isEmpty()) dlg.selectFile(request.fileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
        path = dlg.selectedFiles().first();
    }
    // A cancelled hook stays empty; with "csv", "data" becomes "data.csv" but "v1.2" counts as
    // having a suffix.
    if (!path.isEmpty() && !request.defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + request.defaultExt;
    return path;
}

} // namespace nb::win
