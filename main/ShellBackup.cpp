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
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "platform/db/EngineMessages.h"
#include "platform/win/FileOps.h"

#ifdef NB_HAVE_QUILLOCK
#include "backup/Quillock.h"
#endif

namespace nb::shell {

namespace {

BackupLibrary makeDefaultLibrary()
{
    BackupLibrary lib;
#ifdef NB_HAVE_QUILLOCK
    // The library logs in with the program's own database settings.
    const auto credentials = [] {
        const QByteArray user = dbUserName().toUtf8();
        const QByteArray password = dbPassword().toUtf8();
        QuillockSetCredentials(user.constData(), password.constData());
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
    bool keptOnServer = false;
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

        if (server) {
            // Other PCs would lose their connection, or keep writing into the old database:
            // the restore waits until they have ended the program.
            dm.Disconnect();
            int others = 0;
            try {
                others = OtherConnections(working);
            } catch (const std::exception&) {
                others = 0;  // no working database on the server yet: nothing to disturb
            }
            if (others > 0) {
                if (noticeShown && ui.closeNotice) ui.closeNotice();
                ui.error(QStringLiteral("他のパソコンなどから %1 件の接続があるため、リストアできません。\n"
                                        "ほかのパソコンでこのシステムを終了してから、もう一度リストアしてください。")
                             .arg(others));
                return BackupOutcome::Refused;
            }
            // What an earlier, broken-off attempt left on the server goes first; a failed
            // restore drops its own work database (the library does that).
            backupLibrary().drop(work);
            backupLibrary().restore(work, source);
            try {
                CheckRestoredDatabase(work);
            } catch (...) {
                try {
                    backupLibrary().drop(work);
                } catch (...) {
                }
                throw;
            }
            // The server replaces the working database from the same, now proven, backup;
            // the checked copy stays until that has worked.
            keptOnServer = true;
            backupLibrary().replace(working, source);
            keptOnServer = false;
            try {
                backupLibrary().drop(work);
            } catch (...) {
                // Left for the next restore, which drops it first.
            }
            pause(ui.pauseMs);
            if (ui.closeNotice) ui.closeNotice();
            noticeShown = false;
            return finishRestore(ui, dataIndex);
        }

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
        QString text = QStringLiteral("リストアに失敗しました。\n\r") + errorText(e);
        if (keptOnServer)
            text += QStringLiteral("\nリストアしたデータは、サーバーの「%1」に残っています。").arg(work);
        ui.error(text);
        return BackupOutcome::Failed;
    }
}

} // namespace nb::shell
