/*
 * Checks the sound effect and the rest timer against the real bell, the real clock and the default
 * QSettings. An armed timer reports a remaining fraction; expiry sets its fired flag and creates a
 * playing sound effect, and disarming clears them. Because the minutes come from the shared key
 * timerDuration, the fixture saves that key before each of its tests and puts it back after. Waits
 * on a condition that is never true are plain pauses that keep events running.
 */
#include "playback/audioplayer.h"
#include "playback/resttimer.h"
#include "playback/soundeffect.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

using namespace listra;

namespace {

TEST(SoundEffectTest, AttenuationGivesTheVolume)
{
    // The cases fit volume = 10^(-2 * attenuation): 0.5 gives 10^-1 = 0.1 and 1.5 gives 10^-3 =
    // 0.001. The tolerance scales with the expected volume, so 0.001 is held as strictly as 1.0.
    struct Case {
        float attenuation;
        float volume;
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{0.5f, 0.1f}, Case{1.0f, 0.01f}, Case{1.5f, 0.001f}})
        EXPECT_NEAR(SoundEffect::volumeForAttenuation(c.attenuation), c.volume, c.volume * 1e-5f) << c.attenuation;
}

TEST(SoundEffectTest, TheBellComesFromTheResourcesAndRings)
{
    SoundEffect bell(QStringLiteral("bell.mp3"));
    ASSERT_NE(bell.avplayer(), nullptr);
    EXPECT_GT(bell.avplayer()->duration(), 0.5);
    bell.play();
    EXPECT_TRUE(bell.avplayer()->isPlaying());

    SoundEffect missing(QStringLiteral("no-such-sound.mp3"));
    EXPECT_EQ(missing.avplayer(), nullptr);
    missing.play(); // silent, no crash
}

class RestTimerTest : public ::testing::Test {
protected:
    QSettings settings;
    // Read through settings, so it must be declared after it. An invalid value means the key was
    // absent, and TearDown then removes the key.
    QVariant saved = settings.value(QStringLiteral("timerDuration"));
    void TearDown() override
    {
        if (saved.isValid())
            settings.setValue(QStringLiteral("timerDuration"), saved);
        else
            settings.remove(QStringLiteral("timerDuration"));
    }
};

TEST_F(RestTimerTest, DurationHasAFloorOfOneMinuteAndACapOfADay)
{
    settings.remove(QStringLiteral("timerDuration"));
    EXPECT_DOUBLE_EQ(RestTimer::durationMinutes(), 1.0);
    const std::pair<QVariant, double> stored[] = {
        {0.5, 1.0}, {3.0, 3.0}, {1e14, 24 * 60}, {QStringLiteral("not a number"), 1.0},
    };
    for (const auto &[value, minutes] : stored) {
        settings.setValue(QStringLiteral("timerDuration"), value);
        EXPECT_DOUBLE_EQ(RestTimer::durationMinutes(), minutes) << value.toString().toStdString();
    }

    // A stored duration far beyond a day does not ring at once.
    settings.setValue(QStringLiteral("timerDuration"), 1e14);
    // 1e14 minutes would be 6e24 nanoseconds, far past 64 bits; an overflow could put the expiry
    // in the past. Capped at 1440 minutes, the 200 ms pause hardly moves the fraction.
    RestTimer timer;
    timer.arm();
    test::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(timer.fired());
    ASSERT_TRUE(timer.remainingFraction().has_value());
    EXPECT_GT(*timer.remainingFraction(), 0.99);
}

TEST_F(RestTimerTest, ArmingStartsTheArcAndDisarmingEndsIt)
{
    RestTimer timer;
    EXPECT_FALSE(timer.remainingFraction().has_value());
    timer.arm();
    ASSERT_TRUE(timer.remainingFraction().has_value());
    // With the floor of one minute, 0.99 leaves at least 600 ms between arming and this check.
    EXPECT_GT(*timer.remainingFraction(), 0.99);
    EXPECT_LE(*timer.remainingFraction(), 1.0);
    EXPECT_FALSE(timer.fired());
    timer.arm(); // re-arming restarts from now
    EXPECT_GT(*timer.remainingFraction(), 0.99);
    timer.disarm();
    EXPECT_FALSE(timer.remainingFraction().has_value());
    EXPECT_FALSE(timer.timeArmed().has_value());
    EXPECT_FALSE(timer.fired());
    EXPECT_EQ(timer.soundEffect(), nullptr);
}

TEST_F(RestTimerTest, ExpiryRingsTheBellOnceAndDisarmingCancelsIt)
{
    RestTimer cancelled;
    // Armed first and for the same 50 ms, so its expiry would be due by the time the second timer
    // has fired.
    cancelled.armFor(std::chrono::milliseconds(50));
    cancelled.disarm();

    RestTimer timer;
    timer.armFor(std::chrono::milliseconds(50));
    ASSERT_TRUE(test::waitUntil([&] { return timer.fired(); }, 5000));
    ASSERT_NE(timer.soundEffect(), nullptr);
    ASSERT_NE(timer.soundEffect()->avplayer(), nullptr);
    EXPECT_TRUE(timer.soundEffect()->avplayer()->isPlaying());
    EXPECT_TRUE(timer.timeArmed().has_value());

    test::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(cancelled.fired());
    EXPECT_EQ(cancelled.soundEffect(), nullptr);
    timer.arm(); // arming again clears the flag
    EXPECT_FALSE(timer.fired());
}

TEST_F(RestTimerTest, ATimerThatIsDestroyedLeavesNothingRunning)
{
    // Linux lists one directory per thread of the process here, so the count shows whether a
    // waiting thread was left behind.
    const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    const qsizetype before = threads();
    {
        RestTimer timer;
        timer.armFor(std::chrono::milliseconds(50));
    }
    test::waitUntil([] { return false; }, 300);
    // No expiry waits for it, and no bell was made after it was gone.
    EXPECT_EQ(threads(), before);
}

} // namespace
