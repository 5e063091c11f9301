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
#else
    const auto missing = [](const QString&, const QString&) {
        throw std::runtime_error("バックアップライブラリが組み込まれていません。");
    };
    lib.backup = missing;
    lib.restore = missing;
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
    return nb::db::UserErrorText(e);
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
            if (!isServerPath(working))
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


// Removes every "<working>.<yyyyMMddhhmmss>.old" beside the working file but the newest.
static void RemoveOlderAsideCopies(const QString& working)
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

BackupOutcome RunRestore(TDM1& dm, const QString& entryName, const QString& folderText,
                         const BackupUi& ui, int dataIndex)
{
    if (!ui.ask(entryName + QStringLiteral("のりストアを行います。よろしいですか？"), false))
        return BackupOutcome::Cancelled;
    const QString working = dm.DatabaseName;
    const QString work = RestoreWorkFileFor(working);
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
        try {
            backupLibrary().restore(work, source);
            if (!QFileInfo(work).isFile())
                throw std::runtime_error("リストアしたデータベースファイルが作成されていません。");
            // Only a file that opens and holds the system's tables replaces the working one.
            CheckRestoredDatabase(work);
        } catch (...) {
            QFile::remove(work);
            throw;
        }
        pause(ui.pauseMs);
        if (ui.closeNotice) ui.closeNotice();
        noticeShown = false;

        dm.Disconnect();

        // Swap the restored file in: the old working file is first renamed aside, so that
        // a failing rename can put it back and the entry never ends without a working
        // database; only then does it go to the trash (where there is none, it stays
        // beside under its aside name).
        QString aside;
        if (QFileInfo::exists(working)) {
            aside = working + QStringLiteral(".")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
                + QStringLiteral(".old");
            if (!QFile::rename(working, aside)) {
                ui.error(QStringLiteral("リストアは異常終了しました。"));
                return BackupOutcome::Failed;
            }
        }
        if (!QFile::rename(work, working)) {
            if (!aside.isEmpty())
                QFile::rename(aside, working);
            ui.error(QStringLiteral("リストアは異常終了しました。"));
            return BackupOutcome::Failed;
        }
        if (!aside.isEmpty())
            moveToTrash(aside);
        // Where the old files stay beside (no trash), only the newest is kept: each restore
        // would otherwise leave another full-size copy in the data folder.
        RemoveOlderAsideCopies(working);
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
    } catch (const std::exception& e) {
        if (noticeShown && ui.closeNotice) ui.closeNotice();
        ui.error(QStringLiteral("リストアに失敗しました。\n\r") + errorText(e));
        return BackupOutcome::Failed;
    }
}

} // namespace nb::shell
