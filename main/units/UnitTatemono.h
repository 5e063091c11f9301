#pragma once
// Same-building reduction of home care (同一建物減算). The record form sets the class from
// the recipient's building kind before it computes a month.

#include <QString>
#include <array>

namespace UnitTatemono {

struct TKyotakuTatemono {
    int Kubun = 0;    // reduction class 1 or 2; 0 none
    QString Code;     // service code text
    QString Name;
    int Percent = 0;
    int Amount = 0;   // units, 0 or negative
};

extern const std::array<TKyotakuTatemono, 2> KyotakuTatemonoTable;

// The same-building reduction class in force: 0 none, 1 or 2. Starts at 0.
extern int TatemonoGensanKubun;

// Building kinds 1 and 2 give class 1, kind 3 class 2, any other value 0.
void SetTatemonoGensanKubun(int tatemono);

// With class 1 or 2 in force: that row with Amount = -(units x percent / 100 rounded half
// away from zero to whole units), true. Otherwise a zero row, false.
bool GetKyotakuTatemono(int units, TKyotakuTatemono& out);

// Name of class 1 or 2; empty otherwise.
QString GetKyotakuTatemonoName(int kubun);

} // namespace UnitTatemono
