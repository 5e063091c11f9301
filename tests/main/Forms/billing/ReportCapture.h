#pragma once
// Capturing a report's pages in the billing tests: every page as the print path lays it out,
// the page texts as one text for golden comparisons, and PNG files of the pages to look at.
#include "BaseLRepU.h"
#include "platform/report/PageRenderer.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace billing_test {

struct CollectPages : nb::report::PageOutput {
    explicit CollectPages(std::vector<nb::report::Page>& p) : pages(p) {}
    void printPage(const nb::report::Page& page) override { pages.push_back(page); }
    std::vector<nb::report::Page>& pages;
};

// Every page of the report as the print path lays it out (all pages).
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
inline QString dump(const std::vector<nb::report::Page>& pages)
{
    QString out;
    for (const nb::report::Page& p : pages) {
        out += QStringLiteral("=== page %1\n").arg(p.number());
        for (const QString& t : p.allTexts())
            out += QString(t).replace(QLatin1Char('\n'), QStringLiteral("\\n")) + QLatin1Char('\n');
    }
    return out;
}

// With NB_PAGE_IMAGES set to a folder, the pages are saved there as PNG files to look at.
inline void saveImages(const QString& name, const std::vector<nb::report::Page>& pages)
{
    const QString dir = qEnvironmentVariable("NB_PAGE_IMAGES");
    if (dir.isEmpty())
        return;
    for (const nb::report::Page& p : pages)
        nb::report::renderPageImage(p, 1.5).save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(p.number()));
}

} // namespace billing_test
