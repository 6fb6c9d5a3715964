#include "waveform/waveformview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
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
    // The fade starts at the first step that shows, so the paint that comes at once shows it.
    _opacity = visibleFadeStep;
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

void WaveformView::setPhraseStarts(std::vector<double> fractionsOfPicture)
{
    _phraseStarts = std::move(fractionsOfPicture);
    update();
}

QSize WaveformView::sizeHint() const
{
    return {400, 96};
}

void WaveformView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    const QRect area = imageArea();
    if (!_image.isNull()) {
        painter.setOpacity(_opacity);
        painter.drawImage(area, _image);
        painter.setOpacity(1.0);
    }
    if (_phraseStarts.empty())
        return;
    // Above the columns, which rise from the bottom edge, and faint enough to read through.
    QColor tick = palette().color(QPalette::WindowText);
    tick.setAlphaF(0.55f);
    painter.setPen(QPen(tick, 1));
    const int length = std::max(4, height() * 2 / 5);
    // Phrases closer together than this on a long recording share one tick, so the ticks stay
    // ticks instead of running into a band.
    constexpr qreal minimumGap = 3.0;
    qreal last = -minimumGap;
    for (double fraction : _phraseStarts) {
        const qreal x = area.left() + std::floor(std::clamp(fraction, 0.0, 1.0) * (area.width() - 1)) + 0.5;
        if (x - last < minimumGap)
            continue;
        painter.drawLine(QPointF(x, 0), QPointF(x, length));
        last = x;
    }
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
