#include "views/fittingfont.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace listra {

namespace {
constexpr double measuringSize = 12.0;
constexpr double margin = 5.0;
constexpr double usedHeightFraction = 0.77;
// Qt ignores a size of zero or less and would keep the 12-point font; a frame too small for
// any text gets the smallest size instead.
constexpr double smallestSize = 1.0;
} // namespace

QFont fittingFont(QSizeF frameSize, const QString &sample, const QFont &font)
{
    QFont result = font;
    result.setPointSizeF(measuringSize);
    const QFontMetricsF metrics(result);
    const double width12 = metrics.horizontalAdvance(sample);
    const double height12 = metrics.height();

    constexpr double unlimited = std::numeric_limits<double>::infinity();
    const double widthScale = width12 > 0 ? (frameSize.width() - margin) / width12 : unlimited;
    const double heightScale = height12 > 0 ? (frameSize.height() - margin) / (usedHeightFraction * height12) : unlimited;
    const double scale = std::min(widthScale, heightScale);
    if (!std::isfinite(scale))
        return result;
    result.setPointSizeF(std::max(measuringSize * scale, smallestSize));
    return result;
}

} // namespace listra
