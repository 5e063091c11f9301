// Marivane: merges several claim transmission files of one office and claim month into one.

#include "merge/FormMain.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Translations.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // File dialogs, standard buttons and context menus in Japanese.
    nb::win::installJapaneseTranslator();
    const QString title = QStringLiteral("NobelsaＣＳＶ結合ツール");
    // The title is the caption of the main window and of every message box; other windows
    // keep their own caption alone (no program name appended that would cut it short).
    QApplication::setApplicationDisplayName(QString());
    nb::win::setApplicationTitle(title);
    // The settings file sits beside the program, named after it with ".INI" appended.
    nb::merge::TfrmMain frmMain(QCoreApplication::applicationFilePath() + QStringLiteral(".INI"));
    frmMain.show();
    return app.exec();
}
