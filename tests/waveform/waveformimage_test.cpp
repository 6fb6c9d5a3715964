#include "waveform/waveformimage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace listra;

namespace {

// Alpha of the pixel whose lower-left corner is (x, y) in bottom-up coordinates.
int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, image.height() - 1 - y));
}

QColor colorAt(const QImage &image, int x, int y)
{
    return image.pixelColor(x, image.height() - 1 - y);
}

WaveformConfiguration plain(QSizeF size, WaveformStyle style, WaveformPosition position, double scale = 1.0)
{
    return WaveformConfiguration(size, Qt::red, Qt::transparent, style, position, scale);
}

QImage draw(const std::vector<float> &levels, const WaveformConfiguration &configuration)
{
    auto image = waveformImage(levels, -10.0f, configuration);
    EXPECT_TRUE(image.has_value());
    return image.value_or(QImage());
}

} // namespace

TEST(WaveformImageTest, MainWindowColumnsRiseFromTheBottomEdge)
{
    std::vector<float> levels(60, 1.0f); // silence everywhere ...
    levels[20] = 0.0f;                   // ... but one full-scale column
    auto configuration = WaveformConfiguration::mainWindow(QSizeF(60, 90));
    const QImage image = draw(levels, configuration);
    ASSERT_EQ(image.size(), QSize(60, 90));

    // Full scale reaches 2/3 of the height: 90 / 1.5 = 60.
    EXPECT_GT(alphaAt(image, 20, 0), 100);
    EXPECT_GT(alphaAt(image, 20, 59), 100);
    EXPECT_LT(alphaAt(image, 20, 61), 10);
    // Silence is a line 2 points high.
    EXPECT_GT(alphaAt(image, 40, 0), 100);
    EXPECT_GT(alphaAt(image, 40, 1), 100);
    EXPECT_LT(alphaAt(image, 40, 2), 10);
    EXPECT_GE(colorAt(image, 40, 0).red(), 250);
    EXPECT_LT(colorAt(image, 40, 0).green(), 20);
}

TEST(WaveformImageTest, AxisFollowsThePosition)
{
    const std::vector<float> loud(10, 0.0f);
    // middle: the loudest column spans 0.8 H about the centre.
    const QImage middle = draw(loud, plain(QSizeF(10, 100), WaveformStyle::filled(), WaveformPosition::middle));
    EXPECT_LT(alphaAt(middle, 5, 9), 10);
    EXPECT_GT(alphaAt(middle, 5, 10), 100);
    EXPECT_GT(alphaAt(middle, 5, 89), 100);
    EXPECT_LT(alphaAt(middle, 5, 90), 10);

    // bottom: the axis is the top edge and columns hang from it.
    const QImage bottom = draw(loud, plain(QSizeF(10, 90), WaveformStyle::filled(), WaveformPosition::bottom));
    EXPECT_GT(alphaAt(bottom, 5, 89), 100);
    EXPECT_GT(alphaAt(bottom, 5, 30), 100);
    EXPECT_LT(alphaAt(bottom, 5, 29), 10);

    // An explicit padding factor replaces the divisor.
    const QImage padded = draw(loud, WaveformConfiguration(QSizeF(10, 100), Qt::red, Qt::transparent, WaveformStyle::filled(),
                                                          WaveformPosition::top, 1.0, 0.0, Qt::red, 4.0));
    EXPECT_GT(alphaAt(padded, 5, 24), 100);
    EXPECT_LT(alphaAt(padded, 5, 25), 10);
}

TEST(WaveformImageTest, StripesAndScaleSpaceTheColumns)
{
    // Period 3: columns 0, 3, 6 ... each a 1-point line centred on its x, so it covers half of
    // the pixels on either side.
    const QImage striped = draw(std::vector<float>(30, 0.0f),
                                plain(QSizeF(30, 30), WaveformStyle::striped(3), WaveformPosition::middle));
    for (int x : {0, 2, 3, 5, 6, 26, 27})
        EXPECT_GT(alphaAt(striped, x, 15), 50) << x;
    for (int x : {1, 4, 7, 28})
        EXPECT_LT(alphaAt(striped, x, 15), 10) << x;

    // Scale 2: 800 levels end at x = 399.5, lines 0.5 wide.
    const QImage scaled = draw(std::vector<float>(800, 0.0f),
                               plain(QSizeF(500, 30), WaveformStyle::filled(), WaveformPosition::middle, 2.0));
    EXPECT_GT(alphaAt(scaled, 399, 15), 100);
    EXPECT_LT(alphaAt(scaled, 400, 15), 10);
}

TEST(WaveformImageTest, GradientLightensAwayFromTheAxis)
{
    const QImage image = draw(std::vector<float>(20, 0.0f),
                              plain(QSizeF(20, 90), WaveformStyle::gradient(), WaveformPosition::top));
    const QColor low = colorAt(image, 10, 1);
    const QColor high = colorAt(image, 10, 58);
    EXPECT_EQ(low.red(), 255);
    EXPECT_EQ(high.red(), 255);
    EXPECT_GT(high.green(), low.green() + 30);
    EXPECT_LT(alphaAt(image, 10, 62), 10); // clipped to the columns
}

TEST(WaveformImageTest, BackgroundBorderAndCentralLine)
{
    const QColor background(10, 20, 30);
    WaveformConfiguration configuration(QSizeF(100, 40), Qt::red, background, WaveformStyle::filled(),
                                        WaveformPosition::middle, 1.0, 2.0, Qt::blue);
    configuration.drawCentraLine = true;
    const QImage image = draw({}, configuration);
    EXPECT_EQ(colorAt(image, 20, 20), background);
    EXPECT_EQ(colorAt(image, 0, 20), QColor(Qt::blue));  // half the border lies inside
    EXPECT_EQ(colorAt(image, 99, 20), QColor(Qt::blue));
    EXPECT_EQ(colorAt(image, 2, 20), background);
    // The central line is centred on W / 2 - its width: x = 48, covering 47 and 48.
    EXPECT_EQ(colorAt(image, 47, 20), QColor(Qt::red));
    EXPECT_EQ(colorAt(image, 48, 20), QColor(Qt::red));
    EXPECT_EQ(colorAt(image, 50, 20), background);

    EXPECT_FALSE(waveformImage({0.5f}, -3.0f, plain(QSizeF(0.5, 40), WaveformStyle::filled(), WaveformPosition::top)));
}

TEST(WaveformPositionTest, RawValues)
{
    EXPECT_EQ(waveformPositionFromRawValue(-1), WaveformPosition::top);
    EXPECT_EQ(waveformPositionFromRawValue(0), WaveformPosition::middle);
    EXPECT_EQ(waveformPositionFromRawValue(1), WaveformPosition::bottom);
    EXPECT_FALSE(waveformPositionFromRawValue(2).has_value());
    EXPECT_FALSE(waveformPositionFromRawValue(-2).has_value());
}
