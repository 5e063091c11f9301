// Computes a month's care-worker pay for 50 workers with 300 delivered visit lines each
// (every third with a car fare) on an embedded working database, and prints the time of the
// whole run (prices, lines, deletes, activity rows and pay rows, one commit per worker) and of
// a second run that replaces what the first wrote. Usage: bench_pay [workers] [lines]

#include "UnitHelperPayDb.h"
#include "tests/support/WorkingDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace UnitHelperPay;

// The fill is committed before any clock starts. Two timed AutoKeisan runs over the same workers
// and month follow, and then one pass that does the same work step by step to split up the time.
// An argument that is not a number becomes 0 through atoi and gives an empty run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int workers = argc > 1 ? std::atoi(argv[1]) : 50;
    const int perWorker = argc > 2 ? std::atoi(argv[2]) : 300;
    try {
        nb::test::WorkingDatabase wdb;
        auto& c = wdb.connection();
        // The table is emptied first, so that offices 1 and 2 can be inserted whatever offices the
        // working database starts with. The visit lines below refer to just these two.
        wdb.exec(QStringLiteral("DELETE FROM M_JIGYOSYA"));
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SIEN_KUBUN_ID) VALUES (1, 1)"));
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SIEN_KUBUN_ID) VALUES (2, 2)"));
        nb::db::Query line(c), gai(c);
        line.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
            "SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, SERVICE_JIKAN_TANI, "
            "SERVICE_JIKANTAI, HELPER_NUMBER, HELPER_ID1, HELPER_ID2) VALUES (:ID, :OFFICE, 1, :R, :D, :N, "
            "111111, :S, :E, :U, :B, 1, :H, 0)"));
        gai.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, RIYOUSYA_ID, SERVICE_GAI_ID, SERVICE_YEN, "
            "CAR_FARE) VALUES (:ID, :R, 999, 300, 1)"));
        // The id runs on across workers and is not reset for each one, so no two lines share it.
        // With 300 lines each, worker 1 has ids 1 to 300 and worker 2 has 301 to 600.
        int id = 0;
        for (int h = 1; h <= workers; ++h)
            for (int i = 0; i < perWorker; ++i) {
                ++id;
                line.paramByName(QStringLiteral("ID")).setInteger(id);
                line.paramByName(QStringLiteral("OFFICE")).setInteger(1 + i % 2);
                line.paramByName(QStringLiteral("R")).setInteger(1 + i % 40);
                // The remainder keeps the date between 20240401 and 20240430, inside the month
                // 202404 that is calculated below.
                line.paramByName(QStringLiteral("D")).setInteger(20240401 + i % 30);
                line.paramByName(QStringLiteral("N")).setInteger(1 + i % 3);
                // Starts run from 6:00 to 21:00 and ends from 7:00 to 22:00, so each visit lasts
                // one hour and none crosses midnight. A one-digit hour is padded with a space, not
                // a zero.
                line.paramByName(QStringLiteral("S")).setString(QStringLiteral("%1:00").arg(6 + i % 16, 2));
                line.paramByName(QStringLiteral("E")).setString(QStringLiteral("%1:00").arg(7 + i % 16, 2));
                line.paramByName(QStringLiteral("U")).setInteger(1 + i % 8);
                line.paramByName(QStringLiteral("B")).setInteger(i % 4);
                line.paramByName(QStringLiteral("H")).setInteger(h);
                line.execute();
                // Holds for i = 0, 3, 6 and so on, which is 100 of 300 lines. The row carries the
                // id of the visit line just inserted, and that ties the fare to its visit.
                if (i % 3 == 0) {
                    gai.paramByName(QStringLiteral("ID")).setInteger(id);
                    gai.paramByName(QStringLiteral("R")).setInteger(1 + i % 40);
                    gai.execute();
                }
            }
        c.defaultTransaction().commit();

        std::vector<int> ids;
        for (int h = 1; h <= workers; ++h)
            ids.push_back(h);
        // Both passes take the same workers and month, so the second one meets the rows the first
        // one left and has to replace them.
        for (const char* label : {"first run", "second run"}) {
            QElapsedTimer t;
            t.start();
            const TKeisanResult r = AutoKeisan(c, 202404, ids, DefaultTransactionWork(c));
            const qint64 ms = t.elapsed();
            // A run can fail as a whole, with PriceError, or for single workers, with Failures.
            // Entry 0 is read only when Failures has one; otherwise the message is PriceError.
            if (!r.Failures.empty() || !r.PriceError.isEmpty()) {
                std::fprintf(stderr, "failed: %s\n", qPrintable(r.Failures.empty() ? r.PriceError : r.Failures[0].Error));
                return 1;
            }
            std::printf("%s: %d workers x %d lines (%d activity rows): %lld ms\n", label, workers, perWorker,
                        workers * perWorker, static_cast<long long>(ms));
        }
        {
            // Where the time goes: the reads, then one worker's delete, rows and pay row.
            QElapsedTimer t;
            t.start();
            THelperPayDb db(c, 202404);
            auto lines = db.ReadServiceLines(ids);
            // The prices are worked out once for the month and shared by all workers, so they
            // count as reading and not as part of a worker's insert.
            const THelperTanka tanka = HelperTankaForMonth(db.ReadTankaRows(), 202404);
            const qint64 readMs = t.elapsed();
            qint64 deleteMs = 0, insertMs = 0, salaryMs = 0, commitMs = 0;
            for (int h : ids) {
                t.restart();
                db.DeleteMonthData(h);
                // restart returns the milliseconds since the last start and begins anew, so each
                // call closes one step and opens the next. The values are whole milliseconds, so a
                // step shorter than one can add 0 to its sum.
                deleteMs += t.restart();
                db.WriteJisseki(h, MakeJissekiRows(202404, tanka, lines[h]));
                insertMs += t.restart();
                db.WriteSalary(h);
                salaryMs += t.restart();
                // The commit is timed apart from the pay row, so that its cost does not hide in
                // the figure for the last write.
                c.defaultTransaction().commit();
                commitMs += t.restart();
            }
            std::printf("parts: read %lld ms, delete %lld ms, insert %lld ms, pay rows %lld ms, commits %lld ms\n",
                        static_cast<long long>(readMs), static_cast<long long>(deleteMs),
                        static_cast<long long>(insertMs), static_cast<long long>(salaryMs),
                        static_cast<long long>(commitMs));
        }
        // By now three passes have written the same month. Counts at a multiple of one pass would
        // show that rows were added and not replaced.
        const int rows = wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_HELPER_JISSEKI")).toInt();
        const int pays = wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_HELPER_SALARY")).toInt();
        std::printf("rows written: %d activity, %d pay\n", rows, pays);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
