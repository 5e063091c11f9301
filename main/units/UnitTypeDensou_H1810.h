#pragma once
// Contract codes of the October 2006 rules, the federation's service class by service
// business, and the contract part of a claim transmission line. The tables of April and
// October 2007 (UnitTypeDensou_H1904, UnitTypeDensou_H1910) use the same row and record types.
// Typed constant tables and small lookups; no state, no database.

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

// Fixed-capacity text: assigning a longer value keeps its first N characters.
template <int N>
class TShortString {
public:
    TShortString() = default;
    TShortString(const QString& s) { assign(s); }
    TShortString& operator=(const QString& s)
    {
        assign(s);
        return *this;
    }
    const QString& str() const { return value_; }
    operator const QString&() const { return value_; }
    static constexpr int capacity() { return N; }
    friend bool operator==(const TShortString& a, const TShortString& b) { return a.value_ == b.value_; }

private:
    void assign(const QString& s) { value_ = s.left(N); }
    QString value_;
};

// The contract part of one claim transmission line.
struct TKeiyaku_H1810 {
    TShortString<4> RecordId;      // record identifier ("J121")
    TShortString<2> RecordKind;    // "05"
    TShortString<6> YMonth;        // claim month YYYYMM
    TShortString<6> SichosonId;    // paying municipality
    TShortString<10> JigyosyaNo;   // office number
    TShortString<10> JyukyusyaNo;  // recipient (or mobility-support recipient) number
    int KeiyakuCode = 0;           // contract service code of the revision's table
    QString SupplyAmount;          // three digits of hours, two of hundredths of an hour
    int StartDate = 0;             // YYYYMMDD
    int EndDate = 0;               // YYYYMMDD
    int KisaiNo = 0;               // office entry number of the contract
};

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
