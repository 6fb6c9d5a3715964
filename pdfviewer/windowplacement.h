#pragma once

#include <QMargins>
#include <QRect>

namespace listra {

// Where a window goes so that its whole frame (title bar, borders and the client area they hold)
// lies on the screen: Qt places and sizes the client area, the window manager adds the frame.

// The client area for a window first opened on a screen whose free area (without panels) is
// available: the full height, as wide as a portrait page at that height, in the middle.
[[nodiscard]] QRect firstClientGeometry(const QRect &available, const QMargins &frame);

// The client area moved, and shrunk where it must, so that it and its frame lie inside
// available; a client area that fits already is given back as it is.
[[nodiscard]] QRect clientGeometryInside(const QRect &client, const QMargins &frame, const QRect &available);

} // namespace listra
