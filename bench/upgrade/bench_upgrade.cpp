// Upgrades 20 data folders, each holding a copy of the seed database, the way the upgrader
// finds them below "Data"; then runs again over the upgraded folders (the idle run) in
// turns with only opening and closing each of them (the floor of the idle run). Usage:
// bench_upgrade [folders] [seed, "" for the built one] [idle passes]

#include "platform/db/Database.h"
#include "platform/db/Planning.h"
#include "upgrader/DBChangeRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <cstdio>
#include <sys/resource.h>
#include <vector>
#include <cstdlib>

using namespace nb::upgrader;

namespace {

// Processor time of the whole process so far (user and system, every thread).
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int folders = argc > 1 ? std::atoi(argv[1]) : 20;
    const int passes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const QString seed = argc > 2 && argv[2][0] ? QString::fromLocal8Bit(argv[2]) : QString::fromUtf8(NB_BENCH_SEED_DB);
    if (seed.isEmpty() || !QFileInfo::exists(seed)) {
        std::fprintf(stderr, "no seed database (build nb_seed_db or pass its path)\n");
        return 1;
    }
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(d.filePath(QStringLiteral("lock"))).constData(), 1);
    for (int i = 0; i < folders; ++i) {
        const QString f = d.filePath(QStringLiteral("Data/office%1/DB_NOBELSA2012.FDB").arg(i + 1, 2, 10, QLatin1Char('0')));
        QDir().mkpath(QFileInfo(f).path());
        QFile::copy(seed, f);
        QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const Credentials login;
    QElapsedTimer t;

    t.start();
    const QStringList list = collectDatabaseList(d.path(), {});
    const double searchS = t.nsecsElapsed() / 1e9;

    std::map<QString, int> prepared;  // the statements the first run prepares, by their first words
    nb::db::setPlanObserver([&prepared](const QString& sql, const QString&) {
        ++prepared[sql.simplified().left(40)];
    });
    const double firstCpu0 = cpuMs();
    t.restart();
    auto results = upgradeDatabases(list, login);
    const double firstS = t.nsecsElapsed() / 1e9;
    const double firstCpu = (cpuMs() - firstCpu0) / std::max(1, folders);
    nb::db::setPlanObserver({});
    int failed = 0;
    for (const auto& r : results)
        if (!r.opened)
            ++failed;

    // The idle run over the upgraded folders, and its floor: only opening and closing each
    // database. Both are taken in turns, `passes` times, and their medians shown: the
    // machine's load changes from one pass to the next.
    // The processor time of each is shown beside it: on a loaded machine it varies far less
    // than the wall time, which waits on the disk and for a processor.
    std::vector<double> idleMs, attachMs, idleCpu, attachCpu;
    for (int pass = 0; pass < passes; ++pass) {
        double c0 = cpuMs();
        t.restart();
        results = upgradeDatabases(list, login);
        idleMs.push_back(t.nsecsElapsed() / 1e6 / std::max(1, folders));
        idleCpu.push_back((cpuMs() - c0) / std::max(1, folders));
        c0 = cpuMs();
        t.restart();
        for (const QString& db : list) {
            nb::db::Connection c;
            c.open(db, login.user, login.password);
            c.close();
        }
        attachMs.push_back(t.nsecsElapsed() / 1e6 / std::max(1, folders));
        attachCpu.push_back((cpuMs() - c0) / std::max(1, folders));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };

    std::printf("%d data folders (%d found, %d not opened)\n", folders, static_cast<int>(list.size()), failed);
    std::printf("search     : %.3f s\n", searchS);
    std::printf("first run  : %.2f s (%.0f ms per database, processor %.0f ms)\n", firstS,
                1000 * firstS / std::max(1, folders), firstCpu);
    std::printf("open+close : %.0f ms per database, processor %.0f ms (medians of %d passes)\n", median(attachMs),
                median(attachCpu), passes);
    std::printf("idle run   : %.0f ms per database, processor %.0f ms (medians of %d passes)\n", median(idleMs),
                median(idleCpu), passes);
    if (std::getenv("NB_BENCH_PREPARED")) {
        int all = 0;
        for (const auto& [sql, n] : prepared)
            all += n;
        std::printf("statements prepared by the first run: %d per database\n", all / std::max(1, folders));
        for (const auto& [sql, n] : prepared)
            std::printf("  %5d  %s\n", n / std::max(1, folders), qPrintable(sql));
    }
    if (!results.empty()) {
        QStringList ran;
        for (const StepResult& s : results.front().steps)
            if (s.ran)
                ran << s.label;
        std::printf("steps that still ran on the last idle run: %d (%s)\n", static_cast<int>(ran.size()),
                    qPrintable(ran.join(QStringLiteral(" "))));
    }
    return 0;
}
