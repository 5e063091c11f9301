#pragma once
// Items of the claim and statement merge: claims with their details, statements with their
// lines of every kind, and grant claims with their details.

#include "merge/TItemList.h"
#include "merge/UnitTypeDensou.h"

namespace nb::merge {

struct TSeikyuMeisaiItem { TSeikyuMeisaiRec Rec; };
class TSeikyuMeisaiItems : public TItemList<TSeikyuMeisaiItem> {
public:
    // By service kind code (cell 8) ascending.
    void Sort() { sortBy([](const TSeikyuMeisaiItem& a, const TSeikyuMeisaiItem& b) { return a.Rec.Int(8) < b.Rec.Int(8); }); }
};

struct TSeikyuKihonItem {
    TSeikyuKihonRec Rec;
    TSeikyuMeisaiItems Meisai;
};
class TSeikyuKihonItems : public TItemList<TSeikyuKihonItem> {
public:
    // By service month (cell 4) descending, then municipality (cell 5) ascending.
    void Sort() {
        sortByText([](const TSeikyuKihonItem& i) { return std::string_view(i.Rec.Text(4)); }, true,
                   [](const TSeikyuKihonItem& i) { return std::string_view(i.Rec.Text(5)); });
    }
};

// Raw, when not empty, is the line the record is written as (from cell 2 on), made while
// reading; Rec is then never made.
struct TMeisaiNisuItem { TLazyRecord<TMeisaiNisuRec> Rec; std::string_view Raw; };
struct TMeisaiMeisaiItem { TLazyRecord<TMeisaiMeisaiRec> Rec; std::string_view Raw; };
struct TMeisaiSyukeiItem { TMeisaiSyukeiRec Rec; };
struct TMeisaiKeiyakuItem { TLazyRecord<TKeiyaku_H1910> Rec; std::string_view Raw; };
struct TMeisaiSyoguItem { TMeisaiSyoguRec Rec; };
using TMeisaiNisuItems = TItemList<TMeisaiNisuItem>;
using TMeisaiMeisaiItems = TItemList<TMeisaiMeisaiItem>;
using TMeisaiSyukeiItems = TItemList<TMeisaiSyukeiItem>;
using TMeisaiKeiyakuItems = TItemList<TMeisaiKeiyakuItem>;
using TMeisaiSyoguItems = TItemList<TMeisaiSyoguItem>;

struct TMeisaiKihonItem {
    TMeisaiKihonRec Rec;
    TMeisaiNisuItems Nisu;
    TMeisaiMeisaiItems Meisai;
    TMeisaiSyukeiItems Syukei;
    TMeisaiKeiyakuItems Keiyaku;
    TMeisaiSyoguItems Syogu;
};
using TMeisaiKihonItems = TItemList<TMeisaiKihonItem>;

struct TSeikyuItem {
    TSeikyuKihonItems SeikyuKihon;
    TMeisaiKihonItems MeisaiKihon;
};

struct TSyoguMeisaiItem { TSeikyuMeisaiRec Rec; };
using TSyoguMeisaiItems = TItemList<TSyoguMeisaiItem>;
struct TSyoguKihonItem {
    TSeikyuKihonRec Rec;
    TSyoguMeisaiItems Meisai;
};
using TSyoguKihonItems = TItemList<TSyoguKihonItem>;
struct TSyoguItem { TSyoguKihonItems SyoguKihon; };

} // namespace nb::merge
