// The main volume is Listra's own stream's in the sound server, as the desktop's mixer shows it:
// the window plays through SDL's PulseAudio driver to the private server that scripts/test starts,
// the mixer is pactl, and MPRIS is read on the private session bus.
#include "app/mprisbridge.h"
#include "controls/transport.h"
#include "controls/transportviewcontroller.h"
#include "tests/app/testwindow.h"
#include "tests/support/soundserver.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace listra;
using namespace listra::test;
using listra::test::Window;

namespace {

class StreamVolumeTest : public test::WindowTest {
protected:
    static void SetUpTestSuite() { makeMedia({{"lessons/Lesson 1.mp3", 30.0}}); }
    void SetUp() override
    {
        WindowTest::SetUp();
        sinkName = qEnvironmentVariable("LISTRA_TEST_PULSE_SINK");
        if (sinkName.isEmpty())
            GTEST_SKIP() << "no private PulseAudio server (scripts/test starts one)";
        // The output opens at the first sound, with the driver named then.
        qputenv("SDL_AUDIODRIVER", "pulseaudio");
        pactl({"set-sink-volume", sinkName, "70%"});
    }
    void TearDown() override
    {
        // The other sound tests measure what reaches this sink.
        if (!sinkName.isEmpty())
            pactl({"set-sink-volume", sinkName, "100%"});
        WindowTest::TearDown();
    }

    QString sinkName;
};

TEST_F(StreamVolumeTest, TheMixerAndTheWindowShareOurStreamsLevelAndLeaveTheDeviceAlone)
{
    Window w(MainWindow::DesktopService::streamVolume);
    addFolder(w, "lessons", 1);
    w.window.startDesktopServices();
    Transport &transport = w.window.transport();
    transport.play();
    ASSERT_TRUE(test::waitUntil([&] { return ourSinkInput().has_value(); }, 10000));
    const int stream = ourSinkInput()->index;

    // The mixer sets our stream to 30 % left, 60 % right: the window shows the loudest channel,
    // and so do the media controls.
    pactl({"set-sink-input-volume", QString::number(stream), "30%", "60%"});
    ASSERT_TRUE(test::waitUntil([&] { return std::fabs(transport.volume() - 0.6f) < 1e-3f; }));
    EXPECT_NEAR(w.window.view().transportViewController()->volumeSliderValue(), 0.6, 1e-3);
    MprisBridge bridge(w.window, w.window.listening(), transport);
    EXPECT_NEAR(bridge.state().volume, 0.6, 1e-3);
    // The player plays at full scale: the stream's level is the volume, not a second one.
    EXPECT_FLOAT_EQ(w.player().volume(), 1.0f);

    // Up keeps the balance.
    transport.volumeUp();
    EXPECT_TRUE(ourStreamReads(0.65, 0.5, false));
    // At the bottom the stream is muted, its balance kept for the way up.
    transport.setVolume(0.0f);
    EXPECT_TRUE(ourStreamReads(0.65, 0.5, true));
    transport.volumeUp();
    EXPECT_TRUE(ourStreamReads(0.05, 0.5, false));

    // The device and its mute are the user's.
    const Channels device = sinkChannels(sinkName);
    EXPECT_FALSE(device.muted);
    for (int level : device.levels)
        EXPECT_EQ(level, std::lround(0.7 * 65536));
}

} // namespace
