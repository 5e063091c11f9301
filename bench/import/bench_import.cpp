// Importing a service-code file of 20,000 lines into a fresh embedded database, against the
// same parsed rows inserted through one prepared statement into another fresh database.
// Prints the parse time, both times (median of the rounds) and, last, their ratio.
//   bench_import [lines] [rounds]

#include "ServiceCodeFixture.h"
#include "UnitServiceCodeImport.h"
#include "platform/db/Database.h"
#include "tests/support/TempDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir version;
    QStringList rows;
    rows.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        const QString item = i % 10 == 0 ? QStringLiteral("A%1").arg(i % 1000, 3, 10, QLatin1Char('0'))
                                         : QString::number(1000 + i % 9000);
        rows << shelltest::csvLine(QString::number(11 + i / 9000), item,
                                   QStringLiteral("身体介護日中%1・基本").arg(i));
    }
    const QByteArray content = shelltest::cp932Lines(rows);
    shelltest::writeRevision(version.path(), 13, content);

    std::vector<double> parseUs, importMs, insertMs, ratios;
    int imported = 0;
    // The parse alone is short beside the inserts: it is timed 21 times for a steadier median.
    for (int k = 0; k < 21; ++k) {
        QElapsedTimer t;
        t.start();
        const ServiceCodeParseResult parsed = ParseServiceCodeFile(content, 13);
        parseUs.push_back(t.nsecsElapsed() / 1000.0);
        if (!parsed.ok) {
            std::fprintf(stderr, "parse failed at line %d\n", parsed.failedLine);
            return 1;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        const ServiceCodeParseResult parsed = ParseServiceCodeFile(content, 13);
        if (!parsed.ok) {
            std::fprintf(stderr, "parse failed at line %d\n", parsed.failedLine);
            return 1;
        }

        // The whole import: reading the file, checking every line, inserting, committing.
        nb::test::TempDatabase importDb;
        shelltest::createServiceCodeTable(importDb.connection());
        auto& ic = importDb.connection();
        t.restart();
        const ServiceCodeImportResult r = ImportServiceCodes(ic, ic.defaultTransaction(), version.path(), 20250101);
        importMs.push_back(t.nsecsElapsed() / 1e6);
        if (r.outcome != ServiceCodeImportOutcome::Imported) {
            std::fprintf(stderr, "import failed: %s\n", r.message.toUtf8().constData());
            return 1;
        }
        imported = r.lines;

        // The floor: the rows already parsed, through one prepared statement, one commit.
        nb::test::TempDatabase insertDb;
        shelltest::createServiceCodeTable(insertDb.connection());
        auto& pc = insertDb.connection();
        auto& tr = pc.defaultTransaction();
        t.restart();
        if (!tr.active())
            tr.start();
        QString error;
        if (InsertServiceCodeRows(pc, tr, 13, 20250101, parsed.rows, &error, {}) >= 0) {
            std::fprintf(stderr, "insert failed: %s\n", error.toUtf8().constData());
            return 1;
        }
        tr.commit();
        insertMs.push_back(t.nsecsElapsed() / 1e6);
        ratios.push_back(importMs.back() / insertMs.back());
        std::fprintf(stderr, "round %d: import %.1f ms, insert %.1f ms\n", round + 1, importMs.back(), insertMs.back());
    }

    const double parse = median(parseUs);
    std::printf("service-code import: %d lines, %d rounds (medians)\n", imported, rounds);
    std::printf("parse %.1f ms (%.2f us a line, median of 21), whole import %.1f ms, rows through one prepared statement %.1f ms\n",
                parse / 1000, parse / std::max(1, imported), median(importMs), median(insertMs));
    std::printf("ratio to insert: %.2f\n", median(ratios));
    return 0;
}
