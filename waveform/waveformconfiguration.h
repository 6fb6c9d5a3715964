#pragma once

#include "waveform/waveformposition.h"
#include "waveform/waveformstyle.h"

#include <QColor>
#include <QSizeF>

#include <optional>

namespace listra {

// Every drawing choice of a waveform image. The first nine are fixed at construction;
// the central line can be changed afterwards.
class WaveformConfiguration final {
public:
    explicit WaveformConfiguration(QSizeF size, QColor color = Qt::black, QColor backgroundColor = Qt::white,
                                   WaveformStyle style = WaveformStyle::gradient(),
                                   WaveformPosition position = WaveformPosition::middle, double scale = 1.0,
                                   double borderWidth = 0.0, QColor borderColor = Qt::white,
                                   std::optional<double> paddingFactor = std::nullopt)
        : _size(size), _color(color), _backgroundColor(backgroundColor), _style(style), _position(position)
        , _scale(scale), _borderWidth(borderWidth), _borderColor(borderColor), _paddingFactor(paddingFactor)
    {
    }

    // What the main window draws: filled columns rising from the bottom edge.
    [[nodiscard]] static WaveformConfiguration mainWindow(QSizeF size, QColor waveformColor = Qt::red)
    {
        return WaveformConfiguration(size, waveformColor, QColor::fromRgbF(0.02f, 0.02f, 0.02f, 0.02f),
                                     WaveformStyle::filled(), WaveformPosition::top, 1.0, 0.0, Qt::red);
    }

    [[nodiscard]] QSizeF size() const { return _size; }
    [[nodiscard]] QColor color() const { return _color; }
    [[nodiscard]] QColor backgroundColor() const { return _backgroundColor; }
    [[nodiscard]] WaveformStyle style() const { return _style; }
    [[nodiscard]] WaveformPosition position() const { return _position; }
    // Columns per point; the line width is 1 / scale.
    [[nodiscard]] double scale() const { return _scale; }
    [[nodiscard]] double borderWidth() const { return _borderWidth; }
    [[nodiscard]] QColor borderColor() const { return _borderColor; }
    // Divisor of the height that gives the largest half-length of a column.
    [[nodiscard]] std::optional<double> paddingFactor() const { return _paddingFactor; }

    bool drawCentraLine = false;
    double centralLineWidth = 2.0;
    QColor centralLineColor = Qt::red;

private:
    QSizeF _size;
    QColor _color;
    QColor _backgroundColor;
    WaveformStyle _style;
    WaveformPosition _position;
    double _scale;
    double _borderWidth;
    QColor _borderColor;
    std::optional<double> _paddingFactor;
};

} // namespace listra
