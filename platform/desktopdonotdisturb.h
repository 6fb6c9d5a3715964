#pragma once

#include "platform/donotdisturb.h"

#include <QString>

#include <memory>

namespace listra {

// Do-not-disturb as the desktop in use offers it: its own switch on GNOME, Cinnamon, MATE and
// Xfce where the setting is there (SwitchDoNotDisturb), the notification service's Inhibit
// everywhere else. The choice is made at the first use, so that nothing of it is loaded before
// the window shows. Going, it turns do-not-disturb off.
class DesktopDoNotDisturb final : public DoNotDisturb {
public:
    // putBackFile notes the desktop's switch while it is turned (see SwitchDoNotDisturb).
    explicit DesktopDoNotDisturb(QString putBackFile);
    ~DesktopDoNotDisturb() override;
    DesktopDoNotDisturb(const DesktopDoNotDisturb &) = delete;
    DesktopDoNotDisturb &operator=(const DesktopDoNotDisturb &) = delete;

    void turnOn() override;
    void turnOff() override;

    // What an earlier run left on without turning it off (it crashed) is turned off.
    void putBackLeftOver();

private:
    QString _putBackFile;
    std::unique_ptr<DoNotDisturb> _chosen;
};

} // namespace listra
