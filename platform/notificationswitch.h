#pragma once

#include <QString>

#include <optional>

namespace listra {

// A desktop's own do-not-disturb switch: one boolean setting that its notification service reads.
struct NotificationSwitch {
    enum class Store { gsettings, xfconf };

    const char *desktop; // as XDG_CURRENT_DESKTOP names the desktop
    Store store;
    const char *group;   // the GSettings schema or the Xfconf channel
    const char *key;     // the key, or the Xfconf property
    bool quiet;          // the value that keeps notifications away
};

// The switch of the first desktop in XDG_CURRENT_DESKTOP's list ("ubuntu:GNOME") that has one:
// GNOME, Cinnamon, MATE and Xfce. None elsewhere.
[[nodiscard]] std::optional<NotificationSwitch> notificationSwitchOf(const QString &currentDesktops);
// The switch of a desktop by its name in the list above.
[[nodiscard]] std::optional<NotificationSwitch> notificationSwitchNamed(const QString &desktop);

} // namespace listra
