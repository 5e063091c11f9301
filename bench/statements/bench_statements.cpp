// 2021-04 benefit statements of 300 recipients at one office, 8 to 17 detail lines each: the
// statements built and the first sheet laid out, then every sheet laid out, best of three runs.
//
//     bench_statements [pdf]   pdf: where the PDF of the sheets is kept (default: removed)
#include "Rep_KyotakuKyufuMeisai_R0304.h"
#include "StatementRows.h"

#include "platform/report/PageRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

// Processor time of the calling thread, in seconds.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qint64 bestFirst = -1, bestAll = -1, bestPdf = -1;
    double pdfCpu = 0; // processor seconds of the PDF run (one thread): the figure a loaded machine hides least
    size_t pages = 0, lines = 0;
    QTemporaryDir dir;
    for (int run = 0; run < 3; ++run) {
        std::vector<UnitKyufuMeisai::TMeisaiInput> inputs;
        for (int i = 0; i < 300; ++i)
            inputs.push_back(statementtest::recipient(202104, i + 1, 8 + i % 10));
        TRepKyotakuKyufuMeisai_R0304 rep;
        QElapsedTimer t;
        t.start();
        rep.SetInputs(std::move(inputs));
        rep.LightRep1.beginPreview();
        rep.LightRep1.layoutNextPage();
        rep.LightRep1.endPreview();
        const qint64 first = t.elapsed();
        t.restart();
        const std::vector<nb::report::Page> sheets = rep.LayoutAllSheets();
        pages = sheets.size();
        const qint64 all = t.elapsed();
        if (bestFirst < 0 || first < bestFirst)
            bestFirst = first;
        if (bestAll < 0 || all < bestAll)
            bestAll = all;
        // The laid-out sheets written to a PDF file (once: it is the slow part).
        if (run < 2)
            continue;
        t.restart();
        const double cpu0 = threadSeconds();
        QString error;
        const QString pdfPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("statements.pdf"));
        if (!nb::report::writePdf(pdfPath, sheets, QStringLiteral("明細書"), &error)) {
            std::printf("pdf: %s\n", qPrintable(error));
            return 1;
        }
        const qint64 pdf = t.elapsed();
        pdfCpu = threadSeconds() - cpu0;
        if (bestPdf < 0 || pdf < bestPdf)
            bestPdf = pdf;
        lines = sheets.empty() ? 0 : sheets.front().lines().size();
    }
    // The same through the preview window: shown, then paced until every sheet is laid out.
    qint64 shown = 0, complete = 0;
    {
        std::vector<UnitKyufuMeisai::TMeisaiInput> inputs;
        for (int i = 0; i < 300; ++i)
            inputs.push_back(statementtest::recipient(202104, i + 1, 8 + i % 10));
        auto* rep = new TRepKyotakuKyufuMeisai_R0304;
        QElapsedTimer t;
        t.start();
        rep->SetInputs(std::move(inputs));
        rep->ShowPreview();
        shown = t.elapsed();
        while (!rep->previewComplete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        complete = t.elapsed();
        rep->close();
    }
    std::printf("preview: first sheet shown %lld ms, every sheet laid out %lld ms\n", static_cast<long long>(shown),
                static_cast<long long>(complete));
    std::printf("statements built, first sheet laid out: %lld ms\n", static_cast<long long>(bestFirst));
    std::printf("all %zu sheets laid out: %lld ms\n", pages, static_cast<long long>(bestAll));
    std::printf("all %zu sheets to PDF: %lld ms, %.0f pages a second (%zu line elements on the first sheet)\n", pages,
                static_cast<long long>(bestPdf), bestPdf > 0 ? pages * 1000.0 / double(bestPdf) : 0.0, lines);
    std::printf("all %zu sheets to PDF in processor time: %.0f ms, %.0f pages a second\n", pages, pdfCpu * 1000,
                pdfCpu > 0 ? double(pages) / pdfCpu : 0.0);
    return 0;
}
