// The visit store under the six 30-minute rule sets (2006-10 to 2012-03), on a real embedded
// database with a small hand-written master: every case runs once per rule set, in one of
// its service months. What is checked is what a wrong store would lose or double: the other
// lines of the picked days, the co-payment carried from day to day, the remark and the item
// lines of an edited visit, and a failure after the two-hour re-coding leaving every stored
// line as it was.
#include "records/UnitVisitEntry.h"
#include "records/UnitVisitStore.h"
#include "JissekiRows.h"
#include "UnitHistory.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace nb::records;
using nb::db::Query;

constexpr int kRiyousya = 9;
constexpr int kOffice = 3;
constexpr int kOtherOffice = 4;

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
    void Inform(const QString& m) override
    {
        told << m;
        if (watch && watch->active())
            toldWhileOpen = true;
    }
    // A message shown while the save's transaction is still open would keep the rows it wrote
    // locked against every other PC for as long as the box waits.
    const nb::db::Transaction* watch = nullptr;
    bool toldWhileOpen = false;
};

struct RuleSet {
    const char* Name;  // the dialog's rule set
    int Month;         // a service month it serves
};
void PrintTo(const RuleSet& r, std::ostream* os) { *os << r.Name << ' ' << r.Month; }

class VisitStore30 : public ::testing::TestWithParam<RuleSet> {
protected:
    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    jissekirows::Rows rows{wdb};
    ScriptedUi ui;
    const TVisitRuleProfile& rules = *VisitRuleProfileNamed(QString::fromLatin1(GetParam().Name));
    const int month = GetParam().Month;
    int serviceId = 1;

    void SetUp() override
    {
        // Body care, daytime, in 30-minute units: 30 minutes, 1 hour, 1.5 hours.
        code({0, 1, 0, 0}, 111110, 250);
        code({0, 2, 0, 0}, 111120, 400);
        code({0, 3, 0, 0}, 111130, 580);
        rows.helper(42, QStringLiteral("山田"));
    }

    void code(std::array<int, 4> j, int c, int points)
    {
        Query q(db, &tr);
        q.setSql(QStringLiteral(
            "INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT, "
            "  JIGYO_SERVICE_ID, HELPER_NUMBER, SERVICE_SIKAKU, KYOTAKU_SERVICE_NAIYO_ID, "
            "  KYOTAKU_SERVICE_JIKAN_SOUCHOU, KYOTAKU_SERVICE_JIKAN_NICCHUU, KYOTAKU_SERVICE_JIKAN_YAKAN, "
            "  KYOTAKU_SERVICE_JIKAN_SINYA, SERVICE_ZOUBUN, SERVICE_MATAGI, SYONINSYA, TATEMONO, CHAR_SERVICE_CODE) "
            "VALUES (:ID, :SUPPLY, :CODE, :NAME, :POINT, 1, 1, 1, 1, :J0, :J1, :J2, :J3, 0, 0, 0, 0, :CHAR_CODE)"));
        q.paramByName(QStringLiteral("ID")).setInteger(serviceId++);
        q.paramByName(QStringLiteral("SUPPLY")).setInteger(*UnitHistory::GetSupplyDate(month));
        q.paramByName(QStringLiteral("CODE")).setInteger(c);
        q.paramByName(QStringLiteral("CHAR_CODE")).setString(QString::number(c));
        q.paramByName(QStringLiteral("NAME")).setString(QStringLiteral("居介身体%1").arg(c));
        q.paramByName(QStringLiteral("POINT")).setInteger(points);
        for (int i = 0; i < 4; ++i)
            q.paramByName(QStringLiteral("J%1").arg(i)).setInteger(j[static_cast<std::size_t>(i)]);
        q.execute();
        tr.commit();
    }

    int date(int day) const { return month * 100 + day; }

    TVisitContext context(std::vector<int> days = {}, int kind = 1) const
    {
        TVisitContext c;
        c.YMonth = month;
        c.RiyousyaId = kRiyousya;
        c.JigyosyaId = kOffice;
        c.Kind = kind;
        c.JigyoServiceId = kind;
        c.ContractStart = month * 100 + 1;
        c.HonninTanka = 6;
        c.HuyouTanka = 7;
        c.PickedDays = std::move(days);
        c.HonninCap = 9300;
        c.Rules = &rules;
        return c;
    }

    static TVisitEntry entry(const char* s, const char* e)
    {
        TVisitEntry v;
        v.Content = 1;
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

    // Every stored line and non-benefit line, one text per row in id order.
    QStringList snapshot()
    {
        QStringList out;
        Query q(db, &tr);
        q.setSql(QStringLiteral(
            "SELECT SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, SERVICE_DATE, SERVICE_CODE, SERVICE_POINT, "
            "  SERVICE_JIKAN_TANI, SERVICE_JIKANTAI, START_JIKAN, END_JIKAN, SERVICE_YEN, HONNIN_HUTAN, TEKIYOU "
            "FROM R_SERVICE_MEISAI ORDER BY SERVICE_MEISAI_ID"));
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList f;
            for (int i = 0; i < 13; ++i)
                f << q.field(i).asString();
            out << f.join(QLatin1Char('|'));
        }
        q.close();
        q.setSql(QStringLiteral("SELECT SERVICE_GAI_MEISAI_ID, SERVICE_MEISAI_ID, SERVICE_YEN, CAR_FARE, END_JIKAN "
                                "FROM R_SERVICE_GAI_MEISAI ORDER BY SERVICE_GAI_MEISAI_ID"));
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList f;
            for (int i = 0; i < 5; ++i)
                f << q.field(i).asString();
            out << QStringLiteral("gai ") + f.join(QLatin1Char('|'));
        }
        q.close();
        tr.commit();
        return out;
    }

    // An item line (no car fare) of a stored line; its id comes from the table's generator.
    void item(int meisaiId, int day, int yen)
    {
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, "
                                "  JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_GAI_ID, "
                                "  SERVICE_SU, SERVICE_TANKA, SERVICE_YEN, CAR_FARE) "
                                "VALUES (%1, %2, 1, %3, %4, 1, 5, 1, %5, %5, 0)")
                     .arg(meisaiId).arg(kOffice).arg(kRiyousya).arg(date(day)).arg(yen));
    }
    // The month's upper-limit management line, written as the record form of the rule set does.
    void jougenLine(int id, int day, const QString& s, const QString& e)
    {
        rows.line(id, kOffice, 1, kRiyousya, date(day), 1, s, e, 1, JougenKanriKasanCode, 150,
                  rules.WritesKasanCode ? JougenKanriKasanCode : 0, 0);
    }
};

TEST_P(VisitStore30, NewVisitOnThreeDaysLeavesTheDaysOtherLines)
{
    // Day 5: another office's body care, a mobility visit of this office right after the new
    // one, and the month's 115010 line in the new visit's slot, with an item line.
    rows.line(1, kOtherOffice, 1, kRiyousya, date(5), 1, QStringLiteral("14:00"), QStringLiteral("15:00"), 1, 111999, 300);
    rows.line(2, kOffice, 2, kRiyousya, date(5), 1, QStringLiteral("11:00"), QStringLiteral("12:00"), 1, 181111, 200);
    jougenLine(3, 5, QStringLiteral("10:00"), QStringLiteral("11:00"));
    item(1, 5, 100);
    const QStringList before = snapshot();

    TVisitEntry v = entry("10:00", "11:00");
    v.Tekiyou = QStringLiteral("買物同行");
    v.CarFareText = QStringLiteral("240");
    const TSaveVisitResult r = SaveVisit(db, tr, context({10, 5, 3}), v, std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_FALSE(tr.active());
    EXPECT_TRUE(ui.asked.isEmpty()) << ui.asked.join(QLatin1Char('\n')).toStdString();

    // The earlier lines are all still there, unchanged, ahead of the new ones.
    EXPECT_EQ(snapshot().mid(0, 3), before.mid(0, 3));
    EXPECT_TRUE(snapshot().contains(before.last()));
    // One line per day in 30-minute units, the remark and the car fare on each.
    for (int day : {3, 5, 10})
        EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = %1 AND JIGYOSYA_ID = %2 AND JIGYO_SERVICE_ID = 1 "
                                       "AND SERVICE_CODE = 111120 AND SERVICE_JIKAN_TANI = 2 AND SERVICE_JIKANTAI = 1 "
                                       "AND SERVICE_JIKAN = '01:00' AND SERVICE_YEN = 400 AND TEKIYOU = '買物同行' "
                                       "AND COALESCE(UNTEN, 0) = 0 AND COALESCE(KASAN_CODE, 0) = 0")
                            .arg(date(day))
                            .arg(kOffice)),
                  1)
            << day;
    ASSERT_EQ(r.MoneyRowIds.size(), 3u);
    for (int id : r.MoneyRowIds)
        EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1 AND CAR_FARE = 1 AND SERVICE_YEN = 240").arg(id),
                        "R_SERVICE_GAI_MEISAI"),
                  1);
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 6) << snapshot().join(QLatin1Char('\n')).toStdString() << "\nbefore\n" << before.join(QLatin1Char('\n')).toStdString();
}

TEST_P(VisitStore30, CoPaymentRunsOnOverTheMonthsVisitsInDayOrder)
{
    // A mobility visit without a cap gives the amount of one visit.
    TVisitContext c = context({2}, 2);
    c.HonninCap = 0;
    ASSERT_EQ(SaveVisit(db, tr, c, entry("10:00", "12:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    const int amount = value(QStringLiteral("SELECT SERVICE_YEN FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = %1").arg(date(2)));
    ASSERT_GT(amount, 1);

    // The cap is reached half-way through the second visit of the month: the visits of the
    // picked days take the month's split in day order, whatever order they were picked in.
    c.HonninSoFar = 200;
    c.HonninCap = amount + amount / 2;
    c.PickedDays = {22, 20, 21};
    const TSaveVisitResult r = SaveVisit(db, tr, c, entry("10:00", "12:00"), std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    const struct {
        int Day, Hutan, Over;
    } expected[] = {{2, amount, 0}, {20, amount / 2, 1}, {21, 0, 0}, {22, 0, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = %1 AND SERVICE_YEN = %2 AND HONNIN_HUTAN = %3 "
                                       "AND KYUFU_IKOUGAKU = %4 AND HONNIN_HUTAN_OVER = %5")
                            .arg(date(e.Day))
                            .arg(amount)
                            .arg(e.Hutan)
                            .arg(amount - e.Hutan)
                            .arg(e.Over)),
                  1)
            << e.Day;
    EXPECT_EQ(r.HonninSoFar, c.HonninCap);
    EXPECT_EQ(ui.told, QStringList{HonninHutanReachedMessage()});
}

TEST_P(VisitStore30, CapReachedIsToldOnlyAfterTheSaveIsCommitted)
{
    TVisitContext c = context({2}, 2);
    c.HonninCap = 0;
    ASSERT_EQ(SaveVisit(db, tr, c, entry("10:00", "12:00"), std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    const int amount = value(QStringLiteral("SELECT SERVICE_YEN FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = %1").arg(date(2)));
    c.HonninCap = amount + amount / 2;
    c.HonninSoFar = amount;
    c.PickedDays = {20};
    ui.watch = &tr;
    const TSaveVisitResult r = SaveVisit(db, tr, c, entry("10:00", "12:00"), std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_EQ(ui.told, QStringList{HonninHutanReachedMessage()});
    EXPECT_FALSE(ui.toldWhileOpen);

    // A caller that owns the transaction is handed the message to show after its commit.
    ui.told.clear();
    c.PickedDays = {21};
    tr.start();
    const TSaveVisitResult held = SaveVisit(db, tr, c, entry("10:00", "12:00"), std::nullopt, ui);
    ASSERT_EQ(held.Status, TSaveVisitStatus::Saved) << held.Message.toStdString();
    EXPECT_TRUE(ui.told.isEmpty());
    EXPECT_EQ(held.Informations, std::vector<QString>{HonninHutanReachedMessage()});
    tr.rollback();
}

TEST_P(VisitStore30, EditKeepsTheRemarkTheItemLinesAndThe115010Line)
{
    TVisitEntry v = entry("10:00", "11:00");
    v.Tekiyou = QStringLiteral("通院同行");
    v.CarFareText = QStringLiteral("300");
    const TSaveVisitResult first = SaveVisit(db, tr, context({8}), v, std::nullopt, ui);
    ASSERT_EQ(first.Status, TSaveVisitStatus::Saved) << first.Message.toStdString();
    const int oldId = first.MoneyRowIds.at(0);
    item(oldId, 8, 120);
    jougenLine(900, 8, StoredTimeText(600), StoredTimeText(660));

    // The dialog's load brings the remark and the car fare back; the save writes what it shows.
    const TVisitKey key{8, 600, 660, 1, 1};
    const TLoadedVisit loaded = LoadVisitForEdit(db, tr, *EntryProfileNamed(QString::fromLatin1(GetParam().Name)),
                                                 context(), key);
    if (tr.active())
        tr.commit();
    ASSERT_TRUE(loaded.Found);
    EXPECT_EQ(loaded.Tekiyou, QStringLiteral("通院同行"));
    EXPECT_EQ(loaded.CarFare, 300);

    TVisitEntry edited = entry("10:00", "11:30");
    edited.Tekiyou = loaded.Tekiyou;
    edited.CarFareText = QString::number(loaded.CarFare);
    const TSaveVisitResult r = SaveVisit(db, tr, context(), edited, key, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    const int newId = r.MoneyRowIds.at(0);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1").arg(oldId)), 0);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1 AND SERVICE_CODE = 111130 AND SERVICE_JIKAN_TANI = 3 "
                                   "AND END_JIKAN = '11:30' AND TEKIYOU = '通院同行'")
                        .arg(newId)),
              1);
    // The item line follows the new money row; the car fare is there once, on the new row.
    EXPECT_EQ(count(QStringLiteral("COALESCE(CAR_FARE, 0) = 0 AND SERVICE_MEISAI_ID = %1 AND SERVICE_YEN = 120 "
                                   "AND END_JIKAN = '11:30'")
                        .arg(newId),
                    "R_SERVICE_GAI_MEISAI"),
              1);
    EXPECT_EQ(count(QStringLiteral("CAR_FARE = 1"), "R_SERVICE_GAI_MEISAI"), 1);
    EXPECT_EQ(count(QStringLiteral("CAR_FARE = 1 AND SERVICE_MEISAI_ID = %1 AND SERVICE_YEN = 300").arg(newId),
                    "R_SERVICE_GAI_MEISAI"),
              1);
    // The 115010 line in the old slot is no part of the visit.
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = 900 AND SERVICE_CODE = %1").arg(JougenKanriKasanCode)), 1);
}

TEST_P(VisitStore30, FailureAfterTheTwoHourRecodingLeavesEveryLine)
{
    // 10:00-11:00 on day 12 with a remark and a car fare.
    TVisitEntry early = entry("10:00", "11:00");
    early.Tekiyou = QStringLiteral("朝");
    early.CarFareText = QStringLiteral("150");
    ASSERT_EQ(SaveVisit(db, tr, context({12}), early, std::nullopt, ui).Status, TSaveVisitStatus::Saved);
    const QStringList before = snapshot();

    // 11:30-12:00 on days 12 and 13: day 12 re-codes the earlier visit, then day 13 fails.
    wdb.exec(QStringLiteral("CREATE EXCEPTION E_TEST_FAIL 'injected'"));
    wdb.exec(QStringLiteral("CREATE TRIGGER T_TEST_FAIL FOR R_SERVICE_MEISAI BEFORE INSERT AS BEGIN "
                            "IF (NEW.SERVICE_DATE = %1) THEN EXCEPTION E_TEST_FAIL; END")
                 .arg(date(13)));
    TSaveVisitResult r = SaveVisit(db, tr, context({12, 13}), entry("11:30", "12:00"), std::nullopt, ui);
    EXPECT_EQ(r.Status, TSaveVisitStatus::Failed);
    EXPECT_TRUE(r.Message.startsWith(QStringLiteral("サービス明細の保存に失敗しました！\r\n"))) << r.Message.toStdString();
    EXPECT_TRUE(r.Message.contains(QStringLiteral("injected"))) << r.Message.toStdString();
    EXPECT_FALSE(tr.active());
    EXPECT_EQ(snapshot(), before);

    // Without the fault the same save joins the two: the earlier visit keeps its units, its
    // remark and its car fare without code and points; the new one carries 1.5 hours.
    wdb.exec(QStringLiteral("DROP TRIGGER T_TEST_FAIL"));
    ui.told.clear();
    r = SaveVisit(db, tr, context({12, 13}), entry("11:30", "12:00"), std::nullopt, ui);
    ASSERT_EQ(r.Status, TSaveVisitStatus::Saved) << r.Message.toStdString();
    EXPECT_EQ(ui.told, QStringList{TwoHourMessage()});
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = %1 AND START_JIKAN = '10:00' AND SERVICE_CODE = 0 "
                                   "AND SERVICE_POINT = 0 AND SERVICE_JIKAN_TANI = 2 AND TEKIYOU = '朝'")
                        .arg(date(12))),
              1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = %1 AND START_JIKAN = '11:30' AND SERVICE_CODE = 111130 "
                                   "AND SERVICE_JIKAN_TANI = 1")
                        .arg(date(12))),
              1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = %1 AND SERVICE_CODE = 111110").arg(date(13))), 1);

    // Deleting the carrier codes the earlier visit on its own again, on new lines that keep
    // its remark, with its car fare following.
    ASSERT_EQ(DeleteVisit(db, tr, context(), TVisitKey{12, 690, 720, 1, 1}).Status, TSaveVisitStatus::Saved);
    const int id = value(QStringLiteral("SELECT SERVICE_MEISAI_ID FROM R_SERVICE_MEISAI WHERE SERVICE_DATE = %1 "
                                        "AND START_JIKAN = '10:00' AND SERVICE_CODE = 111120 AND SERVICE_POINT = 400 "
                                        "AND TEKIYOU = '朝'")
                             .arg(date(12)));
    EXPECT_GT(id, 0);
    EXPECT_EQ(count(QStringLiteral("SERVICE_MEISAI_ID = %1 AND CAR_FARE = 1 AND SERVICE_YEN = 150").arg(id),
                    "R_SERVICE_GAI_MEISAI"),
              1);
    EXPECT_EQ(count(QStringLiteral("SERVICE_DATE = %1").arg(date(12))), 1);
}

INSTANTIATE_TEST_SUITE_P(RuleSets, VisitStore30,
                         ::testing::Values(RuleSet{"H1810", 200611}, RuleSet{"H1904", 200705},
                                           RuleSet{"H1910", 200711}, RuleSet{"H2104", 200905},
                                           RuleSet{"H2110", 200911}, RuleSet{"H2210", 201011}),
                         [](const ::testing::TestParamInfo<RuleSet>& i) { return std::string(i.param.Name); });

} // namespace
