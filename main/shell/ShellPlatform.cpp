/*
 * Passes the shell's calls on to the platform layer in nb::win. The settings functions share no
 * open handle: each one opens the key through openSettings, does its one read, write or delete and
 * drops the handle on return. The read functions answer nullopt for a value that is missing or
 * cannot be read, yet they still throw when the key itself cannot be opened, because that happens
 * outside their try blocks.
 */
#include "ShellPlatform.h"

#include "platform/win/FileOps.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#ifdef NB_HAVE_QUILLOCK
#include "backup/Quillock.h"
#endif

namespace nb::shell {

namespace {

// Opens the settings key (created when missing); throws when the store cannot be used.
nb::win::TRegistry openSettings()
{
    nb::win::TRegistry reg;
    if (!reg.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), true))
        throw nb::win::RegistryError(QStringLiteral("設定を開けませんでした。"));
    return reg;
}

} // namespace

QString programFolder() { return nb::win::programDir(); }

QString dbUserName() { return nb::win::databaseCredentials().userName; }
QString dbPassword() { return nb::win::databaseCredentials().password; }
int dbQueryTimeout() { return nb::win::databaseQueryTimeout(); }

std::optional<int> readSettingInt(const QString& name)
{
    auto reg = openSettings();
    if (!reg.ValueExists(name))
        return std::nullopt;
    try {
        return reg.ReadInteger(name);
    } catch (const nb::win::RegistryError&) {
        return std::nullopt;
    }
}

void writeSettingInt(const QString& name, int value) { openSettings().WriteInteger(name, value); }

std::optional<QString> readSettingString(const QString& name)
{
    auto reg = openSettings();
    if (!reg.ValueExists(name))
        return std::nullopt;
    try {
        return reg.ReadString(name);
    } catch (const nb::win::RegistryError&) {
        return std::nullopt;
    }
}

void writeSettingString(const QString& name, const QString& value)
{
    openSettings().WriteString(name, value);
}

std::optional<double> readSettingDateTime(const QString& name)
{
    auto reg = openSettings();
    if (!reg.ValueExists(name))
        return std::nullopt;
    try {
        return reg.ReadFloat(name);
    } catch (const nb::win::RegistryError&) {
        return std::nullopt;
    }
}

void writeSettingDateTime(const QString& name, double value)
{
    openSettings().WriteFloat(name, value);
}

void deleteSetting(const QString& name)
{
    auto reg = openSettings();
    if (reg.ValueExists(name))
        reg.DeleteValue(name);
}

ProgramRun runProgramAndWait(const QString& program)
{
    // Events are handled during the wait, so other handlers of the program can run before this
    // returns; a caller must not count on its shared state being unchanged afterwards.
    const nb::win::ProcessResult r = nb::win::runProcessProcessingEvents(program, {}, QDir::currentPath(), true);
    ProgramRun run;
    run.started = r.started;
    run.ok = r.ok();
    run.output = QString::fromUtf8(r.output).trimmed();
    // For a program that never started or that crashed, exitCode keeps its -1, so a caller
    // comparing it with a code such as kUpgraderOthersStay (2) gets no false match.
    if (r.started && !r.crashed)
        run.exitCode = r.exitCode;
    // The order matters: a failed start is reported first, then a crash, and the exit code is
    // judged only for a program that ended by itself. Exit code 3 gives the text with 3 in it;
    // exit code 0 leaves failure empty.
    if (!r.started)
        run.failure = r.errorText;
    else if (r.crashed)
        run.failure = QStringLiteral("更新プログラムが異常終了しました。");
    else if (r.exitCode != 0)
        run.failure = QStringLiteral("更新プログラムが終了コード %1 で終了しました。").arg(r.exitCode);
    return run;
}

void showInformation(const QString& text) { nb::win::showInformation(text); }
void showNotAvailable(const QString& caption)
{
    showInformation(QStringLiteral("「%1」は、このバージョンではまだ使用できません。").arg(caption));
}
void showError(const QString& text) { nb::win::showError(text); }
void showWarning(const QString& text) { nb::win::showWarning(text); }
bool askYesNo(const QString& text, bool defaultYes)
{
    return nb::win::askYesNo(text, defaultYes ? nb::win::MsgResult::Yes : nb::win::MsgResult::No);
}
void showGeneralError(const QString& text) { nb::win::showGeneralError(text); }

bool moveToTrash(const QString& path) { return nb::win::moveToTrash(path, false); }

void EndProgram(int exitCode)
{
#ifdef NB_HAVE_QUILLOCK
    // _exit skips the exit handlers and static destructors that std::exit runs, and the flushing
    // of stdio buffers with them, hence the fflush of all output streams first.
    if (QuillockCallsGivenUp() > 0) {
        // Nothing of the program is left to write: its settings and files are written as
        // they change.
        std::fflush(nullptr);
        ::_exit(exitCode);
    }
#endif
    std::exit(exitCode);
}

} // namespace nb::shell
