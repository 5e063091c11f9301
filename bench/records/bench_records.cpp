// Service records: coding a month of visits without the database, one visit saved on five
// days, and a month total recomputed and saved, on a database holding
// months x recipients x visits delivered lines (defaults 12 x 300 x 60).
//
//     bench_records [months] [recipients] [visits per recipient and month]

#include "bench/RecordsBench.h"
#include "records/UnitMonthTotal.h"
#include "records/UnitVisitStore.h"
#include "tests/support/WorkingDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <map>

using namespace nb::records;

namespace {

// Every lookup finds a code; the map stands in for the master's index.
class MemorySource : public TServiceCodeSource {
public:
    std::map<std::tuple<int, int, int, int, int, int>, TService> seen;
    std::optional<TService> FindPiece(const TPieceLookup& l) override
    {
        const auto key = std::make_tuple(l.Naiyo, l.Jikan[0], l.Jikan[1], l.Jikan[2], l.Jikan[3], l.Zoubun);
        auto it = seen.find(key);
        if (it == seen.end()) {
            TService s;
            s.ServiceCode = 110000 + static_cast<int>(seen.size());
            s.ServicePoint = 100 + 10 * (l.Jikan[0] + l.Jikan[1] + l.Jikan[2] + l.Jikan[3]);
            it = seen.emplace(key, s).first;
        }
        return it->second;
    }
    std::optional<TService> FindKasan(int, int code, int) override
    {
        TService s;
        s.ServiceCode = code;
        s.ServicePoint = 200;
        return s;
    }
};

TVisitCodingInput visitOf(int i)
{
    TVisitCodingInput v;
    v.Content = 1 + i % 4;
    v.StartMinutes = 360 + (i * 30) % 840;             // 06:00 .. 19:30
    v.EndMinutes = v.StartMinutes + 30 + (i % 6) * 30;  // 30 minutes .. 3 hours
    if (v.EndMinutes >= 1440)
        v.EndMinutes -= 1440;
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int months = argc > 1 ? std::atoi(argv[1]) : 12;
    const int recipients = argc > 2 ? std::atoi(argv[2]) : 300;
    const int visits = argc > 3 ? std::atoi(argv[3]) : 60;

    // 1. Coding one month of visits without the database.
    {
        MemorySource src;
        TCodingContext ctx;
        ctx.ServiceYMonth = 202305;
        const int n = recipients * visits;
        long long points = 0;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i) {
            const TVisitCodingInput v = visitOf(i);
            const TVisitCoding c = FindServiceCodes(VisitRuleProfileFor(1, 202305), ctx, v, {}, src);
            int id = 1;
            TVisitRowValues rv;
            rv.Content = v.Content;
            rv.StartMinutes = v.StartMinutes;
            rv.EndMinutes = v.EndMinutes;
            points += static_cast<long long>(BuildVisitRows(ProfileR0304(), rv, c, true, id).size()) + c.BaseSum;
        }
        std::printf("coding %d visits (codes and rows, no database): %.3f s (check %lld)\n", n,
                    t.nsecsElapsed() / 1e9, points);
    }

    // 2. A database with months x recipients x visits lines.
    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    {
        nb::db::Query q(db, &tr);
        recordsbench::insertBodyCareCodes(q, 202305, QStringLiteral("居介身体日中"));
        tr.commit();
    }
    QElapsedTimer fill;
    fill.start();
    recordsbench::insertVisitLines(db, tr, months, recipients, visits, &recordsbench::ymFrom2022, 4);
    std::printf("filled %d lines: %.1f s\n", months * recipients * visits, fill.elapsed() / 1000.0);

    // 3. One visit saved on five days of a full month (recipient 1, 2023-05 has no lines yet:
    //    use the last month filled).
    class Quiet : public TVisitStoreUi {
        bool AskYesNo(const QString&) override { return true; }
        void Inform(const QString&) override {}
    } ui;
    const int lastYm = recordsbench::ymFrom2022(months - 1);
    TVisitContext ctx;
    ctx.YMonth = lastYm;
    ctx.JigyosyaId = 1;
    ctx.ContractStart = 20000101;
    ctx.PickedDays = {2, 5, 9, 16, 23};
    TVisitEntry e;
    e.Content = 1;
    e.StartText = QStringLiteral("15:00");
    e.EndText = QStringLiteral("16:00");
    double worstSave = 0;
    for (int r = 1; r <= 5; ++r) {
        ctx.RiyousyaId = r;
        QElapsedTimer t;
        t.start();
        const TSaveVisitResult res = SaveVisit(db, tr, ctx, e, std::nullopt, ui);
        const double s = t.nsecsElapsed() / 1e9;
        worstSave = std::max(worstSave, s);
        if (res.Status != TSaveVisitStatus::Saved) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(res.Message));
            return 1;
        }
    }
    std::printf("one visit saved on five days (worst of 5): %.3f s\n", worstSave);

    // 4. A month total recomputed from the lines and saved.
    double worstTotal = 0;
    for (int r = 1; r <= 5; ++r) {
        QElapsedTimer t;
        t.start();
        tr.start();
        TMonthTotalKey key{1, 1, r, lastYm};
        TMonthTotalInput in;
        in.Kind = 1;
        in.YMonth = lastYm;
        in.Lines = ReadMonthLineSums(db, tr, key);
        in.TiikiWariai = 1072;
        in.TokuteiKasan = 2;
        in.HonninGendoYen = 9300;
        TMonthTotalRecord rec;
        rec.Key = key;
        rec.RecordDays = 28;
        rec.Totals = CalcMonthTotals(in);
        SaveMonthTotal(db, tr, rec);
        tr.commit();
        worstTotal = std::max(worstTotal, t.nsecsElapsed() / 1e9);
    }
    std::printf("month total recomputed and saved (worst of 5): %.4f s\n", worstTotal);
    return 0;
}
