/*
 * Renders the dials into images and reads single pixels back, then checks what the info panel
 * makes of the values it is given. The drawing tests name points by radius and clock angle, and
 * compare each with the drawing colour or with a background colour sampled from the same widget.
 * The panel tests call refresh() with an entry, a playing time and an optional rest fraction, then
 * query the child widgets. The time of day comes from a fixture member, so a test sets it before
 * the refresh that should show it.
 */
#include "playback/resttimer.h"
#include "views/arcprogressindicator.h"
#include "views/clock.h"
#include "views/infoviewcontroller.h"

#include <QImage>
#include <QLabel>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace listra;

namespace {

// A point of a 100 x 100 view (centre 50, 50) at a radius and a clock angle: degrees clockwise
// from 12 o'clock.
struct Polar {
    double radius;
    double clockDegrees;
};

// Sine gives x and minus cosine gives y, because the angle starts at 12 o'clock and image rows
// count downwards: radius 40 at 90 degrees is pixel (90, 50). The centre is fixed, so the image
// must be 100 x 100 with one pixel per point.
QColor pixelAt(const QImage &image, Polar point)
{
    const double radians = point.clockDegrees * std::numbers::pi / 180.0;
    const double x = 50.0 + point.radius * std::sin(radians);
    const double y = 50.0 - point.radius * std::cos(radians);
    return image.pixelColor(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

// The comparison is exact, so points must lie well inside a shape or well outside it; a pixel on a
// smoothed edge matches neither colour.
void expectPixels(const QImage &image, const std::vector<Polar> &points, const QColor &colour)
{
    for (const Polar &point : points)
        EXPECT_EQ(pixelAt(image, point), colour) << "radius " << point.radius << " at " << point.clockDegrees << " degrees";
}

TEST(ArcProgressIndicator, ArcsGrowClockwiseFromTwelveOClock)
{
    // The value 0.25 ends at 90 degrees and its cap at about 101, so 105 is the first point
    // expected bare; 345 likewise clears the cap at the start. A full circle has no bare angle, so
    // its row samples the hole at radius 25 instead.
    struct Row {
        double value;
        std::vector<Polar> lit;
        std::vector<Polar> unlit;
    };
    // R = 40 in a 100 x 100 view; a round cap reaches about 11 degrees past each end.
    const std::vector<Row> rows = {
        {0.25, {{40, 10}, {40, 45}, {40, 80}}, {{40, 105}, {40, 135}, {40, 225}, {40, 315}, {40, 345}}},
        {0.5, {{40, 45}, {40, 135}, {40, 170}}, {{40, 195}, {40, 225}, {40, 315}}},
        {0.75, {{40, 45}, {40, 135}, {40, 225}, {40, 260}}, {{40, 285}, {40, 315}, {40, 345}}},
        {1.0, {{40, 45}, {40, 135}, {40, 225}, {40, 315}, {40, 355}}, {{25, 45}}},
    };
    ArcProgressIndicator arc;
    arc.resize(100, 100);
    // Without a ring, the points past the arc show the bare widget.
    arc.setBgColor(std::nullopt);
    arc.setFgColor(Qt::blue);
    const QColor background = arc.grab().toImage().pixelColor(50, 50);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        arc.setValue(row.value);
        const QImage image = arc.grab().toImage();
        expectPixels(image, row.lit, Qt::blue);
        expectPixels(image, row.unlit, background);
    }

    // The ring lies under the arc and is drawn with it; hidden, neither is drawn.
    arc.setBgColor(QColor(Qt::green));
    // The loop left the value at 1.0, which would cover the whole ring.
    arc.setValue(0.25);
    QImage image = arc.grab().toImage();
    expectPixels(image, {{40, 45}}, Qt::blue);
    expectPixels(image, {{40, 135}, {40, 225}, {40, 315}}, Qt::green);
    arc.setContentVisible(false);
    image = arc.grab().toImage();
    expectPixels(image, {{40, 45}, {40, 225}}, background);
}

TEST(ArcProgressIndicator, TheRingStaysWholeInASmallView)
{
    // The window's smallest size gives the dials 36 points; a line of 15 around a radius of
    // 14.4 would be cut off at the edges.
    for (const int side : {36, 50, 100}) {
        SCOPED_TRACE(side);
        ArcProgressIndicator arc;
        arc.resize(side, side);
        arc.setBgColor(QColor(Qt::green));
        arc.setFgColor(Qt::blue);
        arc.setValue(0.6);
        const QImage image = arc.grab().toImage();
        // The corner is the pixel farthest from the centre, so it gives the bare colour at each
        // size.
        const QColor background = image.pixelColor(0, 0);
        int inked = 0;
        for (int i = 0; i < side; ++i) {
            for (const QPoint edge : {QPoint(i, 0), QPoint(i, side - 1), QPoint(0, i), QPoint(side - 1, i)})
                inked += image.pixelColor(edge) != background;
        }
        EXPECT_EQ(inked, 0) << "the ring touches the view's edge";
        // Still a ring, with a hole: the centre is not painted.
        EXPECT_EQ(image.pixelColor(side / 2, side / 2), background);
        // Straight up by the nominal radius, where the arc starts: for 36 that is 14 above the
        // centre, pixel (18, 4).
        EXPECT_EQ(image.pixelColor(side / 2, side / 2 - int(side / 2.5)), QColor(Qt::blue));
    }
}

TEST(Clock, HandsPointToTheTimeShown)
{
    // Minutes run from midnight: 390 is 6.5 hours, which puts the hour hand at 6.5 x 30 = 195
    // degrees and the minute hand at 180. Radius 34 lies between the hour hand's tip and the
    // ticks, so the minute hand alone can colour it. Radius 38 at 15 degrees falls between two
    // ticks.
    struct Row {
        const char *name;
        double minutes;
        std::vector<Polar> lit;
        std::vector<Polar> unlit;
    };
    // R = 40: ticks from 36 to 40, hour hand 28 long (10 wide), minute hand 40 long (7 wide).
    const std::vector<Row> rows = {
        {"0:00", 0, {{20, 0}, {34, 0}}, {{20, 90}, {20, 180}, {20, 270}}},
        {"3:00", 180, {{20, 90}, {34, 0}, {38, 30}, {38, 60}}, {{20, 180}, {20, 270}, {31, 30}, {38, 15}}},
        // The hour hand half-way between 6 and 7, the minute hand on 6.
        {"6:30", 390, {{24, 195}, {34, 180}}, {{24, 165}, {24, 225}, {36, 195}, {20, 0}}},
    };
    Clock clock;
    clock.resize(100, 100);
    EXPECT_DOUBLE_EQ(clock.minutesSinceMidnight(), 90.0);
    clock.setFgColor(Qt::blue);
    // The hands meet at the centre, so the background can be sampled there just while they are
    // hidden.
    clock.setContentVisible(false);
    const QColor background = clock.grab().toImage().pixelColor(50, 50);
    clock.setContentVisible(true);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        clock.setMinutesSinceMidnight(row.minutes);
        const QImage image = clock.grab().toImage();
        expectPixels(image, row.lit, Qt::blue);
        expectPixels(image, row.unlit, background);
    }
}

// The panel asks the lambda for the time, and the lambda reads `now` when called; assigning `now`
// therefore takes effect at a later refresh without touching the panel.
class InfoPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(400, 100);
        panel.setClock([this] { return now; });
    }

    // The length comes from the cached value, not from the file, which need not exist. No value
    // means an unknown length.
    static PlaylistEntryPtr entryOfLength(std::optional<double> seconds)
    {
        auto entry = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(QStringLiteral("/nonexistent/listra/absent.mp3")));
        entry->setCachedDuration(seconds);
        return entry;
    }

    InfoViewController panel;
    // The 59 seconds show that the clock drops them: 6:30:59 must read as 390 minutes.
    QTime now = QTime(6, 30, 59);
};

TEST_F(InfoPanelTest, RefreshShowsElapsedTimeFileProgressAndClock)
{
    // Until the first refresh the clock shows 1:30.
    EXPECT_DOUBLE_EQ(panel.clock()->minutesSinceMidnight(), 90.0);

    // 187.25 s is 3 minutes and 7.25 s; a one-digit minute is padded with a space.
    panel.refresh(entryOfLength(200.0), 187.25, std::nullopt);
    EXPECT_EQ(panel.elapsedTimeText()->text(), QStringLiteral(" 3:07.25"));
    EXPECT_TRUE(panel.entryProgressIndicator()->contentVisible());
    EXPECT_DOUBLE_EQ(panel.entryProgressIndicator()->value(), 187.25 / 200.0);
    EXPECT_DOUBLE_EQ(panel.clock()->minutesSinceMidnight(), 390.0);
    EXPECT_FALSE(panel.restProgressIndicator()->contentVisible());

    now = QTime(23, 59, 0);
    // A time beyond the entry's 200 s is still written out in full.
    panel.refresh(entryOfLength(200.0), 600.5, std::nullopt);
    EXPECT_EQ(panel.elapsedTimeText()->text(), QStringLiteral("10:00.50"));
    EXPECT_DOUBLE_EQ(panel.clock()->minutesSinceMidnight(), 1439.0);
    // A default QTime is invalid; the clock then falls back to 0 minutes.
    now = QTime();
    panel.refresh(nullptr, 0.0, std::nullopt);
    EXPECT_DOUBLE_EQ(panel.clock()->minutesSinceMidnight(), 0.0);
    EXPECT_EQ(panel.elapsedTimeText()->text(), QStringLiteral(" 0:00.00"));
}

TEST_F(InfoPanelTest, TheFileArcNeedsAKnownLength)
{
    // No entry, an unknown length and a length of zero must all hide the arc. Each round first
    // shows it with a known length, so that hiding it is the work of the second refresh.
    for (const PlaylistEntryPtr &entry : {PlaylistEntryPtr(), entryOfLength(std::nullopt), entryOfLength(0.0)}) {
        panel.refresh(entryOfLength(100.0), 25.0, std::nullopt);
        ASSERT_TRUE(panel.entryProgressIndicator()->contentVisible());
        EXPECT_DOUBLE_EQ(panel.entryProgressIndicator()->value(), 0.25);
        panel.refresh(entry, 25.0, std::nullopt);
        EXPECT_FALSE(panel.entryProgressIndicator()->contentVisible());
    }
}

TEST_F(InfoPanelTest, TheRestArcShowsWhileTheBreakRuns)
{
    RestTimer timer;
    timer.arm();
    panel.refresh(nullptr, 0.0, timer.remainingFraction());
    EXPECT_TRUE(panel.restProgressIndicator()->contentVisible());
    // Some time passes between arming and reading, so the fraction may be slightly below 1.
    EXPECT_GT(panel.restProgressIndicator()->value(), 0.9);
    EXPECT_LE(panel.restProgressIndicator()->value(), 1.0);

    timer.disarm();
    // The panel is handed a fraction, not the timer, so disarming shows at the next refresh.
    panel.refresh(nullptr, 0.0, timer.remainingFraction());
    EXPECT_FALSE(panel.restProgressIndicator()->contentVisible());
}

} // namespace
