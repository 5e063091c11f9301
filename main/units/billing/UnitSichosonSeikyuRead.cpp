/*
 * Runs the list and breakdown queries and takes off the recipients the claim runs leave out. The
 * SQL sums still include those recipients, so ReadSichosonRows reads the lines behind each group
 * and subtracts theirs, while ReadSichosonLines drops the same lines from the breakdown. Both
 * choose the left-out set by whether the group's office is a mobility-support office, and so list
 * and breakdown agree. ReadSichosonLines needs a group row as ReadSichosonRows returns it, with
 * its office, municipality and HasSichoson.
 */
#include "UnitSichosonSeikyuRead.h"

#include "claims/UnitSeikyuReader.h"

#include <algorithm>
#include <set>

namespace nb::billing {

namespace {

// Every recipient line of a group, as the group's sums take them.
std::vector<TSichosonLine> ReadAllSichosonLines(nb::db::Connection& db, int serviceMonth, const TSichosonRow& group);

// The recipients the claim runs leave out for a month row, at the offices whose claims leave
// them out (a mobility-support office's statements carry no management result).
std::set<int> MobilityOffices(nb::db::Connection& db)
{
    std::set<int> out;
    nb::db::Query q(db);
    q.setSql(QStringLiteral("SELECT JIGYOSYA_ID FROM M_JIGYOSYA WHERE SIEN_KUBUN_ID = 2"));
    for (q.open(); !q.eof(); q.next())
        out.insert(q.field(0).asInteger());
    q.close();
    return out;
}

} // namespace

std::vector<TSichosonRow> ReadSichosonRows(nb::db::Connection& db, int serviceMonth)
{
    nb::db::Query q(db);
    q.setSql(SichosonListSql(serviceMonth));
    q.paramByName(QStringLiteral("SERVICE_MONTH")).setInteger(serviceMonth);
    q.open();
    std::vector<TSichosonRow> rows;
    for (; !q.eof(); q.next()) {
        TSichosonRow r;
        // Keeps a NULL municipality apart from an id of 0; the breakdown query picks its condition
        // by this flag.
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
    // Left out as the claim run of the group's office leaves them out (a mobility-support
    // office's run judges the rows of such offices only).
    const std::set<int> leftOutAt[2] = {nb::claims::ReadMonthRowLeftOut(db, serviceMonth, false),
                                        nb::claims::ReadMonthRowLeftOut(db, serviceMonth, true)};
    // With nobody left out the sums already stand, which saves one detail query per group.
    if (leftOutAt[0].empty() && leftOutAt[1].empty())
        return rows;
    // The left-out recipients' rows taken off the groups that count them; a group left with
    // nobody is no group.
    const std::set<int> mobility = MobilityOffices(db);
    for (TSichosonRow& r : rows) {
        const std::set<int>& leftOut = leftOutAt[mobility.count(r.JigyosyaId) ? 1 : 0];
        for (const TSichosonLine& l : ReadAllSichosonLines(db, serviceMonth, r)) {
            if (!leftOut.count(l.RiyousyaId))
                continue;
            // One line is one month total, as COUNT in the list query counts it, so a recipient
            // with two totals is taken off twice. A group of 3 with 30000 units that loses a line
            // of 10000 keeps 2 and 20000. This holds only while list and detail SQL share joins
            // and unit rule.
            r.RiyouSu -= 1;
            r.ServiceTotalYen -= l.ServiceTotalYen;
            r.SienhiTotalYen -= l.SienhiTotalYen;
            r.SienhiSeikyuYen -= l.SienhiSeikyuYen;
            r.HonninHutan -= l.HonninHutan;
        }
    }
    // The count decides, not the amounts: a group whose remaining amounts are 0 stays as long as
    // it has a line.
    std::erase_if(rows, [](const TSichosonRow& r) { return r.RiyouSu <= 0; });
    return rows;
}

std::vector<TSichosonLine> ReadSichosonLines(nb::db::Connection& db, int serviceMonth, const TSichosonRow& group)
{
    std::vector<TSichosonLine> lines = ReadAllSichosonLines(db, serviceMonth, group);
    const std::set<int> leftOut =
        nb::claims::ReadMonthRowLeftOut(db, serviceMonth, MobilityOffices(db).count(group.JigyosyaId) > 0);
    // Can empty the list when the whole group is left out; ReadSichosonRows returns no such group.
    std::erase_if(lines, [&](const TSichosonLine& l) { return leftOut.count(l.RiyousyaId) > 0; });
    return lines;
}

namespace {

std::vector<TSichosonLine> ReadAllSichosonLines(nb::db::Connection& db, int serviceMonth, const TSichosonRow& group)
{
    nb::db::Query q(db);
    q.setSql(SichosonDetailSql(serviceMonth, !group.HasSichoson));
    q.paramByName(QStringLiteral("SERVICE_MONTH")).setInteger(serviceMonth);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(group.JigyosyaId);
    // The parameter exists in the statement only for a group with a municipality, so the binding
    // follows the same flag as the SQL text.
    if (group.HasSichoson)
        q.paramByName(QStringLiteral("SICHOSON_ID")).setInteger(group.SichosonId);
    q.open();
    std::vector<TSichosonLine> lines;
    for (; !q.eof(); q.next()) {
        TSichosonLine l;
        l.RiyousyaId = q.fieldByName(QStringLiteral("RIYOUSYA_ID")).asInteger();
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

} // namespace

} // namespace nb::billing
