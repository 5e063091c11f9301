// The 2006-10 and 2007-04 record forms on a mobility month of many visits (default 300, ten a
// day), beside other recipients' months of the same size (default 100). For each form: the
// form opened from the record list; the cap-reached day set on the middle visit and released
// through the cap dialog (the stored burdens rewritten and the totals recomputed, from the
// button to the dialog's close); the month totals read, computed and saved on their own; the
// form closed (month row saved, list refreshed). Worst of five each.
//
//     bench_record_form_2006 [visits] [other recipients]

#include "DataModule1.h"
#include "Form_ServiceJissekiGendo_H1810.h"
#include "Form_ServiceJissekiGendo_H1904.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H1810.h"
#include "Form_ServiceJisseki_H1904.h"
#include "Form_ServiceJisseki_H2404.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"
#include "records/UnitMonthTotalEra.h"
#include "records/UnitVisitCoding.h"
#include "tests/main/units/records/JissekiRows.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace nb::records;
using namespace nb::test;

namespace {

constexpr int kOffice = 3;
constexpr int kRiyousya = 1;

// Clicks a button of the cap dialog once it is up (the dialog is modal: the click that opens
// it returns only after it closed).
void onDialog(std::function<void(QWidget*)> fn, int tries = 200)
{
    // The look is repeated by arming a new 1 ms timer, which the dialog's own event loop serves
    // while the opening click is still waiting. With tries at 200 there are at most 201 looks;
    // after the last one fn is dropped without a message.
    QTimer::singleShot(1, [fn, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible())
            fn(w);
        else if (tries > 0)
            onDialog(fn, tries - 1);
    });
}

double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int visits = argc > 1 ? std::atoi(argv[1]) : 300;
    const int others = argc > 2 ? std::atoi(argv[2]) : 100;
    const int months[] = {200611, 200705};

    nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
    nb::win::MessageRecorder rec;
    rec.setFallbackAnswer(nb::win::MsgResult::Yes);
    auto dm = std::make_unique<TDM1>();
    WorkingDatabase wdb;
    wdb.attach(*dm);
    // DM1 only borrows the module that dm owns, which is why it is set back to null before main
    // returns.
    DM1 = dm.get();
    RegisterRecordForms();

    jissekirows::Rows rows{wdb};
    rows.office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000, 0, 0, 2);
    rows.sichoson(131016, QStringLiteral("千代田区"));
    rows.helper(42, QStringLiteral("山田　花子"));
    QElapsedTimer fill;
    fill.start();
    for (int r = 1; r <= 1 + others; ++r) {
        rows.riyousya(r, 1, QStringLiteral("利用者%1").arg(r), QStringLiteral("ﾘﾖｳｼｬ"), 1, 20060401, 20291231, 20060401,
                      20291231, 9300, 0, 9300);
        rows.keiyaku(r, 1, 2, 1, kOffice, 60000, 20060401);
        rows.keiyaku(r, 1, 2, 2, kOffice, 60000, 20060401);
    }
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    {
        // One-hour mobility visits of 100 units (1,000 yen, burden 100), ten a day from 8:00.
        nb::db::Query q(db, &tr);
        // The text is set once and only the parameters change per line. Fixed in it are service 2,
        // recipient history 1 and helper 42, which must agree with the helper row added above.
        q.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
            "  RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, START_JIKAN, END_JIKAN, "
            "  SERVICE_JIKAN, SERVICE_JIKAN_TANI, HELPER_NUMBER, SERVICE_POINT, SERVICE_YEN, HONNIN_HUTAN, "
            "  KYUFU_IKOUGAKU, HELPER_ID1, KASAN_CODE, UNTEN) "
            "VALUES (:ID, :J, 2, :R, 1, :D, :N, 121111, 'x', :S, :E, '1:00', 2, 1, 100, 1000, 100, 0, 42, 0, 0)"));
        int id = 1;
        for (const int ym : months) {
            for (int r = 1; r <= 1 + others; ++r)
                for (int k = 0; k < visits; ++k) {
                    // Minutes since midnight: k = 0 gives 480 (8:00), k = 9 gives 1020 (17:00),
                    // and k = 10 is back at 8:00 on the next day.
                    const int start = 480 + (k % 10) * 60;
                    q.paramByName(QStringLiteral("ID")).setInteger(id++);
                    q.paramByName(QStringLiteral("J")).setInteger(kOffice);
                    q.paramByName(QStringLiteral("R")).setInteger(r);
                    // Ten visits fill a day: for 200611, k = 299 gives 20061101 + 29 = 20061130.
                    // The remainder by 30 keeps the day valid in November; beyond 300 visits the
                    // days start again at 1 and get further visits at the same hours.
                    q.paramByName(QStringLiteral("D")).setInteger(ym * 100 + 1 + (k / 10) % 30);
                    q.paramByName(QStringLiteral("N")).setInteger(1 + k % 2);
                    q.paramByName(QStringLiteral("S")).setString(StoredTimeText(start));
                    q.paramByName(QStringLiteral("E")).setString(StoredTimeText(start + 60));
                    q.execute();
                }
            tr.commit();
        }
    }
    std::printf("filled %d recipients, %d mobility lines in %zu months: %.1f s\n", 1 + others,
                2 * (1 + others) * visits, std::size(months), fill.elapsed() / 1000.0);

    int failures = 0;
    for (const int ym : months) {
        const bool h1810 = ym < 200704;
        const char* name = h1810 ? "2006-10 form" : "2007-04 form";
        // Looks at the global pointer anew on each call, because opening and closing change it:
        // null stands for no open form. The casts to the common base give both branches one type.
        auto form = [&]() -> TFormServiceJissekiFrame* {
            return h1810 ? static_cast<TFormServiceJissekiFrame*>(FormServiceJisseki_H1810)
                         : static_cast<TFormServiceJissekiFrame*>(FormServiceJisseki_H1904);
        };
        // The list gets its month through this global, so it is set before the list is created.
        ServiceYMonth = ym;
        auto* list = new TFormServiceJissekiList;
        list->show();
        drive::settle();
        // The row is found by the recipient id in column 0. It is looked up once for all five
        // rounds, which relies on the list keeping its order when closing the form refreshes it.
        const int row = list->GridList->findRow(0, QString::number(kRiyousya));
        double worstOpen = 0, worstSet = 0, worstRelease = 0, worstTotals = 0, worstClose = 0;
        int listed = 0, zeroed = 0;
        for (int i = 0; i < 5; ++i) {
            drive::selectRow(list->GridList, row);
            drive::click(list->BitBtnEdit);
            QElapsedTimer t;
            t.start();
            drive::click(list->BitBtnGaisyutu);
            drive::settle();
            worstOpen = std::max(worstOpen, seconds(t));
            TFormServiceJissekiFrame* f = form();
            if (!f) {
                std::fprintf(stderr, "%s did not open: %s\n", name,
                             rec.messages().empty() ? "" : qPrintable(rec.last().text));
                return 1;
            }
            listed = f->GridList->dataRowCount();

            // The cap-reached day on the middle visit, then released.
            f->GridList->setCurrentDataRow(listed / 2);
            // Armed before the click below, which would otherwise wait on a dialog nobody answers.
            // Both forms are expected to show the H1904 dialog; for another class the cast gives
            // null and no button is clicked.
            onDialog([](QWidget* w) {
                if (auto* d = qobject_cast<TFormServiceJissekiGendo_H1904*>(w))
                    drive::click(d->BitBtnSet);
            });
            t.restart();
            drive::click(f->BitBtnHonninJogen);
            worstSet = std::max(worstSet, seconds(t));
            // The lines were filled with a burden of 100, so a line now at 0 was rewritten by the
            // cap. Dates are stored as integers, so the upper bound 20061131 works although
            // November has no such day. The count runs outside the timed parts.
            zeroed = wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 1 AND "
                                               "HONNIN_HUTAN = 0 AND SERVICE_DATE BETWEEN %1 AND %2")
                                    .arg(ym * 100 + 1)
                                    .arg(ym * 100 + 31))
                         .toInt();
            // HonninHutanOver() must differ from 0 while the cap is set and be 0 again after the
            // release; otherwise a fast time could come from a step that did nothing. A failure is
            // counted and the run goes on.
            if (f->HonninHutanOver() == 0)
                ++failures;
            onDialog([](QWidget* w) {
                if (auto* d = qobject_cast<TFormServiceJissekiGendo_H1904*>(w))
                    drive::click(d->BitBtnRelease);
            });
            t.restart();
            drive::click(f->BitBtnHonninJogen);
            worstRelease = std::max(worstRelease, seconds(t));
            if (f->HonninHutanOver() != 0)
                ++failures;

            // The month totals alone: the line sums read, the era's computation, the row saved.
            t.restart();
            {
                const TMonthTotalEraProfile& era = h1810 ? MonthTotalEra_H1810 : MonthTotalEra_H1904;
                TDM1::Work w(*DM1);
                TMonthTotalEraInput in;
                in.Kind = KindIdou;
                in.YMonth = ym;
                in.Lines = ReadMonthLineSums(w.db(), w.tr(), TMonthTotalKey{kOffice, KindIdou, kRiyousya, ym});
                in.GaisyutuGendoYen = 9300;
                TMonthTotalEraRecord r;
                r.Key = TMonthTotalKey{kOffice, KindIdou, kRiyousya, ym};
                // Ten visits a day make 30 days of the default 300 visits; the figure is fixed and
                // does not follow another visit count.
                r.RecordDays = 30;
                r.Totals = CalcMonthTotalsEra(era, in);
                SaveMonthTotalEra(w.db(), w.tr(), era, r);
                w.commit();
            }
            // Read after the block, so the commit and the end of the Work object are in the time.
            worstTotals = std::max(worstTotals, seconds(t));

            t.restart();
            f->close();
            drive::settle();
            worstClose = std::max(worstClose, seconds(t));
            // The global must be null again once the close has settled; a form still there counts
            // as a failure.
            if (form())
                ++failures;
        }
        // The times are the worst of the rounds, while the row count and the lines at 0 come from
        // the last round.
        std::printf("%s, %d visits (worst of 5): opened from the list %.3f s; cap day set %.3f s (%d lines at 0); "
                    "released %.3f s (goal 0.1 s each); month totals read, computed and saved %.4f s; closed %.3f s\n",
                    name, listed, worstOpen, worstSet, zeroed, worstRelease, worstTotals, worstClose);
        delete list;
        drive::settle();
    }
    DM1 = nullptr;
    if (failures)
        std::fprintf(stderr, "%d steps did not do what they should\n", failures);
    return failures ? 1 : 0;
}
