#pragma once
// Items of the service provision record merge, layout from 2019-10.

#include "merge/TItemList.h"
#include "merge/UnitTypeDensou.h"

namespace nb::merge {

// Raw, when not empty, is the line the record is written as (from cell 2 on), made while
// reading; Rec is then never made.
struct TJissekiMeisaiItemR0304 { TLazyRecord<TJissekiMeisaiRecR0304> Rec; std::string_view Raw; };
using TJissekiMeisaiItemsR0304 = TItemList<TJissekiMeisaiItemR0304>;
struct TJissekiKihonItemR0304 {
    TLazyRecord<TJissekiKihonRecR0304> Rec;
    std::string_view Raw;
    TJissekiMeisaiItemsR0304 Meisai;
};
using TJissekiKihonItemsR0304 = TItemList<TJissekiKihonItemR0304>;
struct TJissekiItemR0304 { TJissekiKihonItemsR0304 JissekiKihon; };

} // namespace nb::merge
