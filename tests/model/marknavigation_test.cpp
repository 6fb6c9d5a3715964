#include "model/marknavigation.h"

#include <gtest/gtest.h>

using namespace listra;

TEST(ChapterNavigation, StepsBackToTheChapterHeardAndOnToTheNext)
{
    // Three chapters with a gap between the second and the third.
    const QList<media::Chapter> chapters{{0, 60, "One"}, {60, 120, "Two"}, {130, 200, "Three"}};
    struct Case { double at; double previous; std::optional<double> next; qsizetype current; };
    const Case cases[] = {
        {0, 0, 60, 0},
        {30, 0, 60, 0},
        {61, 0, 130, 1},          // just stepped into Two: back to One
        {64, 60, 130, 1},         // well inside Two: its start
        {125, 60, 130, -1},       // in the gap
        {131, 60, std::nullopt, 2},
        {199.9, 130, std::nullopt, 2},
        {200, 130, std::nullopt, -1}, // the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_DOUBLE_EQ(chapterStartBefore(chapters, c.at), c.previous);
        EXPECT_EQ(nextChapterStart(chapters, c.at), c.next);
        EXPECT_EQ(chapterAt(chapters, c.at), c.current);
    }
    EXPECT_EQ(chapterStartBefore({}, 50), 0.0);
    EXPECT_EQ(nextChapterStart({}, 50), std::nullopt);
    EXPECT_EQ(chapterAt({}, 50), -1);
}
