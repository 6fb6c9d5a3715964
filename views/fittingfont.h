#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

namespace listra {

// The font of the same family and style whose size lets `sample` fill a frame of frameSize,
// less a 5-point margin each way. The height counts only 0.77 of the font's line height, which
// is about what digits and the colon take up. Measured once at 12 points and scaled, so it
// costs one measurement per call.
[[nodiscard]] QFont fittingFont(QSizeF frameSize, const QString &sample, const QFont &font);

} // namespace listra
