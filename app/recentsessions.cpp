/*
 * Keeps a list of absolute file paths under one settings key, reading and writing it whole at each
 * change.
 */
#include "app/recentsessions.h"

#include <QFileInfo>
#include <QSettings>

namespace listra {

namespace {
const QString recentSessionsKey = QStringLiteral("recentSessions");
}

QStringList RecentSessions::paths()
{
    return QSettings().value(recentSessionsKey).toStringList();
}

void RecentSessions::add(const QString &path)
{
    // Made absolute before the search, so a relative path to a listed file moves that entry
    // instead of repeating it.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = paths();
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > maximumCount)
        list.removeLast();
    QSettings().setValue(recentSessionsKey, list);
}

void RecentSessions::clear()
{
    QSettings().remove(recentSessionsKey);
}

} // namespace listra
