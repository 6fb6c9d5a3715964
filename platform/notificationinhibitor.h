#pragma once

#include "platform/donotdisturb.h"

#include <QObject>
#include <QString>

#include <optional>

namespace listra {

// Do-not-disturb through Inhibit of org.freedesktop.Notifications on the session bus (KDE and
// others implement it). The cookie is kept until turnOff hands it back; the notification service
// also ends the inhibition when this process leaves the bus, however it ends. No call waits on the
// bus.
class NotificationInhibitor final : public QObject, public DoNotDisturb {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationInhibitor)
public:
    explicit NotificationInhibitor(QObject *parent = nullptr);
    ~NotificationInhibitor() override;

    // Asks once; again only after a refusal or after the notification service was replaced.
    void turnOn() override;
    void turnOff() override;

    [[nodiscard]] std::optional<uint> cookie() const { return _cookie; }

    static constexpr const char *serviceName = "org.freedesktop.Notifications";
    static constexpr const char *objectPath = "/org/freedesktop/Notifications";

private:
    std::optional<uint> _cookie;
    bool _asking = false;
    bool _offWhenAnswered = false;
};

} // namespace listra
