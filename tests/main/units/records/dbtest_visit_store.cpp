// The visit store and the month-total save on a real embedded database brought up by the
// upgrader, with a small hand-written service-code master; the month row's write also through
// the private loopback server.
#include "JissekiRows.h"
#include "records/UnitJissekiMonth.h"
#include "records/UnitMonthTotal.h"
#include "records/UnitVisitEntry.h"
#include "records/UnitVisitStore.h"
#include "UnitHistory.h"
#include "platform/db/Planning.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

using namespace nb::records;
using nb::db::Query;

constexpr int kMonth = 202305;
constexpr int kRiyousya = 9;
constexpr int kOffice = 3;

// Answers questions from a queue (default No when it runs dry) and keeps what was said.
class ScriptedUi : public TVisitStoreUi {
public:
    std::deque<bool> answers;
    QStringList asked, told;
    bool AskYesNo(const QString& q) override
    {
        asked << q;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Inform(const QString& m) override { told << m; }
};

TMonthTotalRecord monthRecord(int office, int recordDays);

// The INSERT of a line row of the recipient written by hand.
QString LineRow(int id, int office, int date, int content, const char* s, const char* e, int code, int points, int kasan = 0)
{
    return QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                          "  SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, SERVICE_JIKAN_TANI, "
                          "  SERVICE_JIKANTAI, HELPER_NUMBER, SERVICE_POINT, KASAN_CODE) "
                          "VALUES (%1, %2, 1, %3, %4, %5, %6, '%7', '%8', 4, %9, 1, %10, %11)")
        .arg(id).arg(office).arg(kRiyousya).arg(date).arg(content).arg(code)
        .arg(QString::fromLatin1(s), QString::fromLatin1(e))
        .arg(kasan ? -1 : 1).arg(points).arg(kasan);
}

class VisitStore : public ::testing::Test {
protected:
    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    ScriptedUi ui;
    int serviceId = 1;

    void SetUp() override
    {
        // Body care (content 1), first care worker, qualification 1, by daytime / evening
        // 30-minute units and the increment flag.
        code(1, {0, 2, 0, 0}, 0, 111120, 400);  // 1 h daytime
        code(1, {0, 3, 0, 0}, 0, 111130, 580);  // 1.5 h daytime
        code(1, {0, 2, 4, 0}, 0, 111210, 900);  // base of 17:00-21:00
        kasan(116020, 200);
        wdb.exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, SIKAKU_ID1) VALUES (42, '42', 1)"));
    }

    void code(int naiyo, std::array<int, 4> j, int zoubun, int c, int points, int month = kMonth)
    {
        Query q(db, &tr);
        q.setSql(QStringLiteral(
            "INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT, "
            "  JIGYO_SERVICE_ID, HELPER_NUMBER, SERVICE_SIKAKU, KYOTAKU_SERVICE_NAIYO_ID, "
            "  KYOTAKU_SERVICE_JIKAN_SOUCHOU, KYOTAKU_SERVICE_JIKAN_NICCHUU, KYOTAKU_SERVICE_JIKAN_YAKAN, "
            "  KYOTAKU_SERVICE_JIKAN_SINYA, SERVICE_ZOUBUN, SERVICE_MATAGI, SYONINSYA, TATEMONO, CHAR_SERVICE_CODE) "
            "VALUES (:ID, :SUPPLY, :CODE, :NAME, :POINT, 1, 1, 1, :NAIYO, :J0, :J1, :J2, :J3, :Z, 0, 0, 0, :CHAR_CODE)"));
        q.paramByName(QStringLiteral("ID")).setInteger(serviceId++);
        q.paramByName(QStringLiteral("SUPPLY")).setInteger(*UnitHistory::GetSupplyDate(month));
        q.paramByName(QStringLiteral("CODE")).setInteger(c);
        q.paramByName(QStringLiteral("CHAR_CODE")).setString(QString::number(c));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("居介身体%1").arg(c));
        q.paramByName(QStringLiteral("POINT")).setInteger(points);
        q.paramByName(QStringLiteral("NAIYO")).setInteger(naiyo);
        for (int i = 0; i < 4; ++i)
            q.paramByName(QStringLiteral("J%1").arg(i)).setInteger(j[static_cast<std::size_t>(i)]);
        q.paramByName(QStringLiteral("Z")).setInteger(zoubun);
        q.execute();
        tr.commit();
    }

    void kasan(int c, int points)
    {
        Query q(db, &tr);
        q.setSql(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, "
                                "  SERVICE_NAME, SERVICE_POINT, JIGYO_SERVICE_ID, CHAR_SERVICE_CODE) VALUES (:ID, :SUPPLY, :CODE, :NAME, :POINT, 1, :CHAR_CODE)"));
        q.paramByName(QStringLiteral("ID")).setInteger(serviceId++);
        q.paramByName(QStringLiteral("SUPPLY")).setInteger(*UnitHistory::GetSupplyDate(kMonth));
        q.paramByName(QStringLiteral("CODE")).setInteger(c);
        q.paramByName(QStringLiteral("CHAR_CODE")).setString(QString::number(c));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("居介初回加算"));
        q.paramByName(QStringLiteral("POINT")).setInteger(points);
        q.execute();
        tr.commit();
    }

    TVisitContext context(std::vector<int> days = {})
    {
        TVisitContext c;
        c.YMonth = kMonth;
        c.RiyousyaId = kRiyousya;
        c.JigyosyaId = kOffice;
        c.Kind = 1;
        c.JigyoServiceId = 1;
        c.ContractStart = 20230401;
        c.HonninTanka = 6;
        c.HuyouTanka = 7;
        c.PickedDays = std::move(days);
        c.HonninCap = 9300;
        return c;
    }

    static TVisitEntry entry(const char* s, const char* e, int content = 1)
    {
        TVisitEntry v;
        v.Content = content;
        v.StartText = QString::fromLatin1(s);
        v.EndText = QString::fromLatin1(e);
        v.HelperId = 42;
        return v;
    }

    int count(const QString& where, const char* table = "R_SERVICE_MEISAI")
    {
        return wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QString::fromLatin1(table), where)).toInt();
    }
    int value(const QString& sql) { return wdb.scalar(sql).toInt(); }

    // A line row written by hand (another office's visit, the 115010 line).
    void line(int id, int office, int date, int content, const char* s, const char* e, int code, int points, int kasan = 0)
    {
        wdb.exec(LineRow(id, office, date, content, s, e, code, points, kasan));
    }
};

TEST_F(VisitStore, NewVisitOnThreeDaysDeletesNothingElse)
{
    // Day 3 holds another office's visit with an item line, and the month's 115010 line.
    line(1, 4, 20230503, 2, "14:00", "15:00", 112000, 300);
    line(2, kOffice, 20230503, 1, "14:00", "15:00", JougenKanriKasanCode, 150, JougenKanriKasanCode);
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                            "RIYOUSYA_ID, SERVICE_DATE, SERVICE_GAI_ID, SERVICE_SU, SERVICE_TANKA, SERVICE_YEN, CAR_FARE) "
                            "VALUES (1, 4, 1, 9, 20230503, 5, 1, 100, 100, 0)"));

    TVisitEntry v = entry("10:00", "11:00");
    v.Kasan = {TKasanBox::Syokai};
    v.CarFareText = QStringLiteral("500");
    const TSaveVisitResult r = SaveVisit(db, tr, context({3, 10, 5}), v, std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_FALSE(tr.active());  // committed once

    // Seen by another connection: committed.
    auto other = wdb.openAnother();
    Query q(*other);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM R_SERVICE_MEISAI WHERE SERVICE_CODE = 111120"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 3);
    q.close();

    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID IN (1, 2)")), 2);
    EXPECT_EQ(count(QStringLiteral("SERVICE_GAI_MEISAI_ID = 1"), "R_SERVICE_GAI_MEISAI"), 1);
    for (int day : {3, 5, 10})
        EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = %1 AND SERVICE_CODE = 111120 AND START_JIKAN = '10:00' "
                                       "AND SERVICE_YEN = 400 AND HELPER_ID1 = 42").arg(20230500 + day)), 1);
    EXPECT_EQ(count(QStringLiteral("KASAN_CODE = 116020 AND SERVICE_DATE = 20230503 AND SERVICE_JIKANTAI = -1")), 1);
    EXPECT_EQ(count(QStringLiteral("KASAN_CODE = 116020")), 1);
    EXPECT_EQ(count(QStringLiteral("CAR_FARE = 1 AND SERVICE_GAI_ID = 999 AND SERVICE_YEN = 500"), "R_SERVICE_GAI_MEISAI"), 3);
    // Each car fare points at its day's money row; ids run on across the days.
    EXPECT_EQ(r.MoneyRowIds.size(), 3u);
    EXPECT_LT(r.MoneyRowIds[0], r.MoneyRowIds[1]);
    for (int id : r.MoneyRowIds)
        EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1 AND CAR_FARE = 1").arg(id), "R_SERVICE_GAI_MEISAI"), 1);
}

// On a database with the index statistics of empty tables (a new data folder's) the save
// reads each picked day of the recipient through the recipient's index, and sorts the day's
// lines instead of walking the line key's index in order, which visits every line stored.
TEST_F(VisitStore, TheSaveReadsEachDayThroughTheRecipientIndex)
{
    line(1, kOffice, 20230503, 1, "14:00", "15:00", 111120, 400);
    // A visit at the same hours on a day between the picked ones is no overlap of theirs.
    line(2, kOffice, 20230505, 1, "10:00", "11:00", 111120, 400);
    std::vector<std::pair<QString, QString>> plans;
    nb::db::setPlanObserver([&plans](const QString& sql, const QString& plan) { plans.emplace_back(sql, plan); });
    const TSaveVisitResult r = SaveVisit(db, tr, context({3, 10}), entry("10:00", "11:00"), std::nullopt, ui);
    nb::db::setPlanObserver({});
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    int dayReads = 0;
    for (const auto& [sql, plan] : plans) {
        EXPECT_FALSE(plan.contains(QStringLiteral("ORDER PK_"))) << qPrintable(plan) << "\n" << qPrintable(sql);
        if (sql.contains(QStringLiteral("FROM R_SERVICE_MEISAI")) &&
            sql.contains(QStringLiteral("SERVICE_DATE BETWEEN :FIRST_DATE AND :LAST_DATE"))) {
            ++dayReads;
            EXPECT_TRUE(plan.contains(QStringLiteral("R_SERVICE_MEISAI_IDX1"))) << qPrintable(plan);
        }
    }
    // Both picked days come from one read of the recipient's lines.
    EXPECT_EQ(dayReads, 1);
    // The day's earlier visit stays beside the new one.
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230503")), 2);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230505")), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230510")), 1);
    EXPECT_TRUE(ui.asked.isEmpty()) << ui.asked.join(QLatin1Char('\n')).toStdString();
}

TEST_F(VisitStore, PickedDayOutsideTheContractIsRefusedFirst)
{
    TVisitContext c = context({3});
    c.ContractStart = 20230505;
    const TSaveVisitResult r = SaveVisit(db, tr, c, entry("", ""), std::nullopt, ui);
    EXPECT_EQ(r.Status, TSaveVisitStatus::Refused);
    EXPECT_EQ(r.Focus, TEntryFocus::Days);
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
}

TEST_F(VisitStore, EditKeepsItemLines)
{
    ASSERT_EQ(SaveVisit(db, tr, context({8}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    const int oldId = value(QStringLiteral("SELECT MIN(SERVICE_MEISAI_ID) FROM R_SERVICE_MEISAI"));
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                            "RIYOUSYA_ID, SERVICE_DATE, SERVICE_GAI_ID, SERVICE_SU, SERVICE_TANKA, SERVICE_YEN, CAR_FARE, "
                            "START_JIKAN, END_JIKAN) VALUES (%1, 3, 1, 9, 20230508, 5, 2, 150, 300, 0, '10:00', '11:00')")
                 .arg(oldId));

    const TVisitKey key{8, 600, 660, 1, 1};
    const TSaveVisitResult r = SaveVisit(db, tr, context(), entry("10:00", "11:30"), key, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    ASSERT_EQ(r.MoneyRowIds.size(), 1u);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1").arg(oldId)), 0);
    EXPECT_EQ(count(QStringLiteral("SERVICE_CODE = 111130 AND END_JIKAN = '11:30'")), 1);
    // The item line survives, pointed at the new money row, with the new times.
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1 AND SERVICE_YEN = 300 AND END_JIKAN = '11:30'")
                        .arg(r.MoneyRowIds[0]),
                    "R_SERVICE_GAI_MEISAI"),
              1);
}

TEST_F(VisitStore, TwoHourJoinIsOneTransaction)
{
    ASSERT_EQ(SaveVisit(db, tr, context({12}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    EXPECT_TRUE(ui.told.isEmpty());

    // A failing write after the new lines: nothing of the save stays.
    wdb.exec(QStringLiteral("CREATE EXCEPTION E_TEST_FAIL 'injected'"));
    wdb.exec(QStringLiteral("CREATE TRIGGER T_TEST_FAIL FOR R_SERVICE_MEISAI BEFORE UPDATE AS BEGIN EXCEPTION E_TEST_FAIL; END"));
    TSaveVisitResult r = SaveVisit(db, tr, context({12}), entry("11:30", "12:00"), std::nullopt, ui);
    EXPECT_EQ(r.Status, TSaveVisitStatus::Failed);
    EXPECT_TRUE(r.Message.startsWith(QStringLiteral("サービス明細の保存に失敗しました！\r\n")));
    EXPECT_FALSE(tr.active());
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '11:30'")), 0);
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '10:00' AND SERVICE_CODE = 111120")), 1);

    wdb.exec(QStringLiteral("DROP TRIGGER T_TEST_FAIL"));
    ui.told.clear();
    r = SaveVisit(db, tr, context({12}), entry("11:30", "12:00"), std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_EQ(ui.told, QStringList{TwoHourMessage()});
    // The earlier visit keeps its units without code and points; the new one is coded for both.
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '10:00' AND SERVICE_CODE = 0 AND SERVICE_POINT = 0 AND SERVICE_JIKAN_TANI = 4")), 1);
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '11:30' AND SERVICE_CODE = 111130 AND SERVICE_JIKAN_TANI = 2")), 1);

    // Deleting the carrier codes the earlier visit on its own again.
    ASSERT_EQ(DeleteVisit(db, tr, context(), TVisitKey{12, 690, 720, 1, 1}).Status, TSaveVisitStatus::Saved);
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '11:30'")), 0);
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '10:00' AND SERVICE_CODE = 111120 AND SERVICE_POINT = 400")), 1);
}

// The two-hour rule as the save runs it: a visit saved after one ending 11:00 joins it or is
// coded alone, by the gap and the period's rules.
TEST_F(VisitStore, TwoHourRuleOfTheSave)
{
    code(1, {0, 1, 0, 0}, 0, 111110, 250);  // 30 minutes daytime
    struct Case {
        const char* name;
        const TVisitRuleProfile* rules;
        const char* start;
        const char* end;
        bool driving;
        bool joined;
    };
    const Case cases[] = {
        {"gap of 30 minutes", nullptr, "11:30", "12:00", false, true},
        {"gap of two hours", nullptr, "13:00", "13:30", false, false},
        {"gap of 0 from 2015-04", nullptr, "11:00", "11:30", false, true},
        {"gap of 0 under the 2012-04 rules", &ProfileH2404(), "11:00", "11:30", false, false},
        {"driving", nullptr, "11:30", "12:00", true, false},
    };
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVisitContext ctx = context({day});
        ctx.Rules = c.rules;
        ASSERT_EQ(SaveVisit(db, tr, ctx, entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
        TVisitEntry later = entry(c.start, c.end);
        later.Unten = c.driving;
        ui.told.clear();
        const TSaveVisitResult r = SaveVisit(db, tr, ctx, later, std::nullopt, ui);
        ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
        const QString date = QString::number(kMonth * 100 + day);
        EXPECT_EQ(ui.told.contains(TwoHourMessage()), c.joined);
        EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = %1 AND START_JIKAN = '10:00' AND SERVICE_CODE = %2 AND SERVICE_JIKAN_TANI = 4")
                            .arg(date).arg(c.joined ? 0 : 111120)),
                  1);
        if (!c.driving) {
            EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = %1 AND START_JIKAN = '%2' AND SERVICE_CODE = %3")
                                .arg(date, QString::fromLatin1(c.start)).arg(c.joined ? 111130 : 111110)),
                      1);
        }
        ++day;
    }
}

// Two offices serve the recipient on one day: neither office's save, edit or delete touches the
// other's lines or month total; each visit is coded alone.
TEST_F(VisitStore, TwoHourRuleKeepsToTheOffice)
{
    code(1, {0, 1, 0, 0}, 0, 111110, 250);  // 30 minutes daytime
    constexpr int kOfficeB = 4;
    ASSERT_EQ(SaveVisit(db, tr, context({12}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    TMonthTotalRecord a = monthRecord(kOffice, 1);
    a.Totals.ServiceTotal = 400;
    ASSERT_EQ(SaveMonthTotal(db, tr, a), TSaveMonthResult::Inserted);
    tr.commit();
    const QString lineA = QStringLiteral("JIGYOSYA_ID = 3 AND START_JIKAN = '10:00' AND SERVICE_CODE = 111120 "
                                         "AND SERVICE_POINT = 400 AND SERVICE_YEN = 400 AND SERVICE_JIKAN_TANI = 4");
    ASSERT_EQ(count(lineA), 1);
    auto aUntouched = [&] {
        EXPECT_EQ(count(lineA), 1);
        EXPECT_EQ(count(QStringLiteral("JIGYOSYA_ID = 3")), 1);
        EXPECT_EQ(ReadMonthLineSums(db, tr, {kOffice, 1, kRiyousya, kMonth}).TotalPoint, 400);
        tr.commit();
        EXPECT_EQ(count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_TOTAL_YEN = 400"), "R_SERVICE_TOTAL"), 1);
    };

    TVisitContext b = context({12});
    b.JigyosyaId = kOfficeB;
    ui.told.clear();
    TSaveVisitResult r = SaveVisit(db, tr, b, entry("11:30", "12:00"), std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_FALSE(ui.told.contains(TwoHourMessage()));
    EXPECT_EQ(count(QStringLiteral("JIGYOSYA_ID = 4 AND START_JIKAN = '11:30' AND SERVICE_CODE = 111110 "
                                   "AND SERVICE_POINT = 250 AND SERVICE_JIKAN_TANI = 2")),
              1);
    aUntouched();

    // B's edit and delete leave A as it is.
    b.PickedDays.clear();
    r = SaveVisit(db, tr, b, entry("11:15", "12:00"), TVisitKey{12, 690, 720, 1, 1}, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_EQ(count(QStringLiteral("JIGYOSYA_ID = 4 AND START_JIKAN = '11:15'")), 1);
    aUntouched();
    ASSERT_EQ(DeleteVisit(db, tr, b, TVisitKey{12, 675, 720, 1, 1}).Status, TSaveVisitStatus::Saved);
    EXPECT_EQ(count(QStringLiteral("JIGYOSYA_ID = 4")), 0);
    aUntouched();
}

// Driving rows and content-5 rows after the first repeat no band: every stored line keeps the
// band of its own row.
TEST_F(VisitStore, EveryLineOfAVisitKeepsItsOwnBand)
{
    struct OneCode : TServiceCodeSource {
        std::optional<TService> FindPiece(const TPieceLookup&) override
        {
            TService s;
            s.ServiceCode = 118000;
            s.ServiceName = QStringLiteral("通院等乗降介助");
            s.ServicePoint = 250;
            return s;
        }
        std::optional<TService> FindKasan(int, int, int) override { return std::nullopt; }
    } source;
    struct Case {
        const char* name;
        int content;
        bool driving;
        const char* start;
        const char* end;
        const char* bands;
    };
    const Case cases[] = {
        {"driving, early morning and daytime", 4, true, "07:00", "09:00", "0,1"},
        {"driving, three bands", 4, true, "07:00", "19:00", "0,1,2"},
        {"content 5, three bands", 5, false, "07:00", "19:00", "0,1,2"},
    };
    int day = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVisitEntry v = entry(c.start, c.end, c.content);
        v.Unten = c.driving;
        const TSaveVisitResult r = SaveVisit(db, tr, context({day}), v, std::nullopt, ui, &source);
        ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
        EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT LIST(SERVICE_JIKANTAI, ',') FROM (SELECT SERVICE_JIKANTAI FROM "
                                            "R_SERVICE_MEISAI WHERE SERVICE_DATE = %1 ORDER BY SERVICE_MEISAI_ID)")
                                 .arg(kMonth * 100 + day))
                      .toString()
                      .toStdString(),
                  c.bands);
        ++day;
    }
}

TEST_F(VisitStore, ContainedVisitOverlaps)
{
    ASSERT_EQ(SaveVisit(db, tr, context({15}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    // A new visit of another content around it: asked, No writes nothing.
    const TSaveVisitResult r = SaveVisit(db, tr, context({15, 16}), entry("9:30", "11:30", 2), std::nullopt, ui);
    EXPECT_EQ(r.Status, TSaveVisitStatus::Cancelled);
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_TRUE(ui.asked[0].startsWith(QStringLiteral("居宅サービスでこの時間範囲は登録されています。")));
    EXPECT_EQ(count(QStringLiteral("SERVICE_NAIYO_ID = 2")), 0);
}

TEST_F(VisitStore, MissingCodeIsAskedBeforeSaving)
{
    TSaveVisitResult r = SaveVisit(db, tr, context({20}), entry("17:00", "21:00"), std::nullopt, ui);
    EXPECT_EQ(r.Status, TSaveVisitStatus::Cancelled);
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_TRUE(ui.asked[0].contains(QStringLiteral("夜間 01:00（増分）")));
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);

    ui.answers = {true};
    r = SaveVisit(db, tr, context({20}), entry("17:00", "21:00"), std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved);
    EXPECT_EQ(count(QStringLiteral("SERVICE_CODE = 111210 AND SERVICE_YEN = 900")), 1);

    // No code at all: refused with the lookup message.
    r = SaveVisit(db, tr, context({21}), entry("10:00", "14:00", 3), std::nullopt, ui);
    EXPECT_EQ(r.Status, TSaveVisitStatus::Refused);
    EXPECT_EQ(r.Message, QStringLiteral("サービスコードは取得できませんでした。"));
}

TEST_F(VisitStore, MobilityCapBoxAndRunningCoPayment)
{
    TVisitContext c = context({10});
    c.Kind = 2;
    c.JigyoServiceId = 2;
    c.HonninCap = 1000;
    TVisitEntry v = entry("10:00", "12:00");
    ASSERT_EQ(SaveVisit(db, tr, c, v, std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    const int base = value(QStringLiteral("SELECT SERVICE_YEN FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = 20230510"));
    ASSERT_GT(base, 0);
    wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN_OVER = 1"));

    // The cap box on day 15: the earlier cap flag is cleared on Yes, the day and time stored.
    c.PickedDays = {15};
    v.HonninOver = true;
    v.HonninYenText = QStringLiteral("300");
    ui.answers = {true};
    TSaveVisitResult r = SaveVisit(db, tr, c, v, std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230510 AND HONNIN_HUTAN_OVER = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230515 AND HONNIN_HUTAN_OVER = 1 AND HONNIN_HUTAN = 300")), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_YMONTH = 202305 AND RIYOUSYA_ID = 9 AND HONNIN_HUTAN_OVER = 15 "
                                   "AND HONNIN_HUTAN_OVER_YOBI = 1000"),
                    "R_SERVICE_OVER"),
              1);

    // Three picked days after the cap-reached point of the 15th: the month's split, in day
    // order, charges them nothing; the 10th and the typed 300 stay.
    c.PickedDays = {22, 20, 21};
    c.HonninSoFar = 0;
    v.HonninOver = false;
    r = SaveVisit(db, tr, c, entry("10:00", "12:00"), std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved);
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(HONNIN_HUTAN) FROM R_SERVICE_MEISAI WHERE SERVICE_DATE >= 20230520")), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(KYUFU_IKOUGAKU) FROM R_SERVICE_MEISAI WHERE SERVICE_DATE >= 20230520")),
              3 * base);
    EXPECT_EQ(r.HonninSoFar, base + 300);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230510 AND HONNIN_HUTAN = %1").arg(base)), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230515 AND HONNIN_HUTAN = 300 AND HONNIN_HUTAN_OVER = 1")), 1);
}

TEST_F(VisitStore, CallerOwnsAnOpenTransaction)
{
    tr.start();
    ASSERT_EQ(SaveVisit(db, tr, context({25}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    EXPECT_TRUE(tr.active());  // the caller commits
    tr.rollback();
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
}

TEST_F(VisitStore, OlderRulesAskPerOverlappingVisit)
{
    // Two stored visits inside the new one: the 2012-04 rules ask for each, the 2015-04 rules once.
    line(1, kOffice, 20140903, 2, "10:00", "10:30", 0, 0);
    line(2, kOffice, 20140903, 2, "10:30", "11:00", 0, 0);
    TVisitContext c = context({3});
    c.YMonth = 201409;
    c.ContractStart = 20140101;
    ui.answers = {true};
    EXPECT_EQ(SaveVisit(db, tr, c, entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Cancelled);
    EXPECT_EQ(ui.asked.size(), 2);

    line(3, kOffice, 20150403, 2, "10:00", "10:30", 0, 0);
    line(4, kOffice, 20150403, 2, "10:30", "11:00", 0, 0);
    c.YMonth = 201504;
    ui.asked.clear();
    EXPECT_EQ(SaveVisit(db, tr, c, entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Cancelled);
    EXPECT_EQ(ui.asked.size(), 1);
}

TEST_F(VisitStore, EditingTheCarrierRecodesTheRestOfItsJoin)
{
    code(1, {0, 1, 0, 0}, 0, 111110, 250);  // 30 minutes daytime
    ASSERT_EQ(SaveVisit(db, tr, context({14}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    ASSERT_EQ(SaveVisit(db, tr, context({14}), entry("11:30", "12:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '10:00' AND SERVICE_CODE = 0")), 1);

    // Moved out of two hours: both visits are coded on their own units again.
    const TSaveVisitResult r = SaveVisit(db, tr, context(), entry("13:30", "14:00"), TVisitKey{14, 690, 720, 1, 1}, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '10:00' AND SERVICE_CODE = 111120 AND SERVICE_POINT = 400")), 1);
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '13:30' AND SERVICE_CODE = 111110")), 1);
    EXPECT_EQ(count(QStringLiteral("START_JIKAN = '11:30'")), 0);
}

// Editing a home-care visit leaves the same office's mobility visit of the same day, times,
// ordinal and content (contents 1-3 exist in both kinds) as it was: its line, its plan line and
// its car fare.
TEST_F(VisitStore, EditKeepsToTheVisitsKind)
{
    ASSERT_EQ(SaveVisit(db, tr, context({8}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    jissekirows::Rows rows{wdb};
    rows.line(500, kOffice, 2, kRiyousya, 20230508, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 121111, 100);
    rows.line(501, kOffice, 2, kRiyousya, 20230508, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 121111, 100,
              0, 4, QStringLiteral("R_KEIKAKU_MEISAI"));
    rows.line(502, kOffice, 1, kRiyousya, 20230508, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 111120, 400,
              0, 4, QStringLiteral("R_KEIKAKU_MEISAI"));
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_GAI_MEISAI_ID, SERVICE_MEISAI_ID, JIGYOSYA_ID, "
                            "JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_DATE, SERVICE_GAI_ID, SERVICE_SU, SERVICE_TANKA, "
                            "SERVICE_YEN, CAR_FARE) VALUES (70, 500, 3, 2, 9, 20230508, 999, 1, 300, 300, 1)"));

    const TSaveVisitResult r = SaveVisit(db, tr, context(), entry("11:30", "12:30"), TVisitKey{8, 600, 660, 1, 1}, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_EQ(count(QStringLiteral("JIGYO_SERVICE_ID = 1 AND START_JIKAN = '11:30' AND SERVICE_CODE = 111120")), 1);
    EXPECT_EQ(count(QStringLiteral("JIGYO_SERVICE_ID = 1 AND START_JIKAN = '10:00'")), 0);
    // The home-care visit's own plan line goes with it; the mobility visit keeps everything.
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = 502"), "R_KEIKAKU_MEISAI"), 0);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = 500 AND JIGYO_SERVICE_ID = 2 AND SERVICE_CODE = 121111 "
                                   "AND SERVICE_POINT = 100 AND START_JIKAN = '10:00'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = 501 AND JIGYO_SERVICE_ID = 2"), "R_KEIKAKU_MEISAI"), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_GAI_MEISAI_ID = 70 AND SERVICE_MEISAI_ID = 500"), "R_SERVICE_GAI_MEISAI"), 1);
    EXPECT_EQ(ReadMonthLineSums(db, tr, {kOffice, 2, kRiyousya, kMonth}).TotalPoint, 100);
    tr.commit();
}

// Deleting a visit deletes its own office's plan line of the visit's identity, never another
// office's.
TEST_F(VisitStore, DeleteKeepsToTheOfficesPlanLines)
{
    ASSERT_EQ(SaveVisit(db, tr, context({8}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    jissekirows::Rows rows{wdb};
    for (auto [id, office] : {std::pair{600, kOffice}, {601, 4}})
        rows.line(id, office, 1, kRiyousya, 20230508, 1, QStringLiteral("10:00"), QStringLiteral("11:00"), 1, 111120,
                  400, 0, 4, QStringLiteral("R_KEIKAKU_MEISAI"));
    ASSERT_EQ(DeleteVisit(db, tr, context(), TVisitKey{8, 600, 660, 1, 1}).Status, TSaveVisitStatus::Saved);
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = 600"), "R_KEIKAKU_MEISAI"), 0);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = 601 AND JIGYOSYA_ID = 4"), "R_KEIKAKU_MEISAI"), 1);
}

// The store takes only days of the month, whoever passes the picked days, and each day once.
TEST_F(VisitStore, PickedDaysAreTheMonthsEachTakenOnce)
{
    struct Case {
        const char* what;
        int month;
        std::vector<int> days;
        const TVisitRuleProfile* rules;
        const char* message;
    };
    const Case cases[] = {
        {"day 0", kMonth, {0}, nullptr, "指定された日付（５月０日）は存在しません。"},
        {"day 32", kMonth, {32}, nullptr, "指定された日付（５月３２日）は存在しません。"},
        {"day -1", kMonth, {-1}, nullptr, "指定された日付（５月－１日）は存在しません。"},
        {"a real day, then 32", kMonth, {3, 32}, nullptr, "指定された日付（５月３２日）は存在しません。"},
        {"the 31st of June", 202306, {31}, nullptr, "指定された日付（６月３１日）は存在しません。"},
        {"rules without the contract check", kMonth, {0}, &ProfileH1910(), "指定された日付（５月０日）は存在しません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVisitContext ctx = context(c.days);
        ctx.YMonth = c.month;
        ctx.Rules = c.rules;
        const TSaveVisitResult r = SaveVisit(db, tr, ctx, entry("10:00", "11:00"), std::nullopt, ui);
        EXPECT_EQ(r.Status, TSaveVisitStatus::Refused);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.Focus, TEntryFocus::Days);
        EXPECT_FALSE(tr.active());
        EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
    }

    // Day 3 picked twice is one visit on day 3, counted once.
    const TSaveVisitResult r = SaveVisit(db, tr, context({3, 5, 3}), entry("10:00", "11:00"), std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_EQ(r.MoneyRowIds.size(), 2u);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230503")), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230505")), 1);
    EXPECT_EQ(ReadCalendarMarks(db, tr, {kMonth, kRiyousya, kOffice, 1}).UsedDays, 2);
    tr.commit();
}

// The month's upper-limit addition line stands on the visit it was put on. Deleting that
// visit places it anew on the month's latest visit, as the record form places it; deleting the
// month's last visit removes it. A day whose only line it is counts as no delivered day, and
// the delete of such a slot (its visit gone before) places it the same way.
TEST_F(VisitStore, DeletingTheAdditionsVisitMovesTheAddition)
{
    const TJissekiMonthKey month{kMonth, kRiyousya, kOffice, 1};
    const QString addition = QStringLiteral("SERVICE_CODE = 115010 AND JIGYOSYA_ID = 3 AND JIGYO_SERVICE_ID = 1");
    const auto additionDay = [&] {
        return value(QStringLiteral("SELECT COALESCE(MAX(SERVICE_DATE), 0) FROM R_SERVICE_MEISAI WHERE ") + addition);
    };
    const auto usedDays = [&] {
        const int n = ReadCalendarMarks(db, tr, month).UsedDays;
        tr.commit();
        return n;
    };
    ASSERT_EQ(SaveVisit(db, tr, context({3, 5, 8}), entry("10:00", "11:00"), std::nullopt, ui).Status,
              TSaveVisitStatus::Saved);
    ASSERT_TRUE(AddJougenKanriKasan(db, tr, month));
    tr.commit();
    ASSERT_EQ(additionDay(), 20230508);
    const int additionId = value(QStringLiteral("SELECT SERVICE_MEISAI_ID FROM R_SERVICE_MEISAI WHERE ") + addition);

    struct Step {
        const char* what;
        int day;
        int additionDay;  // 0: none left
        int usedDays;
    };
    const Step steps[] = {
        {"another visit: the addition stays", 5, 20230508, 2},
        {"its visit: on the latest visit left", 8, 20230503, 1},
        {"the month's last visit: it goes", 3, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(DeleteVisit(db, tr, context(), TVisitKey{s.day, 600, 660, 1, 1}).Status, TSaveVisitStatus::Saved);
        EXPECT_FALSE(tr.active());
        EXPECT_EQ(additionDay(), s.additionDay);
        EXPECT_EQ(count(addition), s.additionDay ? 1 : 0);
        if (s.additionDay) {
            EXPECT_EQ(count(addition + QStringLiteral(" AND START_JIKAN = '10:00' AND END_JIKAN = '11:00' "
                                                      "AND SERVICE_NAIYO_ID = 1 AND HELPER_NUMBER = 1 AND HELPER_ID1 = 42")),
                      1);
        }
        if (s.day == 5) {
            EXPECT_EQ(count(addition + QStringLiteral(" AND SERVICE_MEISAI_ID = %1").arg(additionId)), 1);
        }
        EXPECT_EQ(usedDays(), s.usedDays);
    }
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);

    // A database holding the addition alone on day 8 (its visit deleted before): day 8 is no
    // delivered day, and its row's delete puts the addition on the month's visit.
    ASSERT_EQ(SaveVisit(db, tr, context({3}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    line(900, kOffice, 20230508, 1, "10:00", "11:00", JougenKanriKasanCode, 150, JougenKanriKasanCode);
    EXPECT_EQ(usedDays(), 1);
    EXPECT_EQ(ReadCalendarMarks(db, tr, month).RecordDays, QStringList{QStringLiteral("3")});
    tr.commit();
    ASSERT_EQ(DeleteVisit(db, tr, context(), TVisitKey{8, 600, 660, 1, 1}).Status, TSaveVisitStatus::Saved);
    EXPECT_EQ(additionDay(), 20230503);
    EXPECT_EQ(count(addition), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230503 AND SERVICE_CODE = 111120")), 1);
}

// The addition line lives and dies with the visits of its office and kind whatever was done
// before: the day-8 visit edited off the addition's slot (the edit keeps the addition where it
// stood), then deleted, moves the addition to the month's latest visit left; deleting that
// last visit takes it away, and the month holds no units.
TEST_F(VisitStore, TheAdditionFollowsItsVisitsAfterAnEditAndDeletes)
{
    const TJissekiMonthKey month{kMonth, kRiyousya, kOffice, 1};
    const QString addition = QStringLiteral("SERVICE_CODE = 115010 AND JIGYOSYA_ID = 3 AND JIGYO_SERVICE_ID = 1");
    const auto where = [&](const char* more) { return addition + QStringLiteral(" AND ") + QString::fromLatin1(more); };
    ASSERT_EQ(SaveVisit(db, tr, context({3, 8}), entry("10:00", "11:00"), std::nullopt, ui).Status,
              TSaveVisitStatus::Saved);
    ASSERT_TRUE(AddJougenKanriKasan(db, tr, month));
    tr.commit();
    ASSERT_EQ(count(where("SERVICE_DATE = 20230508 AND START_JIKAN = '10:00' AND END_JIKAN = '11:00'")), 1);

    // The edit to 10:00-11:30 keeps the addition on its slot.
    const TSaveVisitResult edited =
        SaveVisit(db, tr, context(), entry("10:00", "11:30"), TVisitKey{8, 600, 660, 1, 1}, ui);
    ASSERT_EQ(edited.Status, TSaveVisitStatus::Saved) << edited.Message.toStdString();
    EXPECT_EQ(count(where("SERVICE_DATE = 20230508 AND START_JIKAN = '10:00' AND END_JIKAN = '11:00'")), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230508 AND SERVICE_CODE = 111130 AND END_JIKAN = '11:30'")), 1);

    struct Step {
        const char* what;
        TVisitKey key;
        int additions;     // addition lines left
        int additionDay;   // their day
        int points;        // the month's units
    };
    const Step steps[] = {
        {"the edited visit: to the latest visit left", {8, 600, 690, 1, 1}, 1, 20230503, 400 + 150},
        {"the month's last visit: it goes", {3, 600, 660, 1, 1}, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const TSaveVisitResult r = DeleteVisit(db, tr, context(), s.key);
        ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
        EXPECT_FALSE(tr.active());
        EXPECT_EQ(count(addition), s.additions);
        if (s.additions) {
            // Where the record form's button would put it, with the button's shape.
            EXPECT_EQ(count(addition + QStringLiteral(" AND SERVICE_DATE = %1 AND START_JIKAN = '10:00' "
                                                      "AND END_JIKAN = '11:00' AND SERVICE_NAIYO_ID = 1 "
                                                      "AND HELPER_ID1 = 42 AND SERVICE_JIKAN = '' AND KASAN_CODE = 115010")
                                        .arg(s.additionDay)),
                      1);
        }
        EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230508")), 0);
        const TMonthLineSums sums = ReadMonthLineSums(db, tr, {kOffice, 1, kRiyousya, kMonth});
        tr.commit();
        EXPECT_EQ(sums.TotalPoint, s.points);
        EXPECT_EQ(sums.JougenKasanAri, s.additions > 0);
    }
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
    EXPECT_EQ(ReadCalendarMarks(db, tr, month).UsedDays, 0);
    tr.commit();
}

// Another office's or another kind's line on the addition's day keeps no addition there: only
// a line of its own office and kind does.
TEST_F(VisitStore, AnAdditionAloneWithOtherOfficesLinesIsPlacedAnew)
{
    ASSERT_EQ(SaveVisit(db, tr, context({3, 8}), entry("10:00", "11:00"), std::nullopt, ui).Status,
              TSaveVisitStatus::Saved);
    // Day 12: another office's visit and the addition alone (its visit deleted by an older
    // program); deleting day 8's visit puts the addition on day 3, the latest visit left.
    line(900, kOffice, 20230512, 1, "14:00", "15:00", JougenKanriKasanCode, 150, JougenKanriKasanCode);
    line(901, 4, 20230512, 1, "14:00", "15:00", 111120, 400);
    ASSERT_EQ(DeleteVisit(db, tr, context(), TVisitKey{8, 600, 660, 1, 1}).Status, TSaveVisitStatus::Saved);
    const QString addition = QStringLiteral("SERVICE_CODE = 115010 AND JIGYOSYA_ID = 3");
    EXPECT_EQ(count(addition), 1);
    EXPECT_EQ(count(addition + QStringLiteral(" AND SERVICE_DATE = 20230503")), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = 901")), 1);

    // An addition on a day that keeps a visit of its own stays where it is, by id.
    const int id = value(QStringLiteral("SELECT SERVICE_MEISAI_ID FROM R_SERVICE_MEISAI WHERE ") + addition);
    ASSERT_EQ(SaveVisit(db, tr, context({3}), entry("14:00", "15:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    ASSERT_EQ(DeleteVisit(db, tr, context(), TVisitKey{3, 840, 900, 1, 1}).Status, TSaveVisitStatus::Saved);
    EXPECT_EQ(count(addition + QStringLiteral(" AND SERVICE_MEISAI_ID = %1").arg(id)), 1);
}

// The edit takes every line of the visit with it but the month's addition line: a delivered
// line and a plan line without a code (older data) too, and the plan lines whatever their code.
TEST_F(VisitStore, EditTakesTheVisitsLinesWithoutACodeAndItsPlanLines)
{
    ASSERT_EQ(SaveVisit(db, tr, context({8}), entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    jissekirows::Rows rows{wdb};
    const QString start = QStringLiteral("10:00"), end = QStringLiteral("11:00");
    rows.line(600, kOffice, 1, kRiyousya, 20230508, 1, start, end, 1, 111120, 400, 0, 4, QStringLiteral("R_KEIKAKU_MEISAI"));
    rows.line(601, kOffice, 1, kRiyousya, 20230508, 1, start, end, 1, 0, 0, 0, 4, QStringLiteral("R_KEIKAKU_MEISAI"));
    rows.line(602, kOffice, 1, kRiyousya, 20230508, 1, start, end, 1, JougenKanriKasanCode, 150, JougenKanriKasanCode, 0,
              QStringLiteral("R_KEIKAKU_MEISAI"));
    rows.line(603, kOffice, 1, kRiyousya, 20230508, 1, start, end, 1, 0, 0, 0, 4);
    rows.line(604, kOffice, 1, kRiyousya, 20230508, 1, start, end, 1, JougenKanriKasanCode, 150, JougenKanriKasanCode, 0);
    wdb.exec(QStringLiteral("UPDATE R_KEIKAKU_MEISAI SET SERVICE_CODE = NULL WHERE SERVICE_MEISAI_ID = 601"));
    wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET SERVICE_CODE = NULL WHERE SERVICE_MEISAI_ID = 603"));

    const TSaveVisitResult r = SaveVisit(db, tr, context(), entry("11:30", "12:30"), TVisitKey{8, 600, 660, 1, 1}, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230508"), "R_KEIKAKU_MEISAI"), 0);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = 603")), 0);
    // The month's addition line stays where it stood.
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = 604 AND START_JIKAN = '10:00'")), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230508 AND START_JIKAN = '11:30' AND SERVICE_CODE = 111120")), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230508")), 2);
}

// Two PCs tick the cap box for the same recipient-month at once: the month keeps one
// cap-reached row, the first PC's, and the second is told why its save was refused.
TEST_F(VisitStore, CapBoxOfTwoPcsAtOnceKeepsOneCapDay)
{
    TVisitContext c = context({15});
    c.Kind = 2;
    c.JigyoServiceId = 2;
    c.HonninCap = 1000;
    TVisitEntry v = entry("10:00", "12:00");
    v.HonninOver = true;
    v.HonninYenText = QStringLiteral("300");

    auto other = wdb.openAnother();
    nb::db::Transaction trB(*other);
    trB.start();  // the second PC's save began before the first one's commit
    const TSaveVisitResult a = SaveVisit(db, tr, c, v, std::nullopt, ui);
    ASSERT_EQ(a.Status, TSaveVisitStatus::Saved) << a.Message.toStdString();
    ASSERT_TRUE(a.CapDayWritten);

    c.PickedDays = {20};
    ScriptedUi uiB;
    const TSaveVisitResult b = SaveVisit(*other, trB, c, v, std::nullopt, uiB);
    EXPECT_EQ(b.Status, TSaveVisitStatus::Failed);
    EXPECT_EQ(b.Message, CapDayClashMessage());
    trB.rollback();
    EXPECT_EQ(count(QStringLiteral("1 = 1"), "R_SERVICE_OVER"), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_YMONTH = 202305 AND RIYOUSYA_ID = 9 AND HONNIN_HUTAN_OVER = 15 "
                                   "AND HONNIN_HUTAN_OVER_YOBI = 1000"),
                    "R_SERVICE_OVER"),
              1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20230520")), 0);

    // Alone, the second PC's save updates the month's row.
    const TSaveVisitResult again = SaveVisit(db, tr, c, v, std::nullopt, ui);
    ASSERT_EQ(again.Status, TSaveVisitStatus::Saved) << again.Message.toStdString();
    EXPECT_EQ(count(QStringLiteral("HONNIN_HUTAN_OVER = 20"), "R_SERVICE_OVER"), 1);
    EXPECT_EQ(count(QStringLiteral("1 = 1"), "R_SERVICE_OVER"), 1);
}

// ---------------------------------------------------------------------------------------------

TMonthTotalRecord monthRecord(int office, int recordDays)
{
    TMonthTotalRecord rec;
    rec.Key = {office, 1, kRiyousya, kMonth};
    rec.RiyousyaHistoryNo = 1;
    rec.RecordDays = recordDays;
    rec.Totals.ServiceTotal = 1000;
    rec.Totals.SienhiTotalYen = 10000;
    rec.Totals.SienhiSeikyuYen = 9000;
    rec.Totals.HonninRiyousyaHutan = 1000;
    return rec;
}

TEST_F(VisitStore, ThirtyMinuteRulesWriteThirtyMinuteUnits)
{
    // 2006-10 codes of 17:00-23:00: base, evening increment, night increment.
    constexpr int month = 200611;
    code(1, {0, 2, 4, 0}, 0, 111001, 800, month);
    code(1, {0, 0, 4, 0}, 1, 111002, 300, month);
    code(1, {0, 0, 0, 2}, 1, 111003, 200, month);
    TVisitContext c = context({6});
    c.YMonth = month;
    c.ContractStart = 20061001;
    c.Rules = &ProfileH1810();
    const TSaveVisitResult r = SaveVisit(db, tr, c, entry("17:00", "23:00"), std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    // One line per code, each with its band's 30-minute units; the money row holds the sum.
    for (auto [code, units, band] : {std::tuple{111001, 2, 1}, {111002, 8, 2}, {111003, 2, 3}})
        EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20061106 AND SERVICE_CODE = %1 AND SERVICE_JIKAN_TANI = %2 "
                                       "AND SERVICE_JIKANTAI = %3 AND SERVICE_JIKAN = '06:00'")
                            .arg(code).arg(units).arg(band)),
                  1) << code;
    EXPECT_EQ(value(QStringLiteral("SELECT SERVICE_YEN FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1")
                        .arg(r.MoneyRowIds.at(0))),
              1300);

    // A day before the contract: refused by the 2006-10 rules, not checked by those of 2007-10.
    c.ContractStart = 20061110;
    c.PickedDays = {7};
    EXPECT_EQ(SaveVisit(db, tr, c, entry("10:00", "11:00"), std::nullopt, ui).Status, TSaveVisitStatus::Refused);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20061107")), 0);
    c.Rules = &ProfileH1910();
    code(1, {0, 2, 0, 0}, 0, 111004, 400, month);
    const TSaveVisitResult r2 = SaveVisit(db, tr, c, entry("10:00", "11:00"), std::nullopt, ui);
    ASSERT_EQ(r2.Status, TSaveVisitStatus::Saved) << r2.Message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20061107 AND SERVICE_CODE = 111004")), 1);
}

TEST_F(VisitStore, MonthTotalInsertUpdateDelete)
{
    ASSERT_EQ(SaveMonthTotal(db, tr, monthRecord(4, 2)), TSaveMonthResult::Inserted);  // another office
    ASSERT_EQ(SaveMonthTotal(db, tr, monthRecord(kOffice, 3)), TSaveMonthResult::Inserted);
    tr.commit();
    wdb.exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET OUTPUT_FLAG = 1"));

    TMonthTotalRecord rec = monthRecord(kOffice, 4);
    rec.Totals.ServiceTotal = 1234;
    rec.JogenKanriGaku = 600;
    ASSERT_EQ(SaveMonthTotal(db, tr, rec), TSaveMonthResult::Updated);
    tr.commit();
    EXPECT_EQ(count(QStringLiteral("JIGYOSYA_ID = 3 AND SERVICE_TOTAL_YEN = 1234 AND JISSEKI_USED_SU = 4 "
                                   "AND OUTPUT_FLAG = 1 AND JOGEN_KANRI_GAKU = 600"),
                    "R_SERVICE_TOTAL"),
              1);

    // A month whose only lines count no day (通院等乗降介助) keeps its row.
    line(1, kOffice, 20230502, 5, "10:00", "10:30", 115000, 97);
    ASSERT_EQ(SaveMonthTotal(db, tr, monthRecord(kOffice, 0)), TSaveMonthResult::Updated);
    tr.commit();
    const TMonthLineSums sums = ReadMonthLineSums(db, tr, {kOffice, 1, kRiyousya, kMonth});
    tr.commit();
    EXPECT_EQ(sums.TotalPoint, 97);
    EXPECT_EQ(sums.LineCount, 1);

    // Without lines and days the row goes; the other office's row stays.
    wdb.exec(QStringLiteral("DELETE FROM R_SERVICE_MEISAI"));
    ASSERT_EQ(SaveMonthTotal(db, tr, monthRecord(kOffice, 0)), TSaveMonthResult::Deleted);
    tr.commit();
    EXPECT_EQ(count(QStringLiteral("JIGYOSYA_ID = 3"), "R_SERVICE_TOTAL"), 0);
    EXPECT_EQ(count(QStringLiteral("JIGYOSYA_ID = 4"), "R_SERVICE_TOTAL"), 1);
}

// The month row's outcomes step by step, on either way of writing it: its id comes from the
// table's generator and stays on update, a month with neither days, lines nor row is left as
// it is, and the write guard hears of every write (and of nothing else). `line` writes a line
// of office 3 or another office with content 1 or 5 on 2023-05-02; `value` reads a number and
// `exec` runs a statement, both committed.
void MonthRowSteps(nb::db::Connection& db, nb::db::Transaction& tr, const std::function<int(const QString&)>& value,
                   const std::function<void(const QString&)>& exec, const std::function<void(int id, int office, int content)>& line)
{
    int guarded = 0;
    tr.setWriteGuard([&guarded] { ++guarded; });
    const QString generator = QStringLiteral("SELECT GEN_ID(GEN_R_SERVICE_TOTAL_ID, 0) FROM RDB$DATABASE");
    const int before = value(generator);
    struct Step {
        const char* what;
        std::function<void()> setUp;
        int recordDays;
        TSaveMonthResult result;
        bool writes;
        int rows;
    };
    const Step steps[] = {
        {"nothing to write", [] {}, 0, TSaveMonthResult::Unchanged, false, 0},
        {"first total", [] {}, 2, TSaveMonthResult::Inserted, true, 1},
        {"again", [] {}, 3, TSaveMonthResult::Updated, true, 1},
        {"no day, a line of content 5", [&] { line(1, kOffice, 5); }, 0, TSaveMonthResult::Updated, true, 1},
        {"no day, only another office's line",
         [&] {
             exec(QStringLiteral("DELETE FROM R_SERVICE_MEISAI"));
             line(2, 4, 1);
         },
         0, TSaveMonthResult::Deleted, true, 0},
        {"no day, no row", [] {}, 0, TSaveMonthResult::Unchanged, false, 0},
        {"a day again", [] {}, 1, TSaveMonthResult::Inserted, true, 1},
    };
    int id = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.setUp();
        guarded = 0;
        ASSERT_EQ(SaveMonthTotal(db, tr, monthRecord(kOffice, s.recordDays)), s.result);
        EXPECT_EQ(guarded > 0, s.writes);
        tr.commit();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3")), s.rows);
        if (s.rows == 0)
            continue;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 3 "
                                       "AND JISSEKI_USED_SU = %1 AND SERVICE_TOTAL_YEN = 1000")
                            .arg(s.recordDays)),
                  1);
        const int now = value(QStringLiteral("SELECT R_SERVICE_TOTAL_ID FROM R_SERVICE_TOTAL"));
        if (s.result == TSaveMonthResult::Inserted)
            EXPECT_EQ(now, value(generator));
        else
            EXPECT_EQ(now, id);
        id = now;
    }
    EXPECT_EQ(value(generator), before + 2);  // one id for each insert
    tr.setWriteGuard({});
}

// The month row's plain writes of the embedded engine.
TEST_F(VisitStore, MonthTotalOutcomesIdsAndWriteGuard)
{
    MonthRowSteps(
        db, tr, [&](const QString& sql) { return value(sql); }, [&](const QString& sql) { wdb.exec(sql); },
        [&](int id, int office, int content) {
            if (content == 5)
                line(id, office, 20230502, 5, "10:00", "10:30", 115000, 97);
            else
                line(id, office, 20230502, 1, "10:00", "11:00", 111120, 400);
        });
}

// The month's sums read lines and non-benefit lines of the key's office, kind, recipient and
// month only, also in a month of non-benefit lines alone.
TEST_F(VisitStore, MonthLineSumsTakeTheKeysNonBenefitLinesOnly)
{
    const auto gai = [&](int id, int office, int kind, int date, int yen) {
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_GAI_MEISAI_ID, SERVICE_MEISAI_ID, JIGYOSYA_ID, "
                                "JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_DATE, SERVICE_GAI_ID, SERVICE_SU, SERVICE_TANKA, "
                                "SERVICE_YEN, CAR_FARE) VALUES (%1, 0, %2, %3, %4, %5, 5, 1, %6, %6, 0)")
                     .arg(id).arg(office).arg(kind).arg(kRiyousya).arg(date).arg(yen));
    };
    gai(1, kOffice, 1, 20230501, 300);
    gai(2, kOffice, 1, 20230531, 20);
    gai(3, 4, 1, 20230510, 50);         // another office
    gai(4, kOffice, 2, 20230510, 11);   // another kind
    gai(5, kOffice, 1, 20230601, 70);   // the next month
    gai(6, kOffice, 1, 20230430, 90);   // the month before
    TMonthLineSums s = ReadMonthLineSums(db, tr, {kOffice, 1, kRiyousya, kMonth});
    EXPECT_EQ(s.LineCount, 0);
    EXPECT_EQ(s.TotalPoint, 0);
    EXPECT_EQ(s.ServiceGaiTotal, 320);
    line(1, kOffice, 20230502, 1, "10:00", "11:00", 111120, 400);
    line(2, 4, 20230502, 1, "12:00", "13:00", 111120, 400);
    s = ReadMonthLineSums(db, tr, {kOffice, 1, kRiyousya, kMonth});
    EXPECT_EQ(s.LineCount, 1);
    EXPECT_EQ(s.TotalPoint, 400);
    EXPECT_EQ(s.KihonPoint, 400);
    EXPECT_EQ(s.ServiceGaiTotal, 320);
    EXPECT_EQ(ReadMonthLineSums(db, tr, {4, 1, kRiyousya, kMonth}).ServiceGaiTotal, 50);
    EXPECT_EQ(ReadMonthLineSums(db, tr, {kOffice, 1, kRiyousya, 202306}).ServiceGaiTotal, 70);
    tr.commit();
}

// Line ids come in blocks from the generator; a line written above the generator by other
// means is stepped over, inside the block or past it, and the look reads the key's index.
TEST_F(VisitStore, LineIdBlocksStepOverLinesAboveTheGenerator)
{
    const auto generator = [&] { return value(QStringLiteral("SELECT GEN_ID(GEN_R_SERVICE_MEISAI_ID, 0) FROM RDB$DATABASE")); };
    const int g = generator();
    std::vector<QString> plans;
    nb::db::setPlanObserver([&plans](const QString&, const QString& plan) { plans.push_back(plan); });
    EXPECT_EQ(TakeMeisaiIdBlock(db, tr, 2), g + 1);
    EXPECT_EQ(TakeMeisaiIdBlock(db, tr, 1), g + 3);
    tr.commit();
    nb::db::setPlanObserver({});
    ASSERT_FALSE(plans.empty());
    for (const QString& plan : plans)
        EXPECT_TRUE(plan.contains(QStringLiteral("PK_R_SERVICE_MEISAI")) && !plan.contains(QStringLiteral("NATURAL")))
            << qPrintable(plan);
    struct Case {
        const char* what;
        std::vector<int> above;  // lines written at the generator's value plus these
        int count;
        int first;               // the block's first id, over the generator's value
    };
    const Case cases[] = {
        {"the next id taken", {1}, 1, 2},
        {"inside the block: the next block", {3}, 4, 5},
        {"past the block", {9}, 2, 10},
        {"one past the other", {1, 3}, 2, 4},
        {"nothing above", {}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int at = generator();
        for (int a : c.above)
            line(at + a, kOffice, 20230520, 1, "10:00", "11:00", 111120, 400);
        EXPECT_EQ(TakeMeisaiIdBlock(db, tr, c.count), at + c.first);
        tr.commit();
        EXPECT_EQ(generator(), at + c.first + c.count - 1);
    }
    EXPECT_EQ(TakeMeisaiIdBlock(db, tr, 0), 0);
    tr.commit();
}

// A save takes its lines' ids in the statement that writes its first line: a line written
// above the generator by other means is stepped over there too, and the visit's lines keep
// consecutive ids in their order.
TEST_F(VisitStore, SaveStepsOverALineAboveTheGenerator)
{
    const auto generator = [&] { return value(QStringLiteral("SELECT GEN_ID(GEN_R_SERVICE_MEISAI_ID, 0) FROM RDB$DATABASE")); };
    const int g = generator();
    line(g + 2, 4, 20230520, 1, "10:00", "11:00", 111120, 400);  // another office's line
    TVisitEntry v = entry("10:00", "11:00");
    v.Kasan = {TKasanBox::Syokai};
    const TSaveVisitResult r = SaveVisit(db, tr, context({3, 5}), v, std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    ASSERT_EQ(r.MoneyRowIds.size(), 2u);
    // Day 3: the block of two (money row and addition) met the line and was taken again.
    EXPECT_EQ(r.MoneyRowIds[0], g + 3);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1 AND SERVICE_DATE = 20230503 AND SERVICE_CODE = 111120").arg(g + 3)), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1 AND SERVICE_DATE = 20230503 AND KASAN_CODE = 116020").arg(g + 4)), 1);
    // Day 5: the next id.
    EXPECT_EQ(r.MoneyRowIds[1], g + 5);
    EXPECT_EQ(generator(), g + 5);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1 AND JIGYOSYA_ID = 4").arg(g + 2)), 1);
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 4);
}

// Over a server the month row is written by one statement instead of a look-up and a plain
// write: the same steps give the same outcomes, ids and writes there.
TEST(MonthRowOnServer, OneStatementGivesTheOutcomesOfThePlainWrites)
{
    nb::test::TempDatabase::usePrivateLockFolder();
    QString why;
    if (!nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    if (!server.start(&why))
        GTEST_SKIP() << why.toStdString();
    nb::test::WorkingDatabase wdb(false);
    const QString file = server.dir() + QStringLiteral("/month.fdb");
    ASSERT_TRUE(QFile::copy(wdb.path(), file));
    nb::db::Connection db;
    db.open(server.remote(file), nb::test::WorkingDatabase::user(), server.password());
    ASSERT_TRUE(db.isRemote());
    nb::db::Transaction& tr = db.defaultTransaction();
    const auto exec = [&](const QString& sql) { nb::test::execAndCommit(db, sql); };
    MonthRowSteps(
        db, tr, [&](const QString& sql) { return nb::test::scalarAndCommit(db, sql).toInt(); }, exec,
        [&](int id, int office, int content) {
            exec(LineRow(id, office, 20230502, content, "10:00", "11:00", 111120, 400));
        });
}

// Two PCs record the cap-reached day of the same recipient-month for the first time at once:
// the second write is refused with the Japanese sentence instead of adding a second row; the
// other payer's day, written afterwards, goes into the same row.
TEST(CapDayOnServer, TwoPcsWritingTheFirstDayOfAMonthAtOnceKeepOneRow)
{
    nb::test::TempDatabase::usePrivateLockFolder();
    QString why;
    if (!nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    nb::test::WorkingDatabase wdb(false);
    const QString file = server.dir() + QStringLiteral("/capday.fdb");
    ASSERT_TRUE(QFile::copy(wdb.path(), file));
    nb::db::Connection pcA, pcB;
    pcA.open(server.remote(file), nb::test::WorkingDatabase::user(), server.password());
    pcB.open(server.remote(file), nb::test::WorkingDatabase::user(), server.password());

    nb::db::Transaction trA(pcA), trB(pcB);
    trA.start();
    trB.start();
    WriteCapDay(pcA, trA, kMonth, kRiyousya, 12, 1030);
    trA.commit();
    QString told;
    try {
        WriteCapDay(pcB, trB, kMonth, kRiyousya, 15, 900);
        trB.commit();
    } catch (const nb::db::DbError& e) {
        told = e.message();
        trB.rollback();
    }
    EXPECT_EQ(told, CapDayClashMessage());

    trB.start();
    WriteCapDay(pcB, trB, kMonth, kRiyousya, 20, 1400, 2);
    trB.commit();
    EXPECT_EQ(nb::test::scalarAndCommit(pcA, QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_OVER")).toInt(), 1);
    trA.start();
    const auto honnin = ReadCapDay(pcA, trA, kMonth, kRiyousya, 1);
    const auto huyou = ReadCapDay(pcA, trA, kMonth, kRiyousya, 2);
    trA.commit();
    ASSERT_TRUE(honnin && huyou);
    EXPECT_EQ(honnin->Day, 12);
    EXPECT_EQ(honnin->Time, 1030);
    EXPECT_EQ(huyou->Day, 20);
    EXPECT_EQ(huyou->Time, 1400);
}

} // namespace

// A save whose commit was cut by a lost connection may have been made: it is not called
// failed. Every save the engine refused keeps the failure prefix.
TEST(VisitSaveMessage, OnlyACutCommitGivesUpTheFailurePrefix)
{
    const QString failed = QStringLiteral("サービス明細の保存に失敗しました！\r\n");
    const QString unknown = QStringLiteral("保存できたかどうか確かめられませんでした。"
                                           "実績の一覧を開き直して、保存されているか確かめてください。\r\n");
    struct Case {
        const char* name;
        bool lost;
        bool atCommit;
        const QString& opens;
    };
    const Case cases[] = {
        {"commit cut", true, true, unknown},
        {"connection lost before the commit", true, false, failed},
        {"refused by the engine", false, false, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nb::db::DbError e(QStringLiteral("Error reading data from the connection."), -902, 335544726);
        if (c.lost)
            e.markConnectionLost(c.atCommit);
        const QString text = VisitSaveFailedMessage(e);
        EXPECT_TRUE(text.startsWith(c.opens)) << text.toStdString();
        EXPECT_EQ(c.opens == unknown, text.startsWith(unknown));
    }
}
