/*
 * Plays short generated WAV files through AudioPlayer and checks what its delegate is told, what
 * position it reports and what it sends to the shared AudioOutput. Several tests hang a tap on
 * that output and receive rendered blocks with their samples, their start and end in the source
 * and their closing gain. The output is common to all players, so a tap first drops the blocks of
 * other sources. What it gathers is shared with the waiting test and guarded by a mutex. A tap
 * refers to objects of the test, so it is taken off before they go.
 */
#include "playback/audiooutput.h"
#include "playback/audioplayer.h"
#include "playback/audioplayerdelegate.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace listra;

namespace {

// Root's way past file permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) set aside on the
// calling thread while it lives, so that a folder nobody may enter is one for root too.
class WithoutPermissionOverride {
public:
    // Reads the thread's capabilities, keeps them in _saved and writes them back with two bits
    // cleared. If either call fails, _lowered stays false and the destructor changes nothing.
    WithoutPermissionOverride()
    {
        if (::syscall(SYS_capget, &_header, _saved) != 0)
            return;
        // Version 3 of the interface splits the sets over two 32-bit halves. Both capabilities
        // have numbers below 32, so only the first half changes.
        __user_cap_data_struct lowered[2] = {_saved[0], _saved[1]};
        // Only the effective set is lowered. The permitted set keeps the bits, and that is what
        // allows the destructor to raise them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        _lowered = ::syscall(SYS_capset, &_header, lowered) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (_lowered)
            ::syscall(SYS_capset, &_header, _saved);
    }
    // A copy would put the capabilities back when it died, while the first object still counts on
    // them being lowered.
    WithoutPermissionOverride(const WithoutPermissionOverride &) = delete;
    WithoutPermissionOverride &operator=(const WithoutPermissionOverride &) = delete;

private:
    // Process id 0 means the calling thread, so the object must be destroyed on the thread that
    // made it.
    __user_cap_header_struct _header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct _saved[2] = {};
    bool _lowered = false;
};

// Counts the calls instead of setting a flag, so that a second finish for one playback shows.
struct FinishCounter final : AudioPlayerDelegate {
    int finished = 0;
    bool lastSuccess = false;
    int decodeErrors = 0;
    void audioPlayerDidFinishPlaying(AudioPlayer &, bool successfully) override
    {
        ++finished;
        lastSuccess = successfully;
    }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer &, const Error &) override { ++decodeErrors; }
};

// Records what one player sent to the output.
class OutputRecorder {
public:
    // The source pointer is only compared, never followed. The tap holds this object's address, so
    // the recorder has to stay where it was made.
    explicit OutputRecorder(const AudioSource *source)
    {
        AudioOutput::shared().setTap([this, source](const AudioSource *s, const RenderedBlock &block) {
            if (s != source)
                return;
            std::lock_guard guard(_mutex);
            _blocks.push_back(block);
        });
    }
    // An empty function takes the tap off, so that no later block is written into a destroyed
    // recorder.
    ~OutputRecorder() { AudioOutput::shared().setTap({}); }
    std::vector<RenderedBlock> blocks()
    {
        // The copy is made under the lock, so a test can walk through it while more blocks arrive.
        std::lock_guard guard(_mutex);
        return _blocks;
    }
    long frames()
    {
        long total = 0;
        // blocks() takes the lock itself. Holding _mutex here as well would deadlock, as
        // std::mutex is not recursive.
        for (const auto &b : blocks())
            total += b.frames;
        return total;
    }

private:
    std::mutex _mutex;
    std::vector<RenderedBlock> _blocks;
};

class AudioPlayerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The file name carries the parameters, so different tones do not overwrite each other:
    // tone(0.6, 48000, 1) writes tone-0.6-48000-1.wav.
    QString tone(double seconds, int rate = 44100, int channels = 2)
    {
        return test::makeTone(dir.filePath(QStringLiteral("tone-%1-%2-%3.wav").arg(seconds).arg(rate).arg(channels)),
                              seconds, rate, channels);
    }
};

TEST_F(AudioPlayerTest, FilesThatCannotBePlayedGiveReadableErrors)
{
    QFile text(dir.filePath("notes.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not audio at all\n");
    text.close();
    // The file has to be written before the folder loses its permissions; afterwards nothing could
    // be put inside.
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    test::makeTone(locked + "/inside.wav", 0.5);
    QFile::setPermissions(locked, QFileDevice::Permissions{});

    const struct {
        QString path;
        const char *reason;
    } cases[] = {
        {dir.filePath("missing.mp3"), "because there is no such file"},
        {text.fileName(), "notes.mp3"},
        {dir.path(), "because it is a folder"},
        {locked + "/inside.wav", "because you don’t have permission to open its folder"},
    };
    // Permissions do not hold back root: this thread sets root's way past them aside meanwhile.
    const WithoutPermissionOverride asOthers;
    for (const auto &c : cases) {
        // Each of these is refused by create() already, before there is a player to play.
        auto player = AudioPlayer::create(c.path);
        ASSERT_FALSE(player.ok()) << c.path.toStdString();
        EXPECT_TRUE(player.errorMessage().contains(QString::fromUtf8(c.reason))) << player.errorMessage().toStdString();
    }
    // Without its permissions back, the folder could not be emptied when the temporary directory
    // is removed.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(AudioPlayerTest, PlaysToTheEndOnceAndSendsEveryFrame)
{
    // A mono 48 kHz file goes through the converter; a stereo 44.1 kHz one straight through.
    for (auto [rate, channels] : {std::pair{44100, 2}, std::pair{48000, 1}}) {
        auto player = AudioPlayer::create(tone(0.6, rate, channels));
        ASSERT_TRUE(player.ok()) << player.errorMessage().toStdString();
        EXPECT_NEAR((*player)->duration(), 0.6, 0.01);
        FinishCounter delegate;
        (*player)->setDelegate(&delegate);
        // Declared after the player and the delegate, so in each round the tap goes before they
        // do.
        OutputRecorder recorder((*player)->outputSource());
        (*player)->prepareToPlay();
        ASSERT_TRUE((*player)->play());
        ASSERT_TRUE(test::waitUntil([&] { return delegate.finished > 0; }, 10000));
        // A fixed wait of 200 ms, long enough for a second finish to be counted if one were sent.
        test::waitUntil([] { return false; }, 200);
        EXPECT_EQ(delegate.finished, 1);
        EXPECT_TRUE(delegate.lastSuccess);
        EXPECT_FALSE((*player)->isPlaying());
        // The output runs at 44100 Hz whatever the file's rate, so both files give about 26460
        // frames, though the mono one holds 28800.
        EXPECT_NEAR(double(recorder.frames()), 0.6 * 44100, 64);
        EXPECT_DOUBLE_EQ((*player)->currentTime(), (*player)->duration());
    }
}

TEST_F(AudioPlayerTest, RateStretchesTheOutputAndSeekLandsOnTheRequestedSample)
{
    auto player = AudioPlayer::create(tone(3.0));
    ASSERT_TRUE(player.ok());
    FinishCounter delegate;
    (*player)->setDelegate(&delegate);
    (*player)->setEnableRate(true);
    (*player)->setRate(0.5f);
    (*player)->setCurrentTime(2.0);
    OutputRecorder recorder((*player)->outputSource());
    ASSERT_TRUE((*player)->play());
    ASSERT_TRUE(test::waitUntil([&] { return delegate.finished > 0; }, 10000));
    const auto blocks = recorder.blocks();
    ASSERT_FALSE(blocks.empty());
    // One second of source at half speed: two seconds of output, plus the stretcher's tail.
    EXPECT_NEAR(double(recorder.frames()), 2 * 44100, 0.1 * 44100);
    // Block positions are in the file's time, not the output's: they run from 2 s to 3 s although
    // the sound lasts about two.
    EXPECT_NEAR(blocks.front().sourceStartSeconds, 2.0, 0.05);
    EXPECT_NEAR(blocks.back().sourceEndSeconds, 3.0, 0.05);
}

TEST_F(AudioPlayerTest, ARateChangeWhilePlayingReachesTheOutputWithinABlockAndWithoutAGap)
{
    auto player = AudioPlayer::create(tone(4.0));
    ASSERT_TRUE(player.ok());
    (*player)->setEnableRate(true);
    OutputRecorder recorder((*player)->outputSource());
    ASSERT_TRUE((*player)->play());
    ASSERT_TRUE(test::waitUntil([&] { return (*player)->currentTime() > 0.5; }));
    // The number of blocks sent before the change is also the index of the first block that could
    // show it.
    const std::size_t before = recorder.blocks().size();
    (*player)->setRate(0.5f);
    test::waitUntil([] { return false; }, 400);
    (*player)->stop();

    const auto blocks = recorder.blocks();
    ASSERT_GT(blocks.size(), before + 4);
    // Output frames sent after the change before the new rate shows: at most 50 ms of sound.
    long framesAtOldRate = 0;
    std::size_t i = before;
    for (; i < blocks.size(); ++i) {
        // Source frames used up per output frame: about 1 at normal speed and 0.5 at half. A block
        // of 441 frames that covers 0.01 s of source gives 1, one that covers 0.005 s gives 0.5;
        // 0.75 lies between the two.
        const double sourcePerFrame = (blocks[i].sourceEndSeconds - blocks[i].sourceStartSeconds) * 44100 / blocks[i].frames;
        if (sourcePerFrame < 0.75)
            break;
        framesAtOldRate += blocks[i].frames;
    }
    // Reaching the end of the list would mean that the new rate never showed.
    ASSERT_LT(i, blocks.size());
    EXPECT_LE(framesAtOldRate, 0.05 * 44100);
    // Each block takes up the source where the one before left it.
    for (std::size_t j = 1; j < blocks.size(); ++j)
        EXPECT_NEAR(blocks[j].sourceStartSeconds, blocks[j - 1].sourceEndSeconds, 0.01) << "block " << j;
}

// A 16-bit stereo WAV whose every sample tells its frame index, so any block can be checked.
QString writeCountingWav(const QString &path, int frames)
{
    // Four bytes a frame: two channels of 16 bits.
    QByteArray data(frames * 4, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(data.data());
    // The values climb from -15000 to 14999 and start over, which stays within 16 bits: frame
    // 29999 holds 14999 and frame 30000 holds -15000 again. A slip of even one frame therefore
    // changes the value.
    for (int i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = qint16(i % 30000 - 15000);
    QByteArray header(44, '\0');
    // Both helpers copy the number in the machine's own byte order; WAV wants the low byte first,
    // as little-endian machines store it.
    auto put32 = [&](int at, quint32 v) { std::memcpy(header.data() + at, &v, 4); };
    auto put16 = [&](int at, quint16 v) { std::memcpy(header.data() + at, &v, 2); };
    std::memcpy(header.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes, so the 44-byte header counts for 36.
    put32(4, 36 + quint32(data.size()));
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    // The format part is 16 bytes long: plain PCM, 2 channels, 44100 frames a second, 176400 bytes
    // a second, 4 bytes a frame, 16 bits a sample.
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    put32(28, 44100 * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(header.data() + 36, "data", 4);
    put32(40, quint32(data.size()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(header + data);
    return path;
}

TEST_F(AudioPlayerTest, EverySampleSentIsTheOneForItsPlaceAcrossNearAndFarSeeks)
{
    const int frames = 44100 * 12;
    auto player = AudioPlayer::create(writeCountingWav(dir.filePath("counting.wav"), frames));
    ASSERT_TRUE(player.ok()) << player.errorMessage().toStdString();
    std::mutex mutex;
    long checked = 0, wrong = 0;
    AudioOutput::shared().setTap([&](const AudioSource *s, const RenderedBlock &block) {
        if (s != (*player)->outputSource())
            return;
        // Rounded, not cut off, because seconds times 44100 may fall just short of a whole frame.
        // A block that starts at 2.0 s begins with frame 88200, whose value is 28200 - 15000 =
        // 13200.
        const long first = std::lround(block.sourceStartSeconds * 44100);
        std::lock_guard guard(mutex);
        for (int k = 0; k < block.frames; ++k) {
            // A 16-bit value divided by 32768 is exact in a float, so the samples can be compared
            // without a tolerance. The gain comes separately in the block, so fades do not count
            // as wrong samples.
            const float expected = float((first + k) % 30000 - 15000) / 32768.0f;
            ++checked;
            if (block.samples[2 * k] != expected || block.samples[2 * k + 1] != expected)
                ++wrong;
        }
    });
    (*player)->setCurrentTime(2.0);
    ASSERT_TRUE((*player)->play());
    // Waits relative to the position at the call, so it works after a jump either way. A failed
    // ASSERT leaves only this lambda; the test goes on, marked as failed.
    auto playFor = [&](double seconds) {
        const double from = (*player)->currentTime();
        ASSERT_TRUE(test::waitUntil([&] { return (*player)->currentTime() > from + seconds; }));
    };
    // Long enough that the jump back by 1 s lands in sound this player has already sent.
    playFor(1.5);
    (*player)->setCurrentTime((*player)->currentTime() - 1.0); // from what was just played
    playFor(0.3);
    (*player)->setCurrentTime((*player)->currentTime() + 0.4); // from what is buffered ahead
    playFor(0.3);
    (*player)->setCurrentTime(9.0); // the decoder has to seek
    playFor(0.3);
    (*player)->stop();
    (*player)->setCurrentTime((*player)->currentTime() - 3.0); // back three seconds, stopped
    ASSERT_TRUE((*player)->play());
    playFor(0.3);
    (*player)->stop();
    // The tap refers to the locals above, so it has to be off before the function returns.
    AudioOutput::shared().setTap({});
    std::lock_guard guard(mutex);
    // Without this, a tap that saw no blocks would pass with nothing wrong. The stretches played
    // add up to about 2.7 s, so more than a second's worth of frames is a modest demand.
    EXPECT_GT(checked, 44100);
    EXPECT_EQ(wrong, 0);
}

TEST_F(AudioPlayerTest, StopsAndJumpsFadeOutInsteadOfCutting)
{
    auto player = AudioPlayer::create(tone(6.0));
    ASSERT_TRUE(player.ok());
    struct Sent {
        double start, end;
        float lastMixed; // the last frame as it went into the mix, left channel
    };
    std::mutex mutex;
    std::vector<Sent> sent;
    AudioOutput::shared().setTap([&](const AudioSource *s, const RenderedBlock &block) {
        if (s != (*player)->outputSource())
            return;
        std::lock_guard guard(mutex);
        // The samples are kept before gain, so the last left sample times the closing gain is what
        // was heard. In a block of 441 frames that is samples[880].
        sent.push_back({block.sourceStartSeconds, block.sourceEndSeconds,
                        block.samples[2 * (block.frames - 1)] * block.endGain});
    });
    ASSERT_TRUE((*player)->play());
    ASSERT_TRUE(test::waitUntil([&] { return (*player)->currentTime() > 1.0; }));
    (*player)->setCurrentTime(3.0); // a jump while playing
    ASSERT_TRUE(test::waitUntil([&] { return (*player)->currentTime() > 3.3; }));
    (*player)->stop();
    const double stoppedAt = (*player)->currentTime();
    // Leaves 150 ms for blocks sent after the stop to arrive, which would then break the checks
    // below.
    test::waitUntil([] { return false; }, 150);
    AudioOutput::shared().setTap({});

    // Where the sound breaks off (before the jump, and at the stop), its last frame is silent.
    std::lock_guard guard(mutex);
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // A block ends a stretch of sound if it is the last one or if the next starts more than 10
        // ms from where it stopped. The jump from about 1 s to 3 s gives one such end and the stop
        // the other.
        if (i + 1 == sent.size() || std::abs(sent[i + 1].start - sent[i].end) > 0.01)
            ends.push_back(i);
    }
    ASSERT_EQ(ends.size(), 2u);
    for (std::size_t i : ends)
        EXPECT_LT(std::abs(sent[i].lastMixed), 1e-4f) << "sound ending at " << sent[i].end << " s";
    // Each fade lasts 5 ms at most, and the stop position includes it.
    EXPECT_LE(sent[ends[0]].end - sent[ends[0]].start, 0.0051);
    // stop() reports the position after the fade, so it matches the end of the last block sent.
    EXPECT_NEAR(sent.back().end, stoppedAt, 1e-6);
}

TEST_F(AudioPlayerTest, StopKeepsThePositionAndRateIsClamped)
{
    auto player = AudioPlayer::create(tone(5.0));
    ASSERT_TRUE(player.ok());
    (*player)->setCurrentTime(1.0);
    ASSERT_TRUE((*player)->play());
    ASSERT_TRUE(test::waitUntil([&] { return (*player)->currentTime() > 1.3; }));
    (*player)->stop();
    const double stoppedAt = (*player)->currentTime();
    EXPECT_GT(stoppedAt, 1.3);
    test::waitUntil([] { return false; }, 100);
    // The position must stand still after stop(), not run on with the clock.
    EXPECT_DOUBLE_EQ((*player)->currentTime(), stoppedAt);
    EXPECT_FALSE((*player)->isPlaying());

    (*player)->setRate(5.0f);
    EXPECT_FLOAT_EQ((*player)->rate(), AudioPlayer::maximumRate);
    (*player)->setRate(0.1f);
    EXPECT_FLOAT_EQ((*player)->rate(), AudioPlayer::minimumRate);
    (*player)->setCurrentTime(99);
    // A position past the end is brought back to the duration, here 5 s.
    EXPECT_DOUBLE_EQ((*player)->currentTime(), (*player)->duration());
}

TEST_F(AudioPlayerTest, TheLevelScalesTheVolumeAndMayRaiseItAboveFullScale)
{
    auto player = AudioPlayer::create(tone(3.0));
    ASSERT_TRUE(player.ok());
    OutputRecorder recorder((*player)->outputSource());
    (*player)->setVolume(0.5f);
    (*player)->setLevel(1.5f);
    ASSERT_TRUE((*player)->play());
    ASSERT_TRUE(test::waitUntil([&] {
        const auto blocks = recorder.blocks();
        // The gain is volume times level, 0.5 * 1.5 = 0.75, which floats hold exactly. Blocks sent
        // earlier may carry another gain, so the test waits for the value to show.
        return !blocks.empty() && blocks.back().endGain == 0.75f;
    }));
    (*player)->setLevel(100.0f);
    EXPECT_FLOAT_EQ((*player)->level(), AudioPlayer::maximumLevel);
    ASSERT_TRUE(test::waitUntil([&] { return recorder.blocks().back().endGain == 0.5f * AudioPlayer::maximumLevel; }));
    (*player)->setLevel(std::nanf(""));
    // Not a number cannot be clamped by comparing; the level must still read as the maximum set
    // before.
    EXPECT_FLOAT_EQ((*player)->level(), AudioPlayer::maximumLevel);
    (*player)->stop();
}

TEST_F(AudioPlayerTest, SeveralPlayersSoundAtOnce)
{
    auto a = AudioPlayer::create(tone(0.4));
    auto b = AudioPlayer::create(tone(0.4));
    ASSERT_TRUE(a.ok() && b.ok());
    FinishCounter da, db;
    (*a)->setDelegate(&da);
    (*b)->setDelegate(&db);
    ASSERT_TRUE((*a)->play());
    ASSERT_TRUE((*b)->play());
    // Each player has to report its own end exactly once while both share one output.
    EXPECT_TRUE(test::waitUntil([&] { return da.finished == 1 && db.finished == 1; }, 10000));
}

} // namespace
