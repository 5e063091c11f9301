/*
 * Offers the places a report can be printed to and settles the path when that place is a PDF file.
 * ChoosePdfFile() builds a proposal with ProposedPdfFileName(), runs the save dialog and confirms
 * overwriting; it writes nothing itself.
 */
#include "platform/report/PrintDestination.h"

#include "platform/win/MessageBox.h"
#include "platform/win/SaveDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>

namespace nb::report {

QString PdfDestinationName()
{
    return QStringLiteral("PDFファイル");
}

QStringList PrintDestinations()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    // Appended last, so the list is never empty even without a printer.
    names << PdfDestinationName();
    return names;
}

bool NoPrinterInstalled()
{
    return QPrinterInfo::availablePrinterNames().isEmpty();
}

QString ProposedPdfFileName(const QString& title, int month)
{
    QString name = title.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("印刷");
    // 202406 splits into 2024 and 6, padded to "06"; zero or a negative month adds nothing.
    if (month > 0)
        name += QStringLiteral("_%1年%2月").arg(month / 100).arg(month % 100, 2, 10, QLatin1Char('0'));
    for (QChar& c : name)
        if (c < QChar(0x20) || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return name + QStringLiteral(".pdf");
}

QString ChoosePdfFile(QWidget* owner, const QString& title, int month, const QString& folder)
{
    nb::win::SaveDialogRequest r;
    r.title = QStringLiteral("PDFファイルに保存");
    r.defaultExt = QStringLiteral("pdf");
    r.filter = QStringLiteral("PDFファイル（*.pdf）|*.pdf");
    const QString name = ProposedPdfFileName(title, month);
    r.fileName = folder.isEmpty() ? name : QDir(folder).filePath(name);
    const QString path = nb::win::executeSaveDialog(owner, r);
    // Refusing to overwrite returns the same empty string as cancelling, so callers test for one
    // case only.
    if (!path.isEmpty() && QFileInfo::exists(path)
        && !nb::win::askYesNo(QStringLiteral("ファイル「%1」は既にあります。上書きしますか？").arg(path), nb::win::MsgResult::No))
        return {};
    return path;
}

} // namespace nb::report
