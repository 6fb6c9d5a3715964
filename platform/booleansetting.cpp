/*
 * Picks the backend for a desktop's switch: opening a GSettings key can fail and hands its error
 * on, while any other store gets an Xfconf setting without a check here.
 */
#include "platform/booleansetting.h"

#include "platform/gsettingsboolean.h"
#include "platform/xfconfboolean.h"

namespace listra {

Result<std::unique_ptr<BooleanSetting>> openSetting(const NotificationSwitch &which)
{
    if (which.store == NotificationSwitch::Store::gsettings)
        return GSettingsBoolean::open(which.group, which.key);
    return std::unique_ptr<BooleanSetting>(
        std::make_unique<XfconfBoolean>(QString::fromLatin1(which.group), QString::fromLatin1(which.key)));
}

} // namespace listra
