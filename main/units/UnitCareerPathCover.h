#pragma once
// Whether an office's treatment-improvement addition (処遇改善加算) can be priced for a month:
// the addition is taken by the class of the career-path period (R_CAREER_PATH) that contains
// the month, so an office with the addition ticked and no such period with a class valid in
// the month gets no units for it. The office master says so when it saves such an office, the
// record form when it opens such a month; both with the one notice below. A class the month no
// longer holds (the transitional classes end with 2025-03) is named with its last month.

#include <QString>

#include <optional>

namespace nb::db {
class Connection;
class Transaction;
}

namespace UnitCareerPathCover {

// Months up to 2010-09 were granted without a class (the history takes such periods with
// class 0); from 2010-10 a period must carry one.
inline constexpr int ClassFirstYMonth = 201010;

// True when a career-path period of the office contains the month (YYYYMM) and carries a
// class valid in the month (any period, up to 2010-09).
bool CareerPathCovers(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId, int ymonth);

// True when the addition is ticked (SYOGU_KAIZEN 1), applies to the month by its start month
// (YYYYMM, 0 for none) and no period with a class valid in the month contains the month.
bool CareerPathMissing(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId, int syoguKaizen,
                       int syoguStartMonth, int ymonth);

// What the clerk is told for the month when CareerPathMissing holds: the ended class's
// sentence when the period containing the month carries a class that has ended before it,
// else CareerPathMissingMessage. Nothing when the month is covered or needs no class.
std::optional<QString> CareerPathNotice(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId,
                                        int syoguKaizen, int syoguStartMonth, int ymonth);

// 「処遇改善加算を算定するには、キャリアパス・履歴に令和06年04月を含む期間と区分を登録してください。」
QString CareerPathMissingMessage(int ymonth);

// 「処遇改善加算の区分「加算Ⅴ１」は令和07年03月で終了しています。処遇改善加算を算定するには、
//   キャリアパス・履歴に令和07年04月を含む期間と有効な区分を登録してください。」
QString CareerClassEndedMessage(const QString& className, int lastYMonth, int ymonth);

} // namespace UnitCareerPathCover
