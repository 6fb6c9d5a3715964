// The position that is heard, end to end through a real sound server: our stream asks the private
// PulseAudio server for a large latency, and a click in the file must reach a null sink's monitor
// when the player's position says it is heard. The sink is one of the test's own: its monitor
// runs ahead of what the sink counts as heard by the sink's own latency, which only our recorder
// of 2 ms then sets.
#include "platform/pulsestreamlatency.h"
#include "playback/audiooutput.h"
#include "playback/audioplayer.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace listra;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int rate = 44100;
// After the first second or two, in which an idle null sink takes in far more than it plays.
constexpr double clickSeconds[] = {2.5, 3.5, 4.5};
constexpr int streamLatencyMs = 200;

double secondsSince(Clock::time_point origin, Clock::time_point t)
{
    return std::chrono::duration<double>(t - origin).count();
}

// Silence with a short full-scale click at each of clickSeconds, as stereo WAV.
QString writeClicks(const QString &path, double seconds)
{
    std::vector<float> samples(std::size_t(seconds * rate) * 2, 0.0f);
    for (double at : clickSeconds) {
        const auto first = std::size_t(std::llround(at * rate));
        for (std::size_t i = first; i < first + 88; ++i)
            samples[2 * i] = samples[2 * i + 1] = (i - first) % 2 ? -0.9f : 0.9f;
    }
    return test::writeWav(path, samples, rate, 2);
}

// Records the sink's monitor with parec on a thread of its own, noting when each piece arrived.
// A piece arrives after its last frame was played, never before; the earliest arrival relative to
// the frame count therefore places every frame on the clock.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const QString &sink)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string device = "--device=" + sink.toStdString() + ".monitor";
        const std::string rateArgument = "--rate=" + std::to_string(rate);
        const char *argv[] = {"parec", device.c_str(), "--raw", "--format=float32le", rateArgument.c_str(),
                              "--channels=1", "--latency-msec=2", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int spawned = posix_spawnp(&_pid, "parec", &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            _pid = 0;
            return;
        }
        _fd = fds[0];
        _reader = std::thread([this] { read(); });
    }
    ~MonitorRecorder() { stop(); }

    [[nodiscard]] bool running() const { return _pid != 0; }

    void stop()
    {
        if (_pid == 0)
            return;
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
        _pid = 0;
        _reader.join();
        ::close(_fd);
    }

    // Seconds after origin at which a frame of the recording was played.
    [[nodiscard]] double frameTime(long frame, Clock::time_point origin) const
    {
        std::lock_guard guard(_mutex);
        double first = 1e9;
        for (const auto &[frames, arrived] : _arrivals)
            first = std::min(first, secondsSince(origin, arrived) - double(frames) / rate);
        return first + double(frame) / rate;
    }
    // The first frame from `from` on that is not silence; -1 when none.
    [[nodiscard]] long firstSound(long from) const
    {
        std::lock_guard guard(_mutex);
        for (auto i = std::size_t(std::max(0L, from)); i < _samples.size(); ++i)
            if (std::fabs(_samples[i]) > 0.3f)
                return long(i);
        return -1;
    }

private:
    void read()
    {
        std::vector<float> piece(4096);
        std::size_t carried = 0; // bytes of a sample split between two reads
        char partial[sizeof(float)];
        for (;;) {
            char buffer[16384];
            const ssize_t got = ::read(_fd, buffer, sizeof buffer);
            const Clock::time_point now = Clock::now();
            if (got <= 0)
                return;
            std::lock_guard guard(_mutex);
            std::size_t offset = 0;
            if (carried > 0) {
                const std::size_t take = std::min(sizeof(float) - carried, std::size_t(got));
                std::memcpy(partial + carried, buffer, take);
                carried += take;
                offset = take;
                if (carried == sizeof(float)) {
                    float value;
                    std::memcpy(&value, partial, sizeof value);
                    _samples.push_back(value);
                    carried = 0;
                }
            }
            const std::size_t whole = (std::size_t(got) - offset) / sizeof(float);
            const std::size_t start = _samples.size();
            _samples.resize(start + whole);
            std::memcpy(_samples.data() + start, buffer + offset, whole * sizeof(float));
            offset += whole * sizeof(float);
            carried = std::size_t(got) - offset;
            std::memcpy(partial, buffer + offset, carried);
            _arrivals.emplace_back(long(_samples.size()), now);
        }
    }

    pid_t _pid = 0;
    int _fd = -1;
    std::thread _reader;
    mutable std::mutex _mutex;
    std::vector<float> _samples;
    std::vector<std::pair<long, Clock::time_point>> _arrivals;
};

constexpr const char *sinkName = "listra_heard";

class HeardPositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "no private PulseAudio server (PULSE_SERVER unset)";
        const test::ProgramRun loaded = test::runProgram(
            QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                      QStringLiteral("sink_name=%1").arg(QLatin1String(sinkName))});
        ASSERT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
        module = QString::fromUtf8(loaded.out).trimmed();
        // Read by libpulse when SDL opens our stream, which the output does on first use.
        ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        ::setenv("PULSE_SINK", sinkName, 1);
        ::setenv("PULSE_LATENCY_MSEC", std::to_string(streamLatencyMs).c_str(), 1);
    }
    void TearDown() override
    {
        if (!module.isEmpty())
            test::runProgram(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
    }

    QString module;
};

} // namespace

TEST_F(HeardPositionTest, AClickReachesTheSinkWhenThePositionSaysItIsHeard)
{
    QTemporaryDir dir;
    const QString file = writeClicks(dir.filePath("clicks.wav"), 5.5);
    auto player = AudioPlayer::create(file);
    ASSERT_TRUE(player.ok()) << player.errorMessage().toStdString();

    PulseStreamLatency server([](std::optional<double> seconds) { AudioOutput::shared().reportServerLatency(seconds); });
    server.start();
    MonitorRecorder monitor(QString::fromLatin1(sinkName));
    ASSERT_TRUE(monitor.running());
    test::waitUntil([] { return false; }, 500);

    const Clock::time_point origin = Clock::now();
    (*player)->play();
    // When the position passes each click, by polling it closely.
    std::vector<double> saidHeard;
    double before = (*player)->currentTime();
    Clock::time_point beforeAt = Clock::now();
    std::size_t next = 0;
    while (next < std::size(clickSeconds) && secondsSince(origin, Clock::now()) < 10.0) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const Clock::time_point at = Clock::now();
        const double now = (*player)->currentTime();
        if (now >= clickSeconds[next]) {
            // Between the two readings, in proportion.
            const double share = now > before ? (clickSeconds[next] - before) / (now - before) : 1.0;
            saidHeard.push_back(secondsSince(origin, beforeAt) + share * secondsSince(beforeAt, at));
            ++next;
        }
        before = now;
        beforeAt = at;
    }
    const double serverLatency = server.seconds();
    test::waitUntil([] { return false; }, 500);
    monitor.stop();
    (*player)->stop();

    // The stream really runs with the latency asked for, well beyond the device's own buffer.
    EXPECT_GT(serverLatency, 0.1);
    ASSERT_EQ(saidHeard.size(), std::size(clickSeconds));
    long from = 0;
    for (std::size_t k = 0; k < std::size(clickSeconds); ++k) {
        const long click = monitor.firstSound(from);
        ASSERT_GE(click, 0) << "click " << k << " never reached the sink";
        const double reached = monitor.frameTime(click, origin);
        std::printf("click %zu: reached the sink at %.4f s, position said %.4f s (server latency %.1f ms)\n", k,
                    reached, saidHeard[k], serverLatency * 1000);
        EXPECT_NEAR(saidHeard[k], reached, 0.015) << "click " << k;
        from = click + rate / 2;
    }
}
