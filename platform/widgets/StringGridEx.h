#pragma once
// List grids of the forms: `TStringGridEx` and `TMOStringGrid` (the same grid under the two
// names the forms were built with).
//
// The header row holds the column titles, centred on the fixed colour; the data rows below
// are numbered from 0 here. Columns come from a table of `GridColumn`s, or straight from
// the forms' `TGridType` tables through columnsFrom() (any struct with Title, Width and
// Alignment: a width of -1 hides the column, alignment 1 right, 2 centre, else left).
// Rows are selected whole; the selected row is painted navy with white text, other rows in
// stripes (white and the info-background colour, or a colour of the form's choice), every
// cell aligned by its column. The grid never shows fewer than minimumRows() data rows:
// lists shorter than that are padded with empty rows, as the forms always looked.
//
// A list is loaded like this:
//     const int keep = grid->currentDataRow();
//     grid->clearRows();
//     for (...) grid->appendRow({QString::number(n), id, name});
//     grid->restoreRow(keep);       // same row number, or the last row when shorter
//
// Editable grids give columns a cell editor (text, digits, a list of items, a check mark)
// and call setEditable(true); a check cell reads "1" or "0" through cell().

#include <QColor>
#include <QStringList>
#include <QTableWidget>

#include <vector>

enum class GridCellEditor { None, Text, Digit, List, Check };

struct GridColumn {
    QString title;
    int width = 64;           // pixels; -1 hides the column
    int alignment = 0;        // 0 left, 1 right, 2 centre
    bool bold = true;         // title font
    GridCellEditor editor = GridCellEditor::None;
    QStringList items{};      // the choices of a List editor
    int maxLength = 0;        // Text and Digit editors; 0 = no limit
    QColor textColor{};       // the column's text colour on white (invalid: black on the stripes)
};

class TStringGridEx : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGridEx(QWidget* parent = nullptr);

    // Columns from a table of TGridType-like rows (Title, Width, Alignment).
    template <class Range>
    static std::vector<GridColumn> columnsFrom(const Range& types)
    {
        std::vector<GridColumn> out;
        for (const auto& t : types) {
            GridColumn c;
            c.title = t.Title;
            c.width = t.Width;
            c.alignment = t.Alignment;
            out.push_back(c);
        }
        return out;
    }

    void setColumns(const std::vector<GridColumn>& columns);
    // Widens `column` so that a number of `digits` digits shows whole in the grid's font, its
    // cell margins included (a column sized for another font would cut it); returns the
    // pixels it grew by, 0 when it was wide enough.
    int widenForDigits(int column, int digits);
    // Draws the column's data cells in `color` on white (e.g. a remark column in red).
    void setColumnTextColor(int column, const QColor& color);
    const std::vector<GridColumn>& columns() const { return columns_; }
    // The red corner triangle in a column's header cell (the legend of a mark in the data).
    void setHeaderCornerMark(int column, bool on = true);
    bool headerCornerMark(int column) const;
    Qt::Alignment columnAlignment(int column) const;

    void setMinimumRows(int dataRows);   // default 29
    int minimumRows() const { return minimumRows_; }
    void setRowHeight(int px);           // default 20
    void setStripeColor(const QColor& c);
    void setStriped(bool on);

    // Empties every row and leaves minimumRows() empty rows.
    void clearRows();
    // Fills the next row (growing the grid when needed); returns its number.
    int appendRow(const QStringList& cells);
    // Rows filled by appendRow since the last clearRows (or set with setCell beyond them).
    int filledRows() const { return filled_; }

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // The cell's text as an integer; `def` when empty or not a number.
    int cellInt(int row, int column, int def = -1) const;

    // The first filled row whose cell in `column` is `text`; -1 when none.
    int findRow(int column, const QString& text) const;
    int currentDataRow() const;          // -1 when none
    void setCurrentDataRow(int row);
    // After a reload: the remembered row again, or the last row when the grid is shorter.
    void restoreRow(int remembered);

    // Editable cells by their column's editor; off by default (list grids).
    void setEditable(bool on);
    bool editable() const { return editable_; }

signals:
    void rowDoubleClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QTableWidgetItem* itemAt(int row, int column);
    std::vector<GridColumn> columns_;
    int minimumRows_ = 29;
    int filled_ = 0;
    bool editable_ = false;
    QColor stripe_ = QColor(0xFF, 0xFF, 0xE1);
    bool striped_ = true;
};

class TMOStringGrid : public TStringGridEx {
    Q_OBJECT
public:
    using TStringGridEx::TStringGridEx;
};
