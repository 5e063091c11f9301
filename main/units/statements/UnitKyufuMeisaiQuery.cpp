#include "UnitKyufuMeisaiQuery.h"

#include "UniKokuhoCode_H2404.h"
#include "UnitHistory.h"
#include "UnitMonthRead.h"

#include <QHash>
#include <map>
#include <set>
#include <tuple>

namespace UnitKyufuMeisai {

namespace {

using nb::db::Query;

std::optional<int> OptInt(Query& q, const char* name)
{
    const nb::db::Field& f = q.fieldByName(QString::fromLatin1(name));
    if (f.isNull())
        return std::nullopt;
    return f.asInteger();
}

int Int(Query& q, const char* name) { return q.fieldByName(QString::fromLatin1(name)).asInteger(); }
QString Str(Query& q, const char* name) { return q.fieldByName(QString::fromLatin1(name)).asString().trimmed(); }

bool UsesCharCodes(const TMeisaiProfile& p, int month) { return p.CharServiceCodes && month >= 201804; }

// The master's character code of a line's service code in the month's period.
QString CharCodeLookup(const QString& column, int month)
{
    return QStringLiteral("(SELECT FIRST 1 C.%1 FROM M_KYOTAKU_SERVICE_CODE C WHERE C.SERVICE_CODE = M.SERVICE_CODE %2)")
        .arg(column, UnitHistory::GetSupplyDateCondition(month));
}

void BindMonthOffice(Query& q, int month, int officeId)
{
    q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(month);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
}

// The office's lines of the month: its days as a range, read through the office's index
// (see UnitMonthRead.h).
const char* kOfficeMonthLines = " M.SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND M.JIGYOSYA_ID = :JIGYOSYA_ID ";

void BindOfficeMonthLines(Query& q, int month, int officeId)
{
    q.paramByName(QStringLiteral("FROM_DATE")).setInteger(nb::monthread::FirstDay(month));
    q.paramByName(QStringLiteral("TO_DATE")).setInteger(nb::monthread::LastDay(month));
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
}

void LoadDetails(nb::db::Connection& db, const TMeisaiProfile& p, int month, int officeId,
                 const QHash<int, TMeisaiInput*>& byId)
{
    Query q(db);
    const bool chars = UsesCharCodes(p, month);
    const QString group = QStringLiteral("M.RIYOUSYA_ID, M.SERVICE_CODE, M.SERVICE_NAME, M.SERVICE_POINT, "
                                         "M.SERVICE_CHOUSEI_YEN, COALESCE(M.TEKIYOU, '')");
    QString sql = QStringLiteral("SELECT M.RIYOUSYA_ID, M.SERVICE_CODE, M.SERVICE_NAME, M.SERVICE_POINT, "
                                 "M.SERVICE_CHOUSEI_YEN, COUNT(M.SERVICE_CODE) AS SERVICE_COUNT, "
                                 "SUM(M.SERVICE_POINT) AS SERVICE_SUM, COALESCE(M.TEKIYOU, '') AS TEKIYOU");
    if (chars)
        sql += QStringLiteral(", %1 AS CHAR_SERVICE_CODE, %2 AS KYOTAKU_SERVICE_NAIYO_ID")
                   .arg(CharCodeLookup(QStringLiteral("CHAR_SERVICE_CODE"), month),
                        CharCodeLookup(QStringLiteral("KYOTAKU_SERVICE_NAIYO_ID"), month));
    sql += QStringLiteral(" FROM R_SERVICE_MEISAI M WHERE") + QString::fromLatin1(kOfficeMonthLines);
    if (!chars)
        sql += QStringLiteral(" AND M.SERVICE_CODE > 0");
    sql += QStringLiteral(" GROUP BY ") + group;
    // A code without a character code in the month's table is left out. The condition
    // depends on the code alone, a column of the group, so it is asked once per group rather
    // than once per line: the groups are the same.
    if (chars)
        sql += QStringLiteral(" HAVING %1 IS NOT NULL").arg(CharCodeLookup(QStringLiteral("CHAR_SERVICE_CODE"), month));
    sql += nb::monthread::OfficePlan(QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("M"));
    sql += chars ? QStringLiteral(" ORDER BY 1, 10, 9, 2, 8, 4")
                 : QStringLiteral(" ORDER BY 1, 2, 8, 4");
    q.setSql(sql);
    BindOfficeMonthLines(q, month, officeId);
    if (chars)
        UnitHistory::BindSupplyDate(q, month);
    for (q.open(); !q.eof(); q.next()) {
        TMeisaiInput* in = byId.value(Int(q, "RIYOUSYA_ID"));
        if (!in)
            continue;
        TMeisaiDetail d;
        d.ServiceCode = OptInt(q, "SERVICE_CODE");
        d.ServiceName = Str(q, "SERVICE_NAME");
        d.ServicePoint = Int(q, "SERVICE_POINT");
        d.ServiceCount = Int(q, "SERVICE_COUNT");
        d.ServiceSum = Int(q, "SERVICE_SUM");
        d.Tekiyou = Str(q, "TEKIYOU");
        if (chars)
            d.CharServiceCode = Str(q, "CHAR_SERVICE_CODE");
        in->Details.push_back(d);
    }
    q.close();
}

void LoadKinds(nb::db::Connection& db, const TMeisaiProfile& p, int month, int officeId,
               const QHash<int, TMeisaiInput*>& byId)
{
    Query q(db);
    const bool chars = UsesCharCodes(p, month);
    if (chars) {
        // The kind is the first two characters of the code in the code table of the month;
        // an office that imported another revision only (a new install holds the newest one)
        // takes it from the newest revision holding the code. A line whose code no revision
        // holds has no kind: it is named to the clerk rather than printed without totals.
        q.setSql(QStringLiteral(
                     "SELECT DISTINCT M.RIYOUSYA_ID, M.JIGYO_SERVICE_ID, M.SERVICE_CODE, "
                     "COALESCE(LEFT(%1, 2), LEFT((SELECT FIRST 1 A.CHAR_SERVICE_CODE FROM M_KYOTAKU_SERVICE_CODE A "
                     "WHERE A.SERVICE_CODE = M.SERVICE_CODE AND A.CHAR_SERVICE_CODE IS NOT NULL "
                     "ORDER BY A.SUPPLY_DATE DESC), 2)) AS SERVICE_CLASS "
                     "FROM R_SERVICE_MEISAI M WHERE%2%3")
                     .arg(CharCodeLookup(QStringLiteral("CHAR_SERVICE_CODE"), month),
                          QString::fromLatin1(kOfficeMonthLines),
                          nb::monthread::OfficePlan(QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("M"))));
        UnitHistory::BindSupplyDate(q, month);
    } else {
        q.setSql(QStringLiteral(
            "SELECT DISTINCT M.RIYOUSYA_ID, M.JIGYO_SERVICE_ID, M.SERVICE_CODE, DIV(M.SERVICE_CODE, 10000) AS SERVICE_CLASS "
            "FROM R_SERVICE_MEISAI M WHERE") + QString::fromLatin1(kOfficeMonthLines) +
            QStringLiteral("AND M.SERVICE_CODE > 0") +
            nb::monthread::OfficePlan(QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("M")));
    }
    BindOfficeMonthLines(q, month, officeId);
    // Recipient, then class, then office service; nulls first, as the grouped query ordered them.
    using Key = std::tuple<int, std::optional<int>, std::optional<int>>;
    std::set<Key> kinds;
    std::map<int, std::set<int>> unknown;
    for (q.open(); !q.eof(); q.next()) {
        const int rid = Int(q, "RIYOUSYA_ID");
        if (!byId.contains(rid))
            continue;
        std::optional<int> cls;
        const nb::db::Field& f = q.fieldByName(QStringLiteral("SERVICE_CLASS"));
        if (!f.isNull()) {
            bool ok = false;
            const int v = f.asString().trimmed().toInt(&ok);
            cls = ok ? v : 0;
        } else if (const std::optional<int> code = OptInt(q, "SERVICE_CODE"); code && *code > 0) {
            unknown[rid].insert(*code);
        }
        kinds.emplace(rid, cls, OptInt(q, "JIGYO_SERVICE_ID"));
    }
    q.close();
    for (const auto& [rid, cls, service] : kinds) {
        TMeisaiKind k;
        k.JigyoServiceId = service;
        k.ServiceClass = cls;
        byId.value(rid)->Kinds.push_back(k);
    }
    for (const auto& [rid, codes] : unknown)
        byId.value(rid)->UnknownServiceCodes.assign(codes.begin(), codes.end());
}

TMeisaiOffice LoadOffice(nb::db::Connection& db, int month, int officeId)
{
    TMeisaiOffice o;
    Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM M_JIGYOSYA WHERE JIGYOSYA_ID = :JIGYOSYA_ID"));
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
    q.open();
    if (!q.eof()) {
        o.Found = true;
        o.JigyosyaId = officeId;
        o.JigyosyaNo1 = Str(q, "JIGYOSYA_NO1");
        o.JigyosyaName = Str(q, "JIGYOSYA_NAME");
        o.SienKubunId = Int(q, "SIEN_KUBUN_ID");
        o.JigyoServiceId = Int(q, "JIGYO_SERVICE_ID");
        o.TiikiKubunId = Int(q, "TIIKI_KUBUN_ID");
        o.TiikiKubunWariai = Int(q, "TIIKI_KUBUN_WARIAI");
        o.SyafukuKeigen = Int(q, "SYAFUKU_KEIGEN");
        if (const auto field = UniKokuhoCode_H2404::GetTiikiKubunWariaiFieldName(month)) {
            const nb::db::Field& f = q.fieldByName(*field);
            if (!f.isNull())
                o.WariaiOfMonth = f.asInteger();
        }
    }
    q.close();
    return o;
}

TMeisaiKanriOffice LoadKanriOffice(Query& q, int officeId)
{
    TMeisaiKanriOffice k;
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
    q.open();
    if (!q.eof()) {
        k.Found = true;
        k.JigyosyaNo1 = Str(q, "JIGYOSYA_NO1");
        k.JigyosyaName = Str(q, "JIGYOSYA_NAME");
    }
    q.close();
    return k;
}

} // namespace

std::vector<TMeisaiInput> LoadKyufuMeisai(nb::db::Connection& db, const TMeisaiProfile& profile, int month,
                                          int officeId, int sichosonId)
{
    std::vector<TMeisaiInput> inputs;
    {
        Query q(db);
        QString sql = QStringLiteral(
            "SELECT T.*, R.RIYOUSYA_NAME, R.JIDOU_NAME, R.HOU_KUBUN, R.SIKYU_SICHOSON_ID, R.JYUKYUSYA_NO, "
            "R.RIYOSYA_KAISOU_ID, R.RIYOUSYA_FUTAN_JIGYOUSYO, R.RIYOUSYA_FUTAN_JOSEI, "
            "R.RIYOUSYA_FUTAN_SYAFUKU_KEIGEN, R.GAISYUTU_JYUKYUSYA_NO, R.KYOTAKU_SUPPLY_START_DATE, "
            "R.GAISYUTU_SUPPLY_START_DATE "
            "FROM R_SERVICE_TOTAL T INNER JOIN M_RIYOUSYA R "
            "ON R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO "
            "WHERE T.SERVICE_YMONTH = :SERVICE_YMONTH AND T.JIGYOSYA_ID = :JIGYOSYA_ID");
        if (sichosonId > 0)
            sql += QStringLiteral(" AND R.SIKYU_SICHOSON_ID = :SIKYU_SICHOSON_ID");
        sql += QStringLiteral(" ORDER BY R.KANA, T.RIYOUSYA_ID, T.R_SERVICE_TOTAL_ID");
        q.setSql(sql);
        BindMonthOffice(q, month, officeId);
        if (sichosonId > 0)
            q.paramByName(QStringLiteral("SIKYU_SICHOSON_ID")).setInteger(sichosonId);
        std::map<int, std::size_t> index;
        for (q.open(); !q.eof(); q.next()) {
            const int rid = Int(q, "RIYOUSYA_ID");
            auto it = index.find(rid);
            if (it == index.end()) {
                it = index.emplace(rid, inputs.size()).first;
                TMeisaiInput in;
                in.ServiceYM = month;
                TMeisaiRecipient& r = in.Recipient;
                r.RiyousyaId = rid;
                r.RiyousyaName = Str(q, "RIYOUSYA_NAME");
                r.JidouName = Str(q, "JIDOU_NAME");
                r.JyukyusyaNo = Str(q, "JYUKYUSYA_NO");
                r.GaisyutuJyukyusyaNo = Str(q, "GAISYUTU_JYUKYUSYA_NO");
                r.HouKubun = Int(q, "HOU_KUBUN");
                r.SikyuSichosonId = Int(q, "SIKYU_SICHOSON_ID");
                r.RiyosyaKaisouId = Int(q, "RIYOSYA_KAISOU_ID");
                r.FutanJigyousyo = Int(q, "RIYOUSYA_FUTAN_JIGYOUSYO");
                r.FutanJosei = Int(q, "RIYOUSYA_FUTAN_JOSEI");
                r.FutanSyafukuKeigen = Int(q, "RIYOUSYA_FUTAN_SYAFUKU_KEIGEN");
                inputs.push_back(std::move(in));
            }
            TMeisaiTotal t;
            t.TotalId = Int(q, "R_SERVICE_TOTAL_ID");
            t.JigyoServiceId = Int(q, "JIGYO_SERVICE_ID");
            t.ServiceTotalYen = Int(q, "SERVICE_TOTAL_YEN");
            t.SienhiTotalYen = Int(q, "SIENHI_TOTAL_YEN");
            t.SienhiSeikyuYen = Int(q, "SIENHI_SEIKYU_YEN");
            t.HonninRiyousyaHutan = Int(q, "HONNIN_RIYOUSYA_HUTAN");
            t.JissekiUsedSu = Int(q, "JISSEKI_USED_SU");
            t.JogenKanriKekka = Int(q, "JOGEN_KANRI_KEKKA");
            t.JogenKanriGaku = Int(q, "JOGEN_KANRI_GAKU");
            t.RiyousyaHutanDefault = Int(q, "RIYOUSYA_HUTAN_DEFAULT");
            t.RiyousyaJougenGaku = Int(q, "RIYOUSYA_JOUGEN_GAKU");
            t.JoseiSeikyu = Int(q, "JOSEI_SEIKYU");
            t.KyotakuTokuteiCode = Int(q, "KYOTAKU_TOKUTEI_CODE");
            t.KyotakuTokuteiPoint = Int(q, "KYOTAKU_TOKUTEI_POINT");
            t.SyoguKaizen = Int(q, "SYOGU_KAIZEN");
            t.SyoguKaizenSeikyuGaku = Int(q, "SYOGU_KAIZEN_SEIKYU_GAKU");
            t.SyoguKaizenCode = Int(q, "SYOGU_KAIZEN_CODE");
            t.SyoguKaizenPoint = Int(q, "SYOGU_KAIZEN_POINT");
            t.TokuteiSyoguKaizenCode = Int(q, "TOKUTEI_SYOGU_KAIZEN_CODE");
            t.TokuteiSyoguKaizenPoint = Int(q, "TOKUTEI_SYOGU_KAIZEN_POINT");
            t.CoronaCode = Str(q, "CORONA_CODE");
            t.CoronaPoint = Int(q, "CORONA_POINT");
            t.TatemonoGensanNo = Int(q, "TATEMONO_GENSAN_NO");
            t.TatemonoGensanCode = Str(q, "TATEMONO_GENSAN_CODE");
            t.TatemonoGensanPoint = Int(q, "TATEMONO_GENSAN_POINT");
            t.BaseupKasanCode = Int(q, "BASEUP_KASAN_CODE");
            t.BaseupKasanPoint = Int(q, "BASEUP_KASAN_POINT");
            t.KyotakuSupplyStartDate = Int(q, "KYOTAKU_SUPPLY_START_DATE");
            t.GaisyutuSupplyStartDate = Int(q, "GAISYUTU_SUPPLY_START_DATE");
            inputs[it->second].Totals.push_back(t);
        }
        q.close();
    }
    if (inputs.empty())
        return inputs;

    QHash<int, TMeisaiInput*> byId;
    for (TMeisaiInput& in : inputs)
        byId.insert(in.Recipient.RiyousyaId, &in);
    LoadDetails(db, profile, month, officeId, byId);
    LoadKinds(db, profile, month, officeId, byId);

    const TMeisaiOffice office = LoadOffice(db, month, officeId);
    Query kanri(db);
    kanri.setSql(QStringLiteral("SELECT JIGYOSYA_NO1, JIGYOSYA_NAME FROM M_JIGYOSYA "
                                "WHERE FUTAN_JOUGEN_JIGYOUSYO = 1 AND JIGYOSYA_ID = :JIGYOSYA_ID"));
    QHash<int, TMeisaiKanriOffice> kanriById;
    for (TMeisaiInput& in : inputs) {
        in.Office = office;
        const int k = in.Recipient.FutanJigyousyo;
        auto it = kanriById.find(k);
        if (it == kanriById.end())
            it = kanriById.insert(k, LoadKanriOffice(kanri, k));
        in.KanriOffice = *it;
    }
    return inputs;
}

} // namespace UnitKyufuMeisai
