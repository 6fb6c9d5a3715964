// Drives the real playback engine for the benchmarks in bench/playback/run.
//   play FILE RATE SECONDS   plays for SECONDS of wall time at RATE, then exits
//   seek FILE COUNT [back]   seeks while playing (to random places, or back one second each
//                            time); prints the latency to the first sample of the new place
//   memory FILE SECONDS      plays with seeks; prints idle and peak resident size in kB
#include "model/playlistentry.h"
#include "playback/audiooutput.h"
#include "playback/audioplayer.h"
#include "playback/playermanagerav.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <vector>

using namespace listra;
using Clock = std::chrono::steady_clock;

namespace {

// The field is given with its colon, so that it matches one name exactly. From "VmRSS:   5120 kB"
// the name is cut off, the rest trimmed and the first word, 5120, returned; -1 if the file does
// not open or has no such line.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Handles events for the given time instead of sleeping, so that timers and queued calls still
// run. The clock is looked at between batches of events, so a slow handler can make it last
// longer.
void spin(double seconds)
{
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

int play(const QString &file, float rate, double seconds)
{
    PlayerManagerAV player;
    player.loadEntry(std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(file)));
    // Without a player object after loading there is nothing to play, which ends the command with
    // 1.
    if (!player.avplayer())
        return 1;
    player.setRate(rate);
    player.start();
    QTimer::singleShot(int(seconds * 1000), qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    player.pause();
    return 0;
}

// Measures each seek from the request to the first rendered block that starts at the wanted place.
// The loop sets a target, the tap on the shared output looks for it and notes the time passed.
int seek(const QString &file, int count, bool back)
{
    PlayerManagerAV player;
    player.loadEntry(std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(file)));
    if (!player.avplayer())
        return 1;
    // The output is shared, so the tap uses this pointer to ignore blocks of other sources.
    const AudioSource *source = player.avplayer()->outputSource();
    // Guards the target, the time of asking and the latencies, which the tap and the seek loop
    // share.
    std::mutex mutex;
    // Negative while no seek is waiting for its sound.
    double target = -1;
    Clock::time_point askedAt;
    std::vector<double> latencies;
    AudioOutput::shared().setTap([&](const AudioSource *s, const RenderedBlock &block) {
        if (s != source)
            return;
        std::lock_guard guard(mutex);
        // A block need not start exactly at the target: for 12.50 s one at 12.49 s counts, one at
        // 12.53 s does not.
        if (target >= 0 && std::abs(block.sourceStartSeconds - target) < 0.02) {
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - askedAt).count());
            // Clears the target so that later blocks near the same place add no second latency.
            target = -1;
        }
    });
    player.start();
    spin(0.5);
    // A fixed seed repeats the same places from run to run for the same file and standard library.
    std::mt19937 random(7);
    // Keeps clear of both ends: a file of 60 s gives places from 1 to 55 s. The upper bound is at
    // least 2, so a short file still gives a valid range.
    std::uniform_real_distribution<double> where(1.0, std::max(2.0, player.duration() - 5.0));
    for (int i = 0; i < count; ++i) {
        const double to = back ? std::max(0.0, player.time() - 1.0) : where(random);
        {
            // Noted before the seek, so that a block rendered while setTime() still runs is
            // counted. The lock is released first, or the tap would have to wait for the seek.
            std::lock_guard guard(mutex);
            askedAt = Clock::now();
            target = to;
        }
        player.setTime(to);
        // Time for the new sound to arrive. A seek that is not heard by then loses its target to
        // the next one, so the printed count can be below the number asked for.
        spin(0.25);
    }
    // The tap refers to local variables, so it is removed before they go, and before the latencies
    // are read without the lock.
    AudioOutput::shared().setTap({});
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty())
        return 1;
    // With 20 latencies the median is index 10 and the p95 index 19, the slowest one.
    std::printf("seeks %zu\nmedian %.2f\np95 %.2f\nmax %.2f\n", latencies.size(), latencies[latencies.size() / 2],
                latencies[std::min(latencies.size() - 1, latencies.size() * 95 / 100)], latencies.back());
    return 0;
}

int memory(const QString &file, double seconds)
{
    // The output device is opened first so that its buffers count as idle.
    struct Silent final : AudioSource {
        // Produces no blocks; it is there only to be added to the output.
        RenderedBlocks render(float *, int, std::int64_t) override { return {}; }
    } silent;
    AudioOutput::shared().add(&silent);
    spin(0.3);
    // Read before the player exists, so that the difference to the peak is what playing adds.
    const long idle = statusKb("VmRSS:");
    {
        PlayerManagerAV player;
        player.loadEntry(std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(file)));
        if (!player.avplayer())
            return 1;
        player.start();
        // 10 seconds give 20 steps of half a second, and the seeks go evenly from the start up to
        // 95% of the duration.
        const int steps = int(seconds / 0.5);
        for (int i = 0; i < steps; ++i) {
            spin(0.5);
            player.setTime(player.duration() * i / steps);
        }
        // The peak covers the whole life of the process, including the idle part.
        std::printf("idle %ld\npeak %ld\n", idle, statusKb("VmHWM:"));
    }
    AudioOutput::shared().remove(&silent);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("play"))
        return play(args[2], args[3].toFloat(), args[4].toDouble());
    // A last word other than "back" is ignored and gives random places.
    if (args.size() >= 4 && args[1] == QLatin1String("seek"))
        return seek(args[2], args[3].toInt(), args.size() >= 5 && args[4] == QLatin1String("back"));
    if (args.size() >= 4 && args[1] == QLatin1String("memory"))
        return memory(args[2], args[3].toDouble());
    std::fprintf(stderr, "usage: listra-playbackbench play FILE RATE SECONDS | seek FILE COUNT [back] | memory FILE SECONDS\n");
    return 2;
}
