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

QString runtimeDir() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir(QString::fromLocal8Bit(xdg)).exists()) return QString::fromLocal8Bit(xdg);
    const QString dir = QDir::tempPath() + QStringLiteral("/nobelsa-%1").arg(getuid());
    ::mkdir(QFile::encodeName(dir).constData(), 0700);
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
    // The readable part plus a hash keeps names that differ only in punctuation apart.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return runtimeDir() + QStringLiteral("/%1-%2.lock").arg(sanitize(name), QString::fromLatin1(digest));
}

bool NamedMutex::tryCreate() {
    if (fd_ >= 0) return true;
    error_.clear();
    const QByteArray path = QFile::encodeName(lockFilePath(name_));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = QStringLiteral("ロックファイルを作成できません: %1 (%2)")
                     .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        error_ = err == EWOULDBLOCK ? QStringLiteral("既に起動しています。")
                                    : QString::fromLocal8Bit(std::strerror(err));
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
    return true;
}

} // namespace nb::win
