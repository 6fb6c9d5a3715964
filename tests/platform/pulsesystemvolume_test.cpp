// The main volume as the computer's own: the default sink of the private PulseAudio server that
// scripts/test starts, read back with pactl.
#include "platform/pulsesystemvolume.h"
#include "tests/support/testsupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace listra;

namespace {

constexpr int normLevel = 65536; // PA_VOLUME_NORM

// A failed run is recorded as a non-fatal failure, so the caller still gets whatever was printed
// and the test goes on to its own checks.
QString pactl(const QStringList &arguments)
{
    const test::ProgramRun run = test::runProgram(QStringLiteral("pactl"), arguments, 10000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QString::fromUtf8(run.out);
}

struct Sink {
    QList<int> levels; // one per channel
    bool muted = false;
};

Sink readSink(const QString &name)
{
    Sink sink;
    const QString volume = pactl({QStringLiteral("get-sink-volume"), name});
    // pactl prints a channel as "front-left: 32768 /  50% / -18.06 dB". Only a number between a
    // colon and a slash matches, so the raw level 32768 is taken and the percentage is not.
    static const QRegularExpression level(QStringLiteral(":\\s*(\\d+)\\s*/"));
    for (auto match = level.globalMatch(volume); match.hasNext();)
        sink.levels.append(match.next().captured(1).toInt());
    sink.muted = pactl({QStringLiteral("get-sink-mute"), name}).contains(QStringLiteral("yes"));
    return sink;
}

class PulseSystemVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but gtest still calls TearDown, which
        // therefore checks for an empty name too.
        sink = qEnvironmentVariable("LISTRA_TEST_PULSE_SINK");
        if (sink.isEmpty())
            GTEST_SKIP() << "no private PulseAudio server (scripts/test starts one)";
    }
    void TearDown() override
    {
        // The other sound tests measure what reaches this sink.
        if (!sink.isEmpty()) {
            pactl({QStringLiteral("set-sink-volume"), sink, QStringLiteral("100%")});
            pactl({QStringLiteral("set-sink-mute"), sink, QStringLiteral("0")});
        }
    }
    // Sets level and mute with pactl rather than the class under test, so a case starts from a
    // known state whatever ran before. A number without a percent sign is a raw level, on the
    // scale of normLevel.
    void prepareSink(int level, bool muted)
    {
        pactl({QStringLiteral("set-sink-volume"), sink, QString::number(level)});
        pactl({QStringLiteral("set-sink-mute"), sink, muted ? QStringLiteral("1") : QStringLiteral("0")});
    }

    QString sink;
};

TEST_F(PulseSystemVolumeTest, LevelsClampingAndTheMuteBranch)
{
    // Half is 32768, which no case asks for: a level written by mistake cannot pass for one left
    // alone.
    constexpr int before = normLevel / 2;
    struct Case {
        float volume;
        bool unmute;
        bool mutedBefore;
        const char *said;
        std::optional<int> level; // none: left where it was
        bool mutedAfter;
    };
    // 1.3 is cut to 1.00 and written as 65536. -0.2 is cut to 0.00, which mutes the sink and
    // leaves 32768 in place, as 0.04 does without a message. 0.37 is written as 24248, rounded
    // from 24248.32.
    const Case cases[] = {
        {1.3f, true, true, "Tentative volume ( 1.30) was out of range; reset to  1.00\n", normLevel, false},
        {-0.2f, true, false, "Tentative volume (-0.20) was out of range; reset to  0.00\n", std::nullopt, true},
        {0.04f, true, false, "", std::nullopt, true},
        {0.37f, true, true, "", int(std::lround(0.37 * normLevel)), false},
        // Without unmute the level branch leaves the mute alone.
        {0.37f, false, true, "", int(std::lround(0.37 * normLevel)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << (c.unmute ? " unmute" : ""));
        prepareSink(before, c.mutedBefore);
        PulseSystemVolume volume;
        const QByteArray said = test::capturedStdout([&] {
            volume.setVolume(c.volume, c.unmute);
            // The wait belongs inside the capture, so that what is printed until the work is done
            // still counts. A failed ASSERT leaves only the lambda, not the test.
            ASSERT_TRUE(volume.waitUntilDone(5000));
        });
        EXPECT_EQ(said.toStdString(), c.said);
        const Sink after = readSink(sink);
        // With no channels read, the loop below would check nothing and pass.
        ASSERT_FALSE(after.levels.isEmpty());
        for (int level : after.levels)
            EXPECT_EQ(level, c.level.value_or(before));
        EXPECT_EQ(after.muted, c.mutedAfter);
    }
}

TEST_F(PulseSystemVolumeTest, MutingAndUnmutingTheDevice)
{
    prepareSink(normLevel / 2, false);
    PulseSystemVolume volume;
    volume.setMuted(true);
    ASSERT_TRUE(volume.waitUntilDone(5000));
    EXPECT_TRUE(readSink(sink).muted);
    // The main volume's own sequence below the threshold: mute, then clear it, level untouched.
    const QByteArray said = test::capturedStdout([&] {
        // Both requests go out before the single wait, so the unmuted end state depends on their
        // being carried out in this order.
        volume.setVolume(0.01f, true);
        volume.setMuted(false);
        ASSERT_TRUE(volume.waitUntilDone(5000));
    });
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    const Sink after = readSink(sink);
    EXPECT_FALSE(after.muted);
    // value(0) gives 0 for an empty list, so an unreadable sink fails here instead of crashing.
    EXPECT_EQ(after.levels.value(0), normLevel / 2);
}

// Uses no fixture, so it runs even where the tests above are skipped.
TEST(PulseSystemVolumeWithoutServer, SaysSoOnceAndDoesNothingElse)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/listra-test/native");
    PulseSystemVolume volume;
    // One object gets both calls, and each must print the line exactly once: the whole captured
    // text is compared, so a repeat would fail.
    for (int call = 0; call < 2; ++call) {
        const QByteArray said = test::capturedStdout([&] {
            if (call == 0)
                volume.setVolume(0.5f, true);
            else
                volume.setMuted(false);
            ASSERT_TRUE(volume.waitUntilDone(5000));
        });
        EXPECT_EQ(said.toStdString(), "Unable to get default audio device\n");
    }
}

} // namespace
