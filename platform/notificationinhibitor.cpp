/*
 * Asks the desktop's notification service over D-Bus to hold notifications back, and prints the
 * outcome unless it repeats the last one. turnOn() has at most one request under way; a granted
 * one fills _cookie, which turns later calls into no-ops until the service leaves the bus. A
 * refusal leaves _cookie empty, so the next turnOn() asks again.
 */
#include "platform/notificationinhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <cstdio>

namespace listra {

NotificationInhibitor::NotificationInhibitor(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // A notification service that restarts has forgotten the inhibition.
    auto *watcher = new QDBusServiceWatcher(QString::fromLatin1(serviceName), bus,
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    // This only makes a new request possible; the next turnOn() sends it.
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { _cookie.reset(); });
}

NotificationInhibitor::~NotificationInhibitor() = default;

void NotificationInhibitor::turnOn()
{
    // Tests whether a cookie is present, not its value, so a cookie of 0 also counts as granted.
    if (_cookie || _asking)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        sayOnce(QStringLiteral("Do not disturb could not be turned on: no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QString::fromLatin1(serviceName), QStringLiteral("Inhibit"));
    call << QStringLiteral("org.listra.Listra") << QStringLiteral("Listening") << QVariantMap();
    _asking = true;
    // The watcher and the connection both hang on this object: if it is destroyed first, the
    // handler does not run.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *pending) {
        // Deleted later because the watcher is still emitting `finished` at this point.
        pending->deleteLater();
        _asking = false;
        // A reply that does not carry a uint counts as an error too, so _cookie is set only from a
        // well-formed answer.
        const QDBusPendingReply<uint> reply = *pending;
        if (reply.isError()) {
            sayOnce(QStringLiteral("Do not disturb could not be turned on: %1").arg(reply.error().message()));
            return;
        }
        _cookie = reply.value();
        sayOnce(QStringLiteral("Do not disturb turned on: notifications inhibited while Listra runs"));
    });
}

// Each play asks again after a refusal; the same answer is said only once.
void NotificationInhibitor::sayOnce(const QString &message)
{
    if (message == _lastSaid)
        return;
    _lastSaid = message;
    std::printf("%s\n", message.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace listra
