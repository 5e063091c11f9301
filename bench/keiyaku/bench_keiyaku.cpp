// Contracts at office scale on an embedded working database: 1,000 recipients with 12
// contract rows each on 6 sub-services (an older contract and the running one). Prints the
// time the October 2006 contract form takes to open a recipient with every grid filled
// (average over 50 recipients), and the time of a bulk end over the 6,000 running contracts
// (plan and writes in one unit of work, committed). Usage: bench_keiyaku [recipients]

#include "DataModule1.h"
#include "Form_Jukyusya_Keiyaku_H1810.h"
#include "UnitKeiyakuStore.h"
#include "platform/widgets/StringGridEx.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace nb::contracts;

// Fills an embedded database with recipients and contracts, then times two operations on it:
// opening recipients in the contract form, and ending the running contracts in bulk. The data is
// committed before the global DM1 is attached, and the form and the bulk end both work through
// DM1. The form part comes first because the bulk end changes the contracts that the form shows.
// An exception from either part is printed and turns the exit code into 1.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int recipients = argc > 1 ? std::atoi(argv[1]) : 1000;
    try {
        nb::test::WorkingDatabase wdb;
        auto& c = wdb.connection();
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, SIEN_KUBUN_ID, JIGYO_SERVICE_ID, NOT_USE)"
                                " VALUES (1, 'ヘルパーステーション', 1, 1, 0)"));
        // Two queries, so that each keeps its own SQL and parameters while the loop alternates
        // between a recipient and its contracts.
        nb::db::Query r(c), k(c);
        r.setSql(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, KANA, SEX, HOU_KUBUN, USED_FLAG,"
                                " JYUKYUSYA_NO, KYOTAKU_SINTAI_MINUTE, KYOTAKU_KAJI_MINUTE, KYOTAKU_IDO_MINUTE,"
                                " KYOTAKU_IDOSINTAI_MINUTE, KYOTAKU_NITIJYO_MINUTE, GAISYUTU_SINTAI_MINUTE) VALUES"
                                " (:ID, 1, '利用者', :KANA, 1, 1, 1, :NO, 600, 600, 600, 600, 600, 600)"));
        k.setSql(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID,"
                                " HISTORY_NO, ENTRY_DATE, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, USED_SERVICE_SU,"
                                " HENKOU_RIYUU_ID, KISAI_NO, YOBI_KUBUN, OUTPUT_FLAG) VALUES (:ID, 1, :K, :S, :H, 20060401, 1,"
                                " 600, :START, :END, 0, :R, :NO, 0, 0)"));
        // Pairs of JIGYO_SERVICE_NAIYOU_ID and KEIYAKU_SERVICE_ID. Six pairs with two history rows
        // each make the 12 contracts of a recipient.
        const std::pair<int, int> subs[6] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}};
        for (int id = 1; id <= recipients; ++id) {
            r.paramByName(QStringLiteral("ID")).setInteger(id);
            r.paramByName(QStringLiteral("KANA")).setString(QStringLiteral("ﾘﾖｳｼｬ%1").arg(id, 5, 10, QLatin1Char('0')));
            r.paramByName(QStringLiteral("NO")).setString(QString::number(1000000000 + id));
            r.execute();
            // KISAI_NO runs on across the sub-services, from 1 to 12 for each recipient. Odd
            // numbers fall on the older contract and even ones on the running contract.
            int no = 0;
            for (const auto& [kind, sub] : subs)
                for (int h = 1; h <= 2; ++h) {
                    k.paramByName(QStringLiteral("ID")).setInteger(id);
                    k.paramByName(QStringLiteral("K")).setInteger(kind);
                    k.paramByName(QStringLiteral("S")).setInteger(sub);
                    k.paramByName(QStringLiteral("H")).setInteger(h);
                    k.paramByName(QStringLiteral("START")).setInteger(h == 1 ? 20050401 : 20060401);
                    // The older contract ends on 20060331, the day before the next one starts.
                    // END_DATE 0 marks the running contract as open.
                    k.paramByName(QStringLiteral("END")).setInteger(h == 1 ? 20060331 : 0);
                    k.paramByName(QStringLiteral("R")).setInteger(h == 1 ? 1 : 3);
                    k.paramByName(QStringLiteral("NO")).setInteger(++no);
                    k.execute();
                }
        }
        c.defaultTransaction().commit();

        DM1 = new TDM1;
        wdb.attach(*DM1);
        auto* form = new TFormRiyousyaKeiyaku_H1810;
        form->show();
        const int samples = std::min(50, recipients);
        qint64 total = 0;
        for (int i = 0; i < samples; ++i) {
            // Spreads the samples over the list. With 1000 recipients and 50 samples the step is
            // 20, so the IDs are 1, 21, 41 and so on up to 981. The row is looked up by ID, so the
            // sort order of the list does not matter.
            const int row = form->GridList->findRow(0, QString::number(1 + i * (recipients / samples)));
            form->GridList->setCurrentDataRow(row);
            QElapsedTimer t;
            t.start();
            // Only this click is timed. Finding and selecting the row come before the timer, and
            // the check and the cancel come after it.
            form->BitBtnEditClick();
            total += t.nsecsElapsed();
            // The pair (1, 1) was given two contracts, so any other count means that the time just
            // taken was not for a filled grid.
            if (form->slot(1, 1).rows.size() != 2) throw std::runtime_error("grid not filled");
            form->BitBtnCancelClick();
        }
        std::printf("open a recipient (12 rows, every grid filled): %.2f ms average over %d\n",
                    double(total) / samples / 1e6, samples);
        delete form;

        QElapsedTimer t;
        t.start();
        int written = 0;
        {
            // The timer is already running when the unit of work opens, so the figure covers
            // loading the keys, planning, writing and the commit.
            TDM1::Work w(*DM1);
            // The new period starts on 20061001, so contracts are ended on the day before,
            // 20060930. The same end date must go to both the plan and the writes.
            const TBulkEndPlan plan = PlanBulkEnd(LoadAllKeiyakuKeys(w.db(), &w.tr()), 20061001, 20060930);
            written = ApplyBulkEnd(w.db(), &w.tr(), plan.rows, 20060930);
            w.commit();
        }
        std::printf("bulk end of %d running contracts (%d rows in the table): %.1f ms\n", written, recipients * 12,
                    double(t.nsecsElapsed()) / 1e6);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_keiyaku: %s\n", e.what());
        return 1;
    }
    return 0;
}
