/*
 * Sums squared samples window by window; close turns a full window into a decibel value, or keeps
 * its sum aside as the head. Stretches are joined in track order, each into the one before it, and
 * finish follows the last join because it closes the window still open.
 */
#include "waveform/levelenvelope.h"

#include <algorithm>
#include <cmath>

namespace listra {

// With 240-frame windows and firstFrame 1000, _filled starts at 1000 % 240 = 40, so the head takes
// only the next 200 frames.
LevelEnvelope::LevelEnvelope(std::int64_t windowFrames, int channels, std::int64_t firstFrame)
    : _windowFrames(std::max<std::int64_t>(1, windowFrames)), _channels(std::max(1, channels)),
      _filled(std::max<std::int64_t>(0, firstFrame) % _windowFrames), _inHead(_filled != 0)
{
}

void LevelEnvelope::append(const std::int16_t *samples, std::int64_t frames)
{
    while (frames > 0) {
        const std::int64_t run = std::min(frames, _windowFrames - _filled);
        const std::int64_t count = run * _channels;
        std::int64_t sum = 0;
        for (std::int64_t i = 0; i < count; ++i)
            sum += std::int32_t(samples[i]) * std::int32_t(samples[i]);
        _current.sumOfSquares += sum;
        _current.frames += run;
        _filled += run;
        samples += count;
        frames -= run;
        if (_filled == _windowFrames)
            close();
    }
}

void LevelEnvelope::close()
{
    if (_inHead) {
        _head = _current;
        _headClosed = true;
        _inHead = false;
    } else {
        _decibels.push_back(decibelsOf(_current));
    }
    _current = {};
    _filled = 0;
}

void LevelEnvelope::finish()
{
    if (_current.frames > 0) {
        _inHead = false; // the track's end closes it whatever came before
        close();
    }
}

void LevelEnvelope::join(LevelEnvelope &&next)
{
    if (!next._headClosed && next._inHead) {
        // The next stretch ends inside the window this one ends in.
        _current.sumOfSquares += next._current.sumOfSquares;
        _current.frames += next._current.frames;
        _filled = next._filled;
        return;
    }
    // Closing completes the shared window; if this stretch is still in its own head, the sum
    // becomes its head, so short stretches can be joined in a chain.
    if (next._headClosed) {
        _current.sumOfSquares += next._head.sumOfSquares;
        _current.frames += next._head.frames;
        _filled = _windowFrames;
        close();
    }
    _decibels.insert(_decibels.end(), next._decibels.begin(), next._decibels.end());
    _current = next._current;
    _filled = next._filled;
}

float LevelEnvelope::decibelsOf(const Window &window) const
{
    // Silence has no finite logarithm, so it gets the floor; a constant 16384 has mean power 0.25,
    // about -6 dB.
    if (window.sumOfSquares <= 0 || window.frames <= 0)
        return floorDecibels;
    constexpr double fullScalePower = 32768.0 * 32768.0;
    const double meanPower = double(window.sumOfSquares) / (double(window.frames * _channels) * fullScalePower);
    return std::max(float(10.0 * std::log10(meanPower)), floorDecibels);
}

} // namespace listra
