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
    LevelReducer(std::int64_t samplesPerPixel, float noiseFloor);

    // Reduces every block that is complete; keeps the rest pending.
    void append(const std::uint8_t *bytes, std::size_t length);
    // Reduces the pending samples, if any, into one last value (a trailing odd byte is dropped).
    void finish();

    [[nodiscard]] const std::vector<float> &levels() const { return _levels; }
    [[nodiscard]] std::vector<float> takeLevels() { return std::move(_levels); }
    // The largest block level so far, in dB; negative infinity before the first block.
    [[nodiscard]] float sampleMax() const { return _sampleMax; }
    [[nodiscard]] std::int64_t samplesPerPixel() const { return _samplesPerPixel; }

private:
    [[nodiscard]] float blockMean(const std::uint8_t *bytes, std::int64_t samples, float weight) const;
    void addLevel(float level);

    std::int64_t _samplesPerPixel;
    float _weight; // the averaging filter's value, 1 / samplesPerPixel
    std::array<float, 32769> _levelOfMagnitude {};
    std::vector<std::uint8_t> _pending;
    std::vector<float> _levels;
    float _sampleMax;
};

} // namespace listra
