// The service provision record file on a working database holding 300 recipients with 60
// visit rows each (18,000 rows: single visits, two-band visits and two-worker visits, with a
// first-time addition on some) at one office: the database read, the file build and the safe
// write measured apart, and the whole action.
//
//   bench_jisseki_file [recipients] [rows]      (default 300 60)

#include "claims/UnitSeikyuReader.h"
#include "platform/win/FileOps.h"
#include "tests/support/WorkingDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace nb::claims;

// Seeds one office with recipients and paired visit rows, then times reading, building and writing
// one after the other. The stages feed each other: the last read supplies the build, and the last
// build supplies the bytes to write, so their order matters. The whole action is then timed
// through a single call that does its own reading and building. Each figure is the best of its
// repetitions in milliseconds. An outcome other than written, or an exception, ends the program
// with exit code 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int recipients = argc > 1 ? std::atoi(argv[1]) : 300;
    const int rowsEach = argc > 2 ? std::atoi(argv[2]) : 60;
    const int m = 202305;
    try {
        auto wdb = std::make_unique<nb::test::WorkingDatabase>();
        nb::db::Connection& db = wdb->connection();
        wdb->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, 'A')"));
        wdb->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                 "NOT_USE, TAJIGYOUSYO) VALUES (901, '1310000901', 'OFFICE', 1, 0, 0)"));
        // Registers codes 111111 to 111120, the same ten that the visit rows cycle through, with
        // SERVICE_SIKAKU going 1, 2, 3 in turn. The marker %2 stands twice in the text and one arg
        // call fills both, so the number and its character form agree.
        for (int c = 0; c < 10; ++c)
            wdb->exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, "
                                     "SERVICE_SIKAKU, CHAR_SERVICE_CODE) VALUES (%1, 20210401, %2, %3, '%2')")
                          .arg(c + 1).arg(111111 + c).arg(c % 3 + 1));
        // All recipient, total and visit inserts share this transaction and become visible to the
        // reads at its single commit.
        nb::db::Transaction tr(db);
        tr.start();
        nb::db::Query rin(db, &tr), tin(db, &tr), min(db, &tr);
        rin.setSql(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                  "SIKYU_SICHOSON_ID) VALUES (:ID, 1, :NAME, :NO, :KANA, 131016)"));
        tin.setSql(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                  "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU) VALUES (901, 1, :ID, 1, 202305, 20)"));
        min.setSql(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                  "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                  "START_JIKAN, END_JIKAN, HELPER_NUMBER, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, "
                                  "KASAN_CODE, TEKIYOU, UNTEN) "
                                  "VALUES (:MID, 901, 1, :ID, 1, :D, 1, :CODE, :S, :E, :H, 2, :B, :K, :TEKIYOU, 0)"));
        QStringList checked;
        int mid = 0, additions = 0;
        for (int r = 1; r <= recipients; ++r) {
            // Ten characters, a 1 and nine padded digits: recipient 12 becomes 1000000012. The
            // same text is stored and put on the list passed to the reader.
            const QString no = QStringLiteral("1%1").arg(r, 9, 10, QLatin1Char('0'));
            checked << no;
            rin.paramByName(QStringLiteral("ID")).setInteger(r);
            rin.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("利用者%1").arg(r));
            rin.paramByName(QStringLiteral("NO")).setString(no);
            rin.paramByName(QStringLiteral("KANA")).setString(QStringLiteral("ﾘﾖｳｼｬ%1").arg(r));
            rin.execute();
            tin.paramByName(QStringLiteral("ID")).setInteger(r);
            tin.execute();
            // Rows in pairs: a two-band visit (bands 1 and 2 of one worker) on even pairs, a
            // two-worker visit (workers 1 and 2) on odd ones; two visits a day.
            for (int l = 0; l < rowsEach; ++l) {
                // Rows 2n and 2n + 1 share a pair number and with it their date, hours and
                // ordinary code. Rows 4 and 5 are pair 2, a two-band visit; rows 6 and 7 are pair
                // 3, a two-worker visit.
                const int pair = l / 2;
                const bool twoWorker = pair % 2 == 1;
                // Even pairs run from 8 to 10 and odd pairs from 14 to 16, so the two visits of a
                // day do not overlap.
                const int hour = 8 + (pair % 2) * 6;
                // Only the last row of every fifth recipient, which makes 60 additions for 300
                // recipients. It takes the place of an ordinary row and does not add one, so the
                // row count stays as asked.
                const bool addition = l == rowsEach - 1 && r % 5 == 0;
                min.paramByName(QStringLiteral("MID")).setInteger(++mid);
                min.paramByName(QStringLiteral("ID")).setInteger(r);
                // Two pairs share a day, so pairs 0 and 1 fall on the 1st and pairs 2 and 3 on the
                // 2nd. Sixty rows reach the 15th, and the remainder keeps larger counts within
                // May's 31 days.
                min.paramByName(QStringLiteral("D")).setInteger(20230501 + (pair / 2) % 31);
                min.paramByName(QStringLiteral("CODE")).setInteger(addition ? 116020 : 111111 + pair % 10);
                // No fill character is given, so a one-digit hour is padded with a space: 8
                // becomes a space followed by 8:00, and 14 becomes 14:00.
                min.paramByName(QStringLiteral("S")).setString(QStringLiteral("%1:00").arg(hour, 2));
                min.paramByName(QStringLiteral("E")).setString(QStringLiteral("%1:00").arg(hour + 2, 2));
                // Within a pair exactly one of the two numbers changes. A two-worker pair has
                // workers 1 and 2 in band 1; a two-band pair has worker 1 in bands 1 and 2.
                min.paramByName(QStringLiteral("H")).setInteger(twoWorker ? 1 + l % 2 : 1);
                min.paramByName(QStringLiteral("B")).setInteger(twoWorker ? 1 : 1 + l % 2);
                min.paramByName(QStringLiteral("K")).setInteger(addition ? 1 : 0);
                min.paramByName(QStringLiteral("TEKIYOU")).setString(l % 10 == 0 ? QStringLiteral("通院") : QString());
                min.execute();
                // The flag counts as 0 or 1, so the printed number of additions is what was really
                // inserted.
                additions += addition;
            }
        }
        // Needed before the timed reads, which are given the connection but not this transaction.
        tr.commit();

        QElapsedTimer t;
        double read = 1e9, build = 1e9, write = 1e9, whole = 1e9;
        // Kept outside the loops because each stage takes over what the stage before it left here.
        TJissekiRunInput in;
        TSeikyuRunResult res;
        const QString out = wdb->dir() + QStringLiteral("/JISSEKI.CSV");
        for (int rep = 0; rep < 3; ++rep) {
            t.start();
            in = ReadJissekiInput(db, m, 20230601, 901, checked);
            read = std::min(read, t.nsecsElapsed() / 1e6);
        }
        for (int rep = 0; rep < 5; ++rep) {
            t.start();
            // Works from the input in memory alone, so the database has no part in this figure.
            res = CreateJissekiFile(in);
            build = std::min(build, t.nsecsElapsed() / 1e6);
        }
        for (int rep = 0; rep < 3; ++rep) {
            t.start();
            // The copy of the file's bytes into a QByteArray is counted as part of the write.
            nb::win::writeFileSafely(out, QByteArray::fromStdString(res.FileBytes));
            write = std::min(write, t.nsecsElapsed() / 1e6);
        }
        for (int rep = 0; rep < 3; ++rep) {
            t.start();
            // The output path is supplied through a callable. This call is given neither the input
            // nor the result held above, so its time covers the full work from the database to the
            // file.
            const TSeikyuWriteOutcome o = WriteJissekiFile(db, m, 20230601, 901, checked, [&] { return out; });
            whole = std::min(whole, t.nsecsElapsed() / 1e6);
            // Tested after the clock has been read, so the check costs the figure nothing.
            // Stopping here keeps a run that wrote no file from being reported as a time.
            if (o.Kind != TSeikyuWriteOutcome::Written) {
                std::fprintf(stderr, "not written: %s\n", o.Message.toUtf8().constData());
                return 1;
            }
        }
        // Counts the visit rows in the input from the last read, so the printed number shows what
        // the reader delivered and can be compared with recipients times rows.
        std::size_t rows = 0;
        for (const TJissekiTotal& tt : in.Totals) rows += tt.Visits.size();
        std::printf("recipients %d, rows each %d (%d additions): %zu visit rows read, %d data records, %zu bytes\n",
                    recipients, rowsEach, additions, rows, res.DataCount, res.FileBytes.size());
        std::printf("database read: %.1f ms\n", read);
        std::printf("file build: %.1f ms\n", build);
        std::printf("safe write: %.1f ms\n", write);
        std::printf("whole action (read, build, write): %.1f ms (target 1000 ms)\n", whole);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_jisseki_file: %s\n", e.what());
        return 1;
    }
    return 0;
}
