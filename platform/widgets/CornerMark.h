#pragma once
// The small red triangle in a cell's top-left corner: in the record forms it marks a visit
// with non-benefit lines, and in a header cell it is the legend of that mark.

#include <QPainter>
#include <QRect>

inline void PaintCornerMark(QPainter& p, const QRect& cell)
{
    const QPoint tl = cell.topLeft();
    const QPoint pts[3] = {tl, tl + QPoint(0, 9), tl + QPoint(9, 0)};
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawPolygon(pts, 3);
    p.restore();
}
