#pragma once
// THyperGrid: an entry/list grid with two fixed header rows whose cells may span several
// columns or both rows, per-column font, colour and alignment, owner drawing and a small
// red corner mark on chosen cells.
//
// Header cells are placed with setHeaderCell(row 0 or 1, column, text, rowSpan, colSpan);
// a text with a line break shows its lines one above the other. The header scrolls with the
// columns and is drawn raised on the header colour, its texts engraved (highlight one
// pixel right and down, then black).
//
// Data rows are numbered from 0 (the first row under the header). Rows are selected whole;
// the selected row's colour comes from a hook (default: the highlight colour). The text
// of a data cell can be replaced for display (a name for a code) and given its own colour
// by hooks; a text longer than the shrink limit (CP932 bytes) is drawn in the smaller point
// size. Drawing runs: background, text, corner mark, then the form's own cell painter.

#include <QColor>
#include <QFont>
#include <QTableWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class THyperGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit THyperGrid(QWidget* parent = nullptr);

    // Header.
    void setHeaderRowHeight(int px);                 // each of the two rows; default 20
    void setHeaderCell(int row, int column, const QString& text, int rowSpan = 1, int colSpan = 1);
    void clearHeaderCells();
    void setHeaderColor(const QColor& c);
    QString headerText(int row, int column) const;   // the text of the cell placed there

    // Columns.
    void setColumnCount(int n);
    void setColumnWidths(const std::vector<int>& px); // 0 hides a column
    void setColumnFont(int column, const QFont& f);
    void setColumnAlignment(int column, Qt::Alignment a);
    void setColumnTextColor(int column, const QColor& c);
    QFont columnFont(int column) const;
    Qt::Alignment columnAlignment(int column) const;

    // Data.
    void setDataRowCount(int n);
    int dataRowCount() const { return rowCount(); }
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    int cellInt(int row, int column, int def = -1) const;
    int currentDataRow() const;                      // -1 none
    void setCurrentDataRow(int row);
    void setTopDataRow(int row);
    int topDataRow() const;

    void setCornerMark(int row, int column, bool on);
    bool cornerMark(int row, int column) const;
    void clearCornerMarks();

    void setDataColor(const QColor& c);              // background of unselected data cells
    void setShrinkLongText(int bytes, int pointSize);

    // Hooks.
    using DisplayText = std::function<QString(int row, int column, const QString& text)>;
    using TextColor = std::function<std::optional<QColor>(int row, int column, const QString& text)>;
    using SelectionColor = std::function<QColor(int row)>;
    using CellPainter = std::function<void(QPainter&, const QRect&, int row, int column)>;
    void setDisplayText(DisplayText f) { display_ = std::move(f); viewport()->update(); }
    void setTextColor(TextColor f) { color_ = std::move(f); viewport()->update(); }
    void setSelectionColor(SelectionColor f) { selection_ = std::move(f); viewport()->update(); }
    void setCellPainter(CellPainter f) { painter_ = std::move(f); viewport()->update(); }

    // What a data cell shows and how (the delegate and tests read these).
    QString displayText(int row, int column) const;
    QColor backgroundColor(int row) const;
    QFont fontFor(int row, int column) const;

    struct HeaderCell {
        int row = 0, column = 0, rowSpan = 1, colSpan = 1;
        QString text;
    };
    const std::vector<HeaderCell>& headerCells() const { return header_; }
    int headerRowHeight() const { return headerRow_; }
    QColor headerColor() const { return headerColor_; }

signals:
    void rowDoubleClicked(int row);

private:
    friend class THyperGridDelegate;
    void paintDataCell(QPainter& p, const QRect& r, int row, int column) const;
    std::vector<HeaderCell> header_;
    int headerRow_ = 20;
    QColor headerColor_ = QColor(0xE7, 0xE7, 0xE7);
    QColor dataColor_ = QColor(0xE8, 0xF0, 0xFF);
    std::map<int, QFont> fonts_;
    std::map<int, Qt::Alignment> align_;
    std::map<int, QColor> textColors_;
    std::set<std::pair<int, int>> marks_;
    int shrinkBytes_ = 0, shrinkPoint_ = 8;
    DisplayText display_;
    TextColor color_;
    SelectionColor selection_;
    CellPainter painter_;
};
