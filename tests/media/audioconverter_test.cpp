/*
 * Converts a generated sine through AudioConverter and compares the length and peak of what comes
 * out with what one second of sound must give. A helper feeds the input in pieces, drains after
 * every piece and once more after the flush, and hands back interleaved stereo samples at 44100
 * Hz. The second test opens converters with impossible rates and channel counts and expects an
 * error with a message.
 */
#include "media/audioconverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace listra;
using namespace listra::media;

namespace {

constexpr int outputRate = 44100;
constexpr int outputChannels = 2;

// One second of a 440 Hz sine at the given amplitude on every input channel, converted in
// pieces of uneven length and flushed.
std::vector<float> convertSecond(AudioConverter &converter, int inputRate, int inputChannels, float amplitude)
{
    std::vector<float> input(std::size_t(inputRate) * std::size_t(inputChannels));
    for (int i = 0; i < inputRate; ++i)
        for (int c = 0; c < inputChannels; ++c)
            input[std::size_t(i * inputChannels + c)] = amplitude * std::sin(2.0f * float(M_PI) * 440.0f * float(i) / float(inputRate));
    std::vector<float> output;
    std::vector<float> block(1000 * outputChannels);
    auto drain = [&] {
        while (const std::int64_t n = converter.take(block.data(), 1000))
            output.insert(output.end(), block.begin(), block.begin() + n * outputChannels);
    };
    // The piece length goes 1, 10, 37, 118, 361, 1090 and stays between 7 and 5006 after the
    // first, so borders fall at irregular places in the wave. The position advances by the old
    // length before the new one is computed.
    for (int at = 0, piece = 1; at < inputRate; at += piece, piece = piece * 3 % 5000 + 7) {
        const int count = std::min(piece, inputRate - at);
        EXPECT_TRUE(converter.put(input.data() + std::size_t(at * inputChannels), count).ok());
        drain();
    }
    // Whatever the converter still holds becomes available with the flush, so the output has to be
    // drained once more afterwards.
    EXPECT_TRUE(converter.flush().ok());
    drain();
    return output;
}

TEST(AudioConverterTest, EveryInputSecondGivesOneOutputSecondAtTheLevelItHad)
{
    struct Case {
        int rate;
        int channels;
        float amplitude;
        float expectedPeak; // on each output channel
    };
    // Mono goes to both sides at full level; six loud channels mix down without clipping.
    const Case cases[] = {{48000, 1, 0.5f, 0.5f}, {22050, 2, 0.5f, 0.5f}, {8000, 1, 0.5f, 0.5f}, {44100, 6, 1.0f, 0.0f}};
    for (const Case &c : cases) {
        auto converter = AudioConverter::open(c.rate, c.channels, outputRate, outputChannels);
        ASSERT_TRUE(converter.ok()) << converter.errorMessage().toStdString();
        const std::vector<float> output = convertSecond(**converter, c.rate, c.channels, c.amplitude);
        EXPECT_EQ(output.size(), std::size_t(outputRate * outputChannels)) << c.rate << " Hz, " << c.channels;
        for (int side = 0; side < outputChannels; ++side) {
            float peak = 0;
            for (std::size_t i = std::size_t(side); i < output.size(); i += outputChannels)
                peak = std::max(peak, std::fabs(output[i]));
            // An expected peak of 0 is a marker for the six-channel case, where the mix-down level
            // is checked as a range above 0.3 and up to 1.0.
            if (c.expectedPeak > 0)
                EXPECT_NEAR(peak, c.expectedPeak, 0.01) << c.rate << " Hz, " << c.channels << ", side " << side;
            else
                EXPECT_TRUE(peak > 0.3f && peak <= 1.0f) << peak << " with " << c.channels << " channels";
        }
    }
}

TEST(AudioConverterTest, FormatsThatCannotBeConvertedAreRefused)
{
    for (auto [rate, channels] : {std::pair{0, 2}, std::pair{48000, 0}, std::pair{-1, 1}}) {
        auto converter = AudioConverter::open(rate, channels, outputRate, outputChannels);
        EXPECT_FALSE(converter.ok()) << rate << " Hz, " << channels;
        EXPECT_FALSE(converter.errorMessage().isEmpty());
    }
}

} // namespace
