// The recipient register and ledger on a working database of 1,000 recipients with three
// histories each and 200,000 visit lines: the register's list, loading one recipient,
// deleting the recipient with 3,600 visit lines and their non-benefit lines, and the ledger
// of 700 recipients (100 pages) laid out.
#include "DataModule1.h"
#include "Form_Mas_Riyousya_H1810.h"
#include "Rep_MasRiyousya_H1804.h"
#include "UnitRiyousyaStore.h"
#include "platform/report/PageRenderer.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
// Later steps use fixed ids: recipient 500 is loaded and the ledger takes ids up to 701, so this
// must not fall below 701.
constexpr int kRecipients = 1000;
// The total for all recipients, with the lines of recipient 1 included.
constexpr int kLines = 200000;
constexpr int kBigLines = 3600;   // recipient 1

// Writes all rows in one transaction with three statements that are set once and get new values
// for each row. The ids are counted here, so the same data arises on each run.
void fill(nb::db::Connection& db)
{
    nb::db::Transaction tr(db);
    nb::db::Query r(db, &tr);
    r.setSql(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, USED_FLAG, RIYOUSYA_NAME, KANA, HOU_KUBUN, "
                            "JYUKYUSYA_NO, SEX, BIRTH_DAY, KOUHU_DATE, SIKYU_SUPPLY_DATE, SIKYU_SICHOSON_ID, HONNIN_GENDO_YEN, "
                            "KYOTAKU_SINTAI_MINUTE, NON_DISPLAY) VALUES (:ID, :H, :U, :NAME, :KANA, :CAT, :NO, 1, 19600101, "
                            "20061001, 20061001, 1, 9300, 600, 0)"));
    for (int i = 1; i <= kRecipients; ++i)
        for (int h = 1; h <= 3; ++h) {
            r.paramByName(QStringLiteral("ID")).setInteger(i);
            r.paramByName(QStringLiteral("H")).setInteger(h);
            // Only the third history is marked as used, so each recipient has one current history
            // and two older ones.
            r.paramByName(QStringLiteral("U")).setInteger(h == 3 ? 1 : 0);
            r.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("利用者　%1").arg(i));
            // Four digits with leading zeros make the readings sort as text in the order of the
            // ids, up to the 1,000 recipients.
            r.paramByName(QStringLiteral("KANA")).setString(QStringLiteral("ﾘﾖｳｼｬ %1").arg(i, 4, 10, QLatin1Char('0')));
            // Recipients 1 to 700 get category 1 and the other 300 category 2, so the register
            // holds both.
            r.paramByName(QStringLiteral("CAT")).setInteger(i <= 700 ? 1 : 2);
            r.paramByName(QStringLiteral("NO")).setString(QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
            r.execute();
        }
    nb::db::Query v(db, &tr);
    v.setSql(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_DATE) VALUES (:MID, 1, 1, :ID, :H, :D)"));
    nb::db::Query g(db, &tr);
    g.setSql(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_GAI_MEISAI_ID, SERVICE_MEISAI_ID, RIYOUSYA_ID) "
                            "VALUES (:GID, :MID, :ID)"));
    int gid = 0;
    for (int mid = 1; mid <= kLines; ++mid) {
        // Recipient 1 has 3,600 lines over its three histories; the rest share the others.
        const int id = mid <= kBigLines ? 1 : 2 + (mid - kBigLines) % (kRecipients - 1);
        v.paramByName(QStringLiteral("MID")).setInteger(mid);
        v.paramByName(QStringLiteral("ID")).setInteger(id);
        // The lines rotate through histories 1 to 3, so recipient 1 has 1,200 in each and the
        // delete has to reach all three.
        v.paramByName(QStringLiteral("H")).setInteger(1 + mid % 3);
        v.paramByName(QStringLiteral("D")).setInteger(20061001 + mid % 28);
        v.execute();
        // Each line of recipient 1 gets a non-benefit line, and of the others every tenth. That
        // makes 3,600 and 19,640, or 23,240 in all.
        if (mid % 10 == 0 || id == 1) {
            g.paramByName(QStringLiteral("GID")).setInteger(++gid);
            g.paramByName(QStringLiteral("MID")).setInteger(mid);
            g.paramByName(QStringLiteral("ID")).setInteger(id);
            g.execute();
        }
    }
    tr.commit();
}

// Reads the clock without stopping it, so a step must call restart first to be timed alone.
double seconds(QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Without a buffer each result appears as soon as it is printed, even when the output goes to
    // a file or pipe and a later step takes long.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Held by pointer, so that main can end the database at a chosen moment, before the data
    // module is deleted.
    auto wdb = std::make_unique<nb::test::WorkingDatabase>();
    QElapsedTimer t;
    t.start();
    fill(wdb->connection());
    std::printf("fill: %.1f s\n", seconds(t));
    DM1 = new TDM1;
    wdb->attach(*DM1);

    auto* form = new TFormMasRiyousya_H1810(nullptr);
    // The clock starts after the form is built, so the list figure covers the loading only.
    t.restart();
    constexpr int kRuns = 5;
    for (int i = 0; i < kRuns; ++i) form->LoadList();
    std::printf("register list (%d recipients, 3 histories each): %.3f s\n", form->GridList->filledRows(),
                seconds(t) / kRuns);
    t.restart();
    for (int i = 0; i < kRuns; ++i) {
        // The input is cleared before each load, so that no pass starts with the fields the last
        // one filled. Clearing is part of the printed time.
        form->ClearInput();
        form->LoadRecipient(500, -1);
    }
    std::printf("load one recipient: %.1f ms\n", seconds(t) / kRuns * 1000);

    const auto count = [&](const char* sql) { return wdb->scalar(QLatin1String(sql)).toInt(); };
    // Both counts are taken before the delete, since the rows are gone afterwards. The fill gives
    // 3,600 for each.
    const int lines = count("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 1");
    const int gai = count("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI WHERE RIYOUSYA_ID = 1");
    t.restart();
    {
        TDM1::Work w(*DM1);
        nb::recipients::DeleteRecipient(w.db(), &w.tr(), 1, -1);
        // The commit lies inside the timed part, so the figure is for a delete that is really
        // stored.
        w.commit();
    }
    std::printf("delete a recipient with %d visit lines and %d non-benefit lines: %.3f s (left: %d, %d)\n", lines, gai,
                seconds(t), count("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = 1"),
                count("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI WHERE RIYOUSYA_ID = 1"));
    delete form;

    // The ledger of 700 recipients: the work rows stored and read back, then every page laid out.
    std::vector<int> ids;
    // Starts at 2 because recipient 1 has just been deleted; 2 to 701 makes 700 recipients.
    for (int i = 2; i <= 701; ++i) ids.push_back(i);
    t.restart();
    std::vector<nb::recipients::TRiyousyaRow> rows;
    {
        TDM1::Work w(*DM1);
        // The ids are stored first because LoadLedgerRows is not given them: it takes them from
        // the stored work rows. Both calls use the same transaction.
        nb::recipients::StoreLedgerIds(w.db(), &w.tr(), ids);
        rows = nb::recipients::LoadLedgerRows(w.db(), &w.tr());
        w.commit();
    }
    // Taken before the report is built, so that building it counts neither as reading nor as
    // layout.
    const double read = seconds(t);
    auto* rep = new TRepMasRiyousya_H1804(nullptr);
    t.restart();
    rep->SetRows(rows);
    rep->SetHeading(QStringLiteral("法別【身体】"));
    // The pages go to a recording output and not to a printer, so no device affects the time.
    nb::report::RecordingOutput out;
    rep->ActPrintPrepareExecute(nullptr);
    // Puts the master rows back at the first one after the preparation. The job then asks
    // IsReportEnd when to stop; 700 recipients on 100 pages means seven to a page.
    rep->sqlMast.first();
    const int pages = rep->LightRep1.runPrintJob(out, [&] { return rep->IsReportEnd(); });
    std::printf("ledger: %zu recipients read in %.3f s; %d pages laid out in %.3f s\n", rows.size(), read, pages, seconds(t));
    delete rep;
    wdb.reset();  // detaches the data module first
    delete DM1;
    // Cleared so that the global does not point at the deleted module.
    DM1 = nullptr;
    return 0;
}
