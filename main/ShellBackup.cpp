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
#include <unistd.h>

#include "platform/db/EngineMessages.h"
#include "platform/win/FileOps.h"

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
#endif

BackupLibrary makeDefaultLibrary()
{
    BackupLibrary lib;
#ifdef NB_HAVE_QUILLOCK
    // The library logs in with the program's own database settings, and its looks at a
    // database wait for the server as long as the data module's calls do.
    const auto credentials = [] {
        const QByteArray user = dbUserName().toUtf8();
        const QByteArray password = dbPassword().toUtf8();
        QuillockSetCredentials(user.constData(), password.constData());
        QuillockSetWaitLimit(TDM1::ServerWaitLimit());
    };
    lib.backup = [credentials](const QString& db, const QString& fbk) {
        credentials();
        FireBuckup(QFile::encodeName(db).constData(), QFile::encodeName(fbk).constData());
    };
    lib.restore = [credentials](const QString& db, const QString& fbk) {
        credentials();
        FireRestore(QFile::encodeName(db).constData(), QFile::encodeName(fbk).constData());
    };
    lib.replace = [credentials](const QString& db, const QString& fbk) {
        credentials();
        FireForceRestore(QFile::encodeName(db).constData(), QFile::encodeName(fbk).constData());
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
    lib.probe = [credentials](const QString& db) {
        credentials();
        const int state = QuillockProbeDatabase(QFile::encodeName(db).constData());
        if (state < 0)
            libraryFailure();
        return state;
    };
    lib.header = [credentials](const QString& db) {
        credentials();
        const int state = QuillockDatabaseHeader(QFile::encodeName(db).constData());
        if (state < 0)
            libraryFailure();
        return state;
    };
    lib.shutDown = [credentials](const QString& db) {
        credentials();
        if (QuillockShutDown(QFile::encodeName(db).constData()) < 0)
            throw std::runtime_error(QuillockLastError());
    };
    lib.bringOnline = [credentials](const QString& db) {
        credentials();
        if (QuillockBringOnline(QFile::encodeName(db).constData()) < 0)
            libraryFailure();
    };
    lib.setReadOnly = [credentials](const QString& db, bool readOnly) {
        credentials();
        if (QuillockSetReadOnly(QFile::encodeName(db).constData(), readOnly ? 1 : 0) < 0)
            throw std::runtime_error(QuillockLastError());
    };
    lib.hold = [credentials](const QString& db) {
        credentials();
        const unsigned h = QuillockHold(QFile::encodeName(db).constData());
        if (!h)
            throw std::runtime_error(QuillockLastError());
        return h;
    };
    lib.release = [](unsigned h, bool drop) {
        if (QuillockRelease(h, drop ? 1 : 0) < 0 && drop)
            throw std::runtime_error(QuillockLastError());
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

void CheckRestoredDatabase(const QString& database)
{
    nb::db::Connection c;
    c.open(database, dbUserName(), dbPassword());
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
    c.open(database, dbUserName(), dbPassword());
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

// The upgrader after a restore, and the closing message.
BackupOutcome finishRestore(const BackupUi& ui, int dataIndex)
{
    // The restored file is brought up to date as at login, and recorded the same way.
    UpgraderCheck upgrade;
    if (dataIndex >= 0) {
        upgrade = RunUpgraderFor(dataIndex, ui.runUpgrader);
    } else if (ui.runUpgrader) {
        const ProgramRun r = ui.runUpgrader(QDir(programFolder()).filePath(QLatin1String(kUpgraderName)));
        upgrade.ok = !r.started || r.ok;
        upgrade.message = r.output.isEmpty() ? r.failure : r.output;
    }
    if (!upgrade.ok) {
        const QString text = QStringLiteral("リストアは終了しましたが、") + upgrade.message;
        if (ui.warning)
            ui.warning(text);
        else
            ui.error(text);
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

} // namespace

QString RestoreRunningText()
{
    return QStringLiteral("他のパソコンでリストアを行っているため、データベースを使用できません。\n"
                          "リストアが終わってから、もう一度ログインしてください。");
}

nb::db::DbError RestoreRefusal()
{
    return nb::db::DbError(RestoreRunningText());
}

bool IsRestoreRefusal(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const nb::db::DbError*>(&e))
        return db->message() == RestoreRunningText();
    return QString::fromUtf8(e.what()) == RestoreRunningText();
}

QString RestoreRefusedInUseText()
{
    return QStringLiteral("他のパソコンがデータベースを使っていたため、リストアは行いませんでした。データは元のままです。"
                          "すべてのパソコンでプログラムを終了してから、もう一度リストアしてください。");
}

QString RestoreLeftoverCopyText(const QString& copy)
{
    return QStringLiteral("サーバーのフォルダーに途中までのリストアのファイル「%1」が残っています。"
                          "サーバーのパソコンでこのファイルを削除してください。")
        .arg(copy);
}

namespace {

// Whether a restore's copy beside the working database is marked complete (read-only): the
// restore is then replacing the working database, or was broken off while it did.
bool copyComplete(const QString& working)
{
    try {
        const int copy = backupLibrary().header(RestoreWorkFileFor(working));
        return (copy & DbExists) && (copy & DbReadOnly);
    } catch (const nb::db::DbError&) {
        throw;  // no answer
    } catch (const std::exception&) {
        return false;  // no copy the server can read: none that is complete
    }
}

bool isShutdownRefusal(const nb::db::DbError& e)
{
    return e.message().contains(QLatin1String("shutdown"), Qt::CaseInsensitive);
}

} // namespace

bool RestoreKeepsClosed(const QString& working, const nb::db::DbError& e)
{
    if (e.noAnswerSeconds() > 0)
        return false;
    if (isShutdownRefusal(e))
        return true;
    if (e.networkFailure())
        return false;
    if (nb::db::IsLoginRefused(e))
        return false;  // the login refused
    // While the server replaces the database the file is briefly no database at all.
    try {
        return copyComplete(working);
    } catch (const std::exception&) {
        return false;
    }
}

int ShutdownModeOf(nb::db::Connection& c)
{
    nb::db::Transaction tr(c);
    nb::db::Query q(c, &tr);
    q.setSql(QStringLiteral("SELECT MON$SHUTDOWN_MODE AS M FROM MON$DATABASE"));
    q.open();
    const int mode = q.eof() ? 0 : q.fieldByName(QStringLiteral("M")).asInteger();
    q.close();
    tr.commit();
    return mode;
}

void InstallRestoreGuard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        nb::db::Connection::setAttachCheck([](nb::db::Connection& c) {
            // Shut down: a restore holds it, or is between two of its steps.
            if (ShutdownModeOf(c) != 0 || copyComplete(c.databaseName()))
                throw RestoreRefusal();
        });
    });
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
QString restoreFailureText(const std::exception& e, const QString& folderText, const QString& working,
                           const QString& outcome = {})
{
    const QString full = errorText(e);
    const QString sentence = sentenceOf(full);
    QString text = QStringLiteral("リストアに失敗しました。\n\r") + sentence;
    if (!outcome.isEmpty())
        text += QLatin1Char('\n') + outcome;
    const QString engine = QString::fromUtf8(e.what());
    if (full != sentence || engine != sentence) {
        const QString log = writeRestoreLog(folderText, working, full + QLatin1Char('\n') + engine);
        if (!log.isEmpty())
            text += QStringLiteral("\n詳しい記録は「%1」にあります。").arg(log);
    }
    return text;
}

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
                backupLibrary().bringOnline(db_);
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
        for (int round = 0; round < 4; ++round) {
            if (!shut()) {
                try {
                    backupLibrary().shutDown(db);
                } catch (const std::exception&) {
                    continue;
                }
            }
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

// A server's restore job runs the database in single-user shutdown and attaches more than
// once; a login that looks at the database just then takes the one place and the job fails
// with "shutdown". Such a job is run again (the backup is the same).
void withRetries(const std::function<void()>& job)
{
    for (int attempt = 0;; ++attempt) {
        try {
            job();
            return;
        } catch (const std::exception& e) {
            if (attempt == 2 || !QString::fromUtf8(e.what()).contains(QLatin1String("shutdown"), Qt::CaseInsensitive))
                throw;
        }
    }
}

// How long a replace is tried again while another attachment is in the working database.
constexpr int kReplaceWaitMs = 6000;
// The pause between two tries: a PC sent away by the guard leaves within a few milliseconds,
// and every try starts a restore job on the server.
constexpr int kReplaceRetryMs = 200;

// Whether a replace failed before it began because another attachment was in the database:
// the engine refused to create the database over one in use, or refused the restore's own
// attach to the shut-down database whose one place another attachment had taken.
bool refusedAsInUse(const QString& text)
{
    static const QRegularExpression shutAtAttach(QStringLiteral("database [^\\n]* shutdown"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return text.contains(QLatin1String("object DATABASE is in use"), Qt::CaseInsensitive)
        || shutAtAttach.match(text).hasMatch();
}

// Whether the server ended a replace before it created any database, without a word of its
// own (as it does with a database that another attachment holds; the backup itself was
// proven by the restore of the copy just before), and the working database is still there:
// then the replace never began either. A replace that got as far as dropping the working
// database began, whatever its report says.
bool endedBeforeReplacing(const QString& text, const QString& working)
{
#ifdef NB_HAVE_QUILLOCK
    if (!text.contains(QLatin1String(QUILLOCK_NOTHING_CREATED)))
        return false;
    try {
        // Held by another attachment (refused as shut down) or free: it is there.
        return backupLibrary().probe(working) != DbMissing;
    } catch (const std::exception&) {
        return false;
    }
#else
    Q_UNUSED(text);
    Q_UNUSED(working);
    return false;
#endif
}

// Runs the replace of the working database, and again while another attachment is in the
// way: a PC that attaches while the restore lets go of the database leaves again at once
// (the restore guard). false when the database stayed in use: the replace never began.
bool replaceWhileOthersLeave(const QString& working, const std::function<void()>& job)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        try {
            job();
            return true;
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            if (!refusedAsInUse(text) && !endedBeforeReplacing(text, working))
                throw;
            if (t.elapsed() > kReplaceWaitMs)
                return false;
            QThread::msleep(kReplaceRetryMs);
        }
    }
}

// Drops a restore's copy whose replace never began, through its hold; a copy that cannot
// be dropped now loses its mark of completeness, so that nobody finishes a restore from it.
void dropCopy(ServerHold& copy, const QString& work)
{
    BackupLibrary& lib = backupLibrary();
    try {
        copy.release(true);
        return;
    } catch (const std::exception&) {
    }
    try {
        lib.bringOnline(work);
        lib.setReadOnly(work, false);
        lib.drop(work);
    } catch (const std::exception&) {
    }
}

BackupOutcome restoreThroughServer(TDM1& dm, const QString& working, const QString& work, const QString& source,
                                   const BackupUi& ui, int dataIndex, bool& noticeShown)
{
    BackupLibrary& lib = backupLibrary();
    const QString folderText = QFileInfo(source).absolutePath();
    const auto refuse = [&](const QString& text) {
        if (noticeShown && ui.closeNotice) ui.closeNotice();
        noticeShown = false;
        ui.error(text);
        return BackupOutcome::Refused;
    };
    // Other PCs would lose their connection, or keep writing into the old database: the
    // restore waits until they have ended the program. From the count to the end the
    // database stays shut down: this PC holds its one attachment while it builds the copy;
    // a PC that attaches while the replace needs the place is refused by the restore guard
    // and leaves at once, as does one that attaches beside the complete copy.
    nb::db::Connection::Unchecked own;
    dm.Disconnect();
    int others = 0;
    bool exists = true;
    try {
        others = OtherConnections(working);
    } catch (const std::exception&) {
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
    withRetries([&] {
        if (overLeftover)
            lib.replace(work, source);
        else
            lib.restore(work, source);
    });
    ServerHold copy;
    try {
        CheckRestoredDatabase(work);
        // The checked copy is marked complete (read-only) and held like the working
        // database: a login that finds it unheld knows that a restore was broken off after
        // its copy was complete, and finishes the restore from it.
        lib.setReadOnly(work, true);
        if (!copy.take(work))
            throw std::runtime_error("リストアしたデータベースを保持できませんでした。");
        copy.keepShutDown();
    } catch (...) {
        copy.release();
        try {
            lib.drop(work);
        } catch (...) {
        }
        throw;
    }

    // The server replaces the working database from the same, now proven, backup.
    held.release();
    held.keepShutDown();
    bool replaced = false;
    try {
        replaced = replaceWhileOthersLeave(working, [&] { lib.replace(working, source); });
        if (replaced)
            CheckRestoredDatabase(working);
    } catch (const std::exception& e) {
        // The working name may hold a half-restored database: it stays shut down, and the
        // checked copy stays. It is finished from the copy at once, as a login would.
        copy.release();
        const ServerRestoreCheck finished = CheckServerRestore(working);
        if (finished.finished) {
            if (noticeShown && ui.closeNotice) ui.closeNotice();
            noticeShown = false;
            return finishRestore(ui, dataIndex);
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
                                    QStringLiteral("リストアしたデータはサーバーに残っています。このプログラムを終了してから、"
                                                   "もう一度ログインしてください。そのときに、そのデータでリストアを完了します。")));
        return BackupOutcome::Failed;
    }
    if (!replaced) {
        // Another attachment stayed in the database: the replace never began, and the old
        // database is whole. It is brought online and the copy goes: nobody finishes this
        // restore over what was saved meanwhile.
        // (While that attachment keeps the one place the database cannot be brought online:
        // the next login does it once the place is free.)
        held.bringOnlineAtEnd();
        dropCopy(copy, work);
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
    held.bringOnlineAtEnd();
    try {
        copy.release(true);
    } catch (const std::exception&) {
        // A copy that cannot be dropped now is finished again (to the same data) by the
        // next login or dropped by the next restore.
    }
    pause(ui.pauseMs);
    if (ui.closeNotice) ui.closeNotice();
    noticeShown = false;
    return finishRestore(ui, dataIndex);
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
        lib.backup(work, fbk);
        try {
            copyHold = lib.hold(work);
        } catch (const std::exception&) {
            r.stop = RestoreRunningText();  // another PC is finishing it
            return r;
        }
        if (!replaceWhileOthersLeave(working, [&] { lib.replace(working, fbk); }))
            throw std::runtime_error(
                "データベースを他のパソコンなどが使用中のため、この操作はできません。"
                "他のパソコンでこのシステムを終了してから、もう一度操作してください。");
        // The backup of the read-only copy restores read-only.
        lib.setReadOnly(working, false);
        CheckRestoredDatabase(working);
    } catch (const std::exception& e) {
        if (copyHold)
            lib.release(copyHold, false);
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

ServerRestoreCheck CheckServerRestore(const QString& working)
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
        r.stop = nb::db::EngineMessage(e);
        return r;
    };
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
            return restoreThroughServer(dm, working, work, source, ui, dataIndex, noticeShown);

        try {
            backupLibrary().restore(work, source);
            if (!QFileInfo(work).isFile())
                throw std::runtime_error("リストアしたデータベースファイルが作成されていません。");
            // Only a file that opens and holds the system's tables replaces the working one.
            CheckRestoredDatabase(work);
            makeOwnerOnly(work);
        } catch (...) {
            QFile::remove(work);
            throw;
        }
        pause(ui.pauseMs);
        if (ui.closeNotice) ui.closeNotice();
        noticeShown = false;

        dm.Disconnect();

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
                QFile::remove(work);
                ui.error(QStringLiteral("リストアは異常終了しました。"));
                return BackupOutcome::Failed;
            }
        }
        if (::rename(QFile::encodeName(work).constData(), QFile::encodeName(working).constData()) != 0) {
            if (!aside.isEmpty())
                QFile::remove(aside);
            QFile::remove(work);
            ui.error(QStringLiteral("リストアは異常終了しました。"));
            return BackupOutcome::Failed;
        }
        if (!aside.isEmpty())
            moveToTrash(aside);
        // Where the old files stay beside (no trash), only the newest is kept: each restore
        // would otherwise leave another full-size copy in the data folder.
        RemoveOlderAsideCopies(working);
        return finishRestore(ui, dataIndex);
    } catch (const std::exception& e) {
        if (noticeShown && ui.closeNotice) ui.closeNotice();
        ui.error(restoreFailureText(e, folderText, working));
        return BackupOutcome::Failed;
    }
}

} // namespace nb::shell
