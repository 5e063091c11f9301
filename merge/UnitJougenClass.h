#pragma once
// Items of the upper-limit result merge.

#include "merge/TItemList.h"
#include "merge/UnitTypeDensou_H2110.h"

namespace nb::merge {

struct TJougenMeisaiItem { TJougenMeisaiRec Rec; };
using TJougenMeisaiItems = TItemList<TJougenMeisaiItem>;
struct TJougenKihonItem {
    TJougenKihonRec Rec;
    TJougenMeisaiItems Meisai;
};
class TJougenKihonItems : public TItemList<TJougenKihonItem> {
public:
    // By municipality (cell 6) ascending; results of one municipality keep their read order.
    void Sort() {
        sortBy([](const TJougenKihonItem& a, const TJougenKihonItem& b) {
            return CompareTextNoCase(a.Rec.Text(6), b.Rec.Text(6)) < 0;
        });
    }
};
struct TJougenItem { TJougenKihonItems JougenKihon; };

} // namespace nb::merge
