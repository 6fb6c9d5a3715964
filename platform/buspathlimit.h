#pragma once

#include <QString>
#include <QStringList>

namespace listra {

// Paths and file URIs that other programs send over the session bus. One longer than a path can
// be on this system (PATH_MAX bytes, its end included) names no file: it is refused before
// anything is made of it, and the caller is told why. Each answers the reason, or empty.
[[nodiscard]] QString busPathsRefusal(const QStringList &paths);
[[nodiscard]] QString busUriRefusal(const QString &uri);

} // namespace listra
