#pragma once
// Capturing a report's pages in the billing tests: every page as the print path lays it out,
// the page texts as one text for golden comparisons, and PNG files of the pages to look at
// (the shared helpers of tests/support/ReportPages.h under the names these tests use).
#include "tests/support/ReportPages.h"

namespace billing_test {

using nb::test::CollectPages;
using nb::test::printAll;
inline QString dump(const std::vector<nb::report::Page>& pages) { return nb::test::dumpPages(pages); }
inline void saveImages(const QString& name, const std::vector<nb::report::Page>& pages)
{
    nb::test::savePageImages(name, pages);
}

} // namespace billing_test
