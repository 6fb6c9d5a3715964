#include "waveform/levelreducer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace listra {

LevelReducer::LevelReducer(std::int64_t samplesPerPixel, float noiseFloor, Remainder remainder)
    : _samplesPerPixel(std::max<std::int64_t>(1, samplesPerPixel))
    , _weight(1.0f / float(_samplesPerPixel))
    , _remainder(remainder)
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
    // Eight running sums (sample i goes to sum i mod 8), combined in a fixed order: the result
    // depends only on the block's samples, never on how the bytes were split into pieces or threads.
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

void LevelReducer::streamSample(std::int16_t sample)
{
    _sums[_filled % lanes] += _levelOfMagnitude[std::size_t(std::abs(int(sample)))] * _weight;
    if (++_filled == _samplesPerPixel) {
        addLevel(((_sums[0] + _sums[1]) + (_sums[2] + _sums[3])) + ((_sums[4] + _sums[5]) + (_sums[6] + _sums[7])));
        std::fill(std::begin(_sums), std::end(_sums), 0.0f);
        _filled = 0;
    }
}

void LevelReducer::stream(const std::uint8_t *bytes, std::size_t length)
{
    if (length == 0)
        return;
    if (_carry >= 0) {
        const std::uint8_t joined[2] = {std::uint8_t(_carry), bytes[0]};
        std::int16_t sample;
        std::memcpy(&sample, joined, sizeof sample);
        streamSample(sample);
        _carry = -1;
        ++bytes;
        --length;
    }
    // Whole blocks go through the block routine when the block starts here.
    const std::size_t blockBytes = std::size_t(_samplesPerPixel) * 2;
    while (_filled == 0 && length >= blockBytes) {
        addLevel(blockMean(bytes, _samplesPerPixel, _weight));
        bytes += blockBytes;
        length -= blockBytes;
    }
    while (length >= 2) {
        // Eight at a time while the lanes line up and the block has room, one by one otherwise.
        const std::int64_t room = _samplesPerPixel - _filled;
        const std::int64_t run = _filled % lanes == 0 ? std::min<std::int64_t>(room, std::int64_t(length / 2)) / lanes * lanes : 0;
        if (run == 0) {
            std::int16_t sample;
            std::memcpy(&sample, bytes, sizeof sample);
            streamSample(sample);
            bytes += 2;
            length -= 2;
            continue;
        }
        for (std::int64_t i = 0; i < run; i += lanes) {
            std::int16_t chunk[lanes];
            std::memcpy(chunk, bytes + 2 * i, sizeof chunk);
            for (int lane = 0; lane < lanes; ++lane)
                _sums[lane] += _levelOfMagnitude[std::size_t(std::abs(int(chunk[lane])))] * _weight;
        }
        _filled += run;
        bytes += 2 * run;
        length -= std::size_t(2 * run);
        if (_filled == _samplesPerPixel) {
            addLevel(((_sums[0] + _sums[1]) + (_sums[2] + _sums[3])) + ((_sums[4] + _sums[5]) + (_sums[6] + _sums[7])));
            std::fill(std::begin(_sums), std::end(_sums), 0.0f);
            _filled = 0;
        }
    }
    if (length == 1)
        _carry = bytes[0];
}

void LevelReducer::append(const std::uint8_t *bytes, std::size_t length)
{
    if (_remainder == Remainder::None) {
        stream(bytes, length);
        return;
    }
    const std::size_t blockBytes = std::size_t(_samplesPerPixel) * 2;
    // Complete the pending block first.
    if (!_pending.empty()) {
        _pending.reserve(blockBytes);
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
    if (length > 0) {
        _pending.reserve(blockBytes);
        _pending.insert(_pending.end(), bytes, bytes + length);
    }
}

void LevelReducer::finish()
{
    const std::int64_t samples = std::int64_t(_pending.size() / 2);
    if (samples > 0)
        addLevel(blockMean(_pending.data(), samples, 1.0f / float(samples)));
    _pending.clear();
}

} // namespace listra
