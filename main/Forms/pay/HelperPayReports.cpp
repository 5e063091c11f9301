/*
 * Runs a report's reads as one committed unit of work and supplies the page rows and footer its
 * layout needs. A caller takes its data out of the Read callback into its own variables, then sets
 * the page count.
 */
#include "HelperPayReports.h"

#include "DataModule1.h"
#include "UnitHelperPayDb.h"
#include "platform/win/MessageBox.h"

using namespace nb::report;

namespace HelperPayReports {

bool Read(const std::function<void(nb::db::Connection&)>& read)
{
    try {
        TDM1::Work work(*DM1);
        // A throw here skips the commit; variables the callback has already filled keep their
        // values.
        read(work.db());
        work.commit();
        return true;
    } catch (const std::exception& e) {
        nb::win::showGeneralError(e);
        return false;
    }
}

void SetPageCount(MemoryRowSource& source, int pages)
{
    std::vector<std::vector<QVariant>> rows;
    // pages must not be negative, as the cast would make it huge.
    rows.reserve(static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i)
        rows.push_back({i});
    source.setData({QStringLiteral("PAGE")}, std::move(rows));
}

TLRItem* AddFooterBand(TLightRep& rep, double width)
{
    TLRLayoutPanel* band = rep.addLayoutPanel(QStringLiteral("LRLayoutPanelFooter"), 22);
    band->AlignBottom = true;
    band->Width = width;
    TLRItem* item = band->addItem(QStringLiteral("ItemFooter"), QRectF(0, 0, width, 22));
    item->Alignment = HAlign::Right;
    item->Font = FontSpec{QStringLiteral("ＭＳ 明朝"), 9};
    return item;
}

QString FooterText(nb::db::Connection& conn)
{
    return UnitHelperPay::LoadFooter(conn).value_or(QString());
}

} // namespace HelperPayReports
