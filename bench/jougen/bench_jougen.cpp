// Upper-limit management results of one month: the result list read and the result sheets
// read and laid out into their pages, and the report's rendering of those sheets into printed
// pages (TRepJougenKanri), on a working database holding `results` heads of `lines` office
// lines each (defaults 300 x 3). Runs offscreen.
//
//     bench_jougen [results] [lines]

#include "Rep_JougenKanri.h"
#include "claims/UnitJougenKanri.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace nb::claims;

// Times three stages of the upper-limit management results on one generated month: reading the
// result list, reading the sheets and building their pages, and reading them again for the printed
// report. Recipients and results are first written through the connection's default transaction
// and committed. Each measurement then opens and commits that same transaction itself, so no run
// may leave it open for the next. The figures are the worst of five runs, and a figure at or over
// its limit only adds a note to the printed line, while the exit code stays 0.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int results = argc > 1 ? std::atoi(argv[1]) : 300;
    const int perHead = argc > 2 ? std::atoi(argv[2]) : 3;
    constexpr int kMonth = 202405;

    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    {
        nb::db::Query q(db, &tr);
        q.setSql(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, NOT_USE, TAJIGYOUSYO) "
                                "VALUES (1, '1310000001', '本事業所', 0, 0)"));
        q.execute();
        q.setSql(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, KANA, JYUKYUSYA_NO, "
                                "HONNIN_GENDO_YEN, SIKYU_SICHOSON_ID, RIYOUSYA_FUTAN_JIGYOUSYO) "
                                "VALUES (:ID, 1, :NAME, :KANA, :NO, 37200, 131016, 1)"));
        for (int r = 1; r <= results; ++r) {
            q.paramByName(QStringLiteral("ID")).setInteger(r);
            q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("利用者%1").arg(r));
            q.paramByName(QStringLiteral("KANA")).setString(QStringLiteral("ﾘﾖｳｼｬ%1").arg(r, 4, 10, QLatin1Char('0')));
            q.paramByName(QStringLiteral("NO")).setString(QStringLiteral("%1").arg(r, 10, 10, QLatin1Char('0')));
            q.execute();
        }
        for (int r = 1; r <= results; ++r) {
            TJougenHead h;
            // Head r belongs to recipient r, and HistoryNo 1 matches the HISTORY_NO of the
            // recipient row inserted above.
            h.RiyousyaId = r;
            h.HistoryNo = 1;
            h.JougenMonth = kMonth;
            h.Sakusei = 1;
            h.KanriKekka = 3;
            std::vector<TJougenOfficeLine> lines;
            // The number is padded to ten digits, so k = 0 gives 1310000001, the number of the
            // office inserted first. At the default of three lines the amounts of 12400 add up to
            // 37200, the HONNIN_GENDO_YEN of each recipient.
            for (int k = 0; k < perHead; ++k)
                lines.push_back({QStringLiteral("13100000%1").arg(k + 1, 2, 10, QLatin1Char('0')), QStringLiteral("事業所%1").arg(k + 1),
                                 100000, 12400, 12400});
            SaveJougenResult(db, tr, h, lines);
        }
        // Ends the transaction that filled the tables, so that the first timed run can start its
        // own.
        tr.commit();
    }
    auto worstOf = [](int runs, auto fn) {
        double worst = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            fn();
            worst = std::max(worst, t.nsecsElapsed() / 1e9);
        }
        return worst;
    };
    // The timed lambdas set these by reference, so they hold the last run's counts, which are
    // printed beside the worst time.
    std::size_t rows = 0, pages = 0;
    const double list = worstOf(5, [&] {
        tr.start();
        rows = ReadJougenResultList(db, tr, kMonth).size();
        tr.commit();
    });
    std::printf("result list of %zu results read: %.3f s%s\n", rows, list, list < 0.2 ? "" : "   OVER 0.2 s");
    const double sheets = worstOf(5, [&] {
        tr.start();
        // The transaction covers only the reading. The pages are built from the inputs in memory
        // after the commit, but still inside the timed run.
        const auto inputs = ReadJougenSheetInputs(db, tr, kMonth);
        tr.commit();
        pages = BuildJougenSheets(inputs).Pages.size();
    });
    std::printf("%zu result sheets read and laid out into their pages: %.3f s%s\n", pages, sheets,
                sheets < 1.5 ? "" : "   OVER 1.5 s");
    std::size_t rendered = 0;
    const double report = worstOf(5, [&] {
        tr.start();
        // The sheets are read again here, so this figure includes the database work as well as the
        // rendering.
        const auto inputs = ReadJougenSheetInputs(db, tr, kMonth);
        tr.commit();
        TRepJougenKanri rep;
        rep.SetSheets(kMonth, inputs);
        rendered = rep.LayoutAllPages().size();
    });
    std::printf("%zu result sheets read and rendered by the report: %.3f s%s\n", rendered, report,
                report < 1.5 ? "" : "   OVER 1.5 s");
    return 0;
}
