#include "views/levelreducer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace listra {

LevelReducer::LevelReducer(std::int64_t samplesPerPixel, float noiseFloor)
    : _samplesPerPixel(std::max<std::int64_t>(1, samplesPerPixel))
    , _weight(1.0f / float(_samplesPerPixel))
    , _sampleMax(-std::numeric_limits<float>::infinity())
{
    // Every 16-bit magnitude (0 ... 32768) has one clipped level; computing them once turns
    // the per-sample logarithm into a lookup with the very same values.
    for (std::size_t magnitude = 0; magnitude < _levelOfMagnitude.size(); ++magnitude) {
        const float decibels = 20.0f * std::log10(float(magnitude) / 32768.0f);
        _levelOfMagnitude[magnitude] = std::clamp(decibels, noiseFloor, 0.0f);
    }
}

float LevelReducer::blockMean(const std::uint8_t *bytes, std::int64_t samples, float weight) const
{
    // Eight running sums, combined in a fixed order: the result depends only on the block's
    // samples, never on how the bytes were split into pieces or threads.
    constexpr int lanes = 8;
    float sums[lanes] = {};
    std::int64_t i = 0;
    for (; i + lanes <= samples; i += lanes) {
        std::int16_t chunk[lanes];
        std::memcpy(chunk, bytes + 2 * i, sizeof chunk);
        for (int lane = 0; lane < lanes; ++lane)
            sums[lane] += _levelOfMagnitude[std::size_t(std::abs(int(chunk[lane])))] * weight;
    }
    for (int lane = 0; i < samples; ++i, ++lane) {
        std::int16_t sample;
        std::memcpy(&sample, bytes + 2 * i, sizeof sample);
        sums[lane] += _levelOfMagnitude[std::size_t(std::abs(int(sample)))] * weight;
    }
    return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
}

void LevelReducer::addLevel(float level)
{
    _sampleMax = std::max(_sampleMax, level);
    _levels.push_back(level);
}

void LevelReducer::append(const std::uint8_t *bytes, std::size_t length)
{
    const std::size_t blockBytes = std::size_t(_samplesPerPixel) * 2;
    // Complete the pending block first.
    if (!_pending.empty()) {
        const std::size_t take = std::min(length, blockBytes - _pending.size());
        _pending.insert(_pending.end(), bytes, bytes + take);
        bytes += take;
        length -= take;
        if (_pending.size() < blockBytes)
            return;
        addLevel(blockMean(_pending.data(), _samplesPerPixel, _weight));
        _pending.clear();
    }
    // Whole blocks straight from the input, the rest waits.
    while (length >= blockBytes) {
        addLevel(blockMean(bytes, _samplesPerPixel, _weight));
        bytes += blockBytes;
        length -= blockBytes;
    }
    _pending.insert(_pending.end(), bytes, bytes + length);
}

void LevelReducer::finish()
{
    const std::int64_t samples = std::int64_t(_pending.size() / 2);
    if (samples > 0)
        addLevel(blockMean(_pending.data(), samples, 1.0f / float(samples)));
    _pending.clear();
}

} // namespace listra
