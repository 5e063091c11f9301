#pragma once
// Layout pieces the statement, record-sheet and claim-form reports share: a framed label and a
// run of number cells printed one character per cell.
#include "platform/report/LightRep.h"

#include <vector>

namespace statementlayout {

// A framed, wrapped label.
inline nb::report::TLRItem* FramedLabel(nb::report::TLRPanel* p, const QRectF& r, const QString& text, double pt,
                                        nb::report::HAlign a)
{
    nb::report::TLRItem* it = p->addItem(QString(), r, text);
    it->setLines(nb::report::lsSingle);
    it->Font.pointSize = pt;
    it->Alignment = a;
    it->WordWrap = true;
    return it;
}

// `n` framed cells of width `w` from `x`, half lines between them, centred text.
inline std::vector<nb::report::TLRItem*> DigitCells(nb::report::TLRPanel* p, double x, double y, double w, double h,
                                                    int n, double pt)
{
    std::vector<nb::report::TLRItem*> out;
    for (int i = 0; i < n; ++i) {
        nb::report::TLRItem* c = p->addItem(QString(), QRectF(x + i * w, y, w, h));
        c->setLines(nb::report::lsSingle);
        c->LineLeft = i == 0 ? nb::report::lsSingle : nb::report::lsHalf;
        c->Alignment = nb::report::HAlign::Center;
        c->Padding = 0;
        c->Font.pointSize = pt;
        out.push_back(c);
    }
    return out;
}

} // namespace statementlayout
