// The same work on one database opened embedded and through the private loopback server, in
// turns: visit saves with the month total derived from the lines in the visit's own unit of
// work (a commit each), and the month totals of every recipient (a commit each). Prints the
// times of each turn, the medians and the server's ratio to embedded.
//
//     bench_server [saves] [recipients]      (defaults 10000 and 300)

#include "bench/RecordsBench.h"
#include "platform/db/Planning.h"
#include "records/UnitMonthTotal.h"
#include "records/UnitVisitStore.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/WorkingDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace nb::records;

namespace {

constexpr int kMonth = 202305;

class NoUi : public TVisitStoreUi {
public:
    bool AskYesNo(const QString&) override { return true; }
    void Inform(const QString&) override {}
};

void writeTotal(nb::db::Connection& db, nb::db::Transaction& tr, int riyousya)
{
    TMonthTotalRecord rec;
    rec.Key = TMonthTotalKey{1, 1, riyousya, kMonth};
    rec.RiyousyaHistoryNo = 1;
    TMonthTotalInput in;
    in.Kind = 1;
    in.YMonth = kMonth;
    in.Lines = ReadMonthLineSums(db, tr, rec.Key);
    in.TiikiWariai = 1000;
    in.HonninGendoYen = 9300;
    rec.Totals = CalcMonthTotals(in);
    SaveMonthTotal(db, tr, rec);
}

// `count` saves of one visit each, spread over the recipients and days so that none overlaps:
// lines and month total in one commit.
double saves(nb::db::Connection& db, int count, int recipients, int turn)
{
    NoUi ui;
    nb::db::Transaction tr(db);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        TVisitContext c = recordsbench::entryContext(kMonth, 1 + i % recipients).Visit;
        const int slot = i / recipients;  // the recipient's slot-th visit of this turn
        c.PickedDays = {1 + slot % 28};
        TVisitEntry e;
        e.Content = 1;
        const int start = 8 * 60 + ((slot / 28) % 4) * 120 + (turn % 2) * 60;
        e.StartText = StoredTimeText(start).trimmed();
        e.EndText = StoredTimeText(start + 60).trimmed();
        e.HelperId = 1;
        tr.start();
        const TSaveVisitResult r = SaveVisit(db, tr, c, e, std::nullopt, ui);
        if (r.Status != TSaveVisitStatus::Saved) {
            std::fprintf(stderr, "save %d refused: %s\n", i, qPrintable(r.Message));
            std::exit(1);
        }
        writeTotal(db, tr, c.RiyousyaId);
        tr.commit();
    }
    return t.elapsed() / 1000.0;
}

double totals(nb::db::Connection& db, int recipients)
{
    nb::db::Transaction tr(db);
    QElapsedTimer t;
    t.start();
    for (int r = 1; r <= recipients; ++r) {
        tr.start();
        writeTotal(db, tr, r);
        tr.commit();
    }
    return t.elapsed() / 1000.0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int recipients = argc > 2 ? std::atoi(argv[2]) : 300;
    const int turns = 3;
    const int perTurn = count / turns;

    nb::test::FirebirdServer server;
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "no server: %s\n", qPrintable(why));
        return 1;
    }
    // One prepared file, copied for each side.
    QString embeddedPath, remotePath;
    nb::test::WorkingDatabase wdb;
    {
        nb::db::Connection& db = wdb.connection();
        nb::db::Transaction& tr = db.defaultTransaction();
        nb::db::Query q(db, &tr);
        recordsbench::insertHelper(q);
        recordsbench::insertBodyCareCodes(q, kMonth, QStringLiteral("居介身体日中"));
        tr.commit();
        db.close();
        remotePath = server.dir() + QStringLiteral("/bench.fdb");
        QFile::copy(wdb.path(), remotePath);
        embeddedPath = wdb.path();
    }
    nb::db::Connection embedded, remote;
    embedded.setLockTimeout(5);
    remote.setLockTimeout(5);
    embedded.open(embeddedPath, nb::test::WorkingDatabase::user(), nb::test::WorkingDatabase::password());
    remote.open(server.remote(remotePath), nb::test::WorkingDatabase::user(), server.password());

    std::vector<double> se, sr, te, tr;
    for (int turn = 0; turn < turns; ++turn) {
        se.push_back(saves(embedded, perTurn, recipients, turn));
        sr.push_back(saves(remote, perTurn, recipients, turn));
        te.push_back(totals(embedded, recipients));
        tr.push_back(totals(remote, recipients));
        std::printf("turn %d: %d saves embedded %.2f s, server %.2f s; %d month totals embedded %.3f s, server %.3f s\n",
                    turn + 1, perTurn, se.back(), sr.back(), recipients, te.back(), tr.back());
        std::fflush(stdout);
    }
    // What one more save sends: the statements it runs, and how many of them it prepares.
    {
        int statements = 0;
        nb::db::setPlanObserver([&statements](const QString&, const QString&) { ++statements; });
        const auto prepared = nb::db::statementsPrepared();
        saves(remote, 1, recipients, turns);
        nb::db::setPlanObserver({});
        std::printf("one save with its month total: %d statements set up, %d of them prepared anew\n", statements,
                    int(nb::db::statementsPrepared() - prepared));
    }
    std::printf("server: saves %.2fx, month totals %.2fx (medians %.2f/%.2f s, %.3f/%.3f s)\n",
                median(sr) / median(se), median(tr) / median(te), median(sr), median(se), median(tr), median(te));
    return 0;
}
