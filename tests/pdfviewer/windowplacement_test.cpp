#include "pdfviewer/windowplacement.h"

#include <gtest/gtest.h>

namespace {

using listra::clientGeometryInside;
using listra::firstClientGeometry;

// A 1400 x 900 screen with a panel of 32 pixels at the top; a title bar of 37 and borders of 1.
const QRect available(0, 32, 1400, 868);
const QMargins frame(1, 37, 1, 1);

TEST(WindowPlacement, TheFirstWindowAndItsFrameFitTheScreen)
{
    const QRect client = firstClientGeometry(available, frame);
    EXPECT_TRUE(available.contains(client.marginsAdded(frame))) << client.x() << "," << client.y() << " " << client.width()
                                                                << "x" << client.height();
    EXPECT_EQ(client.top(), available.top() + frame.top()); // the title bar right below the panel
    EXPECT_EQ(client.height(), available.height() - frame.top() - frame.bottom());
    EXPECT_LT(client.width(), client.height()); // a portrait page
    EXPECT_NEAR(client.center().x(), available.center().x(), 1);
    // A screen narrower than a page: as wide as it is.
    const QRect narrow(0, 0, 500, 900);
    EXPECT_EQ(firstClientGeometry(narrow, frame).width(), 500 - 2);
}

TEST(WindowPlacement, AWindowIsMovedAndShrunkUntilItsFrameIsOnTheScreen)
{
    const struct {
        QRect client;
        QRect expected;
    } cases[] = {
        {{100, 200, 600, 500}, {100, 200, 600, 500}},  // inside already
        {{100, 0, 600, 500}, {100, 69, 600, 500}},     // title bar under the panel: moved down
        {{0, 200, 600, 500}, {1, 200, 600, 500}},      // left border off the screen
        {{1000, 600, 600, 500}, {799, 399, 600, 500}}, // off the bottom right corner
        {{0, 0, 1400, 900}, {1, 69, 1398, 830}},       // the whole screen, as a client area
        {{-5000, -5000, 3000, 3000}, {1, 69, 1398, 830}},
    };
    for (const auto &c : cases) {
        const QRect fitted = clientGeometryInside(c.client, frame, available);
        EXPECT_EQ(fitted, c.expected) << c.client.x() << "," << c.client.y() << " " << c.client.width() << "x"
                                      << c.client.height() << " gave " << fitted.x() << "," << fitted.y() << " "
                                      << fitted.width() << "x" << fitted.height();
        EXPECT_TRUE(available.contains(fitted.marginsAdded(frame)));
    }
}

} // namespace
