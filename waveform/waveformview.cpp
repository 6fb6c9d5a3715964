#include "waveform/waveformview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace listra {

namespace {
constexpr double visibleFadeStep = 0.01;
}

WaveformView::WaveformView(QWidget *parent) : QWidget(parent), _fade(new QVariantAnimation(this))
{
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    _fade->setDuration(4000);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The animation ticks at the screen's rate; a step smaller than this is not seen, and
        // a picture as wide as the window is not painted for it.
        const double opacity = value.toDouble();
        if (std::abs(opacity - _opacity) < visibleFadeStep && opacity < 1.0 && opacity > 0.0)
            return;
        _opacity = opacity;
        update();
    });
    setCursor(Qt::PointingHandCursor);
    // The view paints its own background: while a picture fades in, dozens of times a second,
    // the window under it then need not be painted too.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WaveformView::clearImage()
{
    _fade->stop();
    _image = QImage();
    update();
}

void WaveformView::setImage(const QImage &image)
{
    _image = image;
    _opacity = 0.0;
    _fade->stop();
    _fade->start();
    update();
}

void WaveformView::setEndPad(double points)
{
    _endPad = points;
    update();
}

QRect WaveformView::imageArea() const
{
    const int pad = int(std::lround(_endPad));
    return rect().adjusted(pad, 0, -pad, 0);
}

double WaveformView::fractionForX(double x) const
{
    return (x - _endPad) / (width() - 2.0 * _endPad);
}

QSize WaveformView::sizeHint() const
{
    return {400, 96};
}

void WaveformView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    if (_image.isNull())
        return;
    painter.setOpacity(_opacity);
    painter.drawImage(imageArea(), _image);
}

void WaveformView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit positionRequested(fractionForX(event->position().x()));
}

} // namespace listra
