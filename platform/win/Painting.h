#pragma once
// Small drawing helpers of the forms.

#include <QString>

class QPainter;
class QRect;

namespace nb::win {

// Engraved caption: the text centred on one line, first in the highlight colour one pixel
// right and down, then in black at the rectangle; the background is left as it is.
void DrawEngravedText(QPainter& canvas, const QString& text, const QRect& rect);

} // namespace nb::win
