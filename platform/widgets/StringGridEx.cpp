/*
 * Implements a table widget for lists: it pads short lists with empty rows, paints its own cells
 * and can open editors by column. The column table drives it all: the delegate reads it for
 * alignment, colour and editor type, and cells get their edit flags from it when they are created.
 * Rows come in through appending or by setting cells, and both move a fill counter that separates
 * data from padding. Set the columns before loading rows, because setting them empties the grid.
 */
#include "StringGridEx.h"
#include "CornerMark.h"

#include <QComboBox>
#include <QFontMetrics>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

namespace {

// The column header, drawn by the style, with the corner mark on the sections asked for.
class MarkedHeader : public QHeaderView {
public:
    explicit MarkedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    // Logical column numbers, each held at most once because setHeaderCornerMark() erases before
    // it adds. They are positions, so setColumns() leaves them in place.
    std::vector<int> marked;

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        // The base class may leave the painter changed, so its state is put back before the mark
        // goes on top of the finished section.
        p->save();
        QHeaderView::paintSection(p, rect, logicalIndex);
        p->restore();
        for (int c : marked)
            if (c == logicalIndex) PaintCornerMark(*p, rect);
    }
};

// The blank left and right of a cell's text.
constexpr int kCellMargin = 3;

// Paints every cell aligned by its column, the selected row navy with white text, and
// makes the editors of editable columns.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TStringGridEx* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Replaces the base painting completely. The background is chosen in this order: navy when
    // selected, white when the column has its own text colour, the item's own brush, then the
    // stripe.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const int col = index.column();
        const auto& cols = grid_->columns();
        // The column table can be shorter than the model's column count, so each lookup is bounded
        // first. Columns beyond the table are drawn as plain left-aligned text.
        const bool check = col < int(cols.size()) && cols[col].editor == GridCellEditor::Check;
        const bool selected = opt.state & QStyle::State_Selected;
        p->save();
        QColor bg = selected ? QColor(0, 0, 0x80) : opt.backgroundBrush.color();
        if (!selected && opt.backgroundBrush.style() == Qt::NoBrush)
            bg = (opt.features & QStyleOptionViewItem::Alternate) ? grid_->palette().alternateBase().color()
                                                                 : grid_->palette().base().color();
        const QColor own = col < int(cols.size()) ? cols[col].textColor : QColor();
        if (!selected && own.isValid()) bg = Qt::white;
        p->fillRect(opt.rect, bg);
        p->setPen(selected ? QColor(Qt::white) : own.isValid() ? own : QColor(Qt::black));
        p->setFont(opt.font);
        QString text = index.data(Qt::DisplayRole).toString();
        // Only the exact text "1" shows the tick; "0", an empty cell and other text are drawn
        // blank.
        if (check) text = text == QLatin1String("1") ? QStringLiteral("✓") : QString();
        const QRect r = opt.rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
        p->drawText(r, int(grid_->columnAlignment(col)) | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        // The constructor switches off the table's own grid, so each cell draws its right and
        // bottom line here. This comes after the fill, which would otherwise cover the lines.
        p->setPen(QColor(0xC0, 0xC0, 0xC0));
        p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        p->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& cols = grid_->columns();
        const int col = index.column();
        // Returning null means that no editor opens. This matters for padding cells: they have no
        // item to carry flags, and QTableWidget treats such cells as editable.
        if (col >= int(cols.size())) return nullptr;
        const GridColumn& c = cols[col];
        switch (c.editor) {
        case GridCellEditor::Text:
        case GridCellEditor::Digit: {
            auto* e = new QLineEdit(parent);
            if (c.maxLength > 0) e->setMaxLength(c.maxLength);
            // The pattern accepts digits only, with no sign or decimal point, and also lets the
            // field be left empty. The editor owns the validator and deletes it with itself.
            if (c.editor == GridCellEditor::Digit)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
            e->setAlignment(grid_->columnAlignment(col) | Qt::AlignVCenter);
            return e;
        }
        case GridCellEditor::List: {
            auto* cb = new QComboBox(parent);
            cb->addItems(c.items);
            return cb;
        }
        default:
            return nullptr;
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // findText() gives -1 for a value that is not among the items, which leaves the box with
        // nothing selected.
        const QString v = index.data(Qt::EditRole).toString();
        if (auto* cb = qobject_cast<QComboBox*>(editor)) cb->setCurrentIndex(cb->findText(v));
        else if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(v);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* cb = qobject_cast<QComboBox*>(editor)) model->setData(index, cb->currentText());
        else if (auto* e = qobject_cast<QLineEdit*>(editor)) model->setData(index, e->text());
    }

private:
    // Not owned. The grid is also the delegate's parent, so it outlives this pointer's use.
    TStringGridEx* grid_;
};

} // namespace

TStringGridEx::TStringGridEx(QWidget* parent) : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    // Must come before the horizontalHeader() settings below, since they would otherwise go to the
    // header being replaced. The corner mark methods cast to MarkedHeader and rely on this type.
    setHorizontalHeader(new MarkedHeader(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumSectionSize(12);
    horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setFixedHeight(21);
    horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background:#F0F0F0;color:black;border:0px;"
        "border-right:1px solid #A0A0A0;border-bottom:1px solid #A0A0A0;padding:0px;}"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // setItemDelegate() does not take ownership; the grid passed as parent is what deletes the
    // delegate.
    setItemDelegate(new GridDelegate(this));
    setStriped(true);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit rowDoubleClicked(row); });
    // A click on a check cell of an editable grid toggles it.
    connect(this, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // Anything other than "1" counts as unticked, so an empty cell becomes "1" on the first
        // click. A click in a padding row also raises the fill counter through setCell().
        if (editable_ && c < int(columns_.size()) && columns_[c].editor == GridCellEditor::Check)
            setCell(r, c, cell(r, c) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    });
    clearRows();
}

void TStringGridEx::setHeaderCornerMark(int column, bool on)
{
    auto* h = static_cast<MarkedHeader*>(horizontalHeader());
    std::erase(h->marked, column);
    if (on) h->marked.push_back(column);
    h->viewport()->update();
}

bool TStringGridEx::headerCornerMark(int column) const
{
    const auto* h = static_cast<const MarkedHeader*>(horizontalHeader());
    return std::find(h->marked.begin(), h->marked.end(), column) != h->marked.end();
}

void TStringGridEx::setColumns(const std::vector<GridColumn>& columns)
{
    columns_ = columns;
    setColumnCount(int(columns_.size()));
    QStringList titles;
    for (const auto& c : columns_) titles << c.title;
    setHorizontalHeaderLabels(titles);
    for (int i = 0; i < int(columns_.size()); ++i) {
        const GridColumn& c = columns_[i];
        // The header items exist because setHorizontalHeaderLabels() has just created them. The
        // title weight is set on each item, so bold and plain titles can stand side by side.
        if (QTableWidgetItem* h = horizontalHeaderItem(i)) {
            QFont f = font();
            f.setBold(c.bold);
            h->setFont(f);
            h->setForeground(Qt::black);
        }
        // Any negative width hides the column. A column hidden by an earlier table is shown again
        // here when its new width is 0 or more.
        setColumnHidden(i, c.width < 0);
        if (c.width >= 0) setColumnWidth(i, c.width);
    }
    clearRows();
}

// Measures a run of each digit, as their widths can differ in a proportional font, and takes the
// widest. For example, 6 digits at 7 pixels need 42 + 2 * 3 = 48; a 40-pixel column is widened to
// 48 and 8 is returned. A column is never narrowed.
int TStringGridEx::widenForDigits(int column, int digits)
{
    if (column < 0 || column >= columnCount())
        return 0;
    const QFontMetrics fm(font());
    int text = 0;
    for (char c = '0'; c <= '9'; ++c)
        text = qMax(text, fm.horizontalAdvance(QString(digits, QLatin1Char(c))));
    const int needed = text + 2 * kCellMargin;
    const int grow = needed - columnWidth(column);
    if (grow <= 0)
        return 0;
    setColumnWidth(column, needed);
    // Keeps the column table in step with the width on screen, for callers that read columns().
    if (column < int(columns_.size()))
        columns_[column].width = needed;
    return grow;
}

Qt::Alignment TStringGridEx::columnAlignment(int column) const
{
    if (column < 0 || column >= int(columns_.size())) return Qt::AlignLeft;
    switch (columns_[column].alignment) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

void TStringGridEx::setMinimumRows(int dataRows)
{
    // Raising the minimum adds rows at once; lowering it removes none until the next clearRows().
    // Negative values count as 0.
    minimumRows_ = qMax(0, dataRows);
    if (rowCount() < minimumRows_) setRowCount(minimumRows_);
}

void TStringGridEx::setRowHeight(int px)
{
    verticalHeader()->setDefaultSectionSize(px);
}

void TStringGridEx::setStripeColor(const QColor& c)
{
    stripe_ = c;
    // Runs the palette setup again with the new colour. While striping is off the colour is only
    // remembered.
    setStriped(striped_);
}

void TStringGridEx::setStriped(bool on)
{
    striped_ = on;
    setAlternatingRowColors(on);
    // The delegate reads both row colours from this palette, so a change here reaches the cells
    // without further calls.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, on ? stripe_ : QColor(Qt::white));
    setPalette(pal);
}

void TStringGridEx::setColumnTextColor(int column, const QColor& color)
{
    if (column >= 0 && column < int(columns_.size())) {
        // Stored in the column table, so the next setColumns() replaces it with the colour given
        // there.
        columns_[column].textColor = color;
        viewport()->update();
    }
}

void TStringGridEx::clearRows()
{
    // Deletes the cell items but keeps the header titles. Cells filled later get new items, with
    // flags that match the current columns and edit state.
    clearContents();
    setRowCount(minimumRows_);
    filled_ = 0;
}

// Creates the item on first use; the callers make sure that the row and column exist. Check cells
// are not flagged editable because a click or the space bar toggles them instead of an editor.
QTableWidgetItem* TStringGridEx::itemAt(int row, int column)
{
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable_ && column < int(columns_.size()) && columns_[column].editor != GridCellEditor::None
            && columns_[column].editor != GridCellEditor::Check)
            f |= Qt::ItemIsEditable;
        it->setFlags(f);
        setItem(row, column, it);
    }
    return it;
}

int TStringGridEx::appendRow(const QStringList& cells)
{
    const int row = filled_;
    // Padding rows are used up first. With 29 minimum rows, rows 0 to 28 are filled in place and
    // the thirtieth append grows the grid to 30. Missing cells become empty and surplus ones are
    // dropped.
    if (row >= rowCount()) setRowCount(row + 1);
    for (int c = 0; c < columnCount(); ++c) itemAt(row, c)->setText(c < cells.size() ? cells[c] : QString());
    filled_ = row + 1;
    return row;
}

QString TStringGridEx::cell(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void TStringGridEx::setCell(int row, int column, const QString& text)
{
    if (row < 0 || column < 0 || column >= columnCount()) return;
    if (row >= rowCount()) setRowCount(row + 1);
    itemAt(row, column)->setText(text);
    // Setting a cell past the data counts the rows between as filled too: with 2 filled rows,
    // writing to row 5 makes the count 6.
    if (row >= filled_) filled_ = row + 1;
}

int TStringGridEx::cellInt(int row, int column, int def) const
{
    bool ok = false;
    const int v = cell(row, column).trimmed().toInt(&ok);
    return ok ? v : def;
}

int TStringGridEx::findRow(int column, const QString& text) const
{
    // Stops at the fill counter, so a search for empty text does not match the padding. The
    // comparison is exact, including case.
    for (int r = 0; r < filled_; ++r)
        if (cell(r, column) == text) return r;
    return -1;
}

int TStringGridEx::currentDataRow() const
{
    return currentRow();
}

void TStringGridEx::setCurrentDataRow(int row)
{
    if (row < 0 || row >= rowCount()) return;
    // The current cell goes to the first visible column; column 0 is the fallback when all are
    // hidden.
    int col = 0;
    while (col < columnCount() && isColumnHidden(col)) ++col;
    setCurrentCell(row, col < columnCount() ? col : 0);
}

void TStringGridEx::restoreRow(int remembered)
{
    if (remembered < 0 || rowCount() == 0) return;
    // rowCount() includes padding: remembered row 40 in a grid of 29 rows selects row 28.
    setCurrentDataRow(remembered < rowCount() ? remembered : rowCount() - 1);
}

void TStringGridEx::setEditable(bool on)
{
    editable_ = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    if (on) setSelectionBehavior(QAbstractItemView::SelectItems);
    // Flags are fixed when an item is created, so existing items are rewritten here by the same
    // rule as in itemAt().
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) {
                Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
                if (on && c < int(columns_.size()) && columns_[c].editor != GridCellEditor::None
                    && columns_[c].editor != GridCellEditor::Check)
                    f |= Qt::ItemIsEditable;
                it->setFlags(f);
            }
}

void TStringGridEx::keyPressEvent(QKeyEvent* e)
{
    // Space toggles a check cell of an editable grid.
    if (editable_ && e->key() == Qt::Key_Space) {
        const int r = currentRow(), c = currentColumn();
        if (r >= 0 && c >= 0 && c < int(columns_.size()) && columns_[c].editor == GridCellEditor::Check) {
            setCell(r, c, cell(r, c) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
            // Returns before the base class sees the key, so Space on a check cell only toggles
            // it. In other cells it goes on to the normal handling, where it can start an edit.
            return;
        }
    }
    QTableWidget::keyPressEvent(e);
}
