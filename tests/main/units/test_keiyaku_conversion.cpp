// Contract category numbering of the April 2006 contracts form against the stored one.
#include "UnitConversion.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using UnitConversion::ConvertKeiyakuKind;
using UnitConversion::RevertKeiyakuKind;
using Pair = std::pair<int, int>;

// (tab, page) of the form -> (kind, service) as stored
const std::pair<Pair, Pair> kCategories[] = {
    {{1, 1}, {1, 1}}, {{1, 2}, {1, 2}}, {{1, 3}, {1, 5}},
    {{2, 1}, {1, 3}}, {{2, 2}, {1, 4}},
    {{3, 1}, {2, 1}}, {{3, 2}, {2, 2}}, {{3, 3}, {2, 3}}, {{3, 4}, {2, 4}},
    {{4, 1}, {3, 1}}, {{4, 2}, {3, 2}},
    {{5, 1}, {4, 1}},
};

Pair convert(Pair p)
{
    ConvertKeiyakuKind(p.first, p.second);
    return p;
}

Pair revert(Pair p)
{
    RevertKeiyakuKind(p.first, p.second);
    return p;
}

TEST(KeiyakuConversion, EveryCategoryBothWays)
{
    for (const auto& [form, stored] : kCategories) {
        EXPECT_EQ(convert(form), stored) << form.first << "," << form.second;
        EXPECT_EQ(revert(stored), form) << stored.first << "," << stored.second;
        EXPECT_EQ(revert(convert(form)), form);
        EXPECT_EQ(convert(revert(stored)), stored);
    }
}

TEST(KeiyakuConversion, PairsOutsideTheTable)
{
    const std::pair<Pair, Pair> converts[] = {
        {{2, 3}, {2, 3}}, {{2, 4}, {2, 4}},  // the outing tab has two pages only
        {{6, 1}, {6, 1}}, {{0, 1}, {0, 1}}, {{-1, 2}, {-1, 2}},
        {{1, 4}, {1, 4}}, {{5, 7}, {4, 7}},
    };
    for (const auto& [in, out] : converts)
        EXPECT_EQ(convert(in), out) << in.first << "," << in.second;

    const std::pair<Pair, Pair> reverts[] = {
        {{0, 1}, {1, 1}}, {{4, 2}, {5, 2}}, {{-1, 3}, {0, 3}},
        {{1, 6}, {1, 6}}, {{1, 0}, {1, 0}},
    };
    for (const auto& [in, out] : reverts)
        EXPECT_EQ(revert(in), out) << in.first << "," << in.second;

    // each call applies the mapping once more
    EXPECT_EQ(convert(convert({3, 1})), Pair(1, 3));
}

} // namespace
