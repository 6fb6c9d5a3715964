#include "pdfviewer/windowplacement.h"

#include <algorithm>

namespace listra {

namespace {
// The width of an A4 page for its height, and a little for the scroll bar and the margins.
constexpr double portraitWidthForHeight = 0.76;
} // namespace

QRect firstClientGeometry(const QRect &available, const QMargins &frame)
{
    const QRect inside = available.marginsRemoved(frame);
    const int width = std::min(inside.width(), int(inside.height() * portraitWidthForHeight));
    QRect client(0, inside.top(), width, inside.height());
    client.moveLeft(inside.left() + (inside.width() - width) / 2);
    return client;
}

QRect clientGeometryInside(const QRect &client, const QMargins &frame, const QRect &available)
{
    const QRect inside = available.marginsRemoved(frame);
    QRect fitted(client.topLeft(), client.size().boundedTo(inside.size()));
    fitted.moveLeft(std::clamp(fitted.left(), inside.left(), inside.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), inside.top(), inside.bottom() - fitted.height() + 1));
    return fitted;
}

} // namespace listra
