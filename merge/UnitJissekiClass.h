#pragma once
// Items of the service provision record merge, layouts before 2019-10.

#include "merge/TItemList.h"
#include "merge/UnitTypeDensou.h"

namespace nb::merge {

// Raw, when not empty, is the line the record is written as (from cell 2 on), made while
// reading; Rec is then never made.
struct TJissekiMeisaiItem { TLazyRecord<TJissekiMeisaiRec> Rec; std::string_view Raw; };
using TJissekiMeisaiItems = TItemList<TJissekiMeisaiItem>;
struct TJissekiKihonItem {
    TLazyRecord<TJissekiKihonRec> Rec;
    std::string_view Raw;
    TJissekiMeisaiItems Meisai;
};
using TJissekiKihonItems = TItemList<TJissekiKihonItem>;
struct TJissekiItem { TJissekiKihonItems JissekiKihon; };

} // namespace nb::merge
