// The record list and the monthly record form on a full database: months x recipients x
// visits delivered lines of one office (defaults 12 x 300 x 60). Measures the list of the
// last month filling (every recipient with its month units) and the record form of a
// recipient with a full month opening (contract, calendar, visit list, totals).
//
//     bench_record_form [months] [recipients] [visits per recipient and month]

#include "DataModule1.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H2404.h"
#include "UnitHistory.h"
#include "platform/win/MessageBox.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "records/UnitVisitStore.h"
#include "tests/main/units/records/JissekiRows.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace nb::test;

namespace {

// The contracts, the visit lines and the office row all use this id, so they belong together.
constexpr int kOffice = 3;

// Turns a count of months into a year and month, and is right only when first is a January. From
// 202301, m = 11 gives 202312, m = 12 gives 202401 and m = 14 gives 202403. A start in 202304
// would reach 202313 at m = 9.
int monthOf(int first, int m) { return first + (m / 12) * 100 + m % 12; }

} // namespace

// Fills the database month by month, then times two openings as a user makes them, through the
// widgets: the record list, and the record form reached from it. Each is done five times and the
// slowest is kept, because the goals are meant for the worst case and not the average.
int main(int argc, char** argv)
{
    // Has to be set before QApplication is built, because Qt picks its platform plugin there. With
    // the offscreen one the program needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int months = argc > 1 ? std::atoi(argv[1]) : 12;
    const int recipients = argc > 2 ? std::atoi(argv[2]) : 300;
    const int visits = argc > 3 ? std::atoi(argv[3]) : 60;
    const int firstMonth = 202301;
    const int lastMonth = monthOf(firstMonth, months - 1);

    nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
    nb::win::MessageRecorder rec;
    // Nobody is there to answer a message box, so the recorder answers Yes and keeps the text,
    // which the error output below uses.
    rec.setFallbackAnswer(nb::win::MsgResult::Yes);
    // Declared before the database and so destroyed after it, which means the module still exists
    // when the database goes.
    auto dm = std::make_unique<TDM1>();
    WorkingDatabase wdb;
    wdb.attach(*dm);
    DM1 = dm.get();
    RegisterRecordForms();

    jissekirows::Rows rows{wdb};
    rows.office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000);
    rows.sichoson(131016, QStringLiteral("千代田区"));
    rows.helper(42, QStringLiteral("山田　花子"));
    QElapsedTimer fill;
    fill.start();
    for (int r = 1; r <= recipients; ++r) {
        // Each recipient has just history 1, the one that the visit lines name. The dates run from
        // April 2011 to the end of 2029, well around the default months of 2023.
        rows.riyousya(r, 1, QStringLiteral("利用者%1").arg(r), QStringLiteral("ﾘﾖｳｼｬ"), 1, 20110401, 20291231,
                      20110401, 20291231, 9300, 0, 4600);
        rows.keiyaku(r, 1, 1, 1, kOffice, 3000, 20110401);
        rows.keiyaku(r, 1, 1, 2, kOffice, 3000, 20110401);
    }
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    {
        nb::db::Query q(db, &tr);
        q.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
            "  RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, START_JIKAN, END_JIKAN, "
            "  SERVICE_JIKAN, SERVICE_JIKAN_TANI, HELPER_NUMBER, SERVICE_POINT, HONNIN_HUTAN, HELPER_ID1, KASAN_CODE, UNTEN) "
            "VALUES (:ID, :J, 1, :R, 1, :D, :N, 111120, 'x', :S, :E, '1:00', 4, 1, 400, 0, 42, 0, 0)"));
        // The id runs on over all months and recipients and so stays unique; the defaults reach
        // 216,000.
        int id = 1;
        for (int m = 0; m < months; ++m) {
            const int ym = monthOf(firstMonth, m);
            for (int r = 1; r <= recipients; ++r)
                for (int k = 0; k < visits; ++k) {
                    const int start = 480 + (k % 3) * 240;  // three visits a day: 8:00, 12:00, 16:00
                    q.paramByName(QStringLiteral("ID")).setInteger(id++);
                    q.paramByName(QStringLiteral("J")).setInteger(kOffice);
                    q.paramByName(QStringLiteral("R")).setInteger(r);
                    // Three visits share a day, so k = 0 to 2 fall on day 1 and 60 visits fill
                    // days 1 to 20. The remainder stops at 28, a day that each month has; from k =
                    // 84 the days begin again at 1.
                    q.paramByName(QStringLiteral("D")).setInteger(ym * 100 + 1 + (k / 3) % 28);
                    // Changes with every visit while the start time turns in threes, so six visits
                    // in a row cover both services at all three times.
                    q.paramByName(QStringLiteral("N")).setInteger(1 + k % 2);  // body care and housework
                    q.paramByName(QStringLiteral("S")).setString(nb::records::StoredTimeText(start));
                    // One hour after the start, in line with the fixed '1:00' in the statement.
                    q.paramByName(QStringLiteral("E")).setString(nb::records::StoredTimeText(start + 60));
                    q.execute();
                }
            // One commit for each month keeps a transaction to 18,000 lines with the defaults,
            // however many months are asked for.
            tr.commit();
        }
    }
    std::printf("filled %d recipients, %d lines: %.1f s\n", recipients, months * recipients * visits,
                fill.elapsed() / 1000.0);

    // The list of the last month, opened five times; the worst counts.
    ServiceYMonth = lastMonth;
    double worstList = 0;
    int shown = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        // A new form is built on each pass, so its construction counts as part of opening the
        // list.
        auto* list = new TFormServiceJissekiList;
        list->show();
        drive::settle();
        // Read after settle, so that work the form leaves to the event loop is counted, and before
        // the form is deleted, which is not.
        worstList = std::max(worstList, t.nsecsElapsed() / 1e9);
        shown = list->GridList->filledRows();
        delete list;
        drive::settle();
    }
    std::printf("record list of %d recipients filled (worst of 5): %.3f s (goal 1 s)\n", shown, worstList);

    // The record form of a recipient with a full month, opened from the list five times.
    double worstForm = 0;
    int listed = 0;
    // One list stays open for all five passes, so its own filling does not enter the figures for
    // the record form.
    auto* list = new TFormServiceJissekiList;
    list->show();
    drive::settle();
    for (int i = 0; i < 5; ++i) {
        // Looks up the id as text in column 0 and takes recipients 1 to 5 in turn, so no pass
        // opens one seen before. The run therefore assumes that at least five recipients were
        // filled.
        const int row = list->GridList->findRow(0, QString::number(1 + i));
        drive::selectRow(list->GridList, row);
        // Selecting the row and this click come before the clock starts; only the click that opens
        // the record form and the settling after it are timed.
        drive::click(list->BitBtnEdit);
        QElapsedTimer t;
        t.start();
        drive::click(list->BitBtnKyotaku);
        drive::settle();
        const double s = t.nsecsElapsed() / 1e9;
        // The global form pointer shows whether the form opened. If it is null, the last recorded
        // message may say why, and it is read only when there is one.
        if (!FormServiceJisseki_H2404) {
            std::fprintf(stderr, "the record form did not open: %s\n",
                         rec.messages().empty() ? "" : qPrintable(rec.last().text));
            return 1;
        }
        worstForm = std::max(worstForm, s);
        // Read while the form is still open, since the pointer may no longer be usable once it is
        // closed.
        listed = FormServiceJisseki_H2404->GridList->dataRowCount();
        FormServiceJisseki_H2404->close();
        // Lets the closing finish before the next pass, so that the old form's clean-up does not
        // fall into the next time.
        drive::settle();
    }
    delete list;
    std::printf("record form with %d list rows opened (worst of 5): %.3f s (goal 0.3 s)\n", listed, worstForm);
    // Cleared before main returns, because dm then deletes the module the global points at.
    DM1 = nullptr;
    return 0;
}
