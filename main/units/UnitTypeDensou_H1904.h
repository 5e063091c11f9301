#pragma once
// Contract codes and service classes of the April 2007 rules (row and record types shared
// with UnitTypeDensou_H1810).

#include "UnitTypeDensou_H1810.h"

namespace UnitTypeDensou_H1904 {

using UnitTypeDensou_H1810::TKeiyakuCode;
using UnitTypeDensou_H1810::TServiceSyurui;
using TKeiyaku_H1904 = nb::densou::TKeiyaku_H1904;

extern const std::array<TKeiyakuCode, 8> KeiyakuCodeTable_H1904;
extern const std::array<TServiceSyurui, 2> ServiceSyuruiTable_H1904;
extern const std::array<TServiceSyurui, 2> ServiceSyuruiTable2_H1904;
extern const std::array<QString, 4> DensouCodeTable_H1904;

bool GetKeiyakuCode_H1904(int jigyoServiceId, int serviceNaiyoId, int& code, QString& name);
int GetServiceSyuruiCode_H1904(int jigyoServiceId);
int GetServiceSyuruiCode2_H1904(int jigyoServiceId);

} // namespace UnitTypeDensou_H1904
