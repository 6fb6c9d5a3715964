/*
 * Reads both colours from the palette's active group, so an inactive or disabled window gets the
 * same ones as an active window.
 */
#include "views/accentcolor.h"

namespace listra {

QColor accentColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor dimmedAccentColor(const QPalette &palette)
{
    QColor colour = accentColor(palette).lighter(140);
    colour.setAlphaF(0.45f);
    return colour;
}

} // namespace listra
