#pragma once
// A laid-out report page as text for golden files: every non-empty text with its rectangle,
// then every line with its style.
#include "platform/report/PageModel.h"

#include <QString>
#include <QTextStream>

namespace nb::test {

inline QString dumpPage(const nb::report::Page& p)
{
    QString out;
    QTextStream s(&out);
    s << "page " << p.number() << "\n";
    for (const auto& t : p.texts())
        if (!t.text.isEmpty())
            s << "text " << t.rect.x() << ',' << t.rect.y() << ',' << t.rect.width() << ',' << t.rect.height() << ' '
              << t.text << "\n";
    for (const auto& l : p.lines())
        s << "line " << l.line.x1() << ',' << l.line.y1() << ',' << l.line.x2() << ',' << l.line.y2() << ' ' << int(l.style)
          << "\n";
    return out;
}

} // namespace nb::test
