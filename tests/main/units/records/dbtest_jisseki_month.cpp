// The record list's reads and the record form's month reads, deletes and the upper-limit
// addition line on a real embedded database: a recipient with lines at two offices, so every
// read and delete shows that another office's lines are left alone.
#include "JissekiRows.h"
#include "records/UnitJissekiList.h"
#include "records/UnitJissekiMonth.h"
#include "records/UnitMonthTotal.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

constexpr int kMonth = 202305;
constexpr int kOwn = 3;
constexpr int kOther = 4;
constexpr int kR = 9;

class JissekiMonth : public ::testing::Test {
protected:
    nb::test::WorkingDatabase wdb;
    jissekirows::Rows rows{wdb};
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    TJissekiMonthKey key{kMonth, kR, kOwn, 1};

    void SetUp() override
    {
        rows.office(kOwn, QStringLiteral("1310000003"), QStringLiteral("自事業所"));
        rows.office(kOther, QStringLiteral("1310000004"), QStringLiteral("他事業所"));
        rows.sichoson(131016, QStringLiteral("千代田区"));
        rows.helper(42, QStringLiteral("山田　花子"));
        rows.riyousya(kR, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 1, 20230401, 20240331);
        // Own office: day 3 a visit with an addition line and a non-benefit line, day 10 a
        // content-5 visit; the other office: day 3 and day 20.
        rows.line(1, kOwn, 1, kR, 20230503, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 400, 0, 4);
        rows.line(2, kOwn, 1, kR, 20230503, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 116020, 200, 116020, 0);
        rows.line(3, kOwn, 1, kR, 20230510, 5, QStringLiteral("13:00"), QStringLiteral("13:30"), 1, 118000, 100, 0, 2);
        rows.line(4, kOther, 1, kR, 20230503, 1, QStringLiteral("14:00"), QStringLiteral("15:00"));
        rows.line(5, kOther, 1, kR, 20230520, 2, QStringLiteral("14:00"), QStringLiteral("15:00"));
        rows.line(6, kOther, 1, kR, 20230521, 1, QStringLiteral("14:00"), QStringLiteral("15:00"), 1, 111120, 400, 0, 4,
                  QStringLiteral("R_KEIKAKU_MEISAI"));
        rows.line(7, kOwn, 1, kR, 20230512, 1, QStringLiteral("14:00"), QStringLiteral("15:00"), 1, 111120, 400, 0, 4,
                  QStringLiteral("R_KEIKAKU_MEISAI"));
        rows.gai(1, 1, kOwn, 1, kR, 20230503, 500);
        rows.gai(2, 4, kOther, 1, kR, 20230503, 700);
    }
};

TEST_F(JissekiMonth, VisitListShowsOnlyTheOfficeWithVisitRowsBeforeAdditionRows)
{
    const std::vector<TVisitListRow> v = ReadVisitList(db, tr, key);
    ASSERT_EQ(v.size(), 3u);
    // Day 3: the visit's own line (carrying the non-benefit line), then its addition line.
    EXPECT_TRUE(v[0].FirstOfDay);
    EXPECT_FALSE(v[0].Continuation);
    EXPECT_EQ(v[0].Code, 1);
    EXPECT_EQ(v[0].GaiId, 1);
    EXPECT_EQ(v[0].HelperName, QStringLiteral("山田　花子"));
    EXPECT_EQ(v[0].Sikaku, QStringLiteral("３級以上"));
    EXPECT_TRUE(v[1].Continuation);
    EXPECT_EQ(v[1].Code, 116020);
    EXPECT_EQ(v[1].Content, 1);  // the content id stays with the addition row
    EXPECT_EQ(v[1].KeyStart, QStringLiteral(" 9:00"));
    EXPECT_EQ(v[1].KeyHelperNumber, 1);
    EXPECT_EQ(v[2].Date, 20230510);
    EXPECT_EQ(v[2].Code, 5);

    const std::vector<TServiceGaiRow> g = ReadServiceGaiList(db, tr, key);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].Yen, 500);
    tr.commit();
}

TEST_F(JissekiMonth, MarksUnitsAndTotalsCountOnlyTheOffice)
{
    const TCalendarMarks m = ReadCalendarMarks(db, tr, key);
    EXPECT_EQ(m.RecordDays, QStringList{QStringLiteral("3")});  // content 5 is not marked
    EXPECT_EQ(m.PlanDays, QStringList{QStringLiteral("12")});
    const std::array<int, 6> used = ReadUsedTani(db, tr, key);
    EXPECT_EQ(used[1], 4);
    EXPECT_EQ(used[2], 0);
    EXPECT_EQ(used[5], 2);
    const TMonthLineSums s = ReadMonthLineSums(db, tr, TMonthTotalKey{kOwn, 1, kR, kMonth});
    EXPECT_EQ(s.TotalPoint, 700);
    EXPECT_EQ(s.ServiceGaiTotal, 500);
    tr.commit();
}

TEST_F(JissekiMonth, MonthDeleteLeavesTheOtherOfficeAndHomeCareKeepsTheCapDay)
{
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, HONNIN_HUTAN_OVER) VALUES (202305, 9, 12)"));
    DeleteJissekiMonth(db, tr, key);
    tr.commit();
    EXPECT_EQ(rows.count(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE JIGYOSYA_ID = 3")), 0);
    EXPECT_EQ(rows.count(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE JIGYOSYA_ID = 4")), 2);
    EXPECT_EQ(rows.count(QStringLiteral("SELECT COUNT(*) FROM R_KEIKAKU_MEISAI")), 1);
    EXPECT_EQ(rows.count(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI")), 1);
    EXPECT_EQ(rows.count(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_OVER")), 1);

    DeleteJissekiMonth(db, tr, TJissekiMonthKey{kMonth, kR, kOwn, 2});
    tr.commit();
    EXPECT_EQ(rows.count(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_OVER")), 0);
}

TEST_F(JissekiMonth, UpperLimitAdditionSetTwiceKeepsOneLineUnderTheKind)
{
    rows.line(8, kOwn, 1, kR, 20230525, 2, QStringLiteral("16:00"), QStringLiteral("17:00"), 2);
    ASSERT_TRUE(AddJougenKanriKasan(db, tr, key));
    ASSERT_TRUE(AddJougenKanriKasan(db, tr, key));
    tr.commit();
    EXPECT_EQ(rows.count(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE SERVICE_CODE = 115010 "
                                        "AND JIGYO_SERVICE_ID = 1 AND JIGYOSYA_ID = 3 AND SERVICE_DATE = 20230525 "
                                        "AND START_JIKAN = '16:00' AND HELPER_NUMBER = 2 AND SERVICE_POINT = 150 "
                                        "AND KASAN_CODE = 115010")),
              1);
    EXPECT_TRUE(ReadMonthLineSums(db, tr, TMonthTotalKey{kOwn, 1, kR, kMonth}).JougenKasanAri);
    DeleteJougenKanriKasan(db, tr, key);
    tr.commit();
    EXPECT_EQ(rows.count(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_MEISAI WHERE SERVICE_CODE = 115010")), 0);

    // A month without lines of the office writes nothing.
    EXPECT_FALSE(AddJougenKanriKasan(db, tr, TJissekiMonthKey{202306, kR, kOwn, 1}));
    tr.commit();
}

TEST_F(JissekiMonth, NonBenefitDeleteAndTheSavedUpperLimitResult)
{
    EXPECT_FALSE(DeleteServiceGai(db, tr, TJissekiMonthKey{kMonth, 99, kOwn, 1}, 1));  // not this recipient's
    EXPECT_TRUE(DeleteServiceGai(db, tr, key, 1));
    tr.commit();
    EXPECT_EQ(rows.count(QStringLiteral("SELECT COUNT(*) FROM R_SERVICE_GAI_MEISAI")), 1);

    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "SERVICE_YMONTH, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU, JOGEN_KANRI_CHOSEI_GAKU) "
                            "VALUES (1, 3, 1, 9, 202305, 0, NULL, 15)"));
    const TJogenKanriRow j = ReadJogenKanri(db, tr, key);
    tr.commit();
    EXPECT_TRUE(j.Found);
    EXPECT_EQ(JogenKanriItemFor(j.Kekka), 0);  // a stored 0 selects item 0
    EXPECT_FALSE(j.Gaku.has_value());
    EXPECT_EQ(j.ChoseiGaku, 15);
    EXPECT_EQ(JogenKanriItemFor(-1), -1);
    EXPECT_EQ(JogenKanriItemFor(4), -1);
}

// ------------------------------------------------------------------ the list and the contracts

class JissekiList : public JissekiMonth {};

TEST_F(JissekiList, RecipientsOfTheMonthWithTheirUnits)
{
    rows.riyousya(10, 1, QStringLiteral("青木　花"), QStringLiteral("ｱｵｷ"), 3, 0, 0, 20230101, 20231231);
    rows.riyousya(11, 1, QStringLiteral("上田　空"), QStringLiteral("ｳｴﾀﾞ"), 4, 20230401, 0);  // end 0: not listed
    rows.riyousya(12, 1, QStringLiteral("江藤　海"), QStringLiteral("ｴﾄｳ"), 2, 20230401, 20240331);
    rows.keiyaku(kR, 1, 1, 1, kOwn, 1800, 20230401);
    rows.keiyaku(10, 1, 2, 1, kOwn, 600, 20230401);
    rows.keiyaku(11, 1, 1, 1, kOwn, 600, 20230401);
    rows.keiyaku(12, 1, 1, 1, kOwn, 600, 20230601);  // begins later
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "SERVICE_YMONTH, SERVICE_TOTAL_YEN, SYOGU_KAIZEN_POINT) VALUES (1, 3, 1, 9, 202305, 1000, 50)"));
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "SERVICE_YMONTH, SERVICE_TOTAL_YEN) VALUES (2, 4, 1, 9, 202305, 234)"));
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "SERVICE_YMONTH, SERVICE_TOTAL_YEN) VALUES (3, 3, 2, 10, 202305, 0)"));

    const std::vector<TJissekiListRow> list = ReadJissekiList(db, tr, kMonth);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].RiyousyaId, 10);  // by kana
    EXPECT_EQ(HouKubunColumn(list[0].HouKubun), 6);  // law class 3 under 児童
    EXPECT_EQ(ListUnitsText(list[0].Month, false), QString());  // a zero month: empty after a fill
    EXPECT_EQ(ListUnitsText(list[0].Month, true), QStringLiteral("0"));  // "0" after a refresh
    EXPECT_EQ(ListUnitsText(list[1].Month, false), QStringLiteral("1,284"));  // every office of the recipient
    EXPECT_TRUE(ReadJissekiList(db, tr, 202304 - 100).empty());
    tr.commit();
}

// A recipient whose name changed between history rows (a marriage) is listed once, under the
// name of the history row in force in the month, with the month's units once. A history row
// whose period has ended before the month does not count, even when it is the newest.
TEST_F(JissekiList, RecipientWithSeveralHistoryRowsIsListedOnceUnderTheRowInForce)
{
    rows.riyousya(kR, 2, QStringLiteral("鈴木　一郎"), QStringLiteral("ｽｽﾞｷ"), 1, 20230401, 20240331);
    rows.riyousya(20, 1, QStringLiteral("田中　花子"), QStringLiteral("ﾀﾅｶ"), 2, 20230401, 20240331);
    rows.riyousya(20, 2, QStringLiteral("中村　花子"), QStringLiteral("ﾅｶﾑﾗ"), 2, 20220401, 20230331);  // ended
    rows.keiyaku(kR, 1, 1, 1, kOwn, 1800, 20230401);
    rows.keiyaku(kR, 2, 1, 1, kOwn, 1800, 20230501, 3, 2);
    rows.keiyaku(20, 1, 1, 1, kOwn, 600, 20230401);
    rows.keiyaku(20, 2, 1, 1, kOwn, 600, 20220401, 1, 2);
    wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, SERVICE_TOTAL_YEN) VALUES (1, 3, 1, 9, 2, 202305, 1000)"));

    const std::vector<TJissekiListRow> list = ReadJissekiList(db, tr, kMonth);
    tr.commit();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].RiyousyaId, kR);
    EXPECT_EQ(list[0].RiyousyaName, QStringLiteral("鈴木　一郎"));
    EXPECT_EQ(list[0].Kana, QStringLiteral("ｽｽﾞｷ"));
    EXPECT_EQ(ListUnitsText(list[0].Month, false), QStringLiteral("1,000"));
    EXPECT_EQ(list[1].RiyousyaId, 20);
    EXPECT_EQ(list[1].RiyousyaName, QStringLiteral("田中　花子"));

    // Before the newer row's period the older row is the one in force.
    const std::vector<TJissekiListRow> before = ReadJissekiList(db, tr, 202303);
    tr.commit();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].RiyousyaName, QStringLiteral("中村　花子"));
}

TEST_F(JissekiList, SlotsTakeTheNewestContractAndExactRates)
{
    wdb.exec(QStringLiteral("UPDATE M_JIGYOSYA SET SYOGU_KAIZEN = 2 WHERE JIGYOSYA_ID = 3"));
    rows.keiyaku(kR, 1, 1, 1, kOther, 600, 20230101, 1, 1);
    rows.keiyaku(kR, 1, 1, 1, kOwn, 1200, 20230401, 1, 2);
    rows.keiyaku(kR, 1, 1, 2, kOther, 300, 20230401, 1, 3);
    rows.keiyaku(kR, 1, 1, 2, kOwn, 360, 20230401, 4, 4);  // equal start: reason 4 wins
    rows.keiyaku(kR, 1, 1, 5, kOwn, 120, 20230401);
    rows.keiyaku(kR, 1, 2, 1, kOwn, 600, 20230401);
    rows.keiyaku(kR, 1, 1, 3, kOwn, 600, 20140401);
    rows.keiyaku(kR, 1, 2, 2, kOwn, 600, 20140401);

    // Before 2015-04 the office's rate B (4.1 %) is stored exactly; mobility has no rate row.
    TKeiyakuSlots s = ReadKeiyakuSlots(db, tr, kR, 201406);
    EXPECT_EQ(s.Keiyaku[1][3].SyoguKaizenRate, 410);
    EXPECT_EQ(s.Keiyaku[2][2].SyoguKaizenRate, 0);

    s = ReadKeiyakuSlots(db, tr, kR, kMonth);
    tr.commit();
    EXPECT_EQ(s.Keiyaku[1][1].JigyosyaId, kOwn);
    EXPECT_EQ(s.Keiyaku[1][2].JigyosyaId, kOwn);
    EXPECT_EQ(s.Keiyaku[1][3].KeiyakuAmount[1], 1200);  // every slot of the kind has the amounts
    EXPECT_EQ(s.Keiyaku[1][1].KeiyakuAmount[2], 360);
    EXPECT_EQ(s.Keiyaku[1][1].KeiyakuAmount[5], 120);
    EXPECT_TRUE(s.filled(1, 5));
    EXPECT_TRUE(s.KyotakuEnabled);
    EXPECT_TRUE(s.GaisyutuEnabled);
    EXPECT_FALSE(s.DayEnabled);
    EXPECT_EQ(s.Keiyaku[1][1].TiikiWariai, 1000);
    EXPECT_EQ(s.Keiyaku[1][1].SupplyAmount[1], 1800);
    EXPECT_EQ(s.Keiyaku[1][1].ExtraValue3, 9300);  // supply figure 6
    EXPECT_EQ(s.Riyousya[1][1].RiyousyaName, QStringLiteral("佐藤　一郎"));
    EXPECT_EQ(s.Riyousya[1][1].SichosonName, QStringLiteral("千代田区"));
    ASSERT_TRUE(s.Details.has_value());
    EXPECT_EQ(s.Details->HouKubun, QStringLiteral("身体障害"));
    EXPECT_EQ(s.Details->SikyuSichoson, QStringLiteral("131016　千代田区"));
    EXPECT_TRUE(s.Details->BirthDay.startsWith(QStringLiteral("昭和35年04月05日（")));
    EXPECT_EQ(s.firstFilled(1), 1);
}

TEST_F(JissekiList, AnOfficeWithoutARatioIsMarked)
{
    rows.office(5, QStringLiteral("1310000005"), QStringLiteral("未設定"), -1);
    rows.keiyaku(kR, 1, 1, 1, 5, 600, 20230401);
    const TKeiyakuSlots s = ReadKeiyakuSlots(db, tr, kR, kMonth);
    tr.commit();
    EXPECT_TRUE(s.TiikiMissing[1][1]);
    EXPECT_TRUE(TiikiMissingMessage(s.Keiyaku[1][1], kMonth).contains(QStringLiteral("未設定")));
}

} // namespace

// The month's sums are read through the recipient index (recipient, date) both on a freshly
// filled database, whose index statistics are still those of the empty table, and after they
// were recomputed; every day of a short month counts, the days around it do not.
TEST_F(JissekiMonth, MonthSumsReadThroughTheRecipientIndexWhateverTheStatistics)
{
    auto plan = [&] {
        nb::db::Query q(db, &tr);
        q.setSql(MonthLineSumsSql());
        return q.plan();
    };
    EXPECT_EQ(plan(), QStringLiteral("PLAN (R_SERVICE_MEISAI INDEX (R_SERVICE_MEISAI_IDX1))"));

    for (int date : {20230131, 20230201, 20230215, 20230228, 20230301})
        rows.line(100 + date % 1000, kOwn, 1, kR, date, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120,
                  date % 1000);
    const TMonthLineSums feb = ReadMonthLineSums(db, tr, TMonthTotalKey{kOwn, 1, kR, 202302});
    EXPECT_EQ(feb.LineCount, 3);
    EXPECT_EQ(feb.TotalPoint, 201 + 215 + 228);
    // The 31st of a long month counts.
    rows.line(99, kOwn, 1, kR, 20230531, 1, QStringLiteral(" 9:00"), QStringLiteral("10:00"), 1, 111120, 50);
    EXPECT_EQ(ReadMonthLineSums(db, tr, TMonthTotalKey{kOwn, 1, kR, kMonth}).TotalPoint, 700 + 50);

    for (const char* ix : {"R_SERVICE_MEISAI_IDX1", "R_SERVICE_MEISAI_IDX2", "R_SERVICE_MEISAI_IDX3"}) {
        nb::db::Query st(db, &tr);
        st.setSql(QStringLiteral("SET STATISTICS INDEX ") + QString::fromLatin1(ix));
        st.execute();
    }
    tr.commit();
    EXPECT_EQ(plan(), QStringLiteral("PLAN (R_SERVICE_MEISAI INDEX (R_SERVICE_MEISAI_IDX1))"));
    tr.commit();
}
