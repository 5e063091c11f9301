// Tessaroll: brings the schema of every data folder's database up to date, without user
// input, and ends by itself.

#include "upgrader/Form_DBChange.h"

#include "platform/win/FileOps.h"
#include "platform/win/IniFile.h"
#include "platform/win/Registry.h"
#include "platform/win/Translations.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The main program waits for this process. Should the server hang on a lock (another
// program holding a table the list changes), the run ends anyway after this long; each
// step that was committed stays.
constexpr auto kRunLimit = std::chrono::minutes(30);

} // namespace

int main(int argc, char** argv)
{
    std::thread([] {
        std::this_thread::sleep_for(kRunLimit);
        std::_Exit(3);
    }).detach();

    QApplication app(argc, argv);
    nb::win::installJapaneseTranslator();
    // The program folder as the main program sees it (it starts this program from there).
    const QString programDir = nb::win::programDir();

    nb::upgrader::IniReader ini;
    nb::upgrader::Credentials credentials;
    const QString iniPath = nb::win::programFilePath(QStringLiteral("nobelsa.ini"));
    ini = [iniPath](const QString& key) {
        try {
            return nb::win::TIniFile(iniPath).ReadString(QStringLiteral("Database"), key, QString());
        } catch (...) {
            return QString();
        }
    };
    try {
        const nb::win::DatabaseCredentials c = nb::win::databaseCredentials();
        credentials.user = c.userName;
        credentials.password = c.password;
    } catch (...) {
        // the shipped login stays
    }
    // A server that stops answering is given up after the limit of the program's server jobs
    // (a step runs as long as a restore may), so that the login or restore that waits for
    // this program ends.
    try {
        credentials.waitLimit = nb::win::databaseServiceJobTimeout();
    } catch (...) {
        credentials.waitLimit = nb::win::kDefaultServiceJobTimeout;
    }

    int rc = 0;
    try {
        nb::upgrader::FormDBChange = new nb::upgrader::TFormDBChange(programDir, ini, credentials);
        nb::upgrader::FormDBChange->setAttribute(Qt::WA_DeleteOnClose);
        nb::upgrader::FormDBChange->show();
        rc = app.exec();
    } catch (...) {
        rc = 1;
    }
    // The main program records the run as done only after exit code 0.
    return rc != 0 ? rc : nb::upgrader::UpgradeExitCode;
}
