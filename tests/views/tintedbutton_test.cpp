/*
 * Checks that a tinted icon keeps the shape of its artwork and takes its colour from the palette.
 * The artwork is pure red and the palette holds blue, green and yellow, so any red left over means
 * the tint was missed. The first test reads single pixels of the icon from templateIcon in four
 * modes. The second grabs a real button and counts pixels by colour range, which does not depend
 * on where the style places the icon. The last covers a null icon.
 */
#include "views/tintedbutton.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace listra;

namespace {

// Red artwork: the left half opaque, the right half at half coverage.
QIcon redArtwork()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, 8, 16, QColor(255, 0, 0));
    painter.fillRect(8, 0, 8, 16, QColor(255, 0, 0, 128));
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QPalette testPalette()
{
    QPalette palette;
    // Both groups get the same blue, so the painted result does not depend on whether the button's
    // window counts as active.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, QColor(0, 0, 200));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0, 150, 0));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(200, 200, 0));
    return palette;
}

int countPixels(const QImage &image, const std::function<bool(QColor)> &test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
}

TEST(TintedButtonTest, TheIconKeepsItsCoverageInThePaletteColourOfEachMode)
{
    const QIcon icon = TintedButton::templateIcon(redArtwork(), testPalette(), QSize(16, 16));
    struct Case {
        QIcon::Mode mode;
        QColor colour;
    } cases[] = {
        {QIcon::Normal, QColor(0, 0, 200)},
        {QIcon::Active, QColor(0, 0, 200)},
        {QIcon::Disabled, QColor(0, 150, 0)},
        {QIcon::Selected, QColor(200, 200, 0)},
    };
    for (const Case &c : cases) {
        const QImage image = icon.pixmap(QSize(16, 16), 1.0, c.mode)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(16, 16));
        // x = 2 lies in the opaque half (0 to 7) and x = 12 in the half-covered one (8 to 15),
        // both clear of the seam at 8.
        const QColor full = image.pixelColor(2, 8);
        const QColor half = image.pixelColor(12, 8);
        EXPECT_EQ(full, c.colour) << c.mode;
        EXPECT_NEAR(half.alpha(), 128, 2) << c.mode;
        // Half coverage is stored premultiplied, which may round a channel by one.
        EXPECT_NEAR(half.red(), c.colour.red(), 2) << c.mode;
        EXPECT_NEAR(half.green(), c.colour.green(), 2) << c.mode;
        EXPECT_NEAR(half.blue(), c.colour.blue(), 2) << c.mode;
    }
}

TEST(TintedButtonTest, ThePaintedButtonShowsTheTintNotTheArtworkColours)
{
    TintedButton button;
    button.setPalette(testPalette());
    button.setIcon(redArtwork());
    button.setIconSize(QSize(16, 16));
    button.resize(32, 32);
    const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    const auto isBlue = [](QColor c) { return c.blue() > 150 && c.red() < 80 && c.green() < 80; };
    const auto isGreen = [](QColor c) { return c.green() > 110 && c.red() < 80 && c.blue() < 80; };

    QImage shown = button.grab().toImage();
    EXPECT_EQ(countPixels(shown, isRed), 0);
    // The opaque half is 8 x 16 = 128 pixels. Asking for more than 64 leaves room for the style,
    // and the half-covered pixels need not count, since they blend with the button behind them.
    EXPECT_GT(countPixels(shown, isBlue), 16 * 4);

    // The same button is grabbed again, so the change of state alone must bring in the disabled
    // colour.
    button.setEnabled(false);
    shown = button.grab().toImage();
    EXPECT_EQ(countPixels(shown, isBlue), 0);
    EXPECT_GT(countPixels(shown, isGreen), 16 * 4);
}

TEST(TintedButtonTest, AButtonWithoutAnIconStaysWithoutOne)
{
    TintedButton button;
    button.resize(32, 32);
    EXPECT_TRUE(button.paintedIcon().isNull());
    EXPECT_TRUE(TintedButton::templateIcon(QIcon(), testPalette(), QSize(16, 16)).isNull());
    EXPECT_FALSE(button.grab().isNull());
    EXPECT_TRUE(button.icon().isNull());
}

} // namespace
