// The record forms of 2007-09 to 2012-03 on a full database: recipients x visits delivered
// home-care lines of one office in 2010-11, each visit a code line and every tenth one a
// first-visit addition line (defaults 300 x 300). Measures the 2010-10 home-care form opening
// on a month of 300 visits (contract, calendar, visit list, specific-office units, grant
// claim), the month's totals recomputed, the month row saved, and the 2007-10 mobility form
// opened from the record list on a month of the same size.
//
//     bench_record_form_era [recipients] [visits per recipient] [nostats]

#include "DataModule1.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H1910.h"
#include "Form_ServiceJisseki_H2210.h"
#include "Form_ServiceJisseki_H2404.h"
#include "platform/win/MessageBox.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "records/UnitMonthTotalEra.h"
#include "records/UnitVisitStore.h"
#include "tests/main/units/records/JissekiRows.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace nb::test;

namespace {

constexpr int kOffice = 3;
constexpr int kMonth = 201011;

double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int recipients = argc > 1 ? std::atoi(argv[1]) : 300;
    const int visits = argc > 2 ? std::atoi(argv[2]) : 300;

    nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
    nb::win::MessageRecorder rec;
    rec.setFallbackAnswer(nb::win::MsgResult::Yes);
    auto dm = std::make_unique<TDM1>();
    WorkingDatabase wdb;
    wdb.attach(*dm);
    DM1 = dm.get();
    RegisterRecordForms();

    jissekirows::Rows rows{wdb};
    rows.office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000, 0, 2);
    rows.sichoson(131016, QStringLiteral("千代田区"));
    rows.helper(42, QStringLiteral("山田　花子"));
    // The office is written here as the literal 3 and has to follow kOffice. CAREER_PASS_KBN 2 is
    // repeated by hand in the Grant fields of the computation below.
    wdb.exec(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, "
                            "CAREER_PASS_KBN) VALUES (1, 3, 1, 201010, 999999, 2)"));
    QElapsedTimer fill;
    fill.start();
    for (int r = 1; r <= recipients; ++r) {
        rows.riyousya(r, 1, QStringLiteral("利用者%1").arg(r), QStringLiteral("ﾘﾖｳｼｬ"), 1, 20070401, 20291231,
                      20070401, 20291231, 99999, 0, 99999);
        rows.keiyaku(r, 1, 1, 1, kOffice, 30000, 20070401);
        rows.keiyaku(r, 1, 2, 1, kOffice, 30000, 20070401);
    }
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    int lines = 0;
    {
        nb::db::Query q(db, &tr);
        q.setSql(QStringLiteral(
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
            "  RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, START_JIKAN, END_JIKAN, "
            "  SERVICE_JIKAN, SERVICE_JIKAN_TANI, HELPER_NUMBER, SERVICE_POINT, HONNIN_HUTAN, HELPER_ID1, KASAN_CODE, UNTEN) "
            "VALUES (:ID, :J, :K, :R, 1, :D, :N, :C, 'x', :S, :E, '1:00', 4, 1, :P, 0, 42, :KASAN, 0)"));
        int id = 1;
        // Stores one line and counts it. k alone fixes day and time, so two calls with the same k
        // give two lines of the same visit. The query is shared by the calls, so each call sets
        // all its parameters.
        const auto put = [&](int kind, int r, int k, int code, int points, int kasan) {
            // The last start of a day is 360 + 11 x 90 = 1350 (22:30) and its end 23:30, so no
            // line runs past midnight.
            const int start = 360 + (k % 12) * 90;  // twelve visits a day, 6:00 .. 22:30
            q.paramByName(QStringLiteral("ID")).setInteger(id++);
            q.paramByName(QStringLiteral("J")).setInteger(kOffice);
            q.paramByName(QStringLiteral("K")).setInteger(kind);
            q.paramByName(QStringLiteral("R")).setInteger(r);
            // k = 299 gives 299 / 12 = 24, which is day 25, so the default month leaves five days
            // free. From k = 360 on the days start again at 1 with the same hours.
            q.paramByName(QStringLiteral("D")).setInteger(kMonth * 100 + 1 + (k / 12) % 30);
            q.paramByName(QStringLiteral("N")).setInteger(kind == 1 ? 1 + k % 2 : 1);
            q.paramByName(QStringLiteral("C")).setInteger(code);
            q.paramByName(QStringLiteral("S")).setString(nb::records::StoredTimeText(start));
            q.paramByName(QStringLiteral("E")).setString(nb::records::StoredTimeText(start + 60));
            q.paramByName(QStringLiteral("P")).setInteger(points);
            q.paramByName(QStringLiteral("KASAN")).setInteger(kasan);
            q.execute();
            ++lines;
        };
        for (int r = 1; r <= recipients; ++r) {
            for (int k = 0; k < visits; ++k) {
                put(1, r, k, 111120, 400, 0);
                // k = 0, 10, .. 290 add 30 lines to the 300, at the same day and time as their
                // visit; KASAN_CODE repeats the code there and is 0 on the visit's own line. With
                // the mobility month the defaults come to 300 x 330 + 300 = 99,300 lines.
                if (k % 10 == 0)
                    put(1, r, k, 116020, 200, 116020);
            }
            // Committed per recipient, which keeps each transaction to 330 lines by default.
            tr.commit();
        }
        // Recipient 1 also has a full mobility month.
        for (int k = 0; k < visits; ++k)
            put(2, 1, k, 121111, 100, 0);
        tr.commit();
    }
    std::printf("filled %d recipients, %d lines: %.1f s\n", recipients, lines, fill.elapsed() / 1000.0);
    // Indexes made on the empty table keep the selectivity of an empty table until it is
    // recomputed (a restore does it); "nostats" as third argument measures that case (the
    // month's sums are read through the recipient index either way).
    if (argc <= 3 || std::strcmp(argv[3], "nostats") != 0) {
        for (const char* ix : {"R_SERVICE_MEISAI_IDX1", "R_SERVICE_MEISAI_IDX2", "R_SERVICE_MEISAI_IDX3"}) {
            nb::db::Query st(db, &tr);
            st.setSql(QStringLiteral("SET STATISTICS INDEX ") + QString::fromLatin1(ix));
            st.execute();
        }
        // Committed before anything is timed, so the forms run with the new figures.
        tr.commit();
    }

    // The home-care form is opened without the list, so what it is told about recipient and
    // contract is put together by hand here and has to agree with the rows filled above.
    TRiyousyaInfo r;
    r.RiyousyaId = 1;
    r.HistoryNo = 1;
    r.RiyousyaName = QStringLiteral("利用者1");
    r.HonninGendoYen = 99999;
    TKeiyakuInfo k;
    k.JigyosyaId = kOffice;
    k.JigyosyaName = QStringLiteral("さくら介護");
    k.JigyoServiceNaiyouId = 1;
    // 1000, 2, 1230 and the 99999 above are entered again in the input of the separate computation
    // below; change both together, or the two measurements work on different data.
    k.TiikiWariai = 1000;
    k.TokuteiKasan = 2;
    k.SyoguKaizenRate = 1230;
    k.KeiyakuAmount[1] = 30000;

    // The 2010-10 home-care form opened five times on different recipients; the worst counts.
    double worstOpen = 0, worstTotals = 0, worstSave = 0, worstRead = 0, worstPure = 0;
    std::vector<double> reads;
    int listed = 0;
    QString claim;
    for (int i = 0; i < 5; ++i) {
        // Another recipient each round, so no opening repeats the line reads just made for the
        // round before. Only the id changes; the name stays that of recipient 1. With fewer than
        // five recipients the later rounds find no stored lines.
        r.RiyousyaId = 1 + i;
        auto* f = new TFormServiceJisseki_H2210;
        QElapsedTimer t;
        // Started after the constructor, so the time covers ShowJisseki and the events settled
        // after it.
        t.start();
        const bool ok = f->ShowJisseki(r, k, 1, QDate(2010, 11, 1));
        drive::settle();
        const double s = seconds(t);
        if (!ok) {
            std::fprintf(stderr, "the record form did not open: %s\n",
                         rec.messages().empty() ? "" : qPrintable(rec.last().text));
            return 1;
        }
        worstOpen = std::max(worstOpen, s);
        listed = f->GridList->dataRowCount();
        claim = f->PanelSyoguSeikyuGaku->text();
        for (int j = 0; j < 20; ++j) {
            QElapsedTimer c;
            c.start();
            f->CalcMonthTotals();
            worstTotals = std::max(worstTotals, seconds(c));
        }
        // The two halves of a recompute: the month's line sums read, the era computation.
        const nb::records::TMonthTotalKey key{kOffice, 1, r.RiyousyaId, kMonth};
        for (int j = 0; j < 20; ++j) {
            QElapsedTimer c;
            c.start();
            const nb::records::TMonthLineSums sums = nb::records::ReadMonthLineSums(DM1->db(), DM1->IBTransaction1, key);
            worstRead = std::max(worstRead, seconds(c));
            reads.push_back(seconds(c));
            nb::records::TMonthTotalEraInput e;
            e.Kind = 1;
            e.YMonth = kMonth;
            e.Lines = sums;
            e.TiikiTanka = 1000;
            e.TokuteiKasan = 2;
            e.HonninGendoYen = 99999;
            e.Grant.SyoguKaizenKoufuritu = 1230;
            // Stands for the R_CAREER_PATH row inserted at the start, which is not read from the
            // database for this input.
            e.Grant.CareerPathFound = true;
            e.Grant.CareerPassKbn = 2;
            QElapsedTimer p;
            p.start();
            const nb::records::TMonthTotalsEra t = nb::records::CalcMonthTotalsEra(nb::records::MonthTotalEra_H2210, e);
            worstPure = std::max(worstPure, seconds(p));
            // The filled lines carry points, so a total of 0 or less means nothing was read or
            // computed and the times would be worthless.
            if (t.SouhiyouYen <= 0)
                return 1;
        }
        QElapsedTimer sv;
        sv.start();
        if (!f->SaveMonthTotal()) {
            std::fprintf(stderr, "the month row was not saved\n");
            return 1;
        }
        // Only a save that succeeded is counted; there is one per form, so five readings against
        // the 100 of the totals.
        worstSave = std::max(worstSave, seconds(sv));
        f->close();
        drive::settle();
    }
    // The row count and the claim are those of the last form opened, for recipient 5.
    std::printf("2010-10 home-care form with %d list rows opened (worst of 5): %.3f s (goal 0.2 s)\n", listed, worstOpen);
    std::printf("  totals recomputed (worst of 100): %.1f ms (goal 20 ms); grant claim %s yen\n", worstTotals * 1000,
                qPrintable(claim));
    // Sorted for the median: of 100 readings, index 50 is the upper of the two in the middle. The
    // five rounds have all finished here, so the vector is not empty.
    std::sort(reads.begin(), reads.end());
    std::printf("  of which the line sums read %.1f ms (median %.2f ms), the era computation %.1f us (worst of 100 each)\n",
                worstRead * 1000, reads[reads.size() / 2] * 1000, worstPure * 1e6);
    std::printf("  month row saved (worst of 5): %.1f ms\n", worstSave * 1000);

    // The 2007-10 mobility form from the record list, five times.
    ServiceYMonth = kMonth;
    auto* list = new TFormServiceJissekiList;
    list->show();
    drive::settle();
    double worstIdou = 0;
    for (int i = 0; i < 5; ++i) {
        // Recipient 1 is the only one with mobility lines. The row is looked up again in each
        // round, so a list refreshed by the close before it does no harm.
        drive::selectRow(list->GridList, list->GridList->findRow(0, QStringLiteral("1")));
        drive::click(list->BitBtnEdit);
        QElapsedTimer t;
        t.start();
        drive::click(list->BitBtnGaisyutu);
        drive::settle();
        const double s = seconds(t);
        if (!FormServiceJisseki_H1910) {
            std::fprintf(stderr, "the mobility form did not open: %s\n",
                         rec.messages().empty() ? "" : qPrintable(rec.last().text));
            return 1;
        }
        worstIdou = std::max(worstIdou, s);
        listed = FormServiceJisseki_H1910->GridList->dataRowCount();
        FormServiceJisseki_H1910->close();
        drive::settle();
    }
    delete list;
    std::printf("2007-10 mobility form from the list with %d list rows (worst of 5): %.3f s (goal 0.2 s)\n", listed,
                worstIdou);
    // DM1 does not own the module; it is cleared while dm still holds it, before the locals go.
    DM1 = nullptr;
    return 0;
}
