#pragma once

#include <QColor>
#include <QPalette>

namespace listra {

// The colour the displays draw what matters in: the palette's highlight colour.
[[nodiscard]] QColor accentColor(const QPalette &palette);

// The accent colour as shown for something disabled or in the past: lighter and partly
// transparent, so it still reads as the same colour against the window.
[[nodiscard]] QColor dimmedAccentColor(const QPalette &palette);

} // namespace listra
