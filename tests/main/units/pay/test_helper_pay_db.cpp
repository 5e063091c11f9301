// The care-worker pay computation on a working database: visit lines written straight into
// R_SERVICE_MEISAI, the activity and pay rows it writes, manual rows and manual months left
// alone, car fares by their mark, one unit of work per worker, and the pay settings' writes.
#include "UnitHelperPayDb.h"

#include "DataModule1.h"
#include "records/UnitVisitStore.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace UnitHelperPay;
using nb::test::WorkingDatabase;

QString Q(const char* s) { return QString::fromUtf8(s); }

// One row of R_SERVICE_MEISAI. The line of a visit's second worker has number 2, with the worker
// in helper2 and 0 in helper1. The code is given only where the service code itself matters.
struct Line {
    int id;
    int office;
    int date;
    int naiyo;
    const char* start;
    const char* end;
    int units;
    int band;
    int number;
    int helper1;
    int helper2;
    int code = 111111;
};

// Leaves the insert uncommitted in the default transaction, so the caller commits once after its
// last line. SERVICE_JIKAN is 01:00 whatever the times are; the expected hours therefore follow
// from the units.
void insertLine(nb::db::Connection& c, const Line& l)
{
    nb::db::Query q(c);
    q.setSql(QStringLiteral(
        "INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
        "SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, SERVICE_JIKAN, "
        "SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, HELPER_NUMBER, HELPER_ID1, HELPER_ID2) VALUES (:ID, "
        ":OFFICE, 1, 501, :DATE, :NAIYO, :CODE, :S, :E, '01:00', :UNITS, :BAND, :NUM, :H1, :H2)"));
    q.paramByName(QStringLiteral("ID")).setInteger(l.id);
    q.paramByName(QStringLiteral("OFFICE")).setInteger(l.office);
    q.paramByName(QStringLiteral("DATE")).setInteger(l.date);
    q.paramByName(QStringLiteral("NAIYO")).setInteger(l.naiyo);
    q.paramByName(QStringLiteral("CODE")).setInteger(l.code);
    q.paramByName(QStringLiteral("S")).setString(Q(l.start));
    q.paramByName(QStringLiteral("E")).setString(Q(l.end));
    q.paramByName(QStringLiteral("UNITS")).setInteger(l.units);
    q.paramByName(QStringLiteral("BAND")).setInteger(l.band);
    q.paramByName(QStringLiteral("NUM")).setInteger(l.number);
    q.paramByName(QStringLiteral("H1")).setInteger(l.helper1);
    q.paramByName(QStringLiteral("H2")).setInteger(l.helper2);
    q.execute();
}

// A car fare is told by its CAR_FARE mark and not by the amount. With a value the row gets the
// mark and item 999; without one the mark is NULL, and the yen must stay out of the activity row.
void insertGai(nb::db::Connection& c, int lineId, int yen, std::optional<int> carFare)
{
    nb::db::Query q(c);
    q.setSql(QStringLiteral(
        "INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, RIYOUSYA_ID, SERVICE_GAI_ID, SERVICE_YEN, "
        "CAR_FARE) VALUES (:ID, 501, :GAI, :YEN, :CAR)"));
    q.paramByName(QStringLiteral("ID")).setInteger(lineId);
    q.paramByName(QStringLiteral("GAI")).setInteger(carFare ? 999 : 3);
    q.paramByName(QStringLiteral("YEN")).setInteger(yen);
    if (carFare) q.paramByName(QStringLiteral("CAR")).setInteger(*carFare);
    else q.paramByName(QStringLiteral("CAR")).setNull();
    q.execute();
}

// An old activity row (automatic unless manual) and an old pay row of a worker.
void insertOldMonth(WorkingDatabase& w, int helper, int month, bool manualRow, std::optional<int> payMode)
{
    // Day 3 with 111 and 1000 matches none of the expected computed rows, so a surviving old row
    // can be recognised. An automatic row gets NULL in MANU, not 0.
    w.exec(QStringLiteral("INSERT INTO R_HELPER_JISSEKI (HELPER_ID, YYYYMM, DD, RIYOUSYA_ID, START_JIKAN, "
                          "END_JIKAN, SERVICE_JIKAN, KINGAKU_1, KINGAKU_7, MANU) VALUES (%1, %2, 3, 0, '', '', "
                          "0, 111, 1000, %3)").arg(helper).arg(month).arg(manualRow ? QStringLiteral("1") : QStringLiteral("NULL")));
    // Without a mode no pay row is written, which lets a second call add an activity row to a
    // month that already has its pay row.
    if (payMode)
        w.exec(QStringLiteral("INSERT INTO R_HELPER_SALARY (HELPER_ID, YYYYMM, SIKYU_1, SIKYU_15, MODE) "
                              "VALUES (%1, %2, 4242, 4242, %3)").arg(helper).arg(month).arg(*payMode));
}

struct Row {
    int dd;
    QString start;
    double jikan;
    QString band;
    std::array<int, 7> k;
    int manu;
};

std::vector<Row> rowsOf(WorkingDatabase& w, int helper, int month)
{
    nb::db::Query q(w.connection());
    // The sort order makes the result comparable row by row. Values are read by position below,
    // KINGAKU_1 to KINGAKU_7 at 4 to 10 and MANU at 11, so a change to this list must be followed
    // there.
    q.setSql(QStringLiteral("SELECT DD, START_JIKAN, SERVICE_JIKAN, SERVICE_JIKANTAI, KINGAKU_1, KINGAKU_2, "
                            "KINGAKU_3, KINGAKU_4, KINGAKU_5, KINGAKU_6, KINGAKU_7, MANU FROM R_HELPER_JISSEKI "
                            "WHERE HELPER_ID = :H AND YYYYMM = :M ORDER BY DD, START_JIKAN, SERVICE_JIKANTAI"));
    q.paramByName(QStringLiteral("H")).setInteger(helper);
    q.paramByName(QStringLiteral("M")).setInteger(month);
    std::vector<Row> out;
    for (q.open(); !q.eof(); q.next()) {
        Row r{q.field(0).asInteger(), q.field(1).asString(), q.field(2).asDouble(),
              q.field(3).asString().trimmed(), {}, q.field(11).asInteger()};
        for (int n = 0; n < 7; ++n)
            r.k[n] = q.field(4 + n).asInteger();
        out.push_back(r);
    }
    // The query ran in the default transaction; ending it here leaves none open when the next run
    // or read starts.
    w.connection().defaultTransaction().commit();
    return out;
}

// SIKYU_n and KOUJO_n of the worker's pay rows, and how many rows there are.
struct Pay {
    int count = 0;
    // Sixteen places with 0 unused, so that the index equals the n in SIKYU_n and KOUJO_n.
    std::array<int, 16> sikyu{};
    std::array<int, 16> koujo{};
    int mode = -1;
};

Pay payOf(WorkingDatabase& w, int helper, int month)
{
    nb::db::Query q(w.connection());
    q.setSql(QStringLiteral("SELECT * FROM R_HELPER_SALARY WHERE HELPER_ID = :H AND YYYYMM = :M"));
    q.paramByName(QStringLiteral("H")).setInteger(helper);
    q.paramByName(QStringLiteral("M")).setInteger(month);
    Pay p;
    for (q.open(); !q.eof(); q.next()) {
        // A further row would overwrite the values of the one before, so count has to be checked
        // along with them.
        ++p.count;
        for (int n = 1; n <= 15; ++n) {
            p.sikyu[n] = q.fieldByName(QStringLiteral("SIKYU_%1").arg(n)).asInteger();
            p.koujo[n] = q.fieldByName(QStringLiteral("KOUJO_%1").arg(n)).asInteger();
        }
        p.mode = q.fieldByName(QStringLiteral("MODE")).asInteger();
    }
    w.connection().defaultTransaction().commit();
    return p;
}

class HelperPayDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        wdb.attach(dm);
        // Office 1 home care (class 1), office 2 mobility support (class 2); office 99 is missing.
        wdb.exec(QStringLiteral("DELETE FROM M_JIGYOSYA"));
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SIEN_KUBUN_ID, JIGYO_SERVICE_ID) VALUES (1, 1, 1)"));
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, SIEN_KUBUN_ID, JIGYO_SERVICE_ID) VALUES (2, 2, 1)"));
        // With no price rows the built-in prices apply, so a test that wants others inserts them
        // itself.
        wdb.exec(QStringLiteral("DELETE FROM M_HELPER_TANKA"));
    }

    // Gives AutoKeisan the way to run a unit of writes. Each call opens its own TDM1::Work, and
    // commit is reached only if fn returns; an exception leaves the work uncommitted, and on that
    // depends the check that worker 4 keeps the old rows. The lambda holds this, so it must not
    // outlive the fixture.
    TRunWork work()
    {
        return [this](const std::function<void(nb::db::Connection&)>& fn) {
            TDM1::Work w(dm);
            fn(w.db());
            w.commit();
        };
    }

    // Members are destroyed in reverse order of declaration, so this one has to stay above wdb.
    TDM1 dm;  // outlives wdb, which disconnects it at its end
    WorkingDatabase wdb;
};

TEST_F(HelperPayDb, MonthOfWorkersFromTheirVisitLines)
{
    // Prices of 2011-04 apply in 2012-04; the 2013-04 row comes later.
    wdb.exec(QStringLiteral("INSERT INTO M_HELPER_TANKA (START_DATE, END_DATE, SIKYU_DAY, SINTAI_TANKA, KAJI_TANKA, "
                            "IDOU_TANKA, IDOU_KAIGO_TANKA, JIKANGAI) VALUES (201104, 999999, 25, 800, 600, 500, 900, 1)"));
    // If this later row were chosen, its prices of 9 and its surcharge flag 0 would show at once
    // in the amounts.
    wdb.exec(QStringLiteral("INSERT INTO M_HELPER_TANKA (START_DATE, END_DATE, SIKYU_DAY, SINTAI_TANKA, KAJI_TANKA, "
                            "IDOU_TANKA, IDOU_KAIGO_TANKA, JIKANGAI) VALUES (201304, 999999, 25, 9, 9, 9, 9, 0)"));
    auto& c = wdb.connection();
    // Each entry gives id, office, date, content, start, end, units, band, worker ordinal, first
    // and second worker. Office 2 with content 1 is paid as mobility, at 500.
    const Line lines[] = {
        // worker 1
        {10, 1, 20120405, 1, " 9:00", "10:00", 4, 1, 1, 1, 0},   // 1 h physical care, daytime
        {11, 1, 20120406, 2, "18:00", "18:45", 3, 2, 1, 1, 0},   // 45 min housework, evening
        {12, 2, 20120407, 1, "23:00", "24:30", 6, 3, 1, 1, 0},   // mobility, late night
        {13, 99, 20120408, 1, "10:00", "11:00", 4, 1, 1, 1, 0},  // office missing
        {14, 1, 20120409, 1, "10:00", "11:00", 4, 1, 1, 1, 0},   // with two workers: first ...
        {15, 1, 20120409, 1, "10:00", "11:00", 4, 1, 2, 0, 2},   // ... and second
        {16, 1, 20120501, 1, "10:00", "11:00", 4, 1, 1, 1, 0},   // another month
        // worker 3 (manual month), 4 (its pay write fails)
        {20, 1, 20120410, 1, "10:00", "11:00", 4, 1, 1, 3, 0},
        {21, 1, 20120410, 2, "13:00", "14:00", 4, 1, 1, 4, 0},
    };
    for (const auto& l : lines)
        insertLine(c, l);
    insertGai(c, 10, 500, std::nullopt);  // a meal: no car fare
    insertGai(c, 10, 300, 1);             // the car fare
    insertGai(c, 11, 200, std::nullopt);
    c.defaultTransaction().commit();

    insertOldMonth(wdb, 1, 201204, false, 0);   // an old automatic row and pay row: replaced
    // No mode is passed because the call before has already written worker 1's pay row for this
    // month.
    insertOldMonth(wdb, 1, 201204, true, std::nullopt);  // a manual row: kept and summed
    insertOldMonth(wdb, 3, 201204, false, 1);   // manual month: untouched
    insertOldMonth(wdb, 4, 201204, false, 0);
    insertOldMonth(wdb, 5, 201204, false, 0);   // no lines any more: rows and pay row go
    insertOldMonth(wdb, 6, 201204, false, 0);   // not listed: untouched
    // The pay write of worker 4 fails.
    wdb.exec(QStringLiteral("CREATE EXCEPTION E_PAY_TEST 'pay write refused'"));
    // The trigger has to come after the old rows, since it would refuse worker 4's old pay row as
    // well. During the run it stops only the insert of the new pay row, so the old rows are still
    // there only if the whole unit is undone.
    wdb.exec(QStringLiteral("CREATE TRIGGER R_HELPER_SALARY_TEST FOR R_HELPER_SALARY BEFORE INSERT AS "
                            "BEGIN IF (NEW.HELPER_ID = 4) THEN EXCEPTION E_PAY_TEST; END"));

    // Workers 3 and 4 do not keep the later ones from being computed. Id 0 is in the list but in
    // none of the results, and 5 counts as computed although it has no lines.
    const TKeisanResult r = AutoKeisan(dm.db(), 201204, {1, 2, 3, 4, 5, 0}, work());
    EXPECT_EQ(r.Computed, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(r.Manual, (std::vector<int>{3}));
    ASSERT_EQ(r.Failures.size(), 1u);
    EXPECT_EQ(r.Failures[0].HelperId, 4);
    EXPECT_TRUE(r.Failures[0].Error.contains(QStringLiteral("pay write refused"))) << r.Failures[0].Error.toStdString();
    EXPECT_TRUE(AutoKeisanFailureText(r.Failures, [](int) { return Q("山田"); })
                    .startsWith(Q("次のヘルパーの計算に失敗しました。\n山田：")));

    const auto w1 = rowsOf(wdb, 1, 201204);
    ASSERT_EQ(w1.size(), 6u);
    // Of the extra charges only the marked 300 yen reaches place 6; the 500 and 200 yen without
    // the mark are in no row.
    const Row want[] = {
        {3, "", 0, "", {111, 0, 0, 0, 0, 0, 1000}, 1},              // the manual row
        {5, " 9:00", 2, "1", {1600, 0, 0, 0, 0, 300, 0}, 0},        // 4 x 800 / 2, car fare 300
        {6, "18:00", 1.5, "2", {0, 1125, 0, 0, 0, 0, 0}, 0},        // 3 x 600 x 1.25 / 2
        {7, "23:00", 3, "3", {0, 0, 2250, 0, 0, 0, 0}, 0},          // 6 x 500 x 1.5 / 2
        {8, "10:00", 2, "1", {0, 0, 0, 0, 0, 0, 0}, 0},             // no kind
        {9, "10:00", 2, "1", {1600, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (std::size_t i = 0; i < w1.size(); ++i) {
        EXPECT_EQ(w1[i].dd, want[i].dd) << i;
        EXPECT_EQ(w1[i].start, want[i].start) << i;
        EXPECT_EQ(w1[i].jikan, want[i].jikan) << i;
        EXPECT_EQ(w1[i].band, want[i].band) << i;
        EXPECT_EQ(w1[i].k, want[i].k) << "row " << i;
        EXPECT_EQ(w1[i].manu, want[i].manu) << i;
    }
    const Pay p1 = payOf(wdb, 1, 201204);
    EXPECT_EQ(p1.count, 1);
    EXPECT_EQ(p1.mode, 0);
    // The manual row is part of the sum: 111 + 1600 + 1600 = 3311.
    EXPECT_EQ(p1.sikyu[1], 3311);
    EXPECT_EQ(p1.sikyu[2], 1125);
    EXPECT_EQ(p1.sikyu[3], 2250);
    // 3311 + 1125 + 2250 = 6686. The car fare of 300 and the manual row's 1000 from place 7 are
    // added after it, so pay 15 is 7986.
    EXPECT_EQ(p1.sikyu[10], 6686);
    EXPECT_EQ(p1.sikyu[11], 300);
    EXPECT_EQ(p1.sikyu[12], 1000);
    EXPECT_EQ(p1.sikyu[15], 7986);
    EXPECT_EQ(p1.koujo[4], 6686);
    EXPECT_EQ(p1.koujo[10], 7986);
    EXPECT_EQ(p1.koujo[15], 7986);

    const auto w2 = rowsOf(wdb, 2, 201204);
    ASSERT_EQ(w2.size(), 1u) << "the second worker of the visit";
    // Found through HELPER_ID2 alone and paid in full: 4 x 800 / 2 = 1600, not shared with worker
    // 1.
    EXPECT_EQ(w2[0].k[0], 1600);
    EXPECT_EQ(payOf(wdb, 2, 201204).sikyu[15], 1600);

    // Three reasons lead to one outcome: 3 is a manual month, 4 failed and was undone, and 6 was
    // not asked for. 111 and 4242 are the values written by insertOldMonth.
    for (int helper : {3, 4, 6}) {
        const auto rows = rowsOf(wdb, helper, 201204);
        ASSERT_EQ(rows.size(), 1u) << helper;
        EXPECT_EQ(rows[0].k[0], 111) << helper << ": the old row is still there";
        const Pay p = payOf(wdb, helper, 201204);
        EXPECT_EQ(p.count, 1) << helper;
        EXPECT_EQ(p.sikyu[1], 4242) << helper << ": the old pay row is still there";
    }
    EXPECT_TRUE(rowsOf(wdb, 5, 201204).empty());
    // A month without activity gets no pay row of zeros but none at all.
    EXPECT_EQ(payOf(wdb, 5, 201204).count, 0);

    // A second run replaces the automatic rows again; the manual row stays once.
    const TKeisanResult again = AutoKeisan(dm.db(), 201204, {1}, work());
    EXPECT_EQ(again.Computed, (std::vector<int>{1}));
    EXPECT_EQ(rowsOf(wdb, 1, 201204).size(), 6u);
    EXPECT_EQ(payOf(wdb, 1, 201204).count, 1);
}

// A driving visit saved through the visit store: each of its lines keeps its own band, and so
// does the worker's activity row of each line (the second line is daytime, not early morning).
TEST_F(HelperPayDb, ActivityRowsOfASavedDrivingVisitTakeEachLinesBand)
{
    // Finds no service code for any lookup. The visit is saved all the same, which is enough here
    // because only the bands are compared.
    struct NoCodes : nb::records::TServiceCodeSource {
        std::optional<TService> FindPiece(const nb::records::TPieceLookup&) override { return std::nullopt; }
        std::optional<TService> FindKasan(int, int, int) override { return std::nullopt; }
    } source;
    struct Quiet : nb::records::TVisitStoreUi {
        bool AskYesNo(const QString&) override { return true; }
        void Inform(const QString&) override {}
    } ui;
    nb::records::TVisitContext ctx;
    ctx.YMonth = 202305;
    ctx.RiyousyaId = 501;
    ctx.JigyosyaId = 1;
    ctx.Kind = 1;
    ctx.JigyoServiceId = 1;
    ctx.ContractStart = 20230401;
    ctx.PickedDays = {8};
    nb::records::TVisitEntry v;
    v.Content = 4;
    v.StartText = QStringLiteral("07:00");
    v.EndText = QStringLiteral("09:00");
    v.HelperId = 7;
    // With the driving flag, 07:00 to 09:00 is stored as two lines, one early morning and one
    // daytime, as the bands 0 and 1 read back below show.
    v.Unten = true;
    auto& c = wdb.connection();
    const nb::records::TSaveVisitResult saved = nb::records::SaveVisit(c, c.defaultTransaction(), ctx, v, std::nullopt, ui, &source);
    ASSERT_EQ(saved.Status, nb::records::TSaveVisitStatus::Saved) << saved.Message.toStdString();
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT LIST(SERVICE_JIKANTAI, ',') FROM (SELECT SERVICE_JIKANTAI FROM "
                                        "R_SERVICE_MEISAI ORDER BY SERVICE_MEISAI_ID)")).toString(),
              QStringLiteral("0,1"));

    ASSERT_EQ(AutoKeisan(dm.db(), 202305, {7}, work()).Computed, (std::vector<int>{7}));
    const auto rows = rowsOf(wdb, 7, 202305);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].band, QStringLiteral("0"));
    EXPECT_EQ(rows[1].band, QStringLiteral("1"));
}

TEST_F(HelperPayDb, PayRowRewrittenAfterAnEditAndBuiltInPrices)
{
    auto& c = wdb.connection();
    // In 2011-03 the 3 units are half hours and band 0 adds 25 %, so the built-in 700 gives 2625
    // without halving.
    insertLine(c, {30, 1, 20110315, 1, " 7:00", " 8:30", 3, 0, 1, 7, 0});  // half hours, early morning
    c.defaultTransaction().commit();
    const TKeisanResult r = AutoKeisan(dm.db(), 201103, {7}, work());
    ASSERT_EQ(r.Computed, (std::vector<int>{7}));
    EXPECT_EQ(rowsOf(wdb, 7, 201103)[0].k[0], 2625) << "3 x 700 x 1.25 at the built-in prices";
    EXPECT_EQ(rowsOf(wdb, 7, 201103)[0].jikan, 3);

    // The activity grid saves an edited amount, then the pay row follows within that save.
    wdb.exec(QStringLiteral("UPDATE R_HELPER_JISSEKI SET KINGAKU_1 = 3000 WHERE HELPER_ID = 7"));
    {
        TDM1::Work w(dm);
        THelperPayDb db(w.db(), 201103);
        // WriteSalary adds up the stored activity rows and not the visit lines, so it takes the
        // edited 3000 instead of 2625. It replaces the old pay row and leaves the commit to the
        // caller.
        EXPECT_TRUE(db.WriteSalary(7));
        w.commit();
    }
    const Pay p = payOf(wdb, 7, 201103);
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.sikyu[1], 3000);
    EXPECT_EQ(p.sikyu[15], 3000);

    THelperTanka t;
    THelperPayDb db(dm.db(), 201103);
    // False reports that the table has no price row for the month; the run above fell back on the
    // built-in prices.
    EXPECT_FALSE(db.GetHelperTanka(t));
    EXPECT_EQ(db.GetSalaryMode(7), 0);
    // Worker 8 has no pay row, and that reads as 0 too, so a mode of 0 does not prove that a row
    // exists.
    EXPECT_EQ(db.GetSalaryMode(8), 0);
}

TEST_F(HelperPayDb, SettingsSavedAndReadBack)
{
    EXPECT_TRUE(LoadStartDates(dm.db()).empty());
    EXPECT_FALSE(LoadFooter(dm.db()));
    const THelperTankaRow first{200604, 999999, 25, 1000, 900, 800, 700, 1};
    const QString footer(40, QChar(0x6771));  // 40 kanji: the column's whole width
    {
        TDM1::Work w(dm);
        SaveHelperSetting(w.db(), first, footer);
        w.commit();
    }
    // The start month is the same as in first, so saving must replace that row and not add a
    // second one.
    THelperTankaRow changed = first;
    changed.SintaiTanka = 1100;
    changed.Jikangai = 0;
    {
        TDM1::Work w(dm);
        SaveHelperSetting(w.db(), changed, Q("ノベルサ"));
        SaveHelperSetting(w.db(), {200704, 999999, 30, 0, 0, 0, 0, 0}, Q("ノベルサ"));
        w.commit();
    }
    wdb.exec(QStringLiteral("INSERT INTO M_HELPER_TANKA (START_DATE) VALUES (200613)"));
    // The start months come latest first, and 200613 is left out because 13 is no month.
    EXPECT_EQ(LoadStartDates(dm.db()), (std::vector<int>{200704, 200604}));
    EXPECT_EQ(LoadTankaRow(dm.db(), 200604), changed);
    // The start must match exactly: 200605 lies within the period from 200604 and still finds
    // nothing, unlike PriceRowForMonth.
    EXPECT_FALSE(LoadTankaRow(dm.db(), 200605));
    EXPECT_EQ(LoadFooter(dm.db()), Q("ノベルサ"));
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM P_HELPER_FOOTER")).toInt(), 1);

    // One character more than the column takes is refused by the database.
    TDM1::Work w(dm);
    // A footer that is too long is not cut but ends in a DbError, so CheckHelperSetting has to run
    // before the save if the user is to get a message instead.
    EXPECT_THROW(SaveHelperSetting(w.db(), first, QString(41, QChar(0x6771))), nb::db::DbError);
    EXPECT_THROW(SaveHelperSetting(w.db(), first, QString(81, QLatin1Char('a'))), nb::db::DbError);
}

} // namespace

// The month's upper-limit management addition line (115010) stands on the last visit with
// its date, times and worker; it is no activity of that worker.
TEST_F(HelperPayDb, UpperLimitAdditionLineIsNoActivity)
{
    wdb.exec(QStringLiteral("INSERT INTO M_HELPER_TANKA (START_DATE, END_DATE, SIKYU_DAY, SINTAI_TANKA, KAJI_TANKA, "
                            "IDOU_TANKA, IDOU_KAIGO_TANKA, JIKANGAI) VALUES (201104, 999999, 25, 800, 600, 500, 900, 1)"));
    auto& c = wdb.connection();
    insertLine(c, {30, 1, 20240610, 1, " 9:00", "10:00", 4, 1, 1, 7, 0});
    insertLine(c, {31, 1, 20240620, 1, "13:00", "14:00", 4, 1, 1, 7, 0});
    insertLine(c, {32, 1, 20240620, 1, "13:00", "14:00", 0, 1, 1, 7, 0, 115010});
    c.defaultTransaction().commit();
    const TKeisanResult r = AutoKeisan(dm.db(), 202406, {7}, work());
    EXPECT_EQ(r.Computed, (std::vector<int>{7}));
    const auto rows = rowsOf(wdb, 7, 202406);
    ASSERT_EQ(rows.size(), 2u);
    for (const Row& row : rows)
        EXPECT_EQ(row.jikan, 2) << "day " << row.dd;
}
