// The cap-reached day rewrite of band-coded visits: every visit of a date (not only the
// first), its tenth under the April 2006 rules, units x burden per unit for each of the two
// payers of the first revision, released visits getting their burden back up to the cap.
#include "records/UnitBandCoding.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

TStoredBandLine line(int id, int day, const char* start, int code, int units, int honnin, int kyufu)
{
    TStoredBandLine l;
    l.Id = id;
    l.Date = 20060500 + day;
    l.StartJikan = QString::fromLatin1(start);
    l.EndJikan = QStringLiteral("23:00");
    l.Content = 3;
    l.Code = code;
    l.Units = units;
    l.HonninHutan = honnin;
    l.KyufuIkougaku = kyufu;
    l.HonninTanka = 100;
    l.HuyouTanka = 50;
    return l;
}

std::vector<int> burdens(const std::vector<TGendoLine>& r)
{
    std::vector<int> b;
    for (const TGendoLine& l : r)
        b.push_back(l.Burden);
    return b;
}

TEST(BandGendo, OnePayerEveryVisitOfTheDateWithItsTenth)
{
    std::vector<TStoredBandLine> lines{
        line(1, 9, "10:00", 161120, 2, 400, 0), line(2, 10, "13:30", 161120, 2, 400, 0),
        line(3, 10, "14:00", 161120, 2, 400, 0), line(4, 10, "16:00", 161120, 2, 400, 0),
        line(5, 11, " 9:00", 161120, 2, 380, 20),  // a tenth of 400 split by an earlier ceiling
    };
    const auto set = RewriteBandGendo(BandRulesH1804(), TBandPayer::Honnin, lines, std::nullopt,
                                      TGendoPoint{10, 1400}, 37200);
    EXPECT_EQ(burdens(set), (std::vector<int>{400, 400, 0, 0, 0}));
    EXPECT_EQ(set[2].Transfer, 400);
    EXPECT_EQ(set[4].Transfer, 400);
    EXPECT_FALSE(set[0].Changed);
    EXPECT_TRUE(set[3].Changed);

    for (std::size_t k = 0; k < lines.size(); ++k) {
        lines[k].HonninHutan = set[k].Burden;
        lines[k].KyufuIkougaku = set[k].Transfer;
    }
    const auto release = RewriteBandGendo(BandRulesH1804(), TBandPayer::Honnin, lines, TGendoPoint{10, 1400},
                                          std::nullopt, 37200);
    EXPECT_EQ(burdens(release), (std::vector<int>{400, 400, 400, 400, 400}));
}

TEST(BandGendo, TwoPayersEachOnTheStartAdditionLine)
{
    // Three visits of two lines each: a band line (units 3 as carrier) and the start addition
    // carrying both burdens (user 300, liable person 150).
    std::vector<TStoredBandLine> lines;
    const char* starts[] = {"10:00", "14:00", " 9:00"};
    const int days[] = {10, 10, 11};
    for (int v = 0; v < 3; ++v) {
        TStoredBandLine band = line(v * 2 + 1, days[v], starts[v], 111120, 3, 0, 0);
        TStoredBandLine add = line(v * 2 + 2, days[v], starts[v], 111911, 0, 300, 0);
        add.HuyouHutan = 150;
        lines.push_back(band);
        lines.push_back(add);
    }
    const auto visits = BandGendoVisits(BandRulesFirst(), TBandPayer::Huyou, lines);
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].LineId, 2);
    EXPECT_EQ(visits[0].Amount, 150);

    const auto huyou = RewriteBandGendo(BandRulesFirst(), TBandPayer::Huyou, lines, std::nullopt,
                                        TGendoPoint{10, 1400}, 37200);
    EXPECT_EQ(burdens(huyou), (std::vector<int>{150, 0, 0}));
    EXPECT_EQ(huyou[1].LineId, 4);
    EXPECT_EQ(huyou[1].Transfer, 0);
    // The user's burdens are another payer's: untouched by the liable person's day.
    for (TStoredBandLine& l : lines)
        if (l.Id % 2 == 0 && l.Id > 2)
            l.HuyouHutan = 0;
    // Released with a cap of 300: the freed visits pay again up to the cap, beyond it 0.
    const auto back = RewriteBandGendo(BandRulesFirst(), TBandPayer::Huyou, lines, TGendoPoint{10, 1400},
                                       std::nullopt, 300);
    EXPECT_EQ(burdens(back), (std::vector<int>{150, 150, 0}));
    EXPECT_TRUE(back[1].Changed);
    EXPECT_FALSE(back[2].Changed);

    const auto honnin = RewriteBandGendo(BandRulesFirst(), TBandPayer::Honnin, lines, std::nullopt,
                                         TGendoPoint{11, 0}, 37200);
    EXPECT_EQ(burdens(honnin), (std::vector<int>{300, 300, 0}));
}

TEST(BandGendo, LineWithItsOverFlagSetAtOrAfterTheNewPoint)
{
    // A visit cut at the cap when it was entered (over flag 1, burden 120 of 300) on day 12,
    // after a plain visit on day 10; the cap-reached day is set to day 10 at 09:00 (both
    // visits at or after it). The first revision keeps the flagged line's burden; the April
    // 2006 rules give it 0 like the others.
    struct Case {
        const char* name;
        const TBandRules& rules;
        TBandPayer payer;
        std::vector<int> burdens;
    };
    const Case cases[] = {
        {"first revision, user", BandRulesFirst(), TBandPayer::Honnin, {0, 120}},
        {"first revision, liable person", BandRulesFirst(), TBandPayer::Huyou, {0, 120}},
        {"April 2006, user", BandRulesH1804(), TBandPayer::Honnin, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TStoredBandLine> lines{line(1, 10, "10:00", 111911, 3, 300, 0), line(2, 12, "10:00", 111911, 3, 120, 0)};
        if (c.payer == TBandPayer::Honnin) {
            lines[1].HonninOver = 1;
        } else {
            lines[0].HuyouHutan = 300;
            lines[1].HuyouHutan = 120;
            lines[1].HuyouOver = 1;
        }
        const auto set = RewriteBandGendo(c.rules, c.payer, lines, std::nullopt, TGendoPoint{10, 900}, 37200);
        EXPECT_EQ(burdens(set), c.burdens);
        EXPECT_EQ(set[1].Changed, c.burdens[1] != 120);
        // Released again: the flagged line is never split anew.
        const auto back = RewriteBandGendo(c.rules, c.payer, lines, TGendoPoint{10, 900}, std::nullopt, 37200);
        EXPECT_EQ(back[1].Burden, 120);
    }
}

TEST(BandGendo, VisitWithoutStartAdditionChargedOnTheCarrier)
{
    std::vector<TStoredBandLine> lines{line(1, 3, "10:00", 111210, 1, 0, 0), line(2, 3, "10:00", 111120, 3, 300, 0)};
    const auto v = BandGendoVisits(BandRulesFirst(), TBandPayer::Honnin, lines);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].LineId, 2);  // smallest code
    EXPECT_EQ(v[0].Amount, 300);
}

} // namespace
