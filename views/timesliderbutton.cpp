#include "views/timesliderbutton.h"

#include "common/resourceloader.h"
#include "views/timeslider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <memory>

LISTRA_RESOURCE_LOADER(initialiseViewResources, views)

namespace listra {

QSvgRenderer *TimeSliderButton::namedImage(const QString &name)
{
    initialiseViewResources();
    // Every marker of a kind shares one parsed image; markers are rebuilt on each change of entry.
    static std::map<QString, std::unique_ptr<QSvgRenderer>> images;
    auto found = images.find(name);
    if (found == images.end()) {
        auto renderer = std::make_unique<QSvgRenderer>(QStringLiteral(":/views/") + name);
        if (!renderer->isValid())
            renderer.reset();
        found = images.emplace(name, std::move(renderer)).first;
    }
    return found->second.get();
}

TimeSliderButton::TimeSliderButton(TimeSlider *timeSlider, const QString &normalImageName, double time,
                                   const QRect &frame)
    : QAbstractButton(timeSlider),
      _time(time),
      _removeImage(namedImage(QStringLiteral("remove"))),
      _timeSlider(timeSlider),
      _normalImage(namedImage(normalImageName)),
      _shownImage(_normalImage)
{
    setGeometry(frame);
    // Markers must not take the keyboard focus away from the window's shortcuts.
    setFocusPolicy(Qt::NoFocus);
}

TimeSliderButton::~TimeSliderButton() = default;

QSize TimeSliderButton::sizeHint() const
{
    return size();
}

TimeSlider *TimeSliderButton::parentSlider() const
{
    return qobject_cast<TimeSlider *>(parentWidget());
}

void TimeSliderButton::paintEvent(QPaintEvent *)
{
    if (!_shownImage)
        return;
    // Proportionally scaled up or down to fit, centred.
    QSizeF imageSize = _shownImage->viewBoxF().size();
    if (imageSize.isEmpty())
        imageSize = QSizeF(_shownImage->defaultSize());
    if (imageSize.isEmpty())
        return;
    imageSize.scale(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - imageSize.width()) / 2.0, (height() - imageSize.height()) / 2.0),
                        imageSize);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    _shownImage->render(&painter, target);
}

double TimeSliderButton::distanceFromPress(const QMouseEvent &event) const
{
    const QPointF delta = event.scenePosition() - _dragStart;
    return std::max(std::abs(delta.x()), std::abs(delta.y()));
}

void TimeSliderButton::showImage(QSvgRenderer *image)
{
    if (image == _shownImage)
        return;
    _shownImage = image;
    update();
}

void TimeSliderButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    _dragStart = event->scenePosition();
    event->accept();
}

void TimeSliderButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    showImage(distanceFromPress(*event) > removeDistance ? _removeImage : _normalImage);
    event->accept();
}

void TimeSliderButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const double distance = distanceFromPress(*event);
    if (distance <= removeDistance)
        showImage(_normalImage);
    // May remove this marker; the slider deletes it later, never inside its own event.
    released(distance);
}

} // namespace listra
