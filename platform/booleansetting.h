#pragma once

#include "common/result.h"
#include "platform/notificationswitch.h"

#include <memory>

namespace listra {

// One boolean setting of the desktop, read and written where the desktop keeps it.
class BooleanSetting {
public:
    virtual ~BooleanSetting() = default;

    [[nodiscard]] virtual Result<bool> read() = 0;
    // Written through to where the desktop reads it before this returns.
    virtual Status write(bool value) = 0;
};

// The setting behind a desktop's switch, or why it is not there (its schema is not installed).
[[nodiscard]] Result<std::unique_ptr<BooleanSetting>> openSetting(const NotificationSwitch &which);

} // namespace listra
