// Mobility-support service codes and units by period and type.
#include "UnitGaisyutuServiceCode_H1810.h"
#include "UnitShare.h"

#include <gtest/gtest.h>

namespace {

using namespace UnitGaisyutuServiceCode_H1810;

QString Q(const char* s) { return QString::fromUtf8(s); }

// The letters do not follow the type numbers used below: type 1 is A, type 2 is C and type 3 is B.
const char* kNameA = "移動個別支援ⅠＡ";
const char* kNameB = "移動個別支援ⅠＢ";
const char* kNameC = "移動個別支援ⅠＣ";

TEST(GaisyutuService, UnitsOfACodeInTheMonth)
{
    // The same code can have different units by month: 11802 gives 100 in 202504 and 95 in 202503.
    // Outside its own period a code still gets an answer from the first row that has it, so 11802
    // in 200808 gives 95, not 100. A found result therefore does not prove that the code is valid
    // in that month.
    const struct {
        int month, code;
        bool found;
        int units;
    } cases[] = {
        // the month's own period first
        {202504, 11802, true, 100}, {202504, 11306, true, 150},
        {202503, 11802, true, 95},  {202503, 11306, true, 145}, {202503, 11206, true, 105},
        {200904, 11802, true, 95},
        {200903, 11801, true, 90},  {200809, 11301, true, 140}, {200809, 11201, true, 100},
        {200808, 711801, true, 90}, {200807, 711801, true, 90},
        // otherwise the first row with the code among all rows
        {202504, 11206, true, 105},
        {200808, 11802, true, 95},
        {200806, 711801, true, 90},
        {200806, 711101, true, 75}, {202504, 711301, true, 140}, {200809, 711201, true, 100},
        // no row
        {202504, 12345, false, 0}, {200806, 0, false, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that the 0 expected on a miss must have been written by the lookup.
        int units = -1;
        EXPECT_EQ(FindGaisyutuServiceUnit(c.month, c.code, units), c.found) << c.month << " " << c.code;
        EXPECT_EQ(units, c.units) << c.month << " " << c.code;
    }
}

// The service-code candidate of the visit-entry dialogs, as far as these lookups fill it.
struct Candidate {
    // The starting values differ from any expected result, which makes an unwritten field visible.
    // GetGaisyutuService accepts this local type as well as TService, so it reaches the members by
    // name; renaming one here breaks the call.
    int ServiceId = -1;
    int ServiceCode = -1;
    QString ServiceName = QStringLiteral("before");
    int ServicePoint = -1;
    // Not filled by these lookups; the odd values prove that they are left alone.
    int BandValue = 77;
    int BandIndex = 88;
};

struct TypeMonthCase {
    int type, month, code, units;
    const char* name;
};

TEST(GaisyutuService, CandidateOfATypeInTheMonth)
{
    // Type 1 shows the steps: 711101 in 200806, 711801 from 200807, 11801 from 200809, 11802 from
    // 200904, and the same code with 100 units instead of 95 from 202504. Type 3 ends with 202503.
    const TypeMonthCase cases[] = {
        {1, 200806, 711101, 75, kNameA}, {1, 200807, 711801, 90, kNameA}, {1, 200808, 711801, 90, kNameA},
        {1, 200809, 11801, 90, kNameA},  {1, 200903, 11801, 90, kNameA},  {1, 200904, 11802, 95, kNameA},
        {1, 202503, 11802, 95, kNameA},  {1, 202504, 11802, 100, kNameA},
        {2, 200808, 711301, 140, kNameC}, {2, 200809, 11301, 140, kNameC}, {2, 200903, 11301, 140, kNameC},
        {2, 200904, 11306, 145, kNameC},  {2, 202503, 11306, 145, kNameC}, {2, 202504, 11306, 150, kNameC},
        {3, 200808, 711201, 100, kNameB}, {3, 200809, 11201, 100, kNameB}, {3, 200903, 11201, 100, kNameB},
        {3, 200904, 11206, 105, kNameB},  {3, 202503, 11206, 105, kNameB},
        {3, 202504, 0, 0, ""},            {3, 203001, 0, 0, ""},
    };
    for (const TypeMonthCase& c : cases) {
        Candidate s;
        // True holds for type 3 from 202504 too, where code and units are 0 and the name is empty.
        // A caller has to look at the code to know whether there is a service.
        EXPECT_TRUE(GetGaisyutuService(c.type, c.month, s));
        EXPECT_EQ(s.ServiceId, c.type) << c.type << " " << c.month;
        EXPECT_EQ(s.ServiceCode, c.code) << c.type << " " << c.month;
        EXPECT_EQ(s.ServicePoint, c.units) << c.type << " " << c.month;
        EXPECT_EQ(s.ServiceName, Q(c.name)) << c.type << " " << c.month;
        EXPECT_EQ(s.BandValue, 77);
        EXPECT_EQ(s.BandIndex, 88);

        Candidate m;  // the overload with the (unused) municipality number
        EXPECT_TRUE(GetGaisyutuService(c.type, 131016, c.month, m));
        EXPECT_EQ(m.ServiceCode, c.code);
    }
    // the shared candidate record of the visit-entry dialogs
    TService shared;
    shared.BandValue = 3;
    EXPECT_TRUE(GetGaisyutuService(2, 202504, shared));
    EXPECT_EQ(shared.ServiceId, 2);
    EXPECT_EQ(shared.ServiceCode, 11306);
    EXPECT_EQ(shared.ServicePoint, 150);
    EXPECT_EQ(shared.ServiceName, Q(kNameC));
    EXPECT_EQ(shared.BandValue, 3);

    // An unknown type returns false and keeps the record as it was, unlike a known type without a
    // service in the month, which clears the fields.
    for (const int type : {0, 4, -1}) {
        Candidate s;
        EXPECT_FALSE(GetGaisyutuService(type, 202404, s));
        EXPECT_EQ(s.ServiceId, -1);
        EXPECT_EQ(s.ServiceCode, -1);
        EXPECT_EQ(s.ServiceName, QStringLiteral("before"));
    }
}

TEST(GaisyutuService, RowOfATypeForTheVisitList)
{
    // This lookup does not follow the same periods as the candidate one. For type 1 it still gives
    // 711801 in 200903, where the candidate has 11801, and 95 units in 202504, where the candidate
    // has 100.
    const struct {
        int type, month, code, units;
        const char* name;
        const char* shortName;
    } cases[] = {
        {1, 200806, 711101, 75, kNameA, "移動ⅠＡ"},  {1, 200807, 711801, 90, kNameA, "移動ⅠＡ"},
        {1, 200903, 711801, 90, kNameA, "移動ⅠＡ"},  {1, 200904, 11802, 95, kNameA, "移動ⅠＡ"},
        {1, 202504, 11802, 95, kNameA, "移動ⅠＡ"},
        {2, 200903, 711301, 140, kNameC, "移動ⅠＣ"}, {2, 200904, 11306, 145, kNameC, "移動ⅠＣ"},
        {2, 202504, 11306, 145, kNameC, "移動ⅠＣ"},
        {3, 200903, 711201, 100, kNameB, "移動ⅠＢ"}, {3, 200904, 11206, 105, kNameB, "移動ⅠＢ"},
        {0, 200904, 0, 0, "", ""},                   {4, 200904, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        // The filled record shows that a miss resets code, units and both names here, whereas
        // GetGaisyutuService leaves its record alone for an unknown type.
        TGaisyutuService r{9, 9, Q("x"), Q("x")};
        // Code 0 in the table marks the cases that must return false.
        EXPECT_EQ(GetGaisyutuServiceRec(c.type, c.month, r), c.code != 0);
        EXPECT_EQ(r.Code, c.code) << c.type << " " << c.month;
        EXPECT_EQ(r.Units, c.units) << c.type << " " << c.month;
        EXPECT_EQ(r.Name, Q(c.name)) << c.type << " " << c.month;
        EXPECT_EQ(r.ShortName, Q(c.shortName)) << c.type << " " << c.month;
    }
}

} // namespace
