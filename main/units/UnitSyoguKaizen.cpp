/*
 * Finds the addition code, its name and the rates for an office from constant tables.
 * GetSyoguKaizenCode picks the period by month, turns the career-path class into a class code, and
 * scans the period's code table for the row whose last four digits equal it. The specific addition
 * takes a similar path through a single table, and the name functions search the same code tables
 * by full code. The rate functions stand apart: they depend on the service kind, not on a month.
 */
#include "UnitSyoguKaizen.h"

#include <optional>
#include <span>

namespace UnitSyoguKaizen {

using UnitJigyo::TCareerHistory_201504;

// Rates are in hundredths of a percent, so 9000 is 90 %. A row with rate 0 is for an office whose
// factor is 0.
#define K(code, name, rate, kind) TSyoguKaizenCode{code, QStringLiteral(name), RateOf(rate), kind}

// The factor alone tells the rows of kind 1 apart here, so no two of them may share one: 0 gives
// 116665, 9000 gives 116670 and 8000 gives 116675.
const std::array<TSyoguKaizenCode, 4> SyoguKaizenTable_Pre201504{{
    K(116665, "居介処遇改善加算Ｉ", 0, 1),
    K(116670, "居介処遇改善加算Ⅱ", 9000, 1),
    K(116675, "居介処遇改善加算Ⅲ", 8000, 1),
    K(116685, "居介処遇改善特別加算", 0, 2),
}};

// A new top row shifts the class numerals while the older codes stay: 116665 was 加算Ｉ before and is
// 加算Ⅱ here. Two rows of kind 1 now have factor 0, so the class code is needed to choose between
// them.
const std::array<TSyoguKaizenCode, 5> SyoguKaizenTable_201504{{
    K(116710, "居介処遇改善加算Ｉ", 0, 1),
    K(116665, "居介処遇改善加算Ⅱ", 0, 1),
    K(116670, "居介処遇改善加算Ⅲ", 9000, 1),
    K(116675, "居介処遇改善加算Ⅳ", 8000, 1),
    K(116685, "居介処遇改善特別加算", 0, 2),
}};

// The numerals shift once more, 116665 becoming 加算Ⅲ, and three rows of kind 1 share factor 0.
const std::array<TSyoguKaizenCode, 6> SyoguKaizenTable_201704{{
    K(116715, "居介処遇改善加算Ⅰ", 0, 1),
    K(116710, "居介処遇改善加算Ⅱ", 0, 1),
    K(116665, "居介処遇改善加算Ⅲ", 0, 1),
    K(116670, "居介処遇改善加算Ⅳ", 9000, 1),
    K(116675, "居介処遇改善加算Ⅴ", 8000, 1),
    K(116685, "居介処遇改善特別加算", 0, 2),
}};

// There is no row of KindTokubetu here, so a request for the special addition finds nothing from
// 2024-06 on.
const std::array<TSyoguKaizenCode, 18> SyoguKaizenTable_202406{{
    K(115120, "居介処遇改善加算Ⅰ", 0, 1),
    K(115121, "居介処遇改善加算Ⅱ", 0, 1),
    K(115122, "居介処遇改善加算Ⅲ", 0, 1),
    K(115123, "居介処遇改善加算Ⅳ", 0, 1),
    K(115124, "居介処遇改善加算Ⅴ１", 0, 1),
    K(115125, "居介処遇改善加算Ⅴ２", 0, 1),
    K(115126, "居介処遇改善加算Ⅴ３", 0, 1),
    K(115127, "居介処遇改善加算Ⅴ４", 0, 1),
    K(115128, "居介処遇改善加算Ⅴ５", 0, 1),
    K(115129, "居介処遇改善加算Ⅴ６", 0, 1),
    K(115130, "居介処遇改善加算Ⅴ７", 0, 1),
    K(115131, "居介処遇改善加算Ⅴ８", 0, 1),
    K(115132, "居介処遇改善加算Ⅴ９", 0, 1),
    K(115133, "居介処遇改善加算Ⅴ１０", 0, 1),
    K(115134, "居介処遇改善加算Ⅴ１１", 0, 1),
    K(115135, "居介処遇改善加算Ⅴ１２", 0, 1),
    K(115136, "居介処遇改善加算Ⅴ１３", 0, 1),
    K(115137, "居介処遇改善加算Ⅴ１４", 0, 1),
}};

const std::array<TSyoguKaizenCode, 2> TokuteiSyoguKaizenTable{{
    K(116772, "居介特定処遇改善加算Ⅰ", 0, 1),
    K(116773, "居介特定処遇改善加算Ⅱ", 0, 1),
}};

#undef K

const std::array<TSyoguKaizenRate, 1> SyoguKaizenRateTable{{
    {11, RateOf(2210), RateOf(1230), RateOf(410)},
}};

namespace {

// One period of the addition codes: its first month, the career-path classes whose codes
// select a row, the code table, and whether the row's reduction factor must equal the
// office's. Before 2015-04 there is no class table: the factor alone decides.
struct SyoguKaizenPeriod {
    int FirstMonth;
    std::span<const TCareerHistory_201504> Classes;
    // At most one of the two class spans is filled in a period. The rows here have a type of their
    // own because they carry a first and a last month.
    std::span<const UnitJigyo::TCareerHistory_202406> Classes202406;
    std::span<const TSyoguKaizenCode> Codes;
    bool FactorTest;
    bool ClassTest;
};

// Newest first; the last period (first month 0) holds every earlier month.
const std::array<SyoguKaizenPeriod, 6>& periods()
{
    // The periods from 201704, 201910 and 202104 use the same codes and differ only in the class
    // table. The order matters, since periodOf takes the first entry whose month is reached.
    static const std::array<SyoguKaizenPeriod, 6> p{{
        {202406, {}, UnitJigyo::CareerPathTable_202406, SyoguKaizenTable_202406, false, true},
        {202104, UnitJigyo::CareerPathTable_202104, {}, SyoguKaizenTable_201704, true, true},
        {201910, UnitJigyo::CareerPathTable_201910, {}, SyoguKaizenTable_201704, true, true},
        {201704, UnitJigyo::CareerPathTable_201704, {}, SyoguKaizenTable_201704, true, true},
        {201504, UnitJigyo::CareerPathTable_201504, {}, SyoguKaizenTable_201504, true, true},
        {0, {}, {}, SyoguKaizenTable_Pre201504, true, false},
    }};
    return p;
}

const SyoguKaizenPeriod& periodOf(int month)
{
    for (const SyoguKaizenPeriod& p : periods())
        if (month >= p.FirstMonth)
            return p;
    return periods().back();  // months below 0: the earliest rules
}

// Code of the class in the period; none for a class the period does not hold, or (from
// 2024-06, where each class has months of its own) one not valid in the month.
std::optional<int> classCodeOf(const SyoguKaizenPeriod& p, int classId, int month)
{
    for (const TCareerHistory_201504& r : p.Classes)
        if (r.Id == classId)
            return r.Code;
    for (const UnitJigyo::TCareerHistory_202406& r : p.Classes202406)
        if (r.Id == classId && r.StartYMonth <= month && month <= r.EndYMonth)
            return r.Code;
    return std::nullopt;
}

// Rate and Kind are left alone, so after a failed lookup they can still hold what the caller
// passed in.
void clearCodeAndName(TSyoguKaizenCode& out)
{
    out.Code = 0;
    out.Name.clear();
}

} // namespace

bool GetSyoguKaizenCode(int month, int careerClassId, int syoguKaizenFlag, TSyoguKaizenCode& out,
                        TRate gensanRate, int tokubetuFlag)
{
    clearCodeAndName(out);

    int kind = 0;
    if (syoguKaizenFlag == 1) {
        kind = KindSyoguKaizen;
    } else if (tokubetuFlag == 1) {
        kind = KindTokubetu;
        // The special rows carry factor 0, so the office's own factor is dropped; otherwise the
        // factor test below would refuse them.
        gensanRate = TRate{};
    } else {
        return false;
    }

    const SyoguKaizenPeriod& period = periodOf(month);

    // 0 switches the class comparison off, as the special addition and months before 2015-04 need.
    int classCode = 0;
    if (kind == KindSyoguKaizen && period.ClassTest) {
        const std::optional<int> code = classCodeOf(period, careerClassId, month);
        if (!code)
            return false;  // unknown class: no addition rather than the table's first row
        classCode = *code;
    }

    // A row must pass every test that applies. In 201805, class code 6670 fits 116670, since
    // 116670 % 10000 is 6670, but only if the office's factor is 9000.
    for (const TSyoguKaizenCode& r : period.Codes) {
        if (r.Kind != kind)
            continue;
        if (period.FactorTest && r.Rate != gensanRate)
            continue;
        if (classCode != 0 && r.Code % 10000 != classCode)
            continue;
        out = r;
        return true;
    }
    return false;
}

bool GetTokuteiSyoguKaizenCode(int month, int tokuteiId, int syoguKaizenFlag,
                               TSyoguKaizenCode& out, TRate gensanRate)
{
    clearCodeAndName(out);
    // An office with any reduction factor gets no specific addition, whatever its class.
    if (syoguKaizenFlag != 1 || !gensanRate.isZero() || month < UnitJigyo::TokuteiFirstYMonth)
        return false;

    int classCode = 0;
    for (const TCareerHistory_201504& r : UnitJigyo::TokuteiCareerPathTable)
        if (r.Id == tokuteiId) {
            classCode = r.Code;
            break;
        }
    if (classCode == 0) {
        // Unlike the early return above, this also resets Rate and Kind.
        out = TSyoguKaizenCode{};
        return false;
    }
    for (const TSyoguKaizenCode& r : TokuteiSyoguKaizenTable)
        if (r.Code % 10000 == classCode) {
            out = r;
            return true;
        }
    return false;
}

QString GetSyoguKaizenName(int month, int code)
{
    // The code tables by first month, newest first; the last holds every earlier month.
    struct NamePeriod {
        int FirstMonth;
        std::span<const TSyoguKaizenCode> Codes;
    };
    // Only a change of code table counts here, so four entries do for the six of periods(). A new
    // code table has to be entered in both lists.
    static const std::array<NamePeriod, 4> namePeriods{{
        {202406, SyoguKaizenTable_202406},
        {201704, SyoguKaizenTable_201704},
        {201504, SyoguKaizenTable_201504},
        {0, SyoguKaizenTable_Pre201504},
    }};
    // Stays in use only for months below 0, which no entry reaches.
    std::span<const TSyoguKaizenCode> table = namePeriods.back().Codes;
    for (const NamePeriod& p : namePeriods)
        if (month >= p.FirstMonth) {
            table = p.Codes;
            break;
        }
    // The month matters as much as the code: 116665 is named 加算Ⅱ in 201504 and 加算Ⅲ in 201704.
    for (const TSyoguKaizenCode& r : table)
        if (r.Code == code)
            return r.Name;
    return {};
}

QString GetTokuteiSyoguKaizenName(int month, int code)
{
    if (month < UnitJigyo::TokuteiFirstYMonth)
        return {};
    for (const TSyoguKaizenCode& r : TokuteiSyoguKaizenTable)
        if (r.Code == code)
            return r.Name;
    return {};
}

namespace {

// The null result is what lets both rate functions return false before touching their outputs.
const TSyoguKaizenRate* homeCareRates(int serviceKind)
{
    // Service kind 1 is service class 11 (home care), the only row the record list reads.
    if (serviceKind != 1)
        return nullptr;
    for (const TSyoguKaizenRate& r : SyoguKaizenRateTable)
        if (r.ServiceClass == 11)
            return &r;
    return nullptr;
}

} // namespace

bool GetSyoguKaizenRates(int serviceKind, TRate& rateA, TRate& rateB)
{
    const TSyoguKaizenRate* r = homeCareRates(serviceKind);
    if (!r)
        return false;
    rateA = r->Rate2;
    rateB = r->Rate3;
    return true;
}

bool GetSyoguKaizenRateByKind(int serviceKind, int careerClassId, TRate& rateA, TRate& rateB)
{
    const TSyoguKaizenRate* r = homeCareRates(serviceKind);
    if (!r)
        return false;
    // Class 6 adds the plain integers, 2210 + 820 = 3030, which is 30.3 %.
    constexpr TRate class6Extra = RateOf(820);  // class 6 (加算Ⅰ) gets 8.2 % more
    if (careerClassId == 6)
        rateA = RateOf(r->Rate1.PerTenThousand + class6Extra.PerTenThousand);
    else if (careerClassId == 5)
        rateA = r->Rate1;
    else
        rateA = r->Rate2;
    rateB = r->Rate3;
    return true;
}

} // namespace UnitSyoguKaizen
