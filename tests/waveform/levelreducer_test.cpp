/*
 * Feeds 16-bit samples as raw bytes to LevelReducer and compares its mean decibel level per block
 * with a plain calculation. A reducer takes a block length and a noise floor, then any number of
 * append calls. Full blocks show up in levels() at once, while finish() turns what is left into a
 * last, shorter block. The tests cover the extremes of loudness, the remainder, input cut at odd
 * bytes and no input.
 */
#include "waveform/levelreducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using listra::LevelReducer;

namespace {

std::vector<std::uint8_t> bytesOf(const std::vector<std::int16_t> &samples)
{
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// The reduction written out plainly, in double precision.
double referenceMean(const std::vector<std::int16_t> &samples, std::size_t from, std::size_t count, double noiseFloor)
{
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) {
        // A zero sample gives minus infinity here, which the clamp lifts to the noise floor. The
        // sample is widened before std::abs, so -32768 becomes 32768 and gives exactly 0 dB.
        const double level = 20.0 * std::log10(std::abs(double(samples[i])) / 32768.0);
        sum += std::clamp(level, noiseFloor, 0.0);
    }
    return sum / double(count);
}

} // namespace

TEST(LevelReducerTest, SilenceSitsOnTheNoiseFloorAndFullScaleAtZero)
{
    LevelReducer silence(100, -50.0f);
    const auto zeros = bytesOf(std::vector<std::int16_t>(1000, 0));
    silence.append(zeros.data(), zeros.size());
    silence.finish();
    ASSERT_EQ(silence.levels().size(), 10u);
    for (float level : silence.levels())
        EXPECT_FLOAT_EQ(level, -50.0f);
    EXPECT_FLOAT_EQ(silence.sampleMax(), -50.0f);

    std::vector<std::int16_t> square;
    for (int i = 0; i < 1000; ++i)
        square.push_back(i % 20 < 10 ? 32767 : -32768);
    LevelReducer loud(100, -50.0f);
    const auto squareBytes = bytesOf(square);
    loud.append(squareBytes.data(), squareBytes.size());
    // 1000 samples fill ten blocks of 100, so the levels are there without finish(). 32767 lies
    // about 0.0003 dB below full scale, inside the tolerance.
    for (float level : loud.levels())
        EXPECT_NEAR(level, 0.0f, 1e-3f);
    EXPECT_NEAR(loud.sampleMax(), 0.0f, 1e-3f);
}

TEST(LevelReducerTest, BlocksAndRemainderMatchAPlainMean)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 10 * 1102 + 400; ++i)
        samples.push_back(std::int16_t(std::lround(20000.0 * std::sin(i * 0.013) * std::sin(i * 0.0007))));
    LevelReducer reducer(1102, -50.0f);
    const auto bytes = bytesOf(samples);
    reducer.append(bytes.data(), bytes.size());
    EXPECT_EQ(reducer.levels().size(), 10u); // the last 400 samples wait
    reducer.finish();
    ASSERT_EQ(reducer.levels().size(), 11u);
    for (std::size_t k = 0; k < 10; ++k)
        EXPECT_NEAR(reducer.levels()[k], referenceMean(samples, k * 1102, 1102, -50.0), 1e-4) << k;
    // The last level is divided by its own 400 samples, not by the block length of 1102.
    EXPECT_NEAR(reducer.levels()[10], referenceMean(samples, 11020, 400, -50.0), 1e-4);
    // The maximum is that of the block means, not of single samples.
    float loudest = -std::numeric_limits<float>::infinity();
    for (float level : reducer.levels())
        loudest = std::max(loudest, level);
    EXPECT_EQ(reducer.sampleMax(), loudest);
}

TEST(LevelReducerTest, PiecesOfAnyLengthGiveTheSameLevels)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 5000; ++i)
        samples.push_back(std::int16_t((i * 7919) % 65536 - 32768));
    const auto bytes = bytesOf(samples);
    LevelReducer whole(333, -50.0f);
    whole.append(bytes.data(), bytes.size());
    whole.finish();

    // Odd lengths split samples between pieces; each must be joined again.
    LevelReducer pieces(333, -50.0f);
    std::size_t offset = 0;
    // The offsets run 1, 4, 4, 669, 670, 672, 4673, 4680, so pieces end both inside and between
    // samples. The 0 is an empty append, and 4001 bytes span several blocks of 666.
    for (std::size_t length : {1u, 3u, 0u, 665u, 1u, 2u, 4001u, 7u}) {
        pieces.append(bytes.data() + offset, length);
        offset += length;
    }
    pieces.append(bytes.data() + offset, bytes.size() - offset);
    pieces.finish();
    EXPECT_EQ(pieces.levels(), whole.levels());

    // Streaming without a remainder sums each block as it passes: the same values, bit for bit.
    LevelReducer streamed(333, -50.0f, LevelReducer::Remainder::None);
    offset = 0;
    // The extra 17 moves the offset to 4697, so the final append also starts in the middle of a
    // sample.
    for (std::size_t length : {1u, 3u, 0u, 665u, 1u, 2u, 4001u, 7u, 17u}) {
        streamed.append(bytes.data() + offset, length);
        offset += length;
    }
    streamed.append(bytes.data() + offset, bytes.size() - offset);
    streamed.finish();
    // 5000 samples are 15 blocks of 333 and 5 over. Remainder::None drops the level of those 5, so
    // it is cut from the reference too.
    const std::vector<float> blocks(whole.levels().begin(), whole.levels().end() - 1);
    EXPECT_EQ(streamed.levels(), blocks);

    // A trailing odd byte is not a sample.
    LevelReducer odd(333, -50.0f);
    // 801 bytes hold 400 samples, which make one block of 333 and a remainder of 67.
    odd.append(bytes.data(), 2 * 400 + 1);
    odd.finish();
    ASSERT_EQ(odd.levels().size(), 2u);
    EXPECT_NEAR(odd.levels()[1], referenceMean(samples, 333, 67, -50.0), 1e-4);
}

TEST(LevelReducerTest, NothingReducedLeavesNoLevelsAndNoMaximum)
{
    LevelReducer reducer(10, -50.0f);
    reducer.finish();
    EXPECT_TRUE(reducer.levels().empty());
    // Minus infinity marks that there was no level at all, which differs from silence, where the
    // maximum is the noise floor.
    EXPECT_EQ(reducer.sampleMax(), -std::numeric_limits<float>::infinity());
}
