/*
 * Draws a table whose two header rows can hold spanning cells and whose data cells are painted by
 * the grid itself. The header view lays the stored header cells over the current column positions,
 * while the delegate passes data cells to paintDataCell, which asks displayText, backgroundColor
 * and fontFor what to show, and these consult the form's hooks where set. Cell texts live in the
 * table items; fonts, alignments, colours and corner marks live in containers keyed by column or
 * by row and column. Columns have to exist before setColumnWidths can size them.
 */
#include "HyperGrid.h"
#include "CornerMark.h"

#include "platform/text/Cp932.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

// The two fixed header rows: drawn over the columns' current positions, so they scroll and
// resize with them.
class THyperGridHeader : public QHeaderView {
public:
    explicit THyperGridHeader(THyperGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
    }
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(grid_->headerRowHeight() * 2 + 1);
        return s;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), grid_->headerColor());
        const int h = grid_->headerRowHeight();
        for (const THyperGrid::HeaderCell& c : grid_->headerCells()) {
            int left = -1, right = -1;
            for (int col = c.column; col < c.column + c.colSpan && col < count(); ++col) {
                if (isSectionHidden(col) || sectionSize(col) == 0)
                    continue;
                const int x = sectionViewportPosition(col);
                if (left < 0)
                    left = x;
                right = x + sectionSize(col);
            }
            if (left < 0)
                continue;
            // With 20-pixel rows a cell spanning both is 41 high, filling the header's extra
            // bottom pixel, while a single-row cell is 20 high.
            const QRect r(left, c.row * h, right - left, c.rowSpan * h + (c.rowSpan > 1 ? 1 : 0));
            p.fillRect(r, grid_->headerColor());
            // Raised edge.
            p.setPen(palette().light().color());
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(palette().dark().color());
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            // Engraved text.
            p.setFont(font());
            p.setPen(palette().light().color());
            p.drawText(r.translated(1, 1), Qt::AlignCenter, c.text);
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, c.text);
        }
    }

private:
    THyperGrid* grid_;
};

// Hands the painting to the grid and never calls the base paint, so a font or background set on an
// item has no effect on screen.
class THyperGridDelegate : public QStyledItemDelegate {
public:
    explicit THyperGridDelegate(THyperGrid* g) : QStyledItemDelegate(g), grid_(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        grid_->paintDataCell(*p, opt.rect, index.row(), index.column());
        // Drawn after paintDataCell so that the form's cell painter cannot cover the focus frame.
        if (opt.state & QStyle::State_HasFocus) {
            p->save();
            QPen pen(Qt::black);
            pen.setStyle(Qt::DotLine);
            p->setPen(pen);
            p->drawRect(opt.rect.adjusted(1, 1, -2, -2));
            p->restore();
        }
    }

private:
    THyperGrid* grid_;
};

THyperGrid::THyperGrid(QWidget* parent) : QTableWidget(parent)
{
    // Has to come before the other header settings, which would otherwise go to the default header
    // that this call replaces.
    setHorizontalHeader(new THyperGridHeader(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new THyperGridDelegate(this));
    setWordWrap(false);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit rowDoubleClicked(row); });
}

void THyperGrid::setHeaderRowHeight(int px)
{
    headerRow_ = px;
    horizontalHeader()->setFixedHeight(px * 2 + 1);
}

void THyperGrid::setHeaderCell(int row, int column, const QString& text, int rowSpan, int colSpan)
{
    // Cells are added, never replaced, so a new layout needs clearHeaderCells first. Of two cells
    // on one place the later is painted on top, while headerText returns the earlier.
    header_.push_back(HeaderCell{row, column, rowSpan, colSpan, text});
    horizontalHeader()->setFixedHeight(headerRow_ * 2 + 1);
    horizontalHeader()->viewport()->update();
}

void THyperGrid::clearHeaderCells()
{
    header_.clear();
    horizontalHeader()->viewport()->update();
}

void THyperGrid::setHeaderColor(const QColor& c)
{
    headerColor_ = c;
    horizontalHeader()->viewport()->update();
}

QString THyperGrid::headerText(int row, int column) const
{
    // A cell placed at column 2 with colSpan 3 answers for columns 2 to 4.
    for (const HeaderCell& c : header_)
        if (row >= c.row && row < c.row + c.rowSpan && column >= c.column && column < c.column + c.colSpan)
            return c.text;
    return {};
}

void THyperGrid::setColumnCount(int n) { QTableWidget::setColumnCount(n); }

void THyperGrid::setColumnWidths(const std::vector<int>& px)
{
    for (int i = 0; i < static_cast<int>(px.size()) && i < columnCount(); ++i) {
        const int w = px[static_cast<std::size_t>(i)];
        // The hidden flag is set both ways, so a column hidden by a 0 comes back when a later call
        // gives it a width. Surplus widths are ignored, and columns past the end of the list keep
        // theirs.
        setColumnHidden(i, w <= 0);
        if (w > 0)
            setColumnWidth(i, w);
    }
}

void THyperGrid::setColumnFont(int column, const QFont& f) { fonts_[column] = f; }
void THyperGrid::setColumnAlignment(int column, Qt::Alignment a) { align_[column] = a; }
void THyperGrid::setColumnTextColor(int column, const QColor& c) { textColors_[column] = c; }

QFont THyperGrid::columnFont(int column) const
{
    const auto it = fonts_.find(column);
    return it != fonts_.end() ? it->second : font();
}

Qt::Alignment THyperGrid::columnAlignment(int column) const
{
    const auto it = align_.find(column);
    return it != align_.end() ? it->second : Qt::Alignment(Qt::AlignLeft);
}

void THyperGrid::setDataRowCount(int n) { setRowCount(n); }

QString THyperGrid::cell(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void THyperGrid::setCell(int row, int column, const QString& text)
{
    // Writing to row 5 of a grid with two rows makes it six rows long. Columns are not added, so
    // the column must already exist.
    if (row >= rowCount())
        setRowCount(row + 1);
    if (QTableWidgetItem* it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));  // one change for the view, not two
}

int THyperGrid::cellInt(int row, int column, int def) const
{
    // A blank or non-numeric cell gives def; with the default of -1 that looks the same as a
    // stored "-1".
    bool ok = false;
    const int v = cell(row, column).trimmed().toInt(&ok);
    return ok ? v : def;
}

int THyperGrid::currentDataRow() const { return currentRow(); }

void THyperGrid::setCurrentDataRow(int row)
{
    // The current column is kept, so changing rows does not move sideways; with no current cell
    // yet, column 1 is taken. A row out of range leaves the current cell as it was.
    if (row >= 0 && row < rowCount())
        setCurrentCell(row, std::max(0, currentColumn() < 0 ? 1 : currentColumn()));
}

void THyperGrid::setTopDataRow(int row)
{
    // Treats the scroll bar's value as a row number, which holds while the view scrolls by whole
    // items. The bar limits the value, so a row near the end may not reach the top.
    if (row >= 0 && row < rowCount())
        verticalScrollBar()->setValue(row);
}

// rowAt gives -1 when no row lies at the top, so an empty grid also answers 0.
int THyperGrid::topDataRow() const { return rowAt(0) < 0 ? 0 : rowAt(0); }

void THyperGrid::setCornerMark(int row, int column, bool on)
{
    // Marks belong to a position and not to an item, so they stay put when rows are refilled or
    // removed, until they are switched off or cleared.
    if (on)
        marks_.insert({row, column});
    else
        marks_.erase({row, column});
    viewport()->update();
}

bool THyperGrid::cornerMark(int row, int column) const { return marks_.count({row, column}) > 0; }

void THyperGrid::clearCornerMarks()
{
    marks_.clear();
    viewport()->update();
}

void THyperGrid::setDataColor(const QColor& c)
{
    dataColor_ = c;
    viewport()->update();
}

void THyperGrid::setShrinkLongText(int bytes, int pointSize)
{
    shrinkBytes_ = bytes;
    shrinkPoint_ = pointSize;
}

QString THyperGrid::displayText(int row, int column) const
{
    const QString t = cell(row, column);
    return display_ ? display_(row, column, t) : t;
}

QColor THyperGrid::backgroundColor(int row) const
{
    // Follows the current row rather than the selection. Without a current row the number is -1,
    // which matches no data row.
    if (row == currentRow())
        return selection_ ? selection_(row) : palette().highlight().color();
    return dataColor_;
}

QFont THyperGrid::fontFor(int row, int column) const
{
    QFont f = columnFont(column);
    // Measures the text as displayed, after the hook has replaced it, not the stored one. With a
    // limit of 20, a text of 20 bytes keeps the column font and one of 21 shrinks.
    if (shrinkBytes_ > 0 && nb::text::cp932Length(displayText(row, column)) > shrinkBytes_)
        f.setPointSize(shrinkPoint_);
    return f;
}

void THyperGrid::paintDataCell(QPainter& p, const QRect& r, int row, int column) const
{
    p.save();
    p.fillRect(r, backgroundColor(row));
    // The cell's right and bottom grid lines, one pixel wide: filled as rectangles, the same
    // pixels as the pen would draw at a fraction of its cost.
    const QColor line(0xC0, 0xC0, 0xC0);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
    const QString text = displayText(row, column);
    QColor color = textColors_.count(column) ? textColors_.at(column) : palette().text().color();
    // The hook's colour wins over the column's, which wins over the palette; a nullopt from the
    // hook keeps the colour chosen so far.
    if (color_)
        if (const std::optional<QColor> c = color_(row, column, text))
            color = *c;
    p.setFont(fontFor(row, column));
    p.setPen(color);
    p.drawText(r.adjusted(2, 2, -2, -2), static_cast<int>(columnAlignment(column) | Qt::AlignVCenter | Qt::TextSingleLine),
               text);
    if (cornerMark(row, column)) PaintCornerMark(p, r);
    p.restore();
    // Called after the restore, so the form's painter does not inherit this cell's pen and font.
    if (painter_) {
        p.save();
        painter_(p, r, row, column);
        p.restore();
    }
}
