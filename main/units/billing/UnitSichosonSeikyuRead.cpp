#include "UnitSichosonSeikyuRead.h"

namespace nb::billing {

std::vector<TSichosonRow> ReadSichosonRows(nb::db::Connection& db, int serviceMonth)
{
    nb::db::Query q(db);
    q.setSql(SichosonListSql(serviceMonth));
    q.paramByName(QStringLiteral("SERVICE_MONTH")).setInteger(serviceMonth);
    q.open();
    std::vector<TSichosonRow> rows;
    for (; !q.eof(); q.next()) {
        TSichosonRow r;
        r.HasSichoson = !q.fieldByName(QStringLiteral("SICHOSON_ID")).isNull();
        r.SichosonId = q.fieldByName(QStringLiteral("SICHOSON_ID")).asInteger();
        r.SiName = q.fieldByName(QStringLiteral("SI_NAME")).asString();
        r.JigyosyaId = q.fieldByName(QStringLiteral("JIGYOSYA_ID")).asInteger();
        r.JiName = q.fieldByName(QStringLiteral("JI_NAME")).asString();
        r.RiyouSu = q.fieldByName(QStringLiteral("RIYOU_SU")).asInt64();
        r.ServiceTotalYen = q.fieldByName(QStringLiteral("SERVICE_TOTAL_YEN")).asInt64();
        r.SienhiTotalYen = q.fieldByName(QStringLiteral("SIENHI_TOTAL_YEN")).asInt64();
        r.SienhiSeikyuYen = q.fieldByName(QStringLiteral("SIENHI_SEIKYU_YEN")).asInt64();
        r.HonninHutan = q.fieldByName(QStringLiteral("HONNIN_HUTAN")).asInt64();
        rows.push_back(r);
    }
    q.close();
    return rows;
}

std::vector<TSichosonLine> ReadSichosonLines(nb::db::Connection& db, int serviceMonth, const TSichosonRow& group)
{
    nb::db::Query q(db);
    q.setSql(SichosonDetailSql(serviceMonth, !group.HasSichoson));
    q.paramByName(QStringLiteral("SERVICE_MONTH")).setInteger(serviceMonth);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(group.JigyosyaId);
    if (group.HasSichoson)
        q.paramByName(QStringLiteral("SICHOSON_ID")).setInteger(group.SichosonId);
    q.open();
    std::vector<TSichosonLine> lines;
    for (; !q.eof(); q.next()) {
        TSichosonLine l;
        l.JyukyusyaNo = q.fieldByName(QStringLiteral("JYUKYUSYA_NO")).asString();
        l.RiyousyaName = q.fieldByName(QStringLiteral("RIYOUSYA_NAME")).asString();
        l.JidouName = q.fieldByName(QStringLiteral("JIDOU_NAME")).asString();
        l.ServiceTotalYen = q.fieldByName(QStringLiteral("SERVICE_TOTAL_YEN")).asInt64();
        l.SienhiTotalYen = q.fieldByName(QStringLiteral("SIENHI_TOTAL_YEN")).asInt64();
        l.SienhiSeikyuYen = q.fieldByName(QStringLiteral("SIENHI_SEIKYU_YEN")).asInt64();
        l.HonninHutan = q.fieldByName(QStringLiteral("HONNIN_HUTAN")).asInt64();
        lines.push_back(l);
    }
    q.close();
    return lines;
}

} // namespace nb::billing
