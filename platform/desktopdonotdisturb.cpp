/*
 * Forwards do-not-disturb to one implementation, picked at the first turnOn and kept for the life
 * of the object: the desktop's own switch if its setting opens, otherwise the notification
 * inhibitor. turnOff before that does nothing, while putBackLeftOver works from the file alone and
 * needs no choice made.
 */
#include "platform/desktopdonotdisturb.h"

#include "common/problemlog.h"
#include "platform/notificationinhibitor.h"
#include "platform/notificationswitch.h"
#include "platform/switchdonotdisturb.h"

#include <QtGlobal>

namespace listra {

DesktopDoNotDisturb::DesktopDoNotDisturb(QString putBackFile) : _putBackFile(std::move(putBackFile)) {}

DesktopDoNotDisturb::~DesktopDoNotDisturb()
{
    turnOff();
}

void DesktopDoNotDisturb::turnOn()
{
    // The fallback fills _chosen as well, so a setting that failed to open is not tried again and
    // is reported at most once per object.
    if (!_chosen) {
        // Elsewhere GNOME's schema is often installed too, but nothing there reads it.
        if (const std::optional<NotificationSwitch> which = notificationSwitchOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
            Result<std::unique_ptr<BooleanSetting>> setting = openSetting(*which);
            if (setting)
                _chosen = std::make_unique<SwitchDoNotDisturb>(*which, std::move(setting).value(), _putBackFile);
            else
                ProblemLog::report(QStringLiteral("The desktop's do-not-disturb cannot be reached (%1): notifications "
                                                  "are held through the notification service instead")
                                       .arg(setting.errorMessage()));
        }
        if (!_chosen)
            _chosen = std::make_unique<NotificationInhibitor>();
    }
    _chosen->turnOn();
}

void DesktopDoNotDisturb::turnOff()
{
    if (_chosen)
        _chosen->turnOff();
}

void DesktopDoNotDisturb::putBackLeftOver()
{
    SwitchDoNotDisturb::putBackLeftOver(_putBackFile);
}

} // namespace listra
