// Do-not-disturb on the desktops with a switch of their own (schemas of our own standing in for
// GNOME's, Cinnamon's and MATE's, GSettings' memory or keyfile backend; a stand-in for Xfconf on
// the private session bus) and elsewhere (a notification service that records Inhibit).
// GLib's headers come before Qt's, whose "signals" keyword would change them.
#include <gio/gio.h>

#include "common/problemlog.h"
#include "platform/desktopdonotdisturb.h"
#include "tests/support/testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace listra;

namespace {

// GSettings reads these at its first use in the process; a test may choose another backend first.
const bool privateSettings = [] {
    // This runs before main(), while the process has not yet used GSettings.
    qputenv("GSETTINGS_SCHEMA_DIR", LISTRA_TEST_SCHEMA_DIR);
    if (!qEnvironmentVariableIsSet("GSETTINGS_BACKEND"))
        qputenv("GSETTINGS_BACKEND", "memory");
    return true;
}();

// A new GSettings object for each call reads what the backend holds at that moment.
// g_settings_new() ends the program when the schema is not installed, so the schema directory has
// to be set by then.
bool readKey(const char *schema, const char *key)
{
    GSettings *settings = g_settings_new(schema);
    const bool value = g_settings_get_boolean(settings, key);
    g_object_unref(settings);
    return value;
}

void writeKey(const char *schema, const char *key, bool value)
{
    GSettings *settings = g_settings_new(schema);
    g_settings_set_boolean(settings, key, value);
    // Waits until the write has reached the backend, so that whoever reads next sees it.
    g_settings_sync();
    g_object_unref(settings);
}

// What the desktop services logged, for the length of a test.
class LoggedProblems {
public:
    // The writer is one for the process and holds a pointer to this object, so there can be one
    // such object at a time. The tests declare it before the DesktopDoNotDisturb, which is then
    // destroyed first and can still log while it puts things back.
    LoggedProblems()
    {
        ProblemLog::setWriter([this](const QString &problem) {
            // Problems may be logged from a thread other than the one that reads them.
            const QMutexLocker locker(&_mutex);
            _lines.append(problem);
        });
    }
    ~LoggedProblems() { ProblemLog::setWriter({}); }
    QStringList lines()
    {
        const QMutexLocker locker(&_mutex);
        return _lines;
    }

private:
    QMutex _mutex;
    QStringList _lines;
};

TEST(DoNotDisturb, EachDesktopsOwnSwitchIsTurnedAndPutBackAtQuit)
{
    // quiet is the value of the key that stops notifications: false for a key that shows them,
    // true for one that silences them. Its opposite is the state each case starts from and has to
    // return to.
    struct Case {
        const char *desktops;
        const char *schema;
        const char *key;
        bool quiet;
    } cases[] = {
        {"ubuntu:GNOME", "org.gnome.desktop.notifications", "show-banners", false},
        {"X-Cinnamon", "org.cinnamon.desktop.notifications", "display-notifications", false},
        {"MATE", "org.mate.NotificationDaemon", "do-not-disturb", true},
    };
    QTemporaryDir home;
    const QString putBackFile = home.filePath("do-not-disturb.ini");
    LoggedProblems logged;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.desktops);
        qputenv("XDG_CURRENT_DESKTOP", c.desktops);
        ASSERT_EQ(readKey(c.schema, c.key), !c.quiet);
        {
            // The end of this block stands for quitting: the destructor puts the switch back.
            // Until then the file records that there is something to put back, for a later run to
            // find if this one is killed.
            DesktopDoNotDisturb doNotDisturb(putBackFile);
            doNotDisturb.turnOn();
            EXPECT_EQ(readKey(c.schema, c.key), c.quiet);
            EXPECT_TRUE(QFile::exists(putBackFile));
            // Turned back by the user while listening, the next Play turns it again.
            writeKey(c.schema, c.key, !c.quiet);
            // This object has already turned the switch once. It has to look at the key again and
            // not rely on what it did before.
            doNotDisturb.turnOn();
            EXPECT_EQ(readKey(c.schema, c.key), c.quiet);
        }
        EXPECT_EQ(readKey(c.schema, c.key), !c.quiet);
        EXPECT_FALSE(QFile::exists(putBackFile));

        // The user's own do-not-disturb is theirs: left as it is, at Play and at quit.
        writeKey(c.schema, c.key, c.quiet);
        {
            DesktopDoNotDisturb doNotDisturb(putBackFile);
            doNotDisturb.turnOn();
            // No file means that nothing is to be put back, so the destructor leaves the key
            // alone.
            EXPECT_FALSE(QFile::exists(putBackFile));
        }
        EXPECT_EQ(readKey(c.schema, c.key), c.quiet);
        // The memory backend lasts as long as the process, so the key is returned to its starting
        // value.
        writeKey(c.schema, c.key, !c.quiet);
    }
    EXPECT_TRUE(logged.lines().isEmpty()) << logged.lines().join('\n').toStdString();
}

TEST(DoNotDisturb, ARunKilledWithItOnIsPutRightAtTheNextStart)
{
    QTemporaryDir home;
    // Settings that outlive the process that wrote them.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    // The keyfile backend keeps its file below this directory. The child inherits the environment,
    // so both processes use the same settings. The backend is chosen at the first use of
    // GSettings, so nothing in this process may have used it before this test.
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const QString putBackFile = home.filePath("do-not-disturb.ini");

    QProcess child;
    child.start(QStringLiteral(LISTRA_TEST_CHILD), {putBackFile});
    ASSERT_TRUE(child.waitForStarted());
    // The child prints this line after turnOn() has returned, then sleeps for a minute, which
    // leaves time to kill it.
    ASSERT_TRUE(test::waitUntil([&] { return child.readAllStandardOutput().contains("on\n"); }, 10000))
        << child.readAllStandardError().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    // SIGKILL lets no destructor run, so the switch must still be off here. Otherwise the rest
    // would prove nothing.
    ASSERT_FALSE(readKey("org.gnome.desktop.notifications", "show-banners"));

    LoggedProblems logged;
    DesktopDoNotDisturb nextStart(putBackFile);
    // The new object has not turned anything itself; all it can go by is the file the killed run
    // left.
    nextStart.putBackLeftOver();
    EXPECT_TRUE(readKey("org.gnome.desktop.notifications", "show-banners"));
    EXPECT_FALSE(QFile::exists(putBackFile));
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].startsWith("Do not disturb left on by an earlier run is off again"))
        << logged.lines()[0].toStdString();
}

// Xfconf's interface, on a thread of its own, since its client waits for the answer.
class FakeXfconf final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")
public:
    // The slots run on the service's thread while the test reads the properties from its own.
    QMutex mutex;
    QVariantMap properties; // "channel property" → value

public slots:
    QDBusVariant GetProperty(const QString &channel, const QString &property)
    {
        const QMutexLocker locker(&mutex);
        const QString name = channel + ' ' + property;
        if (!properties.contains(name))
            sendErrorReply(QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound"), QStringLiteral("no such property"));
        // After an error reply the returned value is not sent, so the empty variant for an unknown
        // property does not reach the caller.
        return QDBusVariant(properties.value(name));
    }
    void SetProperty(const QString &channel, const QString &property, const QDBusVariant &value)
    {
        const QMutexLocker locker(&mutex);
        // The value is stored without its D-Bus wrapper, so the test can compare it with a plain
        // QVariant. A property not yet known is added.
        properties.insert(channel + ' ' + property, value.variant());
    }
};

class ServiceThread final : public QThread {
public:
    // Null until ready is released, and dangling once run() has returned, since it points to a
    // local object there.
    FakeXfconf *xfconf = nullptr;
    QSemaphore ready;

protected:
    void run() override
    {
        // Created inside run(), the object belongs to this thread, and its slots are called here
        // while the test's thread is blocked waiting for a reply.
        FakeXfconf fake;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("xfconf"));
        // The object is registered before the name, so a client that finds the name also finds the
        // object.
        bus.registerObject(QStringLiteral("/org/xfce/Xfconf"), &fake, QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("org.xfce.Xfconf"));
        xfconf = &fake;
        // Released after the pointer is set, so the test may use it as soon as acquire() returns.
        ready.release();
        exec();
        bus.unregisterService(QStringLiteral("org.xfce.Xfconf"));
        QDBusConnection::disconnectFromBus(QStringLiteral("xfconf"));
    }
};

TEST(DoNotDisturb, OnXfceItIsXfconfsDoNotDisturbThatIsTurned)
{
    if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
        GTEST_SKIP() << "no private session bus (scripts/test starts one)";
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    ServiceThread service;
    service.start();
    service.ready.acquire();
    // Gives an invalid QVariant as long as the property has not been set, which equals neither
    // true nor false.
    const auto property = [&] {
        const QMutexLocker locker(&service.xfconf->mutex);
        return service.xfconf->properties.value(QStringLiteral("xfce4-notifyd /do-not-disturb"));
    };
    QTemporaryDir home;
    LoggedProblems logged;
    {
        // Never set: notifications are shown.
        DesktopDoNotDisturb doNotDisturb(home.filePath("do-not-disturb.ini"));
        doNotDisturb.turnOn();
        EXPECT_EQ(property(), QVariant(true));
    }
    // The property did not exist at the start. Putting it back means setting it to false, not
    // removing it.
    EXPECT_EQ(property(), QVariant(false));
    EXPECT_TRUE(logged.lines().isEmpty()) << logged.lines().join('\n').toStdString();
    // The thread is stopped after the block above, whose destructor still needs the service. It
    // must have ended before its QThread object is destroyed, hence the wait.
    service.quit();
    service.wait();
}

// The notification service of a desktop that implements Inhibit, on a connection of its own.
class FakeNotifications final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString sender;
        QString member;
        QVariantList arguments;
    };
    QList<Call> calls;

public slots:
    uint Inhibit(const QString &desktopEntry, const QString &reason, const QVariantMap &hints)
    {
        // message() is valid while a call from the bus is being handled, so the sender is noted
        // here. It is the caller's unique name on the bus.
        calls.append({message().service(), QStringLiteral("Inhibit"), {desktopEntry, reason, hints}});
        // Any number would do, as long as the same one comes back in UnInhibit.
        return 41;
    }
    void UnInhibit(uint cookie) { calls.append({message().service(), QStringLiteral("UnInhibit"), {cookie}}); }
};

TEST(DoNotDisturb, ElsewhereInhibitIsAskedOnceAndTheCookieGivenBackAtQuit)
{
    if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
        GTEST_SKIP() << "no private session bus (scripts/test starts one)";
    // GNOME's schema is often installed on other desktops too; it is not what they read.
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    LoggedProblems logged;
    QTemporaryDir home;
    // Held by pointer, so that the test can end it with reset() while the service is still on the
    // bus.
    auto doNotDisturb = std::make_unique<DesktopDoNotDisturb>(home.filePath("do-not-disturb.ini"));

    // No notification service yet: logged once, however often Play is pressed.
    doNotDisturb->turnOn();
    // The failure is reported through the event loop, so it gets time to arrive before Play is
    // pressed again.
    QTest::qWait(300);
    doNotDisturb->turnOn();
    QTest::qWait(300);
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].startsWith("Do not disturb could not be turned on")) << logged.lines()[0].toStdString();

    // A second connection gives the service a unique name of its own. It can share the test's
    // thread, whose event loop runs during the waits.
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications"));
    FakeNotifications notifications;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    const QString us = QDBusConnection::sessionBus().baseService();
    // Other programs on the bus may call the service as well, so calls from other senders are left
    // out.
    const auto ours = [&] {
        QList<FakeNotifications::Call> mine;
        for (const FakeNotifications::Call &call : notifications.calls) {
            if (call.sender == us)
                mine.append(call);
        }
        return mine;
    };

    // The earlier failures must not have settled the matter: with a service there, this attempt
    // has to reach it.
    doNotDisturb->turnOn();
    ASSERT_TRUE(test::waitUntil([&] { return !ours().isEmpty(); }));
    // Gives the cookie time to come back before the repeated calls, which then must not ask again.
    QTest::qWait(200);
    doNotDisturb->turnOn();
    doNotDisturb->turnOn();
    QTest::qWait(300);
    ASSERT_EQ(ours().size(), 1);
    EXPECT_EQ(ours()[0].member, QStringLiteral("Inhibit"));
    EXPECT_EQ(ours()[0].arguments.value(0).toString(), QStringLiteral("org.listra.Listra"));

    doNotDisturb.reset();
    // The destructor's call arrives through the event loop too. Together with the one Inhibit it
    // makes two.
    ASSERT_TRUE(test::waitUntil([&] { return ours().size() == 2; }));
    EXPECT_EQ(ours()[1].member, QStringLiteral("UnInhibit"));
    EXPECT_EQ(ours()[1].arguments.value(0).toUInt(), 41u);
    service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
}

} // namespace

#include "donotdisturb_test.moc"
