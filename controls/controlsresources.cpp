#include "controls/controlsresources.h"

#include <mutex>

// Qt resources of a static library must be registered by name, outside any namespace.
static void initialiseControlsResources()
{
    Q_INIT_RESOURCE(controls);
}

namespace listra {

void ensureControlsResources()
{
    static std::once_flag once;
    std::call_once(once, initialiseControlsResources);
}

QString notifierImagePath(const QString &imageName)
{
    return QStringLiteral(":/controls/notifiers/%1.svg").arg(imageName);
}

QString buttonIconPath(const QString &iconName)
{
    return QStringLiteral(":/controls/icons/%1.svg").arg(iconName);
}

} // namespace listra
