// Backs up and restores a database of 200,000 visit lines with the library and with gbak,
// and prints both times. Usage: bench_backup [rows] [repeats]

#include "backup/Quillock.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using nb::db::Connection;
using nb::db::Query;

namespace {

// The same account creates the database, opens it and is passed to gbak as its -user argument.
const QString kUser = QStringLiteral("SYSDBA");
const QString kPassword = QStringLiteral("plumtower");

// Run by fill() when the database has no such table yet. It must hold each column that the insert
// in fill() names. The primary key brings an index, so a restore has to rebuild an index as well
// as the rows.
const char* const kTableDdl =
    "CREATE TABLE R_SERVICE_MEISAI (SERVICE_MEISAI_ID INTEGER NOT NULL PRIMARY KEY, JIGYOSYA_ID INTEGER, "
    "JIGYO_SERVICE_ID INTEGER, RIYOUSYA_ID INTEGER, RIYOUSYA_HISTORY_NO INTEGER, SERVICE_DATE INTEGER, "
    "SERVICE_NAIYO_ID INTEGER, SERVICE_CODE INTEGER, SERVICE_NAME VARCHAR(100), START_JIKAN VARCHAR(10), "
    "END_JIKAN VARCHAR(10), SERVICE_JIKAN VARCHAR(10), SERVICE_JIKAN_TANI INTEGER, SERVICE_JIKANTAI INTEGER, "
    "HELPER_NUMBER INTEGER, SERVICE_POINT INTEGER, HONNIN_TANKA INTEGER, HUYOU_TANKA INTEGER, SERVICE_YEN INTEGER, "
    "SERVICE_CHOUSEI_YEN INTEGER, HONNIN_HUTAN INTEGER, HUYOU_HUTAN INTEGER, HELPER_ID1 INTEGER, HELPER_ID2 INTEGER, "
    "HONNIN_HUTAN_OVER INTEGER, HUYOU_HUTAN_OVER INTEGER, TEKIYOU VARCHAR(100))";

// Makes the database at `path` either by copying the seed file or by creating an empty one, then
// adds `rows` lines through one prepared insert. The connection is local, so nothing here keeps
// the file open once the backups start.
void fill(const QString& path, int rows)
{
    // The seed path comes from a build-time macro. When it is empty or names no existing file, a
    // new database is created instead.
    const QString seed = QString::fromUtf8(NB_BENCH_SEED_DB);
    if (!seed.isEmpty() && QFileInfo::exists(seed)) {
        QFile::copy(seed, path);
        // QFile::copy carries over the permissions of the source, so the copy of a read-only seed
        // has to be made writable before it is opened for inserts.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        Connection::create(path, kUser, kPassword);
    }
    Connection c;
    c.open(path, kUser, kPassword);
    // A seed may already contain the table, and creating it a second time would fail.
    if (!c.tableNames().contains(QStringLiteral("R_SERVICE_MEISAI"))) {
        c.executeImmediate(QString::fromLatin1(kTableDdl));
        // Firebird makes a new table usable once its DDL is committed, so the commit comes before
        // the insert is prepared.
        c.defaultTransaction().commit();
    }
    Query q(c);
    q.setSql(QStringLiteral(
        "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
        "RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, START_JIKAN, END_JIKAN, "
        "SERVICE_JIKAN, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, HELPER_NUMBER, SERVICE_POINT, HONNIN_TANKA, "
        "HUYOU_TANKA, SERVICE_YEN, SERVICE_CHOUSEI_YEN, HONNIN_HUTAN, HUYOU_HUTAN, HELPER_ID1, HELPER_ID2, "
        "HONNIN_HUTAN_OVER, HUYOU_HUTAN_OVER, TEKIYOU) VALUES (:ID, 1, 11, :RID, 1, :D, 1, 111111, :NAME, '09:00', "
        "'10:30', '1.5', 1, 2, 1, 402, 0, 0, 4020, 0, 402, 0, :H, 0, 0, 0, :T)"));
    for (int i = 1; i <= rows; ++i) {
        q.paramByName(QStringLiteral("ID")).setInteger(i);
        q.paramByName(QStringLiteral("RID")).setInteger(1 + i % 300);
        // Day and month offsets both follow i, which gives 84 different values before they repeat.
        // Example: i = 5 gives 20120401 + 5 + 500 = 20120906.
        q.paramByName(QStringLiteral("D")).setInteger(20120401 + (i % 28) + 100 * (i % 12));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("居宅身体介護１・深夜"));
        q.paramByName(QStringLiteral("H")).setInteger(1 + i % 40);
        // Each fifth line carries a remark and the others a null QString, so the text column is
        // filled unevenly.
        q.paramByName(QStringLiteral("T")).setString(i % 5 ? QString() : QStringLiteral("同行援護"));
        q.execute();
        // Commits in batches of 20,000 so that no single transaction spans the whole fill.
        if (i % 20000 == 0)
            c.defaultTransaction().commit();
    }
    // Takes the lines after the last full batch: with 50,000 rows the loop commits at 20,000 and
    // 40,000, and this commits the other 10,000.
    c.defaultTransaction().commit();
    c.close();
}

// Wall-clock seconds of one call. An exception from `fn` passes straight through, which lets the
// try block in main() report it and drop that sample.
double timeIt(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e9;
}

// Runs gbak as a child process and waits for it, so its figures include the start of the process.
// A failure ends the benchmark with exit code 1.
void gbak(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("gbak"), args);
    // The wait, at most ten minutes, is also false when gbak could not be started. The exit code
    // is looked at only after the process has finished.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "gbak failed: %s\n", p.readAll().constData());
        std::exit(1);
    }
}

// Takes a copy because it sorts, which leaves the caller's samples in run order. It needs at least
// one sample; for an even count it returns the upper of the two middle values, so 4 samples give
// the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir tmp;
    // Firebird's lock files are directed into the temporary directory as well. The variable is set
    // before fill() opens the first connection, and the gbak processes inherit it.
    const QDir d(tmp.path());
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(d.filePath(QStringLiteral("lock"))).constData(), 1);

    const QString db = d.filePath(QStringLiteral("DB_NOBELSA2012.FDB"));
    std::printf("filling %d visit lines...\n", rows);
    std::fflush(stdout);
    const double fillS = timeIt([&] { fill(db, rows); });
    std::printf("fill: %.2f s, database %.1f MB\n", fillS, QFileInfo(db).size() / 1048576.0);

    std::vector<double> libB, libR, gB, gR;
    for (int r = 0; r < repeats; ++r) {
        const QString f1 = d.filePath(QStringLiteral("lib.fbk")), f2 = d.filePath(QStringLiteral("gbak.fbk"));
        const QString r1 = d.filePath(QStringLiteral("lib.fdb")), r2 = d.filePath(QStringLiteral("gbak.fdb"));
        // Leftovers of the previous round go first: gbak -c does not overwrite an existing
        // database, and each tool should write to a fresh file.
        for (const QString& f : {f1, f2, r1, r2})
            QFile::remove(f);
        try {
            libB.push_back(timeIt([&] { FireBuckup(QFile::encodeName(db).constData(), QFile::encodeName(f1).constData()); }));
            gB.push_back(timeIt([&] { gbak({QStringLiteral("-b"), QStringLiteral("-user"), kUser, db, f2}); }));
            // Mind the argument order: FireRestore takes the new database first and the backup
            // file second, while gbak -c takes the backup file first. Each restore reads the
            // backup its own tool wrote in this round, so backups must come before restores.
            libR.push_back(timeIt([&] { FireRestore(QFile::encodeName(r1).constData(), QFile::encodeName(f1).constData()); }));
            gR.push_back(timeIt([&] { gbak({QStringLiteral("-c"), QStringLiteral("-user"), kUser, f2, r2}); }));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "library failed: %s\n", e.what());
            return 1;
        }
    }
    const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    // Ratios are library time over gbak time, so a value below 1 means that the library was
    // faster.
    std::printf("backup : library %.3f s, gbak -b %.3f s, ratio %.2f (best: %.3f / %.3f, ratio %.2f)\n",
                median(libB), median(gB), median(libB) / median(gB), best(libB), best(gB), best(libB) / best(gB));
    std::printf("restore: library %.3f s, gbak -c %.3f s, ratio %.2f (best: %.3f / %.3f, ratio %.2f)\n",
                median(libR), median(gR), median(libR) / median(gR), best(libR), best(gR), best(libR) / best(gR));
    std::printf("(median and best of %d runs, taken in turns; backup file %.1f MB)\n", repeats,
                QFileInfo(d.filePath(QStringLiteral("lib.fbk"))).size() / 1048576.0);
    return 0;
}
