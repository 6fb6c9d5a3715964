// With no sound device at all the engine still plays (on a clock of its own) and ends.
#include "playback/audiooutput.h"
#include "playback/audioplayer.h"
#include "playback/audioplayerdelegate.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace listra;

namespace {

struct Finish final : AudioPlayerDelegate {
    int count = 0;
    void audioPlayerDidFinishPlaying(AudioPlayer &, bool) override { ++count; }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer &, const Error &) override {}
};

TEST(NoDeviceTest, PlaysToTheEndWithoutAnyOutputDevice)
{
    // This executable holds this one test, so the output has not been opened yet.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    QTemporaryDir dir;
    auto player = AudioPlayer::create(test::makeTone(dir.filePath("tone.wav"), 0.5));
    ASSERT_TRUE(player.ok());
    Finish finish;
    (*player)->setDelegate(&finish);
    ASSERT_TRUE((*player)->play());
    EXPECT_FALSE(AudioOutput::shared().hasDevice());
    ASSERT_TRUE(test::waitUntil([&] { return finish.count > 0; }, 10000));
    EXPECT_EQ(finish.count, 1);
    EXPECT_DOUBLE_EQ((*player)->currentTime(), (*player)->duration());
}

} // namespace
