#pragma once
// The merge tool holds its lines in the records of the shared transmission-record library
// (layouts, records, line formatters, the frame) and uses the library's names as its own.

#include "densou/UnitDensouCsv.h"
#include "densou/UnitDensouFrame.h"
#include "densou/UnitTypeDensou_H2110.h"
#include "densou/UnitTypeDensou_R0304.h"

namespace nb::merge {
using namespace nb::densou;
} // namespace nb::merge
