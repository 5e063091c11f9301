#include "tests/support/FirebirdServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace nb::test {

namespace {

const char* const kServerBinary = "/usr/sbin/firebird";
const char* const kIsql = "/usr/bin/isql-fb";
const QStringList kSecurityCandidates = {
    QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb"),
    QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/security3.fdb"),
};
const QString kFbRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

QString securitySource()
{
    for (const QString& p : kSecurityCandidates)
        if (QFileInfo::exists(p))
            return p;
    return {};
}

// Binds (is the port free?) or connects (does a server listen?) a fresh TCP socket to the
// loopback port, and closes it again.
enum class PortProbe { Bind, Connect };

bool probePort(int port, PortProbe probe)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto* addr = reinterpret_cast<const sockaddr*>(&a);
    // The server binds its port with SO_REUSEADDR, so connections of an earlier server on it
    // that wait out their close (TIME_WAIT) do not keep it from the port: nor do they here.
    // A port another server listens on still refuses the bind.
    if (probe == PortProbe::Bind) {
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    const bool ok = (probe == PortProbe::Bind ? ::bind(fd, addr, sizeof a) : ::connect(fd, addr, sizeof a)) == 0;
    ::close(fd);
    return ok;
}

bool portFree(int port) { return probePort(port, PortProbe::Bind); }
bool portAccepts(int port) { return probePort(port, PortProbe::Connect); }

QByteArray portClaimFile(int port) { return QStringLiteral("/tmp/nb-fbserver-port-%1.lock").arg(port).toLatin1(); }

// Claims a port among the helpers of all test processes on this machine: a server that
// cannot bind its port keeps running without saying so, and another helper's server would
// answer in its place. The claim ends with the file descriptor (or the process).
int claimPort(int port)
{
    const QByteArray name = portClaimFile(port);
    const int fd = ::open(name.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    // The claim holds only while its file is still the one under the name: a server that
    // stopped unlinks its claim file, and a test that opened that file just before (but locked
    // it only after the stop) would hold a lock on a file that no longer claims anything,
    // beside another test that made a new file under the name and locked that one.
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || ::stat(name.constData(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The environment of the server and of isql: the private root folder and lock folder.
QProcessEnvironment engineEnvironment(const QDir& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));
    return env;
}

bool copyFile(const QString& from, const QString& to, QString* error)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        if (error)
            *error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        return false;
    }
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::WriteGroup | QFileDevice::ReadOther);
    return true;
}

} // namespace

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer() { stop(); }

bool FirebirdServer::available(QString* why)
{
    QString missing;
    if (!QFileInfo::exists(QString::fromLatin1(kServerBinary)))
        missing = QString::fromLatin1(kServerBinary);
    else if (!QFileInfo::exists(QString::fromLatin1(kIsql)))
        missing = QString::fromLatin1(kIsql);
    else if (securitySource().isEmpty())
        missing = QStringLiteral("security3.fdb");
    else if (!QFileInfo::exists(kFbRoot + QStringLiteral("/intl/libfbintl.so")))
        missing = QStringLiteral("intl/libfbintl.so");
    if (why)
        *why = missing.isEmpty() ? QString() : QStringLiteral("missing ") + missing;
    // Where the server tests must run (CI), a machine without the server fails them instead
    // of letting them skip.
    if (!missing.isEmpty() && qEnvironmentVariableIsSet("NOBELSA_REQUIRE_SERVER"))
        qFatal("the Firebird server is required (NOBELSA_REQUIRE_SERVER) but %s is missing", qPrintable(missing));
    return missing.isEmpty();
}

QString FirebirdServer::dir() const { return dir_ ? dir_->path() : QString(); }

QString FirebirdServer::remote(const QString& path) const
{
    return QStringLiteral("localhost/%1:%2").arg(port_).arg(path);
}

bool FirebirdServer::freeze()
{
    if (!running() || frozen_)
        return false;
    frozen_ = ::kill(pid_t(proc_->processId()), SIGSTOP) == 0;
    return frozen_;
}

bool FirebirdServer::thaw()
{
    if (!proc_ || !frozen_)
        return false;
    frozen_ = ::kill(pid_t(proc_->processId()), SIGCONT) != 0;
    return !frozen_;
}

bool FirebirdServer::running() const { return proc_ && proc_->state() == QProcess::Running; }

bool FirebirdServer::ended()
{
    if (!proc_ || proc_->state() == QProcess::NotRunning)
        return true;
    if (frozen_)
        return false;
    // Without an event loop the process's end is only seen by asking for it.
    return proc_->waitForFinished(0);
}

bool FirebirdServer::prepare(QString* error)
{
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/nb-fbserver-XXXXXX"));
    if (!dir_->isValid()) {
        if (error)
            *error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    // The server may run as another user than the test; the folder must be open to it.
    QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QDir d(dir_->path());
    d.mkpath(QStringLiteral("intl"));
    d.mkpath(QStringLiteral("lock"));
    if (!copyFile(securitySource(), d.filePath(QStringLiteral("security3.fdb")), error)
        || !copyFile(kFbRoot + QStringLiteral("/intl/libfbintl.so"), d.filePath(QStringLiteral("intl/libfbintl.so")),
                     error))
        return false;
    const QString intlConf = kFbRoot + QStringLiteral("/intl/fbintl.conf");
    if (QFileInfo::exists(intlConf) && !copyFile(intlConf, d.filePath(QStringLiteral("intl/fbintl.conf")), error))
        return false;
    const QString msg = kFbRoot + QStringLiteral("/firebird.msg");
    if (QFileInfo::exists(msg))
        copyFile(msg, d.filePath(QStringLiteral("firebird.msg")), nullptr);
    return setPassword(error);
}

bool FirebirdServer::setPassword(QString* error)
{
    const QDir d(dir_->path());
    // Written while no server runs: the embedded engine opens the private security copy.
    QFile conf(d.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return error && (*error = QStringLiteral("cannot write firebird.conf"), false);
    conf.write(QStringLiteral("SecurityDatabase = %1\n").arg(d.filePath(QStringLiteral("security3.fdb"))).toUtf8());
    conf.close();

    QFile script(d.filePath(QStringLiteral("password.sql")));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return error && (*error = QStringLiteral("cannot write password.sql"), false);
    script.write(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1';\nCOMMIT;\n").arg(password_).toUtf8());
    script.close();

    QProcess isql;
    isql.setProcessEnvironment(engineEnvironment(d));
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QString::fromLatin1(kIsql), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                            QStringLiteral("-i"), script.fileName(),
                                            d.filePath(QStringLiteral("security3.fdb"))});
    if (!isql.waitForFinished(30000) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("setting the SYSDBA password failed: ") + QString::fromLocal8Bit(isql.readAll());
        return false;
    }
    return true;
}

bool FirebirdServer::waitListening(int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (!running())
            return false;
        if (portAccepts(port_))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool FirebirdServer::start(QString* error)
{
    stop();
    QString why;
    if (!available(&why)) {
        if (error)
            *error = why;
        return false;
    }
    if (!prepare(error))
        return false;
    const QDir d(dir_->path());
    // 3100-3199: this helper's range. Start at a port derived from the process id so that
    // tests running side by side seldom try the same one; move on when one is taken.
    const int base = 3100;
    const int first = static_cast<int>(::getpid() % 100);
    for (int i = 0; i < 100; ++i) {
        const int port = base + (first + i) % 100;
        const int claim = claimPort(port);
        if (claim < 0)
            continue;
        if (!portFree(port)) {
            ::close(claim);
            continue;
        }
        portClaim_ = claim;
        port_ = port;
        QFile conf(d.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return error && (*error = QStringLiteral("cannot write firebird.conf"), false);
        conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n")
                       .arg(port)
                       .arg(d.filePath(QStringLiteral("security3.fdb")))
                       .toUtf8());
        conf.close();

        if (!launch(error))
            return false;
        if (waitListening(10000))
            return true;
        stop();  // most likely lost the port to someone else: try the next one
    }
    if (error)
        *error = QStringLiteral("no free port in 3100-3199 for the test server");
    port_ = 0;
    return false;
}

bool FirebirdServer::launch(QString* error)
{
    const QDir d(dir_->path());
    proc_ = std::make_unique<QProcess>();
    proc_->setProcessEnvironment(engineEnvironment(d));
    proc_->setProcessChannelMode(QProcess::MergedChannels);
    proc_->setStandardOutputFile(d.filePath(QStringLiteral("server.log")), QIODevice::Append);
    proc_->start(QString::fromLatin1(kServerBinary), {});
    if (!proc_->waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("cannot start ") + QString::fromLatin1(kServerBinary);
        proc_.reset();
        return false;
    }
    return true;
}

void FirebirdServer::kill()
{
    // Ended at once, as a server that goes down under its clients (a polite stop waits for
    // their attachments, sometimes for many seconds).
    thaw();
    if (proc_ && proc_->state() != QProcess::NotRunning) {
        proc_->kill();
        proc_->waitForFinished(5000);
    }
    proc_.reset();
}

bool FirebirdServer::restart(QString* error)
{
    if (!dir_ || portClaim_ < 0) {
        if (error)
            *error = QStringLiteral("the test server is not running");
        return false;
    }
    kill();
    // The same folder and port (its claim is still held): the clients' names stay valid.
    if (!launch(error))
        return false;
    if (waitListening(10000))
        return true;
    if (error)
        *error = QStringLiteral("the test server did not listen again on its port");
    return false;
}

void FirebirdServer::stop()
{
    thaw();
    if (proc_) {
        if (proc_->state() != QProcess::NotRunning) {
            // Ended at once (SIGKILL), as restart() does: nothing of the server's own orderly
            // shutdown is needed, its folder goes with it. That shutdown (SIGTERM) took
            // 0.2-0.7 s, and now and then never ended: the process sat idle, no client
            // connected and no database open, its shutdown thread waiting on the engine's,
            // until it was killed.
            proc_->kill();
            proc_->waitForFinished(5000);
        }
        proc_.reset();
    }
    if (portClaim_ >= 0) {
        // Our server has ended: the claim file goes (while still held, so nobody holds a
        // claim on a file that is gone and another on its successor for a running server).
        ::unlink(portClaimFile(port_).constData());
        ::close(portClaim_);
        portClaim_ = -1;
    }
}

} // namespace nb::test
