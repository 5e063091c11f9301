#pragma once
// A private Firebird server for tests: its own configuration folder (firebird.conf, a copy
// of the security database with SYSDBA's password set, the character-set library), bound to
// 127.0.0.1 on a port picked per test process, run in the foreground and ended again with
// SIGKILL. Databases that the server opens must lie where it can read them, e.g. in dir().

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
    // Kills the server and starts it again on the same folder and port, as a server that went
    // down and came back under its clients: their attachments are gone, their databases stay.
    bool restart(QString* error = nullptr);
    // Kills the server (SIGKILL) and leaves it down, its folder and port kept: restart()
    // starts it again.
    void kill();
    // Stops the server process (SIGSTOP) as a server PC that hangs or goes to sleep: its
    // connections stay open and nothing answers on them until thaw() (SIGCONT). stop() and
    // the destructor thaw a frozen server first.
    bool freeze();
    bool thaw();
    bool running() const;
    bool ended();  // the server process has ended (a crash included) without stop()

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
    bool launch(QString* error);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> proc_;
    int port_ = 0;
    int portClaim_ = -1;  // lock file that reserves port_ among test processes
    bool frozen_ = false;  // stopped by freeze()
    QString password_ = QStringLiteral("plumtower");
};

} // namespace nb::test
