/*
 * Holds the office service names and the treatment-improvement classes with their codes, reduction
 * factors and rates by period. GetCareerPathArray is the centre: it picks the rows for a month,
 * and the validity checks and the look-back for a class's last month are built on it. The
 * specific-improvement and base-up lists have their own getters, which return nothing before their
 * first month. The tables are constant, and a class is identified by its Id, not by its position
 * or code.
 */
#include "UnitJigyo.h"

#include <span>

namespace UnitJigyo {

const std::array<TServiceJigyou, 2> ServiceJigyouKubunTable{{
    {1, QStringLiteral("居宅生活支援")},
    {2, QStringLiteral("地域生活支援")},
}};

// The Ids skip 4, so a row must be found by Id and not by index.
const std::array<TServiceJigyou, 4> ServiceJigyouTable{{
    {1, QStringLiteral("居宅介護")},
    {2, QStringLiteral("重度訪問")},
    {3, QStringLiteral("行動援護")},
    {5, QStringLiteral("同行援護")},
}};

const std::array<TServiceJigyou, 1> IdouServiceJigyouTable{{
    {1, QStringLiteral("移動支援")},
}};

// id, code, name, short name, reduction factor, rate (both in ten-thousandths)
#define C(id, code, name, shortName, gensan, kasan) \
    TCareerHistory_201504{id, code, QStringLiteral(name), QStringLiteral(shortName), RateOf(gensan), RateOf(kasan)}

// The reduction factor is the share that remains, 8000 for a 20% cut. Rows without a cut hold 0,
// so 0 means no reduction here and is not a multiplier. Ids 1 and 4 share code 6665, so the code
// does not identify a class.
const std::array<TCareerHistory_201504, 4> CareerPathTable_Pre201504{{
    C(1, 6665, "減算なし", "減算なし", 0, 0),
    C(2, 6675, "20%減算(キャリアパス要件、定量的要件)", "20%減算", 8000, 0),
    C(3, 6670, "10%減算(キャリアパス要件)", "10%減算", 9000, 0),
    C(4, 6665, "10%減算(定量的要件)", "10%減算", 9000, 0),
}};

const std::array<TCareerHistory_201504, 5> CareerPathTable_201504{{
    C(5, 6710, "減算なし（Ⅰ）", "減算なし", 0, 0),
    C(1, 6665, "減算なし（Ⅱ）", "減算なし", 0, 0),
    C(2, 6675, "20%減算(キャリアパス要件、定量的要件)", "20%減算", 8000, 0),
    C(3, 6670, "10%減算(キャリアパス要件)", "10%減算", 9000, 0),
    C(4, 6670, "10%減算(定量的要件)", "10%減算", 9000, 0),
}};

const std::array<TCareerHistory_201504, 5> CareerPathTable_201704{{
    C(6, 6715, "加算Ⅰ", "加算Ⅰ", 0, 0),
    C(5, 6710, "加算Ⅱ", "加算Ⅱ", 0, 0),
    C(1, 6665, "加算Ⅲ", "加算Ⅲ", 0, 0),
    C(3, 6670, "加算Ⅳ", "加算Ⅳ(10%減)", 9000, 0),
    C(2, 6675, "加算Ⅴ", "加算Ⅴ(20%減)", 8000, 0),
}};

const std::array<TCareerHistory_201504, 5> CareerPathTable_201910{{
    C(6, 6715, "加算Ⅰ", "加算Ⅰ", 0, 3020),
    C(5, 6710, "加算Ⅱ", "加算Ⅱ", 0, 2200),
    C(1, 6665, "加算Ⅲ", "加算Ⅲ", 0, 1220),
    C(3, 6670, "加算Ⅳ", "加算Ⅳ(10%減)", 9000, 1220),
    C(2, 6675, "加算Ⅴ", "加算Ⅴ(20%減)", 8000, 1220),
}};

const std::array<TCareerHistory_201504, 5> CareerPathTable_202104{{
    C(6, 6715, "加算Ⅰ", "加算Ⅰ", 0, 2740),
    C(5, 6710, "加算Ⅱ", "加算Ⅱ", 0, 2000),
    C(1, 6665, "加算Ⅲ", "加算Ⅲ", 0, 1110),
    C(3, 6670, "加算Ⅳ", "加算Ⅳ(10%減)", 9000, 1110),
    C(2, 6675, "加算Ⅴ", "加算Ⅴ(20%減)", 8000, 1110),
}};

// Classes 3 and 2 are absent from this period, which makes them invalid from 2022-04 until the
// 2024-06 table lists both Ids again under new codes.
const std::array<TCareerHistory_201504, 3> CareerPathTable_202204{{
    C(6, 6715, "加算Ⅰ", "加算Ⅰ", 0, 2740),
    C(5, 6710, "加算Ⅱ", "加算Ⅱ", 0, 2000),
    C(1, 6665, "加算Ⅲ", "加算Ⅲ", 0, 1110),
}};

// id, code, name (= short name), rate, valid from, valid to
#define C6(id, code, name, kasan, from, to) \
    TCareerHistory_202406{{id, code, QStringLiteral(name), QStringLiteral(name), RateOf(0), RateOf(kasan)}, from, to}

// Each row carries its own first and last month, with 999999 for no end. All 18 rows hold until
// 2025-03; from 2025-04 only Ids 6, 5, 1 and 3 remain.
const std::array<TCareerHistory_202406, 18> CareerPathTable_202406{{
    C6(6, 5120, "加算Ⅰ", 4170, 202406, 999999),
    C6(5, 5121, "加算Ⅱ", 4020, 202406, 999999),
    C6(1, 5122, "加算Ⅲ", 3470, 202406, 999999),
    C6(3, 5123, "加算Ⅳ", 2730, 202406, 999999),
    C6(2, 5124, "加算Ⅴ１", 3720, 202406, 202503),
    C6(7, 5125, "加算Ⅴ２", 3430, 202406, 202503),
    C6(8, 5126, "加算Ⅴ３", 3570, 202406, 202503),
    C6(9, 5127, "加算Ⅴ４", 3280, 202406, 202503),
    C6(10, 5128, "加算Ⅴ５", 2980, 202406, 202503),
    C6(11, 5129, "加算Ⅴ６", 2830, 202406, 202503),
    C6(12, 5130, "加算Ⅴ７", 2540, 202406, 202503),
    C6(13, 5131, "加算Ⅴ８", 3020, 202406, 202503),
    C6(14, 5132, "加算Ⅴ９", 2390, 202406, 202503),
    C6(15, 5133, "加算Ⅴ１０", 2090, 202406, 202503),
    C6(16, 5134, "加算Ⅴ１１", 2280, 202406, 202503),
    C6(17, 5135, "加算Ⅴ１２", 1940, 202406, 202503),
    C6(18, 5136, "加算Ⅴ１３", 1840, 202406, 202503),
    C6(19, 5137, "加算Ⅴ１４", 1390, 202406, 202503),
}};

const TCareerHistory_201504 TokubetuCareerPath = C(1, 6665, "特別加算", "特別加算", 0, 410);
const TCareerHistory_201504& TokubetuCareerPathRow = TokubetuCareerPath;

const std::array<TCareerHistory_201504, 3> TokuteiCareerPathTable{{
    C(0, 0, "無し", "無し", 0, 0),
    C(1, 6772, "特定処遇改善加算Ⅰ", "加算Ⅰ", 0, 740),
    C(2, 6773, "特定処遇改善加算Ⅱ", "加算Ⅱ", 0, 580),
}};

const std::array<TCareerHistory_201504, 3> TokuteiCareerPathTable_2{{
    C(0, 0, "無し", "無し", 0, 0),
    C(1, 6772, "特定処遇改善加算Ⅰ", "加算Ⅰ", 0, 700),
    C(2, 6773, "特定処遇改善加算Ⅱ", "加算Ⅱ", 0, 550),
}};

const std::array<TBaseUp, 2> BaseUpTable{{
    C(0, 0, "無し", "無し", 0, 0),
    C(1, 116766, "ベースアップ等支援加算", "ﾍﾞｰｽｱｯﾌﾟ加算", 0, 450),
}};

#undef C
#undef C6

namespace {

struct CareerPathPeriod {
    int FirstMonth;
    std::span<const TCareerHistory_201504> Rows;
};

// Periods before 2024-06, newest first; the last one (first month 0) holds every earlier month.
const std::array<CareerPathPeriod, 6>& careerPathPeriods()
{
    // The spans refer to the tables above without copying their rows. GetCareerPathArray stops at
    // the first period that has begun, so a new period belongs at the top.
    static const std::array<CareerPathPeriod, 6> periods{{
        {202204, CareerPathTable_202204},
        {202104, CareerPathTable_202104},
        {201910, CareerPathTable_201910},
        {201704, CareerPathTable_201704},
        {201504, CareerPathTable_201504},
        {0, CareerPathTable_Pre201504},
    }};
    return periods;
}

template <std::size_t N>
QString nameById(const std::array<TServiceJigyou, N>& table, int id)
{
    for (const TServiceJigyou& r : table)
        if (r.Id == id)
            return r.Name;
    return {};
}

} // namespace

QString GetServiceJigyouKubunName(int kubun)
{
    return nameById(ServiceJigyouKubunTable, kubun);
}

QString GetServiceJigyouName(int kubun, int serviceId)
{
    // The same id means different services under the two divisions: id 1 is 居宅介護 in division 1 and
    // 移動支援 in division 2.
    if (kubun == 1)
        return nameById(ServiceJigyouTable, serviceId);
    if (kubun == 2)
        return nameById(IdouServiceJigyouTable, serviceId);
    return {};
}

TCareerPathArray GetCareerPathArray(int month)
{
    TCareerPathArray result;
    // From 2024-06 rows are chosen one by one by their own months; earlier months take a whole
    // period table.
    if (month >= 202406) {
        for (const TCareerHistory_202406& r : CareerPathTable_202406)
            if (r.StartYMonth <= month && month <= r.EndYMonth)
                result.push_back(r);
        return result;
    }
    // Starting from the oldest period keeps a result even for a month below every first month.
    std::span<const TCareerHistory_201504> rows = careerPathPeriods().back().Rows;
    for (const CareerPathPeriod& p : careerPathPeriods()) {
        if (month >= p.FirstMonth) {
            rows = p.Rows;
            break;
        }
    }
    result.assign(rows.begin(), rows.end());
    return result;
}

namespace {

// Both helpers carry across the year end: 202412 is followed by 202501, and 202501 is preceded by
// 202412.
int nextMonth(int m) { return m % 100 >= 12 ? (m / 100 + 1) * 100 + 1 : m + 1; }
int previousMonth(int m) { return m % 100 <= 1 ? (m / 100 - 1) * 100 + 12 : m - 1; }

// The oldest month the look-back reaches: the tables hold no earlier period of their own.
constexpr int EarliestYMonth = 200001;

} // namespace

bool CareerClassValid(int classId, int month)
{
    // The answer follows the table in force that month, so the same Id can be valid, lapse and be
    // valid again.
    for (const TCareerHistory_201504& r : GetCareerPathArray(month))
        if (r.Id == classId)
            return true;
    return false;
}

std::optional<TCareerClassLast> CareerClassLastBefore(int classId, int month)
{
    // The search starts one month earlier, so the given month itself is never the answer. Class 2
    // asked for 202310 steps back to 202203, the last month before its table was replaced. The
    // lower bound ends the search for an Id that no table lists.
    for (int m = previousMonth(month); m >= EarliestYMonth; m = previousMonth(m))
        for (const TCareerHistory_201504& r : GetCareerPathArray(m))
            if (r.Id == classId)
                return TCareerClassLast{r, m};
    return std::nullopt;
}

// Gives the end of the unbroken run that includes the month, not the last month the class ever
// appears. Class 2 asked for 202104 ends at 202203, although it is listed again from 202406; asked
// for 202406 it ends at 202503. A class not valid in the month has no result.
std::optional<int> CareerClassValidUntil(int classId, int month)
{
    if (!CareerClassValid(classId, month))
        return std::nullopt;
    // Month by month through the periods before 2024-06; from there each class row says its end.
    int m = month;
    while (m < 202406) {
        const int n = nextMonth(m);
        // The first month without the class ends the run, so m is the last valid one.
        if (!CareerClassValid(classId, n))
            return m;
        m = n;
    }
    // Here m is 202406 or later and still valid for the class, so its row gives the end directly;
    // 999999 is passed on for a class without one.
    for (const TCareerHistory_202406& r : CareerPathTable_202406)
        if (r.Id == classId && r.StartYMonth <= m && m <= r.EndYMonth)
            return r.EndYMonth;
    return m;
}

TCareerPathArray GetTokuteiCareerPathArray(int month)
{
    // An empty list means the addition does not exist yet, which differs from the 無し row offered
    // once it does.
    if (month < TokuteiFirstYMonth)
        return {};
    return TCareerPathArray(TokuteiCareerPathTable.begin(), TokuteiCareerPathTable.end());
}

TBaseUpArray GetBaseUpArray(int month)
{
    if (month < BaseUpFirstYMonth)
        return {};
    return TBaseUpArray(BaseUpTable.begin(), BaseUpTable.end());
}

bool GetBaseUp(int month, TBaseUp& row)
{
    if (month < BaseUpFirstYMonth)
        return false;
    // Index 1 is the real addition, since index 0 is the 無し entry. Before the first month the
    // caller's row is left unchanged.
    row = BaseUpTable[1];
    return true;
}

QString GetBaseUpName(const QString& code)
{
    // The comparison is on text, so a code with leading zeros or blanks does not match, while "0"
    // finds the 無し row.
    for (const TBaseUp& r : BaseUpTable)
        if (QString::number(r.Code) == code)
            return r.Name;
    return {};
}

} // namespace UnitJigyo
