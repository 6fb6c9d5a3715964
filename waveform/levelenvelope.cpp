/*
 * Squares samples into eight running sums and turns these into one decibel value whenever a window
 * is full. append() cuts its input at the window ends, closeWindow() stores the value and clears
 * the sums, and finish() has to follow the last append() so that a partly filled window is counted
 * too.
 */
#include "waveform/levelenvelope.h"

#include <algorithm>
#include <cmath>

namespace listra {

LevelEnvelope::LevelEnvelope(std::int64_t windowFrames, int channels)
    : _windowFrames(std::max<std::int64_t>(1, windowFrames)), _channels(std::max(1, channels))
{
}

void LevelEnvelope::append(const float *frames, std::int64_t count)
{
    while (count > 0) {
        const std::int64_t run = std::min(count, _windowFrames - _filled);
        const std::int64_t samples = run * _channels;
        // Sample k of a window goes to sum k mod lanes, wherever the pieces begin and end.
        const std::int64_t first = _filled * _channels;
        std::int64_t i = 0;
        // Single steps until the position in the window is a multiple of eight, as the next loop
        // puts its first sample into lane 0: with 3 samples already in, five go one by one.
        for (; i < samples && (first + i) % lanes != 0; ++i)
            _sums[(first + i) % lanes] += frames[i] * frames[i];
        for (; i + lanes <= samples; i += lanes) {
            for (int lane = 0; lane < lanes; ++lane)
                _sums[lane] += frames[i + lane] * frames[i + lane];
        }
        for (; i < samples; ++i)
            _sums[(first + i) % lanes] += frames[i] * frames[i];
        _filled += run;
        frames += samples;
        count -= run;
        if (_filled == _windowFrames)
            closeWindow(_windowFrames);
    }
}

void LevelEnvelope::finish()
{
    if (_filled > 0)
        closeWindow(_filled);
}

void LevelEnvelope::closeWindow(std::int64_t frames)
{
    double sum = 0;
    for (float lane : _sums)
        sum += double(lane);
    const double meanPower = sum / double(frames * _channels);
    // The logarithm of zero is negative infinity, so pure silence takes the floor directly; a mean
    // power of 0.01 gives -20 dB.
    const float decibels = meanPower > 0 ? float(10.0 * std::log10(meanPower)) : floorDecibels;
    _decibels.push_back(std::max(decibels, floorDecibels));
    std::fill(std::begin(_sums), std::end(_sums), 0.0f);
    _filled = 0;
}

} // namespace listra
