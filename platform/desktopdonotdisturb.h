#pragma once

#include "platform/donotdisturb.h"

#include <memory>

namespace listra {

// Do-not-disturb as the desktop in use offers it: GNOME's setting where the session is GNOME's
// and its schema is installed, the notification service's Inhibit everywhere else. The choice
// is made at the first use, so that nothing of it is loaded before the window shows.
class DesktopDoNotDisturb final : public DoNotDisturb {
public:
    DesktopDoNotDisturb();
    ~DesktopDoNotDisturb() override;
    DesktopDoNotDisturb(const DesktopDoNotDisturb &) = delete;
    DesktopDoNotDisturb &operator=(const DesktopDoNotDisturb &) = delete;

    void turnOn() override;

    // Whether XDG_CURRENT_DESKTOP ("ubuntu:GNOME", "KDE", …) names GNOME.
    [[nodiscard]] static bool isGnomeSession();

private:
    std::unique_ptr<DoNotDisturb> _chosen;
};

} // namespace listra
