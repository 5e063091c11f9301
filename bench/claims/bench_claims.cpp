// The claim run on a working database holding 300 recipients with 60 delivered lines each
// (10 service codes, one month total, one contract) at one office: the whole run (reads,
// build, write), the pure build alone, the claim data form's list, and isql-fb running the same SELECTs on the same file.
//
//   bench_claims [recipients] [lines]      (default 300 60)

#include "claims/UnitSeikyuReader.h"
#include "platform/win/FileOps.h"
#include "tests/support/WorkingDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

using namespace nb::claims;

// Fills a scratch database in one committed transaction, then times the claim code and isql-fb
// over the same rows. The input left by the last whole run feeds the build-only loop, so the whole
// run has to come first. Each figure is the smallest of its repetitions in milliseconds, which
// keeps one slow pass from distorting it. The isql-fb step comes last because the program closes
// its own connection before starting it. An exception from any step prints its text and ends the
// program with exit code 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The default applies only when the argument is absent. Text that is not a number becomes 0
    // through atoi, and the seeding loop then inserts nobody.
    const int recipients = argc > 1 ? std::atoi(argv[1]) : 300;
    const int linesEach = argc > 2 ? std::atoi(argv[2]) : 60;
    // Year times 100 plus month. The seed rows and the isql-fb script carry 202305 as a literal,
    // so a change here alone would make the reads look for a month that has no rows.
    const int m = 202305;
    try {
        // Declared first in the block and so destroyed last, after the transaction and the queries
        // that refer to its connection.
        auto wdb = std::make_unique<nb::test::WorkingDatabase>();
        nb::db::Connection& db = wdb->connection();
        // Municipality 131016 and office 901 are the keys that the recipient, total, detail and
        // contract rows below repeat, so they have to stay in step with those literals.
        wdb->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, 'A')"));
        wdb->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                 "TIIKI_KUBUN_ID, TIIKI_KUBUN_WARIAI_4, NOT_USE, TAJIGYOUSYO) "
                                 "VALUES (901, '1310000901', 'OFFICE', 1, 3, 1072, 0, 0)"));
        // The four insert queries are tied to this transaction, so the whole seeding costs a
        // single commit.
        nb::db::Transaction tr(db);
        tr.start();
        // The query named min is the one for detail lines. The timing code further down writes
        // std::min in full, which keeps the two apart.
        nb::db::Query rin(db, &tr), tin(db, &tr), min(db, &tr), kin(db, &tr);
        rin.setSql(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                  "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE) "
                                  "VALUES (:ID, 1, :NAME, :NO, :KANA, 131016, 3, 20230401, 20240331)"));
        // The amounts fit 60 lines of 200 points: 60 * 200 = 12000, times 10.72 (the office row's
        // 1072) = 128640, of which a tenth is 12864 and the rest 115776. They are literals and do
        // not follow the lines argument. JISSEKI_USED_SU must stay above 0, because the recipient
        // SELECT in the script filters on it.
        tin.setSql(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                  "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, "
                                  "SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                                  "RIYOUSYA_JOUGEN_GAKU, SYOGU_KAIZEN_CODE, SYOGU_KAIZEN_POINT) "
                                  "VALUES (901, 1, :ID, 1, 202305, 20, 12000, 128640, 115776, 12864, 12864, 37200, 116275, 600)"));
        min.setSql(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                  "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                  "SERVICE_NAME, SERVICE_POINT, TEKIYOU) "
                                  "VALUES (:MID, 901, 1, :ID, 1, :D, 1, :CODE, :NAME, 200, :TEKIYOU)"));
        // The start date 20230401 gives 202304 when divided by 100, which is not later than
        // 202305, so the contract passes the month filter in the script.
        kin.setSql(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                                  "KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, "
                                  "HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG) VALUES (:ID, 1, 1, 1, 1, 901, 2700, 20230401, 0, 1, 1, 0)"));
        QStringList checked;
        int mid = 0;
        for (int r = 1; r <= recipients; ++r) {
            // A leading 1 and the number padded to nine digits, ten characters in all: recipient 7
            // becomes 1000000007. The same text goes into the recipient row and into the list
            // handed to the reader, so the two match.
            const QString no = QStringLiteral("1%1").arg(r, 9, 10, QLatin1Char('0'));
            checked << no;
            rin.paramByName(QStringLiteral("ID")).setInteger(r);
            rin.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("利用者%1").arg(r));
            rin.paramByName(QStringLiteral("NO")).setString(no);
            rin.paramByName(QStringLiteral("KANA")).setString(QStringLiteral("ﾘﾖｳｼｬ%1").arg(r));
            rin.execute();
            tin.paramByName(QStringLiteral("ID")).setInteger(r);
            tin.execute();
            kin.paramByName(QStringLiteral("ID")).setInteger(r);
            kin.execute();
            for (int l = 0; l < linesEach; ++l) {
                // The counter runs on across recipients and is not reset: with 60 lines each, the
                // first line of recipient 2 gets 61. Restarting it would repeat ids.
                min.paramByName(QStringLiteral("MID")).setInteger(++mid);
                min.paramByName(QStringLiteral("ID")).setInteger(r);
                min.paramByName(QStringLiteral("D")).setInteger(20230501 + l % 28);
                // Codes 111111 to 111120 in turn, so 60 lines give each code six times.
                min.paramByName(QStringLiteral("CODE")).setInteger(111111 + l % 10);
                min.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("身体介護"));
                // The remark falls on the lines where l % 10 is 0, which are exactly those with
                // code 111111. A code therefore never appears both with and without it, and
                // grouping by code and remark still gives ten groups for each recipient.
                min.paramByName(QStringLiteral("TEKIYOU")).setString(l % 10 == 0 ? QStringLiteral("通院") : QString());
                min.execute();
            }
        }
        // The timed reads receive only the connection and not this transaction, and isql-fb
        // connects from another process, so the rows have to be committed before either looks for
        // them.
        tr.commit();

        // The whole run: read, build, write.
        const QString out = wdb->dir() + QStringLiteral("/SEIKYU.CSV");
        QElapsedTimer t;
        // A start value of 1e9 ms is over eleven days, so the first repetition replaces it.
        double whole = 1e9;
        // Both live outside the loop: the build-only loop reuses the input, and the printed counts
        // come from the last result.
        TSeikyuRunInput in;
        TSeikyuRunResult res;
        for (int rep = 0; rep < 3; ++rep) {
            t.start();
            in = ReadSeikyuInput(db, m, 20230601, 901, checked);
            res = CreateSeikyuFile(in);
            // The copy from std::string to QByteArray is counted in the whole-run time along with
            // the write itself.
            nb::win::writeFileSafely(out, QByteArray::fromStdString(res.FileBytes));
            whole = std::min(whole, t.nsecsElapsed() / 1e6);
        }
        double build = 1e9;
        for (int rep = 0; rep < 5; ++rep) {
            t.start();
            // Takes nothing but the input already in memory, so no query time enters this figure.
            res = CreateSeikyuFile(in);
            build = std::min(build, t.nsecsElapsed() / 1e6);
        }
        std::printf("recipients %d, lines each %d: %d statements, %d data records, %zu bytes\n", recipients,
                    linesEach, res.StatementCount, res.DataCount, res.FileBytes.size());
        std::printf("whole run (read, build, write): %.1f ms\n", whole);
        std::printf("pure build: %.1f ms\n", build);

        // The claim data form's list: the query and the cells of every row.
        double list = 1e9;
        int listed = 0;
        for (int rep = 0; rep < 5; ++rep) {
            t.start();
            listed = 0;
            // The list is read once per repetition, when the loop's range is evaluated. Adding the
            // size test as 0 or 1 counts the rows that have cells and also makes use of each row's
            // result.
            for (const TSeikyuListRow& row : ReadSeikyuList(db, m, 901)) listed += SeikyuListCells(row, 1).size() > 0;
            list = std::min(list, t.nsecsElapsed() / 1e6);
        }
        std::printf("claim list (%d rows, query and cells): %.1f ms\n", listed, list);

        // isql-fb on the same SELECTs, with the values written in.
        QString script = QStringLiteral("SET LIST OFF;\nSELECT * FROM M_JIGYOSYA WHERE JIGYOSYA_ID = 901;\n"
                                        "SELECT T.RIYOUSYA_ID, T.RIYOUSYA_HISTORY_NO, R.RIYOUSYA_NAME, R.JYUKYUSYA_NO, "
                                        "R.GAISYUTU_JYUKYUSYA_NO, R.KANA, R.JIDOU_KANA, R.SIKYU_SICHOSON_ID, "
                                        "R.SYOUGAI_TEIDO_KUBUN, R.KYOTAKU_SUPPLY_START_DATE, R.RIYOUSYA_FUTAN_JIGYOUSYO "
                                        "FROM M_RIYOUSYA R INNER JOIN R_SERVICE_TOTAL T ON (R.RIYOUSYA_ID = T.RIYOUSYA_ID) "
                                        "AND (R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO) WHERE T.SERVICE_YMONTH = 202305 AND "
                                        "T.JISSEKI_USED_SU > 0 AND T.JIGYOSYA_ID = 901 ORDER BY R.SIKYU_SICHOSON_ID, R.KANA, "
                                        "T.R_SERVICE_TOTAL_ID;\nSELECT SICHOSON_ID FROM M_SICHOSON WHERE SICHOSON_ID = 131016;\n");
        // Four statements for each recipient after the three fixed ones above, so 300 recipients
        // make 1203 SELECTs.
        for (int r = 1; r <= recipients; ++r) {
            script += QStringLiteral("SELECT * FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = 202305 AND RIYOUSYA_ID = %1 AND "
                                     "JIGYOSYA_ID = 901 ORDER BY R_SERVICE_TOTAL_ID;\n").arg(r);
            // ORDER BY 9, 8 goes by position in the select list: 9 is KYOTAKU_SERVICE_NAIYO_ID and
            // 8 is CHAR_SERVICE_CODE. A column added before them would change the order without an
            // error. With 60 lines the grouping returns ten rows, each counting 6 lines and 6 *
            // 200 = 1200 points.
            script += QStringLiteral(
                "SELECT JIGYOSYA_ID, SERVICE_CODE, COUNT(SERVICE_CODE) AS SERVICE_COUNT, SERVICE_NAME, "
                "SUM(SERVICE_POINT) AS SERVICE_POINT, SERVICE_CHOUSEI_YEN, COALESCE(TEKIYOU, '') AS TEKIYOU, "
                "(SELECT FIRST 1 T1.CHAR_SERVICE_CODE FROM M_KYOTAKU_SERVICE_CODE AS T1 WHERE T1.SERVICE_CODE = "
                "R_SERVICE_MEISAI.SERVICE_CODE AND SUPPLY_DATE=20230401) AS CHAR_SERVICE_CODE, (SELECT FIRST 1 "
                "T2.KYOTAKU_SERVICE_NAIYO_ID FROM M_KYOTAKU_SERVICE_CODE AS T2 WHERE T2.SERVICE_CODE = "
                "R_SERVICE_MEISAI.SERVICE_CODE AND SUPPLY_DATE=20230401) AS KYOTAKU_SERVICE_NAIYO_ID FROM "
                "R_SERVICE_MEISAI WHERE DIV(SERVICE_DATE, 100) = 202305 AND SERVICE_CODE <> 0 AND RIYOUSYA_ID = %1 "
                "AND JIGYOSYA_ID = 901 GROUP BY JIGYOSYA_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_CHOUSEI_YEN, "
                "COALESCE(TEKIYOU, '') ORDER BY 9, 8;\n").arg(r);
            // The detail lines all carry service 1 and content 1, so DISTINCT reduces them to one
            // row for each recipient.
            script += QStringLiteral("SELECT DISTINCT JIGYO_SERVICE_ID, SERVICE_NAIYO_ID FROM R_SERVICE_MEISAI WHERE "
                                     "DIV(SERVICE_DATE, 100) = 202305 AND RIYOUSYA_ID = %1 AND JIGYOSYA_ID = 901;\n").arg(r);
            script += QStringLiteral("SELECT * FROM M_KEIYAKU WHERE RIYOUSYA_ID = %1 AND RIYOUSYA_HISTORY_NO = 1 AND "
                                     "JIGYOSYA_ID = 901 AND DIV(START_DATE, 100) <= 202305 ORDER BY "
                                     "JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, START_DATE, HENKOU_RIYUU_ID;\n").arg(r);
        }
        const QString scriptPath = wdb->dir() + QStringLiteral("/bench.sql");
        // The script holds only ASCII characters, so its UTF-8 bytes read the same under the
        // SJIS_0208 character set given to isql-fb. Japanese literals added to it would need that
        // encoding instead.
        nb::win::writeFileSafely(scriptPath, script.toUtf8());
        const QString dbPath = wdb->path();
        // The path is taken first, then this process lets go of its connection so that isql-fb can
        // open the file on its own.
        wdb->connection().close();
        double isql = 1e9;
        for (int rep = 0; rep < 3; ++rep) {
            // A new process for each repetition, so the isql-fb figure includes starting the
            // program and connecting as well as the SELECTs.
            QProcess p;
            // The rows are still fetched and formatted but go nowhere, which leaves out the cost
            // of a terminal or a pipe. Standard error is not redirected, so its text can still be
            // read below.
            p.setStandardOutputFile(QProcess::nullDevice());
            t.start();
            p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("SYSDBA"),
                                                 QStringLiteral("-ch"), QStringLiteral("SJIS_0208"),
                                                 QStringLiteral("-i"), scriptPath, dbPath});
            // A value of -1 waits without a limit; the default would give up after 30 seconds.
            p.waitForFinished(-1);
            isql = std::min(isql, t.nsecsElapsed() / 1e6);
            if (p.exitCode() != 0) std::printf("isql-fb: %s\n", p.readAllStandardError().constData());
        }
        // A ratio below 1 means that reading, building and writing the claim together took less
        // time than isql-fb needed for its run of the SELECTs.
        std::printf("isql-fb, the same SELECTs: %.1f ms (whole run / isql = %.2f)\n", isql, whole / isql);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
