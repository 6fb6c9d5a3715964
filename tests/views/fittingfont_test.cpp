#include "views/fittingfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <vector>

using namespace listra;

namespace {

TEST(FittingFont, TheSampleFillsTheFrameLessTheMargins)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(true);
    font.setPointSizeF(42);
    const QString sample = QStringLiteral("99:59");
    // Wide frames are limited by the height, tall ones by the width.
    const std::vector<QSizeF> frames = {{400, 60}, {120, 200}, {160, 45}};
    for (const QSizeF &frame : frames) {
        SCOPED_TRACE(testing::Message() << frame.width() << " x " << frame.height());
        const QFont fitted = fittingFont(frame, sample, font);
        EXPECT_EQ(fitted.family(), font.family());
        EXPECT_TRUE(fitted.bold());

        // Glyph metrics do not scale exactly with the size, hence the few percent of slack.
        const QFontMetricsF metrics(fitted);
        const double widthUse = metrics.horizontalAdvance(sample) / (frame.width() - 5);
        const double heightUse = 0.77 * metrics.height() / (frame.height() - 5);
        EXPECT_LE(widthUse, 1.05);
        EXPECT_LE(heightUse, 1.05);
        EXPECT_GE(std::max(widthUse, heightUse), 0.95);
    }
}

TEST(FittingFont, AFrameTooSmallForTextGivesTheSmallestFontNotTheMeasuringOne)
{
    const QFont fitted = fittingFont(QSizeF(4, 4), QStringLiteral("99:59"), QFont());
    EXPECT_GT(fitted.pointSizeF(), 0.0);
    EXPECT_LT(fitted.pointSizeF(), 2.0);
}

} // namespace
