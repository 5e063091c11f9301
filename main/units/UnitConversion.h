#pragma once
// Conversion of a contract's service category between the numbering stored in M_KEIYAKU
// (kind 1 home care with the two outing services as services 3 and 4, 2 day service,
// 3 short stay, 4 group living) and the (tab, page) numbering of the April 2006 contracts
// form, where outing support has a tab of its own (tab 2) and the later tabs move up by one.
// Both functions rewrite their two arguments in place.

namespace UnitConversion {

// Form numbering (tab, page) -> stored numbering (kind, service).
void ConvertKeiyakuKind(int& kind, int& service);
// Stored numbering (kind, service) -> form numbering (tab, page).
void RevertKeiyakuKind(int& kind, int& service);

} // namespace UnitConversion
