#include "ShellBackup.h"

#include "DataModule1.h"
#include "ShellLogin.h"
#include "ShellPlatform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/EngineMessages.h"
#include "platform/win/FileOps.h"
#include "platform/win/Registry.h"

#include <exception>
#include <mutex>

#ifdef NB_HAVE_QUILLOCK
#include "backup/Quillock.h"
#endif

namespace nb::shell {

namespace {

#ifdef NB_HAVE_QUILLOCK
// The library's last failure as an exception: a call the server left unanswered past the
// wait limit as the database layer's failure of no answer (its sentence says so).
[[noreturn]] void libraryFailure()
{
    const QString text = QString::fromUtf8(QuillockLastError());
    static const QRegularExpression noAnswer(QStringLiteral("did not answer within (\\d+) seconds"));
    const QRegularExpressionMatch m = noAnswer.match(text);
    if (m.hasMatch()) {
        nb::db::DbError e(text);
        e.setNoAnswer(m.captured(1).toInt());
        throw e;
    }
    throw std::runtime_error(text.toStdString());
}

// A job of the library (backup, restore) that the server left without progress past the
// job limit, as the database layer's failure of no answer; its other failures as they are.
void runJob(void (*job)(const char*, const char*), const QString& db, const QString& fbk)
{
    try {
        job(QFile::encodeName(db).constData(), QFile::encodeName(fbk).constData());
    } catch (const QuillockError& e) {
        static const QRegularExpression noAnswer(QStringLiteral("did not answer within \\d+ seconds"));
        if (noAnswer.match(QString::fromUtf8(e.what())).hasMatch())
            libraryFailure();
        throw;
    }
}

int serviceJobLimit()
{
    try {
        return nb::win::databaseServiceJobTimeout();
    } catch (const std::exception&) {
        return nb::win::kDefaultServiceJobTimeout;  // an unreadable settings store keeps the default
    }
}
#endif

BackupLibrary makeDefaultLibrary()
{
    BackupLibrary lib;
#ifdef NB_HAVE_QUILLOCK
    // The library logs in with the program's own database settings, and its looks at a
    // database wait for the server as long as the data module's calls do; a job on a server
    // ends once it has gone without progress for the setting's time.
    const auto credentials = [] {
        const QByteArray user = dbUserName().toUtf8();
        const QByteArray password = dbPassword().toUtf8();
        QuillockSetCredentials(user.constData(), password.constData());
        QuillockSetWaitLimit(TDM1::ServerWaitLimit());
        QuillockSetJobLimit(serviceJobLimit());
    };
    lib.backup = [credentials](const QString& db, const QString& fbk) {
        credentials();
        runJob(FireBuckup, db, fbk);
    };
    lib.restore = [credentials](const QString& db, const QString& fbk) {
        credentials();
        runJob(FireRestore, db, fbk);
    };
    lib.replace = [credentials](const QString& db, const QString& fbk) {
        credentials();
        runJob(FireForceRestore, db, fbk);
    };
    lib.drop = [credentials](const QString& db) {
        credentials();
        if (QuillockDropDatabase(QFile::encodeName(db).constData()) < 0)
            libraryFailure();
    };
    lib.acceptsLogin = [credentials](const QString& db) {
        credentials();
        const int accepted = QuillockCheckLogin(QFile::encodeName(db).constData());
        if (accepted < 0)
            libraryFailure();
        return accepted == 1;
    };
    // A library call that reads the state of the database `db` (below 0: the call failed).
    const auto stateOf = [credentials](int (*call)(const char*), const QString& db) {
        credentials();
        const int state = call(QFile::encodeName(db).constData());
        if (state < 0)
            libraryFailure();
        return state;
    };
    lib.probe = [stateOf](const QString& db) { return stateOf(QuillockProbeDatabase, db); };
    lib.header = [stateOf](const QString& db) { return stateOf(QuillockDatabaseHeader, db); };
    lib.shutDown = [credentials](const QString& db) {
        credentials();
        if (QuillockShutDown(QFile::encodeName(db).constData()) < 0)
            libraryFailure();
    };
    lib.bringOnline = [credentials](const QString& db) {
        credentials();
        if (QuillockBringOnline(QFile::encodeName(db).constData()) < 0)
            libraryFailure();
    };
    lib.setReadOnly = [credentials](const QString& db, bool readOnly) {
        credentials();
        if (QuillockSetReadOnly(QFile::encodeName(db).constData(), readOnly ? 1 : 0) < 0)
            libraryFailure();
    };
    lib.hold = [credentials](const QString& db) {
        credentials();
        const unsigned h = QuillockHold(QFile::encodeName(db).constData());
        if (!h)
            throw std::runtime_error(QuillockLastError());
        return h;
    };
    // A release that the server left unanswered is told as well: what follows it would wait
    // for the same server.
    lib.release = [](unsigned h, bool drop) {
        if (QuillockRelease(h, drop ? 1 : 0) < 0
            && (drop || QString::fromUtf8(QuillockLastError()).contains(QLatin1String("did not answer within"))))
            libraryFailure();
    };
    lib.holdNew = [credentials](const QString& db, bool overwrite) {
        credentials();
        const unsigned h = QuillockHoldNew(QFile::encodeName(db).constData(), overwrite ? 1 : 0);
        if (!h)
            throw std::runtime_error(QuillockLastError());
        return h;
    };
    lib.created = [credentials](const QString& db) {
        credentials();
        char text[128] = {};
        const int found = QuillockCreationDate(QFile::encodeName(db).constData(), text, sizeof text);
        if (found < 0)
            libraryFailure();
        return found ? QString::fromUtf8(text) : QString();
    };
    lib.lastRestore = [] {
        const int seen = QuillockLastRestore();
        return ((seen & QUILLOCK_RESTORE_ENDED) ? RestoreJobEnded : 0)
            | ((seen & QUILLOCK_RESTORE_CREATED) ? RestoreJobCreated : 0)
            | ((seen & QUILLOCK_RESTORE_FINISHED) ? RestoreJobFinished : 0);
    };
#else
    const auto missing = [](const QString&, const QString&) {
        throw std::runtime_error("バックアップライブラリが組み込まれていません。");
    };
    lib.backup = missing;
    lib.restore = missing;
    lib.replace = missing;
    lib.drop = [](const QString&) { throw std::runtime_error("バックアップライブラリが組み込まれていません。"); };
    lib.probe = [](const QString&) -> int { throw std::runtime_error("バックアップライブラリが組み込まれていません。"); };
    lib.header = lib.probe;
    lib.acceptsLogin = [](const QString&) -> bool { throw std::runtime_error("バックアップライブラリが組み込まれていません。"); };
    lib.shutDown = lib.drop;
    lib.bringOnline = lib.drop;
    lib.setReadOnly = [](const QString&, bool) { throw std::runtime_error("バックアップライブラリが組み込まれていません。"); };
    lib.hold = [](const QString&) -> unsigned { throw std::runtime_error("バックアップライブラリが組み込まれていません。"); };
    lib.release = [](unsigned, bool) {};
    lib.holdNew = [](const QString&, bool) -> unsigned { throw std::runtime_error("バックアップライブラリが組み込まれていません。"); };
    lib.created = [](const QString&) -> QString { throw std::runtime_error("バックアップライブラリが組み込まれていません。"); };
    lib.lastRestore = [] { return 0; };
#endif
    return lib;
}

void pause(int ms)
{
    if (ms <= 0)
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

QString folderOfFile(const QString& path)
{
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(cut + 1);
}

QString nameOfFile(const QString& path)
{
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString errorText(const std::exception& e)
{
    return BackupErrorText(e);
}

bool isServerPath(const QString& path)
{
    return path.contains(QLatin1Char(':'));
}

// An empty file only its owner can read: the backup holds every recipient's personal data,
// and the library writes into the file it is given, keeping its mode.
void createOwnerOnly(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error(QStringLiteral("バックアップファイル %1 を作成できません: %2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
    ::close(fd);
}

} // namespace

QString BackupErrorText(const std::exception& e)
{
    const QString text = nb::db::UserErrorText(e);
    // An engine or service text the mapping does not know still gets a Japanese sentence in
    // front; the program's own (Japanese) reasons are shown as they are.
    bool foreign = !text.isEmpty();
    for (const QChar c : text)
        if (c.unicode() > 0x7F) {
            foreign = false;
            break;
        }
    if (!foreign)
        return text;
    return QStringLiteral("データベースの操作に失敗しました。\n（詳細: ") + text.trimmed() + QStringLiteral("）");
}

BackupLibrary& backupLibrary()
{
    static BackupLibrary lib = makeDefaultLibrary();
    return lib;
}

QString BackupFileNameFor(const QString& workingFile)
{
    const QString name = nameOfFile(workingFile);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".FBK");
}

QString RestoreWorkFileFor(const QString& workingFile)
{
    return folderOfFile(workingFile) + QStringLiteral("TEMP_") + nameOfFile(workingFile);
}

QString RestoreWorkFolderFor(const QString& workingFile)
{
    return folderOfFile(workingFile) + QStringLiteral("RESTORE_WORK");
}

QString LocalRestoreWorkFileFor(const QString& workingFile)
{
    return RestoreWorkFolderFor(workingFile) + QStringLiteral("/TEMP_") + nameOfFile(workingFile);
}

void RemoveLocalRestoreWork(const QString& workingFile)
{
    const QString folder = RestoreWorkFolderFor(workingFile);
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(path.constData());
        return;
    }
    QDir(folder).removeRecursively();
}

QString WithTrailingSeparator(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

bool SameFolder(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(WithTrailingSeparator(a)).absoluteDir().canonicalPath();
    const QString cb = QFileInfo(WithTrailingSeparator(b)).absoluteDir().canonicalPath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

BackupUi defaultBackupUi()
{
    BackupUi ui;
    ui.ask = [](const QString& t, bool y) { return askYesNo(t, y); };
    ui.information = [](const QString& t) { showInformation(t); };
    ui.error = [](const QString& t) { showError(t); };
    ui.runUpgrader = [](const QString& p) { return runProgramAndWait(p); };
    ui.warning = [](const QString& t) { showWarning(t); };
    ui.replaceFile = [](const QString& from, const QString& to, QString* why) {
        return nb::win::replaceFile(from, to, why);
    };
    return ui;
}

BackupOutcome RunBackup(TDM1& dm, const QString& entryName, const QString& folderText,
                        const BackupUi& ui)
{
    if (folderText.isEmpty()) {
        ui.error(QStringLiteral("バックアップ先を指定してください。"));
        return BackupOutcome::Refused;
    }
    if (!ui.ask(entryName + QStringLiteral("のバックアップを行います。よろしいですか？"), false))
        return BackupOutcome::Cancelled;
    const QString working = dm.DatabaseName;
    const QString folder = WithTrailingSeparator(folderText);
    if (SameFolder(folder, folderOfFile(working))) {
        ui.error(QStringLiteral("同一のフォルダへのバックアップはできません。"));
        return BackupOutcome::Refused;
    }
    bool noticeShown = false;
    try {
        if (!QFileInfo(folder).isDir()) {
            if (!ui.ask(QStringLiteral("バックアップ先が存在しません。新しく作成しますか？"), false)) {
                ui.information(QStringLiteral("バックアップは中断しました。"));
                return BackupOutcome::Cancelled;
            }
            if (!QDir().mkdir(folder))
                throw std::runtime_error(
                    QStringLiteral("バックアップ先フォルダ %1 を作成できません。").arg(folder).toStdString());
        }
        const QString target = folder + BackupFileNameFor(working);
        if (QFileInfo::exists(target)
            && !ui.ask(QStringLiteral("既に同名のファイルが存在します。上書きしてもよろしいですか？"), true))
            return BackupOutcome::Cancelled;

        if (ui.showNotice) {
            ui.showNotice(QStringLiteral("バックアップ中です．．．\n\rしばらくお待ちください。"));
            noticeShown = true;
        }
        // The library writes beside the target; the old backup is replaced by the complete
        // new one in one step, so that a failure at any point keeps one of them.
        const QString temp = target + QStringLiteral(".part");
        QFile::remove(temp);
        try {
            // Through a server as well: the service streams the backup to this PC.
            createOwnerOnly(temp);
            backupLibrary().backup(working, temp);
            if (!QFileInfo(temp).isFile() || QFileInfo(temp).size() == 0)
                throw std::runtime_error("バックアップファイルが書き込まれませんでした。");
            QString why;
            const auto replace = ui.replaceFile ? ui.replaceFile
                                                : [](const QString& f, const QString& t, QString* w) {
                                                      return nb::win::replaceFile(f, t, w);
                                                  };
            if (!replace(temp, target, &why))
                throw std::runtime_error(why.toStdString());
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
        pause(ui.pauseMs);
        if (ui.closeNotice) ui.closeNotice();
        noticeShown = false;
        writeSettingString(QStringLiteral("BackupFolder"), folderText);
        ui.information(QStringLiteral("バックアップは正常に終了しました。"));
        return BackupOutcome::Done;
    } catch (const std::exception& e) {
        if (noticeShown && ui.closeNotice) ui.closeNotice();
        ui.error(QStringLiteral("バックアップは異常終了しました。再度バックアップを行ってください。\n\r")
                 + errorText(e));
        return BackupOutcome::Failed;
    }
}

const QStringList& BaseTableNames()
{
    static const QStringList names = {
        QStringLiteral("M_JIGYOSYA"),     QStringLiteral("M_SICHOSON"),       QStringLiteral("M_HELPER"),
        QStringLiteral("M_RIYOUSYA"),     QStringLiteral("M_KEIYAKU"),        QStringLiteral("M_KYOTAKU_SERVICE_CODE"),
        QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("R_KEIKAKU_MEISAI"), QStringLiteral("R_SERVICE_OVER"),
        QStringLiteral("R_SERVICE_TOTAL")};
    return names;
}

namespace {

// Opens `c` to `database` for a look of the restore's own: a server that does not answer is
// given up after the data module's limit, as the library's calls are.
void openWithinWaitLimit(nb::db::Connection& c, const QString& database)
{
    c.setQueryTimeout(TDM1::ServerWaitLimit());
    c.open(database, dbUserName(), dbPassword());
}

} // namespace

void CheckRestoredDatabase(const QString& database)
{
    nb::db::Connection c;
    openWithinWaitLimit(c, database);
    const QStringList tables = c.tableNames();
    c.close();
    QStringList missing;
    for (const QString& t : BaseTableNames())
        if (!tables.contains(t))
            missing << t;
    if (!missing.isEmpty())
        throw std::runtime_error(
            QStringLiteral("バックアップファイルにこのシステムのデータが揃っていません（%1 がありません）。"
                           "現在のデータはそのまま残っています。")
                .arg(missing.join(QStringLiteral(", ")))
                .toStdString());
}

int OtherConnections(const QString& database)
{
    nb::db::Connection c;
    openWithinWaitLimit(c, database);
    nb::db::Query q(c);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM MON$ATTACHMENTS "
                            "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    q.open();
    const int n = q.fieldByName(QStringLiteral("N")).asInteger();
    q.close();
    c.defaultTransaction().commit();
    c.close();
    return n;
}

namespace {

// Removes every "<working>.<yyyyMMddhhmmss>.old" beside the working file but the newest.
void RemoveOlderAsideCopies(const QString& working)
{
    const QFileInfo w(working);
    QDir dir = w.absoluteDir();
    QStringList copies = dir.entryList({w.fileName() + QStringLiteral(".??????????????.old")}, QDir::Files, QDir::Name);
    if (copies.size() <= 1)
        return;
    copies.removeLast();  // the names sort by their time
    for (const QString& name : copies)
        QFile::remove(dir.filePath(name));
}

// The upgrader over restored data: brought up to date as at login, and recorded the same way.
UpgraderCheck upgradeRestored(int dataIndex, const std::function<ProgramRun(const QString&)>& runUpgrader)
{
    UpgraderCheck upgrade;
    if (dataIndex >= 0) {
        upgrade = RunUpgraderFor(dataIndex, runUpgrader);
    } else if (runUpgrader) {
        const QString upgrader = QDir(programFolder()).filePath(QLatin1String(kUpgraderName));
        if (!QFileInfo::exists(upgrader))
            return upgrade;  // no upgrader: nothing runs
        // An upgrader that is there but does not start is a failed run.
        const ProgramRun r = runUpgrader(upgrader);
        upgrade.ran = r.started;
        upgrade.ok = r.ok;
        upgrade.othersStay = !upgrade.ok && r.exitCode == kUpgraderOthersStay;
        upgrade.message = r.output.isEmpty() ? r.failure : r.output;
        upgrade.reason = upgrade.ok ? QString() : upgrade.message;
    }
    return upgrade;
}

// Whether the upgrade left the server database `working` at its older schema because other
// connections stay in it (its line names the database).
bool othersKeepItBehind(const UpgraderCheck& upgrade, const QString& working)
{
    return !working.isEmpty() && upgrade.othersStay && upgrade.message.contains(working);
}

// What became of restored data on a server once the upgrader ran over it, or where none
// could run (no upgrader file, no runner).
struct RestoredUpgrade {
    UpgraderCheck upgrade;
    // The database is not known to be up to date: the run marker stays, and no PC works in
    // the data until a login has upgraded it.
    bool keepMarker = false;
    QString restoreText;  // for the clerk who restored, where the marker stays
    QString loginText;    // for the login that holds the marker, where it stays
};

// The one rule for restored data through a server, in the restore, in the login that clears
// up after a run whose marker was left and in the login that completes a broken-off restore:
// the upgrader runs (for data entry `dataIndex`), and then, whatever its exit code, the
// program reads the schema of `working` itself (ReadSchemaState). Only a database found up
// to date lets the marker go; a run that failed for any cause, one that could not start, no
// upgrader, or a read that failed, keeps it.
RestoredUpgrade upgradeRestoredOnServer(int dataIndex, const std::function<ProgramRun(const QString&)>& runUpgrader,
                                        const QString& working)
{
    RestoredUpgrade r;
    r.upgrade = upgradeRestored(dataIndex, runUpgrader);
    const SchemaState schema = ReadSchemaState(working);
    if (schema == SchemaState::UpToDate)
        return r;
    r.keepMarker = true;
    if (dataIndex >= 0) {
        // A run recorded as done would not run again at the next login.
        ForgetUpgraderRun(dataIndex);
    }
    if (!r.upgrade.ran && r.upgrade.ok) {
        r.restoreText = r.loginText = RestoreDoneNoUpgraderText();
        return r;
    }
    if (othersKeepItBehind(r.upgrade, working)) {
        r.restoreText = RestoreDoneNotUpgradedText();
        r.loginText = r.upgrade.message;
        return r;
    }
    QString why = r.upgrade.ok ? QString() : r.upgrade.reason.trimmed();
    if (why.isEmpty())
        why = schema == SchemaState::ServerAway ? nb::db::ServerAwayText()
                                                : QStringLiteral("データベースの更新が完了していません。");
    r.restoreText = RestoreDoneNotUpgradedText(why);
    r.loginText = r.upgrade.ok ? UpgradeFailedText(why) : r.upgrade.message;
    return r;
}

// The upgrader after a restore, and the closing message. Through a server (`leaveMarker`
// given, `working` the database): where the restored data is not found up to date after the
// upgrade (upgradeRestoredOnServer), `leaveMarker` is set: the run marker stays, so that no PC
// works in it until a login has upgraded it.
BackupOutcome finishRestore(const BackupUi& ui, int dataIndex, const QString& working = {},
                            bool* leaveMarker = nullptr)
{
    const auto tell = [&ui](const QString& text) {
        if (ui.warning)
            ui.warning(text);
        else
            ui.error(text);
    };
    UpgraderCheck upgrade;
    if (leaveMarker) {
        const RestoredUpgrade done = upgradeRestoredOnServer(dataIndex, ui.runUpgrader, working);
        if (done.keepMarker) {
            *leaveMarker = true;
            tell(done.restoreText);
            return BackupOutcome::Done;
        }
        upgrade = done.upgrade;
    } else {
        upgrade = upgradeRestored(dataIndex, ui.runUpgrader);
    }
    if (!upgrade.ok) {
        tell(QStringLiteral("リストアは終了しましたが、") + upgrade.message);
        return BackupOutcome::Done;
    }
    ui.information(QStringLiteral("リストアは正常に終了しました。"));
    return BackupOutcome::Done;
}

// Owner-only: the embedded engine checks no password, so the file mode is all that keeps
// another local user from the office's data.
void makeOwnerOnly(const QString& path)
{
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(
            QStringLiteral("ファイル %1 の権限を設定できません。").arg(path).toStdString());
}

// The folder of a local restore's copy, empty and entered by its owner only (what a killed
// restore left in it goes first).
void makeRestoreWorkFolder(const QString& working)
{
    RemoveLocalRestoreWork(working);
    const QString folder = RestoreWorkFolderFor(working);
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    if ((::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) || ::lstat(path.constData(), &st) != 0
        || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || ::chmod(path.constData(), 0700) != 0)
        throw std::runtime_error(
            QStringLiteral("リストアの作業フォルダ %1 を作成できません。").arg(folder).toStdString());
}

} // namespace

QString RestoreRefusedInUseText()
{
    return QStringLiteral("他のパソコンがデータベースを使っていたため、リストアは行いませんでした。データは元のままです。"
                          "すべてのパソコンでプログラムを終了してから、もう一度リストアしてください。");
}

QString RestoreDoneNextLoginText()
{
    return QStringLiteral("リストアは終了しました。データベースは次のログインで使えるようになります。");
}

QString RestoreDoneNotUpgradedText()
{
    return QStringLiteral("リストアは終了しましたが、他のパソコンなどからの接続があるため、データはまだ更新していません。\n"
                          "ほかのパソコンなどでプログラムを終了してから、もう一度ログインしてください。"
                          "そのときに、データを更新します。それまでは、どのパソコンからもデータベースを使用できません。");
}

QString RestoreNoAnswerText()
{
    return QStringLiteral("リストアがどこまで進んだかは、次のログインのときにサーバーのデータから確かめます。"
                          "このプログラムを終了してから、もう一度ログインしてください。"
                          "それまでは、どのパソコンからもデータベースを使用できません。");
}

QString RestoreCompletedFromCopyText()
{
    return QStringLiteral("途中で止まったリストアを、サーバーに残っていたリストア済みのデータで完了しました。");
}

QString RestoreCopyUnknownText()
{
    return QStringLiteral("サーバーから応答がないため、リストアしたデータがサーバーに残っているかどうかを確かめられませんでした。"
                          "このプログラムを終了してから、もう一度ログインしてください。そのときに、リストアしたデータが残っていれば"
                          "そのデータでリストアを完了し、そのことをお知らせします。お知らせがなければ、データはリストア前のままです。");
}

QString RestoreDoneNotUpgradedText(const QString& why)
{
    return QStringLiteral("リストアは終了しましたが、データはまだ更新していません。\n") + why
        + QStringLiteral("\n次のログインのときに、データを更新します。それまでは、どのパソコンからもデータベースを使用できません。");
}

QString RestoreDoneNoUpgraderText()
{
    return QStringLiteral("リストアは終了しましたが、データはまだ更新していません。"
                          "このパソコンには更新のプログラムがないため、データを更新できません。\n"
                          "更新のプログラムのあるパソコンでログインしてください。そのときに、データを更新します。"
                          "それまでは、どのパソコンからもデータベースを使用できません。");
}

QString RestoreLeftoverCopyText(const QString& copy)
{
    return QStringLiteral("サーバーのフォルダーに途中までのリストアのファイル「%1」が残っています。"
                          "サーバーのパソコンでこのファイルを削除してください。")
        .arg(copy);
}

namespace {

QString othersConnectedText(int others)
{
    return QStringLiteral("他のパソコンなどから %1 件の接続があるため、リストアできません。\n"
                          "ほかのパソコンでこのシステムを終了してから、もう一度リストアしてください。")
        .arg(others);
}

// The sentence of an error text without the engine's detail that follows it.
QString sentenceOf(const QString& text)
{
    const int cut = text.indexOf(QStringLiteral("\n（詳細: "));
    return cut < 0 ? text : text.left(cut);
}

// Keeps the whole text of a failure in the log file beside the backup; the path, or "" when
// it could not be written.
QString writeRestoreLog(const QString& folderText, const QString& working, const QString& whole)
{
    if (folderText.trimmed().isEmpty() || !QFileInfo(WithTrailingSeparator(folderText)).isDir())
        return {};
    const QString log = RestoreLogFileFor(WithTrailingSeparator(folderText) + BackupFileNameFor(working));
    const QByteArray data = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                             + QStringLiteral("  ") + working + QLatin1Char('\n') + whole + QLatin1Char('\n'))
                                .toUtf8();
    return nb::win::writeFileSafely(log, data) ? log : QString();
}

// What the clerk is told of a failed restore: one sentence that says what happened (and
// what became of the data); the engine's own report goes to the log file beside the backup.
// `dataUnchanged`: the restore failed before it began to replace the working database, and
// the text says that the data is as it was (where the failure's sentence does not say so).
QString restoreFailureText(const std::exception& e, const QString& folderText, const QString& working,
                           const QString& outcome = {}, bool dataUnchanged = false)
{
    const QString full = errorText(e);
    const QString sentence = sentenceOf(full);
    QString text = QStringLiteral("リストアに失敗しました。\n\r") + sentence;
    if (!outcome.isEmpty())
        text += QLatin1Char('\n') + outcome;
    if (dataUnchanged && !sentence.contains(QStringLiteral("そのまま残っています")))
        text += QStringLiteral("\nデータは元のままです。");
    const auto* db = dynamic_cast<const nb::db::DbError*>(&e);
    const QString engine = db ? db->engineText() : QString::fromUtf8(e.what());
    if (full != sentence || engine != sentence) {
        const QString log = writeRestoreLog(folderText, working, full + QLatin1Char('\n') + engine);
        if (!log.isEmpty())
            text += QStringLiteral("\n詳しい記録は「%1」にあります。").arg(log);
    }
    return text;
}

// How long a restore tries to shut the database down and hold it while PCs sent away by
// the guard come and go, and how long its count waits for such a PC to leave.
constexpr int kTakeWaitMs = 3000;
constexpr int kCountWaitMs = 1000;

bool bringOnlineWhileOthersLeave(const QString& database);

// The working database shut down for a restore and its one attachment held: no other PC
// attaches until it is released, and it is brought online again at the end unless it then
// holds a half-replaced database.
class ServerHold {
public:
    ~ServerHold()
    {
        try {
            release();
        } catch (...) {
        }
        if (online_) {
            try {
                bringOnlineWhileOthersLeave(db_);
            } catch (...) {
            }
        }
    }
    // Shuts `db` down and holds it; false when an attachment is in the way. A login's look
    // at the database lasts a moment: the shutdown and the hold are tried a few times. A
    // login that looked between the shutdown and the hold takes the database for one a
    // broken-off restore left and brings it online: then it is shut down again.
    bool take(const QString& db)
    {
        db_ = db;
        const auto shut = [&db] {
            try {
                return (backupLibrary().header(db) & DbShut) != 0;
            } catch (const std::exception&) {
                return false;
            }
        };
        // While the run marker is there, a PC that attaches is sent away by the guard within
        // milliseconds: the shutdown is tried again for a while.
        QElapsedTimer t;
        t.start();
        for (int round = 0; round < 4;) {
            if (!shut()) {
                try {
                    backupLibrary().shutDown(db);
                } catch (const std::exception&) {
                    if (t.elapsed() > kTakeWaitMs)
                        return false;
                    QThread::msleep(20);
                    continue;
                }
            }
            ++round;
            online_ = true;
            unsigned h = 0;
            for (int attempt = 0; attempt <= 20 && !h; ++attempt) {
                try {
                    h = backupLibrary().hold(db);
                } catch (const std::exception&) {
                    QThread::msleep(50);
                }
            }
            if (!h)
                return false;  // another attachment keeps the one place
            if (shut()) {
                handle_ = h;
                return true;
            }
            try {
                backupLibrary().release(h, false);
            } catch (const std::exception&) {
            }
        }
        return false;
    }
    void release(bool drop = false)
    {
        const unsigned h = handle_;
        handle_ = 0;
        if (h)
            backupLibrary().release(h, drop);
    }
    bool held() const { return handle_ != 0; }
    // The database stays shut down (it holds what must not be opened).
    void keepShutDown() { online_ = false; }
    void bringOnlineAtEnd() { online_ = true; }

private:
    QString db_;
    unsigned handle_ = 0;
    bool online_ = false;
};

// The attachment of a database whose replace failed, held until the program ends or logs in
// again (CheckServerRestore).
unsigned g_keptShutDown = 0;

// Whether the server's status of a failure says that the database is shut down.
bool shutDownFailure(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const nb::db::DbError*>(&e))
        return db->databaseShutDown();
#ifdef NB_HAVE_QUILLOCK
    if (const auto* job = dynamic_cast<const QuillockError*>(&e))
        return job->databaseShutDown();
#endif
    return false;
}

// A server's restore job runs the database in single-user shutdown and attaches more than
// once; a login that looks at the database just then takes the one place and the job fails
// as shut down. Such a job is run again (the backup is the same).
void withRetries(const std::function<void()>& job)
{
    for (int attempt = 0;; ++attempt) {
        try {
            job();
            return;
        } catch (const std::exception& e) {
            if (attempt == 2 || !shutDownFailure(e))
                throw;
        }
    }
}

// How long a replace waits for the working database's one place while another attachment
// keeps it, and how long a replaced database is tried to be brought online.
constexpr int kReplaceWaitMs = 6000;
// The pause between two attaches that look whether the place is free: a PC sent away by the
// guard leaves within a few milliseconds.
constexpr int kPlaceRetryMs = 20;
// The header's creation date is given to the second: a replace begun this long after the
// old date was read creates a database whose date differs from it.
constexpr int kNewDateMs = 1100;

// The working database's creation date ("" when it cannot be read: then no try proves that
// it created nothing).
QString creationDate(const QString& database)
{
    try {
        return backupLibrary().created(database);
    } catch (const std::exception&) {
        return QString();
    }
}

// What a replace of the working database came to.
enum class ReplaceEnd {
    Replaced,          // the working database holds the backup, online
    Refused,           // every try provably created nothing: the old database is as it was
    RestoredShutDown,  // it holds the whole backup but stays shut down: the next login brings it online
};

// Brings the database online, again while another attachment keeps its one place (a PC that
// attaches is sent away by the guard within milliseconds); false when it stayed shut down.
bool bringOnlineWhileOthersLeave(const QString& database)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        try {
            backupLibrary().bringOnline(database);
            return true;
        } catch (const std::exception&) {
            if (t.elapsed() > kReplaceWaitMs)
                return false;
            QThread::msleep(100);
        }
    }
}

// Waits until the one place of the shut-down database `database` is free: an attachment gets
// in and is ended at once. A server job refused because another attachment holds the place
// can bring the database server down, an attach that is refused never does: a job is started
// only right after such an attach got in. false when the place stayed taken until `deadline`
// ran out. An attach refused for another reason than an attachment in the way (no database
// under that name, one the engine cannot open, or the database is not shut down) is no
// hindrance: the job that follows says what is wrong.
bool waitForThePlace(const QString& database, const QElapsedTimer& since, qint64 deadline)
{
    BackupLibrary& lib = backupLibrary();
    for (;;) {
        try {
            lib.release(lib.hold(database), false);
            return true;
        } catch (const std::exception&) {
        }
        try {
            const int state = lib.header(database);
            if (!(state & DbExists) || !(state & DbShut))
                return true;
        } catch (const std::exception&) {
            return true;  // the header cannot be read either
        }
        if (since.elapsed() > deadline)
            return false;
        QThread::msleep(kPlaceRetryMs);
    }
}

// Runs the replace of the working database, whose creation date was `oldDate` before it, and
// reads what a failed try did from the database itself: a try whose job the server ended
// with the old date still in the header created nothing (an attachment slipped into the one
// place between the look and the job: the place is waited for again, for a while); a new
// date with the whole backup restored is the replaced database, which is brought online.
// Anything else (the job's end not seen, a new database cut short, no database or no date)
// is thrown as the try's failure. Each try starts only once the place is seen free.
ReplaceEnd replaceReadingTheOutcome(const QString& working, const QString& oldDate, const std::function<void()>& job)
{
    BackupLibrary& lib = backupLibrary();
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (!waitForThePlace(working, t, kReplaceWaitMs))
            return ReplaceEnd::Refused;  // no job since the last one that created nothing
        lib.lastRestore();  // what an earlier call saw is no part of this try
        std::exception_ptr failure;
        try {
            job();
            return ReplaceEnd::Replaced;
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        const int seen = lib.lastRestore();
        if (!(seen & RestoreJobEnded) || oldDate.isEmpty())
            std::rethrow_exception(failure);
        const QString now = creationDate(working);
        if (now.isEmpty())
            std::rethrow_exception(failure);
        if (now == oldDate) {
            // Nothing began: the old database is whole.
            if (t.elapsed() > kReplaceWaitMs)
                return ReplaceEnd::Refused;
            continue;
        }
        if (!(seen & RestoreJobFinished))
            std::rethrow_exception(failure);
        // The job restored the whole backup and ended on its last step, the bring-online
        // (another attachment had taken the one place for that moment).
        return bringOnlineWhileOthersLeave(working) ? ReplaceEnd::Replaced : ReplaceEnd::RestoredShutDown;
    }
}

// Notes the working database's creation date before its replace, and waits until a database
// created from then on has another date.
class DateBeforeReplace {
public:
    explicit DateBeforeReplace(const QString& working) : date_(creationDate(working)) { read_.start(); }
    const QString& date() const { return date_; }
    void waitForNewDate() const
    {
        const qint64 left = kNewDateMs - read_.elapsed();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(left));
    }

private:
    QString date_;
    QElapsedTimer read_;
};

// The other connections to the database that stay (nb::db::otherAttachmentsThatStay): a PC
// that attached since the run marker was there is sent away by the guard at once, whatever
// the count finds of it. Throws when the database cannot be opened.
int othersThatStay(const QString& database)
{
    nb::db::Connection c;
    openWithinWaitLimit(c, database);
    const int n = nb::db::otherAttachmentsThatStay(c, kCountWaitMs);
    c.close();
    return n;
}

// Whether a header read shows the restore's copy `work` gone or no longer marked complete
// (read-only): only then does no login finish a restore from it. false when the server
// cannot be asked.
bool copyUnmarked(const QString& work)
{
    try {
        const int state = backupLibrary().header(work);
        return !(state & DbExists) || !(state & DbReadOnly);
    } catch (const std::exception&) {
        return false;
    }
}

// Drops a restore's copy whose replace never began, through its hold (when there is one); a
// copy that cannot be dropped now loses its mark of completeness, so that nobody finishes a
// restore from it. True once a header read shows it gone or unmarked (copyUnmarked).
bool dropCopy(ServerHold& copy, const QString& work)
{
    BackupLibrary& lib = backupLibrary();
    if (copy.held()) {
        try {
            copy.release(true);
            return copyUnmarked(work);
        } catch (const std::exception&) {
        }
    }
    try {
        lib.bringOnline(work);
    } catch (const std::exception&) {
    }
    try {
        lib.setReadOnly(work, false);
    } catch (const std::exception&) {
    }
    try {
        lib.drop(work);
    } catch (const std::exception&) {
    }
    return copyUnmarked(work);
}

// Ends the hold `handle` (when there is one) and leaves its database in place.
void releaseKeeping(unsigned& handle)
{
    const unsigned h = handle;
    handle = 0;
    if (!h)
        return;
    try {
        backupLibrary().release(h, false);
    } catch (const std::exception&) {
    }
}

// Drops the run marker `marker` through its hold `h` (0: none). The drop is refused while
// another PC's guard looks at the marker (its attachment is gone then): held again and
// dropped, for a moment; a look that holds the marker just then is waited out the same way.
// What is left after that the next login drops. true when the marker is gone.
bool dropRunMarker(unsigned h, const QString& marker)
{
    if (!h)
        return true;
    try {
        backupLibrary().release(h, true);
        return true;
    } catch (const std::exception&) {
    }
    BackupLibrary& lib = backupLibrary();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000) {
        QThread::msleep(50);
        int state = DbMissing;
        try {
            state = lib.probe(marker);
        } catch (const nb::db::DbError&) {
            return false;  // no answer: the next login sees to it
        } catch (const std::exception&) {
            continue;  // not to be opened at this moment
        }
        if (state == DbMissing)
            return true;
        if (!(state & DbOpens))
            continue;  // another PC's look holds it, or a login that clears up after this run
        try {
            lib.release(lib.hold(marker), true);
            return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

// The working database whose run marker is `marker`.
QString workingOfMarker(const QString& marker)
{
    const QString prefix = QStringLiteral("RESTORING_");
    const int at = marker.lastIndexOf(prefix);
    return at < 0 ? marker : marker.left(at) + marker.mid(at + prefix.size());
}

// Drops the run marker this program holds and notes, for this program's next action, whether
// it stays in place (a drop that did not go through: the next login clears it up).
void dropOwnRunMarker(unsigned h, const QString& marker)
{
    if (!h)
        return;
    NoteMarkerLeftHere(workingOfMarker(marker), !dropRunMarker(h, marker));
}

// What became of a restore's try to make its run marker.
enum class MarkerTaken {
    Taken,    // made and held
    Running,  // another restore runs, or a login clears up after one
    Left,     // a run that ended left it: its data may be restored but not yet updated
};

// A restore's run marker, held from before the restore counts the other connections until
// its last message has been read (and dropped then).
class RunMarker {
public:
    ~RunMarker() { end(); }
    // Makes and holds the marker of `working`. A marker that a run which ended left is not
    // touched: it goes only once the data is found up to date (CheckServerRestore).
    MarkerTaken take(const QString& working)
    {
        BackupLibrary& lib = backupLibrary();
        const QString marker = RestoreRunFileFor(working);
        bool overwrite = false;
        for (int attempt = 0; attempt < 40; ++attempt) {
            try {
                handle_ = lib.holdNew(marker, overwrite);
                marker_ = marker;
                return MarkerTaken::Taken;
            } catch (const std::exception& e) {
                // A server that cannot be reached is no other PC's restore: the restore ends
                // with what keeps it from the server.
                if (nb::db::UserErrorText(e) == nb::db::ServerAwayText())
                    throw;
            }
            overwrite = false;
            int state = DbMissing;
            try {
                state = lib.probe(marker);
            } catch (const nb::db::DbError&) {
                throw;  // no answer
            } catch (const std::exception&) {
                // There, but no database the engine opens (cut short as it was made or
                // dropped): made anew, unless an attachment uses it.
                overwrite = true;
            }
            if (state & DbOpens)
                return MarkerTaken::Left;
            if (!overwrite)
                QThread::msleep(50);
        }
        return MarkerTaken::Running;
    }
    // The run ends with its marker in place, as a run that broke off leaves it: the guard
    // keeps every PC out until a login has cleared up after the run.
    void leave()
    {
        if (handle_)
            NoteMarkerLeftHere(workingOfMarker(marker_), true);
        releaseKeeping(handle_);
    }
    // The run has ended: from here on a login may clear up after it.
    void end()
    {
        const unsigned h = handle_;
        handle_ = 0;
        dropOwnRunMarker(h, marker_);
    }

private:
    unsigned handle_ = 0;
    QString marker_;
};

ServerRestoreCheck checkServerRestore(const QString& working, bool ownRun);

// Whether a failure is a call that the server left unanswered past its limit.
bool noAnswer(const std::exception& e)
{
    const auto* db = dynamic_cast<const nb::db::DbError*>(&e);
    return db && db->noAnswerSeconds() > 0;
}

// `replaceBegun` is set once the working database may have been touched: a failure thrown
// before that left the data as it was. `run` is the run marker this restore holds.
BackupOutcome restoreThroughServer(TDM1& dm, const QString& working, const QString& work, const QString& source,
                                   const BackupUi& ui, int dataIndex, bool& noticeShown, bool& replaceBegun,
                                   RunMarker& run)
{
    BackupLibrary& lib = backupLibrary();
    const QString folderText = QFileInfo(source).absolutePath();
    // Other PCs would lose their connection, or keep writing into the old database: the
    // restore waits until they have ended the program. From before the count to the last
    // message the restore holds its run marker, and the guard keeps every PC out; the
    // database stays shut down while this PC holds its one attachment and builds the copy;
    // a PC that attaches while the replace needs the place is refused by the restore guard
    // and leaves at once.
    nb::db::Connection::Unchecked own;
    dm.Disconnect();
    const auto refuse = [&](const QString& text) {
        if (noticeShown && ui.closeNotice) ui.closeNotice();
        noticeShown = false;
        ui.error(text);
        return BackupOutcome::Refused;
    };
    // A marker that an earlier run left (its restored data not yet updated, or its drop did
    // not go through) is cleared up as a login clears it up: it goes only where the data is
    // then up to date; otherwise it stays and this restore, which has touched nothing, ends
    // with what keeps the data from its upgrade.
    for (int clearUps = 0;;) {
        const MarkerTaken taken = run.take(working);
        if (taken == MarkerTaken::Taken)
            break;
        if (taken == MarkerTaken::Running)
            return refuse(RestoreRunningText());
        if (++clearUps > 2)
            return refuse(RestoreRefusal(working).message());  // its drop does not go through
        const ServerRestoreCheck left = CheckServerRestore(working, dataIndex, ui.runUpgrader);
        if (!left.stop.isEmpty())
            return refuse(left.stop);
        if (left.finished) {
            // The clear-up completed the broken-off restore from its copy: the data is no
            // longer what it was when the clerk began, and this restore goes no further. The
            // clerk reads what became of the data and decides again on the data now there.
            replaceBegun = true;
            if (noticeShown && ui.closeNotice) ui.closeNotice();
            noticeShown = false;
            const QString text = RestoreCompletedFromCopyText()
                + QStringLiteral("\n選んだバックアップからのリストアは行っていません。"
                                 "データを確かめてから、必要であれば、もう一度リストアしてください。");
            if (ui.warning)
                ui.warning(text);
            else
                ui.error(text);
            return BackupOutcome::Refused;
        }
    }
    int others = 0;
    bool exists = true;
    try {
        others = othersThatStay(working);
    } catch (const std::exception& e) {
        if (noAnswer(e))
            throw;  // the server did not answer: the restore ends with its marker in place
        exists = false;  // no working database on the server yet: nothing to disturb
    }
    if (others > 0)
        return refuse(othersConnectedText(others));
    ServerHold held;
    if (exists && !held.take(working)) {
        int now = 1;
        try {
            now = std::max(1, OtherConnections(working));
        } catch (const std::exception&) {
        }
        return refuse(othersConnectedText(now));
    }

    // What an earlier, broken-off attempt left on the server goes first; a failed restore
    // drops its own work database (the library does that). A copy the engine cannot open
    // (the server went down while it was built) is restored over.
    bool overLeftover = false;
    {
        int header = DbMissing;
        try {
            header = lib.header(work);
        } catch (const nb::db::DbError&) {
            throw;  // no answer
        } catch (const std::exception&) {
            header = DbExists;  // a file whose header cannot be read
        }
        if (header & DbExists) {
            int state = -1;
            try {
                state = lib.probe(work);
            } catch (const nb::db::DbError&) {
                throw;
            } catch (const std::exception&) {
            }
            if (state >= 0 && (state & DbShut) && !(state & DbOpens))
                return refuse(RestoreRunningText());  // held: the server still ends a job on it
            if (state > 0 && (state & DbOpens))
                lib.drop(work);
            try {
                overLeftover = (lib.header(work) & DbExists) != 0;
            } catch (const nb::db::DbError&) {
                throw;
            } catch (const std::exception&) {
                overLeftover = true;
            }
        }
    }
    // The working database's creation date before the replace (this PC holds it: it stays as
    // it is until then); the copy is built meanwhile.
    const DateBeforeReplace before(working);
    withRetries([&] {
        if (overLeftover)
            lib.replace(work, source);
        else
            lib.restore(work, source);
    });
    ServerHold copy;
    // A failure once the copy may be marked complete goes as a failed replace goes: the
    // working database stays shut down, and the restore is finished from the copy (at once
    // where the server answers, else by the next login). `markSeen`: the copy was seen
    // marked and held; else a header read says what became of the mark.
    const auto failedWithTheCopy = [&](const std::exception& e, bool markSeen) {
        try {
            copy.release();
        } catch (const std::exception&) {
        }
        try {
            held.release();
        } catch (const std::exception&) {
        }
        held.keepShutDown();
        replaceBegun = true;
        // A server that does not answer is asked nothing more: the failure goes on to the
        // restore's end (called from the failure's handler, this throws it again).
        if (noAnswer(e))
            throw;
        const ServerRestoreCheck finished = checkServerRestore(working, true);
        if (finished.finished) {
            if (noticeShown && ui.closeNotice) ui.closeNotice();
            noticeShown = false;
            bool leave = false;
            const BackupOutcome outcome = finishRestore(ui, dataIndex, working, &leave);
            if (leave)
                run.leave();
            return outcome;
        }
        if (!markSeen && copyUnmarked(work)) {
            // The copy is gone or unmarked after all (the server answers again): nothing
            // began, and the old database comes online again.
            held.bringOnlineAtEnd();
            if (noticeShown && ui.closeNotice) ui.closeNotice();
            noticeShown = false;
            ui.error(restoreFailureText(e, folderText, working, QString(), true));
            return BackupOutcome::Failed;
        }
        bool marked = markSeen;
        if (!marked) {
            try {
                const int state = lib.header(work);
                marked = (state & DbExists) && (state & DbReadOnly);
            } catch (const std::exception&) {
            }
        }
        // Not now: this program keeps the database's one attachment until it ends, so that
        // not even its own next access opens it; the next login finishes the restore.
        try {
            if (!g_keptShutDown)
                g_keptShutDown = lib.hold(working);
        } catch (const std::exception&) {
        }
        if (noticeShown && ui.closeNotice) ui.closeNotice();
        noticeShown = false;
        ui.error(restoreFailureText(e, folderText, working,
                                    marked ? QStringLiteral("リストアしたデータはサーバーに残っています。このプログラムを終了してから、"
                                                            "もう一度ログインしてください。そのときに、そのデータでリストアを完了します。")
                                           : RestoreCopyUnknownText()));
        return BackupOutcome::Failed;
    };
    bool marking = false;
    try {
        CheckRestoredDatabase(work);
        // The checked copy is marked complete (read-only) and held like the working
        // database: a login that finds it unheld, once the run marker is gone, knows that a
        // restore was broken off after its copy was complete, and finishes the restore from it.
        marking = true;
        lib.setReadOnly(work, true);
        if (!copy.take(work))
            throw std::runtime_error("リストアしたデータベースを保持できませんでした。");
        copy.keepShutDown();
    } catch (const std::exception& e) {
        if (!marking) {
            try {
                copy.release();
                lib.drop(work);
            } catch (...) {
            }
            throw;
        }
        if (noAnswer(e))
            return failedWithTheCopy(e, false);
        // From the call of the mark on, the copy may be complete: the data is as it was only
        // once the copy is seen gone or unmarked.
        if (dropCopy(copy, work))
            throw;
        return failedWithTheCopy(e, false);
    }

    // The server replaces the working database from the same, now proven, backup.
    ReplaceEnd end = ReplaceEnd::Refused;
    replaceBegun = true;
    try {
        held.release();
        held.keepShutDown();
        before.waitForNewDate();
        end = replaceReadingTheOutcome(working, before.date(), [&] { lib.replace(working, source); });
        if (end == ReplaceEnd::Replaced)
            CheckRestoredDatabase(working);
    } catch (const std::exception& e) {
        // The working name may hold a half-restored database: it stays shut down, and the
        // checked copy stays. It is finished from the copy at once, as a login would.
        return failedWithTheCopy(e, true);
    }
    if (end == ReplaceEnd::Refused) {
        // Another attachment stayed in the database: the replace never began, and the old
        // database is whole. The copy goes, and then the old database is brought online:
        // nobody finishes this restore over what was saved meanwhile. A copy that cannot be
        // seen gone keeps the database shut down, as a failed replace does.
        // (While that attachment keeps the one place the database cannot be brought online:
        // the next login does it once the place is free.)
        if (!dropCopy(copy, work))
            return failedWithTheCopy(std::runtime_error("他のパソコンがデータベースを使っていたため、"
                                                        "データベースを置き換えられませんでした。"),
                                     false);
        held.bringOnlineAtEnd();
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                lib.bringOnline(working);
                break;
            } catch (const std::exception&) {
                QThread::msleep(100);
            }
        }
        return refuse(RestoreRefusedInUseText());
    }
    // The data is restored: the copy goes (a copy that stayed would be finished again by a
    // login, over what was saved since).
    dropCopy(copy, work);
    if (end == ReplaceEnd::RestoredShutDown) {
        // Shut down and held by nobody once the run has ended: the next login brings it
        // online and runs the upgrader over it before the run marker, left in place, goes.
        if (noticeShown && ui.closeNotice) ui.closeNotice();
        noticeShown = false;
        ui.information(RestoreDoneNextLoginText());
        run.leave();
        return BackupOutcome::Done;
    }
    held.bringOnlineAtEnd();
    pause(ui.pauseMs);
    if (ui.closeNotice) ui.closeNotice();
    noticeShown = false;
    bool leave = false;
    const BackupOutcome outcome = finishRestore(ui, dataIndex, working, &leave);
    if (leave)
        run.leave();
    return outcome;
}

// The restore through the server with its run marker. A call the server left unanswered
// ends the restore with the marker in place: every PC stays out until a login has cleared
// up after the run, reading from the data how far it came.
BackupOutcome restoreThroughServer(TDM1& dm, const QString& working, const QString& work, const QString& source,
                                   const BackupUi& ui, int dataIndex, bool& noticeShown, bool& replaceBegun)
{
    RunMarker run;
    try {
        return restoreThroughServer(dm, working, work, source, ui, dataIndex, noticeShown, replaceBegun, run);
    } catch (const std::exception& e) {
        if (noAnswer(e))
            run.leave();
        throw;
    }
}

// What a login is told whose hold of a restore's run marker or copy failed: another PC has
// taken it, unless the failure is a server that could not be reached or did not answer (then
// the program's server sentence, the library's text kept for support).
QString holdRefusedText(const std::exception& e)
{
    const QString text = nb::db::UserErrorText(e);
    return text == nb::db::ServerAwayText() ? text : RestoreRunningText();
}

// Finishes a broken-off restore from its complete, checked copy `work`: the copy is backed
// up to this PC and the working database restored from that.
ServerRestoreCheck finishFromCopy(const QString& working, const QString& work)
{
    BackupLibrary& lib = backupLibrary();
    nb::db::Connection::Unchecked own;
    ServerRestoreCheck r;
    QTemporaryDir tmp;
    unsigned copyHold = 0;
    try {
        if (!tmp.isValid())
            throw std::runtime_error("一時フォルダを作成できません。");
        QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString fbk = QDir(tmp.path()).filePath(QStringLiteral("restore.fbk"));
        const DateBeforeReplace before(working);
        lib.backup(work, fbk);
        try {
            copyHold = lib.hold(work);
        } catch (const std::exception& e) {
            r.stop = holdRefusedText(e);  // another PC is finishing it
            return r;
        }
        before.waitForNewDate();
        const ReplaceEnd end = replaceReadingTheOutcome(working, before.date(), [&] { lib.replace(working, fbk); });
        if (end == ReplaceEnd::Refused)
            throw std::runtime_error(
                "データベースを他のパソコンなどが使用中のため、この操作はできません。"
                "他のパソコンでこのシステムを終了してから、もう一度操作してください。");
        if (end == ReplaceEnd::RestoredShutDown)
            // Restored, but shut down still: the copy stays, and the next login finishes
            // again (to the same data).
            throw std::runtime_error("データベースを使用できる状態にできませんでした。");
        // The backup of the read-only copy restores read-only.
        lib.setReadOnly(working, false);
        CheckRestoredDatabase(working);
    } catch (const std::exception& e) {
        try {
            if (copyHold)
                lib.release(copyHold, false);
        } catch (const std::exception&) {
        }
        r.stop = QStringLiteral("途中で止まったリストアを完了できませんでした。\n")
            + sentenceOf(errorText(e))
            + QStringLiteral("\nリストアしたデータはサーバーに残っています。しばらくしてから、もう一度ログインしてください。");
        return r;
    }
    try {
        lib.release(copyHold, true);
    } catch (const std::exception&) {
    }
    try {
        lib.bringOnline(working);
    } catch (const std::exception&) {
    }
    r.finished = true;
    return r;
}

} // namespace

QString RestoreLogFileFor(const QString& backupFile)
{
    return backupFile + QStringLiteral(".log");
}

namespace {

// The service manager could not be reached at all (the server is down or unreachable).
bool serverUnreachable(const std::exception& e)
{
    return QString::fromUtf8(e.what()).contains(QLatin1String("cannot attach to the service manager"));
}

// The path of a server database as the server sees it.
QString serverSidePath(const QString& database)
{
    const int colon = database.indexOf(QLatin1Char(':'));
    return colon < 0 ? database : database.mid(colon + 1);
}

} // namespace

namespace {

// The run marker a login holds while it clears up after a restore whose run has ended; it
// is dropped when the login is done with it.
class LeftMarker {
public:
    explicit LeftMarker(const QString& working) : marker_(RestoreRunFileFor(working)) {}
    ~LeftMarker() { dropOwnRunMarker(handle_, marker_); }
    // The login leaves the marker in place (it is not done with the run).
    void keep()
    {
        if (handle_)
            NoteMarkerLeftHere(workingOfMarker(marker_), true);
        releaseKeeping(handle_);
    }
    unsigned handle_ = 0;

private:
    QString marker_;
};

// `ownRun`: the restore itself finishes its own run (its marker is its own). A marker a run
// left is held in `left` while the login clears up.
ServerRestoreCheck checkServerRestore(const QString& working, bool ownRun, LeftMarker& left)
{
    nb::db::Connection::Unchecked own;
    BackupLibrary& lib = backupLibrary();
    const QString work = RestoreWorkFileFor(working);
    ServerRestoreCheck r;
    if (g_keptShutDown) {
        // This program's own failed restore: its hold ends here, and the check finishes it.
        try {
            lib.release(g_keptShutDown, false);
        } catch (const std::exception&) {
        }
        g_keptShutDown = 0;
    }
    const auto heldElsewhere = [](int state) { return state >= 0 && (state & DbShut) && !(state & DbOpens); };
    const auto noAnswer = [&r](const nb::db::DbError& e) {
        r = ServerRestoreCheck();
        r.stop = LoginNoAnswerText(e);
        return r;
    };
    // The run marker first: held, a restore runs, and nothing of its files is touched; one
    // that opens was left by a run that has ended, and is held while this login clears up.
    if (!ownRun) {
        const QString marker = RestoreRunFileFor(working);
        int state = DbMissing;
        try {
            state = lib.probe(marker);
        } catch (const nb::db::DbError& e) {
            return noAnswer(e);
        } catch (const std::exception&) {
            // nothing the server can open under that name
        }
        if (heldElsewhere(state)) {
            r.stop = RestoreRunningText();
            return r;
        }
        if (state & DbOpens) {
            try {
                left.handle_ = lib.hold(marker);
            } catch (const std::exception& e) {
                r.stop = holdRefusedText(e);  // taken just now: a restore begins, or another login clears up
                return r;
            }
        }
    }
    // The headers first, which take nothing from a restore's job on the server. Only the
    // database a restore holds while it works on the other is then attached to: the copy
    // once it is complete (read-only), the working database while the copy is built.
    int copy = 0, db = 0;
    try {
        db = lib.header(working);
    } catch (const nb::db::DbError& e) {
        return noAnswer(e);
    } catch (const std::exception& e) {
        if (serverUnreachable(e))
            return r;  // the connect step reports it
        // A file whose header cannot be read (a restore broke off as it began the file):
        // in no state to be used.
        db = DbExists | DbShut;
    }
    try {
        copy = lib.header(work);
    } catch (const nb::db::DbError& e) {
        return noAnswer(e);
    } catch (const std::exception& e) {
        if (serverUnreachable(e))
            return r;
        copy = DbExists;  // a copy cut short before its header was whole: not complete
    }
    try {
        if ((copy & DbExists) && (copy & DbReadOnly)) {
            // A complete copy: one login at a time completes the restore from it. A login
            // that found no run marker makes one and holds it while it looks at the copy and
            // completes the restore (the guard keeps every PC out meanwhile); another login
            // that finds it taken is told that a restore runs.
            if (!ownRun && !left.handle_) {
                try {
                    left.handle_ = lib.holdNew(RestoreRunFileFor(working), false);
                } catch (const std::exception& e) {
                    r.stop = holdRefusedText(e);
                    return r;
                }
            }
            const int held = lib.probe(work);
            if (heldElsewhere(held)) {
                r.stop = RestoreRunningText();
                return r;
            }
            if (held & DbOpens)
                return finishFromCopy(working, work);
            copy = DbMissing;  // dropped just now: the restore has ended
        }
        int held = -1;
        if ((copy & DbExists) || (db & DbShut)) {
            held = lib.probe(working);
            // The working database held shut down: a restore builds its copy.
            if (heldElsewhere(held)) {
                r.stop = RestoreRunningText();
                return r;
            }
        }
        if (copy & DbExists) {
            // A copy not complete, and no restore holds the working database: the restore
            // that built it has ended (the working database holds the old data). The copy
            // goes; one the server still builds (its job ends on the server's side) is
            // waited for.
            int copyHeld = -1;
            try {
                copyHeld = lib.probe(work);
            } catch (const nb::db::DbError&) {
                throw;
            } catch (const std::exception&) {
                // the engine cannot open it
            }
            if (heldElsewhere(copyHeld)) {
                r.stop = RestoreRunningText();
                return r;
            }
            if (copyHeld > 0 && (copyHeld & DbOpens)) {
                try {
                    lib.drop(work);
                } catch (const nb::db::DbError&) {
                    throw;
                } catch (const std::exception&) {
                }
            }
            bool left = true;
            try {
                left = (lib.header(work) & DbExists) != 0;
            } catch (const nb::db::DbError&) {
                throw;
            } catch (const std::exception&) {
            }
            if (left)
                r.notice = RestoreLeftoverCopyText(serverSidePath(work));
        }
        // Shut down and held by nobody: what a broken-off restore left.
        if (held > 0 && (held & DbOpens) && (held & DbShut))
            lib.bringOnline(working);
    } catch (const nb::db::DbError& e) {
        if (e.noAnswerSeconds() > 0)
            return noAnswer(e);
    } catch (const std::exception&) {
        // The connect step says what is wrong.
    }
    return r;
}

ServerRestoreCheck checkServerRestore(const QString& working, bool ownRun)
{
    LeftMarker left(working);
    return checkServerRestore(working, ownRun, left);
}

} // namespace

ServerRestoreCheck CheckServerRestore(const QString& working, int dataIndex,
                                      const std::function<ProgramRun(const QString&)>& runUpgrader)
{
    LeftMarker left(working);
    ServerRestoreCheck r = checkServerRestore(working, false, left);
    if (!left.handle_)
        return r;
    if (!r.stop.isEmpty()) {
        // The clear-up stopped before the upgrade (a server that did not answer, a completion
        // from the copy that failed): the marker held goes only where the data is found up
        // to date all the same; no upgrader runs for a login that stops.
        if (upgradeRestoredOnServer(dataIndex, {}, working).keepMarker)
            left.keep();
        return r;
    }
    // The run that left the marker may have replaced the data with an older backup's before
    // its upgrade ran or finished, or this login completed the restore from its copy: the
    // upgrader runs before the marker goes, and the marker goes only where the data is then
    // found up to date; otherwise it stays, and the login stops with what keeps the data
    // from its upgrade.
    const RestoredUpgrade upgrade = upgradeRestoredOnServer(dataIndex, runUpgrader, working);
    if (upgrade.keepMarker) {
        left.keep();
        r.stop = upgrade.loginText;
        r.finished = false;
    }
    return r;
}

BackupOutcome RunRestore(TDM1& dm, const QString& entryName, const QString& folderText,
                         const BackupUi& ui, int dataIndex)
{
    if (!ui.ask(entryName + QStringLiteral("のりストアを行います。よろしいですか？"), false))
        return BackupOutcome::Cancelled;
    const QString working = dm.DatabaseName;
    const QString work = RestoreWorkFileFor(working);
    const bool server = isServerPath(working);
    if (!server)
        QFile::remove(work);

    bool noticeShown = false;
    bool replaceBegun = false;
    try {
        if (ui.showNotice) {
            ui.showNotice(QStringLiteral("リストア中です．．．．．\n\rしばらくお待ちください。"));
            noticeShown = true;
        }
        if (folderText.trimmed().isEmpty())
            throw std::runtime_error("リストア元のフォルダが指定されていません。");
        const QString source = WithTrailingSeparator(folderText) + BackupFileNameFor(working);
        if (!QFileInfo(source).isFile())
            throw std::runtime_error(
                QStringLiteral("バックアップファイル「%1」が見つかりません。").arg(source).toStdString());

        if (server)
            return restoreThroughServer(dm, working, work, source, ui, dataIndex, noticeShown, replaceBegun);

        // The copy is built where no other local user can reach it, and made owner-only
        // before it leaves that folder.
        const QString copy = LocalRestoreWorkFileFor(working);
        try {
            makeRestoreWorkFolder(working);
            backupLibrary().restore(copy, source);
            if (!QFileInfo(copy).isFile())
                throw std::runtime_error("リストアしたデータベースファイルが作成されていません。");
            // Only a file that opens and holds the system's tables replaces the working one.
            CheckRestoredDatabase(copy);
            makeOwnerOnly(copy);
        } catch (...) {
            RemoveLocalRestoreWork(working);
            throw;
        }
        pause(ui.pauseMs);
        if (ui.closeNotice) ui.closeNotice();
        noticeShown = false;

        dm.Disconnect();
        replaceBegun = true;

        // Swap the restored file in with one rename over the working name, so that the entry
        // never is without a working database. The old working file is kept first under an
        // aside name (a second link to it, or a copy), and goes to the trash once the
        // restored file is in place (where there is none, it stays beside).
        QString aside;
        if (QFileInfo::exists(working)) {
            aside = working + QStringLiteral(".")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
                + QStringLiteral(".old");
            QFile::remove(aside);
            const bool kept = ::link(QFile::encodeName(working).constData(), QFile::encodeName(aside).constData()) == 0
                || QFile::copy(working, aside);
            if (!kept) {
                QFile::remove(aside);
                RemoveLocalRestoreWork(working);
                ui.error(QStringLiteral("リストアは異常終了しました。"));
                return BackupOutcome::Failed;
            }
        }
        if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(working).constData()) != 0) {
            if (!aside.isEmpty())
                QFile::remove(aside);
            RemoveLocalRestoreWork(working);
            ui.error(QStringLiteral("リストアは異常終了しました。"));
            return BackupOutcome::Failed;
        }
        RemoveLocalRestoreWork(working);
        if (!aside.isEmpty())
            moveToTrash(aside);
        // Where the old files stay beside (no trash), only the newest is kept: each restore
        // would otherwise leave another full-size copy in the data folder.
        RemoveOlderAsideCopies(working);
        return finishRestore(ui, dataIndex);
    } catch (const std::exception& e) {
        if (noticeShown && ui.closeNotice) ui.closeNotice();
        // Through a server that did not answer, nobody knows yet how far the restore came:
        // the next login reads it from the data.
        if (server && noAnswer(e))
            ui.error(restoreFailureText(e, folderText, working, RestoreNoAnswerText()));
        else
            ui.error(restoreFailureText(e, folderText, working, QString(), !replaceBegun));
        return BackupOutcome::Failed;
    }
}

} // namespace nb::shell
