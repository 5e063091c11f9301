// The pay documents at office size on an embedded working database: the activity record of
// 50 workers with 300 rows each (about 450 pages): time from the entry (reads included) to
// the first page shown, the whole paced preview, and the layout of every page by the engine
// alone; then the wage ledger of 100 workers with twelve pay rows each.
// Usage: bench_pay_reports [workers] [rows]
#include "DataModule1.h"
#include "Rep_HelperJisseki_H1810.h"
#include "Rep_HelperTingin.h"
#include "UnitHelperPayPrintDb.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// Every page of the report by the engine alone, with the report's page hooks.
int layoutAll(TBaseLRep& r, int* texts = nullptr)
{
    // The handlers are called directly with a null sender, because no user action starts them
    // here. The preparation comes before the first page is asked for.
    r.ActPrintPrepareExecute(nullptr);
    r.LightRep1.beginPreview();
    int pages = 0;
    // The report itself says when it is finished, so its page hooks have to move it forward or the
    // loop does not end. The test comes before the first page, so a report that is already at its
    // end gives 0 pages.
    while (!r.IsReportEnd()) {
        r.ActPageBeforePrint.execute(nullptr);
        const nb::report::Page page = r.LightRep1.layoutNextPage();
        // The number of texts is added to what the caller passes in, so the caller has to start it
        // at 0. A null pointer leaves the counting out.
        if (texts)
            *texts += int(page.texts().size());
        r.ActPageAfterPrint.execute(nullptr);
        ++pages;
    }
    r.LightRep1.endPreview();
    return pages;
}

} // namespace

// Fills the database, then measures four things in turn: the separate reads, the preview through
// the event loop, the layout by the engine alone, and the wage ledger. The activity record uses
// the month 201905 and the ledger the year 2019, and the fill writes rows for both.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int workers = argc > 1 ? std::atoi(argv[1]) : 50;
    const int perWorker = argc > 2 ? std::atoi(argv[2]) : 300;
    try {
        auto dm = std::make_unique<TDM1>();   // outlives the database, which detaches it
        nb::test::WorkingDatabase wdb;
        auto& c = wdb.connection();
        {
            // The three queries share this one transaction, and the block ends them before the
            // database is attached to the data module.
            nb::db::Transaction tr(c);
            nb::db::Query helper(c, &tr), row(c, &tr), salary(c, &tr);
            helper.setSql(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, HELPER_KANA, SIKAKU_ID1) "
                                         "VALUES (:ID, :NO, :NAME, :KANA, 1)"));
            row.setSql(QStringLiteral("INSERT INTO R_HELPER_JISSEKI (HELPER_ID, YYYYMM, DD, RIYOUSYA_ID, START_JIKAN, END_JIKAN, "
                                      "SERVICE_JIKAN, KINGAKU_1, KINGAKU_2, KINGAKU_6) VALUES (:H, 201905, :DD, 0, :S, :E, 3, :K1, :K2, :K6)"));
            salary.setSql(QStringLiteral("INSERT INTO R_HELPER_SALARY (HELPER_ID, YYYYMM, SIKYU_1, SIKYU_10, SIKYU_15, KOUJO_10, KOUJO_15, MODE) "
                                         "VALUES (:H, :YM, :A, :A, :A, :A, :A, 0)"));
            // The ledger needs 100 workers even when fewer are asked for. With the default of 50,
            // workers 51 to 100 get a name and pay rows but no activity rows.
            for (int h = 1; h <= std::max(workers, 100); ++h) {
                helper.paramByName(QStringLiteral("ID")).setInteger(h);
                helper.paramByName(QStringLiteral("NO")).setString(QString::number(h));
                helper.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("ヘルパー%1").arg(h));
                // Zeros pad the number to three digits, so that the readings sort as text in
                // number order up to 999: 007 comes before 010.
                helper.paramByName(QStringLiteral("KANA")).setString(QStringLiteral("ﾍﾙﾊﾟｰ%1").arg(h, 3, 10, QLatin1Char('0')));
                helper.execute();
                for (int m = 1; m <= 12; ++m) {
                    salary.paramByName(QStringLiteral("H")).setInteger(h);
                    // Gives 201901 to 201912, the twelve months of the year that the ledger
                    // prints.
                    salary.paramByName(QStringLiteral("YM")).setInteger(201900 + m);
                    // One value fills five columns, because the statement names :A five times. It
                    // changes with worker and month: worker 3 in month 5 gets 100035.
                    salary.paramByName(QStringLiteral("A")).setInteger(100000 + h * 10 + m);
                    salary.execute();
                }
            }
            for (int h = 1; h <= workers; ++h)
                for (int i = 0; i < perWorker; ++i) {
                    row.paramByName(QStringLiteral("H")).setInteger(h);
                    // May has 31 days, so each day made here exists. With 300 rows, days 1 to 21
                    // get ten rows and the rest nine.
                    row.paramByName(QStringLiteral("DD")).setInteger(1 + i % 31);
                    // Starts run from 08:00 to 17:00, and each end is an hour and a half later,
                    // from 09:30 to 18:30.
                    row.paramByName(QStringLiteral("S")).setString(QStringLiteral("%1:00").arg(8 + i % 10, 2, 10, QLatin1Char('0')));
                    row.paramByName(QStringLiteral("E")).setString(QStringLiteral("%1:30").arg(9 + i % 10, 2, 10, QLatin1Char('0')));
                    // Exactly one of K1 and K2 is above zero in a row: 3000 in K1 for odd i, 2250
                    // in K2 for even i. K6 adds 300 on every third row, so i = 3 gives 3000, 0 and
                    // 300.
                    row.paramByName(QStringLiteral("K1")).setInteger(i % 2 ? 3000 : 0);
                    row.paramByName(QStringLiteral("K2")).setInteger(i % 2 ? 0 : 2250);
                    row.paramByName(QStringLiteral("K6")).setInteger(i % 3 ? 0 : 300);
                    row.execute();
                }
            tr.commit();
        }
        // The reads below open their work through the global DM1, so it is set and attached to the
        // database before any of them runs.
        DM1 = dm.get();
        wdb.attach(*DM1);

        QElapsedTimer t;
        t.start();
        {
            TDM1::Work work(*DM1);
            const auto helpers = UnitHelperPayPrint::ReadJissekiHelpers(work.db(), 201905, 0);
            // a, b and c2 are readings of one clock that keeps running, so the output prints
            // differences: b - a for the names and c2 - b for the rows. The first figure also
            // holds the opening of the work.
            const double a = t.nsecsElapsed() / 1e9;
            const auto names = UnitHelperPayPrint::ReadRecipientNames(work.db(), 201905, 0);
            const double b = t.nsecsElapsed() / 1e9;
            const auto rows = UnitHelperPayPrint::ReadJissekiRows(work.db(), 201905, 1, names);
            const double c2 = t.nsecsElapsed() / 1e9;
            work.commit();
            std::printf("reads: %d workers %.3f s, names %.3f s, one worker's %d rows %.3f s\n", int(helpers.size()), a,
                        b - a, int(rows.size()), c2 - b);
        }
        auto* rep = new TRepHelperJisseki_H1810;
        // The clock starts before PreviewMonth, so that reading the data counts towards the first
        // page.
        t.restart();
        rep->PreviewMonth(201905, 0);
        // One turn of the event loop and one request for the page image complete the first figure.
        // The image itself is dropped; it is fetched only for the time that takes.
        app.processEvents();
        (void)rep->LRPreviewControl1->currentImage();
        const double first = t.nsecsElapsed() / 1e9;
        // The preview goes on in the event loop, so it needs these calls to finish. Each call
        // handles events for about 50 ms at most before the end is tested again.
        while (!rep->previewComplete())
            app.processEvents(QEventLoop::AllEvents, 50);
        // Counted from the same start as the first page, so the pages per second include the reads
        // and that first page.
        const double all = t.nsecsElapsed() / 1e9;
        const int previewPages = rep->LRPreviewControl1->pagesLaidOut();
        std::printf("activity record: first page shown after %.3f s (reads included); preview of %d pages in %.3f s = %.0f pages/s\n",
                    first, previewPages, all, previewPages / all);
        t.restart();
        int texts = 0;
        // Lays out the report the preview has just used, with no event loop in between, so the two
        // rates can be set side by side.
        const int pages = layoutAll(*rep, &texts);
        const double s = t.nsecsElapsed() / 1e9;
        std::printf("activity record: engine layout of %d pages (%d texts) in %.3f s = %.0f pages/s\n", pages, texts, s,
                    pages / s);
        delete rep;

        auto* ledger = new TRepHelperTingin;
        t.restart();
        ledger->PreviewYear(2019, 0);
        // The clock has run since before PreviewYear, so this figure joins reading and layout,
        // unlike the engine figure above.
        const int ledgerPages = layoutAll(*ledger);
        // The page count is printed as the number of workers, which holds as long as the ledger
        // gives each worker one page.
        std::printf("wage ledger: %d workers read and laid out in %.3f s\n", ledgerPages, t.nsecsElapsed() / 1e9);
        delete ledger;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pay_reports: %s\n", e.what());
        return 1;
    }
    return 0;
}
