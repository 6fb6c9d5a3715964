/*
 * Finds the setting that silences notifications on a given desktop. Both functions rest on one
 * constant table: notificationSwitchOf splits a colon-separated list and hands each name in turn
 * to notificationSwitchNamed.
 */
#include "platform/notificationswitch.h"

#include <QStringList>

namespace listra {

namespace {

// The last value differs because some keys mean showing and others silence: GNOME's show-banners
// has to be false, MATE's do-not-disturb true.
constexpr NotificationSwitch switches[] = {
    {"GNOME", NotificationSwitch::Store::gsettings, "org.gnome.desktop.notifications", "show-banners", false},
    {"X-Cinnamon", NotificationSwitch::Store::gsettings, "org.cinnamon.desktop.notifications", "display-notifications",
     false},
    {"MATE", NotificationSwitch::Store::gsettings, "org.mate.NotificationDaemon", "do-not-disturb", true},
    {"XFCE", NotificationSwitch::Store::xfconf, "xfce4-notifyd", "/do-not-disturb", true},
};

} // namespace

std::optional<NotificationSwitch> notificationSwitchNamed(const QString &desktop)
{
    // Cinnamon called itself without the prefix before.
    const QString name = desktop.compare(QLatin1String("Cinnamon"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("X-Cinnamon")
                             : desktop;
    for (const NotificationSwitch &known : switches) {
        if (name.compare(QLatin1String(known.desktop), Qt::CaseInsensitive) == 0)
            return known;
    }
    return std::nullopt;
}

std::optional<NotificationSwitch> notificationSwitchOf(const QString &currentDesktops)
{
    // The order of the list decides. In "ubuntu:GNOME" the first name has no entry, so the second
    // is used.
    for (const QString &desktop : currentDesktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (std::optional<NotificationSwitch> found = notificationSwitchNamed(desktop))
            return found;
    }
    return std::nullopt;
}

} // namespace listra
