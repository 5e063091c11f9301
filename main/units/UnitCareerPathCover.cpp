#include "UnitCareerPathCover.h"

#include "UnitShellRules.h"
#include "platform/db/Database.h"

namespace UnitCareerPathCover {

bool CareerPathCovers(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId, int ymonth)
{
    nb::db::Query q(db, tr);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM R_CAREER_PATH WHERE JIGYOSYA_ID = :JIGYOSYA_ID "
                            "  AND START_YMONTH <= :M AND END_YMONTH >= :M") +
             (ymonth >= ClassFirstYMonth ? QStringLiteral(" AND CAREER_PASS_KBN > 0") : QString()));
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(jigyosyaId);
    q.paramByName(QStringLiteral("M")).setInteger(ymonth);
    q.open();
    const bool found = !q.eof() && q.field(0).asInteger() > 0;
    q.close();
    return found;
}

bool CareerPathMissing(nb::db::Connection& db, nb::db::Transaction* tr, int jigyosyaId, int syoguKaizen,
                       int syoguStartMonth, int ymonth)
{
    if (syoguKaizen != 1 || ymonth <= 0 || ymonth < syoguStartMonth)
        return false;
    return !CareerPathCovers(db, tr, jigyosyaId, ymonth);
}

QString CareerPathMissingMessage(int ymonth)
{
    return QStringLiteral("処遇改善加算を算定するには、キャリアパス・履歴に%1を含む期間と区分を登録してください。")
        .arg(nb::shell::EraMonthText(ymonth));
}

} // namespace UnitCareerPathCover
