// The 30-minute rules (2006-10 .. 2012-03): coding visits without the database, and the
// 2010-10 visit-entry dialog saving a new visit on five picked days and an edit, from the
// dialog's creation to its close, on a database holding months x recipients x visits lines
// in 30-minute units (defaults 12 x 300 x 60, months 2010-10 .. 2011-09).
//
//     bench_visit_entry30 [months] [recipients] [visits per recipient and month]

#include "DataModule1.h"
#include "Form_Ent_Kyotaku_H2210.h"
#include "bench/RecordsBench.h"
#include "platform/widgets/StyledControls.h"
#include "records/UnitVisitCoding.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace nb::records;

namespace {

// Every piece finds a code made from its units; no master, no index.
class UnitsSource : public TServiceCodeSource {
public:
    std::optional<TService> FindPiece(const TPieceLookup& l) override
    {
        TService s;
        s.ServiceId = l.Naiyo;
        s.ServiceCode = 110000 + l.Naiyo * 1000 + l.Jikan[0] * 100 + l.Jikan[1] * 10 + l.Jikan[2] + l.Zoubun;
        s.ServicePoint = 100 * (l.Jikan[0] + l.Jikan[1] + l.Jikan[2] + l.Jikan[3]) + 1;
        return s;
    }
    std::optional<TService> FindKasan(int, int code, int) override
    {
        TService s;
        s.ServiceCode = code;
        s.ServicePoint = 100;
        return s;
    }
};

// The m-th month from 2010-10.
int ymOf(int m)
{
    const int t = 2010 * 12 + 9 + m;
    return (t / 12) * 100 + t % 12 + 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int months = argc > 1 ? std::atoi(argv[1]) : 12;
    const int recipients = argc > 2 ? std::atoi(argv[2]) : 300;
    const int visits = argc > 3 ? std::atoi(argv[3]) : 60;
    const int lastYm = ymOf(months - 1);

    // 1. Coding a month of visits (every content, 30 minutes to 3.5 hours, some across the
    //    evening and the night, every seventh a driving visit) without the database.
    {
        UnitsSource src;
        TCodingContext ctx;
        ctx.ServiceYMonth = 201105;
        ctx.Kind = 1;
        const int n = recipients * visits;
        long long check = 0;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i) {
            TVisitCodingInput v;
            v.Content = 1 + i % 5;
            v.StartMinutes = 300 + (i * 45) % 1080;  // 05:00 .. 22:45
            v.EndMinutes = (v.StartMinutes + 30 + (i % 7) * 30) % 1440;
            v.Unten = i % 7 == 3;
            if (i % 11 == 0)
                v.KasanTicked = {TKasanBox::Syokai};
            const TVisitCoding c = FindServiceCodes(ProfileH2210(), ctx, v, {}, src);
            TVisitRowValues rv;
            rv.Content = v.Content;
            rv.StartMinutes = v.StartMinutes;
            rv.EndMinutes = v.EndMinutes;
            rv.Unten = v.Unten;
            int id = 1;
            check += static_cast<long long>(BuildVisitRows(ProfileH2210(), rv, c, true, id).size()) + c.BaseSum;
        }
        const double s = t.nsecsElapsed() / 1e9;
        std::printf("coding %d visits, 30-minute rules (codes and rows, no database): %.3f s%s (check %lld)\n", n, s,
                    s < 0.2 ? "" : "   OVER 0.2 s", check);
    }

    // 2. A database with months x recipients x visits lines of 30-minute units.
    nb::win::MessageRecorder boxes;
    boxes.setFallbackAnswer(nb::win::MsgResult::Yes);
    auto dm = std::make_unique<TDM1>();  // outlives wdb, which detaches it
    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    QElapsedTimer fill;
    fill.start();
    {
        nb::db::Query q(db, &tr);
        recordsbench::insertHelper(q);
        recordsbench::insertBodyCareCodes(q, lastYm, QStringLiteral("身体日中"));
    }
    recordsbench::insertVisitLines(db, tr, months, recipients, visits, &ymOf, 2);
    std::printf("filled %d lines (%d .. %d): %.1f s\n", months * recipients * visits, ymOf(0), lastYm,
                fill.elapsed() / 1000.0);

    wdb.attach(*dm);
    DM1 = dm.get();
    const std::function<TFormEntKyotaku_H2210*(int)> make = [&](int r) {
        auto* f = new TFormEntKyotaku_H2210(recordsbench::entryContext(lastYm, r));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        return f;
    };
    constexpr int kRuns = 5;
    // The store alone: one visit saved on five days under the 2010-10 rules.
    {
        class Quiet : public TVisitStoreUi {
            bool AskYesNo(const QString&) override { return true; }
            void Inform(const QString&) override {}
        } ui;
        TVisitEntry e;
        e.Content = 1;
        e.StartText = QStringLiteral("15:00");
        e.EndText = QStringLiteral("16:00");
        e.HelperId = 1;
        double worst = 0;
        for (int r = 21; r < 21 + kRuns; ++r) {
            TVisitContext v = recordsbench::entryContext(lastYm, r).Visit;
            v.Rules = &ProfileH2210();
            QElapsedTimer t;
            t.start();
            const TSaveVisitResult res = SaveVisit(db, tr, v, e, std::nullopt, ui);
            worst = std::max(worst, t.nsecsElapsed() / 1e9);
            if (res.Status != TSaveVisitStatus::Saved) {
                std::fprintf(stderr, "save failed: %s\n", qPrintable(res.Message));
                return 1;
            }
        }
        std::printf("%-58s worst %.3f s%s\n", "store: one visit saved on five days (2010-10 rules):", worst,
                    worst < 0.2 ? "" : "   OVER 0.2 s");
    }
    recordsbench::runEntryDialog(make, boxes, 0, "2010-10 dialog: new visit saved on five picked days, closed:", 11, 58, 0.2);
    recordsbench::runEntryDialog(make, boxes, -1, "2010-10 dialog: visit opened, changed and saved, closed:", 1, 58, 0.2);
    const int added = wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE START_JIKAN = '%1' "
                                                "AND SERVICE_JIKAN_TANI = 2")
                                     .arg(StoredTimeText(600)))
                          .toInt();
    std::printf("  (%d lines added in 30-minute units; %d boxes answered)\n", added, boxes.count());
    if (!boxes.messages().empty())
        std::printf("  first box: %s\n", qPrintable(boxes.messages().front().text));
    DM1 = nullptr;
    return 0;
}
