// The record list's launch table and the record form's pure texts and close checks.
#include "records/UnitJissekiList.h"
#include "records/UnitJissekiMonth.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

// Tests the form choice on both sides of its month boundaries. A refused launch has an empty form
// class and a message; an accepted one has a class and no message. The first-revision form gets
// kind 0, and the day service opens later forms as kind 2, the same as mobility.
TEST(JissekiLaunch, FormByButtonAndMonth)
{
    struct Row { TLaunchButton b; int month; const char* form; int kind; bool refused; const char* why; };
    const Row rows[] = {
        {TLaunchButton::Kyotaku, 201203, "", 0, true, "home care before 2012-04"},
        {TLaunchButton::Kyotaku, 201204, "TFormServiceJisseki_H2404", 1, false, "first current month"},
        {TLaunchButton::Gaisyutu, 201204, "TFormServiceJisseki_H2404", 2, false, "mobility current"},
        {TLaunchButton::Gaisyutu, 201203, "TFormServiceJisseki_H1910", 2, false, "2007-09 .. 2012-03"},
        {TLaunchButton::Gaisyutu, 200709, "TFormServiceJisseki_H1910", 2, false, "first month of H1910"},
        {TLaunchButton::Gaisyutu, 200708, "TFormServiceJisseki_H1904", 2, false, "2007-04 .. 2007-08"},
        {TLaunchButton::Gaisyutu, 200703, "TFormServiceJisseki_H1810", 2, false, "2006-10 .. 2007-03"},
        {TLaunchButton::Gaisyutu, 200604, "TFormServiceJisseki_H1804", 2, false, "2006-04 .. 2006-09"},
        {TLaunchButton::Gaisyutu, 200603, "TFormServiceJisseki", 0, false, "first revision, no kind"},
        {TLaunchButton::Day, 200609, "TFormServiceJisseki_H1804", 2, false, "day service 2006-04 form"},
        {TLaunchButton::Day, 200610, "", 0, true, "later day-service months are refused"},
        {TLaunchButton::Day, 202305, "", 0, true, "would replace the home-care month total"},
        {TLaunchButton::Day, 200512, "TFormServiceJisseki", 0, false, "first revision"},
    };
    for (const Row& r : rows) {
        const TLaunchTarget t = LaunchTargetFor(r.b, r.month);
        EXPECT_EQ(t.FormClass, QString::fromLatin1(r.form)) << r.why;
        EXPECT_EQ(t.KindArg, r.kind) << r.why;
        EXPECT_EQ(!t.Refusal.isEmpty(), r.refused) << r.why;
    }
    // The two refusals have their own texts, so the button decides the message: the day service is
    // closed from October 2006 on, home care before April 2012.
    EXPECT_EQ(LaunchTargetFor(TLaunchButton::Day, 200610).Refusal,
              QStringLiteral("平成18年10月以降のデータを操作する事はできません。"));
    EXPECT_EQ(LaunchTargetFor(TLaunchButton::Kyotaku, 201203).Refusal,
              QStringLiteral("平成24年4月以前のデータを操作する事はできません。"));
}

TEST(JissekiTexts, AmountsAndWhatIsLeft)
{
    EXPECT_EQ(AmountText(0, false), QStringLiteral("-----"));
    EXPECT_EQ(AmountText(90, false), QStringLiteral("1:30"));
    // An amount counted in times is stored as 60 per time, so 600 shows as 10 and not as 10:00.
    EXPECT_EQ(AmountText(600, true), QStringLiteral("10"));  // content 5 in times
    struct Row { int contract, used; bool times; const char* text; bool over; };
    // The contract is in minutes and the use in quarter hours: 60 - 10 x 15 = -90 shows as -1:30
    // and is over. Exactly 0 left is not over, and without a contract the text is dashes whatever
    // was used. In times, 600 - 8 x 15 = 480 gives 8.
    const Row rows[] = {
        {0, 4, false, "-----", false}, {600, 0, false, "10:00", false}, {60, 10, false, "-1:30", true},
        {600, 40, false, "0:00", false}, {600, 8, true, "8", false}, {60, 12, true, "-2", true},
    };
    for (const Row& r : rows) {
        const TZanText z = ZanText(r.contract, r.used, r.times);
        EXPECT_EQ(z.Text, QString::fromLatin1(r.text)) << r.contract << " " << r.used;
        EXPECT_EQ(z.Over, r.over) << r.contract << " " << r.used;
    }
    // The digits are full-width, so a comparison with plain digits would fail. Day 0 means no date
    // and gives an empty text.
    EXPECT_EQ(HonninJogenDateText(202312, 23), QStringLiteral("１２月２３日"));
    EXPECT_EQ(HonninJogenDateText(202312, 0), QString());
    // The price is held in hundredths, 1073 for 10.73, and both decimals are shown even when they
    // are zero. Without an area name the whole text is empty, price included.
    EXPECT_EQ(TiikiPanelTextEra(QStringLiteral("甲地"), 1073), QStringLiteral("甲地 【１０．７３】"));
    EXPECT_EQ(TiikiPanelTextEra(QStringLiteral("丙地"), 1000), QStringLiteral("丙地 【１０．００】"));
    EXPECT_EQ(TiikiPanelTextEra(std::nullopt, 1073), QString());
    // Counts from Sunday as 1 to Saturday as 7, unlike QDate::dayOfWeek, where Monday is 1.
    EXPECT_EQ(WeekdayNumber(20240602), 1);  // a Sunday
    EXPECT_EQ(WeekdayNumber(20240608), 7);
    // The leading space of a padded hour is accepted: 9 x 60 + 5 = 545. Empty text gives no value,
    // because 0 would mean midnight.
    EXPECT_EQ(TimeTextMinutes(QStringLiteral(" 9:05")), 545);
    EXPECT_FALSE(TimeTextMinutes(QString()).has_value());
}

TEST(JissekiClose, ChecksInTheirOrder)
{
    TCloseCheckInput in;
    // Contract minutes and used quarter hours share their index: 5 x 15 = 75 against 60 puts
    // contents 1 and 2 over, and each asks its own question. The ceiling question follows them.
    in.ContractAmounts = {0, 60, 60, 0, 0, 0};
    in.UsedTani = {0, 5, 5, 0, 0, 0};
    in.Ceiling = 3000;
    in.HonninRiyousyaHutan = 3100;
    TCloseChecks c = CloseChecks(in);
    ASSERT_EQ(c.Questions.size(), 3);
    EXPECT_TRUE(c.Questions[0].startsWith(QStringLiteral("身体介護の使用量")));
    EXPECT_TRUE(c.Questions[1].startsWith(QStringLiteral("家事援助の使用量")));
    EXPECT_TRUE(c.Questions[2].startsWith(QStringLiteral("本人負担額が上限額")));
    EXPECT_TRUE(c.Refusal.isEmpty());

    TCloseCheckInput j;
    j.FutanJigyousyo = 5;
    j.JogenKanriItem = 1;
    // With management chosen and no whole number entered, closing is refused, which is separate
    // from the questions above. Either an entered number or item 0 lifts the refusal.
    EXPECT_EQ(CloseChecks(j).Refusal, QStringLiteral("上限管理後調整額を入力して下さい。"));
    j.JogenKekkaIsInteger = true;
    EXPECT_TRUE(CloseChecks(j).Refusal.isEmpty());
    j.JogenKekkaIsInteger = false;
    j.JogenKanriItem = 0;  // "0:上限管理なし"
    EXPECT_TRUE(CloseChecks(j).Refusal.isEmpty());
}

// Under results 1 to 3 with a managing office, a box that is empty or refused falls back to the
// stored amount, provided that one passes the same limit: 600 is kept, 1,001 against a co-payment
// of 1,000 is not. A box of 0 is a real amount and replaces the stored one.
TEST(JissekiClose, MonthRowAmountRule)
{
    // Home care of cost 10,000 and co-payment 1,000 with a managing office; the row held 600.
    struct Row { int kekka; bool managed; std::optional<int> box; std::optional<int> stored; std::optional<int> taken; const char* refusal; };
    const std::optional<int> none;
    // Result 2 demands equality, so 999 is refused as well as anything higher, and the stored
    // 1,000 stands. Without a managing office, or with result 0 or -1, the box may go up to the
    // cost of 10,000, and a box beyond it drops the amount without a message.
    const Row rows[] = {
        {3, true, 5000, 600, 600, "上限管理後調整額が今月の利用者負担額（1,000円）を超えています。"},
        {3, true, 1000, 600, 1000, ""},
        {3, true, 0, 600, 0, ""},
        {3, true, none, 600, 600, "上限管理後調整額を入力して下さい。"},
        {3, true, none, 1001, none, "上限管理後調整額を入力して下さい。"},
        {3, true, 20000, none, none, "上限管理後調整額が今月の利用者負担額（1,000円）を超えています。"},
        {1, true, 1001, 900, 900, "上限管理後調整額が今月の利用者負担額（1,000円）を超えています。"},
        {2, true, 999, 1000, 1000, "上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（1,000円）と同じにしてください。"},
        {2, true, 1000, none, 1000, ""},
        // Elsewhere an empty or refused box is an empty box, and only the cost bounds the box.
        {0, true, 5000, 600, 5000, ""},
        {0, true, 10001, 600, none, ""},
        {-1, true, none, 600, none, ""},
        {3, false, 5000, 600, 5000, ""},
        {3, false, none, 600, none, ""},
    };
    for (const Row& r : rows) {
        const TJogenKanriMonth m{KindKyotaku, r.managed, r.kekka, 1000, 10000, false};
        // The -1 serves the failure message alone; the call gets the empty box as it is.
        EXPECT_EQ(MonthRowJogenKanriGaku(m, r.box, r.stored), r.taken) << r.kekka << " " << r.box.value_or(-1);
        EXPECT_EQ(JogenKanriGakuRefusal(m, r.box), QString::fromUtf8(r.refusal)) << r.kekka << " " << r.box.value_or(-1);
    }
    // Mobility: the cost bounds the box whatever the result, said at the close.
    const TJogenKanriMonth idou{KindIdou, false, 0, 500, 5000, true};
    EXPECT_EQ(JogenKanriGakuRefusal(idou, 5001), QStringLiteral("上限管理後調整額は総費用（5,000円）以下の金額を入力してください。"));
    // The stored 400 is not used as a fallback here, unlike in managed home care: an amount above
    // the cost leaves the row empty.
    EXPECT_EQ(MonthRowJogenKanriGaku(idou, 5001, 400), std::nullopt);
    // The month's co-payment is the smallest of the default, the ceiling and the cost. A ceiling
    // of 0 therefore gives 0 and does not mean "no limit".
    EXPECT_EQ(JogenKanriMonthHutan(1000, 9300, 10000), 1000);
    EXPECT_EQ(JogenKanriMonthHutan(1000, 0, 10000), 0);
    EXPECT_EQ(JogenKanriMonthHutan(1500, 9300, 1200), 1200);
}

// The same limits applied to a row already stored, where an empty reason means the row is not left
// out on this account. A valid amount must also equal the charge: 600 is within 1,150, but the
// charge of 0 contradicts it. Under home care with result 0 or -1 the amount is not judged, so
// 9,300 beside a charge of 1,150 passes.
TEST(JissekiClose, StoredMonthRowLeftOut)
{
    struct Row { int kind; int kekka; std::optional<int> gaku; int charge; const char* reason; };
    const std::optional<int> none;
    // Cost 11,500, default co-payment 1,150 within a ceiling of 9,300.
    const Row rows[] = {
        {1, 3, none, 0, "上限管理後調整額が空です。"},
        {1, 1, none, 0, "上限管理後調整額が空です。"},
        {1, 2, none, 1150, "上限管理後調整額が空です。"},
        {1, 3, 0, 0, ""},
        {1, 3, 1150, 1150, ""},
        {1, 1, 9300, 9300, "上限管理後調整額が今月の利用者負担額（1,150円）を超えています。"},
        {1, 2, 1000, 1000, "上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（1,150円）と同じにしてください。"},
        {1, 3, 600, 0, "上限管理後調整額（600円）と利用者負担額（0円）が一致しません。"},
        {1, 0, none, 1150, ""},
        {1, -1, 9300, 1150, ""},
        {2, 0, 12000, 11500, "上限管理後調整額は総費用（11,500円）以下の金額を入力してください。"},
        {2, 0, 1000, 1000, ""},
    };
    for (const Row& r : rows) {
        TStoredMonthRow row;
        row.Kind = r.kind;
        row.JogenKanriKekka = r.kekka;
        row.JogenKanriGaku = r.gaku;
        row.RiyousyaHutanDefault = 1150;
        row.RiyousyaJougenGaku = 9300;
        row.HonninRiyousyaHutan = r.charge;
        row.SienhiTotalYen = 11500;
        EXPECT_EQ(MonthRowLeaveOutReason(row), QString::fromUtf8(r.reason)) << r.kind << " " << r.kekka << " " << r.gaku.value_or(-1);
    }
    // A month whose own cost or co-payment is empty or below 0 is refused by that figure: no
    // amount after management is judged against it, so the row is named once, for the figure.
    struct Figures { std::optional<int> total, hutan, jougen; int kekka; std::optional<int> gaku; };
    // The amounts are chosen to fail if they were judged: 3,873 is not equal to 1,150 under result
    // 2, and result 3 has no amount at all. An empty reason thus shows that the missing or
    // negative figure stopped the check first.
    const Figures refused[] = {
        {none, 1150, 9300, 2, 3873}, {-1, 1150, 9300, 2, 3873}, {11500, none, 9300, 2, 3873},
        {11500, 1150, none, 3, none}, {11500, -1, 9300, 1, 5000}, {none, none, none, 0, 12000},
    };
    for (const Figures& f : refused) {
        TStoredMonthRow row;
        row.Kind = 1;
        row.JogenKanriKekka = f.kekka;
        row.JogenKanriGaku = f.gaku;
        row.RiyousyaHutanDefault = f.hutan;
        row.RiyousyaJougenGaku = f.jougen;
        // Kept equal to the amount where there is one, so a mismatch with the charge cannot be
        // what decides these rows.
        row.HonninRiyousyaHutan = f.gaku.value_or(0);
        row.SienhiTotalYen = f.total;
        // The -9 in the message keeps a missing figure apart from the -1 used as a negative one.
        EXPECT_EQ(MonthRowLeaveOutReason(row), QString()) << f.total.value_or(-9) << " " << f.hutan.value_or(-9);
    }
}

} // namespace
