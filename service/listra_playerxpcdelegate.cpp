#include "service/listra_playerxpcdelegate.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>
#include <QVariant>

namespace listra {

namespace {

// Sends one reply to the request, however often the returned function is called.
template <typename Value>
std::function<void(Value)> replyOnce(const QDBusConnection &bus, const QDBusMessage &request)
{
    auto sent = std::make_shared<bool>(false);
    return [bus, request, sent](Value value) {
        if (*sent)
            return;
        *sent = true;
        QDBusConnection(bus).send(request.createReply(QVariant::fromValue(value)));
    };
}

} // namespace

Listra_PlayerXPCDelegate::Listra_PlayerXPCDelegate(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), _bus(bus)
{
    _watcher.setConnection(bus);
    _watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &Listra_PlayerXPCDelegate::forgetClient);
}

Listra_PlayerXPCDelegate::~Listra_PlayerXPCDelegate() = default;

qint64 Listra_PlayerXPCDelegate::setTime(double seconds)
{
    callerState().setTime(seconds, delayedStatusReply());
    return 0;
}

qint64 Listra_PlayerXPCDelegate::stop()
{
    callerState().stop(delayedStatusReply());
    return 0;
}

qint64 Listra_PlayerXPCDelegate::start()
{
    callerState().start(delayedStatusReply());
    return 0;
}

qint64 Listra_PlayerXPCDelegate::setURL(const QString &url)
{
    callerState().setURL(QUrl(url), delayedStatusReply());
    return 0;
}

double Listra_PlayerXPCDelegate::getTime()
{
    callerState().getTime(delayedTimeReply());
    return 0;
}

Listra_PlayerXPC &Listra_PlayerXPCDelegate::callerState()
{
    const QString caller = message().service();
    auto found = _clients.find(caller);
    if (found != _clients.end())
        return *found->second;

    auto &state = _clients[caller];
    state = std::make_unique<Listra_PlayerXPC>();
    _watcher.addWatchedService(caller);
    // The client may have left before the watch was in place; the bus handles the watch's match
    // rule before this question, so either the answer or the watch sees the departure.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << caller;
    auto *check = new QDBusPendingCallWatcher(_bus.asyncCall(hasOwner), this);
    connect(check, &QDBusPendingCallWatcher::finished, this, [this, caller](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<bool> reply = *call;
        if (reply.isValid() && !reply.value())
            forgetClient(caller);
        call->deleteLater();
    });
    emit clientCountChanged(clientCount());
    return *state;
}

void Listra_PlayerXPCDelegate::forgetClient(const QString &uniqueName)
{
    _watcher.removeWatchedService(uniqueName);
    if (_clients.erase(uniqueName) > 0)
        emit clientCountChanged(clientCount());
}

Listra_PlayerXPC::StatusReply Listra_PlayerXPCDelegate::delayedStatusReply()
{
    // Answered only if the state calls the reply. A request left unanswered keeps nothing here:
    // the message goes with the dropped reply function, and the client's own timeout ends its wait.
    setDelayedReply(true);
    return replyOnce<qint64>(connection(), message());
}

Listra_PlayerXPC::TimeReply Listra_PlayerXPCDelegate::delayedTimeReply()
{
    setDelayedReply(true);
    return replyOnce<double>(connection(), message());
}

} // namespace listra
