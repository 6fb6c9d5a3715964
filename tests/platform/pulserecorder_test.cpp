// Recording the listener from the private PulseAudio server's default input: a sine source of
// the test's own stands in for the microphone.
#include "platform/pulserecorder.h"
#include "tests/support/testsupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace listra;

namespace {

// The recording may be off by 5 %, which is 33 Hz: 627 to 693 Hz passes.
constexpr double toneHz = 660;

class PulseRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "no private PulseAudio server (PULSE_SERVER unset)";
        // Made anew for each test, and only after the check above; in a skipped test it stays
        // null.
        input = std::make_unique<test::ToneInput>(toneHz);
        ASSERT_FALSE(input->name().isEmpty());
    }

    std::unique_ptr<test::ToneInput> input;
};

} // namespace

TEST_F(PulseRecorderTest, RecordsTheDefaultInputIntoMemoryOnlyWhileAsked)
{
    PulseRecorder recorder;
    QSignalSpy failures(&recorder, &PulseRecorder::failed);
    EXPECT_EQ(test::recordStreamsOfThisProcess(), 0);
    // The second round shows that a stopped recorder can start again and that its first recording
    // is not handed out twice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        recorder.start();
        EXPECT_TRUE(recorder.isRecording());
        // The condition is never true, so this simply waits out the 700 ms.
        test::waitUntil([] { return false; }, 700);
        EXPECT_EQ(test::recordStreamsOfThisProcess(), 1);
        const std::vector<float> recorded = recorder.stop();
        // Most of the time it ran, and the tone the source plays.
        const double seconds = double(recorded.size()) / PulseRecorder::channels / PulseRecorder::sampleRate;
        // Of about 0.7 s, up to 0.3 s may go to opening the stream.
        EXPECT_GT(seconds, 0.4);
        EXPECT_LT(seconds, 0.8) << "nothing from before the start";
        const test::ToneHeard heard = test::hearTone(recorded, PulseRecorder::channels, PulseRecorder::sampleRate);
        EXPECT_NEAR(heard.hz, toneHz, toneHz * 0.05);
        EXPECT_GT(heard.peak, 0.05f);
        EXPECT_EQ(test::recordStreamsOfThisProcess(), 0) << "the stream ends with the recording";
    }
    EXPECT_TRUE(failures.isEmpty());
    // Stopping a recorder that is not recording gives an empty result, not the last recording.
    EXPECT_TRUE(recorder.stop().empty());
}

TEST_F(PulseRecorderTest, AnInputThatIsNotThereIsToldAndRecordsNothing)
{
    // libpulse takes its default source from this variable, so it has to be set before the
    // recorder connects.
    qputenv("PULSE_SOURCE", "listra_no_such_input");
    PulseRecorder recorder;
    QSignalSpy failures(&recorder, &PulseRecorder::failed);
    recorder.start();
    // The failure comes as a signal some time after start(), so the test has to wait for it.
    ASSERT_TRUE(test::waitUntil([&] { return !failures.isEmpty(); }, 5000));
    EXPECT_FALSE(failures.first().at(0).toString().isEmpty());
    EXPECT_TRUE(recorder.stop().empty());
    EXPECT_EQ(test::recordStreamsOfThisProcess(), 0);
}
