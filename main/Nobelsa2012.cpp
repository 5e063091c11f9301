// Entry of the main program: one copy per desktop, the data module, the main menu (whose
// creation runs the login), then the message loop until the menu closes.

#include "Form_JougenList.h"
#include "Form_HelperJisseki.h"
#include "DataModule1.h"
#include "Form_Jukyusya_Keiyaku.h"
#include "Form_Menu.h"
#include "Form_Seikyu_RyousyuPrint.h"
#include "Form_Seikyu_SichosonFD_H1910.h"
#include "Form_ServiceJissekiPrint.h"
#include "RecipientOpeners.h"
#include "Form_ServiceJisseki_H2404.h"
#include "ShellGlobals.h"
#include "UnitVersion.h"

#include "ShellPlatform.h"

#include "platform/db/Database.h"
#include "platform/win/DateFormat.h"
#include "platform/win/GuardedApplication.h"
#include "platform/win/MessageBox.h"
#include "platform/win/SingleInstance.h"
#include "platform/win/Translations.h"

#include <QFont>
#include <QFontDatabase>

namespace {

int runProgram(int argc, char** argv)
{
    ReadVersionInfo();

    // A second copy ends at once, silently. A lock that cannot be made at all (its folder a
    // link or another user's) is no running copy: the user is told below.
    const QString mutexName = QString::fromLatin1(nb::win::kMainProgramMutex);
    nb::win::NamedMutex mutex(mutexName);
    if (!mutex.tryCreate() && mutex.heldElsewhere())
        return 0;

    nb::win::GuardedApplication app(argc, argv);
    // File and folder dialogs, standard buttons and context menus in Japanese.
    nb::win::installJapaneseTranslator();
    const QString title = QStringLiteral("Nobelsaシステム");
    nb::win::setApplicationTitle(title);
    if (!mutex.held()) {
        nb::win::showError(QStringLiteral("プログラムの二重起動を確かめるロックを作成できないため、起動できません。\n")
                           + mutex.errorText());
        return 1;
    }
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("Nobelsa2012"));
    if (QFontDatabase::families().contains(QStringLiteral("IPAexGothic"))) {
        QFont f(QStringLiteral("IPAexGothic"));
        f.setPixelSize(13);
        QApplication::setFont(f);
    }
    // The upgrader shares the embedded engine's lock folder through the environment.
    nb::db::ensureLockFolder();

    DM1 = new TDM1;
    RegisterBillingOpeners();
    // The print dialog and the statements: how the menu opens them.
    RegisterStatementForms();
    // The claim data selection and the claim data form.
    RegisterClaimForms();
    RegisterRecipientOpeners();
    // The contract forms of the three revisions (居宅契約情報登録).
    RegisterKeiyakuOpeners();
    // The record list and the record forms.
    RegisterRecordForms();
    RegisterJougenOpeners();
    RegisterHelperPayOpeners();
    {
        // The main form is created under the short date format "yyyy/MM/dd"; the previous
        // format is back before the message loop runs.
        nb::win::ShortDateFormatScope dateFormat(QStringLiteral("yyyy/MM/dd"));
        FormMenu = new TFormMenu;
        FormMenu->setAttribute(Qt::WA_DeleteOnClose);
        nb::win::runGuarded([] { MainMenu()->FormCreate(); });
    }

    int rc = 0;
    if (!nb::shell::TerminateRequested() && MainMenu()) {
        MainMenu()->ShowMainWindow();
        rc = app.exec();
    }
    delete FormMenu;
    delete DM1;
    DM1 = nullptr;
    mutex.release();
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    // The windows, the connection and the single-copy lock are gone when runProgram returns.
    nb::shell::EndProgram(runProgram(argc, argv));
}
