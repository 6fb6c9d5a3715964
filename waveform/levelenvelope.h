#pragma once

#include <cstdint>
#include <vector>

namespace listra {

// The loudness of a recording in short windows: the mean power of every window of windowFrames
// interleaved float frames (all channels together), in dB relative to full scale and never below
// floorDecibels. Frames may come in pieces of any length; a window's sum runs frame by frame, so
// the values do not depend on how the frames were cut into pieces.
class LevelEnvelope final {
public:
    static constexpr double windowSeconds = 0.010;
    static constexpr float floorDecibels = -120.0f;

    LevelEnvelope(std::int64_t windowFrames, int channels);

    void append(const float *frames, std::int64_t count);
    // A window left partly filled counts with the frames it has.
    void finish();

    [[nodiscard]] const std::vector<float> &decibels() const { return _decibels; }
    [[nodiscard]] std::vector<float> takeDecibels() { return std::move(_decibels); }

private:
    void closeWindow(std::int64_t frames);

    static constexpr int lanes = 8;

    std::int64_t _windowFrames;
    int _channels;
    float _sums[lanes] = {};
    std::int64_t _filled = 0;
    std::vector<float> _decibels;
};

} // namespace listra
