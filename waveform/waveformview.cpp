#include "waveform/waveformview.h"

#include <QPainter>
#include <QVariantAnimation>

namespace listra {

WaveformView::WaveformView(QWidget *parent) : QWidget(parent), _fade(new QVariantAnimation(this))
{
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    _fade->setDuration(4000);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _opacity = value.toDouble();
        update();
    });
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

void WaveformView::paintEvent(QPaintEvent *)
{
    if (_image.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(_opacity);
    painter.drawImage(rect(), _image);
}

} // namespace listra
