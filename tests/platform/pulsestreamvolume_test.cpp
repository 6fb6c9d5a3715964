// Our own stream's volume on the private PulseAudio server that scripts/test starts: a stream of
// this process opened through SDL, the mixer played by pactl, everything read back with pactl.
#include "common/problemlog.h"
#include "common/sdlsubsystemlock.h"
#include "platform/pulsestreamvolume.h"
#include "tests/support/soundserver.h"
#include "tests/support/testsupport.h"

#include <QMutex>
#include <QTest>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

using namespace listra;
using namespace listra::test;

namespace {

// A stream of this process on the sound server, as the player's output makes one: silence
// through SDL's PulseAudio driver.
class OwnStream {
public:
    OwnStream()
    {
        const std::lock_guard guard(sdlSubsystemLock());
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_AudioInit("pulseaudio") != 0)
            return;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = [](void *, Uint8 *stream, int length) { std::memset(stream, 0, std::size_t(length)); };
        _device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (_device != 0)
            SDL_PauseAudioDevice(_device, 0);
    }
    ~OwnStream()
    {
        if (_device != 0)
            SDL_CloseAudioDevice(_device);
        SDL_AudioQuit();
    }
    [[nodiscard]] bool isOpen() const { return _device != 0; }

private:
    SDL_AudioDeviceID _device = 0;
};

// What the listener heard, from libpulse's thread.
class Heard {
public:
    PulseStreamVolume::Listener listener()
    {
        return [this](std::optional<float> level) {
            const QMutexLocker locker(&_mutex);
            _levels.append(level);
        };
    }
    QList<std::optional<float>> levels()
    {
        const QMutexLocker locker(&_mutex);
        return _levels;
    }
    std::optional<float> last() { return levels().value(levels().size() - 1); }

private:
    QMutex _mutex;
    QList<std::optional<float>> _levels;
};

class PulseStreamVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sinkName = qEnvironmentVariable("LISTRA_TEST_PULSE_SINK");
        if (sinkName.isEmpty())
            GTEST_SKIP() << "no private PulseAudio server (scripts/test starts one)";
        pactl({"set-sink-volume", sinkName, "70%"});
    }
    void TearDown() override
    {
        // The other sound tests measure what reaches this sink.
        if (!sinkName.isEmpty())
            pactl({"set-sink-volume", sinkName, "100%"});
    }
    QString sinkName;
};

TEST_F(PulseStreamVolumeTest, TheMixerIsFollowedAndTheBalanceKeptWithTheDeviceLeftAlone)
{
    OwnStream stream;
    ASSERT_TRUE(stream.isOpen()) << SDL_GetError();
    Heard heard;
    PulseStreamVolume volume(heard.listener());
    volume.start();
    // A new stream starts at full scale (no stream-restore on this server).
    ASSERT_TRUE(test::waitUntil([&] { return heard.last() && std::fabs(*heard.last() - 1.0f) < 1e-3f; }));
    const std::optional<SinkInput> input = ourSinkInput();
    ASSERT_TRUE(input);

    // The mixer: left at 30 %, right at 60 %; the level is the loudest channel.
    pactl({"set-sink-input-volume", QString::number(input->index), "30%", "60%"});
    ASSERT_TRUE(test::waitUntil([&] { return heard.last() && std::fabs(*heard.last() - 0.6f) < 1e-3f; }));
    const qsizetype toldBefore = heard.levels().size();

    // A step up scales both channels: still one to two.
    volume.setLevel(0.65f);
    EXPECT_TRUE(ourStreamReads(0.65, 0.5, false));
    // At the bottom only the stream is muted; its channels stay for the way back up.
    volume.setLevel(0.03f);
    EXPECT_TRUE(ourStreamReads(0.65, 0.5, true));
    volume.setLevel(0.1f);
    EXPECT_TRUE(ourStreamReads(0.1, 0.5, false));
    // Our own changes are not told back as the mixer's.
    QTest::qWait(200);
    EXPECT_EQ(heard.levels().size(), toldBefore);

    const Channels device = sinkChannels(sinkName);
    EXPECT_FALSE(device.muted);
    for (int level : device.levels)
        EXPECT_EQ(level, std::lround(0.7 * 65536));

    // Muted in the mixer, the level reads 0.
    pactl({"set-sink-input-mute", QString::number(input->index), "1"});
    EXPECT_TRUE(test::waitUntil([&] { return heard.last() == std::optional<float>(0.0f); }));
}

TEST_F(PulseStreamVolumeTest, ALevelSetBeforeTheStreamIsGivenToItWhenItComes)
{
    Heard heard;
    PulseStreamVolume volume(heard.listener());
    volume.setLevel(0.4f);
    volume.start();
    QTest::qWait(200);
    EXPECT_TRUE(heard.levels().isEmpty());
    OwnStream stream;
    ASSERT_TRUE(stream.isOpen()) << SDL_GetError();
    EXPECT_TRUE(ourStreamReads(0.4, 1.0, false));
    EXPECT_TRUE(test::waitUntil([&] { return heard.last() && std::fabs(*heard.last() - 0.4f) < 1e-3f; }));
}

TEST(PulseStreamVolumeWithoutServer, SaysWhyOnce)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/listra-test/native");
    QStringList said;
    QMutex saidMutex;
    ProblemLog::setWriter([&](const QString &problem) {
        const QMutexLocker locker(&saidMutex);
        said.append(problem);
    });
    {
        PulseStreamVolume volume({});
        volume.start();
        volume.setLevel(0.5f);
        volume.setLevel(0.6f);
        QTest::qWait(300);
    }
    ProblemLog::setWriter({});
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].startsWith("The sound server cannot be reached (")) << said[0].toStdString();
}

} // namespace
