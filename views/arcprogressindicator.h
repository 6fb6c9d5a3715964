#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace listra {

// A ring with an arc over it that grows clockwise from 12 o'clock: value 0.25 reaches
// 3 o'clock, 1 closes the circle. Repaints only when something it shows changes.
class ArcProgressIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit ArcProgressIndicator(QWidget *parent = nullptr);

    // The full ring behind the arc; none draws no ring.
    [[nodiscard]] const std::optional<QColor> &bgColor() const { return _bgColor; }
    void setBgColor(const std::optional<QColor> &colour);
    [[nodiscard]] QColor fgColor() const { return _fgColor; }
    void setFgColor(const QColor &colour);
    // Line width of ring and arc, where the view is large enough for it (lineWidth()).
    [[nodiscard]] double arcWidth() const { return _arcWidth; }
    void setArcWidth(double width);
    // Cap of the arc's ends; the ring always has flat ends.
    [[nodiscard]] Qt::PenCapStyle lineCapStyle() const { return _lineCapStyle; }
    void setLineCapStyle(Qt::PenCapStyle style);
    // Fraction of the full circle the arc covers. Repaints once the arc's end has moved by
    // half a pixel, not on every tick's smaller step.
    [[nodiscard]] double value() const { return _value; }
    void setValue(double value);
    // When false nothing is drawn, ring included; the widget keeps its place in the layout.
    [[nodiscard]] bool contentVisible() const { return _visible; }
    void setContentVisible(bool visible);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] double radius() const;
    // The arc width, narrowed in a view too small for it so that the ring stays whole.
    [[nodiscard]] double lineWidth() const;
    void paintRing(QPainter &painter);

    std::optional<QColor> _bgColor;
    QColor _fgColor;
    double _arcWidth = 15.0;
    Qt::PenCapStyle _lineCapStyle = Qt::RoundCap;
    double _value = 0.0;
    bool _visible = true;
    double _paintedValue = 0.0;
    // The ring never changes between resizes and costs most of a repaint to stroke, so it is
    // drawn once into a pixmap.
    QPixmap _ring;
};

} // namespace listra
