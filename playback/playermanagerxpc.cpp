#include "playback/playermanagerxpc.h"

#include "playback/playermanagerdelegate.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace listra {

namespace {

const QString objectPath = QStringLiteral("/org/listra/Listra_PlayerXPC");
const QString protocolInterface = QStringLiteral("org.listra.Listra_PlayerXPCProtocol");

// Replies the service gives come within milliseconds; this only bounds a hung service.
constexpr int answeredTimeoutMs = 5000;

bool introspectionHasInterface(const QString &xml, const QString &interface)
{
    QXmlStreamReader reader(xml);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("interface")) {
            if (reader.attributes().value(QLatin1String("name")) == interface)
                return true;
            reader.skipCurrentElement();
        } else if (reader.name() != QLatin1String("node")) {
            reader.skipCurrentElement();
        }
    }
    return false;
}

} // namespace

PlayerManagerXPC::PlayerManagerXPC(QObject *parent)
    : PlayerManagerXPC(QString::fromLatin1(defaultServiceName), QDBusConnection::sessionBus(), parent)
{
}

PlayerManagerXPC::PlayerManagerXPC(const QString &serviceName, const QDBusConnection &connection,
                                   QObject *parent)
    : QObject(parent), _connection(connection)
{
    openConnection(serviceName);
}

PlayerManagerXPC::~PlayerManagerXPC() = default;

void PlayerManagerXPC::openConnection(const QString &serviceName)
{
    if (!_connection.isConnected()) {
        reportError(_connection.lastError());
        return;
    }
    // Ask the bus, not the service: a name that is running or can be activated is a service to
    // talk to, and the first request starts it when needed.
    QDBusConnectionInterface *bus = _connection.interface();
    const QDBusReply<bool> running = bus->isServiceRegistered(serviceName);
    bool known = running.isValid() && running.value();
    if (!known) {
        const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
        if (!activatable.isValid()) {
            reportError(activatable.error());
            return;
        }
        known = activatable.value().contains(serviceName);
    }
    if (!known) {
        reportError(QDBusError(QDBusError::ServiceUnknown,
                               QStringLiteral("The name %1 was not provided by any .service files")
                                   .arg(serviceName)));
        return;
    }
    _service = Service{serviceName};
    verifyProtocol();
}

void PlayerManagerXPC::verifyProtocol()
{
    QDBusMessage introspect = QDBusMessage::createMethodCall(
        _service->name, objectPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect"));
    auto *watcher = new QDBusPendingCallWatcher(_connection.asyncCall(introspect, answeredTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            const QDBusError error(reply);
            reportError(error);
            // Something is there, but it has no player object.
            if (error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownMethod
                || error.type() == QDBusError::UnknownInterface)
                _service.reset();
            return;
        }
        // Something else under the name: there is no player to send requests to.
        if (!introspectionHasInterface(reply.arguments().value(0).toString(), protocolInterface))
            _service.reset();
    });
}

double PlayerManagerXPC::soundTime() const
{
    // Reading the position is what refreshes it from the service; the request changes no state
    // that a reader can see until its reply comes.
    const_cast<PlayerManagerXPC *>(this)->requestTime(false);
    return desiredTime();
}

void PlayerManagerXPC::moveSoundTo(double seconds)
{
    positionMoved();
    send(QStringLiteral("setTime"), {QVariant(seconds)}, true);
}

void PlayerManagerXPC::startSound()
{
    send(QStringLiteral("start"), {}, false);
}

void PlayerManagerXPC::stopSound()
{
    send(QStringLiteral("stop"), {}, false);
    requestTime(true);
}

void PlayerManagerXPC::setEntry(const PlaylistEntryPtr &newEntry)
{
    setLoadedEntry(newEntry);
    positionMoved();
}

double PlayerManagerXPC::duration() const
{
    return std::numeric_limits<double>::infinity();
}

float PlayerManagerXPC::rate() const
{
    return float(_rpm) / float(normalRpm);
}

void PlayerManagerXPC::setRate(float rate)
{
    if (std::isfinite(rate))
        _rpm = int(std::lround(double(rate) * normalRpm));
}

void PlayerManagerXPC::requestTime(bool stopAt)
{
    const quint64 epoch = _positionEpoch;
    // A preview records nothing, not even where it stopped. The stretch the stop ends is the one
    // open now: by the time the answer comes a seek may have opened another.
    const PlaylistEntryPtr heard = stopAt && !previewing() ? entry() : nullptr;
    std::optional<double> heardFrom;
    if (heard && heard->currentTimeRangeSet() && heard->cachedTimeRangeIndex()) {
        const std::vector<TimeRange> &ranges = heard->currentTimeRangeSet()->ranges();
        if (*heard->cachedTimeRangeIndex() < ranges.size())
            heardFrom = ranges[*heard->cachedTimeRangeIndex()].start;
    }
    send(QStringLiteral("getTime"), {}, true, [this, epoch, heard, heardFrom](const QDBusMessage &reply) {
        const QVariant value = reply.arguments().value(0);
        if (reply.signature() != QLatin1String("d") || !std::isfinite(value.toDouble())) {
            reportError(QDBusError(QDBusError::InvalidSignature,
                                   QStringLiteral("getTime answered no usable position")));
            return;
        }
        const double seconds = std::max(0.0, value.toDouble());
        if (epoch == _positionEpoch) {
            takeSoundPosition(seconds, heard != nullptr);
            return;
        }
        // The position has moved on since; what was heard up to the stop still was.
        if (heard && heardFrom)
            heard->extendRangeStartingAt(*heardFrom, seconds);
    });
}

void PlayerManagerXPC::send(const QString &method, const QList<QVariant> &arguments, bool answered,
                            std::function<void(const QDBusMessage &)> onReply)
{
    if (!_service)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(_service->name, objectPath, protocolInterface, method);
    call.setArguments(arguments);
    if (!answered) {
        // Sent with no reply expected: the bus then keeps no slot waiting for an answer that
        // never comes. Every play, pause and seek sends such calls; slots held for them run
        // out, and the bus then refuses every later call of this connection.
        if (!_connection.send(call))
            reportError(_connection.lastError());
        return;
    }
    // The watcher is a child of this object and lives on its thread, so the reply is handled on
    // the main thread, and not at all once the player is gone.
    auto *watcher = new QDBusPendingCallWatcher(_connection.asyncCall(call, answeredTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [onReply = std::move(onReply)](QDBusPendingCallWatcher *pending) {
                pending->deleteLater();
                const QDBusMessage reply = pending->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    reportError(QDBusError(reply));
                    return;
                }
                if (onReply)
                    onReply(reply);
            });
}

void PlayerManagerXPC::reportError(const QDBusError &error)
{
    const QString text = error.name().isEmpty() ? error.message() : error.name() + QStringLiteral(": ") + error.message();
    std::printf("Received error: %s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace listra
