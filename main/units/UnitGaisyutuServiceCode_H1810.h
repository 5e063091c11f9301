#pragma once
// Mobility-support (outing support) service codes and units by period, for the three
// service types 1 ⅠＡ, 2 ⅠＣ and 3 ⅠＢ. Months are YYYYMM integers. No state, no database.

#include <QString>
#include <array>

namespace UnitGaisyutuServiceCode_H1810 {

struct TGaisyutuService {
    int Code = 0;
    int Units = 0;
    QString Name;
    QString ShortName;
};

// Twelve rows; the periods they serve are kept beside the lookups.
extern const std::array<TGaisyutuService, 12> GaisyutuServiceTable;

// Looks the code up among the rows of the month's period (from 2025-04 rows 11-12, from
// 2009-04 rows 8-10, from 2008-09 rows 5-7, 2008-07/08 row 4), then, when the period has no
// row with the code (and for earlier months), among all twelve rows. Found: units of the row,
// true. Otherwise units 0, false.
bool FindGaisyutuServiceUnit(int month, int code, int& units);

// The service row of a type valid in the month: true with the row (for type 3 from 2025-04 an
// empty row: code 0, no name, 0 units); false for a type other than 1..3.
bool GetGaisyutuServiceRow(int type, int month, TGaisyutuService& row);

// Fills a service-code candidate (TService: ServiceId, ServiceCode, ServiceName,
// ServicePoint) with the type and the row of GetGaisyutuServiceRow; any other type leaves
// the candidate unchanged and gives false. The other fields are left as they are.
template <class TService>
bool GetGaisyutuService(int type, int month, TService& out)
{
    TGaisyutuService row;
    if (!GetGaisyutuServiceRow(type, month, row))
        return false;
    out.ServiceId = type;
    out.ServiceCode = row.Code;
    out.ServiceName = row.Name;
    out.ServicePoint = row.Units;
    return true;
}

// The same with the municipality number some callers pass (not used).
template <class TService>
bool GetGaisyutuService(int type, int /*sichosonId*/, int month, TService& out)
{
    return GetGaisyutuService(type, month, out);
}

// A copy of the type's row for the month: type 1 row 8 from 2009-04, row 4 from 2008-07,
// row 1 before; type 2 row 9 from 2009-04, row 2 before; type 3 row 10 from 2009-04, row 3
// before. Any other type: an empty row, false.
bool GetGaisyutuServiceRec(int type, int month, TGaisyutuService& out);

} // namespace UnitGaisyutuServiceCode_H1810
