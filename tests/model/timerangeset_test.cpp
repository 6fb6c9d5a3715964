/*
 * Checks how a list of time ranges grows through addRange() and extendRange(), and how it is
 * searched and summed. Most cases build a set from a literal list, change it and compare the whole
 * list. Building merges nothing: overlapping ranges stay as given.
 */
#include "model/timerangeset.h"

#include <gtest/gtest.h>

#include <vector>

using listra::TimeRange;
using listra::TimeRangeSet;

namespace {

TimeRangeSet setOf(std::vector<TimeRange> ranges)
{
    return TimeRangeSet(std::move(ranges));
}

struct AddCase {
    std::vector<TimeRange> before;
    TimeRange added;
    std::vector<TimeRange> after;
    std::size_t index;
};

TEST(TimeRangeSet, AddRangeMergesWithExactLimits)
{
    // The index is where the range holding the added one ends up: {9, 11} joins only {10, 12},
    // giving {9, 12} at 1.
    const AddCase cases[] = {
        {{}, {5, 8}, {{5, 8}}, 0},
        {{{5, 8}}, {3, 4}, {{3, 4}, {5, 8}}, 0},
        {{{5, 8}}, {3, 5}, {{3, 8}}, 0},          // ending where the next begins: absorbed
        {{{5, 8}}, {8, 9}, {{5, 8}, {8, 9}}, 1},  // beginning where the previous ends: separate
        {{{5, 8}}, {6, 10}, {{5, 10}}, 0},
        {{{5, 8}}, {6, 7}, {{5, 8}}, 0},
        {{{5, 8}}, {5, 5}, {{5, 8}}, 0},
        {{{5, 8}, {10, 12}}, {2, 20}, {{2, 20}}, 0},
        {{{5, 8}, {10, 12}}, {9, 11}, {{5, 8}, {9, 12}}, 1},
        {{{1, 2}, {3, 4}, {5, 6}}, {2.5, 5}, {{1, 2}, {2.5, 6}}, 1},
    };
    for (const AddCase &c : cases) {
        TimeRangeSet set = setOf(c.before);
        EXPECT_EQ(set.addRange(c.added.start, c.added.end, 0), c.index) << c.added.start << "-" << c.added.end;
        EXPECT_EQ(set.ranges(), c.after) << c.added.start << "-" << c.added.end;
    }
}

TEST(TimeRangeSet, AddRangeFromReturnedIndexFoldsSortedRanges)
{
    TimeRangeSet into = setOf({{0, 1}, {4, 5}, {9, 10}});
    std::size_t h = 0;
    // Handing on the returned index works here because the added ranges come in rising order.
    for (const TimeRange &r : std::vector<TimeRange>{{1, 2}, {4.5, 6}, {7, 8}, {9.5, 11}})
        h = into.addRange(r.start, r.end, h);
    EXPECT_EQ(into.ranges(), (std::vector<TimeRange>{{0, 1}, {1, 2}, {4, 6}, {7, 8}, {9, 11}}));
}

TEST(TimeRangeSet, ExtendRangeAbsorbsAtMostOneFollowingRange)
{
    TimeRangeSet set = setOf({{5, 8}});
    EXPECT_FALSE(set.extendRange(0, 8));
    EXPECT_FALSE(set.extendRange(0, 7));
    EXPECT_TRUE(set.extendRange(0, 9));
    EXPECT_EQ(set.ranges(), (std::vector<TimeRange>{{5, 9}}));
    // There is no range 3; an index past the end changes nothing and gives false.
    EXPECT_FALSE(set.extendRange(3, 100));

    set = setOf({{5, 9}, {10, 12}});
    EXPECT_TRUE(set.extendRange(0, 10.5));
    EXPECT_EQ(set.ranges(), (std::vector<TimeRange>{{5, 12}}));

    set = setOf({{5, 9}, {10, 11}, {12, 20}});
    // 13 reaches past {10, 11} into {12, 20}, yet only the first is absorbed, so the result
    // overlaps.
    EXPECT_TRUE(set.extendRange(0, 13));
    EXPECT_EQ(set.ranges(), (std::vector<TimeRange>{{5, 13}, {12, 20}}));
}

TEST(TimeRangeSet, ContainingAndCoveredTime)
{
    const TimeRangeSet set = setOf({{5, 8}, {8, 9}});
    // Ends count as inside, so 8 lies in both ranges and the first one wins.
    EXPECT_EQ(set.rangeIndexContaining(8), 0u);
    EXPECT_EQ(set.rangeIndexContaining(8.5), 1u);
    EXPECT_FALSE(set.rangeIndexContaining(4.99).has_value());
    EXPECT_DOUBLE_EQ(setOf({{5, 8}, {10, 12}}).coveredTime(), 5.0);
    EXPECT_EQ(TimeRangeSet().coveredTime(), 0.0);
    EXPECT_DOUBLE_EQ(setOf({{0, 10}, {5, 15}}).coveredTime(), 20.0); // overlaps count twice
}

} // namespace
