#include "platform/win/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nb::win {

namespace {

// True when `path` is a folder (not a link) of this user that no one else may enter.
bool privateFolder(const QByteArray& path, bool ownerOnly) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    return !ownerOnly || (st.st_mode & 077) == 0;
}

// The folder of the lock files: the user's runtime folder when it is a real one of this
// user, else a per-user folder under the temporary folder, made owner-only when missing. A
// folder of that name that is a link, another user's, or open to others is not used: empty,
// with the reason in *why.
QString runtimeDir(QString* why) {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (xdg.startsWith('/') && privateFolder(xdg, false)) return QString::fromLocal8Bit(xdg);
    const QString dir = QDir::tempPath() + QStringLiteral("/nobelsa-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) == 0) {
        ::chmod(path.constData(), 0700);  // whatever the umask did
    } else if (errno != EEXIST) {
        if (why) *why = QStringLiteral("ロック用フォルダ %1 を作成できません: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!privateFolder(path, true)) {
        if (why)
            *why = QStringLiteral("ロック用フォルダ %1 がシンボリックリンクか、他のユーザーのものか、"
                                  "他のユーザーも使えるフォルダです。")
                       .arg(dir);
        return {};
    }
    return dir;
}

QString sanitize(const QString& name) {
    QString out;
    for (QChar c : name) out += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar('_');
    return out;
}

} // namespace

NamedMutex::NamedMutex(const QString& name) : name_(name) {}

NamedMutex::~NamedMutex() { release(); }

QString NamedMutex::lockFilePath(const QString& name) {
    const QString dir = runtimeDir(nullptr);
    if (dir.isEmpty()) return {};
    // The readable part plus a hash keeps names that differ only in punctuation apart.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return dir + QStringLiteral("/%1-%2.lock").arg(sanitize(name), QString::fromLatin1(digest));
}

bool NamedMutex::tryCreate() {
    if (fd_ >= 0) return true;
    error_.clear();
    heldElsewhere_ = false;
    QString why;
    if (runtimeDir(&why).isEmpty()) {
        error_ = why;
        return false;
    }
    const QByteArray path = QFile::encodeName(lockFilePath(name_));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = QStringLiteral("ロックファイルを作成できません: %1 (%2)")
                     .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        heldElsewhere_ = err == EWOULDBLOCK;
        error_ = heldElsewhere_ ? QStringLiteral("既に起動しています。")
                                : QStringLiteral("ロックファイルをロックできません: %1 (%2)")
                                      .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    fd_ = fd;
    return true;
}

void NamedMutex::release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool NamedMutex::exists(const QString& name) {
    NamedMutex probe(name);
    if (probe.tryCreate()) {
        probe.release();
        return false;
    }
    return probe.heldElsewhere();
}

} // namespace nb::win
