#pragma once

#include <QColor>
#include <QWidget>

namespace listra {

// An analogue clock face: twelve ticks, an hour hand and a minute hand, nothing else.
// It shows minutesSinceMidnight and repaints only when that changes.
class Clock final : public QWidget {
    Q_OBJECT
public:
    explicit Clock(QWidget *parent = nullptr);

    [[nodiscard]] QColor fgColor() const { return _fgColor; }
    void setFgColor(const QColor &colour);
    // Width of the minute hand; the ticks are half as wide, the hour hand wider (see below).
    [[nodiscard]] double lineWidth() const { return _lineWidth; }
    void setLineWidth(double width);
    [[nodiscard]] double minutesSinceMidnight() const { return _minutesSinceMidnight; }
    void setMinutesSinceMidnight(double minutes);
    // When false the face draws nothing but keeps its place in the layout.
    [[nodiscard]] bool contentVisible() const { return _visible; }
    void setContentVisible(bool visible);
    // Length of the hour hand relative to the minute hand; its width is lineWidth divided by it.
    [[nodiscard]] double hourSizeFraction() const { return _hourSizeFraction; }
    void setHourSizeFraction(double fraction);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _fgColor;
    double _lineWidth = 7.0;
    double _minutesSinceMidnight = 90.0;
    bool _visible = true;
    double _hourSizeFraction = 0.7;
};

} // namespace listra
