#pragma once
// Where a print run can go: every installed printer and, always, a PDF file. A PC without a
// printer still gets every document out as a PDF; the file is written by PdfFileOutput, with
// its checks (temporary file in the same folder, every write checked, renamed at the end).
#include <QString>
#include <QStringList>

class QWidget;

namespace nb::report {

// The caption of the PDF destination in printer lists and menus.
QString PdfDestinationName();

// The installed printers in the system's order, then the PDF destination.
QStringList PrintDestinations();

// True when no printer is installed: the PDF file is the only destination.
bool NoPrinterInstalled();

// The file name proposed for a report's PDF: its title and, when `month` (YYYYMM) is given,
// the month ("介護給付費明細書_2024年06月.pdf"). Characters a file name cannot hold become "_".
QString ProposedPdfFileName(const QString& title, int month);

// Asks for the PDF file to write (the programs' save dialog, which tests answer through its
// hook), proposing ProposedPdfFileName in `folder`; an existing file is overwritten only
// when the clerk says so. Empty when cancelled.
QString ChoosePdfFile(QWidget* owner, const QString& title, int month, const QString& folder = QString());

} // namespace nb::report
