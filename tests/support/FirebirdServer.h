#pragma once
// A private Firebird server for tests: its own configuration folder (firebird.conf, a copy
// of the security database with SYSDBA's password set, the character-set library), bound to
// 127.0.0.1 on a port picked per test process, run in the foreground and stopped again with
// SIGTERM. Databases that the server opens must lie where it can read them, e.g. in dir().

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace nb::test {

class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();  // stops the server and removes its folder
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Prepares the folder and starts the server; false with a reason in *error on failure.
    bool start(QString* error = nullptr);
    void stop();
    bool running() const;

    int port() const { return port_; }
    const QString& password() const { return password_; }
    QString dir() const;                        // the server's private folder
    QString remote(const QString& path) const;  // "localhost/<port>:<path>"

    // True when this machine has what the server needs (binary, security database, intl).
    static bool available(QString* why = nullptr);

private:
    bool prepare(QString* error);
    bool setPassword(QString* error);
    bool waitListening(int ms);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> proc_;
    int port_ = 0;
    int portClaim_ = -1;  // lock file that reserves port_ among test processes
    QString password_ = QStringLiteral("plumtower");
};

} // namespace nb::test
