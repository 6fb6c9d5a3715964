#include "platform/buspathlimit.h"

#include <QFile>
#include <QUrl>

#include <climits>

namespace listra {

namespace {

QString tooLong(qsizetype bytes)
{
    return QStringLiteral("a path of %1 bytes is longer than the %2 bytes a path can have").arg(bytes).arg(PATH_MAX - 1);
}

} // namespace

QString busPathsRefusal(const QStringList &paths)
{
    for (const QString &path : paths) {
        // Each character takes at least one byte: most paths are settled without encoding them.
        if (path.size() < PATH_MAX / 3)
            continue;
        if (const qsizetype bytes = QFile::encodeName(path).size(); bytes >= PATH_MAX)
            return tooLong(bytes);
    }
    return {};
}

QString busUriRefusal(const QString &uri)
{
    // A byte of a path takes at most three characters of a URI ("%2F"), plus "file://".
    if (uri.size() > 3 * PATH_MAX + 16)
        return tooLong(uri.size());
    return busPathsRefusal({QUrl(uri).toLocalFile()});
}

} // namespace listra
