#pragma once
// Enlarging a font by some points whichever unit it was set in. The application font is set
// in pixels (its pointSize() is then -1, so "pointSize() + 2" would give a 1-point font);
// a form's own font may be set in points. Every form enlarges a caption's font through this.
#include <QFont>

namespace nb::widgets {

// `font` made `points` points larger (smaller when negative): in points when it was set in
// points, in pixels (at the screen's logical resolution) when it was set in pixels. Never
// smaller than 1 of its unit.
QFont EnlargedFont(QFont font, double points);

} // namespace nb::widgets
