// The visit-entry dialog on a full database, from the dialog's creation to its close: a stored
// visit opened in edit mode, its end time changed and saved (an edit saves its own day), and
// a new visit saved on five picked days; on a database holding months x recipients x visits
// delivered lines (defaults 12 x 300 x 60).
//
//     bench_visit_entry [months] [recipients] [visits per recipient and month]

#include "DataModule1.h"
#include "Form_Ent_Kyotaku.h"
#include "UnitHistory.h"
#include "platform/win/MessageBox.h"
#include "records/UnitVisitEntry.h"
#include "records/UnitVisitStore.h"
#include "platform/widgets/StyledControls.h"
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

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int months = argc > 1 ? std::atoi(argv[1]) : 12;
    const int recipients = argc > 2 ? std::atoi(argv[2]) : 300;
    const int visits = argc > 3 ? std::atoi(argv[3]) : 60;
    const int lastYm = 202201 + ((months - 1) / 12) * 100 + (months - 1) % 12;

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
            q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("居介身体日中%1").arg(j));
            q.paramByName(QStringLiteral("POINT")).setInteger(200 * j);
            q.paramByName(QStringLiteral("J1")).setInteger(j);
            q.execute();
        }
        q.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_DATE, "
            "  SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, "
            "  HELPER_NUMBER, SERVICE_POINT, SERVICE_YEN, KASAN_CODE) "
            "VALUES (:ID, 1, 1, :R, :D, 1, 111102, :S, :E, 4, 1, 1, 400, 400, 0)"));
        int id = 1;
        for (int m = 0; m < months; ++m) {
            const int ym = 202201 + (m / 12) * 100 + m % 12;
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
    std::printf("filled %d lines: %.1f s\n", months * recipients * visits, fill.elapsed() / 1000.0);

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
            auto* f = new TFormEntKyotaku(EntryProfileR0304(), contextOf(r));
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
        std::printf("%-52s worst %.3f s, mean %.3f s (%d of %d saved)%s\n", what, worst, total / kRuns, saved, kRuns,
                    worst < 0.3 ? "" : "   OVER 0.3 s");
    };
    run(-1, "edit dialog opened, visit changed and saved, closed:", 1);
    run(0, "new visit saved on five picked days, closed:", 11);
    const int edited = wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE END_JIKAN = '%1'")
                                      .arg(StoredTimeText(570)))
                           .toInt();
    const int added = wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE START_JIKAN = '%1'")
                                     .arg(StoredTimeText(600)))
                          .toInt();
    std::printf("  (%d lines edited, %d lines added; %d boxes answered)\n", edited, added, boxes.count());
    if (!boxes.messages().empty())
        std::printf("  first box: %s\n", qPrintable(boxes.messages().front().text));
    DM1 = nullptr;
    return 0;
}
