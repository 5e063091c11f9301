/*
 * Shows one month as a 7 by 7 grid of square cells and lets days be picked with the mouse.
 * setMonth works out the column of day 1, and cellText and cellOfDay derive the rest from it, so
 * painting, clicking and picking agree on which cell holds which day. A press resets the picks and
 * opens a drag, moves extend them through pick, and the release closes it. days_ and cells_ grow
 * together in pick, so equal positions in both describe the same pick.
 */
#include "GridCalendar.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const char* const kWeekNames[7] = {"日", "月", "火", "水", "木", "金", "土"};
}

TGridCalendar::TGridCalendar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(false);
    setMonth(QDate::currentDate().year(), QDate::currentDate().month());
}

void TGridCalendar::setMonth(int year, int month)
{
    year_ = year;
    month_ = month;
    const QDate first(year, month, 1);
    // dayOfWeek() runs from Monday 1 to Sunday 7, so the remainder by 7 puts Sunday in column 0.
    // With an invalid month the column is 0 and cellText leaves all day cells blank.
    firstColumn_ = first.isValid() ? first.dayOfWeek() % 7 : 0;
    clearPicks();
    update();
}

void TGridCalendar::setCellSize(int px)
{
    cell_ = px;
    updateGeometry();
    update();
}

QSize TGridCalendar::sizeHint() const { return QSize(cell_ * 7 + 1, cell_ * 7 + 1); }

QString TGridCalendar::cellText(int column, int row) const
{
    if (column < 0 || column > 6 || row < 0 || row > 6)
        return {};
    if (row == 0)
        return QString::fromUtf8(kWeekNames[column]);
    // When day 1 is a Wednesday, firstColumn_ is 3: column 3 of row 1 gives 1, and column 0 gives
    // -2, which is blank.
    const int day = (row - 1) * 7 + column - firstColumn_ + 1;
    const QDate first(year_, month_, 1);
    if (day < 1 || !first.isValid() || day > first.daysInMonth())
        return {};
    return QString::number(day);
}

bool TGridCalendar::mouseToCell(const QPoint& p, int& column, int& row) const
{
    // Negative points are refused before dividing, because -5 / 22 truncates to 0 and would count
    // as the first column.
    if (p.x() < 0 || p.y() < 0 || cell_ <= 0)
        return false;
    column = p.x() / cell_;
    row = p.y() / cell_;
    return column <= 6 && row <= 6;
}

QRect TGridCalendar::cellRect(int column, int row) const { return QRect(column * cell_, row * cell_, cell_, cell_); }

QPoint TGridCalendar::cellOfDay(int day) const
{
    // The inverse of cellText: with firstColumn_ 3, day 10 gives i = 12, so column 5, row 2.
    const int i = day - 1 + firstColumn_;
    return QPoint(i % 7, i / 7 + 1);
}

void TGridCalendar::clearPicks()
{
    const bool had = !days_.isEmpty();
    days_.clear();
    cells_.clear();
    update();
    if (had)
        emit picksChanged();
}

void TGridCalendar::setMarks(const QStringList& primaryDays, const QStringList& secondaryDays)
{
    primaryDays_.clear();
    secondaryDays_.clear();
    for (const QString& d : primaryDays)
        primaryDays_.insert(d.toInt());
    for (const QString& d : secondaryDays)
        secondaryDays_.insert(d.toInt());
    update();
}

void TGridCalendar::setCircledDay(int day)
{
    circled_ = day;
    update();
}

void TGridCalendar::setSecondCircledDay(int day)
{
    circled2_ = day;
    update();
}

bool TGridCalendar::pick(int column, int row)
{
    if (row < 1)
        return false;
    const QString text = cellText(column, row);
    // Refusing a day already picked lets a drag offer the same rectangle again and again; the
    // result tells the caller whether to signal a change.
    if (text.isEmpty() || days_.contains(text))
        return false;
    days_ << text;
    cells_ << QStringLiteral("%1,%2").arg(column).arg(row);
    return true;
}

void TGridCalendar::mousePressEvent(QMouseEvent* e)
{
    int c = 0, r = 0;
    const bool onCell = mouseToCell(e->position().toPoint(), c, r);
    if (onCell && r >= 1 && !cellText(c, r).isEmpty())
        day_ = cellText(c, r).toInt();
    if (picking_ && e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton &&
        (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        days_.clear();
        cells_.clear();
        if (onCell)
            pick(c, r);
        // Set even when the press hit a blank cell, so that a later move can still pick the first
        // day.
        dragging_ = true;
        emit picksChanged();
    }
    update();
}

void TGridCalendar::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_)
        return;
    int c = 0, r = 0;
    if (!mouseToCell(e->position().toPoint(), c, r))
        return;
    bool added = false;
    if (cells_.isEmpty()) {
        added = pick(c, r);
    } else {
        const QStringList a = cells_.front().split(QLatin1Char(','));
        const int ac = a.value(0).toInt(), ar = a.value(1).toInt();
        // An anchor at column 2, row 2 and the mouse at column 4, row 3 cover six cells. pick
        // stands left of the || so that it still runs once added is true.
        for (int row = std::min(ar, r); row <= std::max(ar, r); ++row)
            for (int col = std::min(ac, c); col <= std::max(ac, c); ++col)
                added = pick(col, row) || added;
    }
    if (added) {
        update();
        emit picksChanged();
    }
}

void TGridCalendar::mouseReleaseEvent(QMouseEvent* e)
{
    const bool wasDragging = dragging_;
    dragging_ = false;
    int c = 0, r = 0;
    if (wasDragging || (e->button() == Qt::LeftButton && mouseToCell(e->position().toPoint(), c, r)))
        emit clicked();
}

// The base class would treat this as another press; not calling it keeps the second press of a
// double click from resetting the picks.
void TGridCalendar::mouseDoubleClickEvent(QMouseEvent* e)
{
    Q_UNUSED(e);
    emit doubleClicked();
}

void TGridCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QColor grid = palette().mid().color();
    for (int row = 0; row <= 6; ++row)
        for (int col = 0; col <= 6; ++col) {
            const QRect r = cellRect(col, row);
            const QString text = cellText(col, row);
            QColor textColor = palette().text().color();
            if (row == 0) {
                p.fillRect(r, palette().button());
                if (col == 0) textColor = Qt::red;
                if (col == 6) textColor = Qt::blue;
            } else if (!text.isEmpty()) {
                const int day = text.toInt();
                if (days_.contains(text)) {
                    p.fillRect(r, selected_);
                    textColor = Qt::white;
                } else {
                    const bool a = primaryDays_.contains(day), b = secondaryDays_.contains(day);
                    if (a && b) {
                        p.fillRect(QRect(r.left(), r.top(), r.width(), r.height() / 2), secondary_);
                        // The lower half takes the remainder, so an odd height leaves no gap: 21
                        // splits into 10 and 11.
                        p.fillRect(QRect(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2), primary_);
                    } else if (a) {
                        p.fillRect(r, primary_);
                    } else if (b) {
                        p.fillRect(r, secondary_);
                    } else {
                        if (col == 0) textColor = Qt::red;
                        if (col == 6) textColor = Qt::blue;
                    }
                }
            }
            p.setPen(grid);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(textColor);
            p.drawText(r, Qt::AlignCenter, text);
            if (row >= 1 && !text.isEmpty() && (text.toInt() == circled_ || text.toInt() == circled2_)) {
                QPen pen(Qt::blue);
                pen.setWidth(2);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(r.adjusted(2, 2, -2, -2));
            }
            // Runs for weekday names and blank cells too, so the painter must check the row and
            // text itself.
            if (painter_) {
                p.save();
                painter_(p, r, col, row);
                p.restore();
            }
        }
}
