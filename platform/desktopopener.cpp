/*
 * Passes the URL to Qt's desktop services and turns a refusal into an error message.
 */
#include "platform/desktopopener.h"

#include <QDesktopServices>

namespace listra {

Status openWithDesktop(const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return {};
    return Error{QStringLiteral("No application could open “%1”.").arg(url.toLocalFile())};
}

} // namespace listra
