#pragma once
// Federation code lists of the April 2012 rules: support levels, qualifications, service
// contents, presence codes, the twenty region classes, and the choice of the office's
// regional-ratio column by service month. The record types are those of UniKokuhoCode_H1810.
// No state; GetTiikiKubunWariai reads one field of an office row the caller has open.

#include "UniKokuhoCode_H1810.h"

#include <QString>
#include <array>
#include <optional>

namespace UniKokuhoCode_H2404 {

using UniKokuhoCode_H1810::TGaisyutuService;
using UniKokuhoCode_H1810::TKokuhoCode;
using UniKokuhoCode_H1810::TKokuhoCode_1;
using UniKokuhoCode_H1810::TKyotakuInfo;

// Lists the 2012-04 rules kept as they were in 2006-10.
inline constexpr const auto& SyougaiTeidoKubunCodes = UniKokuhoCode_H1810::SyougaiTeidoKubunCodes_H1810;
inline constexpr const auto& SikakuCodes = UniKokuhoCode_H1810::SikakuCodes_H1810;
inline constexpr const auto& KyotakuServiceNaiyo = UniKokuhoCode_H1810::KyotakuServiceNaiyo_H1810;
inline constexpr const auto& JougenKanriKasan = UniKokuhoCode_H1810::JougenKanriKasan_H1810;
inline constexpr const auto& UmuCodes = UniKokuhoCode_H1810::UmuCodes_H1810;  // office presence codes

extern const std::array<TKokuhoCode, 20> TiikiKubunCodes;  // 1..19 "１級地".."１９級地", 20 "その他"

// As UniKokuhoCode_H1810::GetKyotakuInfo_H1810 over the 2012-04 tables, with the additions
// 116026, 116105 and 116100 named as well.
bool GetKyotakuInfo(int code, int driving, TKyotakuInfo& out);

// The region class row; otherwise code 0 and an empty name (result false).
bool GetTiikiKubun(int kubun, TKokuhoCode& out);

// First month of the regional ratio columns; before it callers use GetTiikiTanka.
inline constexpr int TiikiKubunWariaiFirstYMonth = 201204;

// The office column holding the regional ratio of the service month: TIIKI_KUBUN_WARIAI
// for 2012-04..2013-03, _2 for 2013-04..2014-03, _3 for 2014-04..2015-03, _4 for
// 2015-04..2024-03 and _5 from 2024-04. None for months before 2012-04 (or not a month).
std::optional<QString> GetTiikiKubunWariaiFieldName(int month);

// The regional ratio (hundredths of a yen per unit) of the office row for the service month,
// read from the column GetTiikiKubunWariaiFieldName names. Row is any open query row with
// fieldByName(QString).asInteger() (nb::db::Query). None for months before 2012-04.
template <class Row>
std::optional<int> GetTiikiKubunWariai(Row& row, int month)
{
    const std::optional<QString> field = GetTiikiKubunWariaiFieldName(month);
    if (!field)
        return std::nullopt;
    return row.fieldByName(*field).asInteger();
}

} // namespace UniKokuhoCode_H2404
