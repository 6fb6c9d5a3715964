#include "controls/notifierview.h"

#include "controls/controlsresources.h"

#include <QFileInfo>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSvgRenderer>

#include <algorithm>

namespace listra {

namespace {

// The picture drawn into the centred square of side min(w, h) of a transparent w x h image.
// An empty size gives the picture at its own size instead.
QImage renderPicture(QSvgRenderer &renderer, const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    if (w > 0 && h > 0) {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull()) {
            image.fill(Qt::transparent);
            const int side = std::min(w, h);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF((w - side) / 2.0, (h - side) / 2.0, side, side));
            return image;
        }
    }
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

NotifierView::NotifierView(QWidget *parent) : QWidget(parent)
{
    ensureControlsResources();
    // The panel paints its own white, which fades with the picture; clicks reach the controls
    // beneath it, so a second command can be given while the first one is still shown.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _fade = new QPropertyAnimation(this, "opacity", this);
    _fade->setDuration(fadeMilliseconds);
    _fade->setStartValue(1.0);
    _fade->setEndValue(0.0);
    connect(_fade, &QPropertyAnimation::finished, this, &NotifierView::fadeFinished);
}

NotifierView::~NotifierView() = default;

bool NotifierView::hasImage(const QString &imageName)
{
    ensureControlsResources();
    return !imageName.isEmpty() && QFileInfo::exists(notifierImagePath(imageName));
}

void NotifierView::install()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    hide();
    raise();
}

void NotifierView::flash(const QString &imageName)
{
    if (!hasImage(imageName))
        return;
    QSvgRenderer renderer(notifierImagePath(imageName));
    if (!renderer.isValid())
        return;
    if (QWidget *parent = parentWidget())
        setGeometry(parent->rect());
    _imageName = imageName;
    _picture = renderPicture(renderer, size());
    // stop() does not count as finishing, so the earlier fade's end cannot hide this picture.
    _fade->stop();
    setOpacity(1.0);
    raise();
    show();
    _fade->start();
}

void NotifierView::setOpacity(qreal opacity)
{
    if (opacity == _opacity)
        return;
    _opacity = opacity;
    update();
}

void NotifierView::fadeFinished()
{
    hide();
    setOpacity(1.0);
}

void NotifierView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(_opacity);
    // It covers the window where it flashes, in the window's own colour.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (_picture.isNull())
        return;
    if (_picture.size() == size()) {
        painter.drawImage(0, 0, _picture);
        return;
    }
    // A picture rendered for another size (the view was resized meanwhile): fitted, centred.
    const QSize fitted = _picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, _picture);
}

} // namespace listra
