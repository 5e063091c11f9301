/*
 * Turns a tree of panels, grids and items into pages of positioned texts, lines, shapes and
 * images. TLightRep stacks its bands down a fresh Page, and each node's layout adds its own
 * elements and passes its page position on to its children. Before-print events run ahead of a
 * panel's contents, so values they set appear on that same page. Preview, print and pagination
 * runs share state_ and pagesLaidOut_; a begin call resets the count, and printing needs
 * beginPrintJob before any page can be output.
 */
#include "platform/report/LightRep.h"

#include "platform/report/DisplayMask.h"

namespace nb::report {

// ---- items ------------------------------------------------------------------------------

void TLRItem::setValue(std::int64_t mantissa, int scale)
{
    // The text is made once, here; changing Mask afterwards does not reformat it.
    Text = formatMask(Mask, mantissa, scale);
}

void SpreadTextToItems(const std::vector<TLRItem*>& items, int lastIndex, const QString& text)
{
    // Clamped to the items that exist: lastIndex 9 with four items stops at 3, and a negative
    // lastIndex writes nothing.
    const int last = std::min(lastIndex, int(items.size()) - 1);
    // Characters, not UTF-16 units, so a character outside the basic plane stays whole.
    const QList<uint> chars = text.toUcs4();
    for (int i = 0; i <= last; ++i) {
        if (!items[size_t(i)])
            continue;
        // "12" over three items gives "1", "2" and an empty text, which clears what an earlier
        // page left there.
        items[size_t(i)]->Text = i < chars.size() ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[i]), 1)
                                                  : QString();
    }
}

// Frame lines are black whatever the item's FontColor is.
static void addFrameLine(Page& page, QPointF a, QPointF b, LineStyle style, double width)
{
    if (style == LineStyle::None)
        return;
    page.addLine(LineElement{QLineF(a, b), style, width, Qt::black});
}

void TLRItem::layout(LayoutContext& ctx, QPointF origin, bool lineOnly)
{
    if (!Visible)
        return;
    const QRectF r = boundsRect().translated(origin);
    // Line-only printing drops the fill and the text; the frame lines below are still added.
    if (FillColor.alpha() > 0 && !lineOnly)
        ctx.page.addShape(ShapeElement{r, ShapeKind::FilledSquare, 0, Qt::transparent, true, FillColor});
    if (DrawText && !lineOnly && !Text.isEmpty()) {
        TextElement t;
        // Padding narrows the text area at left and right only; the frame keeps the full bounds.
        t.rect = r.adjusted(Padding, 0, -Padding, 0);
        t.text = normaliseLineBreaks(Text);
        t.font = Font;
        t.hAlign = Alignment;
        t.vAlign = Layout;
        t.wordWrap = WordWrap;
        t.vertical = Vertical;
        t.color = FontColor;
        ctx.page.addText(std::move(t));
    }
    addFrameLine(ctx.page, r.topLeft(), r.topRight(), LineTop, LineWidth);
    addFrameLine(ctx.page, r.bottomLeft(), r.bottomRight(), LineBottom, LineWidth);
    addFrameLine(ctx.page, r.topLeft(), r.bottomLeft(), LineLeft, LineWidth);
    addFrameLine(ctx.page, r.topRight(), r.bottomRight(), LineRight, LineWidth);
}

// lineOnly is not consulted: shapes print in line-only panels as well.
void TLRShape::layout(LayoutContext& ctx, QPointF origin, bool lineOnly)
{
    if (!Visible)
        return;
    const QRectF r = boundsRect().translated(origin);
    switch (Shape) {
    case TLRShapeKind::Rectangle:
        ctx.page.addShape(ShapeElement{r, ShapeKind::Rectangle, PenWidth, PenColor, false, BrushColor});
        break;
    case TLRShapeKind::Ellipse:
        ctx.page.addShape(ShapeElement{r, ShapeKind::Ellipse, PenWidth, PenColor, false, BrushColor});
        break;
    case TLRShapeKind::FilledSquare:
        ctx.page.addShape(ShapeElement{r, ShapeKind::FilledSquare, PenWidth, PenColor, true, BrushColor});
        break;
    case TLRShapeKind::HorizontalLine: {
        // The line runs through the middle of the bounds, so a shape 10 high at top 20 draws it at
        // 25.
        const double y = r.center().y();
        ctx.page.addLine(LineElement{QLineF(r.left(), y, r.right(), y), Style, PenWidth, PenColor});
        break;
    }
    case TLRShapeKind::VerticalLine: {
        const double x = r.center().x();
        ctx.page.addLine(LineElement{QLineF(x, r.top(), x, r.bottom()), Style, PenWidth, PenColor});
        break;
    }
    case TLRShapeKind::DiagonalDown:
        ctx.page.addLine(LineElement{QLineF(r.topLeft(), r.bottomRight()), Style, PenWidth, PenColor});
        break;
    case TLRShapeKind::DiagonalUp:
        ctx.page.addLine(LineElement{QLineF(r.bottomLeft(), r.topRight()), Style, PenWidth, PenColor});
        break;
    }
}

void TLRImage::layout(LayoutContext& ctx, QPointF origin, bool lineOnly)
{
    if (!Visible || lineOnly || Picture.isNull())
        return;
    ctx.page.addImage(ImageElement{boundsRect().translated(origin), Picture});
}

// ---- panels -----------------------------------------------------------------------------

TLRItem* TLRPanel::addItem(const QString& name, const QRectF& r, const QString& text)
{
    // The panel owns the new node through adopt; the returned pointer stays valid as long as the
    // panel, even when more children are added, because the nodes live on the heap.
    auto n = std::make_unique<TLRItem>();
    n->Name = name;
    n->setBounds(r);
    n->Text = text;
    return adopt(std::move(n));
}

TLRShape* TLRPanel::addShape(const QString& name, const QRectF& r, TLRShapeKind kind)
{
    auto n = std::make_unique<TLRShape>();
    n->Name = name;
    n->setBounds(r);
    n->Shape = kind;
    return adopt(std::move(n));
}

TLRImage* TLRPanel::addImage(const QString& name, const QRectF& r, const QImage& img)
{
    auto n = std::make_unique<TLRImage>();
    n->Name = name;
    n->setBounds(r);
    n->Picture = img;
    return adopt(std::move(n));
}

TLRPanel* TLRPanel::addPanel(const QString& name, const QRectF& r)
{
    auto n = std::make_unique<TLRPanel>();
    n->Name = name;
    n->setBounds(r);
    return adopt(std::move(n));
}

TLRGrid* TLRPanel::addGrid(const QString& name, const QRectF& r, int colCount, int rowCount)
{
    auto n = std::make_unique<TLRGrid>();
    n->Name = name;
    n->setBounds(r);
    n->ColCount = colCount;
    n->RowCount = rowCount;
    return adopt(std::move(n));
}

// Only queues the line; layout adds it after the children. The queue is emptied as layout starts,
// so calls made before the before-print event are lost.
void TLRPanel::drawLine(const QLineF& line, double width, const QColor& color)
{
    overlays_.push_back(Overlay{false, line, width, color, {}, {}});
}

void TLRPanel::drawImage(const QRectF& r, const QImage& img)
{
    overlays_.push_back(Overlay{true, {}, 0, {}, r, img});
}

// Searches depth first in the order the children were added, so the first of two items with the
// same name wins. A grid child reports nothing, since its sub panels belong to the report;
// TLightRep::findItem searches those.
TLRItem* TLRPanel::findItem(const QString& name)
{
    for (auto& c : children_)
        if (TLRItem* it = c->findItem(name))
            return it;
    return nullptr;
}

TLRItem* TLRPanel::item(const QString& name)
{
    if (TLRItem* it = findItem(name))
        return it;
    throw ReportError(QStringLiteral("項目 %1 がありません。").arg(name));
}

void TLRPanel::forEachItem(const std::function<void(TLRItem&)>& fn)
{
    for (auto& c : children_)
        c->forEachItem(fn);
}

void TLRPanel::layout(LayoutContext& ctx, QPointF origin, bool lineOnly)
{
    if (!Visible)
        return;
    // This must come before the event, which fills the queue for this print.
    overlays_.clear();
    PrintStatus status = lineOnly ? PrintStatus::LineOnly : PrintStatus::Normal;
    // The event may change `status`; it is not called when a parent already asked for lines only.
    if (!lineOnly && OnBeforePrint)
        OnBeforePrint(*this, status);
    // Kept for the grid, which reads it after laying out a sub panel to learn whether to stop.
    lastStatus_ = status;
    // Nothing is added and the after-print event is not called. Outside a grid this skips just the
    // one panel.
    if (status == PrintStatus::EndNow) {
        overlays_.clear();
        return;
    }
    // Taken from `status` rather than lineOnly, since the event itself may have asked for lines
    // only. The children then inherit it and run no events.
    const bool framesOnly = status == PrintStatus::LineOnly;
    const QPointF at = origin + QPointF(Left, Top);
    for (auto& c : children_)
        c->layout(ctx, at, framesOnly);
    // Overlays are added in line-only prints too, so an event can strike out an otherwise empty
    // row.
    for (const Overlay& o : overlays_) {
        if (o.isImage)
            ctx.page.addImage(ImageElement{o.rect.translated(at), o.image});
        else
            ctx.page.addLine(LineElement{o.line.translated(at), LineStyle::Single, o.width, o.color});
    }
    overlays_.clear();
    if (!framesOnly && OnAfterPrint)
        OnAfterPrint(*this);
}

// ---- grids ------------------------------------------------------------------------------

QRectF TLRGrid::cellRect(int col, int row) const
{
    const double h = RowCount > 0 ? Height / RowCount : Height;
    double x = 0, w = ColCount > 0 ? Width / ColCount : Width;
    // ColWidths counts only when it covers every column; a shorter list falls back to equal
    // widths. With widths 50, 100, 150, column 2 starts at 150; with a Width of 300 shared equally
    // it starts at 200.
    if (int(ColWidths.size()) >= ColCount && ColCount > 0) {
        for (int c = 0; c < col; ++c)
            x += ColWidths[c];
        w = ColWidths[col];
    } else {
        x = w * col;
    }
    return QRectF(x, h * row, w, h);
}

void TLRGrid::layout(LayoutContext& ctx, QPointF origin, bool lineOnly)
{
    // Reset before the early returns, so a hidden grid reports 0 cells rather than those of the
    // page before.
    cellsPrinted_ = 0;
    if (!Visible)
        return;
    PrintStatus status = lineOnly ? PrintStatus::LineOnly : PrintStatus::Normal;
    if (!lineOnly && OnBeforePrint)
        OnBeforePrint(*this, status);
    if (status == PrintStatus::EndNow)
        return;
    const bool framesOnly = status == PrintStatus::LineOnly;
    const QPointF at = origin + QPointF(Left, Top);
    bool stop = false;
    for (int row = 0; row < RowCount && !stop; ++row) {
        for (int col = 0; col < ColCount && !stop; ++col) {
            // Set before the handlers run, so that OnPrintPanel and the sub panel's events can ask
            // currentCol and currentRow.
            col_ = col;
            row_ = row;
            TLRSubPanel* sub = nullptr;
            if (OnPrintPanel)
                sub = OnPrintPanel(*this, col, row);
            if (!sub)
                sub = SubPanel;
            // An empty cell is not counted and does not stop the grid.
            if (!sub)
                continue;
            const QRectF cell = cellRect(col, row);
            // The sub panel prints with its top-left corner at the cell's.
            const QPointF cellOrigin = at + cell.topLeft() - QPointF(sub->Left, sub->Top);
            // The same sub panel is usually laid out once per cell; its before-print event puts
            // the cell's data into the items before their texts are taken to the page.
            sub->layout(ctx, cellOrigin, framesOnly);
            // `stop` ends both loops. The cell that reported EndNow added nothing and is not
            // counted.
            if (sub->lastStatus() == PrintStatus::EndNow)
                stop = true;
            else
                ++cellsPrinted_;
        }
    }
    // From here on there is no current cell, so OnAfterPrint sees -1 for both.
    col_ = row_ = -1;
    if (!framesOnly && OnAfterPrint)
        OnAfterPrint(*this);
}

// ---- the report page ----------------------------------------------------------------------

TLightRep::TLightRep() = default;
TLightRep::~TLightRep() = default;

// Bands are laid out in the order they are added. Width stays 0 here, which makes layoutNextPage
// take it from the page.
TLRLayoutPanel* TLightRep::addLayoutPanel(const QString& name, double height)
{
    auto p = std::make_unique<TLRLayoutPanel>();
    p->Name = name;
    p->Height = height;
    TLRLayoutPanel* raw = p.get();
    panels_.push_back(std::move(p));
    return raw;
}

TLRGridPanel* TLightRep::addGridPanel(const QString& name, double height, const QRectF& gridRect,
                                      int colCount, int rowCount)
{
    auto p = std::make_unique<TLRGridPanel>();
    p->Name = name;
    p->Height = height;
    // Grid is only a shortcut; the panel's children own the grid. A band named "Detail" gets a
    // grid named "DetailGrid".
    p->Grid = p->addGrid(name + QStringLiteral("Grid"), gridRect, colCount, rowCount);
    TLRGridPanel* raw = p.get();
    panels_.push_back(std::move(p));
    return raw;
}

// Sub panels are kept apart from the bands, because they reach a page only through a grid.
TLRSubPanel* TLightRep::addSubPanel(const QString& name, double width, double height)
{
    auto p = std::make_unique<TLRSubPanel>();
    p->Name = name;
    p->Width = width;
    p->Height = height;
    TLRSubPanel* raw = p.get();
    subPanels_.push_back(std::move(p));
    return raw;
}

// Bands are searched before sub panels, so a band's item hides a sub panel's item of the same
// name.
TLRItem* TLightRep::findItem(const QString& name)
{
    for (auto& p : panels_)
        if (TLRItem* it = p->findItem(name))
            return it;
    for (auto& p : subPanels_)
        if (TLRItem* it = p->findItem(name))
            return it;
    return nullptr;
}

void TLightRep::forEachItem(const std::function<void(TLRItem&)>& fn)
{
    for (auto& p : panels_)
        p->forEachItem(fn);
    for (auto& p : subPanels_)
        p->forEachItem(fn);
}

// Calling this during a preview is allowed and restarts the count.
void TLightRep::beginPreview()
{
    if (state_ == State::Printing || state_ == State::Paginating)
        throw ReportError(QStringLiteral("印刷中はプレビューできません。"));
    state_ = State::Previewing;
    pagesLaidOut_ = 0;
}

void TLightRep::endPreview()
{
    // A print or pagination that has taken over from the preview is left running.
    if (state_ == State::Previewing)
        state_ = State::Idle;
}

Page TLightRep::layoutNextPage()
{
    Page page(pageSize(), orientation_);
    // Counted before the bands are laid out, so events that read pagesLaidOut() get the number of
    // the page being made.
    page.setNumber(++pagesLaidOut_);
    LayoutContext ctx{page, *this};
    const QSizeF size = pageSize();
    const double contentWidth = size.width() - MarginLeft - MarginRight;
    double y = MarginTop;
    for (auto& p : panels_) {
        // A hidden band takes no space; the next one moves up.
        if (!p->Visible)
            continue;
        // WidthFromPage remembers that the width was not set by the report, so it follows a change
        // of orientation or margins.
        if (p->Width <= 0 || p->WidthFromPage) {
            p->Width = contentWidth;
            p->WidthFromPage = true;
        }
        // With MarginTop 36, a first band 100 high ends at 136, and a next band with SpaceBefore
        // 10 starts at 146.
        double top;
        if (p->AlignBottom)
            top = size.height() - MarginBottom - p->Height;
        else if (!p->AutoTop)
            top = MarginTop + p->Top;
        else
            top = y + p->SpaceBefore;
        // A fixed band also moves y, so automatic bands after it continue below it; a bottom band
        // leaves y alone. The height is read before the band's event runs, so a band that prints
        // nothing by EndNow still keeps its space.
        if (!p->AlignBottom)
            y = top + p->Height;
        // layout() adds the panel's own Left and Top: Left is its indent inside the margins,
        // Top has been accounted for in `top` already.
        p->layout(ctx, QPointF(MarginLeft, top - p->Top), false);
    }
    return page;
}

// A limit of 0 or less is open: FirstPage 2 with LastPage 0 accepts page 2 and everything after
// it.
bool TLightRep::isPageInRange(int pageNo) const
{
    const int first = FirstPage > 0 ? FirstPage : 1;
    return pageNo >= first && (LastPage <= 0 || pageNo <= LastPage);
}

void TLightRep::beginPrintJob(PageOutput& out)
{
    if (state_ == State::Printing || state_ == State::Paginating)
        throw ReportError(QStringLiteral("印刷中または頁数計算中のため印刷を開始できません。"));
    // Checked before any state changes, so a refused range leaves the report as it was.
    if (LastPage > 0 && LastPage < (FirstPage > 0 ? FirstPage : 1))
        throw ReportError(QStringLiteral("印刷範囲が正しくありません。"));
    state_ = State::Printing;
    pagesLaidOut_ = 0;
    // Only the address is kept, so `out` must live until endPrintJob.
    output_ = &out;
    output_->beginJob(Title);
}

void TLightRep::printNextPage()
{
    if (state_ != State::Printing || !output_)
        throw ReportError(QStringLiteral("印刷ジョブが開始されていません。"));
    // Pages outside the range are laid out as well, since their events move the data on to the
    // first page wanted.
    Page page = layoutNextPage();
    if (isPageInRange(page.number()))
        output_->printPage(page);
}

void TLightRep::newPage()
{
    if (state_ != State::Printing || !output_)
        return;
    // Pages before FirstPage were not output, so a break after them would produce a blank sheet.
    if (!isPageInRange(pagesLaidOut_))
        return;
    if (LastPage > 0 && pagesLaidOut_ >= LastPage)
        return;
    output_->newPage();
}

void TLightRep::endPrintJob()
{
    if (state_ != State::Printing)
        return;
    // The report is back to Idle before endJob is called, so it can start a new run even if that
    // call throws.
    PageOutput* out = output_;
    output_ = nullptr;
    state_ = State::Idle;
    if (out)
        out->endJob();
}

// With FirstPage 2, LastPage 3 and enough data, pages 1 to 3 are laid out, 2 and 3 are printed
// with one break between them, and 3 is returned. Without data the job begins and ends with no
// page and returns 0.
int TLightRep::runPrintJob(PageOutput& out, const std::function<bool()>& atEnd,
                           const std::function<void()>& beforePage,
                           const std::function<void()>& afterPage)
{
    // The report ends with its data, or once the last page of the range is laid out.
    auto ended = [&] { return atEnd() || (LastPage > 0 && pagesLaidOut_ >= LastPage); };
    beginPrintJob(out);
    try {
        while (!ended()) {
            if (beforePage)
                beforePage();
            printNextPage();
            if (afterPage)
                afterPage();
            // atEnd is asked here and again by the loop, so it must only test the data and not
            // move it. Asking after afterPage lets that hook advance the data first.
            if (!ended())
                newPage();
        }
    } catch (...) {
        // Ends the job before passing the error on; otherwise the report would stay in Printing
        // and refuse the next run.
        endPrintJob();
        throw;
    }
    const int n = pagesLaidOut_;
    endPrintJob();
    return n;
}

// Pagination runs the same events as printing, so it uses up the report's data; the caller has to
// rewind it before printing.
void TLightRep::beginPaginate()
{
    if (state_ == State::Printing || state_ == State::Paginating)
        throw ReportError(QStringLiteral("印刷中または頁数計算中です。"));
    state_ = State::Paginating;
    pagesLaidOut_ = 0;
}

void TLightRep::paginateNextPage()
{
    (void)layoutNextPage();
}

void TLightRep::endPaginate()
{
    if (state_ != State::Paginating)
        return;
    // pageCount_ is written only here, so later preview and print runs can still show the total
    // while pagesLaidOut_ starts again.
    pageCount_ = pagesLaidOut_;
    state_ = State::Idle;
}

} // namespace nb::report
