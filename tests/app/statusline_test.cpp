#include "app/filterstatus.h"
#include "app/statusline.h"

#include <gtest/gtest.h>

using namespace listra;
using State = StatusLine::State;

TEST(StatusLine, AReportShowsForAWhileOverTheStatesThatLast)
{
    StatusLine line;
    const QString loop = QStringLiteral("Loop from 0:01.2 to 0:03.4");
    const QString filter = QStringLiteral("2 of 5 titles match “les”");
    EXPECT_TRUE(line.setState(State::repetition, loop));
    EXPECT_EQ(line.text(), loop);

    line.report(QStringLiteral("Found 12 phrases"));
    EXPECT_EQ(line.text(), QStringLiteral("Found 12 phrases"));
    // A state that begins is newer than the report and takes its place; several are shown in
    // their order, whichever began first.
    EXPECT_TRUE(line.setState(State::filter, filter));
    EXPECT_FALSE(line.hasReport());
    EXPECT_TRUE(line.setState(State::entry, QStringLiteral("Finding phrases…")));
    EXPECT_EQ(line.text(), QStringLiteral("Finding phrases… · ") + loop + QStringLiteral(" · ") + filter);
    EXPECT_FALSE(line.setState(State::filter, filter)) << "nothing changed";

    // A state that ends leaves the report that says so.
    line.report(QStringLiteral("Loop off"));
    EXPECT_TRUE(line.setState(State::repetition, QString()));
    EXPECT_TRUE(line.setState(State::entry, QString()));
    EXPECT_EQ(line.text(), QStringLiteral("Loop off"));
    // Its time up (or its session gone), what lasts is shown again.
    line.endReport();
    EXPECT_EQ(line.text(), filter);
    EXPECT_TRUE(line.setState(State::filter, QString()));
    EXPECT_TRUE(line.text().isEmpty());

    // Long enough to be noticed; a long message as long as it takes to read, within bounds.
    const QString reason = QStringLiteral("The session “/home/me/French/Course.listra” could not be saved: No space left on device");
    EXPECT_GE(StatusLine::reportMilliseconds(QStringLiteral("Loop off")), 4000);
    EXPECT_GT(StatusLine::reportMilliseconds(reason), StatusLine::reportMilliseconds(QStringLiteral("Loop off")));
    EXPECT_LE(StatusLine::reportMilliseconds(reason.repeated(10)), 20000);
}

TEST(FilterStatus, SaysHowManyTitlesMatch)
{
    struct Case {
        qsizetype shown;
        qsizetype total;
        const char16_t *expected;
    };
    const Case cases[] = {
        {0, 5, u"No titles match “estacion”"},
        {0, 0, u"No titles match “estacion”"},
        {1, 5, u"1 of 5 titles matches “estacion”"},
        {3, 5, u"3 of 5 titles match “estacion”"},
        {5, 5, u"All 5 titles match “estacion”"},
        {1, 1, u"The one title matches “estacion”"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filterStatusText(c.shown, c.total, QStringLiteral("estacion")), QString::fromUtf16(c.expected));
    EXPECT_EQ(noTitlesMatchText(QStringLiteral("%1 %2")), QStringLiteral("No titles match “%1 %2”"));
    EXPECT_EQ(filterStatusText(2, 5, QStringLiteral("%1")), QStringLiteral("2 of 5 titles match “%1”"));
}
