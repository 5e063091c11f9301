// Inserts rows with ten bound parameters in one transaction into an embedded database in a
// temporary folder, reads them back, and prints rows per second each way.
//
//   bench_db [rows]      (default 100000)

#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using nb::db::Connection;
using nb::db::DbError;
using nb::db::Query;

// Times the database layer in both directions on one table: a loop of executions of a single
// prepared insert, then a full read that converts every field. The table has to be committed
// before the insert is prepared, and the rows before the read is timed. The count read back is
// compared with the count written before any speed is printed. A mismatch or a database error ends
// the program with exit code 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/nb-bench-db-XXXXXX"));
    if (!tmp.isValid()) { std::fprintf(stderr, "no temporary folder\n"); return 1; }
    // A private lock folder: the benchmark shares nothing with running programs or tests.
    QDir(tmp.path()).mkpath(QStringLiteral("lock"));
    // Set before the first database call, because the engine takes its lock folder from the
    // environment when it starts up.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(tmp.path() + QStringLiteral("/lock")));
    const QString path = tmp.path() + QStringLiteral("/bench.fdb");
    try {
        Connection::create(path, QStringLiteral("SYSDBA"), QString());
        Connection db;
        db.open(path, QStringLiteral("SYSDBA"), QString());
        db.executeImmediate(QStringLiteral(
            "CREATE TABLE R_BENCH (ID INTEGER NOT NULL, RIYOUSYA_ID INTEGER, SERVICE_DATE "
            "INTEGER, START_TIME INTEGER, END_TIME INTEGER, SERVICE_CODE VARCHAR(10), "
            "UNITS INTEGER, AMOUNT INTEGER, NAME VARCHAR(40), NOTE VARCHAR(100))"));
        // Firebird carries out table creation at commit, so the insert could not be prepared
        // against R_BENCH before this.
        db.defaultTransaction().commit();

        // Full-width kanji, the variant forms 髙 and 﨑, half-width katakana and the
        // single-character signs ㈱ and ① take turns, so the text conversion meets more than plain
        // ASCII.
        const QString names[] = {QStringLiteral("山田 太郎"), QStringLiteral("髙橋 﨑子"),
                                 QStringLiteral("ｻﾄｳ ｲﾁﾛｳ"), QStringLiteral("㈱福祉サービス①")};
        Query ins(db);
        ins.setSql(QStringLiteral(
            "INSERT INTO R_BENCH VALUES (:ID, :RID, :SD, :ST, :ET, :CODE, :UNITS, :AMOUNT, "
            ":NAME, :NOTE)"));
        // Prepared, and its parameters looked up by name, before the timer starts. The loop then
        // measures only setting values and executing. The references belong to this statement, so
        // its SQL must not be replaced while they are in use.
        ins.prepare();
        auto& pId = ins.paramByName(QStringLiteral("ID"));
        auto& pRid = ins.paramByName(QStringLiteral("RID"));
        auto& pSd = ins.paramByName(QStringLiteral("SD"));
        auto& pSt = ins.paramByName(QStringLiteral("ST"));
        auto& pEt = ins.paramByName(QStringLiteral("ET"));
        auto& pCode = ins.paramByName(QStringLiteral("CODE"));
        auto& pUnits = ins.paramByName(QStringLiteral("UNITS"));
        auto& pAmount = ins.paramByName(QStringLiteral("AMOUNT"));
        auto& pName = ins.paramByName(QStringLiteral("NAME"));
        auto& pNote = ins.paramByName(QStringLiteral("NOTE"));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < rows; ++i) {
            pId.setInteger(i);
            pRid.setInteger(1000 + i % 97);
            pSd.setInteger(20240401 + i % 30);
            // The remainder is taken before the multiplication, so starts run from 900 to 1600 and
            // each end is 100 later: i = 9 gives 1000 and 1100.
            pSt.setInteger(900 + i % 8 * 100);
            pEt.setInteger(1000 + i % 8 * 100);
            pCode.setString(QStringLiteral("11%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
            pUnits.setInteger(250 + i % 400);
            // Integer arithmetic drops the fraction: i = 1 gives 251 * 1120 / 100 = 2811, not
            // 2811.2. The largest product, 649 * 1120 = 726880, is far inside the int range.
            pAmount.setInteger((250 + i % 400) * 1120 / 100);
            pName.setString(names[i % 4]);
            // Every fifth row stores a null, so both directions also handle missing values.
            if (i % 5 == 0) pNote.setNull();
            else pNote.setString(QStringLiteral("身体介護 ") + QString::number(i));
            ins.execute();
        }
        // The commit is inside the timed span, so the insert speed covers making the rows
        // permanent.
        db.defaultTransaction().commit();
        const double insSec = t.nsecsElapsed() / 1e9;

        Query sel(db);
        sel.setSql(QStringLiteral("SELECT * FROM R_BENCH"));
        t.restart();
        qint64 n = 0, sum = 0, textLen = 0;
        for (sel.open(); !sel.eof(); sel.next()) {
            ++n;
            for (int f = 0; f < sel.fieldCount(); ++f) {
                auto& fld = sel.field(f);
                // Fields 5, 8 and 9 are CODE, NAME and NOTE, the text columns; the others are
                // integers. The indexes follow the column order of CREATE TABLE, so a column added
                // there has to be reflected here. The totals are printed as a checksum, so every
                // converted value is used.
                if (f == 5 || f >= 8) textLen += fld.asString().size();
                else sum += fld.asInteger();
            }
        }
        sel.close();
        const double selSec = t.nsecsElapsed() / 1e9;
        db.close();
        // Checked before the figures are printed, so a short or long read never shows up as a
        // speed.
        if (n != rows) { std::fprintf(stderr, "read %lld rows, wrote %d\n", n, rows); return 1; }
        std::printf("insert: %d rows in %.3f s = %.0f rows/s\n", rows, insSec, rows / insSec);
        std::printf("read:   %lld rows in %.3f s = %.0f rows/s (checksum %lld/%lld)\n", n, selSec,
                    n / selSec, sum, textLen);
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
