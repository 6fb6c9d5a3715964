#pragma once

#include <QAbstractButton>
#include <QPointF>
#include <QString>

class QSvgRenderer;

namespace listra {

class TimeSlider;

// A marker on the time slider, showing an image scaled to fit. The marker never moves: a press
// remembers where the pointer was, dragging it further than removeDistance away shows the remove
// image, and the release either removes the marker or seeks to it (decided by the subclass).
// The button's own click handling is never used.
class TimeSliderButton : public QAbstractButton {
    Q_OBJECT
public:
    // Points, in either direction, beyond which a release removes the marker.
    static constexpr double removeDistance = 20.0;

    // normalImageName names an image of the application's resources ("zed", "remove").
    TimeSliderButton(TimeSlider *timeSlider, const QString &normalImageName, double time, const QRect &frame);
    ~TimeSliderButton() override;

    [[nodiscard]] double time() const { return _time; }
    // Pointer position at the last press, in window coordinates.
    [[nodiscard]] QPointF dragStart() const { return _dragStart; }
    // The slider the marker was made for; it owns the marker.
    [[nodiscard]] TimeSlider *timeSlider() const { return _timeSlider; }

    [[nodiscard]] const QSvgRenderer *removeImage() const { return _removeImage; }
    [[nodiscard]] const QSvgRenderer *normalImage() const { return _normalImage; }
    // The image painted now: removeImage while dragged away, else normalImage.
    [[nodiscard]] const QSvgRenderer *shownImage() const { return _shownImage; }

    // An image of the application's resources, loaded once; null when it is missing.
    [[nodiscard]] static QSvgRenderer *namedImage(const QString &name);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // The end of a gesture; distance is how far the pointer went from the press (the larger of
    // the horizontal and vertical distance).
    virtual void released(double distance) = 0;
    // The slider this marker sits on as a child, or null; removal goes through it.
    [[nodiscard]] TimeSlider *parentSlider() const;

private:
    [[nodiscard]] double distanceFromPress(const QMouseEvent &event) const;
    void showImage(QSvgRenderer *image);

    double _time;
    QPointF _dragStart;
    QSvgRenderer *_removeImage;
    TimeSlider *_timeSlider;
    QSvgRenderer *_normalImage;
    QSvgRenderer *_shownImage;
};

} // namespace listra
