// The 30-minute rules (2006-10 .. 2012-03): coding visits without the database, and the
// 2010-10 visit-entry dialog saving a new visit on five picked days and an edit, from the
// dialog's creation to its close, on a database holding months x recipients x visits lines
// in 30-minute units (defaults 12 x 300 x 60, months 2010-10 .. 2011-09).
//
//     bench_visit_entry30 [months] [recipients] [visits per recipient and month]

#include "DataModule1.h"
#include "Form_Ent_Kyotaku_H2210.h"
#include "UnitHistory.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"
#include "records/UnitVisitCoding.h"
#include "records/UnitVisitEntry.h"
#include "records/UnitVisitStore.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace nb::records;
namespace drive = nb::test::drive;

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
        q.setSql(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, SIKAKU_ID1, NON_DISPLAY) "
                                "VALUES (1, '1', '山田　花子', 1, 0)"));
        q.execute();
        q.setSql(QStringLiteral(
            "INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT, "
            "  JIGYO_SERVICE_ID, HELPER_NUMBER, SERVICE_SIKAKU, KYOTAKU_SERVICE_NAIYO_ID, KYOTAKU_SERVICE_JIKAN_SOUCHOU, "
            "  KYOTAKU_SERVICE_JIKAN_NICCHUU, KYOTAKU_SERVICE_JIKAN_YAKAN, KYOTAKU_SERVICE_JIKAN_SINYA, SERVICE_ZOUBUN, "
            "  SERVICE_MATAGI, SYONINSYA, TATEMONO, CHAR_SERVICE_CODE) "
            "VALUES (:ID, :SUPPLY, :CODE, :NAME, :POINT, 1, 1, 1, 1, 0, :J1, 0, 0, 0, 0, 0, 0, :CHAR_CODE)"));
        for (int j = 1; j <= 6; ++j) {
            q.paramByName(QStringLiteral("ID")).setInteger(j);
            q.paramByName(QStringLiteral("SUPPLY")).setInteger(*UnitHistory::GetSupplyDate(lastYm));
            q.paramByName(QStringLiteral("CODE")).setInteger(111100 + j);
            q.paramByName(QStringLiteral("CHAR_CODE")).setString(QString::number(111100 + j));
            q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("身体日中%1").arg(j));
            q.paramByName(QStringLiteral("POINT")).setInteger(200 * j);
            q.paramByName(QStringLiteral("J1")).setInteger(j);
            q.execute();
        }
        q.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_DATE, "
            "  SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, "
            "  HELPER_NUMBER, SERVICE_POINT, SERVICE_YEN, KASAN_CODE, UNTEN) "
            "VALUES (:ID, 1, 1, :R, :D, 1, 111102, :S, :E, 2, 1, 1, 400, 400, 0, 0)"));
        int id = 1;
        for (int m = 0; m < months; ++m) {
            const int ym = ymOf(m);
            for (int r = 1; r <= recipients; ++r)
                for (int k = 0; k < visits; ++k) {
                    const int start = 480 + (k % 2) * 300;  // two visits a day: 8:00 and 13:00
                    q.paramByName(QStringLiteral("ID")).setInteger(id++);
                    q.paramByName(QStringLiteral("R")).setInteger(r);
                    q.paramByName(QStringLiteral("D")).setInteger(ym * 100 + 1 + (k / 2) % 28);
                    q.paramByName(QStringLiteral("S")).setString(StoredTimeText(start));
                    q.paramByName(QStringLiteral("E")).setString(StoredTimeText(start + 60));
                    q.execute();
                }
            tr.commit();
        }
        tr.commit();
    }
    std::printf("filled %d lines (%d .. %d): %.1f s\n", months * recipients * visits, ymOf(0), lastYm,
                fill.elapsed() / 1000.0);

    wdb.attach(*dm);
    DM1 = dm.get();
    auto contextOf = [&](int r) {
        TVisitEntryContext ctx;
        ctx.Visit.YMonth = lastYm;
        ctx.Visit.RiyousyaId = r;
        ctx.Visit.JigyosyaId = 1;
        ctx.Visit.Kind = 1;
        ctx.Visit.JigyoServiceId = 1;
        ctx.Visit.ContractStart = 20000101;
        ctx.Visit.PickedDays = {2, 5, 9, 16, 23};
        ctx.Visit.HonninTanka = 6;
        ctx.Visit.HonninCap = 9300;
        ctx.ContentAmounts = {100, 100, 0, 0, 0};
        return ctx;
    };
    constexpr int kRuns = 5;
    // mode -1: the 8:00 visit of the 2nd edited to end at 9:30; mode 0: a new 10:00-11:00
    // visit on the five picked days.
    auto run = [&](int mode, const char* what, int firstRecipient) {
        double worst = 0, total = 0;
        int saved = 0;
        for (int r = firstRecipient; r < firstRecipient + kRuns; ++r) {
            QElapsedTimer t;
            t.start();
            auto* f = new TFormEntKyotaku_H2210(contextOf(r));
            f->setAttribute(Qt::WA_DeleteOnClose, false);
            const bool open = mode < 0 ? f->Prepare(-1, 2, QStringLiteral("8:00"), QStringLiteral("9:00"), 1, 1, 0, 0, 0)
                                       : f->Prepare(0, 2, {}, {}, 0, 0, 0, 0, 0);
            if (!open) {
                std::fprintf(stderr, "the dialog refused to open: %s\n", qPrintable(boxes.texts().join(QLatin1Char(' '))));
                std::exit(1);
            }
            f->show();
            if (mode < 0) {
                drive::enter(f->EditEnd, QStringLiteral("9:30"));
            } else {
                drive::choose(f->ComboBoxServiceItem, 0);
                drive::choose(f->ComboBoxHelper1, 1);
                drive::enter(f->EditStart, QStringLiteral("10:00"));
                drive::enter(f->EditEnd, QStringLiteral("11:00"));
            }
            drive::click(f->BitBtnServiceSave);
            const int result = f->result();
            delete f;
            const double s = t.nsecsElapsed() / 1e9;
            worst = std::max(worst, s);
            total += s;
            if (result == 1)
                ++saved;
        }
        std::printf("%-58s worst %.3f s, mean %.3f s (%d of %d saved)%s\n", what, worst, total / kRuns, saved, kRuns,
                    worst < 0.2 ? "" : "   OVER 0.2 s");
    };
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
            TVisitContext v = contextOf(r).Visit;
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
    run(0, "2010-10 dialog: new visit saved on five picked days, closed:", 11);
    run(-1, "2010-10 dialog: visit opened, changed and saved, closed:", 1);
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
