/*
 * Runs a generated stereo tone through TimeStretcher and checks what comes out: the very same
 * samples at rate 1, and a length of source time divided by rate otherwise. The tests set up a
 * stretcher and hand it to run(), which drains it after each block and flushes it at the end, so
 * the output can be judged as a whole.
 */
#include "playback/timestretcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace listra;

namespace {

constexpr int rate = 44100;

// The phase depends only on i + offset, so blocks made with rising offsets equal one long call
// sample for sample; the exact comparison at rate 1 rests on this.
std::vector<float> sine(int frames, std::int64_t offset = 0)
{
    std::vector<float> out(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const float v = 0.5f * std::sin(2.0f * float(M_PI) * 440.0f * float(i + offset) / rate);
        out[std::size_t(2 * i)] = out[std::size_t(2 * i + 1)] = v;
    }
    return out;
}

// Feeds `seconds` of tone in blocks and answers every output frame, flushing at the end.
std::vector<float> run(TimeStretcher &stretcher, double seconds, const std::function<void(int)> &beforeBlock = {})
{
    std::vector<float> output;
    std::vector<float> block(4096 * 2);
    const int total = int(seconds * rate);
    for (int at = 0, index = 0; at < total; at += 1024, ++index) {
        if (beforeBlock)
            beforeBlock(index);
        const auto in = sine(std::min(1024, total - at), at);
        stretcher.put(in.data(), int(in.size() / 2));
        while (int n = stretcher.receive(block.data(), 4096))
            output.insert(output.end(), block.begin(), block.begin() + n * 2);
    }
    stretcher.flush();
    while (int n = stretcher.receive(block.data(), 4096))
        output.insert(output.end(), block.begin(), block.begin() + n * 2);
    return output;
}

TEST(TimeStretcherTest, AtExactlyOneTheAudioPassesThroughUntouched)
{
    TimeStretcher stretcher(rate, 2);
    stretcher.reset(1000);
    const auto out = run(stretcher, 1.0);
    EXPECT_EQ(out, sine(rate));
    EXPECT_FALSE(stretcher.stretching());
    // Counted from the reset position: 1000 plus the 44100 frames given out is 45100.
    EXPECT_DOUBLE_EQ(stretcher.sourceFrameOfNextOutput(), 1000.0 + rate);
}

TEST(TimeStretcherTest, OutputLengthFollowsTheRate)
{
    for (float r : {0.5f, 0.67f, 1.5f, 2.0f}) {
        TimeStretcher stretcher(rate, 2);
        stretcher.setRate(r);
        stretcher.reset(0);
        const double frames = double(run(stretcher, 4.0).size() / 2);
        // 4 s of tone become 8 s at 0.5 and 2 s at 2.0, give or take 0.1 s.
        EXPECT_NEAR(frames / rate, 4.0 / r, 0.1) << r;
    }
}

TEST(TimeStretcherTest, ChangingTheRateMidStreamLosesNothing)
{
    // 1.0 -> 0.8 -> 1.0 while running: the source time is all there, stretched for the middle.
    TimeStretcher stretcher(rate, 2);
    stretcher.reset(0);
    // 172 blocks, so the rate changes before blocks 43 and 129, close to 1 s and 3 s into the
    // source.
    const int blocks = 4 * rate / 1024;
    const auto out = run(stretcher, 4.0, [&](int index) {
        if (index == blocks / 4)
            stretcher.setRate(0.8f);
        if (index == 3 * blocks / 4)
            stretcher.setRate(1.0f);
    });
    const double expected = 1.0 + 2.0 / 0.8 + 1.0;
    EXPECT_NEAR(double(out.size() / 2) / rate, expected, 0.1);
    EXPECT_TRUE(stretcher.stretching()); // stays in the stretcher until the next reset
    stretcher.reset(0);
    EXPECT_FALSE(stretcher.stretching());
}

} // namespace
