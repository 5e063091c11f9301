// The care-worker pay computation: price rows by month, rates by band, kinds, line amounts
// before and from 2012-04, the carrier lines before 2006-10, the pay row and its totals, and
// the checks of the pay settings.
#include "UnitHelperPay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace UnitHelperPay;

QString Q(const char* s) { return QString::fromUtf8(s); }

// ---------------------------------------------------------------------------------------------
// Amounts

struct AmountCase {
    // The month, as YYYYMM, decides what a unit is: a half hour up to 2012-03, a quarter hour from
    // 2012-04.
    int month;
    int units;
    int price;
    // In ten-thousandths, so 12500 stands for 125 %.
    std::int64_t rate;
    std::int64_t amount;
    double halfHours;
    const char* why;
};

// The price is for half an hour in both periods, so from 2012-04 the product is halved: 4 x 700 /
// 2 = 1400, against 3 x 700 x 1.25 = 2625 before. The result is rounded to whole yen, a half going
// up.
const AmountCase kAmounts[] = {
    {201203, 3, 700, 12500, 2625, 3, "half-hour units: 3 x 700 x 1.25"},
    {201203, 1, 550, 12500, 688, 1, "687.5 rounds up"},
    {201203, 2, 700, 15000, 2100, 2, "late night"},
    {201204, 4, 700, 10000, 1400, 2, "one hour in quarter hours: 1,400 yen, 2 half hours"},
    {201204, 3, 700, 12500, 1313, 1.5, "1312.5 rounds up; 45 minutes are 1.5 half hours"},
    {201204, 1, 550, 12500, 344, 0.5, "343.75 rounds up"},
    {201204, 6, 550, 15000, 2475, 3, "quarter hours at 150 %"},
    {202406, 0, 700, 15000, 0, 0, "no units"},
    {200604, 5, 0, 12500, 0, 5, "a price of 0"},
};

TEST(HelperPayAmount, UnitsPriceAndRate)
{
    for (const auto& c : kAmounts) {
        EXPECT_EQ(JissekiAmount(c.month, c.units, c.price, c.rate), c.amount) << c.why;
        // The hours depend on month and units alone, so a price of 0 still reports its 5 half
        // hours.
        EXPECT_EQ(HalfHoursOfUnits(c.month, c.units), c.halfHours) << c.why;
    }
}

struct RateCase {
    int jikangai;
    const char* band;
    std::int64_t rate;
};

TEST(HelperPayAmount, RateByBandAndSurcharge)
{
    // Bands 0 and 2 pay 125 % and band 3 pays 150 %; another code, a blank or an unreadable one
    // falls back to 100 % instead of failing. With the flag at 0 the band no longer matters.
    const RateCase cases[] = {
        {1, "0", 12500}, {1, "1", 10000}, {1, "2", 12500}, {1, "3", 15000},
        {1, "", 10000}, {1, "x", 10000}, {1, "-1", 10000}, {1, "7", 10000}, {1, "4", 10000},
        {1, "3         ", 15000},  // as a CHAR column pads it
        {0, "0", 10000}, {0, "2", 10000}, {0, "3", 10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JikantaiRate(c.jikangai, Q(c.band)), c.rate) << c.jikangai << " '" << c.band << "'";
}

TEST(HelperPayAmount, KindByClassAndContent)
{
    struct Case { std::optional<int> sien; int naiyo; int slot; };
    // Slots 1 to 4 combine class 1 or 2 with content 1 or 2, as (class - 1) x 2 + content: class 2
    // with content 1 gives 3. The other pairs give slot 0, which means no price.
    const Case cases[] = {
        {1, 1, 1}, {1, 2, 2}, {2, 1, 3}, {2, 2, 4},
        {1, 3, 0}, {1, 4, 0}, {1, 5, 0}, {2, 3, 0}, {3, 1, 0}, {0, 1, 0},
        {std::nullopt, 1, 0},  // office missing
    };
    // The four prices are multiples of 11 in slot order, so slot n must give n x 11 and a mix-up
    // of two fields shows at once.
    const THelperTanka t{0, 0, 11, 22, 33, 44, 1};
    for (const auto& c : cases) {
        EXPECT_EQ(JissekiSlot(c.sien, c.naiyo), c.slot) << c.sien.value_or(-9) << "/" << c.naiyo;
        EXPECT_EQ(PriceOfSlot(t, c.slot), c.slot == 0 ? 0 : c.slot * 11);
    }
}

// ---------------------------------------------------------------------------------------------
// Price rows

TEST(HelperPayPrices, RowInForceForAMonth)
{
    // The rows are not sorted by start, so the choice cannot rest on their order: the latest start
    // that is not after the month wins.
    const std::vector<THelperTankaRow> rows = {
        {200704, 999999, 25, 900, 800, 700, 600, 0},
        {200604, 999999, 20, 1000, 900, 800, 700, 1},
        {200613, 999999, 10, 5, 5, 5, 5, 1},   // no month: never in force
    };
    struct Case { int month; int start; const char* why; };
    // 200614 is no real month; it lies above 200613, so that only the month test can keep that row
    // out.
    const Case cases[] = {
        {200612, 200604, "the earlier period"},
        {200704, 200704, "the new period from its first month"},
        {200703, 200604, "the month before the new period"},
        {200614, 200604, "200613 is skipped although it is not after the month"},
        {202406, 200704, "the latest period goes on"},
    };
    for (const auto& c : cases) {
        auto row = PriceRowForMonth(rows, c.month);
        ASSERT_TRUE(row) << c.why;
        EXPECT_EQ(row->StartDate, c.start) << c.why;
    }
    EXPECT_FALSE(PriceRowForMonth(rows, 200603));
    // The pay statement takes the row without the month test.
    EXPECT_EQ(PriceRowForMonth(rows, 200614, false)->StartDate, 200613);
}

TEST(HelperPayPrices, PricesOfTheRowOrTheBuiltInOnes)
{
    // These prices, with the surcharge on, apply whenever the table has no row in force for the
    // month.
    const THelperTanka builtIn{0, 99999999, 700, 550, 550, 700, 1};
    EXPECT_EQ(DefaultHelperTanka.front(), builtIn);
    EXPECT_EQ(HelperTankaForMonth({}, 201204), builtIn) << "empty table";

    const std::vector<THelperTankaRow> later = {{201304, 999999, 25, 1000, 900, 800, 700, 0}};
    EXPECT_EQ(HelperTankaForMonth(later, 201204), builtIn) << "only later rows";

    // 201200 is numerically below 201204, so only the check of its month part keeps its prices
    // from being used.
    const std::vector<THelperTankaRow> invalid = {{201200, 999999, 25, 1000, 900, 800, 700, 0},
                                                  {20120401, 999999, 25, 1, 1, 1, 1, 0}};
    EXPECT_EQ(HelperTankaForMonth(invalid, 201204), builtIn) << "month 00 and a day value";

    const std::vector<THelperTankaRow> one = {{200604, 999999, 25, 1000, 900, 800, 700, 5}};
    EXPECT_EQ(HelperTankaForMonth(one, 201204), (THelperTanka{0, 0, 1000, 900, 800, 700, 1}))
        << "surcharge flag from a non-zero JIKANGAI; validity fields untouched";
}

// ---------------------------------------------------------------------------------------------
// Activity rows

TServiceLine line(int date, int sien, int naiyo, int units, const char* band, int carFare = 0)
{
    TServiceLine l;
    // Made from the last three digits of the date plus the units (20120405 with 4 units gives
    // 409), so two lines can share an id. Tests in which the id order counts set it themselves.
    l.ServiceMeisaiId = date % 1000 + units;
    l.JigyosyaId = 1;
    l.JigyoServiceId = 1;
    l.RiyousyaId = 7;
    l.ServiceDate = date;
    l.ServiceNaiyoId = naiyo;
    l.ServiceCode = 111111;
    l.StartJikan = Q(" 9:00");
    l.EndJikan = Q("10:00");
    l.JikanTani = units;
    l.Jikantai = Q(band);
    l.HelperNumber = 1;
    // A negative class leaves the optional unset, which is how a line of a missing office looks.
    if (sien >= 0)
        l.SienKubunId = sien;
    l.CarFare = carFare;
    return l;
}

TEST(HelperPayRows, OneRowPerLineWithItsSlotAndCarFare)
{
    const THelperTanka t = DefaultHelperTanka.front();
    const std::vector<TServiceLine> lines = {
        line(20120405, 1, 1, 4, "1", 300),  // physical care, daytime, car fare
        line(20120406, 1, 2, 3, "2"),        // housework, evening
        line(20120407, 2, 1, 6, "3"),        // mobility, late night
        line(20120408, 2, 2, 2, "0"),        // mobility care, early morning
        line(20120409, 1, 3, 8, "1", 500),   // hospital visit: no price, car fare kept
        line(20120410, -1, 1, 4, "1"),       // office missing: no kind
    };
    const auto rows = MakeJissekiRows(201204, t, lines);
    ASSERT_EQ(rows.size(), lines.size());

    // k counts from 0 and Kingaku from 1, so amount n is compared with k[n - 1]. Places 1 to 4 are
    // the slots and 6 is the car fare, which is kept even where no price applies.
    struct Want { int dd; double jikan; std::array<std::int64_t, 7> k; };
    const Want want[] = {
        {5, 2, {1400, 0, 0, 0, 0, 300, 0}},
        {6, 1.5, {0, 1032, 0, 0, 0, 0, 0}},    // 3 x 550 x 1.25 / 2 = 1031.25
        {7, 3, {0, 0, 2475, 0, 0, 0, 0}},
        {8, 1, {0, 0, 0, 875, 0, 0, 0}},       // 2 x 700 x 1.25 / 2
        {9, 4, {0, 0, 0, 0, 0, 500, 0}},
        {10, 2, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Dd, want[i].dd);
        EXPECT_EQ(rows[i].RiyousyaId, 7);
        EXPECT_EQ(rows[i].StartJikan, Q(" 9:00"));
        EXPECT_EQ(rows[i].ServiceJikan, want[i].jikan) << i;
        EXPECT_EQ(rows[i].ServiceJikantai, lines[i].Jikantai);
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(rows[i].Kingaku[n], want[i].k[n - 1]) << "row " << i << " KINGAKU_" << n;
        for (int n = 8; n <= 10; ++n)
            EXPECT_EQ(rows[i].Kingaku[n], 0);
    }
}

TEST(HelperPayRows, SurchargeOffPaysEveryBandAtFullRate)
{
    THelperTanka t = DefaultHelperTanka.front();
    t.Jikangai = 0;
    const std::vector<TServiceLine> lines = {line(20110301, 1, 1, 3, "3"), line(20110302, 1, 1, 3, "0")};
    // March 2011 still has half-hour units, so both lines pay 3 x 700 = 2100; with the flag on
    // they would be 3150 and 2625.
    const auto rows = MakeJissekiRows(201103, t, lines);
    EXPECT_EQ(rows[0].Kingaku[1], 2100);
    EXPECT_EQ(rows[1].Kingaku[1], 2100);
}

TEST(HelperPayRows, CarrierLineBefore200610PaysOnlyItsOwnBand)
{
    // 07:30-09:00 physical care in the 2006-04 storage: early morning 1 unit, daytime 2 units;
    // the smaller code carries U = 3, the other line its own 1; plus a start addition line.
    TServiceLine early = line(20060505, 1, 1, 1, "0");
    early.ServiceMeisaiId = 11;
    early.ServiceCode = 112000;
    TServiceLine day = line(20060505, 1, 1, 3, "1");
    day.ServiceMeisaiId = 12;
    day.ServiceCode = 111000;   // the carrier
    TServiceLine addition = line(20060505, 1, 1, 0, "4");
    addition.ServiceMeisaiId = 13;
    addition.ServiceCode = 118000;
    TServiceLine otherVisit = line(20060506, 1, 1, 2, "1");   // a one-band visit on another day
    otherVisit.ServiceMeisaiId = 14;
    const std::vector<TServiceLine> lines = {early, day, addition, otherVisit};

    // Lines with the same date, times and worker ordinal form one visit here. The carrier, the
    // line with the lowest service code, gives up what the others hold: 3 - 1 - 0 = 2. Results
    // come in the order of the input, and a visit of a single line keeps its units.
    EXPECT_EQ(PaidUnits(200605, lines), (std::vector<int>{1, 2, 0, 2}));
    const auto rows = MakeJissekiRows(200605, DefaultHelperTanka.front(), lines);
    EXPECT_EQ(rows[0].Kingaku[1], 875);    // 1 x 700 x 1.25
    EXPECT_EQ(rows[1].Kingaku[1], 1400);   // 2 x 700, not 3 x 700
    EXPECT_EQ(rows[1].ServiceJikan, 2);
    EXPECT_EQ(rows[2].Kingaku[1], 0);

    // From 2006-10 every line holds its own units.
    EXPECT_EQ(PaidUnits(200610, lines), (std::vector<int>{1, 3, 0, 2}));

    // Equal codes: the smaller line id carries; a carrier never goes below 0.
    TServiceLine a = early, b = day;
    a.ServiceCode = b.ServiceCode = 111000;
    a.JikanTani = 1;
    b.JikanTani = 5;
    EXPECT_EQ(PaidUnits(200605, std::vector<TServiceLine>{b, a}), (std::vector<int>{5, 0}))
        << "line 11 carries 1 unit while the other holds 5";
    // Two workers' visits at the same time are two visits (worker ordinal).
    TServiceLine second = day;
    second.HelperNumber = 2;
    EXPECT_EQ(PaidUnits(200605, std::vector<TServiceLine>{early, day, second}),
              (std::vector<int>{1, 2, 3}));
}

// ---------------------------------------------------------------------------------------------
// The pay row

TEST(HelperPaySalary, AutomaticRowFromSums)
{
    OneBasedArray<std::int64_t, 10> sums;
    // Sums 1 to 5 go to pay 1 to 5 and add up to 5791 in pay 10. Sum 6 goes to pay 11 and sum 7 to
    // pay 12, giving 5791 + 800 + 50 = 6641 in pay 15. Sums 8 to 10 hold 7 each and must not show
    // up in the row.
    const std::int64_t in[10] = {1400, 1032, 2475, 875, 9, 800, 50, 7, 7, 7};
    for (int n = 1; n <= 10; ++n)
        sums[n] = in[n - 1];
    const THelperSalary s = SalaryFromSums(sums);
    const std::int64_t pay[15] = {1400, 1032, 2475, 875, 9, 0, 0, 0, 0, 5791, 800, 50, 0, 0, 6641};
    // Deduction 4 repeats pay 10 as the taxable amount. With no deductions entered, 10 and 15
    // equal pay 15.
    const std::int64_t ded[15] = {0, 0, 0, 5791, 0, 0, 0, 0, 0, 6641, 0, 0, 0, 0, 6641};
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(s.Sikyu[n], pay[n - 1]) << "SIKYU_" << n;
        EXPECT_EQ(s.Koujo[n], ded[n - 1]) << "KOUJO_" << n;
    }
    EXPECT_EQ(s.Mode, 0);
    EXPECT_FALSE(s.Conference);
    EXPECT_FALSE(s.Visit);
}

TEST(HelperPaySalary, PayTabTotals)
{
    THelperSalary s;
    s.Sikyu[10] = 99;  // typed into a total: replaced
    s.Koujo[9] = 99;
    s.Sikyu[1] = 1000;
    s.Sikyu[6] = 500;
    // The totals build on each other: pay 10 comes from the single pay fields, pay 15 includes pay
    // 10, and the deduction side needs both. A value typed into a total is lost at the next call.
    RecalcSalaryTotals(s);
    EXPECT_EQ(s.Sikyu[10], 1500);
    EXPECT_EQ(s.Koujo[4], 1500);
    EXPECT_EQ(s.Sikyu[15], 1500);
    EXPECT_EQ(s.Koujo[9], 0);
    EXPECT_EQ(s.Koujo[10], 1500);
    EXPECT_EQ(s.Koujo[15], 1500);

    s.Koujo[3] = 200;
    // Deduction 9 adds up the entered deductions, and 10 is pay 15 less that sum: 1500 - 200 =
    // 1300.
    RecalcSalaryTotals(s);
    EXPECT_EQ(s.Koujo[9], 200);
    EXPECT_EQ(s.Koujo[10], 1300);
    EXPECT_EQ(s.Koujo[15], 1300);

    s.Koujo[4] = 777;   // deduction 4 is the taxable amount, not a deduction
    s.Sikyu[13] = 100;  // non-taxable: in pay 15 only
    // Pay 13 lies outside pay 10, so the taxable amount stays 1500 while pay 15 becomes 1600 and
    // deduction 10 becomes 1600 - 200 = 1400.
    RecalcSalaryTotals(s);
    EXPECT_EQ(s.Koujo[4], 1500);
    EXPECT_EQ(s.Koujo[9], 200);
    EXPECT_EQ(s.Sikyu[15], 1600);
    EXPECT_EQ(s.Koujo[10], 1400);
}

TEST(HelperPayRun, ConfirmationText)
{
    // The year is written in the Japanese era with full-width digits, 2012 as Heisei 24. The
    // breaks are \n\r in that order and are part of the compared text.
    EXPECT_EQ(AutoKeisanMessage(201204),
              Q("平成２４年４月分のヘルパー実績を計算します。\n\r修正された活動内容は元に戻ります。\n\r"
                "入力モードが手動の場合は計算しません。"));
    // The Reiwa era begins in May 2019, so the era has to follow the month and not only the year.
    EXPECT_TRUE(AutoKeisanMessage(201905).startsWith(Q("令和１年５月分の")));
}

// ---------------------------------------------------------------------------------------------
// The pay settings

TEST(HelperPaySettings, StartMonthText)
{
    // Month 0 stands for a refused text. sixDigits is the looser test: 2006.13 passes it and still
    // gives no month, so it cannot replace the parse.
    struct Case { const char* text; int month; bool sixDigits; };
    const Case cases[] = {
        {"2006.01", 200601, true}, {"2006.04", 200604, true}, {"2024.12", 202412, true},
        {" 2006.04 ", 200604, true},
        {"2006.1", 0, true},    // read as October when left; refused on saving
        {"2006.13", 0, true}, {"2006.00", 0, true},
        {"999.01", 0, false}, {"0999.01", 0, false},
        {"", 0, false}, {"2006.045", 0, true},
        // The forms the other month fields accept, with or without the day.
        {"200604", 200604, true}, {"2006/04", 200604, true}, {"2006/4", 200604, true}, {"2006-04", 200604, true},
        {"２００６.０４", 200604, true}, {"2006年4月", 200604, true}, {"2006/04/01", 200604, true},
        {"2006.04.15", 200604, true}, {"20060430", 200604, true}, {"2006年4月1日", 200604, true},
        {"2006/02/30", 0, false}, {"2006/13", 0, false}, {"2006/04/", 0, false},
    };
    for (const auto& c : cases) {
        // A day is accepted and dropped, yet it must exist: 2006/04/01 gives 200604, while
        // 2006/02/30 is refused as a whole.
        const auto m = ParseStartMonthText(Q(c.text));
        EXPECT_EQ(m.value_or(0), c.month) << c.text;
        EXPECT_EQ(StartMonthTextHasSixDigits(Q(c.text)), c.sixDigits) << c.text;
    }
    EXPECT_EQ(StartMonthText(200604), Q("2006.04"));
    EXPECT_EQ(StartMonthText(202412), Q("2024.12"));
}

TEST(HelperPaySettings, ChecksBeforeSaving)
{
    static const char* const kBadStart =
        "開始年月日は正確な年月を入力してください。\n（入力例：2024.04、2024/04、2024/04/01、2024年4月）";
    for (const char* accepted : {"2006/04", "2006/04/01"}) {
        // The fields are pay day, four prices, surcharge flag, start month and footer, in that
        // order.
        THelperSetting s{Q("25"), Q("1000"), Q(""), Q(""), Q(""), false, Q(accepted), Q("")};
        const auto r = CheckHelperSetting(s);
        EXPECT_TRUE(r.Ok) << accepted << " " << r.Message.toStdString();
        EXPECT_EQ(r.Row.StartDate, 200604) << accepted;
    }
    // An empty or unreadable price is not refused but becomes 0, as the expected row shows. The
    // end 999999 is supplied by the check and not entered.
    THelperSetting ok{Q("25"), Q("1000"), Q(""), Q("abc"), Q("700"), true, Q("2006.04"), Q("株式会社ノベルサ")};
    const auto good = CheckHelperSetting(ok);
    ASSERT_TRUE(good.Ok) << good.Message.toStdString();
    EXPECT_EQ(good.Row, (THelperTankaRow{200604, 999999, 25, 1000, 0, 0, 700, 1}));

    struct Case { const char* field; const char* value; const char* message; };
    // Each case changes one field of an otherwise valid setting, so the message can only come from
    // that field. The footer is 41 characters long, one over the limit.
    const Case cases[] = {
        {"start", "2006.13", kBadStart},
        {"start", "2006.1", kBadStart},
        {"start", "999.01", kBadStart},
        {"start", "2006/02/30", kBadStart},
        {"day", "0", "支給日は１～３０で入力してください。"},
        {"day", "31", "支給日は１～３０で入力してください。"},
        {"day", "", "支給日は１～３０で入力してください。"},
        {"footer", "あいうえおかきくけこあいうえおかきくけこあいうえおかきくけこあいうえおかきくけこあ",
         "社名などは全角４０文字（半角８０文字）以内で入力してください。"},
    };
    for (const auto& c : cases) {
        THelperSetting s = ok;
        const QString v = Q(c.value);
        // A field name other than start or day ends up in the footer, so a case for a further
        // field needs its own branch here.
        if (QLatin1String(c.field) == QLatin1String("start")) s.StartMonth = v;
        else if (QLatin1String(c.field) == QLatin1String("day")) s.PayDay = v;
        else s.Footer = v;
        const auto r = CheckHelperSetting(s);
        EXPECT_FALSE(r.Ok) << c.field << " " << c.value;
        EXPECT_EQ(r.Message, Q(c.message)) << c.field << " " << c.value;
    }

    THelperSetting edge = ok;
    edge.PayDay = Q("30");
    edge.Footer = QString(40, QChar(0x6771));  // 40 kanji fit
    EXPECT_TRUE(CheckHelperSetting(edge).Ok);
    EXPECT_EQ(CheckHelperSetting(edge).Row.SikyuDay, 30);
}

} // namespace
