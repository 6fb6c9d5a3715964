/*
 * Reads and writes an Xfconf property with blocking D-Bus calls and turns the replies into a
 * Result or Status that carries the error text.
 */
#include "platform/xfconfboolean.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace listra {

namespace {

// Xfconf answers at once; a service that hangs must not hold the window for long.
constexpr int callTimeoutMs = 500;

// QtDBus returns a timeout or an absent service as an error message too, so callers need only look
// at the reply's type.
QDBusMessage callXfconf(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(XfconfBoolean::serviceName),
                                                       QString::fromLatin1(XfconfBoolean::objectPath),
                                                       QString::fromLatin1(XfconfBoolean::serviceName), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, callTimeoutMs);
}

} // namespace

XfconfBoolean::XfconfBoolean(QString channel, QString property)
    : _channel(std::move(channel)), _property(std::move(property))
{
}

Result<bool> XfconfBoolean::read()
{
    const QDBusMessage reply = callXfconf(QStringLiteral("GetProperty"), {_channel, _property});
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound"))
            return false;
        return Error{QStringLiteral("Xfconf did not give %1 %2: %3").arg(_channel, _property, reply.errorMessage())};
    }
    // GetProperty wraps the value in a D-Bus variant. For a reply without arguments value(0)
    // yields an invalid QVariant, which fails the type check below instead of reading out of
    // range.
    const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return Error{QStringLiteral("Xfconf's %1 %2 is not a boolean").arg(_channel, _property)};
    return value.toBool();
}

Status XfconfBoolean::write(bool value)
{
    // SetProperty takes a variant as its third argument; a plain bool would go out with a
    // different signature.
    const QDBusMessage reply =
        callXfconf(QStringLiteral("SetProperty"), {_channel, _property, QVariant::fromValue(QDBusVariant(value))});
    if (reply.type() == QDBusMessage::ErrorMessage)
        return Error{QStringLiteral("Xfconf did not take %1 %2: %3").arg(_channel, _property, reply.errorMessage())};
    return {};
}

} // namespace listra
