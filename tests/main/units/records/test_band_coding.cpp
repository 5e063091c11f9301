// Band-by-band coding before 2006-10: band units, the lookups each band makes, the visit's
// totals, its lines under the one-payer and two-payer rules, the co-payment splits with their
// running sums and cap points, and the month totals as sums of the lines.
#include "records/UnitBandCoding.h"
#include "records/UnitJikantai.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace nb::records;

// Decodes as UTF-8 explicitly because the expected messages are Japanese; a Latin-1 reading would
// turn each byte into its own character and the comparisons would fail.
QString u(const char* s) { return QString::fromUtf8(s); }

// Codes by (units, band class), recording every lookup.
class FakeSource : public TBandCodeSource {
public:
    // Keyed by units and band class alone. A lookup with the wrong month, area, worker count or
    // content still finds its code here, so the tests have to compare the recorded lookups to
    // catch that.
    std::map<std::pair<int, int>, TService> codes;
    std::vector<TBandLookup> lookups;
    // Registers one code under its pair of units and band class; adding the same pair again
    // replaces the earlier code. The id and the code get the same number, so these tests cannot
    // tell the two fields apart.
    void add(int units, int jikantai, int code, int point)
    {
        TService s;
        s.ServiceId = code;
        s.ServiceCode = code;
        s.ServiceName = QStringLiteral("code %1").arg(code);
        s.ServicePoint = point;
        codes[{units, jikantai}] = s;
    }
    std::optional<TService> FindBand(const TBandLookup& l) override
    {
        // Recorded before the search, so a band that finds no code still leaves its lookup behind.
        lookups.push_back(l);
        const auto it = codes.find({l.JikanId, l.JikantaiId});
        if (it == codes.end())
            return std::nullopt;
        return it->second;
    }
};

// A month within the April 2006 rules, and area class 1. The three values come back as the first
// three fields of a recorded lookup.
const TBandCodingContext kCtx{200605, 1, 11};

// Start and end are minutes from midnight, so 600 is 10:00. A band without time must become an
// empty string and not "00:00": BandCellUnits counts "00:00" as one unit, which would make an
// unused band look used.
std::array<QString, BandCount> cellsOf(int start, int end)
{
    const TBandArray m = SplitJikantai(start, end);
    std::array<QString, BandCount> c;
    for (int b = 0; b < BandCount; ++b)
        c[static_cast<std::size_t>(b)] = m[static_cast<std::size_t>(b)] > 0 ? HhMm(m[static_cast<std::size_t>(b)]) : QString();
    return c;
}

// A unit is a started half hour, with a minimum of one: 01:01 is 61 minutes and gives three units,
// 01:30 still gives three, 01:31 gives four. Text that is no time gives no value instead of 0.
TEST(BandCoding, BandCellUnits)
{
    struct {
        const char* cell;
        std::optional<int> units;
    } cases[] = {{"00:00", 1}, {"00:15", 1}, {"00:30", 1}, {"01:00", 2}, {"01:01", 3}, {"01:15", 3},
                 {"01:30", 3}, {"01:31", 4}, {"02:59", 6}, {"", std::nullopt}, {"abc", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(BandCellUnits(u(c.cell)), c.units) << c.cell;
    // Bands 0 and 2 share class 2, so the band index must go through this mapping before a lookup
    // and cannot serve as the class itself.
    EXPECT_EQ(JikantaiIdOf(0), 2);
    EXPECT_EQ(JikantaiIdOf(1), 1);
    EXPECT_EQ(JikantaiIdOf(2), 2);
    EXPECT_EQ(JikantaiIdOf(3), 3);
}

TEST(BandCoding, EachBandLookedUpOnItsOwn)
{
    // 10:00-11:10: one daytime band of 01:15, three units, class 1.
    FakeSource src;
    src.add(3, 1, 161130, 4000);
    TBandCoding c = CodeBandVisit(kCtx, cellsOf(600, 670), 3, false, std::nullopt, src);
    // An empty cell makes no lookup, so a visit within one band asks the source once.
    ASSERT_EQ(src.lookups.size(), 1u);
    // The fields are month, area, the context's 11, workers, content, units and band class. The
    // two threes are different things: content 3, and the three units of 01:15.
    EXPECT_EQ(src.lookups[0], (TBandLookup{200605, 1, 11, 1, 3, 3, 1}));
    EXPECT_EQ(c.Pieces[1].Cell, u("01:15"));
    ASSERT_TRUE(c.found());
    EXPECT_EQ(c.TotalsPiece, 1);
    EXPECT_EQ(c.Units, 3);

    // 07:30-09:00 with the second worker: 早朝 00:30 (1 unit, class 2), 日中 01:00 (2, class 1).
    FakeSource two;
    two.add(1, 2, 161210, 2000);
    two.add(2, 1, 161120, 3000);
    c = CodeBandVisit(kCtx, cellsOf(450, 540), 3, true, std::nullopt, two);
    ASSERT_EQ(two.lookups.size(), 2u);
    // The second-worker flag arrives in the lookup as a worker count of 2. The fake source ignores
    // that field, so this comparison is what proves it is passed on.
    EXPECT_EQ(two.lookups[0], (TBandLookup{200605, 1, 11, 2, 3, 1, 2}));
    EXPECT_EQ(two.lookups[1], (TBandLookup{200605, 1, 11, 2, 3, 2, 1}));
    EXPECT_EQ(c.Units, 3);
    // The visit sums its bands: 2,000 + 3,000 is the amount, and their tenths 200 + 300 make the
    // burden base below.
    EXPECT_EQ(c.Amount, 5000);
    EXPECT_EQ(c.BurdenBase, 500);
    // The choice goes by code and not by band order: 161120 in piece 1 wins over 161210 in piece
    // 0.
    EXPECT_EQ(c.TotalsPiece, 1);  // the smaller code

    // No band with a code: nothing found.
    FakeSource none;
    // Both bands have time and units, but neither lookup returns a code, and that alone decides
    // found().
    EXPECT_FALSE(CodeBandVisit(kCtx, cellsOf(450, 540), 3, false, std::nullopt, none).found());
    EXPECT_EQ(BandCodeMissingMessage(), u("サービスコードは取得できませんでした。"));
}

// Codes the same hour with and without the addition and compares the two, so the band's own 4,020
// points cancel out and the difference is the addition's effect.
TEST(BandCoding, StartAdditionAsFifthPiece)
{
    struct {
        const char* label;
        int content;
        int kasanCode;
        int tiiki;
        // The burden moves by a tenth of the addition, also downwards: -30 on the amount takes 3
        // off the burden.
        int amountDelta, burdenDelta;
    } cases[] = {
        {"body care 111911 class 1", 1, 111911, 1, 1580, 158},
        {"housework 112911 class 1", 2, 112911, 1, -30, -3},
        {"outing 161911 class 4", 3, 161911, 4, 50, 5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        FakeSource src;
        src.add(2, 1, 111120, 4020);
        const TBandCodingContext ctx{200605, k.tiiki, 11};
        const QStringList items = LoadKasanItems(TKagenzanRevision::H1804, k.content, false, 200605);
        // SelectKasan gives a position that is used directly as an index, so a code put in this
        // table must be offered for its content in 200605. The area has to be the same one as in
        // the context.
        const auto kasan = GetKasanService(items[SelectKasan(items, k.kasanCode)], k.tiiki);
        const TBandCoding without = CodeBandVisit(ctx, cellsOf(600, 660), k.content, false, std::nullopt, src);
        const TBandCoding with = CodeBandVisit(ctx, cellsOf(600, 660), k.content, false, kasan, src);
        EXPECT_EQ(with.Amount - without.Amount, k.amountDelta);
        EXPECT_EQ(with.BurdenBase - without.BurdenBase, k.burdenDelta);
        // The addition brings money but no units. Under the first revision, which charges units x
        // burden per unit, it therefore does not raise what the payers owe.
        EXPECT_EQ(with.Units, without.Units);
        EXPECT_EQ(with.Pieces[KasanPiece].Code.ServiceCode, k.kasanCode);
    }
}

// The times are 7:30 and 9:00, the same as the cells the callers code. BuildBandLines takes the
// clock times from here and the band times from the coding, so the two must be kept in step.
TBandVisitValues values(int date)
{
    TBandVisitValues v;
    v.JigyosyaId = 3;
    v.Kind = 1;
    v.RiyousyaId = 9;
    v.ServiceDate = date;
    v.Content = 1;
    v.StartMinutes = 450;
    v.EndMinutes = 540;
    v.HelperId = 42;
    v.HonninTanka = 100;
    v.HuyouTanka = 50;
    return v;
}

// A 07:30-09:00 visit of October 2005: piece 0 has one unit and code 111210, piece 1 two units and
// code 111120. The later band has the smaller code, which lets the tests tell "smallest code" from
// "first line". The addition's code must be numeric text, since toInt turns other text into 0.
TBandCoding earlyVisit(bool withKasan, const QString& first = QStringLiteral("111911"))
{
    FakeSource src;
    src.add(1, 2, 111210, 2000);
    src.add(2, 1, 111120, 4020);
    std::optional<TService> kasan;
    if (withKasan) {
        const QStringList items = LoadKasanItems(TKagenzanRevision::First, 1, false, 200510);
        kasan = GetKasanService(items[SelectKasan(items, first.toInt())], 1);
    }
    return CodeBandVisit({200510, 1, 11}, cellsOf(450, 540), 1, false, kasan, src);
}

// Runs the whole chain in its required order: the coding gives the visit's totals, the split turns
// them into one money record per day, and the lines are built from one of those records.
TEST(BandCoding, LinesOfTheApril2006Rules)
{
    FakeSource src;
    src.add(1, 2, 111210, 2000);
    src.add(2, 1, 111120, 4020);
    const QStringList items = LoadKasanItems(TKagenzanRevision::H1804, 1, false, 200605);
    // The addition is taken by its position in the list; the check of rows[2] below pins it to
    // 111911.
    const TBandCoding c = CodeBandVisit(kCtx, cellsOf(450, 540), 1, false, GetKasanService(items[1], 1), src);
    TBandPayers payers;
    payers.Honnin.Cap = 37200;
    const std::vector<TBandMoney> money = SplitBandVisit(BandRulesH1804(), c, {3}, 450, {}, {}, payers);
    // The next id is advanced by one per line, so 100 becomes 103 after three lines. The money row
    // starts at an impossible index, so a call that failed to set it would show.
    int next = 100, moneyRow = -2;
    const std::vector<TMeisaiRow> rows = BuildBandLines(BandRulesH1804(), values(20060503), c, money[0], next, &moneyRow);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(next, 103);
    EXPECT_EQ(moneyRow, 1);
    // Bands in piece order, the addition last with band 4 and no band time.
    EXPECT_EQ(rows[0].ServiceJikantai, 0);
    EXPECT_EQ(rows[0].ServiceJikan, u("00:30"));
    EXPECT_EQ(rows[0].ServiceJikanTani, 1);
    EXPECT_EQ(rows[1].ServiceJikantai, 1);
    // The line's own band has two units, but it holds the visit's 1 + 2. Adding up the units of
    // all lines would give 4, not 3.
    EXPECT_EQ(rows[1].ServiceJikanTani, 3);  // U on the totals line
    EXPECT_EQ(rows[2].ServiceJikantai, 4);
    EXPECT_EQ(rows[2].ServiceCode, 111911);
    EXPECT_EQ(rows[2].ServicePoint, 1580);
    EXPECT_TRUE(rows[2].ServiceJikan.isEmpty());
    EXPECT_EQ(rows[2].ServiceJikanTani, 0);
    // Money on the totals line only: A, the tenth (200 + 402 + 158) and the transfer 0.
    EXPECT_EQ(rows[1].ServiceYen, 7600);
    EXPECT_EQ(rows[1].HonninHutan, 760);
    EXPECT_EQ(rows[1].KyufuIkougaku, 0);
    EXPECT_EQ(rows[0].HonninHutan, 0);
    EXPECT_EQ(rows[2].HonninHutan, 0);
    // With one payer the liable person's burden is left unset, not 0; the two-payer lines hold 0
    // where that person is not charged.
    EXPECT_FALSE(rows[1].HuyouHutan.has_value());
    // A one-digit hour is padded with a space, so the text keeps five characters.
    EXPECT_EQ(rows[0].StartJikan, u(" 7:30"));
    EXPECT_EQ(rows[0].HelperId1, 42);
    EXPECT_EQ(rows[0].HelperNumber, 1);
}

// The burden is the visit's tenth cut to what is left of the ceiling, and the transfer is the rest
// of the tenth. With a ceiling of 1,000 and 300 carried in, day 3 pays 400, day 4 pays the last
// 300 and transfers 100, and day 5 transfers all 400.
TEST(BandCoding, OnePayerSplitAgainstTheCeiling)
{
    FakeSource src;
    src.add(2, 1, 161120, 4000);  // B0 400
    const TBandCoding c = CodeBandVisit(kCtx, cellsOf(600, 660), 3, false, std::nullopt, src);
    struct {
        const char* label;
        int cap, soFar, capDay, capTime;
        std::vector<int> days;
        TPayerEntry entry;
        // One pair per day. A typed burden is taken as it is and the transfer follows from it,
        // below 0 if need be: 400 - 500 = -100.
        std::vector<std::pair<int, int>> burdenTransfer;
        int after;
    } cases[] = {
        {"under the ceiling, sums carried", 37200, 0, 0, 0, {3, 4}, {}, {{400, 0}, {400, 0}}, 800},
        {"the ceiling reached on the second day", 1000, 300, 0, 0, {3, 4, 5}, {}, {{400, 0}, {300, 100}, {0, 400}}, 1000},
        {"ceiling 0", 0, 0, 0, 0, {3}, {}, {{0, 400}}, 0},
        {"typed 500 with the box ticked", 37200, 0, 0, 0, {3}, {true, 500}, {{500, -100}}, 500},
        {"after the cap day", 37200, 0, 3, 1000, {2, 3, 4}, {}, {{400, 0}, {0, 400}, {0, 400}}, 400},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        TBandPayers p;
        // The cap time is a clock number, 1000 for 10:00, while the split gets the start as 600
        // minutes. They are the same moment, so the visit on the cap day already pays nothing;
        // compared raw, 600 would count as earlier and be charged.
        p.Honnin = {k.cap, 0, k.capDay, k.capTime};
        p.HonninSoFar = k.soFar;
        // The split writes the running sum back into p, which is why the sum is checked after the
        // call and each case builds its own payers.
        const std::vector<TBandMoney> m = SplitBandVisit(BandRulesH1804(), c, k.days, 600, k.entry, {}, p);
        ASSERT_EQ(m.size(), k.burdenTransfer.size());
        for (std::size_t i = 0; i < m.size(); ++i) {
            EXPECT_EQ(m[i].HonninHutan, k.burdenTransfer[i].first) << i;
            EXPECT_EQ(m[i].KyufuIkougaku, k.burdenTransfer[i].second) << i;
            EXPECT_EQ(m[i].Day, k.days[i]);
        }
        EXPECT_EQ(p.HonninSoFar, k.after);
    }
}

// Over is set as soon as the sum meets the cap, even if the visit is paid in full: 4,700 + 300 =
// 5,000. Reached marks the visit that gets there; one starting from 5,000 is over but not reached.
TEST(BandCoding, PayerRule)
{
    struct {
        const char* label;
        TPayerRule rule;
        // Once the rule has a cap day, that day decides and the sum is not consulted: 4,900 + 300
        // passes 5,000 but is charged in full on day 9. The day is compared before the time, so
        // day 11 at 900 pays nothing although 900 is less than 1400.
        int units, soFar, day, start;
        int amount;
        bool over, reached;
    } cases[] = {
        {"units x burden per unit", {37200, 100, 0, 0}, 3, 0, 5, 730, 300, false, false},
        {"the visit reaching the cap pays the rest", {5000, 100, 0, 0}, 3, 4800, 5, 730, 200, true, true},
        {"beyond the cap pays nothing", {5000, 100, 0, 0}, 3, 5000, 6, 730, 0, true, false},
        {"exactly up to the cap", {5000, 100, 0, 0}, 3, 4700, 6, 730, 300, true, true},
        {"cap 0 pays nothing", {0, 100, 0, 0}, 3, 0, 5, 730, 0, false, false},
        {"cap day, before its time", {5000, 100, 10, 1400}, 3, 4900, 10, 1330, 300, false, false},
        {"cap day, at its time", {5000, 100, 10, 1400}, 3, 0, 10, 1400, 0, false, false},
        {"the day after the cap day", {5000, 100, 10, 1400}, 3, 0, 11, 900, 0, false, false},
        {"a day before the cap day, no cap check", {5000, 100, 10, 1400}, 3, 4900, 9, 900, 300, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        const TPayerCharge c = CalcPayerHutan(k.rule, k.units, k.soFar, k.day, k.start);
        EXPECT_EQ(c.Amount, k.amount);
        EXPECT_EQ(c.Over, k.over);
        EXPECT_EQ(c.Reached, k.reached);
    }
}

TEST(BandCoding, TwoPayersOnTheStartAdditionLine)
{
    const TBandCoding c = earlyVisit(true);
    TBandPayers p;
    p.Honnin = {5000, 100, 0, 0};
    p.Huyou = {1000, 50, 0, 0};
    // Leaves 200 of the cap, less than the 3 units x 100 of one visit. The liable person's sum
    // runs separately and is not affected.
    p.HonninSoFar = 4800;
    p.HuyouSoFar = 0;
    // Days 3, 10, 17: the user reaches the cap on day 3 and pays 0 after; the liable person
    // pays 150 a visit.
    const std::vector<TBandMoney> m = SplitBandVisit(BandRulesFirst(), c, {3, 10, 17}, 450, {}, {}, p);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].HonninHutan, 200);
    EXPECT_EQ(m[0].HonninOver, 1);
    EXPECT_TRUE(m[0].HonninReached);
    EXPECT_EQ(m[1].HonninHutan, 0);
    EXPECT_EQ(m[2].HonninHutan, 0);
    for (const TBandMoney& d : m)
        EXPECT_EQ(d.HuyouHutan, 150);
    EXPECT_EQ(p.HonninSoFar, 5000);
    EXPECT_EQ(p.HuyouSoFar, 450);

    TBandPayers fresh;
    fresh.Honnin = {37200, 100, 0, 0};
    fresh.Huyou = {37200, 50, 0, 0};
    // The typed 77 replaces the calculated 150 and sets the over flag although the cap is far
    // away, so that flag alone does not prove a cap was hit.
    const TBandMoney one = SplitBandVisit(BandRulesFirst(), c, {3}, 450, {}, {true, 77}, fresh)[0];
    EXPECT_EQ(one.HonninHutan, 300);
    EXPECT_EQ(one.HuyouHutan, 77);
    EXPECT_EQ(one.HuyouOver, 1);
    int next = 1, moneyRow = -1;
    const std::vector<TMeisaiRow> rows = BuildBandLines(BandRulesFirst(), values(20051003), c, one, next, &moneyRow);
    ASSERT_EQ(rows.size(), 3u);
    // Money and units sit on different lines here: the burdens on the addition, the units on the
    // carrier in row 1. Code that needs both must find both lines.
    EXPECT_EQ(moneyRow, 2);
    EXPECT_EQ(rows[2].ServiceCode, 111911);
    EXPECT_EQ(rows[2].HonninHutan, 300);
    EXPECT_EQ(rows[2].HuyouHutan, 77);
    EXPECT_EQ(rows[2].HuyouHutanOver, 1);
    EXPECT_EQ(rows[1].ServiceJikanTani, 3);  // the carrier, smallest code, carries U
    for (int i : {0, 1}) {
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].HonninHutan, 0);
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].HuyouHutan, 0);
    }
    // The amount stays 0 even on the money line, where the April 2006 rules store the visit's
    // total.
    EXPECT_EQ(rows[2].ServiceYen, 0);
    EXPECT_EQ(rows[2].KyufuIkougaku, 0);
}

// Without an addition both burdens fall back to the carrier, so units and money meet on one line:
// 3 x 100 for the user and 3 x 50 for the liable person.
TEST(BandCoding, TwoPayersWithoutStartAdditionChargeTheCarrier)
{
    const TBandCoding c = earlyVisit(false);
    TBandPayers p;
    p.Honnin = {37200, 100, 0, 0};
    p.Huyou = {37200, 50, 0, 0};
    const TBandMoney m = SplitBandVisit(BandRulesFirst(), c, {3}, 450, {}, {}, p)[0];
    int next = 1, moneyRow = -1;
    const std::vector<TMeisaiRow> rows = BuildBandLines(BandRulesFirst(), values(20051003), c, m, next, &moneyRow);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(moneyRow, 1);
    EXPECT_EQ(rows[1].ServiceCode, 111120);
    EXPECT_EQ(rows[1].ServiceJikanTani, 3);
    EXPECT_EQ(rows[1].HonninHutan, 300);
    EXPECT_EQ(rows[1].HuyouHutan, 150);
    EXPECT_EQ(rows[0].HonninHutan, 0);
}

TEST(BandCoding, MonthTotalsAsLineSums)
{
    TLineSums s;
    s.TotalPoint = 90000;
    s.HonninHutan = 30000;
    s.HuyouHutan = 10000;
    // The burden is 30,000 + 10,000. The user stays below 37,200, while the liable person's 10,000
    // exceeds a cap of 0 and is marked red.
    TLineSumTotals t = CalcLineSumTotals(1, s, 37200, 0);
    EXPECT_EQ(t.Hutan, 40000);
    EXPECT_FALSE(t.HonninRed);
    EXPECT_TRUE(t.HuyoRed);
    // A red mark does not imply a question: with the cap at 0, the liable person's marked total
    // raises none.
    EXPECT_TRUE(LineSumCloseQuestions({}, {}, t, 37200, 0).empty());

    s = {100000, 5000, 2000, 800, 4, 0};
    t = CalcLineSumTotals(1, s, 37200, 37200);
    EXPECT_EQ(t.SienTotal, 100000);
    // Both burdens come off the total: 100,000 - 5,000 - 2,000. The 800 stays out of this and is
    // reported separately.
    EXPECT_EQ(t.SienSeikyu, 93000);
    EXPECT_EQ(t.ServiceGaiTotal, 800);
    t = CalcLineSumTotals(2, s, 37200, 37200);
    // The same sums give no support total when the first argument is 2.
    EXPECT_EQ(t.SienTotal, 0);
    EXPECT_EQ(t.SienSeikyu, 0);

    // Close questions in order: contents over their contract, then both caps.
    TLineSumTotals over;
    over.RiyousyaSeikyu = 5001;
    over.HuyoSeikyu = 2001;
    // Contracts are in minutes and use in half-hour units: 3 units are 90 minutes against 60, so
    // the third content is asked about, while 2 units against 600 are not. Each cap is passed by
    // one yen.
    const std::vector<QString> q = LineSumCloseQuestions({0, 0, 60, 600, 0}, {0, 0, 3, 2, 0}, over, 5000, 2000);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0], u("移動援助の使用量が契約料を超えています。サービス実績入力の画面を閉じますか？"));
    EXPECT_EQ(q[1], u("本人負担額が上限額を超えています。サービス実績入力の画面を閉じますか？"));
    EXPECT_EQ(q[2], u("扶養義務者負担額が上限額を超えています。サービス実績入力の画面を閉じますか？"));

    TLineSumRecord rec;
    rec.Key = {3, 1, 9, 200605};
    // The order of the columns counts here, not just their number: the office id comes first and
    // the plan/record mark last, with 1 although the test does not set it.
    const TColumnValues cols = LineSumTotalColumns(rec);
    ASSERT_EQ(cols.size(), 20u);
    EXPECT_EQ(cols.front().first, u("JIGYOSYA_ID"));
    EXPECT_EQ(cols.back().first, u("KEIKAKU_JISSEKI"));
    EXPECT_EQ(cols.back().second.toInt(), 1);
}

TEST(BandCoding, RulesByMonth)
{
    // Compared by address, so the rule functions must keep returning the same object and not a
    // copy.
    EXPECT_EQ(BandRulesFor(200603), &BandRulesFirst());
    EXPECT_EQ(BandRulesFor(200304), &BandRulesFirst());
    EXPECT_EQ(BandRulesFor(200604), &BandRulesH1804());
    EXPECT_EQ(BandRulesFor(200609), &BandRulesH1804());
    // From October 2006 there are no band rules, and callers must handle the null before using the
    // result.
    EXPECT_EQ(BandRulesFor(200610), nullptr);
}

} // namespace
