/*
 * Picks one way to silence notifications on the first turnOn and forwards that call and later ones
 * to it.
 */
#include "platform/desktopdonotdisturb.h"

#include "platform/gnomebannersoff.h"
#include "platform/notificationinhibitor.h"

#include <QByteArrayList>
#include <QtGlobal>

namespace listra {

DesktopDoNotDisturb::DesktopDoNotDisturb() = default;

DesktopDoNotDisturb::~DesktopDoNotDisturb() = default;

bool DesktopDoNotDisturb::isGnomeSession()
{
    // An unset variable gives an empty value, which matches nothing.
    const QByteArrayList desktops = qgetenv("XDG_CURRENT_DESKTOP").split(':');
    for (const QByteArray &desktop : desktops) {
        if (desktop.compare("GNOME", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void DesktopDoNotDisturb::turnOn()
{
    if (!_chosen) {
        // Elsewhere GNOME's schema is often installed too, but nothing there reads it.
        if (isGnomeSession())
            _chosen = GnomeBannersOff::create();
        // Reached outside GNOME and also when create() gives nothing, so _chosen is set before the
        // call below.
        if (!_chosen)
            _chosen = std::make_unique<NotificationInhibitor>();
    }
    _chosen->turnOn();
}

} // namespace listra
