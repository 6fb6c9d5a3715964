#include "views/clock.h"

#include "views/accentcolor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace listra {

namespace {

// The unit vector for an angle of the face: pi points to 12 o'clock and decreasing angles turn
// clockwise. With y growing downwards (sin, cos) does exactly that.
QPointF direction(double radians)
{
    return {std::sin(radians), std::cos(radians)};
}

// A fraction of a full turn, counted clockwise from 12 o'clock, as an angle of the face.
double faceAngle(double turns)
{
    return (0.5 - turns) * 2.0 * std::numbers::pi;
}

} // namespace

Clock::Clock(QWidget *parent) : QWidget(parent), _fgColor(accentColor(palette()))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize Clock::sizeHint() const
{
    return {60, 60};
}

void Clock::setFgColor(const QColor &colour)
{
    if (colour == _fgColor)
        return;
    _fgColor = colour;
    update();
}

void Clock::setLineWidth(double width)
{
    if (width == _lineWidth)
        return;
    _lineWidth = width;
    update();
}

void Clock::setMinutesSinceMidnight(double minutes)
{
    if (minutes == _minutesSinceMidnight)
        return;
    _minutesSinceMidnight = minutes;
    update();
}

void Clock::setContentVisible(bool visible)
{
    if (visible == _visible)
        return;
    _visible = visible;
    update();
}

void Clock::setHourSizeFraction(double fraction)
{
    if (fraction == _hourSizeFraction)
        return;
    _hourSizeFraction = fraction;
    update();
}

void Clock::paintEvent(QPaintEvent *)
{
    if (!_visible)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.5;

    painter.setPen(QPen(_fgColor, _lineWidth * 0.5, Qt::SolidLine, Qt::SquareCap));
    for (int i = 0; i < 12; ++i) {
        const QPointF d = direction(faceAngle(i / 12.0));
        painter.drawLine(centre + 0.9 * radius * d, centre + radius * d);
    }

    painter.setPen(QPen(_fgColor, _lineWidth / _hourSizeFraction, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + radius * _hourSizeFraction * direction(faceAngle(_minutesSinceMidnight / 720.0)));

    painter.setPen(QPen(_fgColor, _lineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + radius * direction(faceAngle(_minutesSinceMidnight / 60.0)));
}

} // namespace listra
