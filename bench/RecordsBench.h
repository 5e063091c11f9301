#pragma once
// What the record benchmarks share: the seed rows (a care worker, six daytime body-care codes,
// months x recipients x visits delivered lines), the visit-entry context of a recipient and the
// timed run of a visit-entry dialog from its creation to its close.
#include "UnitHistory.h"
#include "platform/db/Database.h"
#include "platform/win/MessageBox.h"
#include "records/UnitVisitEntry.h"
#include "records/UnitVisitStore.h"
#include "tests/support/WidgetDriver.h"

#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace recordsbench {

// Care worker 1.
inline void insertHelper(nb::db::Query& q)
{
    q.setSql(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, SIKAKU_ID1, NON_DISPLAY) "
                            "VALUES (1, '1', '山田　花子', 1, 0)"));
    q.execute();
}

// Body-care codes 111101 .. 111106 (daytime units 1 .. 6, 200 points a unit) of the code
// period of `ymonth`, named `name` and the units.
inline void insertBodyCareCodes(nb::db::Query& q, int ymonth, const QString& name)
{
    q.setSql(QStringLiteral(
        "INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT, "
        "  JIGYO_SERVICE_ID, HELPER_NUMBER, SERVICE_SIKAKU, KYOTAKU_SERVICE_NAIYO_ID, KYOTAKU_SERVICE_JIKAN_SOUCHOU, "
        "  KYOTAKU_SERVICE_JIKAN_NICCHUU, KYOTAKU_SERVICE_JIKAN_YAKAN, KYOTAKU_SERVICE_JIKAN_SINYA, SERVICE_ZOUBUN, "
        "  SERVICE_MATAGI, SYONINSYA, TATEMONO, CHAR_SERVICE_CODE) "
        "VALUES (:ID, :SUPPLY, :CODE, :NAME, :POINT, 1, 1, 1, 1, 0, :J1, 0, 0, 0, 0, 0, 0, :CHAR_CODE)"));
    for (int j = 1; j <= 6; ++j) {
        q.paramByName(QStringLiteral("ID")).setInteger(j);
        q.paramByName(QStringLiteral("SUPPLY")).setInteger(*UnitHistory::GetSupplyDate(ymonth));
        q.paramByName(QStringLiteral("CODE")).setInteger(111100 + j);
        q.paramByName(QStringLiteral("CHAR_CODE")).setString(QString::number(111100 + j));
        q.paramByName(QStringLiteral("NAME")).setString(name + QString::number(j));
        q.paramByName(QStringLiteral("POINT")).setInteger(200 * j);
        q.paramByName(QStringLiteral("J1")).setInteger(j);
        q.execute();
    }
}

// Delivered lines of office 1, code 111102: for each month (ymOf(0) .. ymOf(months - 1)),
// recipient (1 .. recipients) and visit, two visits a day of an hour at 8:00 and 13:00 over
// days 1 .. 28, in `tani` units (4: quarter hours, 2: half hours); committed per month.
inline void insertVisitLines(nb::db::Connection& db, nb::db::Transaction& tr, int months, int recipients, int visits,
                             const std::function<int(int)>& ymOf, int tani)
{
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral(
        "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_DATE, "
        "  SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, "
        "  HELPER_NUMBER, SERVICE_POINT, SERVICE_YEN, KASAN_CODE, UNTEN) "
        "VALUES (:ID, 1, 1, :R, :D, 1, 111102, :S, :E, :TANI, 1, 1, 400, 400, 0, 0)"));
    int id = 1;
    for (int m = 0; m < months; ++m) {
        const int ym = ymOf(m);
        for (int r = 1; r <= recipients; ++r)
            for (int k = 0; k < visits; ++k) {
                const int start = 480 + (k % 2) * 300;  // two visits a day: 8:00 and 13:00
                q.paramByName(QStringLiteral("ID")).setInteger(id++);
                q.paramByName(QStringLiteral("R")).setInteger(r);
                q.paramByName(QStringLiteral("D")).setInteger(ym * 100 + 1 + (k / 2) % 28);
                q.paramByName(QStringLiteral("S")).setString(nb::records::StoredTimeText(start));
                q.paramByName(QStringLiteral("E")).setString(nb::records::StoredTimeText(start + 60));
                q.paramByName(QStringLiteral("TANI")).setInteger(tani);
                q.execute();
            }
        tr.commit();
    }
}

// The m-th month from 2022-01.
inline int ymFrom2022(int m) { return 202201 + (m / 12) * 100 + m % 12; }

// What the home-care record form of `ymonth` hands the visit-entry dialog for recipient r at
// office 1: five picked days, contract amounts of 100 for body care and housework.
inline nb::records::TVisitEntryContext entryContext(int ymonth, int r)
{
    nb::records::TVisitEntryContext ctx;
    ctx.Visit.YMonth = ymonth;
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
}

// Five runs of a visit-entry dialog made by `make` for recipients firstRecipient ..
// firstRecipient + 4, from creation to close, with the worst and mean times printed. Mode -1:
// the 8:00 visit of the 2nd edited to end at 9:30; mode 0: a new 10:00-11:00 visit on the
// five picked days. Exits when a dialog refuses to open.
template <class Form>
void runEntryDialog(const std::function<Form*(int recipient)>& make, const nb::win::MessageRecorder& boxes, int mode,
                    const char* what, int firstRecipient, int width, double limit)
{
    namespace drive = nb::test::drive;
    constexpr int kRuns = 5;
    double worst = 0, total = 0;
    int saved = 0;
    for (int r = firstRecipient; r < firstRecipient + kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        Form* f = make(r);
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
    std::printf("%-*s worst %.3f s, mean %.3f s (%d of %d saved)", width, what, worst, total / kRuns, saved, kRuns);
    if (worst >= limit)
        std::printf("   OVER %.1f s", limit);
    std::printf("\n");
}

} // namespace recordsbench
