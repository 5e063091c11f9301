#pragma once
// Contract decision codes of the first revision of the contract rules (contracts before
// October 2006): a contract's law class, service business, contract service, day-service
// scale and short-stay flags give the decision code and name of the federation's documents.
// Typed constant table and one lookup; no state, no database.

#include <QString>
#include <array>

namespace UnitTypeDensou {

// One contract decision row; a key column of 0 matches any value.
struct TKeiyakuCode {
    int HouKubun = 0;              // law class: 1 physical, 2 intellectual, 3 child
    int JigyoServiceNaiyouId = 0;  // 1 home care, 2 day service, 3 short stay, 4 group living
    int KeiyakuServiceId = 0;      // contract service
    int TeiinKiboId = 0;           // scale class of the day-service office
    int TankiManenSyogai = 0;      // short stay: prolonged disorder (遷延性)
    int TankiJyudoSyogai = 0;      // short stay: severe disability (重心)
    QString Code;                  // six digits
    QString Name;
};

extern const std::array<TKeiyakuCode, 44> KeiyakuCodeTable;

// Looks the contract up in KeiyakuCodeTable. Not found: code "      " (six blanks), empty
// name, result false.
//
// The short-stay rows that require a flag (遷延性 or 重心) are tried before the rows
// without flag requirements; otherwise the basic row of the same law class and service,
// whose flag columns are 0 and so match anything, would hide them and a flagged contract
// would get the basic code.
bool GetKeiyakuCode(int houKubun, int jigyoServiceNaiyouId, int keiyakuServiceId,
                    int teiinKiboId, int tankiManenSyogai, int tankiJyudoSyogai,
                    QString& code, QString& name);

} // namespace UnitTypeDensou
