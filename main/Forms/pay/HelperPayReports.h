#pragma once
// What the four care-worker pay reports share: reading their rows in one unit of work of
// their own (a database error shows the server's text and opens no preview), the master data
// of one row per printed page, the footer band, and opening a report into its form-instance
// global (an open report is reused).
#include "BaseLRepU.h"
#include "platform/db/Database.h"

#include <functional>

namespace HelperPayReports {

// Runs the reads in a TDM1::Work and commits; false, after showing the error, when a read
// failed.
bool Read(const std::function<void(nb::db::Connection&)>& read);

// Sets the master data to `pages` rows (field "PAGE" = 0, 1, ...).
void SetPageCount(nb::report::MemoryRowSource& source, int pages);

// A footer band at the page's foot holding the right-aligned item `ItemFooter`.
nb::report::TLRItem* AddFooterBand(nb::report::TLightRep& rep, double width);

// The footer text of the settings (empty when there is no footer row).
QString FooterText(nb::db::Connection& conn);

// Creates the report into its global when that is empty (owner: `owner`, a window of its own
// when no frame is set) and returns it.
template <class Report>
Report* Open(Report*& global, QWidget* owner = nullptr)
{
    if (!global) {
        global = new Report(owner);
        if (!TBaseLRep::frame())
            global->setWindowFlag(Qt::Window);
    }
    return global;
}

} // namespace HelperPayReports
