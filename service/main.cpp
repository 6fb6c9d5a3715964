// listra-player-service: the player service, started by the D-Bus session bus on the first
// request to its name and ended by itself after a while without clients.

#include "service/idleexit.h"
#include "service/listra_playerxpcdelegate.h"
#include "listra_playerxpcprotocoladaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

constexpr auto defaultBusName = "org.listra.Listra_PlayerXPC";
constexpr auto objectPath = "/org/listra/Listra_PlayerXPC";

void fail(const QString &what)
{
    std::fprintf(stderr, "listra-player-service: %s\n", qPrintable(what));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("listra-player-service"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LISTRA_VERSION));
    if (app.arguments().contains(QStringLiteral("--version"))) {
        std::printf("listra-player-service %s\n", LISTRA_VERSION);
        return 0;
    }

    // Another name lets tests run a private instance beside the one the bus activates.
    const QString busName = qEnvironmentVariableIsSet("LISTRA_PLAYER_SERVICE_NAME")
                                ? qEnvironmentVariable("LISTRA_PLAYER_SERVICE_NAME")
                                : QString::fromLatin1(defaultBusName);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fail(QStringLiteral("no session bus: ") + bus.lastError().message());
        return 1;
    }

    listra::Listra_PlayerXPCDelegate delegate(bus);
    new Listra_PlayerXPCProtocolAdaptor(&delegate);
    if (!bus.registerObject(QString::fromLatin1(objectPath), &delegate)) {
        fail(QStringLiteral("cannot export the player object: ") + bus.lastError().message());
        return 1;
    }
    // The object is in place before the name is taken, so the request that activated the
    // service finds it.
    if (!bus.registerService(busName)) {
        fail(QStringLiteral("cannot take the name %1: %2").arg(busName, bus.lastError().message()));
        return 1;
    }

    listra::IdleExit idleExit(listra::IdleExit::idleTimeFromEnvironment());
    QObject::connect(&delegate, &listra::Listra_PlayerXPCDelegate::clientCountChanged, &idleExit,
                     &listra::IdleExit::setClientCount);
    QObject::connect(&idleExit, &listra::IdleExit::idle, &app, [&bus, busName, &app] {
        // Give the name back first: requests that reach the bus from now on start a new
        // instance, and those already on their way here are still served before the exit.
        bus.unregisterService(busName);
        QTimer::singleShot(std::chrono::milliseconds(200), &app, &QCoreApplication::quit);
    });

    return app.exec();
}
