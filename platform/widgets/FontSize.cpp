/*
 * Adds a number of points to a font in the unit it already uses, so a pixel-sized font stays
 * pixel-sized.
 */
#include "FontSize.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace nb::widgets {

QFont EnlargedFont(QFont font, double points)
{
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(1.0, font.pointSizeF() + points));
    } else if (font.pixelSize() > 0) {
        const QScreen* s = QGuiApplication::primaryScreen();
        const double dpi = s ? s->logicalDotsPerInchY() : 96.0;
        // At 96 dpi, 2 points are 2.67 pixels, rounded to 3.
        const int px = font.pixelSize() + int(std::lround(points * dpi / 72.0));
        font.setPixelSize(std::max(1, px));
    }
    return font;
}

} // namespace nb::widgets
