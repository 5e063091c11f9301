#pragma once
// The Windows font names the reports use (ＭＳ 明朝, MS ゴシック, MS Pゴシック, ...) are
// printed with the IPAex fonts installed on this system. This is the one place that decides.
#include "platform/report/PageModel.h"

#include <QFont>
#include <QString>

namespace nb::report {

// The installed family that stands in for a report's font name.
QString mapFontFamily(const QString& reportFontName);

// A QFont for `font` on a device with the given logical vertical resolution, sized so that a
// painter scaled from layout units (96 per inch) to that device draws it at its point size.
QFont makeFont(const FontSpec& font, double deviceLogicalDpiY);

} // namespace nb::report
