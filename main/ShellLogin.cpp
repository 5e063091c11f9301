/*
 * Takes a login from a database slot to an open connection with imported service codes. RunLogin
 * sets the order: disconnect, copy the seed if no working database exists, run the upgrader when
 * it is due, settle the service month, then connect and import. The copy's result steers the later
 * steps, since a fresh copy forces the upgrader and resets the office regions. Contact with the
 * user goes through optional hooks, and a failed connection or import is reported in the
 * LoginResult.
 */
#include "ShellLogin.h"

#include "DataModule1.h"
#include "ShellPlatform.h"
#include "UnitMaster.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace nb::shell {

double ToSerialDays(const QDateTime& local)
{
    // Whole seconds: the stored time never carries milliseconds.
    QDateTime t = local;
    t.setTime(QTime(local.time().hour(), local.time().minute(), local.time().second()));
    return nb::win::toSerialDays(t);
}

std::optional<double> FileTimeAsDateTime(const QString& path)
{
    QFileInfo fi(path);
    if (!fi.exists())
        return std::nullopt;
    QDateTime t = fi.lastModified().toLocalTime();
    // Clearing the lowest bit rounds the seconds down to an even number, so 37 becomes 36. Stored
    // and current upgrader times both come from here and so compare on the same grain.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second() & ~1));
    return ToSerialDays(t);
}

int LoadServiceYMonth(QString* writeError)
{
    // A stored month wins. A missing or unreadable one falls through to today's, where March 2025
    // gives 2025 * 100 + 3 = 202503, and that value is returned even if saving it fails.
    try {
        if (auto m = readSettingInt(QStringLiteral("Month")))
            return *m;
    } catch (...) {
    }
    const QDate today = QDate::currentDate();
    const int month = today.year() * 100 + today.month();
    try {
        writeSettingInt(QStringLiteral("Month"), month);
    } catch (...) {
        if (writeError)
            *writeError = nb::win::currentExceptionText();
    }
    return month;
}

// True means that a fresh copy was made. False covers both a working file that was already there
// and a copy that failed.
bool PrepareWorkingDatabase(const QString& folder, const LoginHooks& hooks)
{
    const QString working = folder + QLatin1String(kWorkingDbName);
    if (QFileInfo::exists(working))
        return false;
    if (hooks.status)
        hooks.status(QStringLiteral("データベースのコピーをしています・・・"));
    const QString seed = folder + QLatin1String(kSeedDbName);
    // Copy under a temporary name and rename, so that no half copy ever carries the
    // working name; QFile::copy refuses an existing target.
    const QString temp = working + QStringLiteral(".copying");
    QFile::remove(temp);
    if (!QFile::copy(seed, temp))
        return false;
    // QFile::copy carries the permissions over, so a read-only seed would give a working database
    // that cannot be written.
    QFile::setPermissions(temp, QFile::permissions(temp) | QFileDevice::WriteOwner);
    if (!QFile::rename(temp, working)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

UpgraderCheck RunUpgraderFor(int dataIndex, const UpgraderRunner& run)
{
    UpgraderCheck check;
    const QString upgrader = QDir(programFolder()).filePath(QLatin1String(kUpgraderName));
    const QString valueName = QStringLiteral("DataBaseUp") + QString::number(dataIndex);
    const auto fileTime = FileTimeAsDateTime(upgrader);
    if (!fileTime || !run)
        return check;
    const ProgramRun r = run(upgrader);
    check.ran = r.started;
    check.ok = r.ok;
    try {
        // Success stores the upgrader's own file time, not the time of the run. Failure deletes
        // the entry, so CheckUpgrader finds nothing stored at the next login and runs it again.
        if (r.ok)
            writeSettingDateTime(valueName, *fileTime);
        else
            deleteSetting(valueName);
    } catch (...) {
        // Settings errors never stop a login.
    }
    if (!r.ok) {
        QString reason = r.output;
        if (reason.isEmpty())
            reason = r.failure;
        check.message = QStringLiteral("データベースの更新が正常に終了しませんでした。\n") + reason
            + QStringLiteral("\n次回のログイン時に、もう一度更新します。");
    }
    return check;
}

bool CheckUpgrader(bool copied, int dataIndex, const LoginHooks& hooks)
{
    const QString upgrader = QDir(programFolder()).filePath(QLatin1String(kUpgraderName));
    const QString valueName = QStringLiteral("DataBaseUp") + QString::number(dataIndex);
    bool run = copied;
    if (!copied) {
        const auto fileTime = FileTimeAsDateTime(upgrader);
        if (!fileTime)
            return false;
        std::optional<double> stored;
        try {
            stored = readSettingDateTime(valueName);
        } catch (...) {
        }
        // Runs when nothing is stored or the file is newer. With 10:00:36 stored, a file time of
        // 10:00:37 is rounded to 36 and does not count as newer.
        run = !stored || *fileTime > *stored;
    }
    if (!run)
        return false;
    const UpgraderCheck check = RunUpgraderFor(dataIndex, hooks.runUpgrader);
    if (!check.ok) {
        if (hooks.warning)
            hooks.warning(check.message);
        else if (hooks.information)
            hooks.information(check.message);
    }
    // Tells whether the program started, not whether it succeeded; a failed upgrade is shown to
    // the user and the login goes on.
    return check.ran;
}

void ResetOfficeRegion(TDM1& dm)
{
    TDM1::Work work(dm);
    nb::db::Query q(work.db(), &work.tr());
    q.setSql(QStringLiteral(
        "UPDATE M_JIGYOSYA SET TIIKI_KUBUN_ID = 0, TIIKI_KUBUN_WARIAI = 0 "
        "WHERE SIEN_KUBUN_ID = :SIEN_KUBUN_ID AND NOT_USE = :NOT_USE"));
    q.paramByName(QStringLiteral("SIEN_KUBUN_ID")).setInteger(1);
    q.paramByName(QStringLiteral("NOT_USE")).setInteger(0);
    q.execute();
    work.commit();
}

LoginResult RunLogin(TDM1& dm, int dataIndex, const QString& databaseName,
                     const LoginHooks& hooks)
{
    LoginResult res;
    dm.Disconnect();

    const QString folder = DataFolderOf(databaseName, programFolder());
    res.seedCopied = PrepareWorkingDatabase(folder, hooks);
    dm.DatabaseName = folder + QLatin1String(kWorkingDbName);

    res.upgraderRun = CheckUpgrader(res.seedCopied, dataIndex, hooks);
    res.serviceYMonth = LoadServiceYMonth();
    if (hooks.provisionMonth)
        hooks.provisionMonth(res.serviceYMonth);

    if (res.seedCopied) {
        ResetOfficeRegion(dm);
        if (hooks.information)
            hooks.information(QStringLiteral("事業者マスタの地域区分を設定してください。"));
    }

    if (hooks.status)
        hooks.status(QStringLiteral("データベースに接続しています・・・"));
    try {
        dm.Connect();
    } catch (const std::exception&) {
        if (hooks.status)
            hooks.status(QStringLiteral("データベースへ接続できませんでした・・・"));
        res.outcome = LoginOutcome::ConnectFailed;
        return res;
    }
    if (hooks.connectPauseMs > 0) {
        QElapsedTimer t;
        t.start();
        // Events are handled during the pause so that the window keeps painting; the short sleep
        // keeps the loop from spinning.
        while (t.elapsed() < hooks.connectPauseMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    }

    ServiceCodeImportHooks ih;
    ih.started = hooks.importStarted;
    ih.progress = hooks.importProgress;
    ih.failed = hooks.importFailed;
    // The import is one unit of work: it commits or rolls back the whole file itself; the
    // revision test read in the shared transaction, which the Work ends as well.
    const QDate today = QDate::currentDate();
    {
        TDM1::Work work(dm);
        // The date is passed as one number: 9 March 2025 becomes 20250000 + 300 + 9 = 20250309.
        res.import = ImportServiceCodes(dm.IBDatabase1, dm.IBTransaction1,
                                        QDir(programFolder()).filePath(QStringLiteral("Version")),
                                        today.year() * 10000 + today.month() * 100 + today.day(), ih);
        work.commit();
    }
    if (!res.import.loginMayComplete()) {
        res.outcome = LoginOutcome::ImportFailed;
        res.message = res.import.message;
        return res;
    }
    res.outcome = LoginOutcome::LoggedIn;
    return res;
}

} // namespace nb::shell
