// The player service as clients see it on the bus: activation, answers, per-client state,
// unanswered requests, bad input, and the exit once the last client has gone.

#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const QString serviceName = QStringLiteral("org.listra.Listra_PlayerXPC");
const QString objectPath = QStringLiteral("/org/listra/Listra_PlayerXPC");
const QString protocol = QStringLiteral("org.listra.Listra_PlayerXPCProtocol");

// Skips without the private bus, so that a plain run never starts or disturbs a service on the
// user's own session bus. Connections made by newClient() are closed by name in TearDown, also
// when a test stops early at a failed assertion.
class PlayerService : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
            GTEST_SKIP() << "needs the private session bus of scripts/test";
    }

    void TearDown() override
    {
        for (const QString &name : std::as_const(_connectionNames))
            QDBusConnection::disconnectFromBus(name);
    }

    // A bus connection of its own, so the service sees a client of its own.
    QDBusConnection newClient()
    {
        // Qt hands back the existing connection when a name is used twice, so a fresh UUID is what
        // makes each client a separate one on the bus.
        const QString name = QStringLiteral("client-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        _connectionNames << name;
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

    // The connection closes only when no QDBusConnection refers to it any more.
    void dropClient(QDBusConnection &client)
    {
        // The name is read first because the next line replaces the connection with an unconnected
        // one. That gives up the caller's reference; a copy held elsewhere would keep the client
        // on the bus.
        const QString name = client.name();
        client = QDBusConnection(QString());
        _connectionNames.removeAll(name);
        QDBusConnection::disconnectFromBus(name);
    }

    // The C++ type of each argument decides its D-Bus type: 12.5 is sent as a double and "12.5" as
    // a string, which the tests for bad input rely on. The call blocks, and the default timeout
    // leaves time for the bus to start the service.
    static QDBusMessage call(QDBusConnection bus, const QString &method, const QVariantList &arguments = {},
                             int timeoutMs = 10000, const QString &service = serviceName)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, protocol, method);
        message.setArguments(arguments);
        return bus.call(message, QDBus::Block, timeoutMs);
    }

    static void expectTime(const QDBusMessage &reply, double seconds)
    {
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_EQ(reply.signature(), QStringLiteral("d"));
        EXPECT_EQ(reply.arguments().value(0).toDouble(), seconds);
    }

    // The status must arrive as a signed 64-bit integer, signature x.
    static void expectStatus(const QDBusMessage &reply, qint64 status)
    {
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_EQ(reply.signature(), QStringLiteral("x"));
        EXPECT_EQ(reply.arguments().value(0).toLongLong(), status);
    }

    // A failed query also answers false, so callers can poll this while the service is starting.
    static bool hasOwner(QDBusConnection bus, const QString &name)
    {
        const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(name);
        return reply.isValid() && reply.value();
    }

private:
    QStringList _connectionNames;
};

TEST_F(PlayerService, IsStartedByTheBusOnTheFirstRequest)
{
    QDBusConnection client = newClient();
    // Asked before the first call, so a missing service file fails with its own message and not as
    // a call error.
    const QDBusReply<QStringList> activatable = client.interface()->activatableServiceNames();
    ASSERT_TRUE(activatable.isValid());
    ASSERT_TRUE(activatable.value().contains(serviceName)) << "the build's service file is not on the bus";

    expectTime(call(client, QStringLiteral("getTime")), 0.0);
    EXPECT_TRUE(hasOwner(client, serviceName));
}

TEST_F(PlayerService, AnswersTheStoredPositionNotTheOneSent)
{
    QDBusConnection client = newClient();
    // Status 0 says the request was accepted, yet the position read back stays 0.0: the value sent
    // is not stored as the position.
    expectStatus(call(client, QStringLiteral("setTime"), {12.5}), 0);
    expectTime(call(client, QStringLiteral("getTime")), 0.0);
}

TEST_F(PlayerService, ServesClientsSideBySideAndGoesOnWhenOneLeaves)
{
    QDBusConnection first = newClient();
    QDBusConnection second = newClient();
    // The unique bus names must differ; otherwise both objects would be one client and the test
    // would prove nothing about serving two.
    ASSERT_NE(first.baseService(), second.baseService());

    expectStatus(call(first, QStringLiteral("setTime"), {3.0}), 0);
    expectStatus(call(second, QStringLiteral("setTime"), {40.0}), 0);
    expectTime(call(second, QStringLiteral("getTime")), 0.0);
    expectTime(call(first, QStringLiteral("getTime")), 0.0);

    dropClient(first);
    // The second client must still be answered after the first has left the bus.
    expectStatus(call(second, QStringLiteral("setTime"), {41.0}), 0);
    expectTime(call(second, QStringLiteral("getTime")), 0.0);
}

TEST_F(PlayerService, LeavesStopStartAndSetURLUnanswered)
{
    QDBusConnection client = newClient();
    const QList<std::pair<QString, QVariantList>> requests = {
        {QStringLiteral("stop"), {}},
        {QStringLiteral("start"), {}},
        {QStringLiteral("setURL"), {QStringLiteral("file:///tmp/a.mp3")}},
    };
    for (const auto &[method, arguments] : requests) {
        // No reply is the expected outcome, so each request waits out its full timeout; 300 ms
        // keeps the three under about a second. Qt reports the expired wait as NoReply.
        const QDBusMessage reply = call(client, method, arguments, 300);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method.toStdString();
        EXPECT_EQ(QDBusError(reply).type(), QDBusError::NoReply) << method.toStdString();
    }
    // The unanswered requests hold nothing up.
    expectTime(call(client, QStringLiteral("getTime")), 0.0);
}

TEST_F(PlayerService, RejectsWrongArgumentsAndGoesOnServing)
{
    QDBusConnection client = newClient();
    // In order: wrong type, missing argument, one too many, wrong type for a URL, an argument
    // where none belongs, and an unknown method.
    const QList<std::pair<QString, QVariantList>> requests = {
        {QStringLiteral("setTime"), {QStringLiteral("12.5")}},
        {QStringLiteral("setTime"), {}},
        {QStringLiteral("setTime"), {12.5, 1.0}},
        {QStringLiteral("setURL"), {7.0}},
        {QStringLiteral("getTime"), {QStringLiteral("now")}},
        {QStringLiteral("play"), {}},
    };
    for (const auto &[method, arguments] : requests) {
        const QDBusMessage reply = call(client, method, arguments, 5000);
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method.toStdString();
        // NoReply would mean the request was ignored until the timeout. Another error type shows
        // that it was actively refused.
        EXPECT_NE(QDBusError(reply).type(), QDBusError::NoReply) << method.toStdString();
    }
    expectStatus(call(client, QStringLiteral("setTime"), {1.0}), 0);
    expectTime(call(client, QStringLiteral("getTime")), 0.0);
}

// A private instance under a name of its own, with a short idle time.
class PrivatePlayerService : public PlayerService {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // here; without the check a service would be started with no private bus.
        PlayerService::SetUp();
        if (IsSkipped())
            return;
        // The process id keeps test programs that run at the same time from competing for one
        // name.
        _name = QStringLiteral("org.listra.test.P%1.Listra_PlayerXPC").arg(QCoreApplication::applicationPid());
        start(_process, _name);
        // Until the start is taken in, state() answers Starting even though the service runs.
        ASSERT_TRUE(_process.waitForStarted(10000)) << _process.errorString().toStdString();
        // A running process may not have taken its name yet, and a call before that would fail.
        ASSERT_TRUE(listra::test::waitUntil([&] { return hasOwner(QDBusConnection::sessionBus(), _name); }, 10000))
            << _process.readAllStandardError().toStdString();
        // The first client, before the idle time runs out.
        _client = newClient();
        expectTime(call(_client, QStringLiteral("getTime"), {}, 10000, _name), 0.0);
    }

    void TearDown() override
    {
        // Reached with a live process in tests that do not wait for its exit, and after failures.
        // Waiting after the kill reaps it before the QProcess is destroyed.
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished();
        }
        PlayerService::TearDown();
    }

    // Static and given its process, so a test can start a second instance under the same name. The
    // name and idle time are passed by environment and leave the test's own environment unchanged.
    static void start(QProcess &process, const QString &name)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LISTRA_PLAYER_SERVICE_NAME"), name);
        environment.insert(QStringLiteral("LISTRA_PLAYER_SERVICE_IDLE_MS"), QString::number(idleMs));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LISTRA_PLAYER_SERVICE_BINARY), {});
    }

    // Shared by the service and the waits in the tests, so the two change together.
    static constexpr int idleMs = 1000;
    QString _name;
    QProcess _process;
    // QDBusConnection has no default constructor; an empty name gives an unconnected object until
    // SetUp assigns the real client.
    QDBusConnection _client{QString()};
};

TEST_F(PrivatePlayerService, StaysWhileAClientIsConnectedAndEndsAfterItLeft)
{
    // Over twice the idle time with a client connected: the service must still be there.
    EXPECT_FALSE(_process.waitForFinished(2 * idleMs + 500));
    // A live process alone is not enough: it must still answer after the 2500 ms wait.
    expectTime(call(_client, QStringLiteral("getTime"), {}, 10000, _name), 0.0);

    // Leaving the bus frees the client, and with no one left the service ends by itself.
    dropClient(_client);
    // The limit is far above the idle time of 1000 ms, which leaves room for a slow machine.
    ASSERT_TRUE(_process.waitForFinished(20000));
    EXPECT_EQ(_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(_process.exitCode(), 0);
}

TEST_F(PrivatePlayerService, SecondInstanceUnderTheSameNameEndsWithAnError)
{
    QProcess second;
    // SetUp has already seen the first instance own this name, so the second is certain to find it
    // taken.
    start(second, _name);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot take the name"));
    EXPECT_EQ(_process.state(), QProcess::Running);
}

TEST(PlayerServiceProgram, PrintsItsVersionWithoutABus)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The address names a socket that does not exist, so the version must be printed without a bus
    // connection. This test needs no fixture and also runs where the others are skipped.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LISTRA_PLAYER_SERVICE_BINARY), {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("listra-player-service "));
}

} // namespace
