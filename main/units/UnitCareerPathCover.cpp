/*
 * Decides whether the career-path periods stored for an office support its addition in a month,
 * and words the message when they do not. One query fetches the classes of the periods containing
 * the month; covers() judges them against the class tables of UnitJigyo, and applies() screens out
 * offices and months that need no check before the database is read.
 */
#include "UnitCareerPathCover.h"

#include "UnitJigyo.h"
#include "UnitShellRules.h"
#include "platform/db/Database.h"

#include <vector>

namespace UnitCareerPathCover {

namespace {

// The classes (CAREER_PASS_KBN) of the office's periods that contain the month, the latest
// period first.
std::vector<int> classesOfMonth(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId, int ymonth)
{
    nb::db::Query q(db, tr);
    // Both bounds are inclusive. The descending order matters to CareerPathNotice, which names the
    // first suitable class it meets.
    q.setSql(QStringLiteral("SELECT CAREER_PASS_KBN FROM R_CAREER_PATH WHERE JIGYOSYA_ID = :JIGYOSYA_ID "
                            "  AND START_YMONTH <= :M AND END_YMONTH >= :M ORDER BY START_YMONTH DESC"));
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(jigyosyaId);
    q.paramByName(QStringLiteral("M")).setInteger(ymonth);
    q.open();
    std::vector<int> classes;
    for (; !q.eof(); q.next())
        classes.push_back(q.field(0).asInteger());
    q.close();
    return classes;
}

bool covers(const std::vector<int>& classes, int ymonth)
{
    // Before 2010-10 one period is enough, even with class 0; from then on the class must be
    // positive and listed for that month. An empty list never covers.
    for (int kbn : classes)
        if (ymonth < ClassFirstYMonth || (kbn > 0 && UnitJigyo::CareerClassValid(kbn, ymonth)))
            return true;
    return false;
}

bool applies(int syoguKaizen, int syoguStartMonth, int ymonth)
{
    // A start month of 0 passes for every positive month.
    return syoguKaizen == 1 && ymonth > 0 && ymonth >= syoguStartMonth;
}

} // namespace

bool CareerPathCovers(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId, int ymonth)
{
    return covers(classesOfMonth(db, tr, jigyosyaId, ymonth), ymonth);
}

bool CareerPathMissing(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId, int syoguKaizen,
                       int syoguStartMonth, int ymonth)
{
    if (!applies(syoguKaizen, syoguStartMonth, ymonth))
        return false;
    return !CareerPathCovers(db, tr, jigyosyaId, ymonth);
}

std::optional<QString> CareerPathNotice(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId,
                                        int syoguKaizen, int syoguStartMonth, int ymonth)
{
    if (!applies(syoguKaizen, syoguStartMonth, ymonth))
        return std::nullopt;
    const std::vector<int> classes = classesOfMonth(db, tr, jigyosyaId, ymonth);
    if (covers(classes, ymonth))
        return std::nullopt;
    // The latest-starting period whose class existed in an earlier month supplies the name. Class
    // 2 asked for 202504, for example, was last listed in 202503.
    for (int kbn : classes)
        if (kbn > 0)
            if (const auto last = UnitJigyo::CareerClassLastBefore(kbn, ymonth))
                return CareerClassEndedMessage(last->Row.Name, last->LastYMonth, ymonth);
    return CareerPathMissingMessage(ymonth);
}

QString CareerPathMissingMessage(int ymonth)
{
    return QStringLiteral("処遇改善加算を算定するには、キャリアパス・履歴に%1を含む期間と区分を登録してください。")
        .arg(nb::shell::EraMonthText(ymonth));
}

QString CareerClassEndedMessage(const QString& className, int lastYMonth, int ymonth)
{
    // The multi-argument arg() fills all three markers in one pass, so the inserted class name is
    // not itself searched for markers.
    return QStringLiteral("処遇改善加算の区分「%1」は%2で終了しています。"
                          "処遇改善加算を算定するには、キャリアパス・履歴に%3を含む期間と有効な区分を登録してください。")
        .arg(className, nb::shell::EraMonthText(lastYMonth), nb::shell::EraMonthText(ymonth));
}

} // namespace UnitCareerPathCover
