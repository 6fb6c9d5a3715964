#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace listra {

// Turns interleaved signed 16-bit little-endian PCM into block means of decibel levels:
// each sample's magnitude in dB relative to 32768, clipped to [noiseFloor, 0], averaged
// over blocks of samplesPerPixel samples (channels mixed). Bytes may come in pieces of any
// length; a sample split between two pieces is joined.
class LevelReducer final {
public:
    // Without a remainder the bytes never stop in the middle of a block they will not finish,
    // so nothing is kept: each block is summed as it streams by (same sums, same order).
    enum class Remainder { Keep, None };

    LevelReducer(std::int64_t samplesPerPixel, float noiseFloor, Remainder remainder = Remainder::Keep);

    // Reduces every block that is complete; keeps the rest pending.
    void append(const std::uint8_t *bytes, std::size_t length);
    // Reduces the pending samples, if any, into one last value (a trailing odd byte is dropped).
    // Without a remainder, an unfinished block is dropped.
    void finish();

    [[nodiscard]] const std::vector<float> &levels() const { return _levels; }
    [[nodiscard]] std::vector<float> takeLevels() { return std::move(_levels); }
    // The largest block level so far, in dB; negative infinity before the first block.
    [[nodiscard]] float sampleMax() const { return _sampleMax; }
    [[nodiscard]] std::int64_t samplesPerPixel() const { return _samplesPerPixel; }

private:
    static constexpr int lanes = 8;

    [[nodiscard]] float blockMean(const std::uint8_t *bytes, std::int64_t samples, float weight) const;
    void addLevel(float level);
    void stream(const std::uint8_t *bytes, std::size_t length);
    void streamSample(std::int16_t sample);

    std::int64_t _samplesPerPixel;
    float _weight; // the averaging filter's value, 1 / samplesPerPixel
    std::array<float, 32769> _levelOfMagnitude {};
    Remainder _remainder;
    std::vector<std::uint8_t> _pending;
    // Streaming state: the running sums of the current block, how far it is filled, and the
    // first byte of a sample split between two pieces.
    float _sums[lanes] = {};
    std::int64_t _filled = 0;
    int _carry = -1;
    std::vector<float> _levels;
    float _sampleMax;
};

} // namespace listra
