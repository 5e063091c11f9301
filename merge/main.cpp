// Marivane: merges several claim transmission files of one office and claim month into one.

#include "merge/FormMain.h"
#include "platform/win/MessageBox.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString title = QStringLiteral("NobelsaＣＳＶ結合ツール");
    QApplication::setApplicationDisplayName(title);
    nb::win::setApplicationTitle(title);
    // The settings file sits beside the program, named after it with ".INI" appended.
    nb::merge::TfrmMain frmMain(QCoreApplication::applicationFilePath() + QStringLiteral(".INI"));
    frmMain.show();
    return app.exec();
}
