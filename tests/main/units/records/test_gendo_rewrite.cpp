// The cap-day rewrite of the stored visits' co-payment: set, move earlier, move later,
// release, a typed visit before the point, and a rule of another revision plugged in.
#include "records/UnitGendoRewrite.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::records;

// A visit in short form, with the time as a clock number (930 is 9:30). Rows that leave out the
// last value are calculated visits, not typed ones.
struct V {
    int day, time, burden, transfer;
    bool typed = false;
};

// Keeps the order given, which the rewrite relies on for its running sum. All visits cost 3,000,
// so burden and transfer in a row have to add up to that.
std::vector<TGendoVisit> month(const std::vector<V>& vs)
{
    std::vector<TGendoVisit> out;
    int id = 100;
    for (const V& v : vs) {
        TGendoVisit g;
        // Incremented before use, so the first visit is 101; the id check in the cases depends on
        // it.
        g.LineId = ++id;
        g.Day = v.day;
        g.StartTime = v.time;
        g.Amount = 3000;
        g.Burden = v.burden;
        g.Transfer = v.transfer;
        g.Typed = v.typed;
        out.push_back(g);
    }
    return out;
}

using Pair = std::pair<int, int>;

std::vector<Pair> pairs(const std::vector<TGendoLine>& ls)
{
    std::vector<Pair> out;
    for (const TGendoLine& l : ls)
        out.emplace_back(l.Burden, l.Transfer);
    return out;
}

// Returns an optional so that a point and "no point" (std::nullopt) can stand in the same table
// column.
std::optional<TGendoPoint> at(int day, int time) { return TGendoPoint{day, time}; }

TEST(GendoRewrite, CasesOfAMonth)
{
    // Five visits of 3,000 yen against a ceiling of 9,300, in date and start order.
    const std::vector<V> none = {{5, 900, 3000, 0}, {10, 1000, 3000, 0}, {23, 900, 3000, 0},
                                 {23, 930, 300, 2700}, {25, 1400, 0, 3000}};
    // The month once the point is the 23rd at 9:30: the visit at that very time is already at 0,
    // the one at 9:00 the same day is not.
    const std::vector<V> at2330 = {{5, 900, 3000, 0}, {10, 1000, 3000, 0}, {23, 900, 3000, 0},
                                   {23, 930, 0, 3000}, {25, 1400, 0, 3000}};
    const std::vector<V> at1010 = {{5, 900, 3000, 0}, {10, 1000, 0, 3000}, {23, 900, 0, 3000},
                                   {23, 930, 0, 3000}, {25, 1400, 0, 3000}};
    // The visit of the 10th was typed as 1,000 although it lies after the point of the 5th. Its
    // stored values show how a typed burden fares when the point is set or released.
    const std::vector<V> typedAt5 = {{5, 900, 0, 3000}, {10, 1000, 1000, 2000, true}, {23, 900, 0, 3000},
                                     {23, 930, 0, 3000}, {25, 1400, 0, 3000}};
    struct Case {
        const char* name;
        std::vector<V> stored;
        std::optional<TGendoPoint> before, after;
        std::vector<Pair> expected;
        // Tells whether the result differs from the stored values, not whether the visit was
        // worked out again: a visit already at 0 and 3,000 stays unchanged when the point covers
        // it.
        std::vector<bool> changed;
    };
    // Released from the 5th, the visits fill 9,300 in order: 3,000, the typed 1,000, 3,000, then
    // the remaining 2,300 with 700 transferred, then 0. With no earlier point nothing is given
    // back: in the last case the visit of the 5th keeps its stored 0.
    const std::vector<Case> cases = {
        {"set on the 23rd at 9:30", none, std::nullopt, at(23, 930),
         {{3000, 0}, {3000, 0}, {3000, 0}, {0, 3000}, {0, 3000}}, {false, false, false, true, false}},
        {"set again at the same point", at2330, at(23, 930), at(23, 930),
         {{3000, 0}, {3000, 0}, {3000, 0}, {0, 3000}, {0, 3000}}, {false, false, false, false, false}},
        {"moved earlier to the 10th", at2330, at(23, 930), at(10, 1000),
         {{3000, 0}, {0, 3000}, {0, 3000}, {0, 3000}, {0, 3000}}, {false, true, true, false, false}},
        {"moved later to the 23rd at 9:30", at1010, at(10, 1000), at(23, 930),
         {{3000, 0}, {3000, 0}, {3000, 0}, {0, 3000}, {0, 3000}}, {false, true, true, false, false}},
        {"released", at2330, at(23, 930), std::nullopt,
         {{3000, 0}, {3000, 0}, {3000, 0}, {300, 2700}, {0, 3000}}, {false, false, false, true, false}},
        {"time 0 takes the whole day", none, std::nullopt, at(23, 0),
         {{3000, 0}, {3000, 0}, {0, 3000}, {0, 3000}, {0, 3000}}, {false, false, true, true, false}},
        {"a point of day 0 is a release", at2330, at(23, 930), at(0, 0),
         {{3000, 0}, {3000, 0}, {3000, 0}, {300, 2700}, {0, 3000}}, {false, false, false, true, false}},
        {"released: a typed visit keeps its values and counts", typedAt5, at(5, 0), std::nullopt,
         {{3000, 0}, {1000, 2000}, {3000, 0}, {2300, 700}, {0, 3000}}, {true, false, true, true, false}},
        {"set: a typed visit after the point is at 0 too", typedAt5, std::nullopt, at(10, 0),
         {{0, 3000}, {0, 3000}, {0, 3000}, {0, 3000}, {0, 3000}}, {false, true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TGendoLine> got = RewriteGendoBurdens(month(c.stored), c.before, c.after, 9300, SplitToCeiling);
        EXPECT_EQ(pairs(got), c.expected);
        // Stops the test here on a length mismatch, since the loop indexes both vectors.
        ASSERT_EQ(got.size(), c.changed.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].LineId, 101 + static_cast<int>(i));
            EXPECT_EQ(got[i].Changed, c.changed[i]) << "visit " << i;
        }
    }
}

// Here the split comes from the caller, which shows that the rewrite itself handles the order, the
// range and the sum, and leaves the amounts to the rule.
TEST(GendoRewrite, TheCallersRuleAndStartingSum)
{
    // A rule of another revision (a tenth of the amount, up to the ceiling) gets the ceiling,
    // the running sum including the burdens before the visits, and the visit.
    std::vector<int> sums;
    const TGendoSplitRule tenth = [&](int ceiling, int soFar, const TGendoVisit& v) {
        sums.push_back(soFar);
        TGendoSplit s;
        // The inner max keeps an exhausted ceiling from giving a negative burden. With 400 already
        // paid of 500, a tenth of 300 is cut to 100.
        s.Burden = std::min(v.Amount / 10, std::max(0, ceiling - soFar));
        s.Transfer = v.Amount - s.Burden;
        return s;
    };
    // All three visits lie at or after the old point of day 1, so releasing it sends each of them
    // through the rule.
    const std::vector<V> stored = {{1, 900, 0, 3000}, {2, 900, 0, 3000}, {3, 900, 0, 3000}};
    const std::vector<TGendoLine> got = RewriteGendoBurdens(month(stored), at(1, 0), std::nullopt, 500, tenth, 100);
    EXPECT_EQ(pairs(got), (std::vector<Pair>{{300, 2700}, {100, 2900}, {0, 3000}}));
    // The sum starts from the 100 passed in and grows by each burden: 100, 400, 500. The rule is
    // still called for the third visit, although nothing is left.
    EXPECT_EQ(sums, (std::vector<int>{100, 400, 500}));
    // Without a ceiling everything is transferred.
    EXPECT_EQ(pairs(RewriteGendoBurdens(month(stored), at(1, 0), std::nullopt, 0, SplitToCeiling)),
              (std::vector<Pair>{{0, 3000}, {0, 3000}, {0, 3000}}));
}

} // namespace
