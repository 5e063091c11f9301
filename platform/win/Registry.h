#pragma once
// Settings store standing in for the machine registry key the program keeps its values in
// ("SOFTWARE\NOBELSA\Settings": "Month", "BackupFolder", "JissekiWidth", "DataBaseUp<n>").
//
// The values live in an ini-format file (registry.ini) with one section per key path and one
// line per value, typed like registry values:
//     [SOFTWARE\NOBELSA\Settings]
//     Month=dword:202404
//     BackupFolder=sz:/home/office/backup
//     DataBaseUp0=hex:00,00,00,00,00,00,00,00
// The file is in ~/.config/nobelsa/ unless the environment variable NOBELSA_SETTINGS_DIR names
// another folder. Every write re-reads the file, changes the one value and replaces the file
// safely (temporary file in the same folder, flushed, renamed), under a lock file so that two
// processes never lose each other's values.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>

namespace nb::win {

// Key path of the program's values.
inline constexpr const char* kSettingsKey = "SOFTWARE\\NOBELSA\\Settings";

// A value that is missing or of another type than asked, or a settings file that cannot be
// written. `what()` is English for logs; userMessage() is Japanese for a message box.
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& userMessage() const { return message_; }
private:
    QString message_;
};

// The folder holding the settings file (created on the first write).
QString settingsDir();
// Full path of the settings file.
QString settingsFilePath();

// A registry-like view of the settings file. Open a key, then read and write its values.
// Reads always see the file as it is now (another process may have written it).
class TRegistry {
public:
    TRegistry() = default;

    // Opens the key; with canCreate a missing key is created (on disk at once). False when
    // the key does not exist and may not be created, or the file cannot be written.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();
    bool KeyExists(const QString& key) const;
    QString CurrentPath() const { return key_; }
    bool isOpen() const { return !key_.isEmpty(); }

    bool ValueExists(const QString& name) const;
    // Names of the values of the open key, in file order.
    QStringList GetValueNames() const;

    // Read a value. Integer, float and binary reads throw RegistryError when the value is
    // missing or has another type; ReadString returns an empty text for a missing value and
    // throws for a value of another type.
    int ReadInteger(const QString& name) const;
    QString ReadString(const QString& name) const;
    QByteArray ReadBinaryData(const QString& name) const;
    // An 8-byte binary value read as an IEEE double (little endian), as the platform stored
    // date-times (days since 30 December 1899, the fraction the time of day).
    double ReadFloat(const QString& name) const;

    // Write a value (created when missing, replaced with the new type otherwise). Throw
    // RegistryError when no key is open or the file cannot be written.
    void WriteInteger(const QString& name, int value);
    void WriteString(const QString& name, const QString& value);
    void WriteBinaryData(const QString& name, const QByteArray& value);
    void WriteFloat(const QString& name, double value);

    // Removes the value; false when it did not exist.
    bool DeleteValue(const QString& name);

private:
    QString key_;
};

// The database login of every program of the suite. Kept in the settings file under
// "SOFTWARE\NOBELSA\Database" (values "UserName" and "Password"); when a value is missing the
// shipped default is used ("SYSDBA" and the shipped password). Never log or show these.
struct DatabaseCredentials {
    QString userName;
    QString password;
};
DatabaseCredentials databaseCredentials();
// Stores a new login (used by an administrator's set-up and by tests).
void setDatabaseCredentials(const DatabaseCredentials& credentials);

// How long the main program's calls over a database server wait for the server before they
// are ended as a lost connection, in seconds: the value "QueryTimeout" (dword) of the same key,
// kDefaultQueryTimeout when missing, negative or of another type; 0 waits without a limit.
inline constexpr int kDefaultQueryTimeout = 30;
int databaseQueryTimeout();
// How long a backup or restore job on a database server may go without progress before the
// program gives up waiting for it, in seconds: the value "ServiceJobTimeout" (dword) of the
// same key, kDefaultServiceJobTimeout when missing, negative or of another type; 0 waits
// without a limit.
inline constexpr int kDefaultServiceJobTimeout = 300;
int databaseServiceJobTimeout();

} // namespace nb::win
