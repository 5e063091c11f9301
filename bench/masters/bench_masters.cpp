// The master forms on full masters: each form opened to its filled list, a row loaded into
// the entry, the career-path history of an office opened, and the care-worker list laid out,
// on a working database holding municipalities, offices (10 career-path rows each) and care
// workers (defaults 1,741 / 300 / 600).
//
//     bench_masters [municipalities] [offices] [workers]
//
// Each figure is the worst of five runs, in seconds.

#include "DataModule1.h"
#include "Form_Mas_Jigyosya_202404.h"
#include "Form_Mas_Sichoson.h"
#include "Form_Mas_Syokuin.h"
#include "Form_Sub_CareerPath.h"
#include "Rep_Helper.h"
#include "platform/report/PageRenderer.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Measures how long the master forms take on full tables, as the worst of several runs in seconds.
// The fill writes municipalities, offices, career-path rows and care workers in one go, and main
// then attaches the database to the global DM1 before the first form is built. For each master,
// one figure covers creating, showing and deleting the form, and another covers loading a row into
// a form that is kept between runs. The career-path history and the care-worker list are timed in
// the same way. Times at or over 0.3 s are marked in the output but do not change the exit code.
double worstOf(int runs, const std::function<void()>& fn)
{
    double worst = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        worst = std::max(worst, t.nsecsElapsed() / 1e9);
    }
    return worst;
}

// Writes the tables in the order in which they refer to each other: municipalities, then the
// offices that name them, then the career-path rows that name the offices. One query object is
// reused, so each setSql replaces the statement before it, and its parameters must all be set
// again. Nothing is committed until the end.
void fill(nb::test::WorkingDatabase& wdb, int municipalities, int offices, int workers)
{
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE, POST_NUMBER, "
                            "ADDRESS1, TANTO_KA, TEL) VALUES (:ID, :NAME, 1, '100-0001', :ADDR, '障害福祉課', '03-0000-0000')"));
    for (int i = 1; i <= municipalities; ++i) {
        // IDs go up in steps of three from 10003, so they have gaps and differ from the row
        // positions in the list.
        q.paramByName(QStringLiteral("ID")).setInteger(10000 + i * 3);
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("市町村%1").arg(i));
        q.paramByName(QStringLiteral("ADDR")).setString(QStringLiteral("東京都千代田区%1").arg(i));
        q.execute();
    }
    q.setSql(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, START_YEAR_MONTH, SICHOSON_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, "
                            "SIEN_KUBUN_ID, JIGYO_SERVICE_ID, TIIKI_KUBUN_ID, POST_NUMBER, ADDRESS1, TEL, SYOGU_KAIZEN) "
                            "VALUES (:ID, 20060401, :SICHOSON, :NO, :NAME, 1, 1, 1, '100-0001', '東京都', '03-0000-0000', 1)"));
    for (int i = 1; i <= offices; ++i) {
        q.paramByName(QStringLiteral("ID")).setInteger(i);
        // The remainder plus one stays between 1 and the number of municipalities, so every office
        // points to an ID written above. With 1741 municipalities, office 1 gets 10000 + 2 * 3 =
        // 10006.
        q.paramByName(QStringLiteral("SICHOSON")).setInteger(10000 + (i % municipalities + 1) * 3);
        // Always ten characters up to 99,999,999 offices: office 7 becomes 1300000007.
        q.paramByName(QStringLiteral("NO")).setString(QStringLiteral("13%1").arg(i, 8, 10, QLatin1Char('0')));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("事業所%1").arg(i));
        q.execute();
    }
    q.setSql(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, "
                            "CAREER_PASS_KBN) VALUES (:ID, :OFFICE, 1, :S, :E, 1)"));
    for (int i = 1; i <= offices; ++i)
        for (int k = 0; k < 10; ++k) {
            // CAREER_ID starts again at 1 for each office, so a row is identified only together
            // with its JIGYOSYA_ID.
            q.paramByName(QStringLiteral("ID")).setInteger(k + 1);
            q.paramByName(QStringLiteral("OFFICE")).setInteger(i);
            // Adding 100 moves a year-month on by one year. The periods run from April to March
            // without a gap: 201204 to 201303 for k = 0, and 202104 to 202203 for k = 9.
            q.paramByName(QStringLiteral("S")).setInteger(201204 + k * 100);
            q.paramByName(QStringLiteral("E")).setInteger(201303 + k * 100);
            q.execute();
        }
    q.setSql(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, HELPER_KANA, SEX, ENTRY_DATE, "
                            "POST_NUMBER, ADDRESS1, ADDRESS2, TEL1) VALUES (:ID, :NO, :NAME, 'ﾍﾙﾊﾟｰ', 1, 20100401, "
                            "'100-0001', :ADDR, 'ビル1階', '03-0000-0000')"));
    for (int i = 1; i <= workers; ++i) {
        q.paramByName(QStringLiteral("ID")).setInteger(i);
        q.paramByName(QStringLiteral("NO")).setString(QString::number(i));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("職員%1").arg(i));
        q.paramByName(QStringLiteral("ADDR")).setString(QStringLiteral("東京都千代田区%1").arg(i));
        q.execute();
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is created, since Qt chooses its platform plugin there.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int municipalities = argc > 1 ? std::atoi(argv[1]) : 1741;
    const int offices = argc > 2 ? std::atoi(argv[2]) : 300;
    const int workers = argc > 3 ? std::atoi(argv[3]) : 600;
    constexpr int kRuns = 5;

    nb::win::MessageRecorder quiet;  // no box may stop the run
    // Declared before the working database, so it is destroyed after it at the end of main.
    auto dm = std::make_unique<TDM1>();
    nb::test::WorkingDatabase wdb;
    fill(wdb, municipalities, offices, workers);
    wdb.attach(*dm);
    DM1 = dm.get();
    std::printf("%d municipalities, %d offices (10 career-path rows each), %d care workers\n", municipalities, offices,
                workers);

    auto report = [](const char* what, double s) {
        std::printf("%-46s %.3f s%s\n", what, s, s < 0.3 ? "" : "   OVER 0.3 s");
    };
    // Generic, because the three master forms share no type here but all have GridList and
    // BitBtnEditClick. The row must be made current first, as the click takes no row.
    auto loadRow = [](auto* form, int row) {
        form->GridList->setCurrentDataRow(row);
        form->BitBtnEditClick();
    };
    // Set inside the timed lambdas and printed after each figure, which shows that the list was
    // really filled when the time was taken.
    int rows = 0;

    report("municipality master opened to its list", worstOf(kRuns, [&] {
               auto* f = new TFormMasSichoson(nullptr);
               f->show();
               // Handles the events still pending after show, so that work the form has queued
               // counts in the time.
               QCoreApplication::processEvents();
               rows = f->GridList->filledRows();
               delete f;
           }));
    std::printf("  (%d rows listed)\n", rows);
    {
        // One form serves all five runs and is created outside the timer, so the figure leaves out
        // its construction.
        auto* f = new TFormMasSichoson(nullptr);
        report("municipality loaded into the entry", worstOf(kRuns, [&] {
                   // Takes a row from the middle of the list, 870 with the default 1741
                   // municipalities.
                   loadRow(f, municipalities / 2);
                   // Leaves the entry again so that the next run starts from the list. This click
                   // is part of the measured time.
                   f->BitBtnCancelClick();
               }));
        delete f;
    }

    report("office master opened to its list", worstOf(kRuns, [&] {
               auto* f = new TFormMasJigyosya_202404(nullptr);
               f->show();
               QCoreApplication::processEvents();
               rows = f->GridList->filledRows();
               delete f;
           }));
    std::printf("  (%d rows listed)\n", rows);
    {
        auto* f = new TFormMasJigyosya_202404(nullptr);
        report("office loaded into the entry", worstOf(kRuns, [&] {
                   loadRow(f, offices / 2);
                   f->BitBtnCancelClick();
               }));
        report("career-path history of an office opened", worstOf(kRuns, [&] {
                   // The office form stays alive as the owner of the history form, which is
                   // created and deleted in each run.
                   auto* c = new TFormSubCareerPath(f);
                   // With the default 300 offices this passes 150, and the fill wrote ten
                   // career-path rows for each office.
                   c->ShowCareerPath(offices / 2, false);
                   QCoreApplication::processEvents();
                   rows = c->GridList->filledRows();
                   delete c;
               }));
        std::printf("  (%d rows listed)\n", rows);
        delete f;
    }

    report("care-worker master opened to its list", worstOf(kRuns, [&] {
               auto* f = new TFormMasSyokuin(nullptr);
               f->show();
               QCoreApplication::processEvents();
               rows = f->GridList->filledRows();
               delete f;
           }));
    std::printf("  (%d rows listed)\n", rows);
    {
        auto* f = new TFormMasSyokuin(nullptr);
        report("care worker loaded into the entry", worstOf(kRuns, [&] {
                   loadRow(f, workers / 2);
                   f->BitBtnCancelClick();
               }));
        delete f;
    }

    int pages = 0;
    report("care-worker list read and laid out", worstOf(kRuns, [&] {
               TRepHelper rep(nullptr, false);
               rep.LoadRows();
               // Takes the pages in place of a printer, so the figure covers reading and layout
               // without any printing.
               nb::report::RecordingOutput out;
               // The rows are loaded and the report prepared before the job runs. The job then
               // asks IsReportEnd when to stop, and its result is the number of pages.
               rep.ActPrintPrepareExecute(nullptr);
               pages = rep.LightRep1.runPrintJob(out, [&] { return rep.IsReportEnd(); });
           }));
    std::printf("  (%d pages)\n", pages);

    // Cleared while the data module still exists, so the global does not point to a deleted object
    // during the clean-up at the end of main.
    DM1 = nullptr;
    return 0;
}
