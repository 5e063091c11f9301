// The month calendar's day picking (drag cases as a table) and marks, and the grid with two
// header rows: spans, display hooks, corner marks, long texts and the selection colour.
#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"

#include <QHeaderView>

#include <QImage>
#include <QtTest>

// Qt Test calls the private slots one after another, and a slot whose name ends in _data fills the
// table for the slot it is named after. Each test builds its own widget, so no pick, mark or
// header carries over. The calendar tests send mouse events and read the picks back; the drawing
// tests grab the widget and compare single pixels.
class TstRecordGrids : public QObject {
    Q_OBJECT
private slots:
    void dragPicking_data();
    void dragPicking();
    void modifierKeepsPicks();
    void marksAreDrawn();
    void hyperGridHeaderAndCells();
    void headerCornerMarkIsDrawn();
};

namespace {
// Takes column before row, as cellRect does; column 0 is Sunday and row 0 holds the weekday names.
// In June 2024 a cell's day is (row - 1) * 7 + col - 5, so (1, 2) is 3 and (3, 4) is 19.
QPoint centre(TGridCalendar& c, int col, int row) { return c.cellRect(col, row).center(); }
}

void TstRecordGrids::dragPicking_data()
{
    // June 2024 starts on a Saturday: week rows 1..6, day 3 is Monday of row 2.
    QTest::addColumn<QList<QPoint>>("path");  // press at the first cell, then moves
    QTest::addColumn<QString>("days");
    QTest::newRow("single click") << QList<QPoint>{{1, 2}} << QStringLiteral("3");
    // Days are listed in the order they were picked: the move to the 11th gives 3,4,10,11, and the
    // move to the 19th appends only the new ones, 5,12,17,18,19.
    QTest::newRow("Monday week 2 to Wednesday week 4: a rectangle")
        << QList<QPoint>{{1, 2}, {2, 3}, {3, 4}} << QStringLiteral("3,4,10,11,5,12,17,18,19");
    QTest::newRow("moving back keeps every day")
        << QList<QPoint>{{1, 2}, {3, 3}, {1, 2}} << QStringLiteral("3,4,5,10,11,12");
    // Cell (0, 1) lies before the 1st. Were it the anchor, reaching the 8th would span the whole
    // of both weeks and pick 2 to 7 as well.
    QTest::newRow("from outside the month: the first day reached is the anchor")
        << QList<QPoint>{{0, 1}, {6, 1}, {6, 2}} << QStringLiteral("1,8");
    QTest::newRow("weekday row picks nothing") << QList<QPoint>{{2, 0}} << QString();
}

void TstRecordGrids::dragPicking()
{
    QFETCH(QList<QPoint>, path);
    QFETCH(QString, days);
    TGridCalendar c;
    c.setMonth(2024, 6);
    c.resize(c.sizeHint());
    c.show();
    QTest::mousePress(&c, Qt::LeftButton, Qt::NoModifier, centre(c, path[0].x(), path[0].y()));
    for (int i = 1; i < path.size(); ++i) {
        // A move is caused by no button, so the left one is given only among those held down.
        // sendEvent returns after the widget has handled the move, so each step's picks are in
        // place before the next.
        QMouseEvent move(QEvent::MouseMove, centre(c, path[i].x(), path[i].y()), c.mapToGlobal(centre(c, path[i].x(), path[i].y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &move);
    }
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, centre(c, path.back().x(), path.back().y()));
    QCOMPARE(c.pickedDays().join(QLatin1Char(',')), days);
    QVERIFY(!c.dragging());
    if (!days.isEmpty())
        QCOMPARE(c.pickedCells().size(), c.pickedDays().size());
}

void TstRecordGrids::modifierKeepsPicks()
{
    TGridCalendar c;
    c.setMonth(2024, 6);
    c.resize(c.sizeHint());
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, centre(c, 1, 2));
    // The clicks with Shift and Ctrl land on the 12th and 13th; they neither add those days nor
    // drop the 3rd.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ShiftModifier, centre(c, 3, 3));
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ControlModifier, centre(c, 4, 3));
    QCOMPARE(c.pickedDays(), QStringList{QStringLiteral("3")});
    // The formula gives 31 here, past the month's end: a plain click on an empty cell clears the
    // picks.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, centre(c, 1, 6));  // empty cell after the 30th
    QVERIFY(c.pickedDays().isEmpty());
    QCOMPARE(c.cellText(1, 6), QString());
    QCOMPARE(c.cellText(0, 0), QStringLiteral("日"));
}

void TstRecordGrids::marksAreDrawn()
{
    TGridCalendar c;
    c.setMonth(2024, 6);
    c.resize(c.sizeHint());
    c.setMarks({QStringLiteral("3"), QStringLiteral("4")}, {QStringLiteral("4"), QStringLiteral("5")});
    c.setCircledDay(5);
    const QImage img = c.grab().toImage();
    // Samples 3 pixels inside the cell's left edge; a negative dy looks above the middle, a
    // positive one below it.
    auto at = [&](int day, int dy) {
        const QRect r = c.cellRect(c.cellOfDay(day).x(), c.cellOfDay(day).y());
        return img.pixelColor(r.left() + 3, r.center().y() + dy);
    };
    QCOMPARE(at(3, 0), QColor(0, 255, 0));      // record day: lime
    QCOMPARE(at(4, -6), QColor(255, 255, 0));   // both: yellow above
    QCOMPARE(at(4, 6), QColor(0, 255, 0));      // and lime below
    QCOMPARE(at(6, 0), c.palette().base().color());
    // The circled day has blue on its ring.
    const QRect r5 = c.cellRect(c.cellOfDay(5).x(), c.cellOfDay(5).y()).adjusted(2, 2, -2, -2);
    // Day 5 is in the second list only, and that list's yellow has no blue in it, so a blue of 255
    // cannot come from the mark's fill.
    QCOMPARE(img.pixelColor(r5.center().x(), r5.top()).blue(), 255);
}

void TstRecordGrids::hyperGridHeaderAndCells()
{
    THyperGrid g;
    g.setColumnCount(4);
    g.setColumnWidths({0, 40, 200, 60});
    // The last two arguments are the rows and columns spanned: this cell covers columns 1 and 2 of
    // the upper row. A covered position answers with the text of its span, while (1, 2) lies under
    // no span and stays empty.
    g.setHeaderCell(0, 1, QStringLiteral("提供"), 1, 2);
    g.setHeaderCell(1, 1, QStringLiteral("日"));
    g.setHeaderCell(0, 3, QStringLiteral("実施\n時間"), 2, 1);
    QCOMPARE(g.headerText(0, 2), QStringLiteral("提供"));
    QCOMPARE(g.headerText(1, 3), QStringLiteral("実施\n時間"));
    QCOMPARE(g.headerText(1, 2), QString());

    g.setDataRowCount(2);
    g.setCell(0, 1, QStringLiteral("1"));
    g.setCell(0, 2, QStringLiteral("あいうえおかきくけこさし"));  // 24 bytes
    g.setCell(1, 2, QStringLiteral("短い"));
    // Texts over 22 bytes get the 8 point font: the 24 bytes of row 0 do, the two characters of
    // row 1 don't.
    g.setShrinkLongText(22, 8);
    QCOMPARE(g.fontFor(0, 2).pointSize(), 8);
    QVERIFY(g.fontFor(1, 2).pointSize() != 8);
    g.setDisplayText([](int, int col, const QString& t) { return col == 1 ? t + QStringLiteral("日") : t; });
    QCOMPARE(g.displayText(0, 1), QStringLiteral("1日"));
    g.setCornerMark(0, 1, true);
    QVERIFY(g.cornerMark(0, 1));
    // The hook would give gray for row 1, but that row keeps its own background because the colour
    // applies to the current row only.
    g.setSelectionColor([](int row) { return row == 0 ? QColor(Qt::green) : QColor(Qt::gray); });
    g.setCurrentDataRow(0);
    QCOMPARE(g.backgroundColor(0), QColor(Qt::green));
    QCOMPARE(g.backgroundColor(1), QColor(0xE8, 0xF0, 0xFF));

    g.resize(400, 200);
    g.show();
    const QImage img = g.grab().toImage();
    // visualItemRect counts from the viewport, while the grabbed image also holds the headers and
    // frame, so the rectangle is shifted by the viewport's position.
    const QRect cell = g.visualItemRect(g.item(0, 1)).translated(g.viewport()->pos());
    QCOMPARE(img.pixelColor(cell.left() + 1, cell.top() + 1), QColor(Qt::red));  // the corner mark
}

// The legend of the non-benefit mark: a red triangle drawn in one header cell only.
void TstRecordGrids::headerCornerMarkIsDrawn()
{
    TMOStringGrid g;
    g.setColumns({{QStringLiteral("ID"), -1}, {QStringLiteral("日"), 30, 2}, {QStringLiteral("曜"), 28, 2}});
    g.setHeaderCornerMark(1);
    QVERIFY(g.headerCornerMark(1));
    QVERIFY(!g.headerCornerMark(2));
    g.resize(200, 120);
    g.show();
    QHeaderView* h = g.horizontalHeader();
    // The header is grabbed by itself, so section positions serve directly as x in the image.
    const QImage img = h->grab().toImage();
    const int x1 = h->sectionViewportPosition(1), x2 = h->sectionViewportPosition(2);
    QCOMPARE(img.pixelColor(x1 + 1, 1), QColor(Qt::red));
    QVERIFY(img.pixelColor(x2 + 1, 1) != QColor(Qt::red));
    // A new grab paints the header afresh, so the cleared mark shows without waiting for a paint
    // event.
    g.setHeaderCornerMark(1, false);
    QVERIFY(h->grab().toImage().pixelColor(x1 + 1, 1) != QColor(Qt::red));
}

QTEST_MAIN(TstRecordGrids)
#include "tst_record_grids.moc"
