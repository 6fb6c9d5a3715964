/*
 * Registers the compiled-in pictures and turns a bare name into its resource path without checking
 * that it exists: "play" gives ":/controls/icons/play.svg" as a button icon.
 */
#include "controls/controlsresources.h"

#include "common/resourceloader.h"

LISTRA_RESOURCE_LOADER(initialiseControlsResources, controls)

namespace listra {

void ensureControlsResources()
{
    initialiseControlsResources();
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
