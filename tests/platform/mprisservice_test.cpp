// The media controls' service on the private session bus, called as other programs call it:
// through gdbus, a process of its own.
#include "platform/mprisservice.h"
#include "platform/singleinstance.h"
#include "tests/support/testsupport.h"

#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace listra;

// Stands where the player would, keeping only the rate, the volume and the opened URIs that the
// service passes on; the other commands do nothing. state() hands out a copy, so a test reads it
// anew after each call on the bus.
class RecordingTarget final : public MprisTarget {
public:
    MprisState state() const override { return _state; }
    QStringList supportedMimeTypes() const override { return {QStringLiteral("audio/mpeg")}; }
    double positionSeconds() const override { return 0; }
    void raise() override {}
    void quit() override {}
    void play() override {}
    void pause() override {}
    void playPause() override {}
    void stop() override {}
    void next() override {}
    void previous() override {}
    void seekBy(double) override {}
    void setPosition(const QString &, double) override {}
    void setRate(double rate) override { _state.rate = rate; }
    void setVolume(double volume) override { _state.volume = volume; }
    void openUri(const QUrl &uri) override { opened.append(uri); }

    QList<QUrl> opened;

private:
    MprisState _state;
};

// gdbus call on the session bus; what it printed (the reply, or the error on stderr).
test::ProgramRun gdbus(const QString &destination, const QString &path, const QString &method, const QStringList &arguments)
{
    // gdbus reads each argument as GVariant text, so callers write <0.75> for a variant holding a
    // double and ['/tmp/a.mp3'] for an array of strings.
    return test::runProgramServing(QStringLiteral("gdbus"),
                                   QStringList{"call", "--session", "--dest", destination, "--object-path", path,
                                               "--method", method} + arguments);
}

class BusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so nothing is published on the user's
        // own session bus.
        if (!qEnvironmentVariableIsSet("LISTRA_TEST_DBUS"))
            GTEST_SKIP() << "no private session bus (scripts/test starts one)";
    }
};

TEST_F(BusTest, MediaControlsRefuseAValueOfTheWrongTypeWithInvalidArgs)
{
    // Declared before the service that refers to it, so that it is destroyed after it.
    RecordingTarget target;
    MprisService service(target);
    ASSERT_TRUE(service.publish());
    const auto set = [&](const char *property, const char *value) {
        return gdbus(service.busName(), MprisService::objectPath, "org.freedesktop.DBus.Properties.Set",
                     {"org.mpris.MediaPlayer2.Player", property, value});
    };
    // Six calls: a string that looks like a number, a plain string and a boolean, for each
    // property. None may be converted.
    for (const char *property : {"Rate", "Volume"}) {
        for (const char *wrong : {"<'0.75'>", "<'fast'>", "<true>"}) {
            const test::ProgramRun run = set(property, wrong);
            EXPECT_NE(run.exitCode, 0) << property << " " << wrong;
            EXPECT_TRUE(run.err.contains("org.freedesktop.DBus.Error.InvalidArgs")) << run.err.toStdString();
        }
    }
    // Still the values a fresh state starts with, so none of the six refused calls changed the
    // target.
    EXPECT_EQ(target.state().rate, 1.0);
    EXPECT_EQ(target.state().volume, 0.5);

    // 0.75 has an exact binary form, so the plain comparison below holds after the trip through
    // text and bus.
    EXPECT_EQ(set("Rate", "<0.75>").exitCode, 0);
    EXPECT_EQ(target.state().rate, 0.75);
    EXPECT_EQ(set("Volume", "<uint32 1>").exitCode, 0); // an integer is a number too
    EXPECT_EQ(target.state().volume, 1.0);
    // A property that exists but cannot be written and one that does not exist give different
    // errors.
    EXPECT_TRUE(set("CanPlay", "<true>").err.contains("PropertyReadOnly"));
    EXPECT_TRUE(set("Loudness", "<1.0>").err.contains("UnknownProperty"));

    // Reading goes on as before.
    const test::ProgramRun rate = gdbus(service.busName(), MprisService::objectPath, "org.freedesktop.DBus.Properties.Get",
                                        {"org.mpris.MediaPlayer2.Player", "Rate"});
    // gdbus prints the reply as a tuple, here with one variant in it, hence the trailing comma.
    EXPECT_EQ(rate.out.trimmed(), "(<0.75>,)");
    const test::ProgramRun all = gdbus(service.busName(), MprisService::objectPath,
                                       "org.freedesktop.DBus.Properties.GetAll", {"org.mpris.MediaPlayer2"});
    EXPECT_TRUE(all.out.contains("'Identity': <'Listra'>")) << all.out.toStdString();
}

TEST_F(BusTest, APathLongerThanASystemPathIsRefusedAtTheBus)
{
    // PATH_MAX is 4096 on Linux and counts the closing null byte, so a path has 4095 at most. This
    // one has 5 + 4096 + 4 = 4105.
    const QString longPath = QStringLiteral("/tmp/") + QString(PATH_MAX, u'x') + QStringLiteral(".mp3");
    // The space travels as %20 in the URI and must be a space again on arrival.
    const QString fine = QStringLiteral("/tmp/Lesson 1.mp3");

    RecordingTarget target;
    MprisService service(target);
    ASSERT_TRUE(service.publish());
    const auto openUri = [&](const QString &path) {
        return gdbus(service.busName(), MprisService::objectPath, "org.mpris.MediaPlayer2.Player.OpenUri",
                     {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    };
    EXPECT_TRUE(openUri(longPath).err.contains("InvalidArgs"));
    EXPECT_TRUE(target.opened.isEmpty());
    EXPECT_EQ(openUri(fine).exitCode, 0);
    EXPECT_EQ(target.opened, QList<QUrl>{QUrl::fromLocalFile(fine)});

    // The same limit holds at the second entrance, the service through which files are handed to a
    // running instance.
    SingleInstance instance;
    ASSERT_EQ(instance.claim({}), SingleInstance::Claim::first);
    QSignalSpy opened(&instance, &SingleInstance::openRequested);
    // The path is put between single quotes inside an array, so it must not hold a single quote
    // itself.
    const auto open = [&](const QString &path) {
        return gdbus(SingleInstance::serviceName, SingleInstance::objectPath, "org.listra.Listra.Open",
                     {QStringLiteral("['%1']").arg(path)});
    };
    const test::ProgramRun refused = open(longPath);
    EXPECT_TRUE(refused.err.contains("InvalidArgs")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("longer than the 4095 bytes a path can have")) << refused.err.toStdString();
    EXPECT_EQ(opened.size(), 0);
    EXPECT_EQ(open(fine).exitCode, 0);
    ASSERT_EQ(opened.size(), 1);
    // The first argument of the first signal: the list of paths, unchanged.
    EXPECT_EQ(opened[0][0].toStringList(), QStringList{fine});
}

} // namespace
