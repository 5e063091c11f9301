/*
 * Builds and runs three statements on M_KEIYAKU: the contracts with their recipient, municipality
 * and office, the list of recipients, and the update that records a submission. Both reads take
 * their WHERE text from conditions() and its values from bind(). The rows from ReadKeiyakuRows
 * carry the key columns by which MarkSubmitted finds the same contracts again. Setting OUTPUT_FLAG
 * there takes a contract out of view 1, while view 0 does not look at the flag.
 */
#include "UnitKeiyakuRead.h"

namespace nb::billing {

namespace {

// The conditions the form's choices put on M_KEIYAKU and M_RIYOUSYA.
QString conditions(const TKeiyakuFilter& f)
{
    // View 1 ignores the submission date, so a contract that starts after it is still included;
    // any other view value gets the date test. One of the two conditions is always present, which
    // is why the later parts can begin with AND.
    QString w = f.View == 1 ? QStringLiteral("M_KEIYAKU.OUTPUT_FLAG = 0")
                            : QStringLiteral("M_KEIYAKU.START_DATE <= :SUBMIT_DATE");
    // This test also drops a contract whose recipient row was not found, since a null municipality
    // equals nothing.
    if (f.SichosonId != 0)
        w += QStringLiteral(" AND M_RIYOUSYA.SIKYU_SICHOSON_ID = :SICHOSON_ID");
    if (f.JigyosyaId != 0)
        w += QStringLiteral(" AND M_KEIYAKU.JIGYOSYA_ID = :JIGYOSYA_ID");
    return w;
}

// Sets a value only where conditions() wrote the parameter, by the same three tests. A new filter
// choice has to go into both functions, or the statement and its values no longer match.
void bind(nb::db::Query& q, const TKeiyakuFilter& f)
{
    if (f.View != 1)
        q.paramByName(QStringLiteral("SUBMIT_DATE")).setInteger(f.SubmissionDate);
    if (f.SichosonId != 0)
        q.paramByName(QStringLiteral("SICHOSON_ID")).setInteger(f.SichosonId);
    if (f.JigyosyaId != 0)
        q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(f.JigyosyaId);
}

} // namespace

// The order changes only the sequence, not which rows are returned. In Report order the reading
// and start date come before RIYOUSYA_ID, so two recipients with the same reading can alternate
// within an office; in DataFile order the id comes first and a recipient's contracts there stay
// together.
std::vector<TKeiyakuRow> ReadKeiyakuRows(nb::db::Connection& db, const TKeiyakuFilter& f, TKeiyakuOrder order)
{
    nb::db::Query q(db);
    // M_KEIYAKU is the preserved side of the outer joins, so a missing recipient or municipality
    // row does not by itself remove a contract. A missing office does: NOT_USE and TAJIGYOUSYO are
    // tested in the WHERE clause, where null fails. The recipient is joined by id and history
    // number together, which picks the version the contract refers to; by id alone, a recipient
    // with three versions would return each contract three times.
    q.setSql(QStringLiteral(
                 "SELECT M_RIYOUSYA.SIKYU_SICHOSON_ID, M_RIYOUSYA.JYUKYUSYA_NO, M_RIYOUSYA.RIYOUSYA_NAME, "
                 "M_RIYOUSYA.KANA, M_RIYOUSYA.JIDOU_NAME, M_RIYOUSYA.JIDOU_KANA, M_RIYOUSYA.HOU_KUBUN, "
                 "M_RIYOUSYA.TANKI_MANEN_SYOGAI, M_RIYOUSYA.TANKI_JYUDO_SYOGAI, "
                 "M_SICHOSON.SICHOSON_NAME, M_SICHOSON.HUKUSI_JIMUSYO_CODE, "
                 "M_JIGYOSYA.JIGYOSYA_NO1, M_JIGYOSYA.JIGYOSYA_NO2, M_JIGYOSYA.JIGYOSYA_NAME, "
                 "M_JIGYOSYA.TEIIN_KIBO_ID, M_JIGYOSYA.SITEI_KIJYUN_KUBUN_ID, "
                 "M_KEIYAKU.JIGYOSYA_ID, M_KEIYAKU.START_DATE, M_KEIYAKU.END_DATE, M_KEIYAKU.KEIYAKU_SERVICE_ID, "
                 "M_KEIYAKU.KEIYAKU_SERVICE_SU, M_KEIYAKU.HENKOU_RIYUU_ID, M_KEIYAKU.KISAI_NO, M_KEIYAKU.YOBI_KUBUN, "
                 "M_KEIYAKU.OUTPUT_FLAG, M_KEIYAKU.USED_SERVICE_SU, M_KEIYAKU.RIYOUSYA_ID, M_KEIYAKU.HISTORY_NO, "
                 "M_KEIYAKU.RIYOUSYA_HISTORY_NO, M_KEIYAKU.JIGYO_SERVICE_NAIYOU_ID "
                 "FROM M_SICHOSON RIGHT OUTER JOIN M_RIYOUSYA ON M_SICHOSON.SICHOSON_ID = M_RIYOUSYA.SIKYU_SICHOSON_ID "
                 "RIGHT OUTER JOIN M_KEIYAKU ON M_RIYOUSYA.RIYOUSYA_ID = M_KEIYAKU.RIYOUSYA_ID "
                 "AND M_RIYOUSYA.HISTORY_NO = M_KEIYAKU.RIYOUSYA_HISTORY_NO "
                 "LEFT OUTER JOIN M_JIGYOSYA ON M_KEIYAKU.JIGYOSYA_ID = M_JIGYOSYA.JIGYOSYA_ID "
                 "WHERE %1 AND M_JIGYOSYA.NOT_USE = 0 AND M_JIGYOSYA.TAJIGYOUSYO = 0 ORDER BY %2")
                 .arg(conditions(f),
                      order == TKeiyakuOrder::Report
                          ? QStringLiteral("M_RIYOUSYA.SIKYU_SICHOSON_ID, M_KEIYAKU.JIGYOSYA_ID, M_RIYOUSYA.KANA, "
                                           "M_KEIYAKU.START_DATE, M_KEIYAKU.KEIYAKU_SERVICE_ID, "
                                           "M_KEIYAKU.RIYOUSYA_ID, M_KEIYAKU.JIGYO_SERVICE_NAIYOU_ID, M_KEIYAKU.HISTORY_NO")
                          : QStringLiteral("M_RIYOUSYA.SIKYU_SICHOSON_ID, M_KEIYAKU.JIGYOSYA_ID, "
                                           "M_KEIYAKU.RIYOUSYA_ID, M_KEIYAKU.START_DATE, "
                                           "M_KEIYAKU.JIGYO_SERVICE_NAIYOU_ID, M_KEIYAKU.KEIYAKU_SERVICE_ID, "
                                           "M_KEIYAKU.HISTORY_NO")));
    bind(q, f);
    q.open();
    std::vector<TKeiyakuRow> rows;
    auto s = [&q](const char* name) { return q.fieldByName(QString::fromLatin1(name)).asString(); };
    auto i = [&q](const char* name) { return q.fieldByName(QString::fromLatin1(name)).asInteger(); };
    // For the contracted and used amounts, which the formatting functions take as 64-bit values.
    auto l = [&q](const char* name) { return q.fieldByName(QString::fromLatin1(name)).asInt64(); };
    for (; !q.eof(); q.next()) {
        TKeiyakuRow r;
        r.SichosonId = i("SIKYU_SICHOSON_ID");
        r.JyukyusyaNo = s("JYUKYUSYA_NO");
        r.RiyousyaName = s("RIYOUSYA_NAME");
        r.Kana = s("KANA");
        r.JidouName = s("JIDOU_NAME");
        r.JidouKana = s("JIDOU_KANA");
        r.HouKubun = i("HOU_KUBUN");
        r.TankiManenSyogai = i("TANKI_MANEN_SYOGAI");
        r.TankiJyudoSyogai = i("TANKI_JYUDO_SYOGAI");
        r.SichosonName = s("SICHOSON_NAME");
        r.HukusiJimusyoCode = s("HUKUSI_JIMUSYO_CODE");
        r.JigyosyaNo1 = s("JIGYOSYA_NO1");
        r.JigyosyaNo2 = s("JIGYOSYA_NO2");
        r.JigyosyaName = s("JIGYOSYA_NAME");
        r.TeiinKiboId = i("TEIIN_KIBO_ID");
        r.SiteiKijyunKubunId = i("SITEI_KIJYUN_KUBUN_ID");
        r.JigyosyaId = i("JIGYOSYA_ID");
        r.StartDate = i("START_DATE");
        r.EndDate = i("END_DATE");
        r.KeiyakuServiceId = i("KEIYAKU_SERVICE_ID");
        r.KeiyakuServiceSu = l("KEIYAKU_SERVICE_SU");
        r.HenkouRiyuuId = i("HENKOU_RIYUU_ID");
        r.KisaiNo = s("KISAI_NO");
        r.YobiKubun = i("YOBI_KUBUN");
        r.OutputFlag = i("OUTPUT_FLAG");
        r.UsedServiceSu = l("USED_SERVICE_SU");
        // These three ids, with KeiyakuServiceId and JigyoServiceNaiyouId, form the key
        // MarkSubmitted matches on, so they must be filled even where no output shows them.
        r.RiyousyaId = i("RIYOUSYA_ID");
        r.HistoryNo = i("HISTORY_NO");
        r.RiyousyaHistoryNo = i("RIYOUSYA_HISTORY_NO");
        r.JigyoServiceNaiyouId = i("JIGYO_SERVICE_NAIYOU_ID");
        rows.push_back(r);
    }
    q.close();
    return rows;
}

std::vector<TKeiyakuRecipient> ReadKeiyakuRecipients(nb::db::Connection& db, const TKeiyakuFilter& f)
{
    nb::db::Query q(db);
    // GROUP BY folds contracts into recipients: five contracts under one recipient version give
    // one entry. The displayed columns are part of the grouping, so a recipient whose versions
    // differ in HOU_KUBUN appears once for each value. The office table is not joined, so its
    // NOT_USE and TAJIGYOUSYO columns play no part here.
    q.setSql(QStringLiteral("SELECT M_KEIYAKU.RIYOUSYA_ID, M_RIYOUSYA.RIYOUSYA_NAME, M_RIYOUSYA.KANA, "
                            "M_RIYOUSYA.HOU_KUBUN, M_RIYOUSYA.JYUKYUSYA_NO "
                            "FROM M_KEIYAKU LEFT JOIN M_RIYOUSYA ON M_KEIYAKU.RIYOUSYA_ID = M_RIYOUSYA.RIYOUSYA_ID "
                            "AND M_KEIYAKU.RIYOUSYA_HISTORY_NO = M_RIYOUSYA.HISTORY_NO WHERE %1 "
                            "GROUP BY M_KEIYAKU.RIYOUSYA_ID, M_RIYOUSYA.RIYOUSYA_NAME, M_RIYOUSYA.KANA, "
                            "M_RIYOUSYA.HOU_KUBUN, M_RIYOUSYA.JYUKYUSYA_NO ORDER BY M_RIYOUSYA.KANA")
                 .arg(conditions(f)));
    bind(q, f);
    q.open();
    std::vector<TKeiyakuRecipient> out;
    for (; !q.eof(); q.next()) {
        TKeiyakuRecipient r;
        r.RiyousyaId = q.fieldByName(QStringLiteral("RIYOUSYA_ID")).asInteger();
        r.RiyousyaName = q.fieldByName(QStringLiteral("RIYOUSYA_NAME")).asString();
        r.Kana = q.fieldByName(QStringLiteral("KANA")).asString();
        r.HouKubun = q.fieldByName(QStringLiteral("HOU_KUBUN")).asInteger();
        r.JyukyusyaNo = q.fieldByName(QStringLiteral("JYUKYUSYA_NO")).asString();
        out.push_back(r);
    }
    q.close();
    return out;
}

// One statement is run once per contract with all six parameters set anew. If it throws part way,
// the earlier updates are still pending in the transaction, so the caller must roll back to avoid
// a half-marked submission. An empty list runs nothing and returns 0.
int MarkSubmitted(nb::db::Connection& db, nb::db::Transaction& tr, const std::vector<TKeiyakuRow>& contracts,
                  int submissionDate, bool setFlag)
{
    nb::db::Query q(db, &tr);
    // Without setFlag the date is stored but OUTPUT_FLAG keeps its value, so a contract not yet
    // flagged stays in view 1.
    q.setSql(QStringLiteral("UPDATE M_KEIYAKU SET OUTPUT_DATE = :OUTPUT_DATE%1 "
                            "WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND RIYOUSYA_HISTORY_NO = :RIYOUSYA_HISTORY_NO "
                            "AND JIGYO_SERVICE_NAIYOU_ID = :JIGYO_SERVICE_NAIYOU_ID "
                            "AND KEIYAKU_SERVICE_ID = :KEIYAKU_SERVICE_ID AND HISTORY_NO = :HISTORY_NO")
                 .arg(setFlag ? QStringLiteral(", OUTPUT_FLAG = 1") : QString()));
    int marked = 0;
    for (const TKeiyakuRow& c : contracts) {
        q.paramByName(QStringLiteral("OUTPUT_DATE")).setInteger(submissionDate);
        q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(c.RiyousyaId);
        q.paramByName(QStringLiteral("RIYOUSYA_HISTORY_NO")).setInteger(c.RiyousyaHistoryNo);
        q.paramByName(QStringLiteral("JIGYO_SERVICE_NAIYOU_ID")).setInteger(c.JigyoServiceNaiyouId);
        q.paramByName(QStringLiteral("KEIYAKU_SERVICE_ID")).setInteger(c.KeiyakuServiceId);
        q.paramByName(QStringLiteral("HISTORY_NO")).setInteger(c.HistoryNo);
        q.execute();
        // A negative count is taken as 0 so that it cannot lower the sum. A contract deleted since
        // it was read updates no row, so the result can be smaller than the number of contracts
        // given.
        marked += int(std::max<std::int64_t>(0, q.rowsAffected()));
    }
    return marked;
}

} // namespace nb::billing
