#pragma once

#include "platform/booleansetting.h"
#include "platform/donotdisturb.h"

#include <QString>

#include <memory>

namespace listra {

// Do-not-disturb through the desktop's own switch (GNOME's banners, Xfce's do-not-disturb, …):
// turned to quiet on Play and put back to the user's own value by turnOff. Before it turns the
// switch, it notes in the put-back file which switch it turned, so that a run that ends without
// turnOff (a crash, kill -9) is put right at the next start (putBackLeftOver).
//
// A switch the user has set to quiet is theirs: it is neither touched nor put back; nor is one
// the user has turned back by the time it would be put back.
class SwitchDoNotDisturb final : public DoNotDisturb {
public:
    SwitchDoNotDisturb(const NotificationSwitch &which, std::unique_ptr<BooleanSetting> setting, QString putBackFile);
    ~SwitchDoNotDisturb() override;
    SwitchDoNotDisturb(const SwitchDoNotDisturb &) = delete;
    SwitchDoNotDisturb &operator=(const SwitchDoNotDisturb &) = delete;

    void turnOn() override;
    void turnOff() override;

    // Puts back the switch an earlier run noted and did not put back, then forgets it. The note
    // stays while the switch cannot be reached (the next start tries again).
    static void putBackLeftOver(const QString &putBackFile);

private:
    NotificationSwitch _which;
    std::unique_ptr<BooleanSetting> _setting;
    QString _putBackFile;
};

} // namespace listra
