// The engine lays out the pages a report defines: page counts at the data's edges, the items'
// positions and texts, print statuses, grids, frame lines and print ranges.
#include "SampleReport.h"

#include "platform/report/DisplayMask.h"
#include "platform/report/PageRenderer.h"

#include <gtest/gtest.h>

using namespace nb::report;
using sample::ListReport;

namespace {

// Picks the page's texts that continue the prefix with a digit. The digit test keeps the title
// 利用者一覧 out, which starts with the same 利用者 as the row names. The pointers refer into the page, so
// it must outlive the result.
std::vector<const TextElement*> textsNamedLike(const Page& p, const QString& prefix)
{
    std::vector<const TextElement*> out;
    for (const auto& t : p.texts())
        if (t.text.startsWith(prefix) && t.text.at(prefix.size()).isDigit())
            out.push_back(&t);
    return out;
}

} // namespace

TEST(ReportLayout, PagesAtTheEdgesOfTheData)
{
    struct Case {
        int records;
        int pages;
        int dataRowsOnLastPage;
    };
    // Five rows fit a page, so 6 records give a full page and a second one with a single row. No
    // records give no page, as layoutAll asks for the end of the data before it lays out a page.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {5, 1, 5}, {6, 2, 1}, {10, 2, 5}, {11, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        ListReport r(c.records);
        const auto pages = r.layoutAll();
        ASSERT_EQ(int(pages.size()), c.pages);
        // Runs on across the pages, so a row lost or printed twice at a page break shows up: page
        // 2 has to begin with 利用者6.
        int seen = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            const Page& p = pages[i];
            EXPECT_EQ(p.number(), int(i) + 1);
            EXPECT_EQ(p.size(), QSizeF(794, 1123));
            // The header's handler takes this number from pagesLaidOut() while the page is being
            // made, so that count must already include the current page: 1 on the first.
            ASSERT_NE(p.findText(QStringLiteral("%1 頁").arg(i + 1)), nullptr);
            ASSERT_NE(p.findText(QStringLiteral("事業所控")), nullptr);
            const auto names = textsNamedLike(p, QStringLiteral("利用者"));
            const int expectRows = i + 1 == pages.size() ? c.dataRowsOnLastPage : ListReport::kRows;
            ASSERT_EQ(int(names.size()), expectRows) << "page " << i + 1;
            for (const TextElement* t : names)
                EXPECT_EQ(t->text, QStringLiteral("利用者%1").arg(++seen));
        }
        EXPECT_EQ(seen, c.records);
        // A row prints its after-print event only when it printed data.
        EXPECT_EQ(r.afterPrintCalls, c.records);
    }
}

TEST(ReportLayout, ItemsSitWhereTheBandsStack)
{
    ListReport r(6);
    const auto pages = r.layoutAll();
    ASSERT_EQ(pages.size(), 2u);
    const Page& p1 = pages[0];

    const TextElement* title = p1.findText(QStringLiteral("利用者一覧"));
    ASSERT_NE(title, nullptr);
    // The header is the topmost band and the title sits at its very top, so only the 36-unit page
    // margin lies above it.
    EXPECT_EQ(title->rect.top(), 36);
    EXPECT_EQ(title->hAlign, HAlign::Center);
    EXPECT_TRUE(title->font.bold);

    // Grid rows start below the header and the gap; each row is 24 units lower.
    const double gridTop = 36 + ListReport::kHeaderHeight + ListReport::kGap;
    // With a margin of 36, a header of 60 and a gap of 8, gridTop is 104; the five rows start at
    // 104, 128, 152, 176 and 200.
    for (int i = 0; i < ListReport::kRows; ++i) {
        const TextElement* name = p1.findText(QStringLiteral("利用者%1").arg(i + 1));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->rect.top(), gridTop + i * ListReport::kRowHeight) << i;
        EXPECT_EQ(name->rect.left(), 36 + 2); // left margin plus the text inset
    }
    // The amount uses its mask and the right alignment.
    const TextElement* amount = p1.findText(QStringLiteral("7,500"));
    // 7,500 is record 5 times 1500, the last row of page 1, hence four row heights below gridTop,
    // at 200.
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->hAlign, HAlign::Right);
    EXPECT_EQ(amount->rect.top(), gridTop + 4 * ListReport::kRowHeight);

    // The footer sits on the bottom margin.
    const TextElement* footer = p1.findText(QStringLiteral("事業所控"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->rect.bottom(), 1123 - 36);
}

TEST(ReportLayout, LineOnlyRowsKeepTheirFramesButNoText)
{
    // Record 6 stands alone on page 2. The other four rows find the data at its end and set
    // psLineOnly, which keeps their frames but drops their texts.
    ListReport r(6);
    const auto pages = r.layoutAll();
    ASSERT_EQ(pages.size(), 2u);
    // Every row has eight frame lines (two items, four sides), data or not.
    EXPECT_EQ(pages[0].lines().size(), pages[1].lines().size());
    EXPECT_EQ(pages[1].lines().size(), size_t(ListReport::kRows * 8));
    // Page 2 prints one data row (name and amount) besides the header and footer texts.
    EXPECT_EQ(pages[1].texts().size(), 3u + 2u);
    // The amount's bottom is set to double after setLines made its four sides single, so each row
    // has exactly one double line, the four rows without data included.
    int doubles = 0;
    for (const auto& l : pages[1].lines())
        if (l.style == LineStyle::Double) {
            ++doubles;
            EXPECT_EQ(l.line.dy(), 0); // the double rule is the amount's bottom
        }
    EXPECT_EQ(doubles, ListReport::kRows);
}

TEST(ReportLayout, GridAsksForCellsRowByRowAndStopsAtEndNow)
{
    // Two columns by four rows on a 200 by 100 grid, so a cell measures 100 by 25, the size of
    // both sub-panels.
    TLightRep rep;
    auto* band = rep.addGridPanel(QStringLiteral("G"), 100, QRectF(10, 0, 200, 100), 2, 4);
    auto* title = rep.addSubPanel(QStringLiteral("Title"), 100, 25);
    auto* cell = rep.addSubPanel(QStringLiteral("Cell"), 100, 25);
    cell->addItem(QStringLiteral("V"), QRectF(0, 0, 100, 25));
    std::vector<std::pair<int, int>> asked;
    int cellsBeforeStop = 0;
    // The grid calls this to choose a cell's panel before that panel's own print event runs. A
    // cell that then ends the grid has therefore been asked for, though it does not print.
    band->Grid->OnPrintPanel = [&](TLRGrid&, int col, int row) {
        asked.emplace_back(col, row);
        return row == 0 ? title : cell;
    };
    cell->OnBeforePrint = [&](TLRPanel& p, PrintStatus& st) {
        // Tested before the count goes up: three value cells print, and the fourth call ends the
        // grid.
        if (cellsBeforeStop == 3) {
            st = psEndNow;
            return;
        }
        ++cellsBeforeStop;
        p.item(QStringLiteral("V"))->Text = QString::number(cellsBeforeStop);
    };
    rep.beginPreview();
    const Page p = rep.layoutNextPage();
    // The column moves fastest. (1,2) is the cell that says psEndNow, so it is the last one asked
    // for, and row 3 is not reached.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(band->Grid->cellsPrinted(), 5); // two title cells and three value cells
    // Value cells: (0,1) (1,1) (0,2); cell (1,2) said EndNow and nothing after it printed.
    const QStringList texts = p.allTexts();
    EXPECT_EQ(texts, (QStringList{"1", "2", "3"}));
    const TextElement* third = p.findText(QStringLiteral("3"));
    ASSERT_NE(third, nullptr);
    // Left is the margin 36, the grid's offset 10 and the text inset 2, or 48; top is 36 plus two
    // rows of 25, or 86.
    EXPECT_EQ(third->rect.topLeft(), QPointF(36 + 10 + 2, 36 + 50));
    const TextElement* second = p.findText(QStringLiteral("2"));
    EXPECT_EQ(second->rect.left(), 36 + 10 + 100 + 2);
}

TEST(ReportLayout, FrameLinesPerSideAndOverlays)
{
    TLightRep rep;
    auto* band = rep.addLayoutPanel(QStringLiteral("B"), 40);
    auto* it = band->addItem(QStringLiteral("I"), QRectF(100, 10, 50, 20), QStringLiteral("x"));
    it->LineLeft = lsSingle;
    it->LineTop = lsHalf;
    it->LineRight = lsDouble;
    // Coordinates passed to drawLine are relative to the band, whose corner is at (36, 36): (0,
    // 40) to (50, 0) lands on the page as (36, 76) to (86, 36).
    band->OnBeforePrint = [](TLRPanel& p, PrintStatus&) {
        p.drawLine(QLineF(0, 40, 50, 0)); // a strike over the band, this print only
    };
    rep.beginPreview();
    const Page p1 = rep.layoutNextPage();
    // Three item sides and the strike. The sides come out as top, left, right whatever order they
    // were set in, and the unset bottom gives no line. The item at (100, 10) sized 50 by 20 spans
    // 136 to 186 across and 46 to 66 down.
    ASSERT_EQ(p1.lines().size(), 4u);
    EXPECT_EQ(p1.lines()[0].style, LineStyle::Half);
    EXPECT_EQ(p1.lines()[0].line, QLineF(136, 46, 186, 46));
    EXPECT_EQ(p1.lines()[1].style, LineStyle::Single);
    EXPECT_EQ(p1.lines()[1].line, QLineF(136, 46, 136, 66));
    EXPECT_EQ(p1.lines()[2].style, LineStyle::Double);
    EXPECT_EQ(p1.lines()[2].line, QLineF(186, 46, 186, 66));
    EXPECT_EQ(p1.lines()[3].line, QLineF(36, 76, 86, 36)); // overlay after the items
    // With the handler gone, an overlay on the next page could only be one left over from the
    // first print.
    band->OnBeforePrint = nullptr;
    const Page p2 = rep.layoutNextPage();
    EXPECT_EQ(p2.lines().size(), 3u); // the overlay was for the first print only
}

TEST(ReportLayout, TextItemsCarryLineBreaksVerticalTextAndHiddenText)
{
    TLightRep rep;
    auto* band = rep.addLayoutPanel(QStringLiteral("B"), 40);
    auto* twoLines = band->addItem(QStringLiteral("A"), QRectF(0, 0, 80, 40), QStringLiteral("事業者及び\n\rその事業所\n\rの名称"));
    twoLines->Layout = VAlign::Center;
    auto* vert = band->addItem(QStringLiteral("V"), QRectF(100, 0, 20, 40), QStringLiteral("実費明細"));
    vert->Vertical = true;
    auto* hidden = band->addItem(QStringLiteral("H"), QRectF(200, 0, 20, 40), QStringLiteral("見えない"));
    // Turning off DrawText drops the item's text, not its frame: the page keeps two texts, yet the
    // one line comes from this item.
    hidden->DrawText = false;
    hidden->LineBottom = lsSingle;
    rep.beginPreview();
    const Page p = rep.layoutNextPage();
    ASSERT_EQ(p.texts().size(), 2u);
    EXPECT_EQ(p.texts()[0].text, QStringLiteral("事業者及び\nその事業所\nの名称"));
    EXPECT_EQ(p.texts()[0].vAlign, VAlign::Center);
    EXPECT_TRUE(p.texts()[1].vertical);
    EXPECT_EQ(p.lines().size(), 1u);
}

TEST(ReportLayout, LineBreakForms)
{
    // A \n\r or \r\n pair is one break, and pairs are taken from left to right, so \n\r\n\r gives
    // two breaks. Two equal characters, as in \n\n, are two breaks and stay so.
    const std::pair<QString, QString> cases[] = {
        {"a\n\rb", "a\nb"}, {"a\r\nb", "a\nb"}, {"a\nb", "a\nb"}, {"a\rb", "a\nb"},
        {"a\n\r\n\rb", "a\n\nb"}, {"a\n\nb", "a\n\nb"}, {"ab", "ab"}, {"a\n\r", "a\n"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normaliseLineBreaks(in), out) << in.toStdString();
}

TEST(ReportLayout, DisplayMasks)
{
    // The value is the mantissa divided by ten to the power of scale: 1225 with scale 2 is 12.25,
    // which a mask with one decimal prints as 12.3.
    struct Case {
        const char* mask;
        std::int64_t mantissa;
        int scale;
        const char* expected;
    };
    // A 0 in the mask forces a digit where # lets it drop, so zero under #,### prints nothing.
    // Semicolons part the forms for positive, negative and zero values; the negative form brings
    // its own sign, so -5000 prints as ▲5,000 without a minus. An empty mask prints the value with
    // its decimals.
    const Case cases[] = {
        {"#,##0", 0, 0, "0"},
        {"#,##0", 999, 0, "999"},
        {"#,##0", 1000, 0, "1,000"},
        {"#,##0", 1234567, 0, "1,234,567"},
        {"#,##0", -1234, 0, "-1,234"},
        {"#,###", 0, 0, ""},
        {"#,###", 12345, 0, "12,345"},
        {"#,##0", 25, 1, "3"},        // 2.5 rounds away from zero
        {"#,##0", -25, 1, "-3"},
        {"#,##0", -4, 1, "0"},        // -0.4 prints without a sign
        {"#,##0.0", 1225, 2, "12.3"},
        {"#,##0.0", 7, 0, "7.0"},
        {"#,##0.0#", 15, 1, "1.5"},
        {"#,##0.0#", 125, 2, "1.25"},
        {"#,##0.0#", 1255, 3, "1.26"},
        {"#,##0.0#", 2, 0, "2.0"},
        {"0000", 12, 0, "0012"},
        {"#,##0 円", 123456, 0, "123,456 円"},
        {"#,##0;▲#,##0", -5000, 0, "▲5,000"},
        {"#,##0;▲#,##0;\"－\"", 0, 0, "－"},
        {"", 1234, 0, "1234"},
        {"", -1234, 2, "-12.34"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatMask(QString::fromUtf8(c.mask), c.mantissa, c.scale), QString::fromUtf8(c.expected))
            << c.mask << " " << c.mantissa << "/" << c.scale;
}

TEST(ReportLayout, PrintRangeOutputsExactlyTheChosenPages)
{
    // Pages before the range are laid out as well, since only printing rows moves the data on;
    // they count in laidOut but are not output. A new page is asked for between printed pages, so
    // newPages is one less than the printed count, or 0 when nothing prints.
    struct Case {
        int first, last;
        std::vector<int> printed;
        int laidOut;
        int newPages;
    };
    // A 0 leaves that end of the range open: 5..0 prints from page 5 to the end of the data.
    const Case cases[] = {
        {0, 0, {1, 2, 3, 4, 5}, 5, 4}, // every page
        {1, 5, {1, 2, 3, 4, 5}, 5, 4},
        {2, 3, {2, 3}, 3, 1},          // pages 1 to 3 laid out, 2 and 3 printed
        {4, 4, {4}, 4, 0},
        {5, 0, {5}, 5, 0},
        {4, 9, {4, 5}, 5, 1},          // a range past the end stops with the data
        {7, 9, {}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        ListReport r(25); // five pages
        r.rep.FirstPage = c.first;
        r.rep.LastPage = c.last;
        RecordingOutput out;
        // The report reaches the data only through its handlers, and none of them rewinds it, so
        // the caller has to.
        r.data.first();
        const int laidOut = r.rep.runPrintJob(out, [&] { return r.atEnd(); });
        std::vector<int> printed;
        for (const Page& p : out.pages())
            printed.push_back(p.number());
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(laidOut, c.laidOut);
        EXPECT_EQ(out.newPageCalls(), c.newPages);
        // The output sees one job begun and ended even for 7..9, where no page is printed.
        EXPECT_EQ(out.jobs(), 1);
        EXPECT_EQ(out.jobsEnded(), 1);
        EXPECT_EQ(out.title(), QStringLiteral("利用者一覧"));
        EXPECT_EQ(r.rep.state(), TLightRep::State::Idle);
        // The printed pages are the same pages the preview lays out.
        if (!out.pages().empty()) {
            // A second report has its own data position, so the preview starts from record 1. Page
            // numbers start at 1 and the vector at 0: for 2..3 the first printed page is compared
            // with preview[1].
            ListReport again(25);
            const auto preview = again.layoutAll();
            const Page& pp = preview[size_t(c.printed.front() - 1)];
            EXPECT_EQ(out.pages().front().allTexts(), pp.allTexts());
        }
    }
}

TEST(ReportLayout, RefusedPrintJobs)
{
    ListReport r(3);
    RecordingOutput out;
    r.rep.FirstPage = 3;
    r.rep.LastPage = 2;
    // A range whose first page lies after its last is refused before the job starts, so the state
    // stays Idle and a corrected range can be used at once.
    EXPECT_THROW(r.rep.beginPrintJob(out), ReportError);
    EXPECT_EQ(r.rep.state(), TLightRep::State::Idle);
    r.rep.FirstPage = 0;
    r.rep.LastPage = 0;
    r.rep.beginPrintJob(out);
    RecordingOutput second;
    // One report runs one job at a time: while the first is open, neither a second print job nor a
    // pagination can begin.
    EXPECT_THROW(r.rep.beginPrintJob(second), ReportError);
    EXPECT_THROW(r.rep.beginPaginate(), ReportError);
    r.rep.endPrintJob();
    // A failing report handler ends the job too.
    r.row->OnBeforePrint = [](TLRPanel&, PrintStatus&) { throw std::runtime_error("boom"); };
    // Off the end of the data the job would stop without laying out a page, and the throwing
    // handler would not run.
    r.data.first();
    // The handler's own exception reaches the caller unchanged, after the job has been closed.
    EXPECT_THROW(r.rep.runPrintJob(out, [&] { return r.atEnd(); }), std::runtime_error);
    EXPECT_EQ(r.rep.state(), TLightRep::State::Idle);
}

TEST(ReportLayout, PaginationCountsThePages)
{
    ListReport r(12);
    r.data.first();
    // Paginating fires the rows' print events too: the after-print event is what moves the data on
    // and lets this loop end. Twelve records make pages of 5, 5 and 2 rows. The data is then at
    // its end and needs first() before another run.
    r.rep.beginPaginate();
    while (!r.atEnd())
        r.rep.paginateNextPage();
    r.rep.endPaginate();
    EXPECT_EQ(r.rep.pageCount(), 3);
    EXPECT_EQ(r.rep.state(), TLightRep::State::Idle);
}

TEST(ReportLayout, LandscapePages)
{
    TLightRep rep;
    rep.setOrientation(Orientation::Landscape);
    auto* band = rep.addLayoutPanel(QStringLiteral("B"), 20);
    band->addItem(QStringLiteral("I"), QRectF(0, 0, 10, 10), QStringLiteral("x"));
    rep.beginPreview();
    const Page p = rep.layoutNextPage();
    EXPECT_EQ(p.size(), QSizeF(1123, 794));
    // The band fills the landscape page between two margins of 36: 1123 - 72 = 1051.
    EXPECT_EQ(band->Width, 1123 - 72);
}

TEST(ReportLayout, SpreadTextOverCells)
{
    TLightRep rep;
    auto* band = rep.addLayoutPanel(QStringLiteral("B"), 20);
    std::vector<TLRItem*> cells;
    for (int i = 0; i < 5; ++i) {
        cells.push_back(band->addItem(QStringLiteral("C%1").arg(i), QRectF(i * 10, 0, 10, 20), QStringLiteral("1")));
    }
    const std::pair<QString, QStringList> cases[] = {
        {"123", {"1", "2", "3", "", ""}},
        {"1234567", {"1", "2", "3", "4", "5"}},
        {"", {"", "", "", "", ""}},
        {"  12", {" ", " ", "1", "2", ""}},
        {"令和", {"令", "和", "", "", ""}},
    };
    for (const auto& [text, expected] : cases) {
        // The 4 is the last index to fill, not a count, so all five cells take part. Each gets one
        // character, spaces included; characters beyond the last cell are dropped, and cells left
        // over are emptied, which clears what the case before wrote.
        SpreadTextToItems(cells, 4, text);
        QStringList got;
        for (auto* c : cells)
            got << c->Text;
        EXPECT_EQ(got, expected) << text.toStdString();
    }
    // Cells past the given last index are left alone.
    for (auto* c : cells)
        c->Text = QStringLiteral("x");
    // Cell 0 takes the 9, cells 1 and 2 are emptied, and cells 3 and 4 keep their x.
    SpreadTextToItems(cells, 2, QStringLiteral("9"));
    EXPECT_EQ(cells[3]->Text, QStringLiteral("x"));
    EXPECT_EQ(cells[1]->Text, QString());
}
