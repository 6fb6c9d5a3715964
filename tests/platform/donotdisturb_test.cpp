// Do-not-disturb on GNOME (a schema of our own standing in for GNOME's, the memory backend) and
// elsewhere (a notification service on the private session bus that records Inhibit).
// GLib's headers come before Qt's, whose "signals" keyword would change them.
#include <gio/gio.h>

#include "platform/desktopdonotdisturb.h"
#include "tests/support/testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace listra;

namespace {

// GSettings reads these once, at its first use in the process.
const bool privateSettings = [] {
    qputenv("GSETTINGS_SCHEMA_DIR", LISTRA_TEST_SCHEMA_DIR);
    qputenv("GSETTINGS_BACKEND", "memory");
    return true;
}();

TEST(DoNotDisturb, OnGnomeTheBannersAreHiddenAndStaySo)
{
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    GSettings *settings = g_settings_new("org.gnome.desktop.notifications");
    ASSERT_TRUE(g_settings_get_boolean(settings, "show-banners"));
    DesktopDoNotDisturb doNotDisturb;
    const QByteArray said = test::capturedStdout([&] { doNotDisturb.turnOn(); });
    EXPECT_FALSE(g_settings_get_boolean(settings, "show-banners"));
    EXPECT_TRUE(said.startsWith("Do not disturb turned on")) << said.toStdString();
    // Already on: nothing more to do or say.
    EXPECT_TRUE(test::capturedStdout([&] { doNotDisturb.turnOn(); }).isEmpty());
    g_object_unref(settings);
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
        calls.append({message().service(), QStringLiteral("Inhibit"), {desktopEntry, reason, hints}});
        return 41;
    }
    void UnInhibit(uint cookie) { calls.append({message().service(), QStringLiteral("UnInhibit"), {cookie}}); }
};

TEST(DoNotDisturb, ElsewhereInhibitIsAskedOnceAndTheCookieKept)
{
    if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
        GTEST_SKIP() << "no private session bus (scripts/test starts one)";
    // GNOME's schema is often installed on other desktops too; it is not what they read.
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    DesktopDoNotDisturb doNotDisturb;

    // No notification service yet: said once, however often Play is pressed.
    const QByteArray refused = test::capturedStdout([&] {
        doNotDisturb.turnOn();
        QTest::qWait(300);
        doNotDisturb.turnOn();
        QTest::qWait(300);
    });
    EXPECT_EQ(refused.count("Do not disturb could not be turned on"), 1) << refused.toStdString();

    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications"));
    FakeNotifications notifications;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    const QString us = QDBusConnection::sessionBus().baseService();
    const auto ours = [&] {
        QList<FakeNotifications::Call> mine;
        for (const FakeNotifications::Call &call : notifications.calls) {
            if (call.sender == us)
                mine.append(call);
        }
        return mine;
    };

    const QByteArray said = test::capturedStdout([&] {
        doNotDisturb.turnOn();
        ASSERT_TRUE(test::waitUntil([&] { return !ours().isEmpty(); }));
        QTest::qWait(200);
        doNotDisturb.turnOn();
        doNotDisturb.turnOn();
        QTest::qWait(300);
    });
    const QList<FakeNotifications::Call> calls = ours();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].member, QStringLiteral("Inhibit"));
    EXPECT_EQ(calls[0].arguments.value(0).toString(), QStringLiteral("org.listra.Listra"));
    EXPECT_TRUE(said.contains("Do not disturb turned on")) << said.toStdString();
    service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
}

} // namespace

#include "donotdisturb_test.moc"
