#include "UnitSupplyPeriod.h"

#include "UnitStrConv.h"
#include "my_year.h"
#include "platform/db/Database.h"

namespace {

QString eraText(int ymd)
{
    TEraDateRec rec;
    DateToEraRec(ymd, rec);
    return rec.EraName + rec.EraYear + QStringLiteral("年") + rec.Month + QStringLiteral("月") + rec.Day +
           QStringLiteral("日");
}

} // namespace

std::optional<QString> SupplyPeriodQuestion(int date, const TSupplyPeriod& period)
{
    if (!period.stored() || (date >= period.Start && date <= period.End))
        return std::nullopt;
    const QString day = StrConv(QString::number(date / 100 % 100) + QStringLiteral("月") + QString::number(date % 100),
                                SC_WIDE);
    return QStringLiteral("指定された日付（") + day + QStringLiteral("日）は受給者証の支給決定期間（") +
           eraText(period.Start) + QStringLiteral("～") + eraText(period.End) +
           QStringLiteral("）の範囲外です。登録を行いますか？");
}

TSupplyPeriod ReadSupplyPeriod(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int historyNo,
                               int kind)
{
    TSupplyPeriod p;
    if ((kind != 1 && kind != 2) || riyousyaId <= 0 || historyNo <= 0)
        return p;
    nb::db::Query q(db, &tr);
    q.setSql(kind == 1 ? QStringLiteral("SELECT KYOTAKU_SUPPLY_START_DATE AS S, KYOTAKU_SUPPLY_END_DATE AS E "
                                        "FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND HISTORY_NO = :HISTORY_NO")
                       : QStringLiteral("SELECT GAISYUTU_SUPPLY_START_DATE AS S, GAISYUTU_SUPPLY_END_DATE AS E "
                                        "FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND HISTORY_NO = :HISTORY_NO"));
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    q.paramByName(QStringLiteral("HISTORY_NO")).setInteger(historyNo);
    q.open();
    if (!q.eof()) {
        p.Start = q.fieldByName(QStringLiteral("S")).isNull() ? 0 : q.fieldByName(QStringLiteral("S")).asInteger();
        p.End = q.fieldByName(QStringLiteral("E")).isNull() ? 0 : q.fieldByName(QStringLiteral("E")).asInteger();
    }
    q.close();
    return p;
}
