/*
 * Prepares one upgraded template of the seed per process and gives each test a private copy of it.
 * The constructor asks upgradedSeed() for the template, which the first call builds and later
 * calls reuse, and copies it into the instance's temporary folder. The instance's connection opens
 * there at once or when connection() is first used. exec() and scalar() pass through the free
 * functions at the end, which commit, so their work is visible to connections from openAnother().
 */
#include "tests/support/WorkingDatabase.h"

#include "tests/support/TempDatabase.h"
#include "upgrader/DBChangeRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#ifndef NB_TESTSUPPORT_SEED_DB
#define NB_TESTSUPPORT_SEED_DB ""
#endif

namespace nb::test {

namespace {

// Steps the seed meets already done (the same set the upgrader's own seed test allows).
bool failureExpectedOnSeed(const QString& label)
{
    // Labels are matched exactly: a failing 13a is tolerated, a failing 13 is not.
    return label == QLatin1String("3") || label == QLatin1String("13a") || label == QLatin1String("15")
        || label == QLatin1String("16");
}

QString& templateFolder()
{
    static QString folder;
    return folder;
}

void removeTemplateFolder()
{
    // An empty path makes QDir mean the current directory, which must not be removed.
    if (!templateFolder().isEmpty()) QDir(templateFolder()).removeRecursively();
}

bool copyPrivate(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite and carries over the source's permissions, so an old target
    // goes first and a read-only seed still yields a writable copy.
    QFile::remove(to);
    if (!QFile::copy(from, to)) return false;
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString WorkingDatabase::seedPath()
{
    // The environment variable wins over the path compiled in; set but empty counts as unset.
    QString p = qEnvironmentVariable("NB_TEST_SEED_DB");
    if (p.isEmpty()) p = QString::fromUtf8(NB_TESTSUPPORT_SEED_DB);
    return p;
}

const QString& WorkingDatabase::upgradedSeed()
{
    // path is filled only after a fully successful run. A failure returns normally from the
    // lambda, so it is remembered and later calls throw the same text without trying again.
    static QString path;
    static QString failure;
    static std::once_flag once;
    std::call_once(once, [] {
        TempDatabase::usePrivateLockFolder();
        const QString seed = seedPath();
        if (seed.isEmpty() || !QFileInfo::exists(seed)) {
            failure = QStringLiteral("no seed database: ") + seed;
            return;
        }
        // mkdtemp writes the final name over the X's, hence the modifiable buffer that is read
        // back below.
        QByteArray tmpl = (QDir::tempPath() + QStringLiteral("/nb-wdb-seed-XXXXXX")).toLocal8Bit();
        if (!::mkdtemp(tmpl.data())) {
            failure = QStringLiteral("cannot create a temporary folder");
            return;
        }
        templateFolder() = QString::fromLocal8Bit(tmpl);
        // Registered after templateFolder() has built its static string, so at exit the handler
        // runs before that string is destroyed.
        std::atexit(removeTemplateFolder);
        const QString file = templateFolder() + QLatin1Char('/') + nb::upgrader::kDatabaseFileName;
        if (!copyPrivate(seed, file)) {
            failure = QStringLiteral("cannot copy the seed to ") + file;
            return;
        }
        nb::upgrader::Credentials login;
        login.user = user();
        login.password = password();
        const nb::upgrader::DatabaseResult r = nb::upgrader::upgradeDatabase(file, login);
        if (!r.opened) {
            failure = QStringLiteral("the upgrader could not open the seed: ") + r.error;
            return;
        }
        // Steps passed over have ran false and do not count. The unexpected failures are gathered,
        // one per line, instead of stopping at the first.
        for (const auto& s : r.steps)
            if (s.ran && !s.ok && !failureExpectedOnSeed(s.label))
                failure += QStringLiteral("upgrade step ") + s.label + QStringLiteral(" failed: ") + s.error
                    + QLatin1Char('\n');
        // Tests need no forced writes: every commit would wait for the disk.
        if (failure.isEmpty()) {
            // Optional: without gfix the tests are only slower. The setting is stored in the
            // database file, so the copies inherit it.
            const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
            if (!gfix.isEmpty())
                QProcess::execute(gfix, {QStringLiteral("-write"), QStringLiteral("async"), file,
                                         QStringLiteral("-user"), user()});
            path = file;
        }
    });
    if (path.isEmpty()) throw std::runtime_error(failure.toStdString());
    return path;
}

WorkingDatabase::WorkingDatabase(bool connect)
    : tmp_(QDir::tempPath() + QStringLiteral("/nb-wdb-XXXXXX"))
{
    // If anything below throws, tmp_ is already constructed and removes its folder.
    const QString& seed = upgradedSeed();
    if (!tmp_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    dir_ = tmp_.path();
    path_ = dir_ + QLatin1Char('/') + nb::upgrader::kDatabaseFileName;
    if (!copyPrivate(seed, path_)) throw std::runtime_error("cannot copy the upgraded seed");
    conn_ = std::make_unique<nb::db::Connection>();
    if (connect) conn_->open(path_, user(), password());
}

WorkingDatabase::~WorkingDatabase()
{
    // The attached module and then the own connection let go of the file before tmp_ deletes the
    // folder. Separate try blocks let the second run when the first throws. detach_ holds a
    // reference, so the module must outlive this object.
    try {
        if (detach_) detach_();
    } catch (...) {
    }
    try {
        conn_.reset();
    } catch (...) {
    }
}

nb::db::Connection& WorkingDatabase::connection()
{
    if (!conn_->isOpen()) conn_->open(path_, user(), password());
    return *conn_;
}

std::unique_ptr<nb::db::Connection> WorkingDatabase::openAnother() const
{
    auto c = std::make_unique<nb::db::Connection>();
    c->open(path_, user(), password());
    return c;
}

void WorkingDatabase::exec(const QString& sql) { execAndCommit(connection(), sql); }

QVariant WorkingDatabase::scalar(const QString& sql) { return scalarAndCommit(connection(), sql); }

void execAndCommit(nb::db::Connection& c, const QString& sql)
{
    // The commit ends the whole default transaction, including earlier uncommitted work on this
    // connection.
    c.executeImmediate(sql);
    c.defaultTransaction().commit();
}

QVariant scalarAndCommit(nb::db::Connection& c, const QString& sql)
{
    QVariant v;
    {
        // The query is closed and destroyed before the commit ends the transaction it read in.
        nb::db::Query q(c);
        q.setSql(sql);
        q.open();
        if (!q.eof()) v = q.field(0).value();
        q.close();
    }
    c.defaultTransaction().commit();
    return v;
}

} // namespace nb::test
