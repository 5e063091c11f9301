#pragma once
// Service business names of the office master, the career-path classes behind the
// treatment-improvement addition of every period, the specific treatment-improvement and
// base-up choices, and the builders of the lists the career-path dialog offers.
// Months are YYYYMM integers; a period starts at its first month (month >= first month),
// the newest period is tested first. No state, no database.

#include "FeeRate.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace UnitJigyo {

struct TServiceJigyou {
    int Id = 0;
    QString Name;
};

extern const std::array<TServiceJigyou, 2> ServiceJigyouKubunTable;  // service business class
extern const std::array<TServiceJigyou, 4> ServiceJigyouTable;       // home-life support, by JIGYO_SERVICE_ID
extern const std::array<TServiceJigyou, 1> IdouServiceJigyouTable;   // community-life support

// One career-path class or addition grade.
struct TCareerHistory_201504 {
    int Id = 0;          // R_CAREER_PATH.CAREER_PASS_KBN (or the specific / base-up choice)
    int Code = 0;        // last four digits of the matching addition code
    QString Name;
    QString ShortName;
    TRate GensanRate;    // reduction factor of the class (0.8 / 0.9 for a reduced class, else 0)
    TRate KasanRate;     // addition rate (fraction of the units; 0 where the period gives none)
};

// The same, valid from StartYMonth to EndYMonth inclusive (999999 = open).
struct TCareerHistory_202406 : TCareerHistory_201504 {
    int StartYMonth = 0;
    int EndYMonth = 0;
};

using TBaseUp = TCareerHistory_201504;
using TCareerPathArray = std::vector<TCareerHistory_201504>;
using TBaseUpArray = std::vector<TBaseUp>;

inline constexpr int OpenEndYMonth = 999999;

extern const std::array<TCareerHistory_201504, 4> CareerPathTable_Pre201504;  // before 2015-04
extern const std::array<TCareerHistory_201504, 5> CareerPathTable_201504;     // 2015-04 .. 2017-03
extern const std::array<TCareerHistory_201504, 5> CareerPathTable_201704;     // 2017-04 .. 2019-09
extern const std::array<TCareerHistory_201504, 5> CareerPathTable_201910;     // 2019-10 .. 2021-03
extern const std::array<TCareerHistory_201504, 5> CareerPathTable_202104;     // 2021-04 .. 2022-03
extern const std::array<TCareerHistory_201504, 3> CareerPathTable_202204;     // 2022-04 .. 2024-05
extern const std::array<TCareerHistory_202406, 18> CareerPathTable_202406;    // from 2024-06

extern const TCareerHistory_201504 TokubetuCareerPath;       // special addition (2012-04 record form)
extern const TCareerHistory_201504& TokubetuCareerPathRow;   // the same row

extern const std::array<TCareerHistory_201504, 3> TokuteiCareerPathTable;    // from 2019-10
extern const std::array<TCareerHistory_201504, 3> TokuteiCareerPathTable_2;  // 2012-04 record form
extern const std::array<TBaseUp, 2> BaseUpTable;                             // from 2022-10

inline constexpr int TokuteiFirstYMonth = 201910;
inline constexpr int BaseUpFirstYMonth = 202210;

// Name of the business class; empty when none.
QString GetServiceJigyouKubunName(int kubun);
// Class 1 looks the id up in ServiceJigyouTable, class 2 in IdouServiceJigyouTable; empty
// otherwise (callers pass an office's SIEN_KUBUN_ID and JIGYO_SERVICE_ID).
QString GetServiceJigyouName(int kubun, int serviceId);

// The career-path classes valid in the month, in table order.
TCareerPathArray GetCareerPathArray(int month);
// Whether the class id is one of GetCareerPathArray(month): a class the month prices.
bool CareerClassValid(int classId, int month);
// The last month before `month` in which the class was valid, with its row of that month;
// nullopt when it never was (back to 2000-01).
struct TCareerClassLast {
    TCareerHistory_201504 Row;
    int LastYMonth = 0;
};
std::optional<TCareerClassLast> CareerClassLastBefore(int classId, int month);
// The last month of the unbroken run of months from `month` on in which the class is valid
// (OpenEndYMonth when the run does not end); nullopt when it is not valid in `month`.
std::optional<int> CareerClassValidUntil(int classId, int month);

// Empty before 2019-10, then the three rows of TokuteiCareerPathTable.
TCareerPathArray GetTokuteiCareerPathArray(int month);
// Empty before 2022-10, then the two rows of BaseUpTable.
TBaseUpArray GetBaseUpArray(int month);
// From 2022-10 overwrites the row with the base-up addition row (BaseUpTable[1]) and returns
// true; before that leaves it as passed and returns false.
bool GetBaseUp(int month, TBaseUp& row);
// Name of the BaseUpTable row whose code written in decimal equals the text; empty when none.
QString GetBaseUpName(const QString& code);

} // namespace UnitJigyo
