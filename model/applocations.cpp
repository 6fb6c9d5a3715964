#include "model/applocations.h"

#include <QDir>
#include <QFileInfo>

namespace listra {

namespace {

// The XDG rule: an unset, empty or relative value means the default under the home folder.
QString baseDirectory(const char *variable, const QString &defaultBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + defaultBelowHome;
}

QString inFolder(const QString &folder, const QString &name)
{
    (void)QDir().mkpath(folder);
    return folder + u'/' + name;
}

} // namespace

QString stateFilePath()
{
    return inFolder(baseDirectory("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/org.listra.Listra"),
                    QStringLiteral("state.plist"));
}

QString logFilePath()
{
    return inFolder(baseDirectory("XDG_STATE_HOME", QStringLiteral(".local/state")),
                    QStringLiteral("org.listra.listra.log.txt"));
}

} // namespace listra
