#pragma once
// Whether an office's treatment-improvement addition (処遇改善加算) can be priced for a month:
// the addition is taken by the class of the career-path period (R_CAREER_PATH) that contains
// the month, so an office with the addition ticked and no such period with a class gets no
// units for the month. The office master says so when it saves such an office, the record
// form when it opens such a month; both with the one message below.

#include <QString>

namespace nb::db {
class Connection;
class Transaction;
}

namespace UnitCareerPathCover {

// Months up to 2010-09 were granted without a class (the history takes such periods with
// class 0); from 2010-10 a period must carry one.
inline constexpr int ClassFirstYMonth = 201010;

// True when a career-path period of the office contains the month (YYYYMM) and carries a
// class (any period, up to 2010-09).
bool CareerPathCovers(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId, int ymonth);

// True when the addition is ticked (SYOGU_KAIZEN 1), applies to the month by its start month
// (YYYYMM, 0 for none) and no period with a class contains the month.
bool CareerPathMissing(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId, int syoguKaizen,
                       int syoguStartMonth, int ymonth);

// 「処遇改善加算を算定するには、キャリアパス・履歴に令和06年04月を含む期間と区分を登録してください。」
QString CareerPathMissingMessage(int ymonth);

} // namespace UnitCareerPathCover
