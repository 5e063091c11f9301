// Importing a service-code file of 20,000 lines into a fresh embedded database: prints the
// time of reading and checking the file, of the whole import, and lines per second.

#include "ServiceCodeFixture.h"
#include "UnitServiceCodeImport.h"
#include "tests/support/TempDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;

    nb::test::TempDatabase db;
    shelltest::createServiceCodeTable(db.connection());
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

    QElapsedTimer t;
    t.start();
    const ServiceCodeParseResult parsed = ParseServiceCodeFile(content, 13);
    const qint64 parseMs = t.elapsed();
    if (!parsed.ok) {
        std::fprintf(stderr, "parse failed at line %d\n", parsed.failedLine);
        return 1;
    }

    t.restart();
    auto& c = db.connection();
    const ServiceCodeImportResult r = ImportServiceCodes(c, c.defaultTransaction(), version.path(), 20250101);
    const qint64 ms = t.elapsed();
    if (r.outcome != ServiceCodeImportOutcome::Imported) {
        std::fprintf(stderr, "import failed: %s\n", r.message.toUtf8().constData());
        return 1;
    }
    std::printf("service-code import: %d lines, parse %lld ms, whole import %lld ms, %.0f lines/s (target: under 1000 ms)\n",
                r.lines, static_cast<long long>(parseMs), static_cast<long long>(ms),
                ms > 0 ? r.lines * 1000.0 / ms : 0.0);
    return 0;
}
