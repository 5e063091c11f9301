#pragma once
// Contract codes of the October 2006 rules, the federation's service class by service
// business, and the contract part of a claim transmission line. The tables of April and
// October 2007 (UnitTypeDensou_H1904, UnitTypeDensou_H1910) use the same row and record types.
// Typed constant tables and small lookups; no state, no database.

#include "densou/UnitTypeDensou_H2110.h"

#include <QString>
#include <array>
#include <span>

namespace UnitTypeDensou_H1810 {

// One contract code row; a key column of 0 matches any value.
struct TKeiyakuCode {
    int JigyoServiceId = 0;  // service business: 1 home care, 2 community mobility support
    int ServiceNaiyoId = 0;  // service content of that business
    int Code = 0;            // contract service code
    QString Name;
};

// One pair service business -> federation service class code.
struct TServiceSyurui {
    int JigyoServiceId = 0;
    int ServiceSyuruiCode = 0;
};

// The contract part of one claim transmission line is the transmission-record library's
// contract record (cells 2 to 12: identifier, kind, month, municipality, office, recipient,
// contract code, supply amount, start, end, entry number; every cell quoted in the 2006-10
// layout); its texts are cut to their width in CP932 bytes at whole characters. The later
// tables' contract records are the library's TKeiyaku_H1910.
using TKeiyaku_H1810 = nb::densou::TKeiyaku_H1810;

extern const std::array<TKeiyakuCode, 7> KeiyakuCodeTable_H1810;
extern const std::array<TServiceSyurui, 2> ServiceSyuruiTable_H1810;

// First row of the table whose two key columns are 0 or equal to the arguments.
// Not found: code 0, empty name, result false.
bool FindKeiyakuCode(std::span<const TKeiyakuCode> table, int jigyoServiceId, int serviceNaiyoId,
                     int& code, QString& name);
// The class paired with the business; 0 when it is in no pair.
int FindServiceSyuruiCode(std::span<const TServiceSyurui> table, int jigyoServiceId);

bool GetKeiyakuCode_H1810(int jigyoServiceId, int serviceNaiyoId, int& code, QString& name);
int GetServiceSyuruiCode_H1810(int jigyoServiceId);

} // namespace UnitTypeDensou_H1810
