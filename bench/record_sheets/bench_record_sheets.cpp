// Record sheets of 300 recipients with 60 visit lines each: the 2021-04 sheets (the 2018-04
// revision, 31-line choice) and the 2005-04 sheets of the first revision (one row per stored
// line, 31 rows a sheet). For each: the sheets built and the first laid out, then every sheet
// laid out; best of three runs.
//
//     bench_record_sheets [folder]   folder: where the PDFs of the sheets are kept (default: removed)
#include "Rep_KyotakuSienJissekiKiroku2.h"
#include "Rep_KyotakuSienJissekiKiroku2_H3004.h"
#include "platform/report/PageRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// Processor time of the calling thread, in seconds.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::vector<UnitJissekiKiroku::TKirokuInput> inputs(int month)
{
    std::vector<UnitJissekiKiroku::TKirokuInput> out;
    for (int r = 0; r < 300; ++r) {
        UnitJissekiKiroku::TKirokuInput in;
        in.ServiceYM = month;
        in.RiyousyaName = QStringLiteral("利用者　%1").arg(r + 1);
        in.JyukyusyaNo = QString::number(1000000000 + r);
        in.SichosonId = QStringLiteral("132012");
        in.SichosonName = QStringLiteral("世田谷区");
        in.JigyosyaNo1 = QStringLiteral("1310000001");
        in.JigyosyaName = QStringLiteral("ひまわり介護");
        in.KeiyakuSikyuRyo = {1800, 600, 0, 0};
        for (int i = 0; i < 60; ++i) {
            UnitJissekiKiroku::TKirokuVisitLine l;
            l.ServiceDate = month * 100 + 1 + i / 2;
            l.ServiceNaiyoId = 1 + i % 2;
            l.StartJikan = i % 2 ? QStringLiteral("1400") : QStringLiteral("0900");
            l.EndJikan = i % 2 ? QStringLiteral("1530") : QStringLiteral("1000");
            l.JikanTani = i % 2 ? 6 : 4;
            l.HelperNumber = 1;
            l.ServiceCode = 111111;
            l.ServiceName = QStringLiteral("身体介護");
            l.ServiceSikaku = 1;
            l.HonninHutan = 150;
            in.Lines.push_back(l);
        }
        out.push_back(std::move(in));
    }
    return out;
}

template <class Report>
void run(const char* name, int month, const QString& keepIn)
{
    qint64 bestFirst = -1, bestAll = -1, bestPdf = -1;
    double pdfCpu = 0; // processor seconds of the PDF run (one thread): the figure a loaded machine hides least
    size_t pages = 0, lines = 0;
    QTemporaryDir dir;
    for (int pass = 0; pass < 3; ++pass) {
        Report rep;
        auto rows = inputs(month);
        QElapsedTimer t;
        t.start();
        rep.SetInputs(std::move(rows));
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
        if (pass < 2)
            continue;
        t.restart();
        const double cpu0 = threadSeconds();
        const QString file = QStringLiteral("sheets-%1.pdf").arg(month);
        const QString pdfPath = keepIn.isEmpty() ? dir.filePath(file) : keepIn + QLatin1Char('/') + file;
        if (!nb::report::writePdf(pdfPath, sheets, QStringLiteral("記録票")))
            std::printf("%s: the PDF was not written\n", name);
        const qint64 pdf = t.elapsed();
        pdfCpu = threadSeconds() - cpu0;
        if (bestPdf < 0 || pdf < bestPdf)
            bestPdf = pdf;
        lines = sheets.empty() ? 0 : sheets.front().lines().size();
    }
    std::printf("%s: sheets built, first sheet laid out: %lld ms\n", name, static_cast<long long>(bestFirst));
    std::printf("%s: all %zu sheets laid out: %lld ms\n", name, pages, static_cast<long long>(bestAll));
    std::printf("%s: all %zu sheets to PDF: %lld ms, %.0f pages a second (%zu line elements on the first sheet)\n", name,
                pages, static_cast<long long>(bestPdf), bestPdf > 0 ? pages * 1000.0 / double(bestPdf) : 0.0, lines);
    std::printf("%s: to PDF in processor time: %.0f ms, %.0f pages a second\n", name, pdfCpu * 1000,
                pdfCpu > 0 ? double(pages) / pdfCpu : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString keepIn = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    run<TRepKyotakuSienJissekiKiroku2_H3004>("2018-04 revision", 202104, keepIn);
    run<TRepKyotakuSienJissekiKiroku2>("first revision, one row per line", 200504, keepIn);
    return 0;
}
