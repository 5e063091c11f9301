// Every action linear in its own work: an office of 3,000 recipients with ten years of visits
// (about 2.16M lines) beside one of 300 (216k lines), and the claim file of an office of 5,000
// recipients. Each action is timed on both offices and against its floor, in turns:
//   claim     the claim file of the month (read, build, write); on the first round its bytes
//             are checked against the file the recipients' own reads give
//   jisseki   the service provision record file of the month
//   form      one recipient's record form opened from the record list (a 60-line month); the
//             list is shown and idle first, so it has built the form's widgets ahead, as it
//             does while the clerk looks at it
//   save      a visit saved on five days
//   totals    the month totals of every recipient recomputed and saved (one commit)
//   list      the record list of the month filled
//   meisai    the statements of the month read and built
//   reads     the month reads of the record form alone (no widgets)
// Floors: one plain query through nb::db of the same rows (every column read), for the save
// one synced write of the same bytes (five lines of 256 bytes, written and fsync'd).
// Each figure is the median of the rounds. The offices are built once with bulk inserts
// (one statement per month) into files beside this program ("scale-<n>-<steps>.fdb") and
// copied before each run, so reruns reuse them. They keep the index statistics of empty
// tables (the seed's), the case the plans must hold in; "stats" recomputes them first.
// The last line:
//   scale: growth <claim> <form> <save> <totals> floor <claim> <form> <save> <totals>
// growth = time at 3,000 / time at 300; floor = time / floor at 3,000.
//
//     bench_scale [rounds, default 3] [stats] [plans] [action ...]
// "plans" prints, on the first round, the access plan of every statement each action prepares
// on the office of 3,000 (once per statement text). Naming actions (claim, form, save ...)
// times only those; the claim file of 5,000 recipients runs with the claim.

#include "DataModule1.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H2404.h"
#include "bench/RecordsBench.h"
#include "claims/UnitJissekiFile.h"
#include "claims/UnitSeikyuFile.h"
#include "claims/UnitSeikyuReader.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/db/Planning.h"
#include "platform/win/FileOps.h"
#include "platform/win/MessageBox.h"
#include "records/UnitJissekiList.h"
#include "records/UnitJissekiMonth.h"
#include "records/UnitMonthTotal.h"
#include "records/UnitVisitStore.h"
#include "statements/UnitKyufuMeisai.h"
#include "statements/UnitKyufuMeisaiQuery.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"
#include "upgrader/DBChangeList.h"
#include "upgrader/DBChangeRun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace nb::test;

namespace {

constexpr int kOffice = 1;
constexpr int kMonth = 202410;     // the month every action works on
constexpr int kClaimDate = 20241110;
constexpr int kFull = 5;           // recipients 1 .. 5 have 60 lines in kMonth, the others 6 a month

int monthOf(int last, int back)  // `back` months before `last`
{
    int y = last / 100, m = last % 100 - back;
    while (m < 1) {
        m += 12;
        --y;
    }
    return y * 100 + m;
}

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void exec(nb::db::Connection& db, nb::db::Transaction& tr, const QString& sql)
{
    db.executeImmediate(sql, &tr);
}

// An office of `recipients` recipients with `months` months of lines up to kMonth, written
// with one block per month (the numbers are this program's own).
void fill(WorkingDatabase& wdb, int recipients, int months)
{
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction tr(db);
    tr.start();
    {
        nb::db::Query q(db, &tr);
        q.setSql(QStringLiteral(
            "INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NO2, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
            "  TIIKI_KUBUN_ID, JIGYO_SERVICE_ID, TIIKI_KUBUN_WARIAI, TIIKI_KUBUN_WARIAI_2, TIIKI_KUBUN_WARIAI_3, "
            "  TIIKI_KUBUN_WARIAI_4, TIIKI_KUBUN_WARIAI_5, SYOGU_KAIZEN, TOKUTEI_KASAN, SYONINSYA, NOT_USE, TAJIGYOUSYO) "
            "VALUES (1, '1310000001', '', :NAME, 1, 3, 1, 1000, 1000, 1000, 1000, 1000, 0, 0, 0, 0, 0)"));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("さくら介護"));
        q.execute();
        q.setSql(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) "
                                "VALUES (131016, :NAME, 11)"));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("千代田区"));
        q.execute();
        recordsbench::insertHelper(q);
        recordsbench::insertBodyCareCodes(q, kMonth, QStringLiteral("居介身体日中"));
    }
    exec(db, tr, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE R INTEGER = 1; BEGIN WHILE (R <= %1) DO BEGIN "
        "INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, KANA, HOU_KUBUN, JYUKYUSYA_NO, "
        "  SIKYU_SICHOSON_ID, SEX, BIRTH_DAY, HONNIN_GENDO_YEN, GIMUSYA_GENDO_YEN, SYOUGAI_TEIDO_KUBUN, "
        "  KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE, GAISYUTU_SUPPLY_START_DATE, "
        "  GAISYUTU_SUPPLY_END_DATE, KYOTAKU_SINTAI_MINUTE, KYOTAKU_KAJI_MINUTE, KYOTAKU_RIYOSYA_HUTAN_YEN, "
        "  RIYOUSYA_FUTAN_JIGYOUSYO, GAISYUTU_HONNIN_GENDO_YEN, GAISYUTU_SINTAI_MINUTE, GAISYUTU_JYUKYUSYA_NO) "
        "VALUES (:R, 1, 'NAME' || CAST(:R AS VARCHAR(10)), 'KANA' || LPAD(CAST(:R AS VARCHAR(10)), 5, '0'), 1, LPAD(CAST(:R AS VARCHAR(10)), 10, '0'), 131016, 1, 19600405, 9300, 0, 22, "
        "  20110401, 20291231, 20110401, 20291231, 1800, 600, 9300, 0, 4600, 1200, 'G' || LPAD(CAST(:R AS VARCHAR(10)), 10, '0')); "
        "INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, "
        "  HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG) "
        "VALUES (:R, 1, 1, 1, 1, 1, 3000, 20110401, 0, 1, 1, 0); "
        "INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, "
        "  HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG) "
        "VALUES (:R, 1, 1, 2, 1, 1, 3000, 20110401, 0, 1, 2, 0); "
        "R = R + 1; END END").arg(recipients));
    tr.commit();
    const QString s8 = nb::records::StoredTimeText(480), e8 = nb::records::StoredTimeText(540);
    const QString s13 = nb::records::StoredTimeText(780), e13 = nb::records::StoredTimeText(840);
    int id = 1, totalId = 1;
    for (int back = months - 1; back >= 0; --back) {
        const int ym = monthOf(kMonth, back);
        const bool last = back == 0;
        tr.start();
        exec(db, tr, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE R INTEGER = 1; DECLARE K INTEGER; DECLARE N INTEGER; "
            "DECLARE ID INTEGER = %1; DECLARE T INTEGER = %2; BEGIN WHILE (R <= %3) DO BEGIN "
            "N = IIF(R <= %4, 60, 6); K = 0; "
            "WHILE (K < N) DO BEGIN "
            "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
            "  RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, START_JIKAN, END_JIKAN, "
            "  SERVICE_JIKAN, SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, HELPER_NUMBER, SERVICE_POINT, SERVICE_YEN, "
            "  HONNIN_HUTAN, HELPER_ID1, KASAN_CODE, UNTEN) "
            "VALUES (:ID, 1, 1, :R, 1, %5 + IIF(:N = 60, 1 + DIV(:K, 2), 1 + :K * 5), 1, 111102, 'X', "
            "  IIF(:N = 60 AND MOD(:K, 2) = 1, '%6', '%7'), IIF(:N = 60 AND MOD(:K, 2) = 1, '%8', '%9'), "
            "  '1:00', 4, 1, 1, 400, 400, 0, 1, 0, 0); "
            "ID = ID + 1; K = K + 1; END "
            "INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
            "  RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
            "  SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU, OUTPUT_FLAG) "
            "VALUES (:T, 1, 1, :R, 1, %10, :N, :N * 400, :N * 4000, :N * 3600, :N * 400, :N * 400, 9300, %11); "
            "T = T + 1; R = R + 1; END END")
                          .arg(id)
                          .arg(totalId)
                          .arg(recipients)
                          .arg(last ? kFull : 0)
                          .arg(ym * 100)
                          .arg(s13, s8, e13, e8)
                          .arg(ym)
                          .arg(last ? 0 : 1));
        tr.commit();
        id += recipients * 6 + (last ? kFull * 54 : 0);
        totalId += recipients;
    }
}

// The built office of `recipients` (made when missing), copied to `to`.
QString officeFile(int recipients, int months)
{
    const QString dir = QStringLiteral(NB_BENCH_SCALE_DIR);
    const QString path = QDir(dir).filePath(QStringLiteral("scale-%1-%2m-%3.fdb")
                                                .arg(recipients)
                                                .arg(months)
                                                .arg(nb::upgrader::changeList().size()));
    if (QFileInfo::exists(path))
        return path;
    QElapsedTimer t;
    t.start();
    std::printf("building the office of %d recipients, %d months ...\n", recipients, months);
    std::fflush(stdout);
    {
        WorkingDatabase wdb;
        fill(wdb, recipients, months);
        const int lines = wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI")).toInt();
        wdb.connection().close();
        const QString tmp = path + QStringLiteral(".part");
        QFile::remove(tmp);
        if (!QFile::copy(wdb.path(), tmp) || !QFile::rename(tmp, path)) {
            std::fprintf(stderr, "cannot keep %s\n", qPrintable(path));
            std::exit(1);
        }
        std::printf("  %d lines in %.1f s: %s\n", lines, t.elapsed() / 1000.0, qPrintable(path));
    }
    return path;
}

struct Office {
    int recipients = 0;
    QString path;        // the work copy
    QStringList checked; // every certificate number
};

// Reads every column of every row of a SELECT: the floor of an action that reads those rows.
double plainQuery(nb::db::Connection& db, const QString& sql)
{
    QElapsedTimer t;
    t.start();
    nb::db::Transaction tr(db);
    tr.start();
    nb::db::Query q(db, &tr);
    q.setSql(sql);
    long long n = 0;
    for (q.open(); !q.eof(); q.next())
        for (int i = 0; i < q.fieldCount(); ++i)
            n += q.field(i).isNull() ? 0 : 1;
    q.close();
    tr.commit();
    return msSince(t) + (n < 0 ? 1 : 0);
}

// The claim file the run built from the office's month is the one the recipients' own reads
// give (checked once, outside the timings).
bool sameAsRecipientReads(nb::db::Connection& db, const Office& o, const std::string& bytes)
{
    const auto one = nb::claims::ReadSeikyuInput(db, kMonth, kClaimDate, kOffice, o.checked, nb::claims::TSeikyuForm::Claim,
                                                 nb::claims::TSeikyuReadWay::ByRecipient);
    if (nb::claims::CreateSeikyuFile(one).FileBytes == bytes)
        return true;
    std::fprintf(stderr, "the claim file of %d recipients differs from the one the recipients' own reads give\n",
                 o.recipients);
    return false;
}

QString officeMonthLines()
{
    return QStringLiteral("SELECT * FROM R_SERVICE_MEISAI WHERE JIGYOSYA_ID = %1 AND SERVICE_DATE BETWEEN %2 AND %3 "
                          "PLAN (R_SERVICE_MEISAI INDEX (R_SERVICE_MEISAI_IDX2))")
        .arg(kOffice)
        .arg(kMonth * 100 + 1)
        .arg(kMonth * 100 + 31);
}

QString recipientMonthLines(int r)
{
    return QStringLiteral("SELECT * FROM R_SERVICE_MEISAI WHERE RIYOUSYA_ID = %1 AND SERVICE_DATE BETWEEN %2 AND %3 "
                          "PLAN (R_SERVICE_MEISAI INDEX (R_SERVICE_MEISAI_IDX1))")
        .arg(r)
        .arg(kMonth * 100 + 1)
        .arg(kMonth * 100 + 31);
}

// One synced write of `bytes` bytes.
double syncedWrite(const QString& dir, int bytes)
{
    const QByteArray name = QFile::encodeName(QDir(dir).filePath(QStringLiteral("floor.bin")));
    const std::vector<char> data(static_cast<std::size_t>(bytes), 'x');
    QElapsedTimer t;
    t.start();
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) || ::fsync(fd) != 0) {
        std::fprintf(stderr, "floor write failed\n");
        std::exit(1);
    }
    ::close(fd);
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    bool stats = false, plans = false;
    QSet<QByteArray> only;
    for (int i = 2; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "stats")
            stats = true;
        else if (a == "plans")
            plans = true;
        else
            only.insert(a);
    }

    nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
    nb::win::MessageRecorder boxes;
    boxes.setFallbackAnswer(nb::win::MsgResult::Yes);

    QTemporaryDir work(QDir(QStringLiteral(NB_BENCH_SCALE_DIR)).filePath(QStringLiteral("run-XXXXXX")));
    std::vector<Office> offices;
    for (const auto& [n, months] : std::vector<std::pair<int, int>>{{300, 120}, {3000, 120}, {5000, 12}}) {
        const QString built = officeFile(n, months);
        Office o;
        o.recipients = n;
        o.path = QDir(work.path()).filePath(QStringLiteral("office-%1.fdb").arg(n));
        QFile::copy(built, o.path);
        QFile::setPermissions(o.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (int r = 1; r <= n; ++r)
            o.checked << QStringLiteral("%1").arg(r, 10, 10, QLatin1Char('0'));
        offices.push_back(o);
    }

    // Each office keeps its own data module and connection for the whole run, as a PC keeps
    // its connection while the clerk works; the turns switch the program's data module between
    // them. An action is then timed on a connection in use, as its floor is (the first use of
    // each table on a new connection falls into the first round, which the medians pass over).
    std::map<QString, std::unique_ptr<TDM1>> modules;
    RegisterRecordForms();
    ServiceYMonth = kMonth;
    auto use = [&](const Office& o) -> nb::db::Connection& {
        std::unique_ptr<TDM1>& dm = modules[o.path];
        if (!dm) {
            dm = std::make_unique<TDM1>();
            dm->DatabaseName = o.path;
        }
        if (!dm->IBDatabase1.isOpen())
            dm->Connect();
        DM1 = dm.get();
        return dm->IBDatabase1;
    };
    if (stats)
        for (const Office& o : offices)
            nb::db::recomputeIndexStatistics(use(o), nb::upgrader::statisticsTables());

    const char* names[] = {"claim", "jisseki", "form", "save", "totals", "list", "meisai", "reads"};
    constexpr int kOps = 8;
    // times[op][office][0 action, 1 floor]
    std::map<int, std::map<int, std::array<std::vector<double>, 2>>> times;
    std::vector<double> claim5000;
    int saved = 0, notSaved = 0;

    for (int round = 0; round < rounds; ++round) {
        for (int op = 0; op < kOps; ++op) {
            if (!only.isEmpty() && !only.contains(names[op]))
                continue;
            for (int oi = 0; oi < 2; ++oi) {
                const Office& o = offices[static_cast<std::size_t>(oi)];
                nb::db::Connection& db = use(o);
                double action = 0, floor = 0;
                QElapsedTimer t;
                if (plans && round == 0 && oi == 1) {
                    std::printf("--- %s\n", names[op]);
                    nb::db::setPlanObserver([seen = std::make_shared<QSet<QString>>()](const QString& sql,
                                                                                      const QString& plan) {
                        if (seen->contains(sql))
                            return;
                        seen->insert(sql);
                        std::printf("%s\n  => %s\n", qPrintable(sql.simplified()), qPrintable(plan.simplified()));
                    });
                } else {
                    nb::db::setPlanObserver({});
                }
                switch (op) {
                case 0: {  // the claim file
                    t.start();
                    const auto in = nb::claims::ReadSeikyuInput(db, kMonth, kClaimDate, kOffice, o.checked);
                    const auto res = nb::claims::CreateSeikyuFile(in);
                    nb::win::writeFileSafely(QDir(work.path()).filePath(QStringLiteral("SEIKYU.CSV")),
                                             QByteArray::fromStdString(res.FileBytes));
                    action = msSince(t);
                    floor = plainQuery(db, officeMonthLines());
                    if (round == 0 && !sameAsRecipientReads(db, o, res.FileBytes))
                        return 1;
                    break;
                }
                case 1: {  // the service provision record file
                    t.start();
                    const auto in = nb::claims::ReadJissekiInput(db, kMonth, kClaimDate, kOffice, o.checked);
                    const auto res = nb::claims::CreateJissekiFile(in);
                    nb::win::writeFileSafely(QDir(work.path()).filePath(QStringLiteral("JISSEKI.CSV")),
                                             QByteArray::fromStdString(res.FileBytes));
                    action = msSince(t);
                    floor = plainQuery(db, officeMonthLines());
                    break;
                }
                case 2: {  // the record form of a recipient with a 60-line month
                    const int r = 1 + round % kFull;
                    auto* list = new TFormServiceJissekiList;
                    list->show();
                    drive::settle();
                    const int row = list->GridList->findRow(0, QString::number(r));
                    drive::selectRow(list->GridList, row);
                    drive::click(list->BitBtnEdit);
                    t.start();
                    drive::click(list->BitBtnKyotaku);
                    drive::settle();
                    action = msSince(t);
                    if (!FormServiceJisseki_H2404) {
                        std::fprintf(stderr, "the record form did not open: %s\n",
                                     boxes.messages().empty() ? "" : qPrintable(boxes.last().text));
                        return 1;
                    }
                    FormServiceJisseki_H2404->close();
                    drive::settle();
                    delete list;
                    drive::settle();
                    floor = plainQuery(db, recipientMonthLines(r));
                    break;
                }
                case 3: {  // a visit saved on five days
                    class Quiet : public nb::records::TVisitStoreUi {
                        bool AskYesNo(const QString&) override { return true; }
                        void Inform(const QString&) override {}
                    } ui;
                    nb::records::TVisitContext ctx;
                    ctx.YMonth = kMonth;
                    ctx.RiyousyaId = 100 + round;
                    ctx.JigyosyaId = kOffice;
                    ctx.ContractStart = 20000101;
                    ctx.PickedDays = {2, 5, 9, 16, 23};
                    nb::records::TVisitEntry e;
                    e.Content = 1;
                    e.StartText = QStringLiteral("15:00");
                    e.EndText = QStringLiteral("16:00");
                    // One user action's unit of work, as the program runs a save.
                    t.start();
                    TDM1::Work unit(*DM1);
                    const auto res = nb::records::SaveVisit(db, unit.tr(), ctx, e, std::nullopt, ui);
                    unit.commit();
                    action = msSince(t);
                    (res.Status == nb::records::TSaveVisitStatus::Saved ? saved : notSaved)++;
                    floor = syncedWrite(work.path(), 5 * 256);
                    break;
                }
                case 4: {  // the month totals of every recipient
                    t.start();
                    TDM1::Work unit(*DM1);
                    nb::db::Transaction& tr = unit.tr();
                    for (int r = 1; r <= o.recipients; ++r) {
                        const nb::records::TMonthTotalKey key{kOffice, 1, r, kMonth};
                        nb::records::TMonthTotalInput in;
                        in.Kind = 1;
                        in.YMonth = kMonth;
                        in.Lines = nb::records::ReadMonthLineSums(db, tr, key);
                        in.TiikiWariai = 1000;
                        in.HonninGendoYen = 9300;
                        nb::records::TMonthTotalRecord rec;
                        rec.Key = key;
                        rec.RiyousyaHistoryNo = 1;
                        rec.RecordDays = 6;
                        rec.Totals = nb::records::CalcMonthTotals(in);
                        nb::records::SaveMonthTotal(db, tr, rec);
                    }
                    unit.commit();
                    action = msSince(t);
                    floor = plainQuery(db, officeMonthLines());
                    break;
                }
                case 5: {  // the record list
                    t.start();
                    auto* list = new TFormServiceJissekiList;
                    list->show();
                    drive::settle();
                    action = msSince(t);
                    delete list;
                    drive::settle();
                    floor = plainQuery(db, QStringLiteral("SELECT * FROM R_SERVICE_TOTAL T JOIN M_RIYOUSYA R "
                                                          "ON R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = 1 "
                                                          "WHERE T.SERVICE_YMONTH = %1")
                                                .arg(kMonth));
                    break;
                }
                case 6: {  // the statements of the month
                    const auto* profile = UnitKyufuMeisai::FindMeisaiProfile(QStringLiteral("TRepKyotakuKyufuMeisai_R0304"));
                    t.start();
                    auto inputs = UnitKyufuMeisai::LoadKyufuMeisai(db, *profile, kMonth, kOffice, 0);
                    for (auto& in : inputs)
                        if (!UnitKyufuMeisai::MeisaiInputError(*profile, in))
                            (void)UnitKyufuMeisai::BuildMeisai(*profile, std::move(in));
                    action = msSince(t);
                    floor = plainQuery(db, officeMonthLines());
                    break;
                }
                case 7: {  // the month reads the record form makes as it opens, without its widgets
                    const int r = 1 + round % kFull;
                    nb::db::Transaction tr(db);
                    t.start();
                    tr.start();
                    const nb::records::TJissekiMonthKey key{kMonth, r, kOffice, 1};
                    const auto visits = nb::records::ReadVisitList(db, tr, key);
                    (void)nb::records::ReadServiceGaiList(db, tr, key);
                    (void)nb::records::ReadCalendarMarks(db, tr, key);
                    (void)nb::records::ReadUsedTani(db, tr, key);
                    (void)nb::records::ReadJogenKanri(db, tr, key);
                    (void)nb::records::ReadMonthLineSums(db, tr, nb::records::TMonthTotalKey{kOffice, 1, r, kMonth});
                    tr.commit();
                    action = msSince(t);
                    if (visits.size() != 60) {
                        std::fprintf(stderr, "recipient %d lists %zu visits, not 60\n", r, visits.size());
                        return 1;
                    }
                    floor = plainQuery(db, recipientMonthLines(r));
                    break;
                }
                }
                times[op][o.recipients][0].push_back(action);
                times[op][o.recipients][1].push_back(floor);
            }
        }
        if (only.isEmpty() || only.contains("claim")) {  // the claim file of 5,000 recipients
            const Office& o = offices[2];
            nb::db::Connection& db = use(o);
            QElapsedTimer t;
            t.start();
            const auto in = nb::claims::ReadSeikyuInput(db, kMonth, kClaimDate, kOffice, o.checked);
            const auto res = nb::claims::CreateSeikyuFile(in);
            nb::win::writeFileSafely(QDir(work.path()).filePath(QStringLiteral("SEIKYU5000.CSV")),
                                     QByteArray::fromStdString(res.FileBytes));
            claim5000.push_back(msSince(t));
            if (round == 0 && !sameAsRecipientReads(db, o, res.FileBytes))
                return 1;
        }
    }
    for (auto& [path, dm] : modules)
        dm->Disconnect();
    DM1 = nullptr;
    modules.clear();

    std::printf("%d rounds; offices of 300 (120 months) and 3,000 recipients (120 months); statistics %s\n", rounds,
                stats ? "recomputed" : "of empty tables");
    double growth[kOps], floorRatio[kOps];
    for (int op = 0; op < kOps; ++op) {
        const double a300 = median(times[op][300][0]), f300 = median(times[op][300][1]);
        const double a3000 = median(times[op][3000][0]), f3000 = median(times[op][3000][1]);
        growth[op] = a300 > 0 ? a3000 / a300 : 0;
        floorRatio[op] = f3000 > 0 ? a3000 / f3000 : 0;
        std::printf("%-8s 300: %9.2f ms (floor %8.2f ms, %6.2fx)   3000: %9.2f ms (floor %8.2f ms, %6.2fx)   growth %6.2f\n",
                    names[op], a300, f300, f300 > 0 ? a300 / f300 : 0, a3000, f3000, floorRatio[op], growth[op]);
    }
    std::printf("claim file of 5,000 recipients: %.1f ms\n", median(claim5000));
    std::printf("visits saved: %d, refused: %d; boxes answered: %d\n", saved, notSaved, boxes.count());
    std::printf("scale: growth %.2f %.2f %.2f %.2f floor %.2f %.2f %.2f %.2f\n", growth[0], growth[2], growth[3],
                growth[4], floorRatio[0], floorRatio[2], floorRatio[3], floorRatio[4]);
    return 0;
}
