// The invoice report of a month with 300 recipients of 60 visit lines each (about 900 pages):
// the time from the entry to the first page shown, the pages per second of the engine's
// layout alone (documents read and built as the page loop reaches them) and of the preview's
// paced layout to the end. Compare with bench_report's figures for the engine itself.
#include "DataModule1.h"
#include "Rep_RiyousyaSeikyu_H2404.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
// The seed comes to 300 x 60 = 18,000 visit lines, with one month total for each recipient.
constexpr int kRecipients = 300;
constexpr int kLines = 60;
constexpr int kMonth = 202404;

// Seeds one office, then for each recipient a master row, a month total and the visit lines. The
// statements are set up once and executed again with new parameters, and a single commit at the
// end makes the whole month visible together.
void fill(nb::db::Connection& db)
{
    nb::db::Transaction tr(db);
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, SIEN_KUBUN_ID, JIGYO_SERVICE_ID, NOT_USE, TAJIGYOUSYO)"
                            " VALUES (1, :NAME, 1, 1, 0, 0)"));
    q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("ひまわり居宅介護"));
    q.execute();
    // Each recipient has one history row, number 1, and the month total refers to that same
    // number.
    nb::db::Query r(db, &tr);
    r.setSql(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, USED_FLAG, RIYOUSYA_NAME, KANA, ADDRESS1, POST_NUMBER)"
                            " VALUES (:ID, 1, 1, :NAME, :KANA, :ADDR, '100-0001')"));
    nb::db::Query t(db, &tr);
    t.setSql(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO,"
                            " SERVICE_YMONTH, JISSEKI_USED_SU, SIENHI_TOTAL_YEN, HONNIN_RIYOUSYA_HUTAN, HUYO_RIYOUSYA_HUTAN)"
                            " VALUES (1, 1, :ID, 1, :MONTH, 60, 123456, 9300, 0)"));
    nb::db::Query v(db, &tr);
    v.setSql(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID,"
                            " SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, SERVICE_JIKAN_TANI,"
                            " HELPER_NUMBER, HONNIN_HUTAN) VALUES (:MID, 1, 1, :ID, :D, 1, 111111, :S, :E, 4, 1, 0)"));
    // Line ids run on across recipients, from 1 to 18,000, and do not start again at each
    // recipient.
    int mid = 1;
    for (int i = 1; i <= kRecipients; ++i) {
        r.paramByName(QStringLiteral("ID")).setInteger(i);
        r.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("利用者　%1").arg(i));
        // Padding to four digits makes the text order of the readings equal to the numeric order:
        // 0002 sorts before 0010.
        r.paramByName(QStringLiteral("KANA")).setString(QStringLiteral("ﾘﾖｳｼｬ %1").arg(i, 4, 10, QLatin1Char('0')));
        r.paramByName(QStringLiteral("ADDR")).setString(QStringLiteral("東京都千代田区丸の内%1").arg(i));
        r.execute();
        t.paramByName(QStringLiteral("ID")).setInteger(i);
        t.paramByName(QStringLiteral("MONTH")).setInteger(kMonth);
        t.execute();
        for (int l = 0; l < kLines; ++l) {
            v.paramByName(QStringLiteral("MID")).setInteger(mid++);
            v.paramByName(QStringLiteral("ID")).setInteger(i);
            // Two lines share a day: l = 0 and 1 fall on 20240401, l = 58 and 59 on 20240430.
            // Sixty lines therefore fill the 30 days of April exactly, and a larger kLines would
            // run past the end of the month.
            v.paramByName(QStringLiteral("D")).setInteger(kMonth * 100 + 1 + l / 2);
            // The leading space keeps the time five characters wide, so as text it sorts before
            // 14:00; a bare 9:00 would sort after it.
            v.paramByName(QStringLiteral("S")).setString(l % 2 ? QStringLiteral("14:00") : QStringLiteral(" 9:00"));
            v.paramByName(QStringLiteral("E")).setString(l % 2 ? QStringLiteral("15:00") : QStringLiteral("10:00"));
            v.execute();
        }
    }
    tr.commit();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Held by pointer so that main() can end the database at a chosen point, before the data
    // module is deleted.
    auto wdb = std::make_unique<nb::test::WorkingDatabase>();
    fill(wdb->connection());
    // The report and the readers below reach the database through this global, so it is created
    // and attached before either of them is used.
    DM1 = new TDM1;
    wdb->attach(*DM1);

    {
        auto* rep = new TRepRiyousyaSeikyu_H2404;
        QElapsedTimer t;
        t.start();
        rep->PreviewSeikyu(kMonth, 1, 1);
        // Gives the preview a turn of the event loop, then asks for the page image, so the first
        // figure includes drawing the page and not just laying it out.
        app.processEvents();
        (void)rep->LRPreviewControl1->currentImage();
        const double first = t.nsecsElapsed() / 1e9;
        // The remaining pages are laid out while events are processed, so the loop has to keep
        // pumping them. Each turn handles events for at most 50 ms before the end is checked
        // again.
        while (!rep->previewComplete())
            app.processEvents(QEventLoop::AllEvents, 50);
        const double all = t.nsecsElapsed() / 1e9;
        const int pages = rep->LRPreviewControl1->pagesLaidOut();
        // Both times count from the same start, so the rate includes the opening of the preview
        // and the first page.
        std::printf("preview: first page shown after %.3f s; %d pages laid out in %.3f s = %.0f pages/s\n", first,
                    pages, all, pages / all);

        // The engine's layout alone, from the first recipient (documents read and built on the way).
        QElapsedTimer e;
        e.start();
        // The preview has already walked through the recipients, so the master dataset goes back
        // to the first one; otherwise this pass would not cover the whole month.
        rep->dsMast.DataSet->first();
        rep->LightRep1.beginPreview();
        int n = 0;
        // Drives the page loop by hand without the event loop: the before-print action, the layout
        // of one page, then the after-print action, in that order for each page. IsReportEnd()
        // decides when to stop, and the result of layoutNextPage() is ignored.
        while (!rep->IsReportEnd()) {
            rep->ActPageBeforePrint.execute(nullptr);
            (void)rep->LightRep1.layoutNextPage();
            rep->ActPageAfterPrint.execute(nullptr);
            ++n;
        }
        rep->LightRep1.endPreview();
        const double s = e.nsecsElapsed() / 1e9;
        std::printf("engine layout: %d pages in %.3f s = %.0f pages/s\n", n, s, n / s);
        // The report goes while the data module and the database it reads from still exist.
        delete rep;
    }
    {
        // The share of the reads and of the document building.
        QElapsedTimer e;
        e.start();
        // Times the reading without any report: the month's rows first, then one Read() for each
        // row. The inputs are kept so that the second timing covers the building of documents and
        // no database access.
        const auto rows = nb::billing::ReadSeikyuMonthRows(DM1->db(), kMonth, 1);
        nb::billing::TSeikyuReader reader(DM1->db(), kMonth, 1);
        std::vector<nb::billing::TSeikyuInput> inputs;
        for (const auto& r : rows)
            inputs.push_back(reader.Read(r));
        const double read = e.nsecsElapsed() / 1e9;
        e.restart();
        std::size_t pages = 0;
        // Adding up the pages uses each built document and gives a count to set beside the one
        // from the engine layout.
        for (const auto& in : inputs)
            pages += nb::billing::BuildSeikyuDocument(nb::billing::SeikyuProfile(nb::billing::TSeikyuRevision::H2404), in).Pages.size();
        std::printf("reads of %zu recipients: %.3f s; documents (%zu pages): %.3f s\n", rows.size(), read, pages,
                    e.nsecsElapsed() / 1e9);
    }
    // The database is attached to the data module, so it ends first, while the module still
    // exists.
    wdb.reset();
    delete DM1;
    return 0;
}
