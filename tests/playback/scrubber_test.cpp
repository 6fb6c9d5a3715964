/*
 * Checks scrubbing, in which a second player sounds short snippets taken from the place of the
 * main player. The tests move the main player and the volume, switch scrubbing on and off, and
 * watch the snippet player's time, rate and volume to tell a running snippet from a new one.
 */
#include "playback/audioplayer.h"
#include "playback/playermanagerav.h"
#include "playback/scrubber.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace listra;

namespace {

class ScrubberTest : public ::testing::Test {
protected:
    // One encoded tone serves the whole suite, so ffmpeg runs once.
    static inline QTemporaryDir *dir = nullptr;
    static inline QString file;
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        file = test::makeTone(dir->filePath("tone.mp3"), 10.0, 44100, 2);
    }
    static void TearDownTestSuite() { delete dir; }

    PlayerManagerAV player;
    float mainVolume = 1.0f;
    std::shared_ptr<Scrubber> make(std::optional<QUrl> url)
    {
        // The callback reads mainVolume when it is called, so a test can change the volume after
        // the scrubber was made.
        return Scrubber::create(&player, url, [this] { return mainVolume; });
    }
};

TEST_F(ScrubberTest, SnippetsFollowTheMainPlayerAtRateAndHalfVolume)
{
    auto scrubber = make(QUrl::fromLocalFile(file));
    ASSERT_NE(scrubber->avPlayer(), nullptr);
    player.loadEntry(std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(file)));
    player.setTime(3.0);
    scrubber->setScrubbing(true);
    AudioPlayer *snippet = scrubber->avPlayer();
    EXPECT_TRUE(scrubber->scrubPlaying());
    EXPECT_TRUE(snippet->isPlaying());
    EXPECT_FLOAT_EQ(snippet->rate(), 1.5f);
    EXPECT_FLOAT_EQ(snippet->volume(), 0.5f);
    EXPECT_GE(snippet->currentTime(), 3.0);

    // On again while a snippet sounds, and off and on within the second: no second snippet.
    scrubber->setScrubbing(true);
    scrubber->setScrubbing(false);
    player.setTime(6.0);
    mainVolume = 0.0f;
    scrubber->setScrubbing(true);
    // The first snippet starts at 3.0 and covers 1.5 s of source in its second, so it ends near
    // 4.5. A time of 6.0 or more can come only from a new snippet.
    EXPECT_LT(snippet->currentTime(), 6.0);

    // When the snippet ends the next starts at once from the main player's new place.
    ASSERT_TRUE(test::waitUntil([&] { return snippet->currentTime() >= 6.0; }, 5000));
    EXPECT_TRUE(snippet->isPlaying());
    EXPECT_FLOAT_EQ(snippet->volume(), 0.0f);

    // Off: the sounding snippet ends its second and none follows.
    scrubber->setScrubbing(false);
    ASSERT_TRUE(test::waitUntil([&] { return !scrubber->scrubPlaying(); }, 5000));
    EXPECT_FALSE(snippet->isPlaying());
}

TEST_F(ScrubberTest, WithoutAFileScrubbingIsSilent)
{
    for (const std::optional<QUrl> &url : {std::optional<QUrl>{}, std::optional<QUrl>{QUrl::fromLocalFile(dir->filePath("none.mp3"))}}) {
        auto scrubber = make(url);
        EXPECT_EQ(scrubber->avPlayer(), nullptr);
        scrubber->setScrubbing(true);
        EXPECT_TRUE(scrubber->scrubbing());
        EXPECT_FALSE(scrubber->scrubPlaying());
    }
}

TEST_F(ScrubberTest, APendingSnippetOutlivesItsOwner)
{
    std::weak_ptr<Scrubber> weak;
    {
        auto scrubber = make(QUrl::fromLocalFile(file));
        scrubber->setScrubbing(true);
        // A weak pointer keeps nothing alive: if it has not expired after the block, the pending
        // snippet holds the scrubber, and it must let go when done.
        weak = scrubber;
    }
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(test::waitUntil([&] { return weak.expired(); }, 5000));
}

} // namespace
