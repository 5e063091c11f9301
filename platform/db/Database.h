#pragma once
// Database layer over the Firebird client library (OO API): one connection, explicit
// transactions, and queries with named parameters (:NAME) bound by name.
//
// Text crosses the connection as CP932 (connection character set SJIS_0208, SQL dialect 1):
// values are converted with the CP932 codec and IBM extension codes rewritten to their
// NEC-selected twins; a value that still cannot be stored is refused with a DbError naming
// the character, never stored as '?'.
//
// A local path opens the embedded engine (no server); "host/port:path" or "host:path"
// goes through a Firebird server.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace nb::db {

// A failure reported by the database (or by this layer). `message()` is the server's own
// text, ready to be appended to a user message; `sqlCode()` is the SQLCODE (0 when none).
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int sqlCode = 0, std::intptr_t gdsCode = 0);
    const QString& message() const { return message_; }
    int sqlCode() const { return sqlCode_; }
    std::intptr_t gdsCode() const { return gdsCode_; }
private:
    QString message_;
    int sqlCode_;
    std::intptr_t gdsCode_;
};

// Sets FIREBIRD_LOCK to the machine's fixed lock folder unless the environment already
// names one. Called by Connection before the first client call; safe to call again.
void ensureLockFolder();

class Connection;
class Transaction;

class Connection {
public:
    Connection();
    ~Connection();  // closes (committing the default transaction, as the platform did)
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Creates a new database file: dialect 1, default character set SJIS_0208.
    static void create(const QString& database, const QString& user, const QString& password,
                       int pageSize = 8192);

    void open(const QString& database, const QString& user, const QString& password);
    void close();
    bool isOpen() const;
    const QString& databaseName() const;

    // The transaction queries use when none is given (the data module's one transaction).
    Transaction& defaultTransaction();

    // Runs one statement without parameters or results (DDL), in the given transaction or
    // the default one, starting it when it is not active.
    void executeImmediate(const QString& sql, Transaction* tr = nullptr);

    // Table and column names as the database reports them (upper case, trimmed).
    QStringList tableNames();
    QStringList columnNames(const QString& table);

    struct Impl;
    Impl* impl() const { return impl_.get(); }
private:
    std::unique_ptr<Impl> impl_;
};

class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();  // rolls back what is still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    void rollback();
    bool active() const;
    Connection& connection() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }
private:
    std::unique_ptr<Impl> impl_;
};

// One parameter of a query, set by name before open() or execute().
class Param {
public:
    void setNull();
    void setInteger(int v);
    void setInt64(std::int64_t v);
    void setDouble(double v);
    void setString(const QString& v);   // converted to CP932 for the connection
    void setDate(const QDate& v);
    void setDateTime(const QDateTime& v);
    void setValue(const QVariant& v);   // null QVariant = NULL; int, qlonglong, double, QString, QDate, QDateTime
    const QVariant& value() const { return value_; }
private:
    QVariant value_;
};

// One field of the current row.
class Field {
public:
    bool isNull() const { return value_.isNull(); }
    int asInteger() const;          // NULL -> 0
    std::int64_t asInt64() const;   // NULL -> 0
    double asDouble() const;        // NULL -> 0.0
    QString asString() const;       // NULL -> empty; CHAR padding kept as stored
    QDate asDate() const;
    QDateTime asDateTime() const;
    const QVariant& value() const { return value_; }
    const QString& name() const { return name_; }
    void set(const QString& name, QVariant v) { name_ = name; value_ = std::move(v); }
private:
    QString name_;
    QVariant value_;
};

class Query {
public:
    // Uses the connection's default transaction unless one is given.
    explicit Query(Connection& conn, Transaction* tr = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sql);     // text with :NAME parameters; closes and unprepares
    const QString& sql() const;
    void prepare();                      // optional: open()/execute() prepare on first use
    Param& paramByName(const QString& name);  // throws DbError for an unknown name
    QStringList paramNames() const;

    void open();                         // runs a SELECT; starts the transaction if needed
    bool eof() const;
    void next();
    void close();
    bool isOpen() const;
    Field& fieldByName(const QString& name);  // throws DbError for an unknown name
    int fieldCount() const;
    Field& field(int index);

    void execute();                      // runs a statement without a result set
    std::int64_t rowsAffected() const;

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
};

} // namespace nb::db
