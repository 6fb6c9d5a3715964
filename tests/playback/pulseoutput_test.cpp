// End to end through a real sound server: what the engine plays arrives at the private
// PulseAudio server's null sink with its pitch kept, and a slower rate takes longer by its inverse.
#include "playback/audioplayer.h"
#include "playback/audioplayerdelegate.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace listra;

namespace {

constexpr int rate = 44100;
constexpr double toneSeconds = 2.0;
constexpr double toneHz = 440.0;

struct Finish final : AudioPlayerDelegate {
    bool done = false;
    void audioPlayerDidFinishPlaying(AudioPlayer &, bool) override { done = true; }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer &, const Error &) override {}
};

struct Heard {
    double seconds = 0;    // from the first to the last sample that is not silence
    double frequency = 0;  // from zero crossings inside that stretch
};

Heard analyse(const QByteArray &raw)
{
    const auto *samples = reinterpret_cast<const float *>(raw.constData());
    const long frames = raw.size() / static_cast<long>(2 * sizeof(float));
    // Relative to the loudest sample, so that the level of the sink does not matter.
    float peak = 0;
    for (long i = 0; i < frames; ++i)
        peak = std::max(peak, std::fabs(samples[2 * i]));
    if (peak < 1e-3f)
        return {};
    long first = -1, last = -1;
    for (long i = 0; i < frames; ++i) {
        if (std::fabs(samples[2 * i]) > 0.3f * peak) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return {};
    // Count rising zero crossings in the middle, away from the edges.
    const long margin = (last - first) / 10;
    long crossings = 0;
    for (long i = first + margin + 1; i < last - margin; ++i)
        if (samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0)
            ++crossings;
    const double middleSeconds = static_cast<double>(last - first - 2 * margin) / rate;
    return {static_cast<double>(last - first) / rate, double(crossings) / middleSeconds};
}

class PulseOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "no private PulseAudio server (PULSE_SERVER unset)";
        // The output opens on first use, so the driver is chosen before any player plays.
        ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    }

    Heard playAndRecord(float playRate)
    {
        QTemporaryDir dir;
        const QString file = test::makeTone(dir.filePath("tone.wav"), toneSeconds, rate, 2, toneHz);
        auto player = AudioPlayer::create(file);
        EXPECT_TRUE(player.ok());
        if (!player.ok())
            return {};
        const QString sink = qEnvironmentVariable("LISTRA_TEST_PULSE_SINK", QStringLiteral("test_null"));
        QProcess parec;
        parec.setStandardOutputFile(dir.filePath("heard.raw"));
        parec.start(QStringLiteral("parec"), {QStringLiteral("--device=%1.monitor").arg(sink), QStringLiteral("--raw"),
                                              QStringLiteral("--format=float32le"), QStringLiteral("--rate=44100"),
                                              QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
        EXPECT_TRUE(parec.waitForStarted());
        test::waitUntil([] { return false; }, 500);
        Finish finish;
        (*player)->setDelegate(&finish);
        (*player)->setEnableRate(true);
        (*player)->setRate(playRate);
        (*player)->play();
        EXPECT_TRUE(test::waitUntil([&] { return finish.done; }, 15000));
        test::waitUntil([] { return false; }, 500);
        parec.terminate();
        parec.waitForFinished();
        QFile raw(dir.filePath("heard.raw"));
        EXPECT_TRUE(raw.open(QIODevice::ReadOnly));
        return analyse(raw.readAll());
    }
};

TEST_F(PulseOutputTest, ToneKeepsItsPitchAndSlowsByTheRate)
{
    const Heard normal = playAndRecord(1.0f);
    EXPECT_NEAR(normal.seconds, toneSeconds, 0.1);
    EXPECT_NEAR(normal.frequency, toneHz, 5.0);

    const Heard slow = playAndRecord(0.75f);
    EXPECT_NEAR(slow.seconds, toneSeconds / 0.75, 0.1);
    EXPECT_NEAR(slow.frequency, toneHz, 5.0);
    EXPECT_NEAR(slow.seconds / normal.seconds, 1 / 0.75, 0.06);
}

} // namespace
