/*
 * Renders levels into a new bitmap in layers: background, columns, then the optional border and
 * central line on top. The columns are gathered into one path and either stroked in a plain colour
 * or used as a clip for a gradient.
 */
#include "waveform/waveformimage.h"

#include "waveform/samplesextractor.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace listra {

namespace {

// Moves each colour channel the given fraction of the way to white and keeps alpha: 0.2 with
// fraction 0.5 becomes 0.6.
QColor highlighted(const QColor &color, float fraction)
{
    const QColor rgb = color.toRgb();
    auto towardsWhite = [fraction](float component) { return component + (1.0f - component) * fraction; };
    return QColor::fromRgbF(towardsWhite(rgb.redF()), towardsWhite(rgb.greenF()), towardsWhite(rgb.blueF()), rgb.alphaF());
}

void drawGraph(QPainter &painter, const std::vector<float> &levels, float sampleMax,
               const WaveformConfiguration &configuration)
{
    const double height = configuration.size().height();
    const WaveformPosition position = configuration.position();
    // Because y grows upwards here, top puts the axis at 0, the bottom edge of the picture, and
    // bottom puts it at the full height. In both cases half of each column falls outside the image
    // and is cut off.
    const double axis = (int(position) + 1) * height / 2.0;
    const double divisor = configuration.paddingFactor().value_or(position == WaveformPosition::middle ? 2.5 : 1.5);
    const double unit = height / divisor;
    const double lineWidth = 1.0 / configuration.scale();
    const WaveformStyle style = configuration.style();
    // A period below 1 has no columns to count; it draws every column.
    const long long period = std::max(1, style.period);

    double extent = double(sampleMax) / double(SamplesExtractor::noiseFloor());
    double longest = 0.0;
    QPainterPath path;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double x = double(i) / configuration.scale();
        // For height 90 and divisor 1.5 the unit is 60, so level 0.25 reaches 45 to each side of
        // the axis. The minimum of 2 keeps silent columns visible.
        const double half = std::max((1.0 - double(levels[i])) * unit, 2.0);
        // Stripes are counted in points, not columns: at scale 2 and period 3, x = 0 and 0.5 are
        // drawn and 1 to 2.5 are skipped.
        if (style.kind != WaveformStyle::Kind::striped || (static_cast<long long>(std::floor(x)) % period) == 0) {
            path.moveTo(x, axis - half);
            path.lineTo(x, axis + half);
        }
        extent = std::max(extent, half);
        // Tracked apart from extent, since a starting value of infinity or NaN would survive
        // std::max there.
        longest = std::max(longest, half);
    }
    if (path.isEmpty())
        return;

    QPen pen(configuration.color(), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (style.kind != WaveformStyle::Kind::gradient) {
        painter.strokePath(path, pen);
        return;
    }
    // Without a finite loudest level the columns themselves bound the gradient.
    if (!std::isfinite(extent))
        extent = longest;
    // The stroke becomes an outline to clip against, so one gradient spans all columns instead of
    // restarting in each.
    QPainterPathStroker stroker(pen);
    QPainterPath outline = stroker.createStroke(path);
    outline.setFillRule(Qt::WindingFill);
    painter.setClipPath(outline);
    QLinearGradient gradient(QPointF(0.0, axis - extent), QPointF(0.0, axis + extent));
    gradient.setColorAt(0.0, configuration.color());
    gradient.setColorAt(1.0, highlighted(configuration.color(), 0.5));
    gradient.setSpread(QGradient::PadSpread);
    painter.fillRect(outline.boundingRect().adjusted(-1, -1, 1, 1), gradient);
    painter.setClipping(false);
}

} // namespace

std::optional<QImage> waveformImage(const std::vector<float> &levels, float sampleMax,
                                    const WaveformConfiguration &configuration)
{
    const QSizeF size = configuration.size();
    const int width = int(size.width());
    const int height = int(size.height());
    if (width <= 0 || height <= 0)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // New QImage pixels are uninitialised, and a translucent background would blend with whatever
    // they held.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Drawing coordinates have their origin at the bottom left, y growing upwards.
    painter.translate(0.0, height);
    painter.scale(1.0, -1.0);

    painter.fillRect(QRectF(QPointF(0.0, 0.0), size), configuration.backgroundColor());
    painter.save();
    drawGraph(painter, levels, sampleMax, configuration);
    painter.restore();

    // The stroke is centred on the image edge, so only its inner half shows: a width of 4 leaves 2
    // pixels.
    if (configuration.borderWidth() > 0.0) {
        QPainterPath border;
        border.addRect(QRectF(QPointF(0.0, 0.0), size));
        painter.strokePath(border, QPen(configuration.borderColor(), configuration.borderWidth(), Qt::SolidLine,
                                        Qt::FlatCap, Qt::MiterJoin));
    }
    if (configuration.drawCentraLine) {
        const double x = width * 0.5 - configuration.centralLineWidth;
        QPainterPath line;
        line.moveTo(x, 0.0);
        line.lineTo(x, height);
        painter.strokePath(line, QPen(configuration.centralLineColor, configuration.centralLineWidth, Qt::SolidLine,
                                      Qt::FlatCap, Qt::MiterJoin));
    }
    // Painting must finish before the image is moved into the result, which happens ahead of the
    // painter's destructor.
    painter.end();
    return image;
}

} // namespace listra
