/*
 * Paints a caption in two passes on the caller's painter, the light copy first so the black one
 * lies over it, and restores the painter's state.
 */
#include "platform/win/Painting.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace nb::win {

void DrawEngravedText(QPainter& canvas, const QString& text, const QRect& rect) {
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // The palette is asked only when an application object exists; without one the highlight is
    // white.
    const QColor highlight = QApplication::instance() ? QApplication::palette().color(QPalette::Light)
                                                       : QColor(Qt::white);
    canvas.setPen(highlight);
    canvas.drawText(rect.translated(1, 1), flags, text);
    canvas.setPen(Qt::black);
    canvas.drawText(rect, flags, text);
    canvas.restore();
}

} // namespace nb::win
