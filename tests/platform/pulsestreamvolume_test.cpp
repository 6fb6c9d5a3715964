// Our own stream's volume on the private PulseAudio server that scripts/test starts: a stream of
// this process opened through SDL, the mixer played by pactl, everything read back with pactl.
#include "common/problemlog.h"
#include "common/sdlsubsystemlock.h"
#include "platform/pulsestreamvolume.h"
#include "tests/support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <optional>

using namespace listra;

namespace {

constexpr int normLevel = 65536; // PA_VOLUME_NORM

QString pactl(const QStringList &arguments)
{
    const test::ProgramRun run = test::runProgram(QStringLiteral("pactl"), arguments, 10000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QString::fromUtf8(run.out);
}

struct Channels {
    QList<int> levels;
    bool muted = false;
};

struct SinkInput {
    int index = -1;
    Channels channels;
};

std::optional<SinkInput> ourSinkInput()
{
    const QJsonArray inputs = QJsonDocument::fromJson(pactl({"-f", "json", "list", "sink-inputs"}).toUtf8()).array();
    for (const QJsonValue &value : inputs) {
        const QJsonObject input = value.toObject();
        if (input["properties"].toObject()["application.process.id"].toString() != QString::number(::getpid()))
            continue;
        SinkInput found;
        found.index = input["index"].toInt();
        found.channels.muted = input["mute"].toBool();
        const QJsonObject volume = input["volume"].toObject();
        for (const QString &channel : {QStringLiteral("front-left"), QStringLiteral("front-right")})
            found.channels.levels.append(volume[channel].toObject()["value"].toInt());
        return found;
    }
    return std::nullopt;
}

Channels sink(const QString &name)
{
    Channels read;
    static const QRegularExpression level(QStringLiteral(":\\s*(\\d+)\\s*/"));
    for (auto match = level.globalMatch(pactl({"get-sink-volume", name})); match.hasNext();)
        read.levels.append(match.next().captured(1).toInt());
    read.muted = pactl({"get-sink-mute", name}).contains(QStringLiteral("yes"));
    return read;
}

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
    // Waits for our stream to read so: a level for its loudest channel (within a unit), the
    // quieter one in the proportion given, and the mute.
    static bool streamReads(double loudest, double proportion, bool muted)
    {
        return test::waitUntil([&] {
            const std::optional<SinkInput> input = ourSinkInput();
            if (!input || input->channels.muted != muted || input->channels.levels.size() != 2)
                return false;
            const int high = std::max(input->channels.levels[0], input->channels.levels[1]);
            const int low = std::min(input->channels.levels[0], input->channels.levels[1]);
            return std::abs(high - std::lround(loudest * normLevel)) <= 1 && std::abs(double(low) / high - proportion) < 1e-3;
        });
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
    EXPECT_TRUE(streamReads(0.65, 0.5, false));
    // At the bottom only the stream is muted; its channels stay for the way back up.
    volume.setLevel(0.03f);
    EXPECT_TRUE(streamReads(0.65, 0.5, true));
    volume.setLevel(0.1f);
    EXPECT_TRUE(streamReads(0.1, 0.5, false));
    // Our own changes are not told back as the mixer's.
    QTest::qWait(200);
    EXPECT_EQ(heard.levels().size(), toldBefore);

    const Channels device = sink(sinkName);
    EXPECT_FALSE(device.muted);
    for (int level : device.levels)
        EXPECT_EQ(level, std::lround(0.7 * normLevel));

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
    EXPECT_TRUE(streamReads(0.4, 1.0, false));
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
