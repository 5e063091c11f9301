#pragma once
// Items of the service provision record merge, layouts before 2019-10.

#include "merge/TItemList.h"
#include "merge/UnitTypeDensou_H2110.h"

namespace nb::merge {

struct TJissekiMeisaiItem { TJissekiMeisaiRec Rec; };
using TJissekiMeisaiItems = TItemList<TJissekiMeisaiItem>;
struct TJissekiKihonItem {
    TJissekiKihonRec Rec;
    TJissekiMeisaiItems Meisai;
};
using TJissekiKihonItems = TItemList<TJissekiKihonItem>;
struct TJissekiItem { TJissekiKihonItems JissekiKihon; };

} // namespace nb::merge
