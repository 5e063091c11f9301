// What the care-worker activity form waits for, on an embedded working database: the worker
// list of 300 workers with their pay-row marks, opening a worker with 400 activity rows (the
// rows with their recipients' names, each mapped to its grid cells, and the pay row), and the
// automatic computation of that worker from 300 visit lines (with 100 manual rows kept).
// Each figure is the best of five runs. Usage: bench_helper_jisseki [workers] [lines] [manual]

#include "UnitHelperJissekiDb.h"
#include "UnitHelperPayDb.h"
#include "tests/support/WorkingDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace UnitHelperPay;

namespace {
// Seeds workers, recipients, visit lines for worker 1, manual rows and pay rows, commits them, and
// then times the three operations. The helper here runs a callable several times and returns the
// fastest run in milliseconds; results leave the callables through captured variables. The
// automatic computation is timed first, so that its rows are already in place beside the manual
// ones when worker 1 is opened. A failed computation or an exception ends the program with exit
// code 1.
template <class F>
double bestOf(int runs, F&& f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int workers = argc > 1 ? std::atoi(argv[1]) : 300;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 300;
    const int manual = argc > 3 ? std::atoi(argv[3]) : 100;
    // Year times 100 plus month; the visit dates are built from it as month * 100 + day.
    constexpr int month = 202404;
    try {
        nb::test::WorkingDatabase wdb;
        auto& c = wdb.connection();
        // Clears the table first, so that office 1, which the visit lines refer to, is the only
        // one in it.
        wdb.exec(QStringLiteral("DELETE FROM M_JIGYOSYA"));
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SIEN_KUBUN_ID) VALUES (1, 1)"));
        // These are created without a transaction of their own; their inserts are made permanent
        // by the commit of the connection's default transaction below.
        nb::db::Query helper(c), recipient(c), line(c), salary(c);
        helper.setSql(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, HELPER_KANA, NON_DISPLAY) "
                                     "VALUES (:ID, :NO, :NAME, :KANA, 0)"));
        for (int h = 1; h <= workers; ++h) {
            helper.paramByName(QStringLiteral("ID")).setInteger(h);
            helper.paramByName(QStringLiteral("NO")).setString(QString::number(h));
            helper.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("職員%1").arg(h));
            // The number is padded to four digits so that text order equals number order: 0002
            // sorts before 0010, which unpadded numbers would not do. This holds up to 9999
            // workers.
            helper.paramByName(QStringLiteral("KANA")).setString(QStringLiteral("ｼｮｸｲﾝ%1").arg(h, 4, 10, QLatin1Char('0')));
            helper.execute();
        }
        recipient.setSql(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, USED_FLAG, RIYOUSYA_NAME, KANA) "
                                        "VALUES (:ID, :H, :U, :NAME, 'ｱ')"));
        // Forty recipients with two history rows each, and only the second has USED_FLAG 1. The
        // names differ by history number, so a lookup by id alone would find two names.
        for (int r = 1; r <= 40; ++r)
            for (int hist = 1; hist <= 2; ++hist) {
                recipient.paramByName(QStringLiteral("ID")).setInteger(r);
                recipient.paramByName(QStringLiteral("H")).setInteger(hist);
                recipient.paramByName(QStringLiteral("U")).setInteger(hist == 2 ? 1 : 0);
                recipient.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("利用者%1の%2").arg(r).arg(hist));
                recipient.execute();
            }
        // The last literals set HELPER_ID1 to 1 and HELPER_ID2 to 0 on every line, so the visits
        // all belong to worker 1, the one computed and opened below.
        line.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
            "SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, SERVICE_JIKAN_TANI, "
            "SERVICE_JIKANTAI, HELPER_NUMBER, HELPER_ID1, HELPER_ID2) VALUES (:ID, 1, 1, :R, :D, :N, "
            "111111, :S, :E, :U, :B, 1, 1, 0)"));
        for (int i = 0; i < lines; ++i) {
            line.paramByName(QStringLiteral("ID")).setInteger(i + 1);
            // Cycles through ids 1 to 40, the recipients inserted above; a larger range here would
            // produce lines without a recipient.
            line.paramByName(QStringLiteral("R")).setInteger(1 + i % 40);
            // The remainder gives days 1 to 30, all valid in April. A month with fewer days would
            // need a smaller divisor.
            line.paramByName(QStringLiteral("D")).setInteger(month * 100 + 1 + i % 30);
            line.paramByName(QStringLiteral("N")).setInteger(1 + i % 2);
            // Starts run from 06:00 to 21:00 and the end is one hour later, at most 22:00, so no
            // visit crosses midnight. Both are padded to two digits.
            line.paramByName(QStringLiteral("S")).setString(QStringLiteral("%1:00").arg(6 + i % 16, 2, 10, QLatin1Char('0')));
            line.paramByName(QStringLiteral("E")).setString(QStringLiteral("%1:00").arg(7 + i % 16, 2, 10, QLatin1Char('0')));
            line.paramByName(QStringLiteral("U")).setInteger(1 + i % 8);
            line.paramByName(QStringLiteral("B")).setInteger(i % 4);
            line.execute();
        }
        for (int i = 0; i < manual; ++i) {
            // Asked for again on each pass, because the insert that follows uses up the id just
            // returned.
            const int id = UnitHelperJisseki::NextJissekiId(c);
            UnitHelperJisseki::InsertManualRow(c, id, 1, month, 1 + i % 30);
        }
        // Every other worker has a pay row (the list's marks).
        for (int h = 2; h <= workers; h += 2)
            THelperPayDb(c, month).WriteSalaryRow(h, THelperSalary{});
        // Ends the seeding before the first timer starts, so its commit is not charged to a
        // measured run.
        c.defaultTransaction().commit();

        // One callable that takes a piece of work expecting a connection. The computation receives
        // it as an argument, and the two read measurements call it directly.
        const auto run = DefaultTransactionWork(c);
        TKeisanResult result;
        // The list {1} limits the work to worker 1. The five runs use the same database, so the
        // later ones start from the state the earlier ones left.
        const double keisan = bestOf(5, [&] { result = AutoKeisan(c, month, {1}, run); });
        // Each run overwrites the result, so this looks at the last one. It comes before the other
        // measurements because opening the worker relies on the computed rows.
        if (!result.Failures.empty()) {
            std::fprintf(stderr, "computation failed: %s\n", qPrintable(result.Failures.front().Error));
            return 1;
        }

        std::size_t listed = 0;
        const double list = bestOf(5, [&] {
            run([&](nb::db::Connection& db) { listed = UnitHelperJisseki::ReadHelperList(db, month).size(); });
        });
        std::size_t rows = 0;
        const double open = bestOf(5, [&] {
            run([&](nb::db::Connection& db) {
                const auto katudou = UnitHelperJisseki::ReadKatudou(db, 1, month);
                std::size_t filled = 0;
                // Maps every row to its cells, as opening the form would, and looks at one cell so
                // that the mapping's result is used.
                for (const auto& r : katudou)
                    filled += UnitHelperJisseki::CellsOfRow(r)[2].isEmpty() ? 0 : 1;
                // Carries the row count out through both lambdas for the printed line.
                rows = katudou.size();
                (void)UnitHelperJisseki::ReadSalary(db, 1, month);
                (void)filled;
            });
        });
        std::printf("worker list: %zu workers in %.1f ms\n", listed, list);
        std::printf("open a worker: %zu activity rows mapped to grid cells, and the pay row, in %.1f ms\n", rows, open);
        std::printf("automatic computation of one worker: %d visit lines (%d manual rows kept) in %.1f ms\n", lines, manual, keisan);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_helper_jisseki: %s\n", e.what());
        return 1;
    }
    return 0;
}
