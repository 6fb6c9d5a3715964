// What the player records as heard must be what really went to the output: the ranges in the
// entry are compared with the stretches of the file the output consumed, through a tap on the
// mixer, over a script of plays, pauses, seeks, previews and rate changes.
#include "model/playlistentry.h"
#include "playback/audiooutput.h"
#include "playback/audioplayer.h"
#include "playback/playermanagerav.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

using namespace listra;

namespace {

constexpr double tolerance = 0.05;

std::vector<TimeRange> unite(std::vector<TimeRange> stretches)
{
    std::sort(stretches.begin(), stretches.end(), [](auto a, auto b) { return a.start < b.start; });
    std::vector<TimeRange> merged;
    for (const TimeRange &s : stretches) {
        // Consecutive blocks meet within a few samples; anything closer than 20 ms is one stretch.
        if (!merged.empty() && s.start <= merged.back().end + 0.02)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }
    return merged;
}

void pauseFor(int ms)
{
    test::waitUntil([] { return false; }, ms);
}

class FidelityTest : public ::testing::TestWithParam<float> {};

TEST_P(FidelityTest, RecordedRangesMatchWhatTheOutputConsumed)
{
    const float rate = GetParam();
    QTemporaryDir dir;
    const QString file = test::makeTone(dir.filePath("tone.mp3"), 20.0, 44100, 2);
    ASSERT_FALSE(file.isEmpty());
    auto entry = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(file));
    PlayerManagerAV player;
    player.loadEntry(entry);
    ASSERT_NE(player.avplayer(), nullptr);
    player.setRate(rate);

    std::mutex mutex;
    std::vector<TimeRange> sent;
    std::atomic<bool> recording{false};
    const AudioSource *source = player.avplayer()->outputSource();
    AudioOutput::shared().setTap([&](const AudioSource *s, const RenderedBlock &block) {
        if (s != source || !recording)
            return;
        std::lock_guard guard(mutex);
        sent.push_back({block.sourceStartSeconds, block.sourceEndSeconds});
    });

    // The listening coordinator's tick: the position goes into the entry unless previewing.
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (player.isPlaying() && !player.previewing())
            entry->record(player.time());
    });
    tick.start();

    recording = true;
    player.setTime(1.0);
    player.start();
    pauseFor(600);
    player.setTime(4.0); // a seek while playing
    pauseFor(400);
    player.setRate(rate * 1.25f); // rate changes while playing
    pauseFor(300);
    player.setRate(rate);
    pauseFor(300);
    player.pause();
    pauseFor(150);

    recording = false;
    player.setTime(8.0);
    player.preview();
    pauseFor(400);
    player.pause();
    // A stop fades out over the next few milliseconds of the file; they belong to the preview.
    pauseFor(100);

    recording = true;
    player.setTime(11.0);
    player.start();
    pauseFor(500);
    player.setTime(player.time() - 1.0); // back one second
    pauseFor(400);
    player.pause();
    pauseFor(100);
    tick.stop();
    AudioOutput::shared().setTap({});

    std::vector<TimeRange> heard;
    {
        std::lock_guard guard(mutex);
        heard = unite(sent);
    }
    ASSERT_TRUE(entry->currentTimeRangeSet());
    const std::vector<TimeRange> recorded = entry->currentTimeRangeSet()->ranges();
    ASSERT_EQ(recorded.size(), heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(recorded[i].start, heard[i].start, tolerance) << "range " << i;
        EXPECT_NEAR(recorded[i].end, heard[i].end, tolerance) << "range " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FidelityTest, ::testing::Values(1.0f, 0.67f));

} // namespace
