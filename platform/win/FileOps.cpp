#include "platform/win/FileOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nb::win {

namespace {

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QString sysError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Moves `from` to `to` unless `to` exists, as one step (no window between check and move).
bool renameNoReplace(const QString& from, const QString& to, QString* error) {
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) {
        setError(error, QStringLiteral("%1 は既に存在します。").arg(to));
        return false;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the flag: a hard link refuses an existing target as well.
        if (::link(f.constData(), t.constData()) == 0) {
            ::unlink(f.constData());
            return true;
        }
        if (errno == EEXIST) {
            setError(error, QStringLiteral("%1 は既に存在します。").arg(to));
            return false;
        }
    }
    setError(error, QStringLiteral("%1 を %2 に変更できません: %3").arg(from, to, sysError()));
    return false;
}

} // namespace

QString programDir() {
    const QByteArray env = qgetenv("NOBELSA_PROGRAM_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(env));
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString programFilePath(const QString& fileName) { return programDir() + '/' + fileName; }

bool fileExists(const QString& path) {
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && !fi.isDir();
}

bool directoryExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool createDirectory(const QString& path, QString* error) {
    if (directoryExists(path)) return true;
    if (QDir().mkdir(path)) return true;
    setError(error, QStringLiteral("フォルダ %1 を作成できません。").arg(path));
    return false;
}

bool copyFile(const QString& source, const QString& target, bool failIfExists, QString* error) {
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("コピー元 %1 を開けません。").arg(source));
        return false;
    }
    if (failIfExists && QFileInfo::exists(target)) {
        setError(error, QStringLiteral("%1 は既に存在します。").arg(target));
        return false;
    }
    const QFileInfo ti(target);
    QTemporaryFile tmp(ti.absolutePath() + QStringLiteral("/.") + ti.fileName() + QStringLiteral(".XXXXXX"));
    if (!tmp.open()) {
        setError(error, QStringLiteral("コピー先 %1 に書き込めません。").arg(target));
        return false;
    }
    QByteArray buf;
    while (!in.atEnd()) {
        buf = in.read(1 << 20);
        if (buf.isEmpty() && in.error() != QFileDevice::NoError) break;
        if (tmp.write(buf) != buf.size()) {
            setError(error, QStringLiteral("コピー先 %1 に書き込めません: %2").arg(target, tmp.errorString()));
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("コピー元 %1 を読めません: %2").arg(source, in.errorString()));
        return false;
    }
    if (!tmp.flush() || ::fsync(tmp.handle()) != 0) {
        setError(error, QStringLiteral("コピー先 %1 に書き込めません。").arg(target));
        return false;
    }
    // The copy is a working file: its owner may always write it, even when the source
    // (a shipped seed, say) is read-only.
    tmp.setPermissions(QFileInfo(source).permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    tmp.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    tmp.close();
    const QString tmpName = tmp.fileName();
    if (failIfExists) {
        if (!renameNoReplace(tmpName, target, error)) return false;  // tmp removes itself
        tmp.setAutoRemove(false);
        return true;
    }
    if (::rename(QFile::encodeName(tmpName).constData(), QFile::encodeName(target).constData()) != 0) {
        setError(error, QStringLiteral("コピー先 %1 に書き込めません: %2").arg(target, sysError()));
        return false;
    }
    tmp.setAutoRemove(false);
    return true;
}

bool renameFile(const QString& from, const QString& to, QString* error) {
    if (!QFileInfo::exists(from) && !QFileInfo(from).isSymLink()) {
        setError(error, QStringLiteral("%1 がありません。").arg(from));
        return false;
    }
    return renameNoReplace(from, to, error);
}

bool replaceFile(const QString& from, const QString& to, QString* error) {
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    const int fd = ::open(f.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, QStringLiteral("%1 を開けません: %2").arg(from, sysError()));
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    const QString syncError = synced ? QString() : sysError();
    ::close(fd);
    if (!synced) {
        setError(error, QStringLiteral("%1 をディスクに書き込めません: %2").arg(from, syncError));
        return false;
    }
    if (::rename(f.constData(), t.constData()) != 0) {
        setError(error, QStringLiteral("%1 を %2 に置き換えられません: %3").arg(from, to, sysError()));
        return false;
    }
    // The rename itself is made durable with its folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool deleteFile(const QString& path, QString* error) {
    const QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink()) {
        if (QDir(path).removeRecursively()) return true;
    } else if (QFile::remove(path)) {
        return true;
    }
    setError(error, QStringLiteral("%1 を削除できません。").arg(path));
    return false;
}

namespace {

// True when `trashedPath` (where the platform says it put a file) lies in the "files" folder
// of a real trash: the home trash below an existing absolute data home, or a per-user trash
// at the top of a volume (".Trash-<uid>" or ".Trash/<uid>").
bool inRealTrash(const QString& trashedPath) {
    const QFileInfo fi(trashedPath);
    if (trashedPath.isEmpty() || fi.isRelative()) return false;
    const QString filesDir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (QFileInfo(filesDir).fileName() != QLatin1String("files")) return false;
    const QString trash = QFileInfo(filesDir).absolutePath();
    const QString home = homeTrashFolder();
    if (!home.isEmpty() && trash == home) return true;
    const QString uid = QString::number(::getuid());
    const QString name = QFileInfo(trash).fileName();
    if (name == QStringLiteral(".Trash-") + uid) return true;
    return name == uid && QFileInfo(QFileInfo(trash).absolutePath()).fileName() == QLatin1String(".Trash");
}

} // namespace

QString homeTrashFolder() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || QDir::isRelativePath(home)) return {};
        dataHome = home + QStringLiteral("/.local/share");
    }
    const QFileInfo fi(dataHome);
    if (!fi.isDir()) return {};
    return fi.canonicalFilePath() + QStringLiteral("/Trash");
}

bool moveToTrash(const QString& path, bool allowDeleteFallback, QString* error) {
    if (!QFileInfo::exists(path)) {
        setError(error, QStringLiteral("%1 がありません。").arg(path));
        return false;
    }
    // Without a data home the platform's trash falls back to folders relative to the
    // current one and reports success; such a "trash" is not asked at all.
    bool trashed = false;
    if (!homeTrashFolder().isEmpty()) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        QString where;
        if (QFile::moveToTrash(absolute, &where)) {
            if (inRealTrash(where)) {
                trashed = true;
            } else {
                // Put it back where it was and drop the platform's note about it.
                if (::rename(QFile::encodeName(where).constData(), QFile::encodeName(absolute).constData()) != 0) {
                    setError(error, QStringLiteral("%1 がごみ箱ではない %2 に移動されました。").arg(path, where));
                    return false;
                }
                const QFileInfo wi(where);
                QFile::remove(QFileInfo(wi.absolutePath()).absolutePath() + QStringLiteral("/info/") + wi.fileName()
                              + QStringLiteral(".trashinfo"));
            }
        }
    }
    if (trashed) return true;
    if (allowDeleteFallback) return deleteFile(path, error);
    setError(error, QStringLiteral("%1 をごみ箱に移動できません。").arg(path));
    return false;
}

std::optional<QDateTime> lastWriteTime(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists()) return std::nullopt;
    return fi.lastModified();
}

namespace {
const QDate kSerialDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

double toSerialDays(const QDateTime& dt) {
    const QDateTime local = dt.toLocalTime();
    const qint64 days = kSerialDayZero.daysTo(local.date());
    const qint64 ms = local.time().msecsSinceStartOfDay();
    return static_cast<double>(days) + static_cast<double>(ms) / kMsPerDay;
}

QDateTime fromSerialDays(double value) {
    // The platform's form: the integer part counts days (negative before 1899-12-30), the
    // fraction's magnitude is the time of day.
    const double whole = value < 0 ? std::ceil(value) : std::floor(value);
    const double frac = std::fabs(value - whole);
    qint64 ms = std::llround(frac * kMsPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value < 0 ? -1 : 1;
    }
    return QDateTime(kSerialDayZero.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QStringList listFolder(const QString& dir, const QStringList& patterns, ListKind kind) {
    QDir d(dir);
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (kind == ListKind::Files || kind == ListKind::FilesAndDirs) filters |= QDir::Files;
    if (kind == ListKind::Dirs || kind == ListKind::FilesAndDirs) filters |= QDir::Dirs;
    d.setFilter(filters);
    d.setNameFilters(patterns);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    return d.entryList();
}

QStringList findFilesRecursive(const QString& dir, const QString& fileName) {
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().compare(fileName, Qt::CaseInsensitive) == 0) out << it.filePath();
    }
    out.sort();
    return out;
}

QString fileErrorReason(int err) {
    const QString text = QString::fromLocal8Bit(std::strerror(err));
    switch (err) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return QStringLiteral("ディスクの空き容量が足りません: %1").arg(text);
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("書き込む権限がありません: %1").arg(text);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("保存先のフォルダがありません: %1").arg(text);
    default:
        return text;
    }
}

namespace {

// Whether `entry` is the name of a temporary of a write of the file named `name`.
bool isTemporaryName(const QByteArray& entry, const QByteArray& name) {
    const QByteArray prefix = "." + name + ".";
    static const QByteArray suffix = ".tmp";
    if (entry.size() != prefix.size() + 8 + suffix.size() || !entry.startsWith(prefix) || !entry.endsWith(suffix))
        return false;
    for (int i = prefix.size(); i < prefix.size() + 8; ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

} // namespace

int removeStaleTemporaries(const QString& target) {
    const QFileInfo fi(target);
    const QByteArray folder = QFile::encodeName(fi.absolutePath());
    const QByteArray name = QFile::encodeName(fi.fileName());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    QList<QByteArray> candidates;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray entry(e->d_name);
        if (isTemporaryName(entry, name)) candidates << entry;
    }
    int removed = 0;
    for (const QByteArray& entry : candidates) {
        const int fd = ::openat(dirFd, entry.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Only this user's plain files, and only while nobody holds their lock: a live write
        // keeps its temporary locked until it is renamed into place or removed.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now {};
            // Removed only when the name still names the file that was checked.
            if (::fstatat(dirFd, entry.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev
                && now.st_ino == st.st_ino && ::unlinkat(dirFd, entry.constData(), 0) == 0)
                ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);  // closes dirFd
    return removed;
}

int createWriteTemporary(const QString& target, QString* tempPath, int* lockFd) {
    *lockFd = -1;
    removeStaleTemporaries(target);
    const QFileInfo fi(target);
    const QString folder = fi.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temp = folder + QStringLiteral("/.%1.%2.tmp")
                                          .arg(fi.fileName())
                                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray encoded = QFile::encodeName(temp);
        // 0600 at creation: no byte is ever readable by another user, whatever the umask.
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // The lock marks the file as in use. It is held through a descriptor of its own, so
        // that the writer may close the one it writes through (and hear its last error) while
        // the file still waits to be renamed. Another write of the same target may have taken
        // the new file for a stale one between its creation and the lock: then the name no
        // longer names it, and a new one is made.
        const int lock = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat mine {}, locked {};
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &mine) != 0 || ::fstat(lock, &locked) != 0
            || mine.st_ino != locked.st_ino || mine.st_dev != locked.st_dev) {
            // Our file goes again where the name still names it.
            struct stat named {};
            if (::fstat(fd, &mine) == 0 && ::lstat(encoded.constData(), &named) == 0 && named.st_ino == mine.st_ino
                && named.st_dev == mine.st_dev)
                ::unlink(encoded.constData());
            if (lock >= 0) ::close(lock);
            ::close(fd);
            continue;
        }
        if (tempPath) *tempPath = temp;
        *lockFd = lock;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

SafeFileWriter::SafeFileWriter(QString path) : target_(std::move(path)) {
    // As the platform's own safe file does: a link is followed and the file it names replaced.
    QFileInfo fi(target_);
    if (fi.isSymLink()) {
        int depth = 128;
        while (--depth > 0 && fi.isSymLink()) fi.setFile(fi.symLinkTarget());
        if (depth > 0) target_ = fi.filePath();
    }
}

SafeFileWriter::~SafeFileWriter() { discard(); }

void SafeFileWriter::fail(int err) {
    if (failure_.isEmpty()) failure_ = fileErrorReason(err);
}

bool SafeFileWriter::begin() {
    discard();
    failure_.clear();
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(target_).constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        fail(EISDIR);
        return false;
    }
    if (exists && ::access(QFile::encodeName(target_).constData(), W_OK) != 0) {
        fail(errno);
        return false;
    }
    fd_ = createWriteTemporary(target_, &temp_, &lockFd_);
    if (fd_ < 0) {
        fail(errno);
        temp_.clear();
        return false;
    }
    // An existing target's owner keeps what the owner had; nobody else gets anything.
    if (exists && (existing.st_mode & 07777) != 0600 && ::fchmod(fd_, existing.st_mode & 0700) != 0) {
        fail(errno);
        discard();
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly);
}

qint64 SafeFileWriter::writeData(const char* data, qint64 size) {
    if (fd_ < 0 || failed()) return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return -1;
        }
        done += n;
    }
    return done;
}

bool SafeFileWriter::closeDescriptor() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
}

bool SafeFileWriter::commit() {
    if (QIODevice::isOpen()) QIODevice::close();
    if (temp_.isEmpty()) {
        if (!failed()) fail(EBADF);
        return false;
    }
    if (!failed() && ::fsync(fd_) != 0) fail(errno);
    if (!closeDescriptor() && !failed()) fail(errno);
    if (failed()) {
        discard();
        return false;
    }
    const QByteArray from = QFile::encodeName(temp_);
    if (::rename(from.constData(), QFile::encodeName(target_).constData()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    temp_.clear();
    releaseLock();
    // The new name is made durable with its folder (a file system that cannot sync a folder
    // says EINVAL: nothing more can be done there).
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        fail(errno);
        return false;
    }
    if (::fsync(dir) != 0 && errno != EINVAL && errno != ENOTSUP) fail(errno);
    ::close(dir);
    return !failed();
}

void SafeFileWriter::discard() {
    if (QIODevice::isOpen()) QIODevice::close();
    closeDescriptor();
    if (!temp_.isEmpty()) {
        ::unlink(QFile::encodeName(temp_).constData());
        temp_.clear();
    }
    releaseLock();
}

void SafeFileWriter::releaseLock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

bool writeFileSafely(const QString& path, const QByteArray& data, QString* error) {
    SafeFileWriter f(path);
    if (f.begin() && f.write(data) == data.size() && f.commit()) return true;
    setError(error, QStringLiteral("%1 に書き込めません: %2").arg(path, f.failure()));
    return false;
}

QString ExtractFilePath(const QString& path) {
    const int pos = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return pos < 0 ? QString() : path.left(pos + 1);
}

QString ExtractFileName(const QString& path) {
    const int pos = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(pos + 1);
}

QString IncludeTrailingPathDelimiter(const QString& path) {
    if (path.endsWith('/') || path.endsWith('\\')) return path;
    return path + '/';
}

QString ChangeFileExt(const QString& path, const QString& newExt) {
    const QString name = ExtractFileName(path);
    const int dot = name.lastIndexOf('.');
    if (dot < 0) return path + newExt;
    return path.left(path.size() - name.size() + dot) + newExt;
}

QString DataFolderOf(const QString& databaseName, const QString& programFolder) {
    int cut = -1;
    for (int i = databaseName.size() - 1; i >= 0; --i) {
        const QChar c = databaseName[i];
        if (c == '\\' || c == '/' || c == ':') {
            cut = i;
            break;
        }
    }
    QString folder = databaseName.left(cut + 1);
    if (folder.contains(':')) return folder;  // a server path or a drive letter: not a local path here
    folder.replace('\\', '/');
    if (folder.isEmpty() || QDir::isRelativePath(folder)) folder = IncludeTrailingPathDelimiter(programFolder) + folder;
    return IncludeTrailingPathDelimiter(folder);
}

} // namespace nb::win
