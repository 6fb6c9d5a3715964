// The real program as a native Wayland client of the headless weston that scripts/test starts:
// its window maps, its media controls answer, and a signal ends it with the session written.
#include "model/playlist.h"
#include "tests/support/testsupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace listra;

namespace {

const QString program = QStringLiteral(LISTRA_BINARY_DIR "/app/listra");
const QString cli = QStringLiteral(LISTRA_BINARY_DIR "/cli/listra-cli");

// A session bus of the test's own, so that no other test's window takes the files over it.
class PrivateBus {
public:
    PrivateBus()
    {
        _daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (_daemon.waitForStarted() && test::waitUntil([&] { return _daemon.canReadLine(); }, 5000))
            _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        _daemon.terminate();
        _daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    [[nodiscard]] const QString &address() const { return _address; }

private:
    QProcess _daemon;
    QString _address;
};

// A property of Listra's media controls, empty while they do not answer.
QString mprisProperty(QDBusConnection &bus, const char *interface, const char *name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.listra"),
                                                      QStringLiteral("/org/mpris/MediaPlayer2"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(interface) << QString::fromLatin1(name);
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
}

TEST(Wayland, TheWindowMapsTheMediaControlsAnswerAndASignalEndsItWithTheSessionWritten)
{
    const QString display = qEnvironmentVariable("LISTRA_TEST_WAYLAND_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "no headless weston (scripts/test starts one)";
    QTemporaryDir home;
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    const QString lesson = test::makeTone(home.filePath("Lesson.mp3"), 2.0);
    ASSERT_FALSE(lesson.isEmpty());
    const QString session = home.filePath("French.listra");
    ASSERT_TRUE(Playlist().save(session));

    // Wayland and nothing else: without the compositor the program could not show its window.
    QProcessEnvironment env = test::programEnvironmentIn(home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    // The first paint comes only once the compositor has the window on its screen.
    {
        QProcess listra;
        QProcessEnvironment once = env;
        once.insert(QStringLiteral("LISTRA_QUIT_AFTER_SHOW"), QStringLiteral("1"));
        listra.setProcessEnvironment(once);
        listra.start(program, {});
        ASSERT_TRUE(listra.waitForFinished(20000)) << "the window never painted";
        EXPECT_EQ(listra.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(listra.exitCode(), 0) << listra.readAllStandardError().toStdString();
    }

    QProcess listra;
    listra.setProcessEnvironment(env);
    listra.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listra.start(program, {session, lesson});
    ASSERT_TRUE(listra.waitForStarted());
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("wayland-test"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return mprisProperty(connection, "org.mpris.MediaPlayer2", "Identity") == QLatin1String("Listra"); },
        20000));
    EXPECT_EQ(mprisProperty(connection, "org.mpris.MediaPlayer2.Player", "PlaybackStatus"), QStringLiteral("Paused"));

    ::kill(pid_t(listra.processId()), SIGTERM);
    ASSERT_TRUE(listra.waitForFinished(20000));
    EXPECT_EQ(listra.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(listra.exitCode(), 0);
    const test::ProgramRun dump = test::runProgram(cli, {QStringLiteral("dump"), session});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_TRUE(dump.out.contains("Lesson.mp3")) << dump.out.toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("wayland-test"));
}

} // namespace
