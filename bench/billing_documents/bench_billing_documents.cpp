// The contract data file of 5,000 contracts (read, formatted, written to a file) and the
// municipality claim grid of a month with 3,000 month totals in 30 municipalities (the
// dialog's ShowMonth), each timed over a few runs on a working database.
#include "DataModule1.h"
#include "Form_Seikyu_SichosonPrint.h"
#include "UnitKeiyakuData.h"
#include "UnitKeiyakuRead.h"
#include "UnitShare.h"
#include "platform/win/FileOps.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {
// The contracts are spread two to a recipient, so this must be even: 5,000 contracts make 2,500
// recipients. kTotals may be at most kContracts, since a recipient gets no more than two totals.
constexpr int kContracts = 5000;
constexpr int kTotals = 3000;
constexpr int kSichoson = 30;
constexpr int kMonth = 202404;

// Seeds one office, the municipalities, the recipients with their contracts, and the month totals,
// in a single transaction. The constants above set the numbers of rows, and main() relies on the
// contract count when it checks what it read.
void fill(nb::db::Connection& db)
{
    nb::db::Transaction tr(db);
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NAME, JIGYOSYA_NO1, JIGYOSYA_NO2, SIEN_KUBUN_ID,"
                            " JIGYO_SERVICE_ID, SITEI_KIJYUN_KUBUN_ID, NOT_USE, TAJIGYOUSYO)"
                            " VALUES (1, :NAME, '1312345678', '1', 1, 1, 1, 0, 0)"));
    q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("ひまわり居宅介護"));
    q.execute();
    nb::db::Query s(db, &tr);
    s.setSql(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) VALUES (:ID, :NAME, 1)"));
    for (int i = 0; i < kSichoson; ++i) {
        // Ids run from 131000 to 131029; the recipients below refer to them through the same base
        // number.
        s.paramByName(QStringLiteral("ID")).setInteger(131000 + i);
        s.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("市町村%1").arg(i + 1));
        s.execute();
    }
    nb::db::Query r(db, &tr);
    r.setSql(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, USED_FLAG, RIYOUSYA_NAME, KANA, HOU_KUBUN,"
                            " JYUKYUSYA_NO, SIKYU_SICHOSON_ID) VALUES (:ID, 1, 1, :NAME, :KANA, 1, :NO, :SI)"));
    nb::db::Query k(db, &tr);
    // :SVC stands in two columns, the contract service and the entry number, so the two contracts
    // of a recipient differ in both. The start date 20060401 lies before the date 20060915 with
    // which main() reads the contracts.
    k.setSql(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID,"
                            " HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, USED_SERVICE_SU,"
                            " HENKOU_RIYUU_ID, KISAI_NO, YOBI_KUBUN, OUTPUT_FLAG, OUTPUT_DATE)"
                            " VALUES (:ID, 1, 1, :SVC, 1, 1, 1805, 20060401, 0, 0, 1, :SVC, 0, 0, 0)"));
    nb::db::Query t(db, &tr);
    t.setSql(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO,"
                            " SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN,"
                            " HONNIN_RIYOUSYA_HUTAN, JOSEI_JITITAI) VALUES (1, 1, :ID, 1, :MONTH, 10, 1234, 12340, 11106, 1234, 0)"));
    for (int i = 1; i <= kContracts / 2; ++i) {
        r.paramByName(QStringLiteral("ID")).setInteger(i);
        r.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("利用者　%1").arg(i));
        r.paramByName(QStringLiteral("KANA")).setString(QStringLiteral("ﾘﾖｳｼｬ %1").arg(i, 4, 10, QLatin1Char('0')));
        // The number is padded with zeros to ten digits: recipient 42 gets 0000000042.
        r.paramByName(QStringLiteral("NO")).setString(QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
        // Deals the recipients out in turn: 29 goes to 131029, 30 to 131000 and 31 to 131001. Each
        // municipality ends up with 83 or 84 of the 2,500.
        r.paramByName(QStringLiteral("SI")).setInteger(131000 + i % kSichoson);
        r.execute();
        for (int svc = 1; svc <= 2; ++svc) {
            k.paramByName(QStringLiteral("ID")).setInteger(i);
            k.paramByName(QStringLiteral("SVC")).setInteger(svc);
            k.execute();
        }
        // With the present constants this holds for each recipient, which gives 2,500 totals. It
        // limits the count if kTotals is set below the number of recipients.
        if (i <= kTotals) {
            t.paramByName(QStringLiteral("ID")).setInteger(i);
            t.paramByName(QStringLiteral("MONTH")).setInteger(kMonth);
            t.execute();
        }
    }
    // The rest of the 3,000 totals: a second service of the first recipients.
    nb::db::Query t2(db, &tr);
    // These rows carry service 2 where the first set carries 1, so a recipient with two totals has
    // one for each service in the same month.
    t2.setSql(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO,"
                             " SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN,"
                             " HONNIN_RIYOUSYA_HUTAN, JOSEI_JITITAI) VALUES (1, 2, :ID, 1, :MONTH, 10, 1000, 10000, 9000, 1000, 0)"));
    // 3,000 - 2,500 = 500 further totals, for recipients 1 to 500. When the first loop has already
    // reached kTotals, the bound is zero or less and nothing is added.
    for (int i = 1; i <= kTotals - kContracts / 2; ++i) {
        t2.paramByName(QStringLiteral("ID")).setInteger(i);
        t2.paramByName(QStringLiteral("MONTH")).setInteger(kMonth);
        t2.execute();
    }
    tr.commit();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto wdb = std::make_unique<nb::test::WorkingDatabase>();
    fill(wdb->connection());
    DM1 = new TDM1;
    wdb->attach(*DM1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keiyaku.csv"));

    // Starts far above any expected time in milliseconds, so the first run replaces it.
    double best = 1e9;
    std::size_t bytes = 0;
    // One run covers the whole path: reading the contracts, encoding them and writing the file.
    // The same path is written each time, so later runs replace an existing file.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        // The same date goes to the reading and to the encoding; keep the two equal when changing
        // it.
        const auto rows = nb::billing::ReadKeiyakuRows(DM1->db(), {20060915, 0, 0, 0}, nb::billing::TKeiyakuOrder::DataFile);
        const QByteArray data = nb::billing::EncodeKeiyakuData(rows, 20060915);
        if (!nb::win::writeFileSafely(path, data)) return 1;
        // Taken before the row check, so the check does not count towards the time.
        best = std::min(best, t.nsecsElapsed() / 1e6);
        bytes = std::size_t(data.size());
        // Guards the meaning of the figure: if the reading left out some of the seeded contracts,
        // the time would be that of a smaller job, so the benchmark stops.
        if (rows.size() != kContracts) { std::printf("rows %zu\n", rows.size()); return 1; }
    }
    std::printf("contract data file, %d contracts (%zu bytes): %.1f ms (best of 3)\n", kContracts, bytes, best);

    // The shared month is set before the form is constructed, and ShowMonth() is then given the
    // same month.
    ServiceYMonth = kMonth;
    auto form = std::make_unique<TFormSeikyuSichosonPrint>();
    best = 1e9;
    // The form is built once, outside the timing. The runs after the first one refill a grid that
    // already shows the month.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        form->ShowMonth(kMonth);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    std::printf("municipality claim grid, %d totals in %d municipalities: %.1f ms (best of 5)\n", kTotals, kSichoson, best);
    // Pushes the figures out before the teardown begins.
    std::fflush(stdout);
    // The form reads through the data module; the working database detaches the data module
    // at its end: so the form goes first, then the database, and the data module last.
    form.reset();
    wdb.reset();
    delete DM1;
    // The pointer is global, so it is cleared to keep code that runs at exit from finding a
    // deleted module.
    DM1 = nullptr;
    return 0;
}
