#include "platform/singleinstance.h"

#include "platform/busobject.h"
#include "platform/buspathlimit.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>

namespace listra {

namespace {
// A running window answers at once; one that does not within this is hung.
constexpr int handOverTimeoutMs = 10000;
}

// org.listra.Listra: how a later process reaches the running one.
class SingleInstanceAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.listra.Listra")
public:
    SingleInstanceAdaptor(SingleInstance &instance, BusObject &object)
        : QDBusAbstractAdaptor(&object), _instance(instance), _object(object)
    {
    }

public slots:
    // Taken in the order given; an empty list only brings the window up.
    void Open(const QStringList &paths)
    {
        if (const QString refusal = busPathsRefusal(paths); !refusal.isEmpty()) {
            _object.sendErrorReply(QDBusError::InvalidArgs, refusal);
            return;
        }
        emit _instance.openRequested(paths);
    }

private:
    SingleInstance &_instance;
    BusObject &_object;
};

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), _busObject(new BusObject(this))
{
    new SingleInstanceAdaptor(*this, *_busObject);
}

SingleInstance::~SingleInstance()
{
    if (!_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(serviceName));
    bus.unregisterObject(QString::fromLatin1(objectPath));
}

SingleInstance::Claim SingleInstance::claim(const QStringList &paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Claim::alone;
    // The object is in place before the name is taken: a call that comes with the name finds it.
    if (!_registered && !bus.registerObject(QString::fromLatin1(objectPath), _busObject, QDBusConnection::ExportAdaptors))
        return Claim::alone;
    _registered = true;
    // The holder may be on its way out: when the hand-over finds nobody, the name is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus.interface()->registerService(QString::fromLatin1(serviceName), QDBusConnectionInterface::DontQueueService);
        if (!reply.isValid()) {
            _failure = reply.error().message();
            return Claim::failed;
        }
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return Claim::first;
        QDBusMessage open = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
                                                           QString::fromLatin1(objectPath),
                                                           QString::fromLatin1(serviceName), QStringLiteral("Open"));
        open << paths;
        QElapsedTimer waited;
        waited.start();
        const QDBusMessage answer = bus.call(open, QDBus::Block, handOverTimeoutMs);
        if (answer.type() == QDBusMessage::ReplyMessage)
            return Claim::handedOver;
        _failure = answer.errorMessage();
        // Gone meanwhile: nobody has the name, or the holder left during the call (an answer
        // that never came takes the whole timeout instead).
        const QDBusError::ErrorType error = QDBusError(answer).type();
        const bool holderLeft = error == QDBusError::ServiceUnknown
                                || (error == QDBusError::NoReply && waited.elapsed() < handOverTimeoutMs / 2);
        if (!holderLeft)
            return Claim::failed;
    }
    return Claim::failed;
}

} // namespace listra

#include "singleinstance.moc"
