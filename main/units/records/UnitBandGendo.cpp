// The cap-reached day rewrite of the band-coded visits (one payer or each of two payers)
// over the shared rewrite, and its reads and writes.
#include "UnitBandCoding.h"

#include "platform/db/Database.h"

#include <algorithm>

namespace nb::records {

using nb::db::Query;

namespace {

// Turns the stored time text into one comparable number, hours times 100 plus minutes: 570 minutes
// from ParseTimeText become 930. Text that does not parse gives 0, so such a visit sorts to the
// start of its day.
int hhmmOf(const QString& stored)
{
    const std::optional<int> t = ParseTimeText(stored);
    return t ? (*t / 60) * 100 + *t % 60 : 0;
}

// Compares only what identifies a visit, not codes or money, since the lines of one visit differ
// in those. Two separate visits can agree on all five values, which is why the caller also checks
// the Ids.
bool sameVisit(const TStoredBandLine& a, const TStoredBandLine& b)
{
    return a.Date == b.Date && a.StartJikan == b.StartJikan && a.EndJikan == b.EndJikan && a.Content == b.Content &&
           a.HelperNumber == b.HelperNumber;
}

} // namespace

// Folds the stored lines into one entry per visit, each pointing at the single line that holds the
// visit's money. The lines must come in ascending Id order, as ReadBandMonthLines returns them,
// because grouping looks only at neighbours. The result is ordered by day and start time instead.
std::vector<TGendoVisit> BandGendoVisits(const TBandRules& rules, TBandPayer payer,
                                         const std::vector<TStoredBandLine>& lines)
{
    std::vector<TGendoVisit> out;
    std::size_t i = 0;
    while (i < lines.size()) {
        std::size_t j = i + 1;
        // A visit's lines have consecutive Ids. With equal visit values, Ids 10, 11, 12 and 14
        // give two visits: 10 to 12, and 14 alone.
        while (j < lines.size() && sameVisit(lines[i], lines[j]) && lines[j].Id == lines[j - 1].Id + 1)
            ++j;
        // The carrier: smallest positive code (first of equals); the money line: the start
        // addition under the two-payer rules, else the carrier.
        const TStoredBandLine* carrier = nullptr;
        const TStoredBandLine* kasan = nullptr;
        for (std::size_t k = i; k < j; ++k) {
            const TStoredBandLine& l = lines[k];
            // The strict comparison keeps the first of equal codes. Lines with a code of 0 or
            // below stay in the group but can't become the carrier.
            if (l.Code > 0 && (!carrier || l.Code < carrier->Code))
                carrier = &l;
            if (!kasan && IsKasanLineCode(l.Code))
                kasan = &l;
        }
        const TStoredBandLine* money = rules.TwoPayers && kasan ? kasan : carrier;
        // A group with neither kind of line yields no visit, so its lines are never rewritten.
        if (money) {
            TGendoVisit v;
            v.LineId = money->Id;
            // Date is year, month and day in one number, so the last two digits are the day.
            v.Day = money->Date % 100;
            v.StartTime = hhmmOf(money->StartJikan);
            if (payer == TBandPayer::Honnin) {
                v.Burden = money->HonninHutan;
                v.Typed = money->HonninOver != 0;
                if (rules.TwoPayers) {
                    // The units come from the carrier but the unit price from the money line,
                    // which may be two different lines. 3 units at 150 make 450.
                    v.Amount = carrier->Units * money->HonninTanka;
                } else {
                    v.Transfer = money->KyufuIkougaku;
                    // No unit price is used here: the full amount is the sum of its two stored
                    // parts, so a burden of 300 and a transfer of 200 give 500.
                    v.Amount = money->HonninHutan + money->KyufuIkougaku;
                }
            } else {
                v.Burden = money->HuyouHutan;
                v.Typed = money->HuyouOver != 0;
                v.Amount = carrier->Units * money->HuyouTanka;
            }
            out.push_back(v);
        }
        i = j;
    }
    // The sort is stable, so visits with the same day and start time keep their Id order and
    // repeated runs treat them alike.
    std::stable_sort(out.begin(), out.end(), [](const TGendoVisit& a, const TGendoVisit& b) {
        return a.Day != b.Day ? a.Day < b.Day : a.StartTime < b.StartTime;
    });
    return out;
}

// Only computes the new burdens and writes nothing; ApplyBandGendo stores the lines flagged as
// changed. The old and new points and the cap go unaltered to the shared rewrite.
std::vector<TGendoLine> RewriteBandGendo(const TBandRules& rules, TBandPayer payer,
                                         const std::vector<TStoredBandLine>& lines,
                                         std::optional<TGendoPoint> oldPoint, std::optional<TGendoPoint> newPoint,
                                         int cap)
{
    std::vector<TGendoVisit> visits = BandGendoVisits(rules, payer, lines);
    if (rules.TwoPayers)
        for (TGendoVisit& v : visits)
            v.Transfer = 0;  // the first revision stores no transfer
    std::vector<TGendoLine> out =
        RewriteGendoBurdens(visits, oldPoint, newPoint, cap, SplitToCeiling, 0, rules.OverFlagKeepsBurden);
    if (rules.TwoPayers)
        for (std::size_t k = 0; k < out.size(); ++k) {
            out[k].Transfer = 0;
            // The shared rewrite's own flag is replaced, since the transfer is dropped here and
            // only a different burden is worth a write. The index pairs each result with its
            // visit, so both lists must keep the same order and length.
            out[k].Changed = out[k].Burden != visits[k].Burden;
        }
    return out;
}

// Reads the month's lines of all contents and codes for one key. Lines without a positive code are
// included too, and they keep a visit's run of Ids unbroken for BandGendoVisits.
std::vector<TStoredBandLine> ReadBandMonthLines(nb::db::Connection& db, nb::db::Transaction& tr,
                                                const TMonthTotalKey& key)
{
    Query q(db, &tr);
    q.setSql(QStringLiteral(
        "SELECT SERVICE_MEISAI_ID, SERVICE_DATE, START_JIKAN, END_JIKAN, SERVICE_NAIYO_ID, HELPER_NUMBER, "
        "  SERVICE_CODE, SERVICE_JIKAN_TANI, HONNIN_HUTAN, HONNIN_HUTAN_OVER, HUYOU_HUTAN, HUYOU_HUTAN_OVER, "
        "  KYUFU_IKOUGAKU, HONNIN_TANKA, HUYOU_TANKA FROM R_SERVICE_MEISAI "
        "WHERE SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND JIGYO_SERVICE_ID = :KIND "
        "  AND RIYOUSYA_ID = :RIYOUSYA_ID AND JIGYOSYA_ID = :JIGYOSYA_ID "
        // Sorted, not read in the order of the key's index (that walk visits every line).
        "ORDER BY SERVICE_MEISAI_ID + 0"));
    q.paramByName(QStringLiteral("FROM_DATE")).setInteger(key.YMonth * 100 + 1);
    // Day 31 serves for every month: dates are compared as plain numbers, so the bound need not be
    // a real day.
    q.paramByName(QStringLiteral("TO_DATE")).setInteger(key.YMonth * 100 + 31);
    q.paramByName(QStringLiteral("KIND")).setInteger(key.Kind);
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(key.RiyousyaId);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(key.JigyosyaId);
    q.open();
    std::vector<TStoredBandLine> out;
    auto i = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asInteger(); };
    while (!q.eof()) {
        TStoredBandLine l;
        l.Id = i("SERVICE_MEISAI_ID");
        l.Date = i("SERVICE_DATE");
        l.StartJikan = q.fieldByName(QStringLiteral("START_JIKAN")).asString();
        l.EndJikan = q.fieldByName(QStringLiteral("END_JIKAN")).asString();
        l.Content = i("SERVICE_NAIYO_ID");
        l.HelperNumber = i("HELPER_NUMBER");
        l.Code = i("SERVICE_CODE");
        l.Units = i("SERVICE_JIKAN_TANI");
        l.HonninHutan = i("HONNIN_HUTAN");
        l.HonninOver = i("HONNIN_HUTAN_OVER");
        l.HuyouHutan = i("HUYOU_HUTAN");
        l.HuyouOver = i("HUYOU_HUTAN_OVER");
        l.KyufuIkougaku = i("KYUFU_IKOUGAKU");
        l.HonninTanka = i("HONNIN_TANKA");
        l.HuyouTanka = i("HUYOU_TANKA");
        out.push_back(l);
        q.next();
    }
    q.close();
    return out;
}

// Writes the changed lines inside the caller's transaction and doesn't commit. Only the line named
// by LineId is updated; the other lines of the visit keep their values.
int ApplyBandGendo(nb::db::Connection& db, nb::db::Transaction& tr, const TBandRules& rules, TBandPayer payer,
                   const std::vector<TGendoLine>& lines)
{
    Query u(db, &tr);
    // The transfer is stored only for the user under the one-payer rules. The same flag picks the
    // SQL and decides the binding below, because the other two statements have no TRANSFER
    // parameter.
    const bool withTransfer = payer == TBandPayer::Honnin && !rules.TwoPayers;
    u.setSql(payer == TBandPayer::Huyou
                 ? QStringLiteral("UPDATE R_SERVICE_MEISAI SET HUYOU_HUTAN = :BURDEN WHERE SERVICE_MEISAI_ID = :ID")
             : withTransfer ? QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN = :BURDEN, "
                                             "KYUFU_IKOUGAKU = :TRANSFER WHERE SERVICE_MEISAI_ID = :ID")
                            : QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN = :BURDEN WHERE SERVICE_MEISAI_ID = :ID"));
    int n = 0;
    for (const TGendoLine& l : lines) {
        if (!l.Changed)
            continue;
        u.paramByName(QStringLiteral("BURDEN")).setInteger(l.Burden);
        if (withTransfer)
            u.paramByName(QStringLiteral("TRANSFER")).setInteger(l.Transfer);
        u.paramByName(QStringLiteral("ID")).setInteger(l.LineId);
        u.execute();
        // Counts the updates executed, not the rows the database reports as affected.
        ++n;
    }
    return n;
}

} // namespace nb::records
