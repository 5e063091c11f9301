#pragma once
// Service provision record types of the layout used for service months from 2019-10.

#include "densou/UnitTypeDensou_H2110.h"

namespace nb::densou {

const TRecordLayout& JissekiKihonLayoutR0304();  // J611 kind 01, cells 2-173
const TRecordLayout& JissekiMeisaiLayoutR0304(); // J611 kind 02, cells 2-114

struct TJissekiKihonRecR0304 : TRecord { TJissekiKihonRecR0304() : TRecord(JissekiKihonLayoutR0304()) {} };
struct TJissekiMeisaiRecR0304 : TRecord { TJissekiMeisaiRecR0304() : TRecord(JissekiMeisaiLayoutR0304()) {} };

} // namespace nb::densou
