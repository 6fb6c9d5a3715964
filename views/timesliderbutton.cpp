/*
 * Turns a pointer gesture on a marker into the image it shows and a final distance. The press
 * stores the point that drags and the release measure from, so it has to come first. The subclass
 * then decides in released() what that distance means. Images come from a cache shared by the
 * markers, which hold plain pointers and don't own them.
 */
#include "views/timesliderbutton.h"

#include "common/resourceloader.h"
#include "views/timeslider.h"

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
        // An image that fails to load is cached as null, so a name is tried only once.
        if (!renderer->isValid())
            renderer.reset();
        found = images.emplace(name, std::move(renderer)).first;
    }
    return found->second.get();
}

TimeSliderButton::TimeSliderButton(TimeSlider *timeSlider, const QString &normalImageName, double time,
                                   const QRect &frame)
    : _time(time),
      _removeImage(namedImage(QStringLiteral("remove"))),
      _timeSlider(timeSlider),
      _normalImage(namedImage(normalImageName)),
      _shownImage(_normalImage),
      _frame(frame)
{
}

TimeSliderButton::~TimeSliderButton() = default;

double TimeSliderButton::distanceFrom(QPointF scenePosition) const
{
    const QPointF delta = scenePosition - _dragStart;
    // The limit is therefore a square: 15 across and 18 down gives 18, within removeDistance,
    // though the straight line is about 23.
    return std::max(std::abs(delta.x()), std::abs(delta.y()));
}

void TimeSliderButton::showImage(QSvgRenderer *image)
{
    if (image == _shownImage)
        return;
    _shownImage = image;
    // A hidden marker changes its image without asking the slider to repaint.
    if (_timeSlider && _shown)
        _timeSlider->markerImageChanged(*this);
}

void TimeSliderButton::press(QPointF scenePosition)
{
    _dragStart = scenePosition;
}

void TimeSliderButton::drag(QPointF scenePosition)
{
    showImage(distanceFrom(scenePosition) > removeDistance ? _removeImage : _normalImage);
}

void TimeSliderButton::release(QPointF scenePosition)
{
    const double distance = distanceFrom(scenePosition);
    if (distance <= removeDistance)
        showImage(_normalImage);
    // Stays last: the subclass may remove the marker here, so no member is touched afterwards.
    released(distance);
}

} // namespace listra
