// The band-coded visit store, the line-sum month row and the cap-day rewrite on a real
// embedded database: another office's lines and month row stay, several picked days add
// beside the day's visits with the running sums, an edit keeps its non-benefit lines, a
// failing insert changes nothing, months outside the rules are refused.
#include "JissekiRows.h"
#include "platform/db/Planning.h"
#include "records/UnitBandVisitStore.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using namespace nb::records;

// Saves act for office 3; rows of office 4 are added to show that they stay as they were.
constexpr int kOwn = 3;
constexpr int kOther = 4;
// The month-row test repeats this id as a literal 9 in its SQL, so the two must change together.
constexpr int kR = 9;

// Answers band lookups by a fixed rule, without a code table. Every lookup gets a code, so a
// refusal for a missing code cannot come from here.
class Codes : public TBandCodeSource {
public:
    QString longName;  // given to the daytime code: the second line's insert then fails
    std::optional<TService> FindBand(const TBandLookup& l) override
    {
        TService s;
        // Time band 1 gets 161120, any other band 161210. The points follow the duration id: id 2
        // gives 2000.
        s.ServiceCode = l.JikantaiId == 1 ? 161120 : 161210;
        s.ServiceId = s.ServiceCode;
        s.ServiceName = l.JikantaiId == 1 && !longName.isEmpty() ? longName : QStringLiteral("外出");
        s.ServicePoint = 1000 * l.JikanId;
        return s;
    }
};

// The members must keep this order: rows, db and tr are initialised from wdb, and C++ initialises
// members in the order of declaration.
class BandStore : public ::testing::Test {
protected:
    nb::test::WorkingDatabase wdb;
    jissekirows::Rows rows{wdb};
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    Codes codes;

    TBandVisitContext ctx(const TBandRules& rules, int ymonth, std::vector<int> days)
    {
        TBandVisitContext c;
        // Only the address is kept, so the rules must outlive the context. The edit and cap-day
        // tests hold the context in a local and use it in later statements.
        c.Rules = &rules;
        c.YMonth = ymonth;
        c.RiyousyaId = kR;
        c.JigyosyaId = kOwn;
        c.Kind = 1;
        c.JigyoServiceId = 11;
        c.TiikiKubunId = 1;
        c.HonninTanka = 100;
        c.HuyouTanka = 50;
        c.PickedDays = std::move(days);
        // Low enough to be reached within one save: at 300 a visit three days use 900, and the
        // fourth gets what is left. The second payer's 37,200 is not reached in these tests.
        c.Payers.Honnin.Cap = 1000;
        c.Payers.Honnin.PerUnit = 100;
        c.Payers.Huyou.Cap = 37200;
        c.Payers.Huyou.PerUnit = 50;
        return c;
    }
    static TBandVisitInput visit()
    {
        TBandVisitInput in;
        in.Content = 3;
        in.StartMinutes = 450;  // 07:30-09:00
        in.EndMinutes = 540;
        // The two times add up to the 90 minutes between start and end. Each filled cell becomes a
        // line of its own, so one visit is stored as two lines.
        in.Cells = {QStringLiteral("00:30"), QStringLiteral("01:00"), QString(), QString()};
        return in;
    }
    int count(const QString& where)
    {
        // Takes only the condition and counts lines of every office; "1 = 1" counts the whole
        // table.
        return wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE ") + where).toInt();
    }
};

TEST_F(BandStore, PickedDaysAddBesideTheDaysVisitsWithRunningSums)
{
    rows.line(1, kOwn, 1, kR, 20060503, 3, QStringLiteral("13:00"), QStringLiteral("14:00"));
    rows.line(2, kOther, 1, kR, 20060503, 3, QStringLiteral("13:00"), QStringLiteral("14:00"));
    const TBandSaveResult r = SaveBandVisit(db, tr, ctx(BandRulesH1804(), 200605, {3, 4, 5, 6}), visit(), std::nullopt, &codes);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    // The save starts and ends its transaction itself, so none may be left open afterwards.
    EXPECT_FALSE(tr.active());
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID IN (1, 2)")), 2);
    // The two lines added above plus the two band lines of the new visit.
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20060503")), 4);
    // One id for each picked day, although eight lines were written: only one line of a visit
    // carries its money.
    ASSERT_EQ(r.MoneyRowIds.size(), 4u);
    // B0 = 100 + 200 = 300 a visit; the ceiling of 1,000 leaves 100 for the fourth day.
    std::vector<int> burdens;
    for (int id : r.MoneyRowIds)
        burdens.push_back(wdb.scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt());
    EXPECT_EQ(burdens, (std::vector<int>{300, 300, 300, 100}));
    EXPECT_EQ(r.Payers.HonninSoFar, 1000);
    // The money line holds the units of the whole visit, 3 for its 90 minutes.
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT SERVICE_JIKAN_TANI FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(r.MoneyRowIds[0])).toInt(), 3);
}

// Only days of the month are taken, each once, whoever passes the picked days.
TEST_F(BandStore, PickedDaysAreTheMonthsEachTakenOnce)
{
    // June has 30 days. The list {3, 31} shows that one day outside the month refuses the whole
    // save, so the 3rd is not written either.
    for (const std::vector<int>& days : {std::vector<int>{0}, {32}, {3, 31}}) {
        const TBandSaveResult r = SaveBandVisit(db, tr, ctx(BandRulesH1804(), 200606, days), visit(), std::nullopt, &codes);
        EXPECT_EQ(r.Status, TSaveVisitStatus::Refused);
        EXPECT_EQ(r.Message.toStdString(),
                  QStringLiteral("指定された日付（６月%1日）は存在しません。")
                      .arg(days.back() == 0 ? QStringLiteral("０") : days.back() == 32 ? QStringLiteral("３２")
                                                                                        : QStringLiteral("３１"))
                      .toStdString());
        EXPECT_FALSE(tr.active());
        EXPECT_EQ(count(QStringLiteral("1 = 1")), 0);
    }
    const TBandSaveResult r = SaveBandVisit(db, tr, ctx(BandRulesH1804(), 200606, {3, 4, 3}), visit(), std::nullopt, &codes);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    // The repeated 3rd is dropped, which leaves the 3rd and the 4th in that order. The next two
    // checks show that the 3rd holds one visit and not two.
    EXPECT_EQ(r.MoneyRowIds.size(), 2u);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20060603 AND SERVICE_MEISAI_ID = %1").arg(r.MoneyRowIds[0])), 1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20060603 AND SERVICE_CODE = 161120")), 1);
}

TEST_F(BandStore, TwoPayersWithoutStartAdditionAndTheCarFare)
{
    TBandVisitInput in = visit();
    in.CarFare = 480;
    const TBandSaveResult r = SaveBandVisit(db, tr, ctx(BandRulesFirst(), 200510, {3}), in, std::nullopt, &codes);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    const int id = r.MoneyRowIds.at(0);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT SERVICE_CODE FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt(), 161120);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt(), 300);
    // Three units at each payer's own price: 3 x 100 = 300 on the line above, 3 x 50 = 150 here.
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT HUYOU_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt(), 150);
    // The car fare is stored as a non-benefit line marked CAR_FARE = 1 and tied to the visit's
    // money line.
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT SERVICE_YEN FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_MEISAI_ID = %1 AND CAR_FARE = 1").arg(id)).toInt(), 480);
}

TEST_F(BandStore, EditKeepsTheNonBenefitLinesOnTheNewMoneyLine)
{
    TBandVisitInput in = visit();
    const TBandSaveResult first = SaveBandVisit(db, tr, ctx(BandRulesH1804(), 200605, {3}), in, std::nullopt, &codes);
    ASSERT_EQ(first.Status, TSaveVisitStatus::Saved);
    const int oldId = first.MoneyRowIds.at(0);
    // oldId - 1 finds the other line only as long as a visit's two lines get consecutive ids with
    // the money line last.
    rows.gai(50, oldId - 1, kOwn, 1, kR, 20060503, 700);  // an item on the visit's other line
    rows.gai(51, oldId, kOwn, 1, kR, 20060503, 300);
    in.HelperId = 42;
    in.CarFare = 0;
    // No picked days: an edit takes its date from the visit key passed to the save, here the 3rd
    // from 07:30 to 09:00.
    TBandVisitContext c = ctx(BandRulesH1804(), 200605, {});
    c.Payers.HonninSoFar = 300;  // the month's sum with this visit's own burden
    std::vector<std::pair<QString, QString>> plans;
    nb::db::setPlanObserver([&plans](const QString& sql, const QString& plan) { plans.emplace_back(sql, plan); });
    const TBandSaveResult r = SaveBandVisit(db, tr, c, in, TBandVisitKey{3, 450, 540, 3, 1}, &codes);
    // Removed before the ASSERT, which leaves the test on failure: the observer refers to the
    // local list and must not outlive it.
    nb::db::setPlanObserver({});
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    // The edited visit's lines are sorted, not read by walking the key's index in its order.
    for (const auto& [sql, plan] : plans)
        EXPECT_FALSE(plan.contains(QStringLiteral("ORDER PK_"))) << qPrintable(plan) << "\n" << qPrintable(sql);
    // Still two lines, so the edit replaced the old visit instead of adding one beside it.
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = 20060503")), 2);
    const int newId = r.MoneyRowIds.at(0);
    // Both items now hang on the new money line, also the one that belonged to the other line.
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(newId)).toInt(), 2);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(newId)).toInt(), 300);
}

TEST_F(BandStore, FailingInsertChangesNothingAndNoCodeRefuses)
{
    rows.line(1, kOwn, 1, kR, 20060503, 3, QStringLiteral("13:00"), QStringLiteral("14:00"));
    // The first line of the visit goes in before the second one fails, so the count of 1 below
    // shows that the first was rolled back too.
    codes.longName = QString(300, QLatin1Char('x'));
    TBandSaveResult r = SaveBandVisit(db, tr, ctx(BandRulesH1804(), 200605, {3, 4}), visit(), std::nullopt, &codes);
    EXPECT_EQ(r.Status, TSaveVisitStatus::Failed);
    EXPECT_TRUE(r.Message.startsWith(QStringLiteral("サービス明細の保存に失敗しました！"))) << r.Message.toStdString();
    EXPECT_FALSE(tr.active());
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 1);

    TBandVisitInput none = visit();
    // With no times in the cells there is nothing to look up a code for, and the save is refused.
    none.Cells = {};
    r = SaveBandVisit(db, tr, ctx(BandRulesH1804(), 200605, {3}), none, std::nullopt, &codes);
    EXPECT_EQ(r.Status, TSaveVisitStatus::Refused);
    EXPECT_EQ(r.Message, QStringLiteral("サービスコードは取得できませんでした。"));
    r = SaveBandVisit(db, tr, ctx(BandRulesH1804(), 200610, {3}), visit(), std::nullopt, &codes);
    EXPECT_EQ(r.Status, TSaveVisitStatus::Failed);
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 1);
}

TEST_F(BandStore, MonthRowOfTheOfficeOnlyAndInsideThePeriod)
{
    rows.line(1, kOwn, 1, kR, 20060503, 3, QStringLiteral("13:00"), QStringLiteral("14:00"), 1, 161120, 4000);
    rows.line(2, kOwn, 1, kR, 20060504, 1, QStringLiteral("13:00"), QStringLiteral("14:00"), 1, 111120, 2000);
    rows.line(3, kOther, 1, kR, 20060503, 3, QStringLiteral("13:00"), QStringLiteral("14:00"), 1, 161120, 9000);
    rows.gai(1, 1, kOwn, 1, kR, 20060503, 500);
    rows.gai(2, 3, kOther, 1, kR, 20060503, 700);
    // rows.line() stores a burden of 0, so the 400 has to be set separately.
    wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET HONNIN_HUTAN = 400 WHERE SERVICE_MEISAI_ID = 1"));
    const TMonthTotalKey own{kOwn, 1, kR, 200605};
    // Unlike SaveBandVisit, the month functions work inside the transaction the caller opens and
    // commits.
    tr.start();
    const TLineSums s = ReadLineSums(db, tr, BandRulesH1804(), own);
    EXPECT_EQ(s.TotalPoint, 6000);  // contents 1 and 3 of the office
    EXPECT_EQ(s.HonninHutan, 400);
    EXPECT_EQ(s.ServiceGai, 500);
    EXPECT_EQ(s.JissekiLines, 1);   // outing-care lines only
    TLineSumRecord rec;
    rec.Key = own;
    rec.Sums = s;
    rec.Totals = CalcLineSumTotals(1, s, 37200, 0);
    EXPECT_EQ(SaveLineSumMonthTotal(db, tr, BandRulesH1804(), rec), TSaveMonthResult::Inserted);
    // Differs from rec only in the office. Getting Inserted again shows that the office is part of
    // what identifies a month row.
    TLineSumRecord other = rec;
    other.Key.JigyosyaId = kOther;
    EXPECT_EQ(SaveLineSumMonthTotal(db, tr, BandRulesH1804(), other), TSaveMonthResult::Inserted);
    // The month emptied: only this office's row goes.
    rec.Sums = {};
    // rec.Totals is still filled here, so it is the emptied sums that lead to the delete.
    EXPECT_EQ(SaveLineSumMonthTotal(db, tr, BandRulesH1804(), rec), TSaveMonthResult::Deleted);
    TLineSumRecord later = rec;
    // Outside the months of these rules, so the call throws. The commit that follows still keeps
    // the row of the other office.
    later.Key.YMonth = 201204;
    EXPECT_THROW(SaveLineSumMonthTotal(db, tr, BandRulesH1804(), later), RecordsError);
    tr.commit();
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")).toInt(), 1);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT JIGYOSYA_ID FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")).toInt(), kOther);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE RIYOUSYA_ID = 9")).toInt(), 6000);
}

TEST_F(BandStore, CapDayRewriteWritesEveryVisitOfTheDate)
{
    for (int day : {9, 10}) {
        TBandVisitContext c = ctx(BandRulesH1804(), 200605, {day});
        // The ceiling is raised so that all four visits carry their full 300, 1,200 in total
        // before the rewrite.
        c.Payers.Honnin.Cap = 37200;
        ASSERT_EQ(SaveBandVisit(db, tr, c, visit(), std::nullopt, &codes).Status, TSaveVisitStatus::Saved);
        TBandVisitInput late = visit();
        // Minutes from midnight: 900 to 990 is 15:00 to 16:30.
        late.StartMinutes = 900;
        late.EndMinutes = 990;
        ASSERT_EQ(SaveBandVisit(db, tr, c, late, std::nullopt, &codes).Status, TSaveVisitStatus::Saved);
    }
    const TMonthTotalKey key{kOwn, 1, kR, 200605};
    tr.start();
    const auto lines = ReadBandMonthLines(db, tr, key);
    // The cap point is given as day and clock time, 14:00 on the 9th. The morning visit of the 9th
    // lies before it; the late one and both visits of the 10th lie after it.
    const auto rewrite = RewriteBandGendo(BandRulesH1804(), TBandPayer::Honnin, lines, std::nullopt, TGendoPoint{9, 1400}, 37200);
    // Counts visits, not lines: three visits change although each has two lines.
    EXPECT_EQ(ApplyBandGendo(db, tr, BandRulesH1804(), TBandPayer::Honnin, rewrite), 3);
    tr.commit();
    // Only the morning visit of the 9th keeps its 300. The other three drop to 0 and their 3 x 300
    // = 900 move to KYUFU_IKOUGAKU, so the total stays 1,200.
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT SUM(HONNIN_HUTAN) FROM R_SERVICE_MEISAI")).toInt(), 300);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT SUM(KYUFU_IKOUGAKU) FROM R_SERVICE_MEISAI")).toInt(), 900);
}

} // namespace
