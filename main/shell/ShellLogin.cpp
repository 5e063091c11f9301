#include "ShellLogin.h"

#include "DataModule1.h"
#include "ShellBackup.h"
#include "ShellPlatform.h"
#include "platform/db/EngineMessages.h"
#include "UnitMaster.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "upgrader/DBChangeRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second() & ~1));
    return ToSerialDays(t);
}

int LoadServiceYMonth(QString* writeError)
{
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

QString LoginNoAnswerText(int seconds)
{
    return QStringLiteral("データベースサーバーが%1秒以内に応答しませんでした。"
                          "サーバーとネットワークを確認してから、もう一度ログインしてください。\n"
                          "続けて何度かログインに失敗したあとは、サーバーがユーザー名またはパスワードを"
                          "受け付けないという返事を遅らせるため、この表示になることもあります。"
                          "設定ファイル「%2」の [SOFTWARE\\NOBELSA\\Database] にある UserName と Password も"
                          "確かめてください。")
        .arg(seconds)
        .arg(nb::win::settingsFilePath());
}

QString LoginNoAnswerText(const nb::db::DbError& e)
{
    if (!e.told())
        nb::db::KeepForSupport(e.engineText());
    return LoginNoAnswerText(e.noAnswerSeconds());
}

namespace {

bool isServerFolder(const QString& folder) { return folder.contains(QLatin1Char(':')); }

// True when the database opens; false when the engine says there is no such file. Any other
// failure (server unreachable, login refused) is thrown, so that it is never taken for a
// missing database.
bool databaseOpens(const QString& database)
{
    nb::db::Connection c;
    // A server that does not answer is given up after the data module's limit.
    c.setQueryTimeout(TDM1::ServerWaitLimit());
    try {
        c.open(database, dbUserName(), dbPassword());
    } catch (const nb::db::DbError& e) {
        const QString text = e.message();
        if (text.contains(QLatin1String("No such file"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("not found"), Qt::CaseInsensitive))
            return false;
        throw;
    }
    c.close();
    return true;
}

// The files a restore leaves beside the working name while it runs: its work file and the
// old working file kept aside. Where the working file is missing and one of them exists, a
// restore was stopped half-way and the office's data is in them.
QStringList restoreLeftovers(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    const QString name = QLatin1String(kWorkingDbName);
    const QStringList names = dir.entryList({QStringLiteral("TEMP_") + name, name + QStringLiteral(".*.old")},
                                            QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : names)
        found << dir.filePath(n);
    const QString copy = LocalRestoreWorkFileFor(dir.filePath(name));
    if (QFileInfo(copy).isFile())
        found << copy;
    return found;
}

QString leftoverMessage(const QString& working, const QStringList& files)
{
    return QStringLiteral("データベースファイル「%1」がありませんが、途中で止まったリストアのファイルが残っています。\n%2\n"
                          "データを失わないよう、空のデータベースは作成しませんでした。"
                          "「TEMP_」で始まるファイルはリストアしたデータ、「.old」で終わるファイルはリストア前のデータです。"
                          "使うほうのファイルの名前を「%3」に変えてから、もう一度ログインしてください。")
        .arg(working, files.join(QLatin1Char('\n')), QLatin1String(kWorkingDbName));
}

// Whether the connected database is shut down (a restore's state).
bool serverDatabaseShutDown(TDM1& dm)
{
    try {
        return ShutdownModeOf(dm.IBDatabase1) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

// A new working database on a server, made from the seed in the same server folder: the
// server backs the seed up to this PC and restores that into the working name (a restore
// never overwrites an existing database).
WorkingDatabasePrep prepareOnServer(const QString& folder, const LoginHooks& hooks, int dataIndex)
{
    WorkingDatabasePrep prep;
    const QString working = folder + QLatin1String(kWorkingDbName);
    const QString work = folder + QStringLiteral("TEMP_") + QLatin1String(kWorkingDbName);
    const QString seed = folder + QLatin1String(kSeedDbName);
    // A restore through the server that runs keeps the database closed; one that was broken
    // off is cleared up or finished before anything opens the database.
    const ServerRestoreCheck restore = CheckServerRestore(working, dataIndex, hooks.runUpgrader);
    if (!restore.stop.isEmpty()) {
        prep.stop = restore.stop;
        return prep;
    }
    prep.restoreFinished = restore.finished;
    prep.notice = restore.notice;
    if (restore.finished)
        return prep;
    try {
        if (databaseOpens(working))
            return prep;
        if (databaseOpens(work)) {
            prep.stop = leftoverMessage(working, {work});
            return prep;
        }
        if (!databaseOpens(seed)) {
            const int colon = folder.indexOf(QLatin1Char(':'));
            prep.stop = QStringLiteral("サーバーにデータベース「%1」がまだありません。\n"
                                       "管理者の方へ: 種データベース「%2」（このシステムのプログラムのフォルダの Data "
                                       "の中にあります）を、サーバーのフォルダ「%3」に置き、Firebird サーバーの"
                                       "ユーザー（firebird）が読み書きできるようにしてから、もう一度ログインしてください。"
                                       "データベースはそこからこのプログラムが作成します。")
                            .arg(working, QLatin1String(kSeedDbName), folder.mid(colon + 1));
            return prep;
        }
    } catch (const nb::db::DbError& e) {
        // A server that does not answer, or a database a restore has closed since the
        // check, stops the login with what it is; anything else the connect step reports.
        if (e.noAnswerSeconds() > 0 || IsRestoreRefusal(e))
            prep.stop = IsRestoreRefusal(e) ? RestoreRunningText() : LoginNoAnswerText(e);
        return prep;
    } catch (const std::exception&) {
        // The server cannot be asked: the connect step reports it.
        return prep;
    }
    if (hooks.status)
        hooks.status(QStringLiteral("データベースのコピーをしています・・・"));
    QTemporaryDir tmp;
    try {
        if (!tmp.isValid())
            throw std::runtime_error("一時フォルダを作成できません。");
        QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString fbk = QDir(tmp.path()).filePath(QStringLiteral("seed.fbk"));
        backupLibrary().backup(seed, fbk);
        backupLibrary().restore(working, fbk);
        prep.copied = true;
    } catch (const std::exception& e) {
        prep.stop = QStringLiteral("サーバーの種データベース「%1」から「%2」を作成できませんでした。\n")
                        .arg(seed, working)
            + BackupErrorText(e);
    }
    return prep;
}

} // namespace

WorkingDatabasePrep PrepareWorkingDatabase(const QString& folder, const LoginHooks& hooks, int dataIndex)
{
    if (isServerFolder(folder))
        return prepareOnServer(folder, hooks, dataIndex);
    WorkingDatabasePrep prep;
    const QString working = folder + QLatin1String(kWorkingDbName);
    if (QFileInfo::exists(working)) {
        // A local restore swaps its work file in by one rename over the working name, so a
        // work file in its folder (or, as older versions built it, beside the working
        // database) is what a restore killed before that rename left: the working database
        // holds the data, and the work file (a copy of the office's data, partly restored or
        // not) goes before anybody else can read it.
        const QString work = RestoreWorkFileFor(working);
        const QFileInfo wi(work);
        if (wi.isFile() && !wi.isSymLink())
            QFile::remove(work);
        RemoveLocalRestoreWork(working);
        return prep;
    }
    // A restore stopped between its steps: the data is in its files, never under the seed.
    const QStringList leftovers = restoreLeftovers(folder);
    if (!leftovers.isEmpty()) {
        prep.stop = leftoverMessage(working, leftovers);
        return prep;
    }
    const QString seed = folder + QLatin1String(kSeedDbName);
    if (!QFileInfo(seed).isFile())
        return prep;  // nothing to copy: the connect step says the database cannot be opened
    if (hooks.status)
        hooks.status(QStringLiteral("データベースのコピーをしています・・・"));
    // Copy under a temporary name and rename, so that no half copy ever carries the
    // working name; QFile::copy refuses an existing target. The copy is owner-only before
    // it takes the working name, whatever the seed's mode.
    const QString temp = working + QStringLiteral(".copying");
    QFile::remove(temp);
    if (!QFile::copy(seed, temp))
        return prep;
    if (!QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !QFile::rename(temp, working)) {
        QFile::remove(temp);
        return prep;
    }
    prep.copied = true;
    return prep;
}

QString UpgradeFailedText(const QString& reason)
{
    const QString again = QStringLiteral("次回のログイン時に、もう一度更新します。");
    QString text = QStringLiteral("データベースの更新が正常に終了しませんでした。\n") + reason;
    if (!reason.trimmed().endsWith(again))
        text += QLatin1Char('\n') + again;
    return text;
}

void ForgetUpgraderRun(int dataIndex)
{
    try {
        deleteSetting(QStringLiteral("DataBaseUp") + QString::number(dataIndex));
    } catch (...) {
        // Settings errors never stop a login.
    }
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
    check.othersStay = !r.ok && r.exitCode == kUpgraderOthersStay;
    try {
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
        check.reason = reason;
        check.message = UpgradeFailedText(reason);
    }
    return check;
}

SchemaState ReadSchemaState(const QString& database)
{
    nb::db::Connection::Unchecked own;
    nb::db::Connection c;
    // A server that does not answer is given up after the data module's limit.
    c.setQueryTimeout(TDM1::ServerWaitLimit());
    try {
        c.open(database, dbUserName(), dbPassword());
    } catch (const nb::db::DbError& e) {
        if (e.serverAway()) {
            nb::db::KeepForSupport(e.engineText());
            return SchemaState::ServerAway;
        }
        return SchemaState::NotRead;
    } catch (const std::exception&) {
        return SchemaState::NotRead;
    }
    const bool upToDate = nb::upgrader::schemaUpToDate(c);
    const bool lost = c.connectionLost();
    try {
        c.close();
    } catch (const std::exception&) {
        c.abandon();
    }
    if (upToDate)
        return SchemaState::UpToDate;
    return lost ? SchemaState::ServerAway : SchemaState::Behind;
}

bool CheckUpgrader(bool copied, int dataIndex, const LoginHooks& hooks, bool* failed, QString* message)
{
    if (failed)
        *failed = false;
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
        run = !stored || *fileTime > *stored;
    }
    if (!run)
        return false;
    // The upgrade may take a while (a first one, a large file): the status says what runs.
    if (hooks.status)
        hooks.status(QStringLiteral("データベースを更新しています・・・"));
    const UpgraderCheck check = RunUpgraderFor(dataIndex, hooks.runUpgrader);
    if (!check.ok) {
        if (failed)
            *failed = true;
        if (message)
            *message = check.message;
        if (hooks.warning)
            hooks.warning(check.message);
        else if (hooks.information)
            hooks.information(check.message);
    }
    return check.ran;
}

QString RegionStepPendingName(int dataIndex)
{
    return QStringLiteral("RegionStepPending") + QString::number(dataIndex);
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

QString LoginRefusedText()
{
    return QStringLiteral("データベースサーバーが、設定のユーザー名またはパスワードを受け付けませんでした。\n"
                          "設定ファイル「%1」の [SOFTWARE\\NOBELSA\\Database] にある UserName と Password を"
                          "確かめてから、もう一度ログインしてください。")
        .arg(nb::win::settingsFilePath());
}

QString ServerConnectFailureText(const std::exception& e)
{
    const auto* db = dynamic_cast<const nb::db::DbError*>(&e);
    if (!db || !db->serverAway() || IsRestoreRefusal(e))
        return {};
    if (!db->told())
        nb::db::KeepForSupport(db->engineText());
    return nb::db::ServerAwayText(db->noAnswerSeconds());
}

namespace {

// Whether the server of the database `working` answers (its header can be read).
bool serverAnswers(const QString& working)
{
    try {
        backupLibrary().header(working);
        return true;
    } catch (const nb::db::DbError&) {
        return false;
    } catch (const std::exception& e) {
        return nb::db::UserErrorText(e) != nb::db::ServerAwayText();
    }
}

bool isRestoreText(const QString& text)
{
    return text == RestoreRunningText() || text == RestoreLeftHereText();
}

LoginResult runLogin(TDM1& dm, int dataIndex, const QString& databaseName, const LoginHooks& hooks)
{
    LoginResult res;
    dm.Disconnect();

    const QString folder = DataFolderOf(databaseName, programFolder());
    // The connect failed: the status line says so; `message`, when not empty, says why.
    const auto connectFailed = [&](const QString& message) {
        dm.DatabaseName = folder + QLatin1String(kWorkingDbName);
        if (hooks.status)
            hooks.status(QStringLiteral("データベースへ接続できませんでした・・・"));
        res.outcome = LoginOutcome::ConnectFailed;
        res.message = message;
        return res;
    };
    const auto refused = [&] { return connectFailed(LoginRefusedText()); };
    const auto stopped = [&](const QString& text) {
        if (hooks.status)
            hooks.status(QString());
        res.outcome = LoginOutcome::Stopped;
        res.message = text;
        return res;
    };
    if (isServerFolder(folder)) {
        // The server answers a refused login at once, but makes repeated ones from one PC
        // wait (every fourth in a row, some seconds): the settings' user name and password
        // are tried once, before anything else asks the server, and a refusal ends the login
        // here.
        bool accepted = true;
        try {
            accepted = backupLibrary().acceptsLogin(folder + QLatin1String(kWorkingDbName));
        } catch (const nb::db::DbError& e) {
            if (e.noAnswerSeconds() > 0) {
                dm.DatabaseName = folder + QLatin1String(kWorkingDbName);
                if (hooks.status)
                    hooks.status(QString());
                res.outcome = LoginOutcome::Stopped;
                res.message = LoginNoAnswerText(e);
                return res;
            }
        } catch (const std::exception&) {
            // The server cannot be asked: the steps below say what is wrong.
        }
        if (!accepted)
            return refused();
    }

    const WorkingDatabasePrep prep = PrepareWorkingDatabase(folder, hooks, dataIndex);
    res.seedCopied = prep.copied;
    dm.DatabaseName = folder + QLatin1String(kWorkingDbName);
    if (!prep.stop.isEmpty()) {
        if (hooks.status)
            hooks.status(QString());
        res.outcome = LoginOutcome::Stopped;
        res.message = prep.stop;
        return res;
    }

    if (prep.restoreFinished) {
        // As after a restore: the restored data is brought up to date.
        ForgetUpgraderRun(dataIndex);
        if (hooks.information)
            hooks.information(RestoreCompletedFromCopyText());
    }
    if (!prep.notice.isEmpty()) {
        // The old data is in use; the administrator removes what the server cannot.
        if (hooks.warning)
            hooks.warning(prep.notice);
        else if (hooks.information)
            hooks.information(prep.notice);
    }

    // The region step of a new copy waits, as a setting, until the copy has been upgraded:
    // before that its offices lack the columns the step sets.
    const QString pendingName = RegionStepPendingName(dataIndex);
    bool regionStep = res.seedCopied;
    if (res.seedCopied) {
        try {
            writeSettingInt(pendingName, 1);
        } catch (...) {
        }
    } else {
        try {
            regionStep = readSettingInt(pendingName).value_or(0) != 0;
        } catch (...) {
        }
    }

    bool upgradeFailed = false;
    QString upgradeMessage;
    res.upgraderRun = CheckUpgrader(regionStep, dataIndex, hooks, &upgradeFailed, &upgradeMessage);
    res.serviceYMonth = LoadServiceYMonth();
    if (hooks.provisionMonth)
        hooks.provisionMonth(res.serviceYMonth);

    // A failed run over the data list stops this login only where this entry's own database
    // is not up to date, read by the program itself (another entry's failure is only told).
    // Exit code 0 is no proof either: after a run that says it ended well, a schema read
    // behind counts as a failed run (told, and not recorded as done, so the next login runs
    // it again).
    const bool mayStop = (upgradeFailed || res.upgraderRun) && (regionStep || isServerFolder(folder));
    const SchemaState schema = mayStop ? ReadSchemaState(dm.DatabaseName) : SchemaState::UpToDate;
    if (mayStop && !upgradeFailed && schema == SchemaState::Behind) {
        upgradeFailed = true;
        ForgetUpgraderRun(dataIndex);
        const QString text = UpgradeFailedText(QStringLiteral("データベースの更新が完了していません。"));
        if (hooks.warning)
            hooks.warning(text);
        else if (hooks.information)
            hooks.information(text);
    }
    if (upgradeFailed && schema != SchemaState::UpToDate) {
        // The region step of a new copy needs the upgraded schema; through a server the
        // program works only on the schema it was made for. The upgrader's warning has said
        // what failed; the next login upgrades again.
        if (hooks.status)
            hooks.status(QString());
        res.outcome = LoginOutcome::UpgradeFailed;
        return res;
    }
    if (regionStep) {
        try {
            ResetOfficeRegion(dm);
        } catch (const nb::db::DbError& e) {
            // The region step connects before the connect step: a server that cannot be
            // reached is told as that step tells it.
            if (e.noAnswerSeconds() > 0)
                return stopped(LoginNoAnswerText(e));
            if (nb::db::IsLoginRefused(e))
                return refused();
            if (IsRestoreRefusal(e))
                return stopped(e.message());
            const QString away = ServerConnectFailureText(e);
            if (away.isEmpty())
                throw;
            return connectFailed(away);
        }
        res.regionReset = true;
        try {
            deleteSetting(pendingName);
        } catch (...) {
        }
        if (hooks.information)
            hooks.information(QStringLiteral("事業者マスタの地域区分を設定してください。"));
    }

    if (hooks.status)
        hooks.status(QStringLiteral("データベースに接続しています・・・"));
    try {
        dm.Connect();
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const nb::db::DbError*>(&e);
        if (db && db->noAnswerSeconds() > 0)
            return stopped(LoginNoAnswerText(*db));
        if (db && nb::db::IsLoginRefused(*db))
            return refused();
        // Through a server a restore may have closed the database since the check above,
        // or left it shut down when it broke off: the check clears that up.
        if (isServerFolder(folder)) {
            const ServerRestoreCheck restore = CheckServerRestore(dm.DatabaseName, dataIndex, hooks.runUpgrader);
            if (!restore.stop.isEmpty())
                return stopped(restore.stop);
            if (IsRestoreRefusal(e)) {
                try {
                    dm.Connect();
                } catch (const std::exception& again) {
                    if (IsRestoreRefusal(again))
                        return stopped(RestoreRunningText());
                    // The server lost since: told as the connect step tells it.
                    const auto* lost = dynamic_cast<const nb::db::DbError*>(&again);
                    if (lost && lost->noAnswerSeconds() > 0)
                        return stopped(LoginNoAnswerText(*lost));
                    const QString away = ServerConnectFailureText(again);
                    if (!away.isEmpty())
                        return connectFailed(away);
                }
            }
        }
        if (!dm.Connected())
            return connectFailed(isServerFolder(folder) ? ServerConnectFailureText(e) : QString());
    }
    if (isServerFolder(folder) && serverDatabaseShutDown(dm)) {
        // Its one attachment was free: a restore broke off, or is between two of its steps.
        // The database is never used in that state.
        dm.Disconnect();
        ServerRestoreCheck restore = CheckServerRestore(dm.DatabaseName, dataIndex, hooks.runUpgrader);
        if (restore.stop.isEmpty()) {
            try {
                dm.Connect();
            } catch (const std::exception& e) {
                // A server lost since is no restore: told as the connect step tells it.
                const auto* lost = dynamic_cast<const nb::db::DbError*>(&e);
                if (lost && lost->noAnswerSeconds() > 0)
                    return stopped(LoginNoAnswerText(*lost));
                const QString away = ServerConnectFailureText(e);
                if (!away.isEmpty())
                    return connectFailed(away);
            }
        }
        if (restore.stop.isEmpty() && dm.Connected() && !serverDatabaseShutDown(dm)) {
            // cleared up: the login goes on
        } else {
            dm.Disconnect();
            if (restore.stop.isEmpty())
                restore.stop = RestoreRunningText();
            if (hooks.status)
                hooks.status(QString());
            res.outcome = LoginOutcome::Stopped;
            res.message = restore.stop;
            return res;
        }
    }
    if (hooks.connectPauseMs > 0) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < hooks.connectPauseMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    }

    ServiceCodeImportHooks ih;
    ih.started = hooks.importStarted;
    ih.progress = hooks.importProgress;
    ih.failed = hooks.importFailed;
    ih.phase = hooks.importPhase;
    // The import is one unit of work: it commits or rolls back the whole file itself; the
    // revision test read in the shared transaction, which the Work ends as well.
    const QDate today = QDate::currentDate();
    {
        TDM1::Work work(dm);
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

} // namespace

LoginResult RunLogin(TDM1& dm, int dataIndex, const QString& databaseName, const LoginHooks& hooks)
{
    LoginResult res = runLogin(dm, dataIndex, databaseName, hooks);
    // Kept out by a run marker this program left (its drop did not go through, or the data is
    // restored but not yet updated): never told that another PC restores. Where the server
    // answers, the login clears its own marker up as a login after a broken-off run does;
    // where it does not, it says so.
    const QString working = dm.DatabaseName;
    if (res.outcome != LoginOutcome::Stopped || !isRestoreText(res.message) || !MarkerLeftHere(working))
        return res;
    if (serverAnswers(working))
        res = runLogin(dm, dataIndex, databaseName, hooks);
    if (res.outcome == LoginOutcome::Stopped && isRestoreText(res.message) && MarkerLeftHere(working))
        res.message = serverAnswers(working) ? RestoreLeftHereText() : nb::db::ServerAwayText();
    return res;
}

} // namespace nb::shell
