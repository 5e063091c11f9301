#pragma once
// Items of the service provision record merge, layout from 2019-10.

#include "merge/TItemList.h"
#include "merge/UnitTypeDensou_R0304.h"

namespace nb::merge {

struct TJissekiMeisaiItemR0304 { TJissekiMeisaiRecR0304 Rec; };
using TJissekiMeisaiItemsR0304 = TItemList<TJissekiMeisaiItemR0304>;
struct TJissekiKihonItemR0304 {
    TJissekiKihonRecR0304 Rec;
    TJissekiMeisaiItemsR0304 Meisai;
};
using TJissekiKihonItemsR0304 = TItemList<TJissekiKihonItemR0304>;
struct TJissekiItemR0304 { TJissekiKihonItemsR0304 JissekiKihon; };

} // namespace nb::merge
