#pragma once
// Report tests: every page of a report laid out through its print path into a recording
// output, the pages' texts as text (one a line, under a line per page), a comparison with a
// golden file that names the first differing line, and page images to look at.
// Header only: it needs the report base (nb_base), which only report tests link.
//
//     const auto pages = nb::test::printAll(rep);
//     nb::test::compareGolden(goldenDir, "seikyu_h2404", nb::test::dumpPages(pages));
//
// NB_WRITE_GOLDEN=1 writes the golden files instead (then read them through);
// NB_PAGE_IMAGES=<folder> saves each page there as a PNG.
#include "BaseLRepU.h"
#include "platform/report/PageRenderer.h"

#include <QFile>
#include <QtTest>
#include <algorithm>
#include <vector>

namespace nb::test {

struct CollectPages : nb::report::PageOutput {
    explicit CollectPages(std::vector<nb::report::Page>& p) : pages(p) {}
    void printPage(const nb::report::Page& page) override { pages.push_back(page); }
    std::vector<nb::report::Page>& pages;
};

// Every page of the report as the print path lays it out (all pages, no printer, no notice).
inline std::vector<nb::report::Page> printAll(TBaseLRep& rep)
{
    std::vector<nb::report::Page> pages;
    TBaseLRep::PrintDialogHook = [](TBaseLRep&, int, int) { return std::optional<TBaseLRep::PrintChoice>(TBaseLRep::PrintChoice{}); };
    TBaseLRep::PrintOutputHook = [&pages](TBaseLRep&) -> std::unique_ptr<nb::report::PageOutput> {
        return std::make_unique<CollectPages>(pages);
    };
    rep.NoPrintMessage = true;
    rep.ActPrintExecute(nullptr);
    TBaseLRep::PrintDialogHook = nullptr;
    TBaseLRep::PrintOutputHook = nullptr;
    return pages;
}

// The page texts in paint order, one a line, under a line per page.
inline QString dumpPages(const std::vector<nb::report::Page>& pages)
{
    QString out;
    for (const nb::report::Page& p : pages) {
        out += QStringLiteral("=== page %1\n").arg(p.number());
        for (const QString& t : p.allTexts())
            out += QString(t).replace(QLatin1Char('\n'), QStringLiteral("\\n")) + QLatin1Char('\n');
    }
    return out;
}

// Compares with <dir>/<name>.page.txt; NB_WRITE_GOLDEN=1 writes it instead.
inline void compareGolden(const QString& dir, const QString& name, const QString& actual)
{
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".page.txt");
    if (qEnvironmentVariableIsSet("NB_WRITE_GOLDEN")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(actual.toUtf8());
        return;
    }
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    const QStringList want = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString w = i < want.size() ? want[i] : QStringLiteral("<end>");
        const QString g = i < got.size() ? got[i] : QStringLiteral("<end>");
        if (w != g)
            QFAIL(qPrintable(QStringLiteral("%1 line %2: expected \"%3\", got \"%4\"").arg(name).arg(i + 1).arg(w, g)));
    }
}

// With NB_PAGE_IMAGES set to a folder, the pages are saved there as PNG files to look at.
inline void savePageImages(const QString& name, const std::vector<nb::report::Page>& pages)
{
    const QString dir = qEnvironmentVariable("NB_PAGE_IMAGES");
    if (dir.isEmpty())
        return;
    for (const nb::report::Page& p : pages)
        nb::report::renderPageImage(p, 1.5).save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(p.number()));
}

} // namespace nb::test
