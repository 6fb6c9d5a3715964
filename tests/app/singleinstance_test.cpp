// One Listra per desktop session: the real program on the private session bus.
#include "tests/support/testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace listra;

namespace {

// LISTRA_BINARY_DIR has to be a string literal set by the build, since it is joined to the path at
// compile time.
const QString program = QStringLiteral(LISTRA_BINARY_DIR "/app/listra");

// The title the media controls of that process show.
QString titleShownBy(qint64 pid)
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    for (const QString &name : bus->registeredServiceNames().value()) {
        // The prefix alone could match another Listra on the bus, so the name's owner must also be
        // the process asked about.
        if (!name.startsWith(QStringLiteral("org.mpris.MediaPlayer2.listra")) || bus->servicePid(name).value() != pid)
            continue;
        QDBusInterface properties(name, QStringLiteral("/org/mpris/MediaPlayer2"),
                                  QStringLiteral("org.freedesktop.DBus.Properties"));
        const QDBusReply<QVariant> metadata = properties.call(QStringLiteral("Get"),
                                                              QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                              QStringLiteral("Metadata"));
        // Get wraps the map in a variant, which qdbus_cast unpacks. A failed call leaves an empty
        // map and so an empty title, which lets a polling caller simply try again.
        return qdbus_cast<QVariantMap>(metadata.value()).value(QStringLiteral("xesam:title")).toString();
    }
    return {};
}

TEST(SingleInstance, ALaterStartHandsItsFilesToTheRunningWindowAndEnds)
{
    if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
        GTEST_SKIP() << "no private session bus (scripts/test starts one)";
    QTemporaryDir home;
    ASSERT_TRUE(!test::makeTone(home.filePath("Lesson.ogg"), 2.0).isEmpty());

    QProcess first;
    first.setProcessEnvironment(test::programEnvironmentIn(home.path()));
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    // The second start must wait until the first process owns the name; before that it would find
    // nobody to hand its file to.
    ASSERT_TRUE(test::waitUntil([&] { return bus->servicePid(QStringLiteral("org.listra.Listra")).value() == first.processId(); }, 15000));

    // Given as a user types it, relative to the folder the later start runs in.
    QProcess second;
    second.setProcessEnvironment(test::programEnvironmentIn(home.path()));
    // The first process keeps the test's own working directory, so the bare name has to be
    // resolved against this folder to reach the file.
    second.setWorkingDirectory(home.path());
    second.start(program, {QStringLiteral("Lesson.ogg")});
    ASSERT_TRUE(test::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 15000));
    // The exit code below means something only after a normal exit, not after a crash.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // Polled, because the end of the second process does not tell whether the first has loaded the
    // file yet.
    EXPECT_TRUE(test::waitUntil([&] { return titleShownBy(first.processId()) == QStringLiteral("Lesson"); }, 15000));

    // Without a session bus there is nobody to hand over to: it runs alone.
    QProcess alone;
    QProcessEnvironment env = test::programEnvironmentIn(home.path());
    // Replaces the address for this child only; the test itself stays connected to the private
    // bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/listra-test/bus"));
    env.insert(QStringLiteral("LISTRA_QUIT_AFTER_SHOW"), QStringLiteral("1"));
    alone.setProcessEnvironment(env);
    alone.start(program, {});
    ASSERT_TRUE(test::waitUntil([&] { return alone.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(alone.exitCode(), 0);
    // The lone process neither took the name over nor ended its owner.
    EXPECT_EQ(bus->servicePid(QStringLiteral("org.listra.Listra")).value(), first.processId());

    // If an ASSERT above returns early, the QProcess destructor kills the child instead, and does
    // so before the older `home` is removed.
    first.kill();
    first.waitForFinished();
}

} // namespace
