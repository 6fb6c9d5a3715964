/*
 * Checks the text formatTime() makes from seconds, a number of decimals and a minimum width for
 * the minutes.
 */
#include "model/formattime.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    double seconds;
    int decimals;
    int width;
    const char *expected;
};

TEST(FormatTime, TruncatesPadsAndKeepsCountingMinutes)
{
    // Minutes run on past an hour: 7500 / 60 gives 125:00. Digits beyond those asked for are cut,
    // not rounded, so 59.999 stays at 0:59.
    const FormatCase cases[] = {
        {75, 0, 2, " 1:15"},
        {5, 0, 2, " 0:05"},
        {7500, 0, 2, "125:00"},
        {3725, 0, 3, " 62:05"},
        {65.25, 2, 2, " 1:05.25"},
        {0.29, 2, 2, " 0:00.28"}, // 0.29 * 100 is just below 29
        {59.999, 0, 2, " 0:59"},
        {-5, 0, 2, " 0:-5"},
        {0, 0, 0, "0:00"},
        {5.5, 18, 2, " 0:05.500000000000000000"}, // the most decimals asked for
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(listra::formatTime(c.seconds, c.decimals, c.width).toStdString(), c.expected)
            << c.seconds << " s, " << c.decimals << " decimals, width " << c.width;
}

} // namespace
