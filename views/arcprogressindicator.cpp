#include "views/arcprogressindicator.h"

#include "views/accentcolor.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace listra {

namespace {

// Angles here are in degrees from +x turning towards +y, which on screen (y down) is
// clockwise, so -90 is 12 o'clock. Qt's arcs count counter-clockwise on screen: a Qt angle is
// the negated one, and a clockwise sweep is a negative Qt sweep.
//
// Appends the arc from `from` to `to` with increasing angle. An end below the start wraps
// round, as an arc with increasing angle must; equal ends give no sweep, and no arc goes
// round more than once.
void appendClockwiseArc(QPainterPath &path, const QRectF &circle, double from, double to)
{
    double sweep = to - from;
    if (sweep < 0)
        sweep = std::fmod(sweep, 360.0) + 360.0;
    sweep = std::min(sweep, 360.0);
    if (path.elementCount() == 0)
        path.arcMoveTo(circle, -from);
    path.arcTo(circle, -from, -sweep);
}

QRectF circleAround(QPointF centre, double radius)
{
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

} // namespace

ArcProgressIndicator::ArcProgressIndicator(QWidget *parent)
    : QWidget(parent), _bgColor(dimmedAccentColor(palette())), _fgColor(accentColor(palette()))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ArcProgressIndicator::sizeHint() const
{
    return {60, 60};
}

void ArcProgressIndicator::setBgColor(const std::optional<QColor> &colour)
{
    if (colour == _bgColor)
        return;
    _bgColor = colour;
    _ring = QPixmap();
    update();
}

void ArcProgressIndicator::setFgColor(const QColor &colour)
{
    if (colour == _fgColor)
        return;
    _fgColor = colour;
    update();
}

void ArcProgressIndicator::setArcWidth(double width)
{
    if (width == _arcWidth)
        return;
    _arcWidth = width;
    _ring = QPixmap();
    update();
}

void ArcProgressIndicator::setLineCapStyle(Qt::PenCapStyle style)
{
    if (style == _lineCapStyle)
        return;
    _lineCapStyle = style;
    update();
}

void ArcProgressIndicator::setValue(double value)
{
    if (value == _value)
        return;
    _value = value;
    if (!_visible)
        return;
    const double moved = std::abs(value - _paintedValue) * 2.0 * std::numbers::pi * radius();
    if (moved >= 0.5 || !std::isfinite(moved))
        update();
}

void ArcProgressIndicator::setContentVisible(bool visible)
{
    if (visible == _visible)
        return;
    _visible = visible;
    update();
}

double ArcProgressIndicator::radius() const
{
    return std::min(width(), height()) / 2.5;
}

double ArcProgressIndicator::lineWidth() const
{
    // Beyond the radius there is a tenth of the side on each side of the circle, less a pixel
    // for the smoothed edge: a small dial draws a thinner line rather than lose its outside.
    const double room = std::min(width(), height()) * 0.2 - 2.0;
    return std::max(1.0, std::min(_arcWidth, room));
}

void ArcProgressIndicator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _ring = QPixmap();
}

void ArcProgressIndicator::paintRing(QPainter &painter)
{
    const qreal ratio = devicePixelRatioF();
    if (_ring.isNull() || _ring.devicePixelRatio() != ratio) {
        _ring = QPixmap((QSizeF(size()) * ratio).toSize());
        _ring.setDevicePixelRatio(ratio);
        _ring.fill(Qt::transparent);
        QPainter ringPainter(&_ring);
        ringPainter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ring;
        const QRectF circle = circleAround(QRectF(rect()).center(), radius());
        appendClockwiseArc(ring, circle, -90.0, 90.0);
        appendClockwiseArc(ring, circle, 90.0, -90.0);
        ringPainter.strokePath(ring, QPen(*_bgColor, lineWidth(), Qt::SolidLine, Qt::FlatCap));
    }
    painter.drawPixmap(0, 0, _ring);
}

void ArcProgressIndicator::paintEvent(QPaintEvent *)
{
    _paintedValue = _value;
    if (!_visible)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleAround(QRectF(rect()).center(), radius());

    if (_bgColor)
        paintRing(painter);

    // A value that is not a number (a division by a zero length) would give no sensible arc.
    if (!std::isfinite(_value))
        return;
    QPainterPath arc;
    const double end = _value * 360.0 - 90.0;
    if (_value <= 0.5) {
        appendClockwiseArc(arc, circle, -90.0, end);
    } else {
        appendClockwiseArc(arc, circle, -90.0, 90.0);
        appendClockwiseArc(arc, circle, 90.0, end);
    }
    painter.strokePath(arc, QPen(_fgColor, lineWidth(), Qt::SolidLine, _lineCapStyle));
}

} // namespace listra
