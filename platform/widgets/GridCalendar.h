#pragma once
// TGridCalendar: a month calendar grid. Row 0 holds the weekday names (日 .. 土, Sunday
// red and Saturday blue), rows 1..6 the day numbers of the month as texts; cells outside
// the month are empty and can never be picked.
//
// Day picking, when enabled (setDragPicking):
//   - a left-button press without a modifier key or other button clears the picks and
//     picks the cell under the mouse when it holds a day; the drag starts;
//   - while the button is held, the first day reached becomes the anchor, and then every
//     day of the rectangle spanned by the anchor and the cell under the mouse (all its
//     weekday columns and week rows, not the run of dates between) is picked; a drag
//     never un-picks a day;
//   - the release ends the drag. A press with Shift, Ctrl or another button keeps the picks.
// pickedDays() lists the days in picking order without duplicates; pickedCells() their
// cells as "column,row" (entry 0 is the drag's anchor).
//
// Marks are drawn by the grid: a day can carry the primary mark (lime), the secondary mark
// (yellow), both (upper half secondary, lower half primary), and one day a circle (blue,
// two pixels). Picked days are drawn on the selection colour with white text. A form that
// wants its own drawing sets a cell painter, which runs after the grid's own drawing.

#include <QColor>
#include <QDate>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>

class TGridCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TGridCalendar(QWidget* parent = nullptr);

    void setMonth(int year, int month);
    int year() const { return year_; }
    int month() const { return month_; }
    // The current day (the last one clicked); 0 none.
    int day() const { return day_; }
    void setDay(int day) { day_ = day; update(); }

    void setCellSize(int px);                // default 22
    int cellSize() const { return cell_; }
    QSize sizeHint() const override;

    // Text of a cell: the weekday name in row 0, the day number, or "" outside the month.
    QString cellText(int column, int row) const;
    // The cell under a point; false outside the grid.
    bool mouseToCell(const QPoint& p, int& column, int& row) const;
    QRect cellRect(int column, int row) const;
    // The cell of a day of the month.
    QPoint cellOfDay(int day) const;

    // Picking.
    void setDragPicking(bool on) { picking_ = on; }
    const QStringList& pickedDays() const { return days_; }
    const QStringList& pickedCells() const { return cells_; }
    void clearPicks();
    bool dragging() const { return dragging_; }

    // Marks.
    void setMarks(const QStringList& primaryDays, const QStringList& secondaryDays);
    void setCircledDay(int day);
    // A second circled day (the first revision's liable person's cap-reached day); 0 none.
    void setSecondCircledDay(int day);
    void setPrimaryColor(const QColor& c) { primary_ = c; update(); }
    void setSecondaryColor(const QColor& c) { secondary_ = c; update(); }
    void setSelectedColor(const QColor& c) { selected_ = c; update(); }
    QColor selectedColor() const { return selected_; }

    // Drawn after the grid's own drawing of a cell.
    using CellPainter = std::function<void(QPainter&, const QRect&, int column, int row)>;
    void setCellPainter(CellPainter p) { painter_ = std::move(p); }

signals:
    void clicked();
    void doubleClicked();
    void picksChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    bool pick(int column, int row);
    int firstColumn_ = 0;     // column of day 1
    int year_ = 2000, month_ = 1, day_ = 0;
    int cell_ = 22;
    bool picking_ = true;
    bool dragging_ = false;
    QStringList days_, cells_;
    QSet<int> primaryDays_, secondaryDays_;
    int circled_ = 0;
    int circled2_ = 0;
    QColor primary_ = QColor(0x00, 0xFF, 0x00), secondary_ = QColor(0xFF, 0xFF, 0x00);
    QColor selected_ = QColor(0x00, 0x00, 0x80);
    CellPainter painter_;
};
