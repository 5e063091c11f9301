#include "UnitConversion.h"

namespace UnitConversion {

void ConvertKeiyakuKind(int& kind, int& service)
{
    switch (kind) {
    case 1:  // home care: its third page is the stored service 5
        if (service == 3)
            service = 5;
        break;
    case 2:  // outing support tab: stored under home care as services 3 and 4
        if (service == 1) {
            kind = 1;
            service = 3;
        } else if (service == 2) {
            kind = 1;
            service = 4;
        }
        break;
    case 3:
    case 4:
    case 5:
        --kind;
        break;
    default:
        break;
    }
}

void RevertKeiyakuKind(int& kind, int& service)
{
    if (kind != 1) {
        ++kind;
        return;
    }
    switch (service) {
    case 3:
        kind = 2;
        service = 1;
        break;
    case 4:
        kind = 2;
        service = 2;
        break;
    case 5:
        service = 3;
        break;
    default:
        break;
    }
}

} // namespace UnitConversion
