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
        sortByText([](const TJougenKihonItem& i) { return std::string_view(i.Rec.Text(6)); }, false,
                   [](const TJougenKihonItem&) { return std::string_view(); });
    }
};
struct TJougenItem { TJougenKihonItems JougenKihon; };

} // namespace nb::merge
