#include "platform/report/Fonts.h"

namespace nb::report {

QString mapFontFamily(const QString& reportFontName)
{
    static const char* const serifMarks[] = {"明朝", "mincho", "century", "times", "serif", "roman"};
    const QString n = reportFontName.toCaseFolded();
    for (const char* m : serifMarks)
        if (n.contains(QString::fromUtf8(m)))
            return QStringLiteral("IPAexMincho");
    return QStringLiteral("IPAexGothic");
}

QFont makeFont(const FontSpec& font, double deviceLogicalDpiY)
{
    QFont f(mapFontFamily(font.name));
    // The painter is scaled by dpi/96; a point size given to the device is already converted
    // with its own dpi, so it is taken back by 96/dpi to come out at the requested size.
    const double dpi = deviceLogicalDpiY > 0 ? deviceLogicalDpiY : 96.0;
    f.setPointSizeF(font.pointSize > 0 ? font.pointSize * 96.0 / dpi : 1.0);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace nb::report
