#pragma once
// Items of the upper-limit result merge.

#include "merge/TItemList.h"
#include "merge/UnitTypeDensou.h"

namespace nb::merge {

// Raw, when not empty, is the line the record is written as (from cell 2 on), made while
// reading (the basic record's Rec is filled all the same: the sort reads it).
struct TJougenMeisaiItem { TLazyRecord<TJougenMeisaiRec> Rec; std::string_view Raw; };
using TJougenMeisaiItems = TItemList<TJougenMeisaiItem>;
struct TJougenKihonItem {
    TJougenKihonRec Rec;
    std::string_view Raw;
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
