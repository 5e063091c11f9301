// Band-coded visits on the embedded database: coding (lookups in the code master) and saving
// a month of visits under the April 2006 rules, reading the month's lines and sums back, and
// under the two-payer rules setting both payers' cap-reached days (both rewrites written and
// the month's sums read again).
//
//     bench_band_records [visits]     (default 1000)

#include "records/UnitBandMonth.h"
#include "records/UnitBandVisitStore.h"
#include "tests/support/WorkingDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

using namespace nb::records;

namespace {

// Entry context of one visit by recipient 9 at office 3 on a single day. It keeps the address of
// `rules` and not a copy, so the rules must outlive the returned context. The recipient, office
// and service ids must agree with the keys and code rows in main().
TBandVisitContext context(const TBandRules& rules, int ymonth, int day)
{
    TBandVisitContext c;
    c.Rules = &rules;
    c.YMonth = ymonth;
    c.RiyousyaId = 9;
    c.JigyosyaId = 3;
    c.Kind = 1;
    c.JigyoServiceId = 11;
    c.TiikiKubunId = 1;
    c.HonninTanka = 100;
    c.HuyouTanka = 50;
    c.PickedDays = {day};
    c.Payers.Honnin = {1000000, 100, 0, 0};
    c.Payers.Huyou = {1000000, 50, 0, 0};
    return c;
}

// Saves the visits one at a time and returns the elapsed milliseconds. The input and the surcharge
// are prepared before the timer starts, so the figure covers the contexts and the SaveBandVisit
// calls. The first visit that is not saved ends the program.
double saveMonth(nb::db::Connection& db, const TBandRules& rules, int ymonth, int visits)
{
    nb::db::Transaction& tr = db.defaultTransaction();
    TBandVisitInput in;
    // Content 3 is the content of the code rows that main() inserts.
    in.Content = 3;
    // The two filled cells add up to 90 minutes, the length given to each visit in the loop, so
    // change them together.
    in.Cells = {QStringLiteral("00:30"), QStringLiteral("01:00"), QString(), QString()};
    const QStringList items = LoadKasanItems(rules.Kasan, 3, false, ymonth);
    // value(1) picks the second item and yields an empty string, not an out-of-range access, if
    // the list is shorter.
    in.Kasan = GetKasanService(items.value(1), 1);
    QElapsedTimer t;
    t.start();
    TBandPayers payers;
    for (int k = 0; k < visits; ++k) {
        // Days run 1 to 28 and then start again, which suits a month of any length. The context is
        // built anew for each visit, so the sums reached so far have to be put in by hand below.
        TBandVisitContext c = context(rules, ymonth, 1 + k % 28);
        c.Payers.HonninSoFar = payers.HonninSoFar;
        c.Payers.HuyouSoFar = payers.HuyouSoFar;
        // The start moves on by one minute after each round of 28 days: k = 0 starts at 7:30 on
        // day 1, k = 28 at 7:31 on day 1. That gives 28 x 20 = 560 different pairs of day and
        // start, and k = 560 uses the first one again.
        in.StartMinutes = 450 + (k / 28) % 20;
        in.EndMinutes = in.StartMinutes + 90;
        const TBandSaveResult r = SaveBandVisit(db, tr, c, in, std::nullopt);
        if (r.Status != TSaveVisitStatus::Saved) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(r.Message));
            std::exit(1);
        }
        // Carries both payers' sums to the next visit, so a month is built up as if entered in
        // sequence.
        payers = r.Payers;
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int visits = argc > 1 ? std::atoi(argv[1]) : 1000;
    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    // Code rows of both periods: outing content 3, units 1..6, band classes 1..3.
    int id = 900000;
    // Makes 36 rows, with ids from 900001. The code is 161000 + band * 100 + units * 10, so band 2
    // with 3 units gives 161230 at 6000 points. The earlier supply date precedes the month 200510
    // used below, the later one the month 200605.
    for (int supply : {20050401, 20060401})
        for (int units = 1; units <= 6; ++units)
            for (int band = 1; band <= 3; ++band)
                wdb.exec(QStringLiteral(
                             "INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_NAME, "
                             "  SERVICE_POINT, TIIKI_KUBUN_ID, JIGYO_SERVICE_ID, SITEI_KIJYUN_KUBUN_ID, HELPER_NUMBER, "
                             "  KYOTAKU_SERVICE_NAIYO_ID, KYOTAKU_SERVICE_JIKAN_ID, KYOTAKU_SERVICE_JIKANTAI_ID, CHAR_SERVICE_CODE) "
                             "VALUES (%1, %2, %3, '外出', %4, 1, 11, 1, 1, 3, %5, %6, '%3')")
                             .arg(++id)
                             .arg(supply)
                             .arg(161000 + band * 100 + units * 10)
                             .arg(2000 * units)
                             .arg(units)
                             .arg(band));

    const double save = saveMonth(db, BandRulesH1804(), 200605, visits);
    // Office 3, recipient 9 and the month must match what context() put into the visits, or the
    // reads would look for other lines.
    const TMonthTotalKey key{3, 1, 9, 200605};
    QElapsedTimer t;
    t.start();
    // Starting and committing the transaction are part of the measured time.
    tr.start();
    const std::vector<TStoredBandLine> lines = ReadBandMonthLines(db, tr, key);
    const TLineSums sums = ReadLineSums(db, tr, BandRulesH1804(), key);
    tr.commit();
    const double list = t.nsecsElapsed() / 1e6;
    std::printf("April 2006 rules: coding and saving %d visits %.0f ms; reading the month's %zu lines and sums %.1f ms "
                "(total %d yen)\n",
                visits, save, lines.size(), list, sums.TotalPoint);
    // What the record form reads to show the month: the line list, the calendar's day
    // entries and the used units.
    t.restart();
    tr.start();
    // The same month, recipient and office as in `key`, but this type takes them in another order.
    const TJissekiMonthKey formKey{200605, 9, 3, 1};
    const std::vector<TBandListRow> listed = ReadBandLineList(db, tr, formKey, BandContentsOf(2));
    const TCalendarMarks marks = ReadBandCalendarDays(db, tr, formKey, BandContentsOf(2));
    // The result is not used; the call is here for its share of the time.
    ReadBandUsedUnits(db, tr, formKey, true);
    tr.commit();
    std::printf("April 2006 record form: listing %zu lines with the calendar's %lld day entries and used units %.1f ms\n",
                listed.size(), static_cast<long long>(marks.RecordDays.size()), t.nsecsElapsed() / 1e6);

    // A month of its own, so these lines stay apart from those of 200605. The saving time is
    // dropped because the timer below covers the cap rewrites.
    saveMonth(db, BandRulesFirst(), 200510, visits);
    const TMonthTotalKey first{3, 1, 9, 200510};
    t.restart();
    tr.start();
    std::vector<TStoredBandLine> month = ReadBandMonthLines(db, tr, first);
    // Works on the lines in memory and is given no connection; the database changes when
    // ApplyBandGendo writes the result.
    const auto honnin = RewriteBandGendo(BandRulesFirst(), TBandPayer::Honnin, month, std::nullopt, TGendoPoint{15, 1200}, 37200);
    int written = ApplyBandGendo(db, tr, BandRulesFirst(), TBandPayer::Honnin, honnin);
    // Read again within the same transaction, so that the second payer's rewrite starts from the
    // lines as the first one left them. Reusing the old vector would work on outdated lines.
    month = ReadBandMonthLines(db, tr, first);
    const auto huyou = RewriteBandGendo(BandRulesFirst(), TBandPayer::Huyou, month, std::nullopt, TGendoPoint{20, 900}, 37200);
    written += ApplyBandGendo(db, tr, BandRulesFirst(), TBandPayer::Huyou, huyou);
    // Read before the commit: the transaction sees its own changes, so the sums already reflect
    // both rewrites.
    const TLineSums s2 = ReadLineSums(db, tr, BandRulesFirst(), first);
    tr.commit();
    std::printf("First revision: both cap-reached days over %d visits (%d lines rewritten, sums %d / %d) %.1f ms\n",
                visits, written, s2.HonninHutan, s2.HuyouHutan, t.nsecsElapsed() / 1e6);
    return 0;
}
