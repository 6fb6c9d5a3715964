/*
 * Holds notifications back by keeping the cookie that Inhibit returns. The call is asynchronous,
 * so for a while there is a question but no cookie; _asking marks that gap, and a turnOff() within
 * it is remembered in _offWhenAnswered and carried out when the answer comes. The latest wish
 * wins: on, off, on before the answer leaves the inhibition in place.
 */
#include "platform/notificationinhibitor.h"

#include "common/problemlog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <utility>

namespace listra {

NotificationInhibitor::NotificationInhibitor(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // A notification service that restarts has forgotten the inhibition.
    auto *watcher = new QDBusServiceWatcher(QString::fromLatin1(serviceName), bus,
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { _cookie.reset(); });
}

NotificationInhibitor::~NotificationInhibitor() = default;

void NotificationInhibitor::turnOn()
{
    _offWhenAnswered = false;
    if (_cookie || _asking)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        ProblemLog::report(QStringLiteral("Do not disturb could not be turned on: no session bus"));
        return;
    }
    // The interface has the same name as the service, so serviceName is given for both.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(serviceName), QStringLiteral("Inhibit"));
    call << QStringLiteral("org.listra.Listra") << QStringLiteral("Listening") << QVariantMap();
    _asking = true;
    // The watcher is a child of this object, so an answer that comes after its destruction runs
    // nothing.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *pending) {
        pending->deleteLater();
        _asking = false;
        const QDBusPendingReply<uint> reply = *pending;
        if (reply.isError()) {
            // Each play asks again; the same answer is logged once.
            ProblemLog::report(QStringLiteral("Do not disturb could not be turned on: %1").arg(reply.error().message()));
            return;
        }
        // turnOff() needs _asking cleared and the cookie stored before it runs: otherwise it would
        // only set the flag again, or return without sending anything.
        _cookie = reply.value();
        if (std::exchange(_offWhenAnswered, false))
            turnOff();
    });
}

void NotificationInhibitor::turnOff()
{
    if (_asking) {
        _offWhenAnswered = true;
        return;
    }
    if (!_cookie)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(serviceName), QStringLiteral("UnInhibit"));
    call << *_cookie;
    // Forgotten at once, so that a second turnOff() sends nothing and the next turnOn() asks anew.
    _cookie.reset();
    // Sent without waiting for an answer, so that quitting never waits on the bus.
    QDBusConnection::sessionBus().send(call);
}

} // namespace listra
