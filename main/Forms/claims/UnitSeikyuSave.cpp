/*
 * Leads the user from a prompt through the save dialog to one confirmed path; it writes nothing
 * itself, so an empty result is the only sign that no file was chosen.
 */
#include "UnitSeikyuSave.h"

#include "platform/win/MessageBox.h"
#include "platform/win/SaveDialog.h"

#include <QFileInfo>

QString ChooseSeikyuFile(QWidget* owner, TSeikyuFileKind kind)
{
    nb::win::MessageRequest first;
    first.text = QStringLiteral("保存先を設定してください");
    first.kind = nb::win::MsgKind::Plain;
    nb::win::showMessage(first);

    const bool seikyu = kind == TSeikyuFileKind::Seikyu;
    nb::win::SaveDialogRequest req;
    req.title = seikyu ? QStringLiteral("請求データの保存") : QStringLiteral("サービス提供実績記録票データの保存");
    req.defaultExt = QStringLiteral("csv");
    req.filter = QStringLiteral("CSVファイル（*.CSV）|*.csv");
    // A refused overwrite goes round to the dialog: picking an existing a.csv, answering No and
    // then naming a new b.csv returns b.csv without a second question.
    for (;;) {
        const QString path = nb::win::executeSaveDialog(owner, req);
        if (path.isEmpty()) return {};
        if (!QFileInfo::exists(path)) return path;
        // The name as chosen: the file system tells upper and lower case apart.
        const QString shown = seikyu ? path : QFileInfo(path).fileName();
        const QString prefix = seikyu ? QStringLiteral("請求ファイル名『") : QStringLiteral("サービス提供実績記録票ファイル名『");
        if (nb::win::askYesNo(prefix + shown + QStringLiteral("』は既に存在します。\n\r上書きしますか？"),
                              nb::win::MsgResult::No))
            return path;
    }
}
