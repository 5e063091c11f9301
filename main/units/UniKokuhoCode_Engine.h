#pragma once
// The lookups every revision of the federation code lists shares. A revision module holds
// only its tables and hands them in here, so the rules of a lookup are written once.

#include "UniKokuhoCode_H1810.h"

#include <span>

namespace UniKokuhoCode_Engine {

using UniKokuhoCode_H1810::TKokuhoCode;
using UniKokuhoCode_H1810::TKyotakuInfo;

// The row of a code table whose Code is code; null when there is none.
template <class Table>
const typename Table::value_type* FindByCode(const Table& table, int code)
{
    for (const auto& r : table)
        if (r.Code == code)
            return &r;
    return nullptr;
}

// A service content gets its name (with "【運転】" appended when driving is 1), an addition
// code its name without the mark; any other code gives code 0 and an empty name (false).
bool GetKyotakuInfo(std::span<const TKyotakuInfo> contents,
                    std::span<const TKyotakuInfo> additions, int code, int driving,
                    TKyotakuInfo& out);

// The row of a code/name table; otherwise code 0 and an empty name (false).
bool GetKokuhoCode(std::span<const TKokuhoCode> table, int code, TKokuhoCode& out);

} // namespace UniKokuhoCode_Engine
