#pragma once
// Contract codes, service classes and transmission form codes of the October 2007 rules
// (row and record types shared with UnitTypeDensou_H1904).

#include "UnitTypeDensou_H1904.h"

namespace UnitTypeDensou_H1910 {

using UnitTypeDensou_H1904::TKeiyakuCode;
using TKeiyaku_H1910 = nb::densou::TKeiyaku_H1910;

// The contract codes of October 2007 are those of April 2007.
inline constexpr const auto& KeiyakuCodeTable_H1910 = UnitTypeDensou_H1904::KeiyakuCodeTable_H1904;
extern const std::array<QString, 19> DensouCodeTable_H1910;

bool GetKeiyakuCode_H1910(int jigyoServiceId, int serviceNaiyoId, int& code, QString& name);
// Home care (business 1) by the service code's SERVICE_SIKAKU: 1 -> 11, 2 -> 12, 3 -> 13;
// 0 for every other business or type.
int GetServiceSyuruiCode_H1910(int jigyoServiceId, int serviceSikaku);

} // namespace UnitTypeDensou_H1910
