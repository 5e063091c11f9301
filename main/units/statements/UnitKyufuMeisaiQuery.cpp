#include "UnitKyufuMeisaiQuery.h"

#include "UniKokuhoCode_H2404.h"
#include "UnitHistory.h"
#include "UnitMonthRead.h"
#include "claims/UnitSeikyuReader.h"

#include <QHash>
#include <algorithm>
#include <functional>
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

// The statement a recipient's line (or line group) goes to, by the recipient and the line's
// business; none for a recipient whose statements are not read.
using TTarget = std::function<TMeisaiInput*(int riyousyaId, std::optional<int> jigyoServiceId)>;

// The detail rows, grouped as the statement groups them; `byKind` also groups by the lines'
// business (for a recipient with one statement per municipality and number, each business's
// groups go to the statement of its totals).
void LoadDetails(nb::db::Connection& db, const TMeisaiProfile& p, int month, int officeId, const TTarget& target,
                 bool byKind)
{
    Query q(db);
    const bool chars = UsesCharCodes(p, month);
    QString group = QStringLiteral("M.RIYOUSYA_ID, M.SERVICE_CODE, M.SERVICE_NAME, M.SERVICE_POINT, "
                                   "M.SERVICE_CHOUSEI_YEN, COALESCE(M.TEKIYOU, '')");
    QString sql = QStringLiteral("SELECT M.RIYOUSYA_ID, M.SERVICE_CODE, M.SERVICE_NAME, M.SERVICE_POINT, "
                                 "M.SERVICE_CHOUSEI_YEN, COUNT(M.SERVICE_CODE) AS SERVICE_COUNT, "
                                 "SUM(M.SERVICE_POINT) AS SERVICE_SUM, COALESCE(M.TEKIYOU, '') AS TEKIYOU");
    if (chars)
        sql += QStringLiteral(", %1 AS CHAR_SERVICE_CODE, %2 AS KYOTAKU_SERVICE_NAIYO_ID")
                   .arg(CharCodeLookup(QStringLiteral("CHAR_SERVICE_CODE"), month),
                        CharCodeLookup(QStringLiteral("KYOTAKU_SERVICE_NAIYO_ID"), month));
    if (byKind) {
        // Last, so that the positions of the order below stay.
        sql += QStringLiteral(", M.JIGYO_SERVICE_ID");
        group += QStringLiteral(", M.JIGYO_SERVICE_ID");
    }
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
        TMeisaiInput* in =
            target(Int(q, "RIYOUSYA_ID"), byKind ? OptInt(q, "JIGYO_SERVICE_ID") : std::optional<int>());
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

// One distinct (recipient, business, code) of the office's month lines with the code's class;
// no class (and the code is unknown) when no code table holds the code.
struct TKindRow {
    int RiyousyaId = 0;
    std::optional<int> Code;
    std::optional<int> JigyoServiceId;
    std::optional<int> ServiceClass;
    std::optional<int> UnknownCode;
};

std::vector<TKindRow> LoadKindRows(nb::db::Connection& db, const TMeisaiProfile& p, int month, int officeId,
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
    std::vector<TKindRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        TKindRow r;
        r.RiyousyaId = Int(q, "RIYOUSYA_ID");
        if (!byId.contains(r.RiyousyaId))
            continue;
        const nb::db::Field& f = q.fieldByName(QStringLiteral("SERVICE_CLASS"));
        if (!f.isNull()) {
            bool ok = false;
            const int v = f.asString().trimmed().toInt(&ok);
            r.ServiceClass = ok ? v : 0;
        } else if (const std::optional<int> code = OptInt(q, "SERVICE_CODE"); code && *code > 0) {
            r.UnknownCode = code;
        }
        r.Code = OptInt(q, "SERVICE_CODE");
        r.JigyoServiceId = OptInt(q, "JIGYO_SERVICE_ID");
        rows.push_back(r);
    }
    q.close();
    return rows;
}

// The service kinds of each statement and the codes of unknown kind, from the kind rows.
void LoadKinds(const std::vector<TKindRow>& rows, const TTarget& target)
{
    // Per statement: class, then office service; nulls first, as the grouped query ordered them.
    using Key = std::pair<std::optional<int>, std::optional<int>>;
    std::map<TMeisaiInput*, std::set<Key>> kinds;
    std::map<TMeisaiInput*, std::set<int>> unknown;
    std::vector<TMeisaiInput*> order;
    for (const TKindRow& r : rows) {
        TMeisaiInput* in = target(r.RiyousyaId, r.JigyoServiceId);
        if (!in)
            continue;
        if (!kinds.count(in))
            order.push_back(in);
        kinds[in].emplace(r.ServiceClass, r.JigyoServiceId);
        if (r.UnknownCode)
            unknown[in].insert(*r.UnknownCode);
    }
    for (TMeisaiInput* in : order) {
        for (const auto& [cls, service] : kinds[in]) {
            TMeisaiKind k;
            k.JigyoServiceId = service;
            k.ServiceClass = cls;
            in->Kinds.push_back(k);
        }
        if (const auto it = unknown.find(in); it != unknown.end())
            in->UnknownServiceCodes.assign(it->second.begin(), it->second.end());
    }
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
                                          int officeId, int sichosonId, QStringList* leftOut)
{
    const TMeisaiOffice office = LoadOffice(db, month, officeId);
    // The number a statement is claimed under (the mobility number at a mobility office).
    const bool mobility = office.SienKubunId == 2;
    std::vector<TMeisaiInput> inputs;
    // Per recipient: its statements, one per paying municipality and number of its totals'
    // history rows, as the claim builds them; and the statement of each business's totals.
    using Key = std::pair<int, QString>;
    struct TStatements {
        std::vector<std::pair<Key, std::size_t>> Of;
        std::map<int, std::size_t> OfKind;
        bool OneKindInTwo = false;  // a business with totals in two of them
    };
    std::map<int, TStatements> statementsOf;
    {
        Query q(db);
        // Every municipality's totals: a recipient who moved within the month is told by its
        // rows of both; the chosen municipality picks the statements below.
        const QString sql = QStringLiteral(
            "SELECT T.*, R.RIYOUSYA_NAME, R.JIDOU_NAME, R.HOU_KUBUN, R.SIKYU_SICHOSON_ID, R.JYUKYUSYA_NO, "
            "R.RIYOSYA_KAISOU_ID, R.RIYOUSYA_FUTAN_JIGYOUSYO, R.RIYOUSYA_FUTAN_JOSEI, "
            "R.RIYOUSYA_FUTAN_SYAFUKU_KEIGEN, R.GAISYUTU_JYUKYUSYA_NO, R.KYOTAKU_SUPPLY_START_DATE, "
            "R.GAISYUTU_SUPPLY_START_DATE "
            "FROM R_SERVICE_TOTAL T INNER JOIN M_RIYOUSYA R "
            "ON R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO "
            "WHERE T.SERVICE_YMONTH = :SERVICE_YMONTH AND T.JIGYOSYA_ID = :JIGYOSYA_ID "
            "ORDER BY R.KANA, T.RIYOUSYA_ID, T.R_SERVICE_TOTAL_ID");
        q.setSql(sql);
        BindMonthOffice(q, month, officeId);
        for (q.open(); !q.eof(); q.next()) {
            const int rid = Int(q, "RIYOUSYA_ID");
            const Key key{Int(q, "SIKYU_SICHOSON_ID"), Str(q, mobility ? "GAISYUTU_JYUKYUSYA_NO" : "JYUKYUSYA_NO")};
            TStatements& st = statementsOf[rid];
            auto it = std::find_if(st.Of.begin(), st.Of.end(), [&](const auto& e) { return e.first == key; });
            if (it == st.Of.end()) {
                st.Of.emplace_back(key, inputs.size());
                it = st.Of.end() - 1;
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
            const auto [kind, added] = st.OfKind.emplace(t.JigyoServiceId, it->second);
            if (!added && kind->second != it->second)
                st.OneKindInTwo = true;
            inputs[it->second].Totals.push_back(t);
        }
        q.close();
    }
    if (inputs.empty())
        return inputs;

    QHash<int, TMeisaiInput*> byId;
    for (TMeisaiInput& in : inputs)
        if (!byId.contains(in.Recipient.RiyousyaId))
            byId.insert(in.Recipient.RiyousyaId, &in);
    const std::vector<TKindRow> kindRows = LoadKindRows(db, profile, month, officeId, byId);

    // A recipient with several statements whose lines cannot all be told to one of them (a
    // business with totals in two of them, lines of a business without a total; the claim
    // leaves such a recipient out) prints one statement as before: its totals together under
    // the first row.
    std::set<int> split;
    for (auto& [rid, st] : statementsOf) {
        if (st.Of.size() < 2)
            continue;
        bool apart = !st.OneKindInTwo;
        for (const TKindRow& r : kindRows)
            if (apart && r.RiyousyaId == rid && r.Code.value_or(0) != 0 && !st.OfKind.count(r.JigyoServiceId.value_or(0)))
                apart = false;
        if (apart) {
            split.insert(rid);
            continue;
        }
        TMeisaiInput& whole = inputs[st.Of.front().second];
        for (std::size_t i = 1; i < st.Of.size(); ++i) {
            TMeisaiInput& part = inputs[st.Of[i].second];
            whole.Totals.insert(whole.Totals.end(), part.Totals.begin(), part.Totals.end());
            part.Totals.clear();
        }
        std::sort(whole.Totals.begin(), whole.Totals.end(),
                  [](const TMeisaiTotal& a, const TMeisaiTotal& b) { return a.TotalId < b.TotalId; });
    }
    auto target = [&](bool byKind) {
        return [&, byKind](int rid, std::optional<int> jigyo) -> TMeisaiInput* {
            const bool apart = split.count(rid) > 0;
            if (!apart)
                return byKind ? nullptr : byId.value(rid);
            if (!byKind && !jigyo)
                return nullptr;
            const TStatements& st = statementsOf.at(rid);
            const auto it = st.OfKind.find(jigyo.value_or(0));
            return it == st.OfKind.end() ? nullptr : &inputs[it->second];
        };
    };
    LoadDetails(db, profile, month, officeId, target(false), false);
    if (!split.empty())
        LoadDetails(db, profile, month, officeId, target(true), true);
    LoadKinds(kindRows, [&](int rid, std::optional<int> jigyo) -> TMeisaiInput* {
        if (!split.count(rid))
            return byId.value(rid);
        const TStatements& st = statementsOf.at(rid);
        const auto it = st.OfKind.find(jigyo.value_or(0));
        return it == st.OfKind.end() ? nullptr : &inputs[it->second];
    });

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
    // Whom the claim run leaves out for upper-limit management meeting a change of register
    // row (a mobility-support office's statements carry no management result, so nobody
    // there) or for a month row the record form's close refuses.
    std::map<int, nb::claims::TJougenLeftOut> jougenLeftOut;
    {
        std::vector<int> ids;
        for (const auto& [rid, st] : statementsOf)
            ids.push_back(rid);
        jougenLeftOut = nb::claims::ReadJougenSplitLeftOut(db, month, ids, mobility);
    }
    // The statements of the chosen municipality: each statement's totals are of its own.
    auto chosen = [&](const TMeisaiInput& in) {
        return !in.Totals.empty() && (sichosonId <= 0 || in.Recipient.SikyuSichosonId == sichosonId);
    };
    std::set<int> named;
    for (const TMeisaiInput& in : inputs) {
        const auto it = jougenLeftOut.find(in.Recipient.RiyousyaId);
        if (leftOut && chosen(in) && it != jougenLeftOut.end() && named.insert(it->first).second)
            *leftOut << nb::claims::JougenLeftOutMessage(in.Recipient.RiyousyaName, it->second);
    }
    std::erase_if(inputs, [&](const TMeisaiInput& in) {
        return !chosen(in) || jougenLeftOut.count(in.Recipient.RiyousyaId) > 0;
    });
    return inputs;
}

} // namespace UnitKyufuMeisai
