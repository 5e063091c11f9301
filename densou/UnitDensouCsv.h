#pragma once
// Line formatters: each turns one record back into the payload of a transmission line, the
// cells from the exchange identifier on, joined by commas, without the record type, the
// record number or the line end. Also the few conversions the readers of the merges share.

#include "densou/UnitTypeDensou_H2110.h"
#include "densou/UnitTypeDensou_R0304.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nb::densou {

// A month text of a service provision record that is not a whole number.
class EDensouConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void SeikyuKihonToCsv(const TSeikyuKihonRec& rec, std::string& out);
void SeikyuMeisaiToCsv(const TSeikyuMeisaiRec& rec, std::string& out);
void SyoguKihonToCsv(const TSeikyuKihonRec& rec, std::string& out);
void SyoguMeisaiToCsv(const TSeikyuMeisaiRec& rec, std::string& out);
void MeisaiKihonToCsv(const TMeisaiKihonRec& rec, std::string& out);
void MeisaiNisuToCsv(const TMeisaiNisuRec& rec, std::string& out);
void MeisaiMeisaiToCsv(const TMeisaiMeisaiRec& rec, std::string& out);
// `result` is the statement's upper-limit management result (its basic record's cell 17).
void MeisaiSyukeiToCsv(const TMeisaiSyukeiRec& rec, std::string_view result, std::string& out);
void MeisaiKeiyakuToCsv(const TKeiyaku_H1910& rec, std::string& out);
void MeisaiSyoguToCsv(const TMeisaiSyoguRec& rec, std::string& out);
// Any record of a layout without month-dependent digits, as `writer` writes it. `result` is
// the statement's upper-limit management result, for a totals record. The cells listed in
// `blankCells` are written empty ("" where the cell is quoted), for the older layouts whose
// writers leave a number out by a rule of their own.
void RecordToCsv(const TRecord& rec, TWriter writer, std::string& out, std::string_view result = {},
                 const std::vector<int>* blankCells = nullptr);
// Throw EDensouConvertError when the record's service month is not a whole number.
void JissekiKihonToCsv(const TJissekiKihonRec& rec, std::string& out);
void JissekiMeisaiToCsv(const TJissekiMeisaiRec& rec, std::string& out);
void JissekiKihonToCsvR0304(const TJissekiKihonRecR0304& rec, std::string& out);
void JissekiMeisaiToCsvR0304(const TJissekiMeisaiRecR0304& rec, std::string& out);
// A service provision record as the main program's claim writer writes it: cells 2 to
// `lastCell`; the month-dependent digit cells take their longer width when `longDigits`
// (the claim writer switches them at 2012-04, the merge tool at 2018-04).
void JissekiToCsvClaim(const TRecord& rec, int lastCell, bool longDigits, std::string& out);
void JougenKihonToCsv(const TJougenKihonRec& rec, std::string& out);
void JougenMeisaiToCsv(const TJougenMeisaiRec& rec, std::string& out);

// --- shared conversions --------------------------------------------------------------------

// The longest prefix of `s` of at most `maxBytes` bytes that does not split a double-byte
// character.
std::string_view CutToBytes(std::string_view s, std::size_t maxBytes);
// A whole number in 32 bits, or `def` for anything else (empty, blanks, letters, overflow).
int32_t IntOr(std::string_view s, int32_t def);
// Strict form: false for anything that is not a whole number in 32 bits.
bool TryParseInt(std::string_view s, int32_t& out);
// Appends an integer in decimal, and zero-padded to at least `digits` digits.
void AppendInt(std::string& out, int32_t v);
void AppendPadded(std::string& out, int32_t v, int digits);

} // namespace nb::densou
