#pragma once

#include <QPointF>
#include <QRect>
#include <QString>

class QSvgRenderer;

namespace listra {

class TimeSlider;

// A marker on the time slider, showing an image scaled to fit. The marker never moves: a press
// remembers where the pointer was, dragging it further than removeDistance away shows the remove
// image, and the release either removes the marker or seeks to it (decided by the subclass).
//
// Markers are not widgets: the slider draws them and passes them the pointer gestures that
// start on them, so that an entry with any number of zeros and notes shows at once.
class TimeSliderButton {
public:
    // Points, in either direction, beyond which a release removes the marker.
    static constexpr double removeDistance = 20.0;

    // normalImageName names an image of the application's resources ("zed", "note").
    TimeSliderButton(TimeSlider *timeSlider, const QString &normalImageName, double time, const QRect &frame);
    virtual ~TimeSliderButton();
    TimeSliderButton(const TimeSliderButton &) = delete;
    TimeSliderButton &operator=(const TimeSliderButton &) = delete;

    [[nodiscard]] double time() const { return _time; }
    // Pointer position at the last press, in window coordinates.
    [[nodiscard]] QPointF dragStart() const { return _dragStart; }
    // The slider the marker was made for.
    [[nodiscard]] TimeSlider *timeSlider() const { return _timeSlider; }

    [[nodiscard]] const QSvgRenderer *removeImage() const { return _removeImage; }
    [[nodiscard]] const QSvgRenderer *normalImage() const { return _normalImage; }
    // The image painted now: removeImage while dragged away, else normalImage.
    [[nodiscard]] const QSvgRenderer *shownImage() const { return _shownImage; }

    // An image of the application's resources, loaded once; null when it is missing.
    [[nodiscard]] static QSvgRenderer *namedImage(const QString &name);

    // Where the marker sits, in its slider's coordinates, and its own rectangle.
    [[nodiscard]] QRect geometry() const { return _frame; }
    void setGeometry(const QRect &frame) { _frame = frame; }
    [[nodiscard]] QRect rect() const { return {QPoint(0, 0), _frame.size()}; }
    // Shown by its slider until the slider rebuilds its markers or removes this one.
    [[nodiscard]] bool isVisible() const { return _shown; }
    void hide() { _shown = false; }
    [[nodiscard]] virtual QString toolTip() const = 0;

    // The pointer gesture, in window coordinates: the slider passes on those that begin on the
    // marker. The release may remove the marker from its slider.
    void press(QPointF scenePosition);
    void drag(QPointF scenePosition);
    void release(QPointF scenePosition);

protected:
    // The end of a gesture; distance is how far the pointer went from the press (the larger of
    // the horizontal and vertical distance).
    virtual void released(double distance) = 0;
    // The slider this marker belongs to, or null; removal goes through it.
    [[nodiscard]] TimeSlider *parentSlider() const { return _timeSlider; }

private:
    [[nodiscard]] double distanceFrom(QPointF scenePosition) const;
    void showImage(QSvgRenderer *image);

    double _time;
    QPointF _dragStart;
    QSvgRenderer *_removeImage;
    TimeSlider *_timeSlider;
    QSvgRenderer *_normalImage;
    QSvgRenderer *_shownImage;
    QRect _frame;
    bool _shown = true;
};

} // namespace listra
